/*
 * Turns pasted text into an upper-case template or one problem message, and converts between
 * character offsets and base positions. ReadTemplateText splits the text into lines, while
 * BaseIndexAt and OffsetOfBase scan the original text through walk, so their offsets fit what the
 * user sees. Both routes use skipped() and the same header marks, '>' and ';', which must stay in
 * step or positions would drift from the bases read.
 */
#include "ui/design/template_text.h"

#include <QStringList>

namespace velorn::design_window {
namespace {

bool skipped(QChar c) {
  return c.isSpace() || c.isDigit();
}

bool isBase(QChar c) {
  switch (c.toUpper().unicode()) {
    case 'A':
    case 'C':
    case 'G':
    case 'T':
    case 'U':
    case 'N':
      return true;
    default:
      return false;
  }
}

// Walks the text line by line, telling header lines from sequence lines.
template <typename Visit>
void walk(const QString& text, Visit visit) {
  bool lineStart = true;
  bool header = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // The header state is set at a line's first character and holds until the next line begins;
    // the break itself is passed on as non-header.
    if (lineStart) header = c == u'>' || c == u';';
    lineStart = c == u'\n' || c == u'\r';
    if (!visit(i, c, header && !lineStart)) return;
  }
}

}  // namespace

TemplateText ReadTemplateText(const QString& text) {
  TemplateText out;
  int records = 0;
  QString name;
  // CRLF goes first; otherwise each would become two breaks and the reported line numbers would
  // run too high.
  const QStringList lines = QString(text)
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                .replace(u'\r', u'\n')
                                .split(u'\n');
  for (int number = 0; number < lines.size() && out.problem.isEmpty(); ++number) {
    const QString& line = lines.at(number);
    if (line.startsWith(u'>')) {
      if (++records == 1) name = line.mid(1);
      continue;
    }
    // Later records are not read, but the loop goes on so that the message can give their full
    // number.
    if (line.startsWith(u';') || records > 1) continue;
    for (int column = 0; column < line.size(); ++column) {
      const QChar c = line.at(column);
      if (skipped(c)) continue;
      if (!isBase(c)) {
        out.problem = QStringLiteral(
                          "\u2018%1\u2019 on line %2, column %3 is not a base the design takes "
                          "(A, C, G, T, U or N; blanks and digits are skipped).")
                          .arg(c)
                          .arg(number + 1)
                          .arg(column + 1);
        // Leaves only this line's loop; the outer loop stops because problem is now set.
        break;
      }
      if (static_cast<int>(out.bases.size()) >= kMaxTemplateBases) {
        out.problem = QStringLiteral(
                          "The template is longer than %1 bases; the window designs on at most "
                          "that many (velorn-calc design takes longer ones).")
                          .arg(kMaxTemplateBases);
        break;
      }
      const char upper = static_cast<char>(c.toUpper().unicode());
      out.bases += upper == 'U' ? 'T' : upper;
    }
  }
  if (out.problem.isEmpty() && records > 1) {
    out.problem = QStringLiteral(
                      "The text holds %1 FASTA records; the design takes one template. "
                      "Keep the record to design on and remove the others.")
                      .arg(records);
  }
  if (out.problem.isEmpty() && out.bases.empty()) {
    out.problem = QStringLiteral("The template is empty: paste, type or open a sequence.");
  }
  if (!out.problem.isEmpty()) {
    out.bases.clear();
    return out;
  }
  out.id = name.trimmed().section(u' ', 0, 0, QString::SectionSkipEmpty).toStdString();
  return out;
}

// Counts any unskipped character without asking isBase. In ">x\nAC GT", offset 6 (the G) gives 2,
// and OffsetOfBase turns 2 back into 6.
int BaseIndexAt(const QString& text, int offset) {
  int bases = 0;
  walk(text, [&](int i, QChar c, bool header) {
    if (i >= offset) return false;
    if (!header && !skipped(c)) ++bases;
    return true;
  });
  return bases;
}

int OffsetOfBase(const QString& text, int base) {
  int bases = 0;
  int found = static_cast<int>(text.size());
  walk(text, [&](int i, QChar c, bool header) {
    if (header || skipped(c)) return true;
    if (bases == base) {
      found = i;
      return false;
    }
    ++bases;
    return true;
  });
  return found;
}

}  // namespace velorn::design_window
