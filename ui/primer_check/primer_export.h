#pragma once

// The table as text: tab-separated for the clipboard, CSV for a file, with
// the columns and the figures exactly as the table shows them (empty where
// the table shows "—" for no structure). The clipboard's text starts with
// the conditions line, then the header row, then one line per primer. The
// CSV starts with the header row, as a spreadsheet expects, and ends with the
// conditions line as a row of its own, which pasting or Open list… skips.

#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace velorn::primer_check {

class PrimerTableModel;

// The rows of `rows` (all primers when empty), in the order given. Each
// line of the result is one output line, without its line end.
QStringList TsvLines(const PrimerTableModel& model, const QString& conditionsLine,
                     const QList<int>& rows);
QStringList CsvLines(const PrimerTableModel& model, const QString& conditionsLine,
                     const QList<int>& rows);

// One CSV field, written by the same writer and formula policy as
// velorn-calc's CSV (core/csv.h): quoted when it holds a comma, a quote or a
// line break, or starts or ends with a blank. A `text` field (a name or a
// sequence the user typed) that a spreadsheet would run as a formula is
// written behind an apostrophe; a figure never is.
enum class CsvKind { text, figure };
QString CsvField(const QString& value, CsvKind kind = CsvKind::figure);

// Whether a file starts with a UTF-8 byte-order mark: spreadsheets need one
// to read a CSV as UTF-8 ("Tm °C", not "Tm Â°C").
enum class ByteOrderMark { none, utf8 };
inline constexpr ByteOrderMark kByteOrderMark = ByteOrderMark::utf8;

// Writes the lines as UTF-8, each followed by CR LF. The file is replaced only
// once the new content is complete on the disk; on failure it throws
// PlatformError with the platform's text and an existing file is unchanged.
void SaveLines(const std::filesystem::path& path, const QStringList& lines,
               ByteOrderMark mark = ByteOrderMark::none);

}  // namespace velorn::primer_check
