#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace velorn {

// Reads a number typed into a field, whatever the locale: blanks, an optional
// sign, digits, an optional fraction after ".", an optional exponent, blanks.
// A single comma in a text with no "." is read as the decimal point ("50,5"
// is 50.5, "5," is 5, "1,000" is 1: never digit grouping).
// The empty text reads as 0. Reading never fails: a text that is not entirely
// such a number, or whose value does not fit a finite double, reads as 0, so
// callers that test "greater than 0" report it as unusable.
double ReadNumber(std::string_view text);

// Reads a length typed into a field as a decimal integer: blanks, an optional
// sign, digits, blanks; the empty text reads as 0. A text that is not such an
// integer, a negative one or one too large for size_t reads as 0.
std::size_t ReadCount(std::string_view text);

// Reads a setting as a decimal integer: leading blanks, an optional sign and
// digits to the end of the text. Anything else, the empty text and values
// outside int included, throws PlatformError
// "'<text>' is not a valid integer value".
int ReadStrictInteger(std::string_view text);

// Writes value with exactly `decimals` decimals, "." as separator, rounded to
// the nearest such value (of the double's exact binary value; an exact half
// away from zero, at every magnitude), "-" only when
// the rounded value is not zero. Infinities and NaN are written "INF", "-INF"
// and "NAN".
std::string FormatFixed(double value, int decimals);
void AppendFixed(std::string& out, double value, int decimals);
// The same text written at `out`, which has room for kMaxFixedLength bytes
// (bytes past the returned end may be scribbled on); returns the end of the
// text. For rows written in place.
inline constexpr std::size_t kMaxFixedLength = 400;
char* WriteFixed(char* out, double value, int decimals);

namespace detail {
// The four decimal digits of 0..9999 as the values 0..9, the first digit in
// the lowest byte.
extern const std::array<std::uint32_t, 10000> kFourDigits;
// "." and the two digits of 0..99 as text, in that order from the lowest byte.
extern const std::array<std::uint32_t, 100> kPointTwoDigits;
// The decimal text of 0..9999 (no leading zero) from the lowest byte, its
// length in bits 32 and up.
extern const std::array<std::uint64_t, 10000> kWholeText;

// The eight decimal digits of v < 10^8 in the same way: two look-ups after
// one division by a constant, a short chain of dependent steps.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t v) {
  return kFourDigits[v / 10000] | std::uint64_t{kFourDigits[v % 10000]} << 32;
}

// The digits of `digits` (from EightDigits), at least `least` of them, at
// `out`: eight bytes stored whatever the length. Returns how many.
[[gnu::always_inline]] inline int WriteDigits(char* out, std::uint64_t digits, int least) {
  // The first nonzero byte, or the one that leaves `least` digits.
  const int skipped = std::countr_zero(digits | (std::uint64_t{1} << (8 * (8 - least)))) / 8;
  const std::uint64_t text = (digits + 0x3030303030303030ull) >> (8 * skipped);
  std::memcpy(out, &text, 8);
  return 8 - skipped;
}

// scaled / 10^Decimals with exactly Decimals decimals, scaled < 10^8, at
// `out` (16 bytes of room past the text); returns the end.
template <int Decimals>
[[gnu::always_inline]] inline char* WriteScaledDigits(char* out, std::uint32_t scaled) {
  const std::uint64_t digits = EightDigits(scaled);
  const int length = WriteDigits(out, digits, Decimals + 1);
  if constexpr (Decimals == 0) {
    return out + length;
  } else {
    char* point = out + length - Decimals;
    *point = '.';
    const std::uint64_t fractionText = (digits + 0x3030303030303030ull) >> (8 * (8 - Decimals));
    std::memcpy(point + 1, &fractionText, 8);
    return out + length + 1;
  }
}
}  // namespace detail

// A count of hundredths (or other 10^-Decimals units) written as WriteFixed
// writes count / 10^Decimals: the same text, with no rounding to decide.
// Room for kMaxFixedLength bytes at `out`.
template <int Decimals>
[[gnu::always_inline]] inline char* WriteScaledInline(char* out, std::uint64_t scaled) {
  static_assert(Decimals >= 0 && Decimals <= 7);
  if (scaled >= 100000000 || std::endian::native != std::endian::little) [[unlikely]] {
    double unit = 1;
    for (int i = 0; i < Decimals; ++i) unit *= 10;
    return WriteFixed(out, static_cast<double>(scaled) / unit, Decimals);
  }
  return detail::WriteScaledDigits<Decimals>(out, static_cast<std::uint32_t>(scaled));
}

