#include "core/iupac.h"

#include <gtest/gtest.h>

#include <string>

namespace velorn {
namespace {

TEST(IupacCodes, PositionIsTheMaskOfTheBases) {
  EXPECT_EQ(IupacCodes.size(), 15u);
  const std::pair<char, int> letters[] = {{'A', 1},  {'C', 2},  {'M', 3},  {'G', 4},  {'R', 5},
                                          {'S', 6},  {'V', 7},  {'T', 8},  {'W', 9},  {'Y', 10},
                                          {'H', 11}, {'K', 12}, {'D', 13}, {'B', 14}, {'N', 15}};
  for (auto [letter, mask] : letters) EXPECT_EQ(IupacMask(letter), mask) << letter;
  for (char other : {'U', 'a', 'n', 'X', ' ', '(', '\0'}) EXPECT_EQ(IupacMask(other), 0) << other;
  EXPECT_EQ(IupacMask(static_cast<char>(0xC9)), 0);
}

TEST(ConvertToIupac, GroupsFilterAndTriplets) {
  struct Case {
    const char* text;
    const char* grouped;
  };
  const Case cases[] = {
      {"(AC)", "M"},
      {"(AG)(CT)", "RY"},
      {"(ACGT)", "N"},
      {"(A)", "A"},
      {"(AA)", "A"},
      {"(AN)", "A"},  // only A, C, G and T count inside a group
      {"(RY)", ""},
      {"()", ""},
      {"A()C", "AC"},
      {"(A", "A"},
      {"A(CG", "ACG "},
      {"AC(", "AC"},
      {"A)C", "AC"},
      {"(A(T)G)", "WG"},  // the first ")" closes the group
      {"((AC)G)", "MG"},
      {"G(AT)TC", "GWT C"},
      {"N(GT)(AC)", "NKM "},
      {"acgt", ""},  // lower case is the caller's business
      {"ACG", "ACG "},
      {"ACGTAC", "ACG TAC "},
      {"", ""},
      {"AC GU-T1", "ACG T"},
      {"(a c)(A C)", "M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConvertToIupac(c.text), c.grouped);
  }
}

TEST(ConvertToIupac, IsLinearOnUnclosedGroups) {
  // A long run of "(" with no ")" must neither freeze nor lose the letters.
  std::string text(200000, '(');
  text += "ACGT";
  EXPECT_EQ(ConvertToIupac(text), "ACG T");
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "(AG)";
  const std::string grouped = ConvertToIupac(many);
  EXPECT_EQ(grouped.size(), 100000u + 100000u / 3);
  EXPECT_EQ(grouped.substr(0, 8), "RRR RRR ");
}

// Sum of the weights 1..57, cycling, over positions 1..n.
std::uint64_t weightSum(std::uint64_t n) {
  const std::uint64_t full = n / 57, rest = n % 57;
  return full * (57 * 58 / 2) + rest * (rest + 1) / 2;
}

TEST(GcgChecksum, WeightsCycleAndOtherBytesTakeTheirPlace) {
  struct Case {
    std::string text;
    const char* checksum;
  };
  const Case cases[] = {
      {"", "0"},
      {"ACGT", "748"},
      {std::string(57, 'A'), "7445"},
      {std::string(58, 'A'), "7510"},
      {"A-C", "266"},
      {"U", "85"},
      {"acgt", "0"},  // lower case letters are not checksum letters
      {"X", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(GcgChecksum(c.text), c.checksum);
  }
}

TEST(GcgChecksum, IsExactModulo10000AtAnyLength) {
  // Lengths around the old 16-bit and beyond: the sum of n letters A is
  // 65 x weightSum(n), known in closed form.
  for (std::uint64_t n : {65535ull, 65536ull, 65537ull, 1000003ull, 5000000ull}) {
    SCOPED_TRACE(n);
    const std::string text(n, 'A');
    EXPECT_EQ(GcgChecksumValue(text), 65 * weightSum(n) % 10000);
  }
}

}  // namespace
}  // namespace velorn
