#include "ui/primer_check/paste_parser.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "ui/primer_check/conditions_panel.h"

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

// A name as the table keeps it: trimmed, a tab inside read as a blank.
QString oneLineName(QString name) {
  for (QChar& c : name) {
    if (c == u'\t') c = u' ';
  }
  return name.trimmed();
}

PrimerInput fromPlainLine(const QString& line) {
  static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
  const QStringList words = line.split(kBlanks, Qt::SkipEmptyParts);
  qsizetype first = words.size();
  while (first > 0 && isSequenceWord(words[first - 1])) --first;
  // Nothing sequence-like at the end: the last word is the sequence, and the
  // row shows what is wrong with it.
  if (first == words.size()) first = words.size() - 1;
  return {oneLineName(words.mid(0, first).join(u' ')),
          NormaliseSequence(words.mid(first).join(QString()))};
}

bool isSequenceTitle(const QString& field) {
  const QString title = field.trimmed().toLower();
  return title == QLatin1String("seq") || title.startsWith(QLatin1String("sequence"));
}

bool isNameTitle(const QString& field) {
  const QString title = field.trimmed().toLower();
  for (const char* name : {"name", "primer", "primer name", "oligo", "oligo name", "id"}) {
    if (title == QLatin1String(name)) return true;
  }
  return false;
}

// The columns a header row names.
struct Columns {
  int sequence = -1;
  int name = -1;
};

std::optional<Columns> headerColumns(const QStringList& fields) {
  Columns columns;
  for (int i = 0; i < fields.size(); ++i) {
    if (columns.sequence < 0 && isSequenceTitle(fields[i])) columns.sequence = i;
    if (columns.name < 0 && isNameTitle(fields[i])) columns.name = i;
  }
  // A row with a column of bases is a primer, whatever its name says.
  if (columns.sequence < 0 || std::any_of(fields.begin(), fields.end(), IsBases)) {
    return std::nullopt;
  }
  return columns;
}

// Columns found from the row itself, when no header named them.
std::optional<Columns> guessedColumns(const QStringList& fields) {
  // The longest column of bases: a short name such as "CAT" is bases too.
  Columns columns;
  qsizetype longest = 0;
  for (int i = 0; i < fields.size(); ++i) {
    const qsizetype length = NormaliseSequence(fields[i]).size();
    if (IsBases(fields[i]) && length > longest) {
      columns.sequence = i;
      longest = length;
    }
  }
  if (columns.sequence < 0) {
    if (fields.size() != 2) return std::nullopt;
    return Columns{1, 0};
  }
  for (int i = 0; i < columns.sequence; ++i) {
    if (!fields[i].trimmed().isEmpty()) {
      columns.name = i;
      break;
    }
  }
  return columns;
}

QString field(const QStringList& fields, int column) {
  return column >= 0 && column < fields.size() ? fields[column] : QString();
}

}  // namespace

QString NormaliseSequence(const QString& typed) {
  QString result;
  result.reserve(typed.size());
  for (const QChar c : typed) {
    if (!c.isSpace()) result.append(c);
  }
  // A lower-case start followed by upper case is a 5' tail and keeps its
  // case; every other letter is upper case.
  qsizetype tail = 0;
  while (tail < result.size() && result[tail].isLower()) ++tail;
  const bool tailed = tail > 0 && tail < result.size() && result[tail].isUpper();
  for (qsizetype i = tailed ? tail : 0; i < result.size(); ++i) result[i] = result[i].toUpper();
  return result;
}

bool IsBases(const QString& text) {
  return isSequenceWord(NormaliseSequence(text));
}

QStringList SplitCsvLine(const QString& line) {
  QStringList fields;
  QString current;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
        current += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      fields << current;
      current.clear();
    } else {
      current += c;
    }
  }
  fields << current;
  return fields;
}

ParsedPrimers ReadPrimers(const QString& text) {
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  ParsedPrimers parsed;
  bool inFasta = false;
  std::optional<Columns> header;
  QString fastaSequence;
  int lineNumber = 0;
  for (QString line : text.split(kLineBreak)) {
    ++lineNumber;
    if (lineNumber == 1 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    // Under a header of columns, a row may hold a name that starts with ">".
    if (trimmed.startsWith(u'>') && !header) {
      parsed.primers.append({oneLineName(trimmed.mid(1)), QString()});
      fastaSequence.clear();
      inFasta = true;
      continue;
    }
    if (inFasta) {
      // A tail's case is read from the whole record, not line by line.
      fastaSequence += trimmed;
      parsed.primers.back().sequence = NormaliseSequence(fastaSequence);
      continue;
    }
    if (IsConditionsLine(trimmed)) continue;
    const bool tabs = line.contains(u'\t');
    const bool commas = !tabs && line.contains(u',');
    if (!tabs && !commas) {
      parsed.primers.append(fromPlainLine(trimmed));
      continue;
    }
    const QStringList fields = tabs ? line.split(u'\t') : SplitCsvLine(line);
    if (IsConditionsLine(fields.front().trimmed())) continue;
    // The header again (a second block of our Copy) names nothing new.
    if (header && isSequenceTitle(field(fields, header->sequence))) continue;
    if (const auto named = header ? std::nullopt : headerColumns(fields)) {
      header = named;
      continue;
    }
    if (std::all_of(fields.begin(), fields.end(),
                    [](const QString& f) { return f.trimmed().isEmpty(); })) {
      continue;
    }
    const std::optional<Columns> columns = header ? header : guessedColumns(fields);
    if (!columns) {
      parsed.unreadableLines << lineNumber;
      continue;
    }
    parsed.primers.append({oneLineName(field(fields, columns->name)),
                           NormaliseSequence(field(fields, columns->sequence))});
  }
  return parsed;
}

QList<PrimerInput> ParsePrimers(const QString& text) {
  return ReadPrimers(text).primers;
}

}  // namespace velorn::primer_check
