#pragma once

#include <string>
#include <string_view>

// One CSV field writer and one formula policy for every table the program
// writes as CSV (velorn-calc's tables, the Primer check window's export).
//
// Quoting (RFC 4180): a field is quoted when it holds a comma, a quote, a CR
// or an LF, or starts or ends with a blank (which a reader would trim); a
// quote inside is doubled.
//
// Formulas: a spreadsheet runs a field that starts with =, +, - or @ as a
// formula, so a text a user typed (a name, a sequence) that starts with one
// of them is written behind an apostrophe, which spreadsheets take as "this
// is text" and do not show. A figure the program computed is never guarded:
// "-10.16" is a negative number, and "-60.20 - -40.11" a range of them; the
// program writes no formula there, and an apostrophe would turn the figure
// into text. So the writer needs to know which kind each field is.
namespace velorn {

enum class CsvField {
  text,    // typed by a user, or derived letter by letter from what was typed
  figure,  // computed: a number, a range of numbers, or a fixed word
};

// Whether a spreadsheet would run `text` as a formula.
bool CsvLooksLikeFormula(std::string_view text);

// Appends `value` to `out` as one field, guarded and quoted as above; no
// separator.
void AppendCsvField(std::string& out, std::string_view value, CsvField kind);

}  // namespace velorn
