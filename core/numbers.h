#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// Plain decimal integer.
std::string FormatInteger(std::size_t value);
void AppendInteger(std::string& out, std::size_t value);

}  // namespace velorn
