// The number reader, the count reader, the strict integer reader and the
// fixed-point writer: reading never fails, the strict reader accepts exactly
// what its rule says, and a written value reads back within its rounding.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/errors.h"
#include "core/numbers.h"
#include "fuzz_support.h"

using namespace velorn;
using namespace velorn::fuzz;

namespace {

// The strict rule written out: leading blanks, an optional sign, one or more
// digits to the end, and a value an int can hold.
bool ReferenceStrict(std::string_view text, long long& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 1LL + INT_MAX) return false;
  }
  value = negative ? -magnitude : magnitude;
  return value >= INT_MIN && value <= INT_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) return 0;
  const std::string_view text = AsText(data, size);
  const double number = ReadNumber(text);
  (void)ReadCount(text);

  long long expected = 0;
  const bool valid = ReferenceStrict(text, expected);
  try {
    const int value = ReadStrictInteger(text);
    VELORN_FUZZ_CHECK(valid && value == expected);
  } catch (const PlatformError& error) {
    VELORN_FUZZ_CHECK(!valid);
    VELORN_FUZZ_CHECK(error.text() == "'" + std::string(text) + "' is not a valid integer value");
  }

  if (std::isfinite(number) && std::fabs(number) < 1e15) {
    for (int decimals : {0, 1, 2, 4}) {
      const std::string written = FormatFixed(number, decimals);
      const double back = ReadNumber(written);
      const double step = std::pow(10.0, -decimals);
      VELORN_FUZZ_CHECK(std::fabs(back - number) <= step / 2 + std::fabs(number) * 1e-15);
      VELORN_FUZZ_CHECK(written.find_first_not_of("-0123456789.") == std::string::npos);
    }
  }
  return 0;
}
