/*
 * Writes a CSV field by deciding first, and separately, whether the value needs an apostrophe and
 * whether it needs quotes.
 */
#include "core/csv.h"

namespace velorn {

bool CsvLooksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  return c == '=' || c == '+' || c == '-' || c == '@';
}

void AppendCsvField(std::string& out, std::string_view value, CsvField kind) {
  const bool guard = kind == CsvField::text && CsvLooksLikeFormula(value);
  const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (quote) out.push_back('"');
  // The apostrophe goes inside the quotes, as part of the value: the text =A,B becomes "'=A,B".
  if (guard) out.push_back('\'');
  if (!quote) {
    out.append(value);
    return;
  }
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace velorn
