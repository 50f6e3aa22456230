#include "ui/primer_check/paste_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace velorn::primer_check {
namespace {

// Plain bases only: a name such as "bad" or "Rev" is made of IUPAC letters.
bool isSequenceWord(const QString& word) {
  static const QString kBases = QStringLiteral("ACGTU");
  if (word.isEmpty()) return false;
  for (const QChar c : word) {
    if (!kBases.contains(c.toUpper())) return false;
  }
  return true;
}

PrimerInput fromLine(const QString& line) {
  const qsizetype tab = line.indexOf(u'\t');
  if (tab >= 0) {
    return {line.left(tab).trimmed(), NormaliseSequence(line.mid(tab + 1))};
  }
  static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
  const QStringList words = line.split(kBlanks, Qt::SkipEmptyParts);
  qsizetype first = words.size();
  while (first > 0 && isSequenceWord(words[first - 1])) --first;
  // Nothing sequence-like at the end: the last word is the sequence, and the
  // row shows what is wrong with it.
  if (first == words.size()) first = words.size() - 1;
  return {words.mid(0, first).join(u' '), NormaliseSequence(words.mid(first).join(QString()))};
}

}  // namespace

QString NormaliseSequence(const QString& typed) {
  QString result;
  result.reserve(typed.size());
  for (const QChar c : typed) {
    if (!c.isSpace()) result.append(c.toUpper());
  }
  return result;
}

QList<PrimerInput> ParsePrimers(const QString& text) {
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  QList<PrimerInput> primers;
  bool inFasta = false;
  for (const QString& line : text.split(kLineBreak)) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    if (trimmed.startsWith(u'>')) {
      primers.append({trimmed.mid(1).trimmed(), QString()});
      inFasta = true;
    } else if (inFasta) {
      primers.back().sequence += NormaliseSequence(trimmed);
    } else {
      primers.append(fromLine(trimmed));
    }
  }
  return primers;
}

}  // namespace velorn::primer_check
