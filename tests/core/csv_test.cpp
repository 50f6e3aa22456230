/*
 * Runs one table of values through AppendCsvField twice, once as text and once as a figure, and
 * compares the exact field written. Each call of the helper starts from an empty string, so a case
 * sees its own output alone.
 */
#include "core/csv.h"

#include <gtest/gtest.h>

#include <string>

namespace velorn {
namespace {

std::string field(std::string_view value, CsvField kind) {
  std::string out;
  AppendCsvField(out, value, kind);
  return out;
}

TEST(Csv, TextThatASpreadsheetWouldRunIsGuardedFiguresNever) {
  struct Case {
    const char* name;
    std::string value;
    std::string asText;
    std::string asFigure;
  };
  // The two expected columns differ only where the value begins with =, +, - or @; quoting is the
  // same for both kinds. The guard goes inside the quotes: =SUM(1,2) as text becomes "'=SUM(1,2)".
  const Case cases[] = {
      {"plain", "ACGT", "ACGT", "ACGT"},
      {"empty", "", "", ""},
      {"formula", "=1+2", "'=1+2", "=1+2"},
      {"plus", "+A1", "'+A1", "+A1"},
      {"minus", "-A1", "'-A1", "-A1"},
      {"at", "@SUM(A1:A9)", "'@SUM(A1:A9)", "@SUM(A1:A9)"},
      {"negative figure", "-10.16", "'-10.16", "-10.16"},
      {"range of figures", "-60.20 - -40.11", "'-60.20 - -40.11", "-60.20 - -40.11"},
      {"comma", "a,b", "\"a,b\"", "\"a,b\""},
      {"quote doubled", "say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"line break", "a\nb", "\"a\nb\"", "\"a\nb\""},
      {"CR", "a\rb", "\"a\rb\"", "\"a\rb\""},
      {"blank at the end", "a ", "\"a \"", "\"a \""},
      {"blank at the start", " a", "\" a\"", "\" a\""},
      {"formula with a comma", "=SUM(1,2)", "\"'=SUM(1,2)\"", "\"=SUM(1,2)\""},
      {"an apostrophe is kept", "'x", "'x", "'x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field(c.value, CsvField::text), c.asText);
    EXPECT_EQ(field(c.value, CsvField::figure), c.asFigure);
  }
}

}  // namespace
}  // namespace velorn
