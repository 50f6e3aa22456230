#include "core/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "core/errors.h"

namespace velorn {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Length of the longest prefix of `text` that has the shape
// digits [. digits] [(e|E) [sign] digits], with at least one mantissa digit;
// 0 when there is none.
std::size_t decimalShapeLength(std::string_view text) {
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t exponentStart = j;
    while (j < text.size() && isDigit(text[j])) ++j;
    if (j > exponentStart) i = j;
  }
  return i;
}

// Whether |value| x 10^decimals lies exactly halfway between two integers.
// Exact at every magnitude: with |value| = j x 2^k, j odd, the product is
// j x 5^decimals x 2^(decimals + k), and j x 5^decimals is odd, so it ends in
// one half exactly when decimals + k = -1.
bool isHalfway(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return false;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  auto j = static_cast<std::uint64_t>(std::ldexp(fraction, 53));    // exact: 53 bits
  int k = exponent - 53;
  const int zeros = std::countr_zero(j);
  j >>= zeros;
  k += zeros;
  return decimals + k == -1;
}

// Adds one unit in the last place to a run of decimal digits (a "." is skipped);
// returns false when the carry runs off the front.
bool incrementDigits(char* first, char* last) {
  for (char* d = last; d-- > first;) {
    if (*d == '.') continue;
    if (*d != '9') {
      ++*d;
      return true;
    }
    *d = '0';
  }
  return false;
}

constexpr std::uint64_t kTens[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000,
                                   10000000000000000000u};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// magnitude / 10^decimals written out, with its sign and at least one digit
// before the point. The digits go straight to their place: counted first,
// then written from the last.
// The digits of magnitude written backwards from `end`, down to `first`:
// two at a time, in 32 bits when it fits (cheaper division by constants).
template <class Unsigned>
void writeDigits(char* first, char* end, Unsigned magnitude, int decimals) {
  char* p = end;
  int fraction = decimals;
  for (; fraction >= 2; fraction -= 2) {
    const auto pair = static_cast<std::size_t>(2 * (magnitude % 100));
    magnitude /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + pair, 2);
  }
  if (fraction == 1) {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (decimals > 0) *--p = '.';
  while (p - first >= 2) {
    const auto pair = static_cast<std::size_t>(2 * (magnitude % 100));
    magnitude /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + pair, 2);
  }
  if (p > first) *--p = static_cast<char>('0' + magnitude);
}

char* writeScaled(char* out, bool negative, std::uint64_t magnitude, int decimals) {
  // Decimal digits from the binary length (1233 / 4096 ~ log10 2), mended by one compare.
  const int bits = 64 - std::countl_zero(magnitude | 1);
  const int guess = (bits * 1233) >> 12;
  int digits = guess + 1 - (magnitude < kTens[guess] ? 1 : 0);
  if (digits <= decimals) digits = decimals + 1;
  if (negative) *out++ = '-';
  char* const end = out + digits + (decimals > 0 ? 1 : 0);
  if (magnitude < 100000000 && decimals < 8) {
    // Up to eight digits, the common case: four pairs found side by side
    // rather than one after the other, then set in place.
    const auto m = static_cast<std::uint32_t>(magnitude);
    const std::uint32_t high = m / 10000;
    const std::uint32_t low = m - high * 10000;
    char all[16] = {};  // the digits, then room so that every copy below has a fixed size
    std::memcpy(all, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(all + 2, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(all + 4, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(all + 6, kDigitPairs + 2 * (low % 100), 2);
    // Eight bytes each time: what lands beyond the number is overwritten or
    // lies past its end, within the room the caller gives.
    const int whole = digits - decimals;
    std::memcpy(out, all + 8 - digits, 8);
    if (decimals > 0) {
      out[whole] = '.';
      std::memcpy(out + whole + 1, all + 8 - decimals, 8);
    }
    return end;
  }
  if (magnitude <= 0xffffffffu) {
    writeDigits(out, end, static_cast<std::uint32_t>(magnitude), decimals);
  } else {
    writeDigits(out, end, magnitude, decimals);
  }
  return end;
}

constexpr double kPowersOfTen[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The rounded magnitude x 10^decimals when it can be decided from the double
// product alone: the product's error is at most half an ulp, so a fraction
// clearly away from one half rounds the same as the exact value would.
std::optional<std::uint64_t> quickRounded(double value, int decimals) {
  if (decimals < 0 || decimals > 15) return std::nullopt;
  const double scaled = std::fabs(value) * kPowersOfTen[decimals];
  if (!(scaled < 4503599627370496.0)) return std::nullopt;  // 2^52
  // Truncation is the floor here (not negative), and cheaper than floor().
  const auto whole = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);  // exact below 2^52
  const double margin = scaled * 0x1p-51 + 0x1p-60;
  if (std::fabs(fraction - 0.5) <= margin) return std::nullopt;
  return static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
}

}  // namespace

namespace detail {
namespace {
constexpr std::array<std::uint32_t, 10000> makeFourDigits() {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t v = 0; v < 10000; ++v) {
    table[v] = v / 1000 | (v / 100 % 10) << 8 | (v / 10 % 10) << 16 | (v % 10) << 24;
  }
  return table;
}
constexpr std::array<std::uint32_t, 100> makePointTwoDigits() {
  std::array<std::uint32_t, 100> table{};
  for (std::uint32_t v = 0; v < 100; ++v)
    table[v] = '.' | ('0' + v / 10) << 8 | ('0' + v % 10) << 16;
  return table;
}
constexpr std::array<std::uint64_t, 10000> makeWholeText() {
  std::array<std::uint64_t, 10000> table{};
  for (std::uint32_t v = 0; v < 10000; ++v) {
    std::uint64_t text = 0;
    std::uint64_t length = 0;
    for (std::uint32_t rest = v; length == 0 || rest > 0; rest /= 10) {
      text = text << 8 | ('0' + rest % 10);
      ++length;
    }
    table[v] = text | length << 32;
  }
  return table;
}
}  // namespace
constexpr std::array<std::uint32_t, 10000> kFourDigits = makeFourDigits();
constexpr std::array<std::uint32_t, 100> kPointTwoDigits = makePointTwoDigits();
constexpr std::array<std::uint64_t, 10000> kWholeText = makeWholeText();
}  // namespace detail

double ReadNumber(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty()) return 0.0;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Many users type a decimal comma: a text with one comma and no "." reads
  // as if the comma were the point, so typing "50,5" key by key passes
  // through "50," as it would through "50.". The comma is never read as
  // digit grouping: "1,000" is 1.
  std::string buffer;
  const std::size_t comma = text.find(',');
  if (comma != std::string_view::npos &&
      text.find_first_of(",.", comma + 1) == std::string_view::npos &&
      text.substr(0, comma).find('.') == std::string_view::npos) {
    buffer.assign(text);
    buffer[comma] = '.';
    text = buffer;
  }
  const std::size_t length = decimalShapeLength(text);
  if (length == 0 || length != text.size()) return 0.0;
  // from_chars refuses a leading "."; "5." and ".5" are still numbers to a user.
  std::string_view digits = text;
  if (digits.front() == '.') {
    buffer = "0" + std::string(digits);
    digits = buffer;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::general);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
    return 0.0;
  }
  return negative ? -value : value;
}