// WriteFixed with the decimals fixed at compile time, inlined, for rows
// written by the million: a value below 10^8 once scaled and clearly away
// from a half (the test WriteFixed makes) costs a few dozen instructions and
// no branch on its digits; any other goes to WriteFixed. The same text;
// room for kMaxFixedLength bytes at `out`. A value known not to be negative
// may skip its sign with Signed false.
template <int Decimals, bool Signed = true>
[[gnu::always_inline]] inline char* WriteFixedInline(char* out, double value) {
  static_assert(Decimals >= 0 && Decimals <= 7);
  constexpr double kScale = Decimals == 0   ? 1
                            : Decimals == 1 ? 1e1
                            : Decimals == 2 ? 1e2
                            : Decimals == 3 ? 1e3
                            : Decimals == 4 ? 1e4
                            : Decimals == 5 ? 1e5
                            : Decimals == 6 ? 1e6
                                            : 1e7;
  if constexpr (std::endian::native != std::endian::little) return WriteFixed(out, value, Decimals);
  // 10^Decimals is exact, so the product's sign is the value's and its size
  // the magnitude's product; its error is at most half an ulp, under 2^-26
  // below 2^27.
  const double signedScaled = value * kScale;
  const double scaled = std::fabs(signedScaled);
  if (!(scaled < 99999999.0)) [[unlikely]]
    return WriteFixed(out, value, Decimals);  // NaN too
  // Adding 1.5 * 2^52 leaves the nearest integer in the low bits (exact below
  // 2^51); what it leaves over is exact too.
  constexpr double kRounder = 0x1.8p52;
  const double shifted = scaled + kRounder;
  const double over = scaled - (shifted - kRounder);  // -0.5 to 0.5
  // Within 2^-24 of a half the product cannot tell: WriteFixed decides.
  if (!(std::fabs(over) < 0.5 - 0x1p-24)) [[unlikely]]
    return WriteFixed(out, value, Decimals);
  std::uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  const auto rounded = static_cast<std::uint32_t>(bits);
  if constexpr (Signed) {
    // Away from a half, the rounded value is not zero exactly when the
    // magnitude passed one half.
    *out = '-';
    out += signedScaled < -0.5;
  }
  return detail::WriteScaledDigits<Decimals>(out, rounded);
}

// WriteFixed(out, value, 2), inlined, for the figures of rows written by the
// million: cheaper than WriteFixedInline<2> where the whole part has at most
// four digits (a Tm, a dH, a dS, a dG), the same text always. The nearest
// integer of 100 value comes from one conversion (round to nearest, the
// floating-point default; NaN, infinities and values too large give INT64_MIN)
// and what is left over by one subtraction, exact below 2^52; within 2^-24
// of a half the product cannot tell (see WriteFixedInline) and WriteFixed
// decides. Room for kMaxFixedLength bytes at `out`.
[[gnu::always_inline]] inline char* WriteTwoDecimalsInline(char* out, double value) {
#if defined(__SSE2__) && defined(__x86_64__)
  if constexpr (std::endian::native == std::endian::little) {
    const double scaled = value * 100;
    const std::int64_t rounded = _mm_cvtsd_si64(_mm_set_sd(scaled));
    const double over = scaled - static_cast<double>(rounded);
    // |rounded| < 10^8, which rules out INT64_MIN; |over| away from a half.
    if (static_cast<std::uint64_t>(rounded + 99999999) > 199999998 ||
        !(std::fabs(over) < 0.5 - 0x1p-24)) [[unlikely]] {
      return WriteFixed(out, value, 2);
    }
    // Away from a half the rounded value is negative exactly when it is
    // not zero and the value negative: the sign WriteFixed writes.
    const std::uint64_t negative = static_cast<std::uint64_t>(rounded) >> 63;
    *out = '-';
    out += negative;
    const auto magnitude = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(rounded) ^ (0 - negative)) + negative);
    if (magnitude >= 1000000) [[unlikely]]
      return detail::WriteScaledDigits<2>(out, magnitude);
    const std::uint32_t whole = magnitude / 100;
    // The whole part's text, then "." and two digits.
    const std::uint64_t text = detail::kWholeText[whole];
    std::memcpy(out, &text, 4);
    out += text >> 32;
    std::memcpy(out, &detail::kPointTwoDigits[magnitude - 100 * whole], 4);
    return out + 3;
  }
#endif
  return WriteFixedInline<2>(out, value);
}

// A decimal integer at `out`, which has room for 24 bytes; returns the end.
char* WriteInteger(char* out, std::uint64_t value);
inline char* WriteIntegerInline(char* out, std::uint64_t value) {
  if (value >= 100000000 || std::endian::native != std::endian::little) [[unlikely]] {
    return WriteInteger(out, value);
  }
  return out + detail::WriteDigits(out, detail::EightDigits(static_cast<std::uint32_t>(value)), 1);
}

// WriteIntegerInline for a value mostly below 10,000 (a length): its text
// and length from one look-up there.
inline char* WriteLengthInline(char* out, std::uint64_t value) {
  if (value >= 10000) [[unlikely]]
    return WriteIntegerInline(out, value);
  const std::uint64_t text = detail::kWholeText[value];
  std::memcpy(out, &text, 4);
  return out + (text >> 32);
}

// Plain decimal integer.
std::string FormatInteger(std::size_t value);
void AppendInteger(std::string& out, std::size_t value);

}  // namespace velorn
