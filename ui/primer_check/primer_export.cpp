/*
 * Turns the primer table into tab-separated or CSV lines and writes lines to a file. Both formats
 * take their cells from rowFields, which reads the text the model gives for each column, and then
 * apply their own escaping. TsvLines puts the conditions first, while CsvLines puts them last so
 * that the column titles are the first line. SaveLines only needs the finished lines and adds a
 * byte order mark on request.
 */
#include "ui/primer_check/primer_export.h"

#include "core/csv.h"
#include "io/text_file.h"
#include "ui/primer_check/primer_columns.h"
#include "ui/primer_check/primer_table_model.h"

namespace velorn::primer_check {
namespace {

bool isTextColumn(int column) {
  return column == PrimerTableModel::kName || column == PrimerTableModel::kSequence ||
         column == PrimerTableModel::kFlags;
}

// A user's text that a spreadsheet would take for a formula. Figures are
// never guarded: "-3.20" is a number.
QString guardFormula(const QString& text) {
  if (CsvLooksLikeFormula(text.toStdString())) return u'\'' + text;
  return text;
}

QStringList rowFields(const PrimerTableModel& model, int row) {
  QStringList fields;
  for (int column = 0; column < PrimerTableModel::kColumnCount; ++column) {
    QString text = model.cellText(row, column);
    // The dash for a structure that does not form becomes an empty field, so a column of figures
    // holds no stray text.
    if (text == kNoStructureText) text.clear();
    // Only text columns are guarded; an apostrophe before a negative dG would turn the number into
    // text.
    if (isTextColumn(column)) text = guardFormula(text);
    fields << text;
  }
  return fields;
}

QStringList headerFields() {
  QStringList fields;
  for (int column = 0; column < PrimerTableModel::kColumnCount; ++column) {
    fields << PrimerTableModel::columnTitle(column);
  }
  return fields;
}

QList<int> chosenRows(const PrimerTableModel& model, const QList<int>& rows) {
  // An empty selection means the whole list, so callers need not handle that case themselves.
  if (!rows.isEmpty()) return rows;
  QList<int> all;
  for (int row = 0; row < model.primerCount(); ++row) all << row;
  return all;
}

// A tab or line break inside a field would shift the columns.
QString tsvField(QString text) {
  // Each character is replaced by one space, so a Windows line break becomes two spaces.
  for (QChar& c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  return text;
}

}  // namespace

QString CsvField(const QString& value, CsvKind kind) {
  std::string out;
  // The full qualification is needed because plain CsvField here names this function, not the enum
  // in velorn.
  AppendCsvField(out, value.toUtf8().toStdString(),
                 kind == CsvKind::text ? ::velorn::CsvField::text : ::velorn::CsvField::figure);
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

QStringList TsvLines(const PrimerTableModel& model, const QString& conditionsLine,
                     const QList<int>& rows) {
  QStringList lines{tsvField(conditionsLine), headerFields().join(u'\t')};
  for (int row : chosenRows(model, rows)) {
    QStringList fields = rowFields(model, row);
    // Cleaned before joining, so the only tabs left in a line are the separators between columns.
    for (QString& field : fields) field = tsvField(field);
    lines << fields.join(u'\t');
  }
  return lines;
}

QStringList CsvLines(const PrimerTableModel& model, const QString& conditionsLine,
                     const QList<int>& rows) {
  const auto csvLine = [](const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields) quoted << CsvField(field);
    return quoted.join(u',');
  };
  QStringList lines{csvLine(headerFields())};
  for (int row : chosenRows(model, rows)) lines << csvLine(rowFields(model, row));
  lines << CsvField(conditionsLine);
  return lines;
}

void SaveLines(const std::filesystem::path& path, const QStringList& lines, ByteOrderMark mark) {
  TextFileWriter writer(path, TextFileWriter::Mode::replace);
  bool first = true;
  for (const QString& line : lines) {
    std::string bytes = line.toUtf8().toStdString();
    // The mark belongs at the very start of the file, so only the first line gets it.
    if (first && mark == ByteOrderMark::utf8) bytes.insert(0, "\xEF\xBB\xBF");
    first = false;
    writer.writeLine(bytes);
  }
  // With no lines the loop never ran and first is still true, so the mark is written here on its
  // own.
  if (first && mark == ByteOrderMark::utf8) writer.writeLine("\xEF\xBB\xBF");
  writer.close();
}

}  // namespace velorn::primer_check
