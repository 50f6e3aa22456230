/*
 * Checks the readers that turn text into numbers and the writers that turn numbers into text.
 * FormatFixed is the hinge: literals and referenceFixed, which rounds on decimal digits, pin it
 * down first, and the later tests then take its text as the expected result for WriteFixed,
 * WriteFixedInline and WriteTwoDecimalsInline. A fault in FormatFixed can therefore show up as
 * failures in those tests too. The integer and scaled writers are compared with std::to_string
 * instead. Random inputs come from engines with constant seeds, so a failing value comes back on
 * the next run of the same build.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "core/errors.h"

namespace velorn {
namespace {

// Text that is not a number reads as 0 with no error, so a caller can't tell "abc" from "0".
// Blanks around the number are skipped but a tab is not, and a value too large for a double, such
// as 1e999, gives 0 rather than infinity.
TEST(ReadNumber, ReadsDecimalTextAndNothingElse) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"", 0},          {"50", 50},    {"  50", 50},       {"50  ", 50}, {"+2.5", 2.5},
      {"-0.25", -0.25}, {"1e3", 1000}, {"1.5E-3", 0.0015}, {".5", 0.5},  {"5.", 5},
      {"0.195", 0.195}, {"1e", 0},     {"abc", 0},         {"12a", 0},   {"inf", 0},
      {"nan", 0},       {"1e999", 0},  {"-", 0},           {".", 0},     {"0x10", 0},
      {"1 2", 0},       {"\t5", 0},    {"250", 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value);
  }
}

// The comma may stand only in the mantissa: "1,5e3" is 1.5 times 1000, while "1e3,5" would put a
// fraction in the exponent and gives 0. As with the point, at least one digit is needed beside it,
// so "," and ",e3" are 0.
TEST(ReadNumber, ReadsADecimalCommaAsThePoint) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"50,5", 50.5},
      {"5,0", 5},
      {" -0,25 ", -0.25},
      {"+2,5", 2.5},
      {"1,5e3", 1500},
      {"1,5E-3", 0.0015},
      // A comma is a decimal point, never a thousands separator.
      {"1,000", 1.0},
      {"12,345", 12.345},
      // Where a "." would be read, as on the way to "50,5": "50," is 50.
      {"50,", 50},
      {",5", 0.5},
      {"-,5", -0.5},
      // Only one point of either kind, and only where "." could stand.
      {",", 0},
      {"1,2,3", 0},
      {"1.5,3", 0},
      {"1,5.3", 0},
      {"1,,5", 0},
      {"1, 5", 0},
      {"1e3,5", 0},
      {",e3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value);
  }
}

TEST(ReadNumber, IgnoresTheLocale) {
  // A comma locale must not change what "0.5" means.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string the pointer refers to.
  const std::string saved = previous ? previous : "C";
  // On a machine with neither locale installed both calls return null, the locale stays as it was
  // and the two checks are skipped.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    EXPECT_DOUBLE_EQ(ReadNumber("0.5"), 0.5);
    EXPECT_EQ(FormatFixed(0.5, 2), "0.50");
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above are EXPECT, not ASSERT, so a failure still reaches this line.
  std::setlocale(LC_ALL, saved.c_str());
}

// Anything but a whole count reads as 0: "12.5" is refused, not cut to 12, and a number too large
// for std::size_t gives 0 rather than wrapping or stopping at the maximum. 70000 shows that the
// result is not held in sixteen bits.
TEST(ReadCount, ReadsNonNegativeIntegers) {
  struct Case {
    const char* text;
    std::size_t value;
  };
  const Case cases[] = {
      {"", 0},   {"500", 500}, {"  60", 60}, {"+7", 7},        {"-5", 0},
      {"-0", 0}, {"12.5", 0},  {"x", 0},     {"70000", 70000}, {"99999999999999999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    EXPECT_EQ(ReadCount(c.text), c.value);
  }
}

// Unlike ReadNumber and ReadCount, this reader throws on bad text. Leading blanks and one sign are
// accepted, a trailing blank is not, and the range is that of int: 2147483647 passes and
// 2147483648 throws.
TEST(ReadStrictInteger, AcceptsOnlyWholeIntegers) {
  EXPECT_EQ(ReadStrictInteger("300"), 300);
  EXPECT_EQ(ReadStrictInteger("  -12"), -12);
  EXPECT_EQ(ReadStrictInteger("+0"), 0);
  EXPECT_EQ(ReadStrictInteger("2147483647"), 2147483647);
  EXPECT_EQ(ReadStrictInteger("-2147483648"), std::numeric_limits<int>::min());
  for (const char* bad : {"", " ", "12 ", "1.0", "abc", "2147483648", "--1", "1e3", "+"}) {
    SCOPED_TRACE(bad);
    try {
      ReadStrictInteger(bad);
      // Reached only if the call returned. It records the failure without leaving the loop, so the
      // remaining texts are still tried.
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
      // The message quotes the text untrimmed: "12 " must give "'12 ' is not a valid integer
      // value".
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
}

// Exact halves go away from zero, so 0.125 gives "0.13" where rounding half to even would give
// "0.12". A negative value that rounds to zero loses its sign: -0.001 with two decimals is "0.00".
// Values that are not finite become "INF" and "NAN", whatever the decimals.
TEST(FormatFixed, RoundsToTheNearestValueWithADot) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1235.81, 2, "1235.81"},
      {0, 2, "0.00"},
      {43200, 0, "43200"},
      {66.6666, 1, "66.7"},
      {-60.2049, 2, "-60.20"},
      {0.0015, 3, "0.002"},
      {-0.001, 2, "0.00"},
      {-0.0, 1, "0.0"},
      {5.128205128, 3, "5.128"},
      {1e20, 0, "100000000000000000000"},
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {6.25, 1, "6.3"},
      {2.5, 0, "3"},
      {0.5, 0, "1"},
      {std::numeric_limits<double>::infinity(), 2, "INF"},
      {std::nan(""), 2, "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text);
  }
}

}  // namespace
}  // namespace velorn

namespace velorn {
namespace {

// Rounds the exact decimal expansion of value (printed with 80 decimals,
// which holds it in full for these magnitudes) half away from zero by hand.
std::string referenceFixed(double value, int decimals) {
  // The largest values passed in have 16 whole digits; with the point and 80 decimals that makes
  // 97 characters, so the conversion fits.
  char buffer[512];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 80);
  // std::to_chars writes no terminating null, so the string must end at r.ptr.
  std::string digits(buffer, r.ptr);
  const std::size_t point = digits.find('.');
  // The digits to keep, with the point taken out so that a carry can run straight through. For
  // 99.96 with one decimal this is "999", and the next digit is '6'.
  std::string kept =
      digits.substr(0, point) + digits.substr(point + 1, static_cast<std::size_t>(decimals));
  // The first dropped digit settles the rounding alone: the expansion is exact, so '5' or more
  // means at least a half. This needs decimals to stay below the 80 printed.
  const char next = digits[point + 1 + static_cast<std::size_t>(decimals)];
  if (next >= '5') {
    // Signed, so that it can reach -1 when every kept digit is a 9. In the example "999" turns
    // into "000", i ends at -1 and a '1' goes in front, giving "1000".
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
      kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<std::size_t>(i)];
  }
  // The point is counted from the right, so a digit added by the carry falls in the whole part:
  // "1000" with one decimal becomes "100" and then "100.0".
  std::string text = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) text += "." + kept.substr(kept.size() - static_cast<std::size_t>(decimals));
  // The sign was dropped by std::fabs and comes back only if a digit other than 0 is left, which
  // keeps "-0.00" from appearing.
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, "-");
  return text;
}

TEST(FormatFixed, MatchesExactRoundingOnRandomValues) {
  std::mt19937_64 random(99);
  // The exponent is drawn evenly, so each power of ten from 0.001 up to 10^7 gets a similar share.
  // Drawing the value itself evenly would leave almost no small ones.
  std::uniform_real_distribution<double> magnitude(-3, 7);
  std::uniform_int_distribution<int> decimals(0, 3), sign(0, 1);
  for (int i = 0; i < 200000; ++i) {
    double value = std::pow(10.0, magnitude(random)) * (sign(random) ? -1 : 1);
    const int d = decimals(random);
    // Also values right at and next to halfway points, where rounding is decided.
    if (i % 3 == 0) value = std::round(value * std::pow(10.0, d + 1)) / std::pow(10.0, d + 1);
    if (i % 3 == 1) value = std::nextafter(value, 0.0);
    ASSERT_EQ(FormatFixed(value, d), referenceFixed(value, d)) << value << " with " << d;
  }
}

TEST(FormatFixed, RoundsExactHalvesAwayFromZeroAtEveryMagnitude) {
  // j / 2^(d+1) with j odd is halfway at d decimals; near 2^53 the doubled
  // scaled value no longer fits a double's integer range.
  for (int d = 0; d <= 4; ++d) {
    // Each j is below 2^53 and so converts to double exactly. Scaled by 10^d the value is j * 5^d
    // / 2, and an odd number over 2 is always a half.
    for (std::uint64_t j : {std::uint64_t{1}, std::uint64_t{12345}, (std::uint64_t{1} << 53) - 1,
                            (std::uint64_t{1} << 53) - 3, (std::uint64_t{1} << 52) + 1,
                            (std::uint64_t{1} << 50) + 7}) {
      for (double sign : {1.0, -1.0}) {
        // Dividing by a power of two loses no bits here. With j 12345 and d 1 the value is 12345 /
        // 4 = 3086.25, which must print as "3086.3".
        const double value = sign * std::ldexp(static_cast<double>(j), -(d + 1));
        ASSERT_EQ(FormatFixed(value, d), referenceFixed(value, d)) << j << " with " << d;
      }
    }
  }
  // Just below 2^51 neighbouring doubles are a quarter apart, so .75 is held exactly and is a true
  // half at one decimal. The literals from here on pin the result without relying on
  // referenceFixed.
  EXPECT_EQ(FormatFixed(2251799813685247.75, 1), "2251799813685247.8");
  EXPECT_EQ(FormatFixed(-2251799813685247.75, 1), "-2251799813685247.8");
  EXPECT_EQ(FormatFixed(2251799813685246.25, 1), "2251799813685246.3");
  EXPECT_EQ(FormatFixed(1125899906842623.875, 2), "1125899906842623.88");
  EXPECT_EQ(FormatFixed(4503599627370495.5, 0), "4503599627370496");
  EXPECT_EQ(FormatFixed(9.5, 0), "10");
  EXPECT_EQ(FormatFixed(99.75, 1), "99.8");
}

TEST(WriteFixed, WritesInPlaceTheTextOfAppendFixed) {
  std::mt19937_64 random(5);
  // Runs up to 10^22, well past 2^53 and 2^64, so values whose digits fit no 64-bit integer are
  // compared too.
  std::uniform_real_distribution<double> magnitude(-4, 22);
  std::uniform_int_distribution<int> decimals(0, 3);
  // Reused without clearing. The string is bounded by what WriteFixed returns, so characters left
  // from a longer earlier number must not count.
  char buffer[kMaxFixedLength];
  for (int i = 0; i < 100000; ++i) {
    const double value = std::pow(10.0, magnitude(random)) * (i % 2 ? -1 : 1);
    const int d = decimals(random);
    ASSERT_EQ(std::string(buffer, WriteFixed(buffer, value, d)), FormatFixed(value, d)) << value;
  }
  // With two decimals -1e300 takes 305 characters: the sign, 301 whole digits, the point and two
  // decimals. kMaxFixedLength has to cover that.
  for (double special :
       {0.0, -0.0, -0.001, std::numeric_limits<double>::infinity(), std::nan(""), -1e300, 0.125}) {
    EXPECT_EQ(std::string(buffer, WriteFixed(buffer, special, 2)), FormatFixed(special, 2));
  }
}

template <int D>
std::string inlineFixed(double value) {
  char buffer[kMaxFixedLength];
  return std::string(buffer, WriteFixedInline<D>(buffer, value));
}

// Turns a run-time number of decimals into the template argument. Anything outside 0 to 3 means 7
// decimals, so callers that pass 4 must compare with FormatFixed at 7.
std::string inlineFixed(double value, int d) {
  switch (d) {
    case 0:
      return inlineFixed<0>(value);
    case 1:
      return inlineFixed<1>(value);
    case 2:
      return inlineFixed<2>(value);
    case 3:
      return inlineFixed<3>(value);
    default:
      return inlineFixed<7>(value);
  }
}

TEST(WriteFixedInline, WritesTheTextOfFormatFixed) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> magnitude(-5, 10);
  std::uniform_int_distribution<int> decimals(0, 4);
  for (int i = 0; i < 300000; ++i) {
    double value = std::pow(10.0, magnitude(random)) * (i % 2 ? -1 : 1);
    const int d = decimals(random);
    // Must match the default case of inlineFixed, or the two texts would have different numbers of
    // decimals.
    const int shown = d == 4 ? 7 : d;
    // Halves, their neighbours and whole values, where the rounding and the
    // digit count are decided.
    if (i % 4 == 0)
      value = std::round(value * std::pow(10.0, shown + 1)) / std::pow(10.0, shown + 1);
    if (i % 4 == 1) value = std::nextafter(value, 0.0);
    if (i % 4 == 2) value = std::round(value);
    ASSERT_EQ(inlineFixed(value, d), FormatFixed(value, shown)) << value << " with " << shown;
    // The form with false as second argument is compared only for values that are not negative.
    if (value >= 0 && d == 2) {
      char buffer[kMaxFixedLength];
      ASSERT_EQ(std::string(buffer, WriteFixedInline<2, false>(buffer, value)),
                FormatFixed(value, 2))
          << value;
    }
  }
  // Many of these sit where a digit is gained. At two decimals 999999.995 is about 99999999.5
  // hundredths, so rounding decides between eight and nine digits.
  for (double edge : {0.0,
                      -0.0,
                      -0.001,
                      -0.005,
                      0.005,
                      0.5,
                      1.5,
                      9.995,
                      99.995,
                      999999.995,
                      999999.99,
                      99999998.4,
                      99999998.6,
                      99999999.0,
                      1e8,
                      1e9,
                      -1e300,
                      1e-300,
                      std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(),
                      std::nan("")}) {
    for (int d = 0; d <= 4; ++d) {
      const int shown = d == 4 ? 7 : d;
      EXPECT_EQ(inlineFixed(edge, d), FormatFixed(edge, shown)) << edge << " with " << shown;
    }
  }
}

// The inline rounding is decided from the scaled double alone; near a half it
// hands over to WriteFixed. Every double within 40 ulps of a half (and of a
// whole value) of the decimals written, over the magnitudes rows print and up
// to the largest the inline path takes, either sign: the same text.
TEST(WriteFixedInline, EveryDoubleNearAHalfGivesTheTextOfFormatFixed) {
  std::mt19937_64 random(23);
  // Counts the comparisons so that the total at the end shows no loop was cut short or skipped.
  long compared = 0;
  for (int d = 0; d <= 2; ++d) {
    const double unit = std::pow(10.0, d);
    // With the half added, the top count is 99999998.5 and rounds to 99999999 at most, still eight
    // digits.
    std::uniform_int_distribution<std::int64_t> anywhere(0, 99999998);
    for (int i = 0; i < 6000; ++i) {
      // Small counts one after another, then anywhere below 10^8 units.
      const std::int64_t k = i < 3000 ? i : anywhere(random);
      for (const double offset : {0.5, 0.0}) {
        // For k 12, offset 0.5 and one decimal this is 12.5 / 10 = 1.25. The division may round,
        // so the centre can lie slightly off the true half; the steps to both sides cover that.
        const double centre = (static_cast<double>(k) + offset) / unit;
        for (const double sign : {1.0, -1.0}) {
          double up = sign * centre, down = up;
          for (int step = 0; step <= 40; ++step) {
            for (const double v : {up, down}) {
              ASSERT_EQ(inlineFixed(v, d), FormatFixed(v, d)) << v << " with " << d;
              ++compared;
            }
            // Up means towards plus infinity whatever the sign, so for a negative centre it moves
            // towards zero. Around a centre of 0 the steps give tiny values of both signs, which
            // must print as zero without a minus.
            up = std::nextafter(up, HUGE_VAL);
            down = std::nextafter(down, -HUGE_VAL);
          }
        }
      }
    }
  }
  // Random doubles over the ranges of the rows' figures.
  std::uniform_real_distribution<double> figure(-2e6, 2e6);
  for (int i = 0; i < 1000000; ++i) {
    const double v = figure(random) / (i % 3 == 0 ? 1000 : 1);
    const int d = i % 3;
    ASSERT_EQ(inlineFixed(v, d), FormatFixed(v, d)) << v << " with " << d;
    ++compared;
  }
  // 3 decimals, 6000 counts, 2 offsets, 2 signs, 41 steps and 2 directions make 5,904,000, plus
  // the random million. Step 0 compares the centre twice, once as up and once as down. Changing a
  // loop bound means changing this product.
  EXPECT_EQ(compared, 3L * 6000 * 2 * 2 * 41 * 2 + 1000000);
}

std::string twoDecimals(double value) {
  char buffer[kMaxFixedLength];
  return std::string(buffer, WriteTwoDecimalsInline(buffer, value));
}

// Every count of hundredths whose whole part the look-up table writes (and
// past it, to the eight-digit path), at each half and whole value and the
// doubles next to them, either sign; then 40 doubles each way of the halves
// and wholes of counts anywhere below the largest the inline path takes,
// random figures, and the values that leave it (too large, not finite,
// exact halves, negatives that round to zero): the text of FormatFixed.
TEST(WriteTwoDecimalsInline, EveryCountNearAHalfOrAWholeGivesTheTextOfFormatFixed) {
  long compared = 0;
  // A failed ASSERT leaves only this lambda, not the test, so the loops ask HasFatalFailure
  // themselves and stop instead of reporting every later value.
  const auto same = [&compared](double v) {
    // Printed in hexadecimal because neighbouring doubles look the same at the default precision.
    ASSERT_EQ(twoDecimals(v), FormatFixed(v, 2)) << std::hexfloat << v;
    ++compared;
  };
  for (std::int64_t k = 0; k < 1000100; ++k) {
    for (const double offset : {0.5, 0.0}) {
      // Odd counts are negative and even ones positive, so both signs are covered without doubling
      // the work. Count 1 with offset 0.5 gives -0.015.
      const double v = (static_cast<double>(k) + offset) / 100 * (k % 2 ? -1 : 1);
      for (const double w : {std::nextafter(v, -HUGE_VAL), v, std::nextafter(v, HUGE_VAL)}) {
        same(w);
      }
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  std::mt19937_64 random(29);
  std::uniform_int_distribution<std::int64_t> anywhere(0, 99999998);
  for (int i = 0; i < 4000; ++i) {
    const std::int64_t k = i < 1000 ? i : anywhere(random);
    for (const double offset : {0.5, 0.0}) {
      for (const double sign : {1.0, -1.0}) {
        double up = sign * (static_cast<double>(k) + offset) / 100, down = up;
        for (int step = 0; step <= 40; ++step) {
          same(up);
          same(down);
          up = std::nextafter(up, HUGE_VAL);
          down = std::nextafter(down, -HUGE_VAL);
        }
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
  std::uniform_real_distribution<double> figure(-2e4, 2e4);
  for (int i = 0; i < 500000; ++i) {
    same(figure(random) / (i % 4 == 0 ? 1000 : 1));
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Around 9999.995 the whole part grows to five digits, and around 999999.995 the count of
  // hundredths grows to nine. 9.2233720368547758e18 is 2^63, one more than std::int64_t holds, and
  // 9.2233720368547758e16 comes to about that once multiplied by 100.
  for (const double edge : {0.0,
                            -0.0,
                            -0.001,
                            -0.004999,
                            -0.005,
                            0.005,
                            0.125,
                            -0.125,
                            9999.994,
                            9999.995,
                            9999.996,
                            999999.99,
                            999999.995,
                            999999.999,
                            -999999.994,
                            1000000.0,
                            1e7,
                            -1e9,
                            9.2233720368547758e16,
                            9.2233720368547758e18,
                            -9.2233720368547758e18,
                            1e300,
                            -1e300,
                            1e-300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan(""),
                            -std::nan("")}) {
    same(edge);
  }
  // 6,000,600 from the first loop, 1,312,000 from the walks, 500,000 random figures and the 28
  // edge values; adding an edge means raising the 28.
  EXPECT_EQ(compared, 1000100L * 2 * 3 + 4000L * 2 * 2 * 41 * 2 + 500000 + 28);
}

TEST(WriteIntegerInline, WritesDecimalDigits) {
  char buffer[32];
  // Both writers have the same signature, so one loop holds them to the same results.
  for (auto* write : {&WriteIntegerInline, &WriteLengthInline}) {
    auto text = [&](std::uint64_t v) { return std::string(buffer, write(buffer, v)); };
    for (std::uint64_t v = 0; v < 1000000; ++v) ASSERT_EQ(text(v), std::to_string(v));
    std::mt19937_64 random(3);
    for (int i = 0; i < 1000000; ++i) {
      // The random shift spreads the values over all bit lengths. Unshifted 64-bit draws would
      // nearly all have 19 or 20 digits.
      const std::uint64_t v = random() >> (random() % 64);
      ASSERT_EQ(text(v), std::to_string(v));
    }
    // Covers the step from eight to nine digits, zeros inside a number (90000009) and the largest
    // value, whose 20 digits fit the buffer.
    for (std::uint64_t v :
         {std::uint64_t{99999999}, std::uint64_t{100000000}, std::uint64_t{10000000},
          std::uint64_t{12345678}, std::uint64_t{90000009}, ~std::uint64_t{0}}) {
      EXPECT_EQ(text(v), std::to_string(v));
    }
  }
}

// A count of units of 10^-D written with D decimals: the digits of the count
// with the point set in, whatever its size.
TEST(WriteScaledInline, WritesTheCountWithItsPointSetIn) {
  char buffer[kMaxFixedLength + 16];
  // Pads with zeros until one digit stands before the point: 5 with two decimals becomes "005" and
  // then "0.05".
  auto expected = [](std::uint64_t v, int decimals) {
    std::string digits = std::to_string(v);
    if (decimals == 0) return digits;
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return digits;
  };
  std::mt19937_64 random(8);
  std::vector<std::uint64_t> values = {
      0, 1, 9, 10, 99, 100, 101, 99999999, 100000000, 100000001, 2156000000, 4503599627370495};
  // A shift of at least 12 leaves at most 52 bits, so no value exceeds the 4503599627370495 listed
  // above.
  for (int i = 0; i < 100000; ++i) values.push_back(random() >> (12 + random() % 52));
  for (std::uint64_t v : values) {
    ASSERT_EQ(std::string(buffer, WriteScaledInline<2>(buffer, v)), expected(v, 2)) << v;
    ASSERT_EQ(std::string(buffer, WriteScaledInline<0>(buffer, v)), expected(v, 0)) << v;
    ASSERT_EQ(std::string(buffer, WriteScaledInline<1>(buffer, v)), expected(v, 1)) << v;
  }
}

}  // namespace
}  // namespace velorn