std::size_t ReadCount(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty()) return 0;
  if (text.front() == '+') {
    text.remove_prefix(1);
  } else if (text.front() == '-') {
    text.remove_prefix(1);
    // "-0" is still zero; any other negative count is unusable.
    return 0;
  }
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

int ReadStrictInteger(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::int64_t magnitude = 0;
  bool ok = !rest.empty();
  for (char c : rest) {
    if (!isDigit(c)) {
      ok = false;
      break;
    }
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > std::int64_t{std::numeric_limits<int>::max()} + 1) {
      ok = false;
      break;
    }
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
    throw PlatformError("'" + std::string(text) + "' is not a valid integer value");
  }
  return static_cast<int>(value);
}

char* WriteFixed(char* out, double value, int decimals) {
  if (const auto rounded = quickRounded(value, decimals)) {
    return writeScaled(out, value < 0 && *rounded != 0, *rounded, decimals);
  }
  std::string text;
  AppendFixed(text, value, decimals);
  const std::size_t size = std::min(text.size(), kMaxFixedLength);
  std::memcpy(out, text.data(), size);
  return out + size;
}

void AppendFixed(std::string& out, double value, int decimals) {
  char buffer[400];
  if (const auto rounded = quickRounded(value, decimals)) {  // false for NaN and infinities
    out.append(buffer, writeScaled(buffer, value < 0 && *rounded != 0, *rounded, decimals));
    return;
  }
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  std::to_chars_result written{};
  if (decimals >= 0 && isHalfway(value, decimals)) {
    // An exact halfway value rounds away from zero, as people round by hand;
    // to_chars alone would round it to even. With one more decimal the value
    // is written exactly, ending in 5: drop that digit and carry.
    written = std::to_chars(buffer + 1, buffer + sizeof buffer, value, std::chars_format::fixed,
                            decimals + 1);
    if (written.ec == std::errc()) {
      char* digits = buffer + 1 + (value < 0 ? 1 : 0);
      char* last = written.ptr - 1;  // the final 5
      if (decimals == 0) --last;     // and the "." before it
      if (!incrementDigits(digits, last)) {
        // 9.95 -> 10.0: one more leading digit.
        std::memmove(digits + 1, digits, static_cast<std::size_t>(last - digits));
        *digits = '1';
        ++last;
      }
      if (value < 0) {
        buffer[1] = '-';
      }
      std::string_view text(buffer + 1, static_cast<std::size_t>(last - (buffer + 1)));
      out.append(text);
      return;
    }
  } else {
    written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  }
  char* end = written.ptr;
  const std::errc error = written.ec;
  if (error != std::errc()) {
    out += "NAN";
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) {
    text.remove_prefix(1);  // a negative value that rounds to zero is written as zero
  }
  out.append(text);
}

std::string FormatFixed(double value, int decimals) {
  std::string out;
  AppendFixed(out, value, decimals);
  return out;
}

char* WriteInteger(char* out, std::uint64_t value) {
  return std::to_chars(out, out + 24, value).ptr;
}

void AppendInteger(std::string& out, std::size_t value) {
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  out.append(buffer, end);
}

std::string FormatInteger(std::size_t value) {
  std::string out;
  AppendInteger(out, value);
  return out;
}

}  // namespace velorn
