/*
 * Pins down reverse complementing, first of single letters and then of whole blocks of lines. A
 * block is treated as one strand: the last line comes out first, with its letters reversed and
 * complemented, so line lengths are mirrored too. A second pass restores upper-case input, save
 * that U comes back as T and an unknown letter as '?'.
 */
#include "core/revcomp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velorn {
namespace {

using Lines = std::vector<std::string>;

TEST(ComplementBase, TableAndQuestionMarks) {
  const std::string from = "ABCDGHKMNRSTUVWYacgtun";
  const std::string to = "TVGHCDMKNYSAABWRTGCAAN";
  for (std::size_t i = 0; i < from.size(); ++i)
    EXPECT_EQ(ComplementBase(from[i]), to[i]) << from[i];
  for (char c : std::string("EFIJLOPQXZefxz019 \t-.()")) EXPECT_EQ(ComplementBase(c), '?') << c;
  // Where char is signed these bytes are negative, so a lookup cannot use them directly as an
  // index.
  for (int byte = 128; byte < 256; ++byte) EXPECT_EQ(ComplementBase(static_cast<char>(byte)), '?');
}

TEST(ReverseComplement, ReversesLinesAndLetters) {
  struct Case {
    const char* name;
    Lines input;
    Lines output;
  };
  const Case cases[] = {
      {"no lines", {}, {}},
      {"two lines", {"AACG", "TTTG"}, {"CAAA", "CGTT"}},
      {"blank lines stay mirrored", {"AC", "", "G"}, {"C", "", "GT"}},
      {"lower case and U", {"acgu"}, {"ACGT"}},
      {"blank and others", {"A C", "N-x"}, {"??N", "G?T"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReverseComplement(c.input), c.output);
  }
}

TEST(ReverseComplement, TwiceGivesTheUpperCasedInputBack) {
  const Lines input = {"ABCDGHKMNRSTVWY", "acgt", "", "nnRy"};
  const Lines expected = {"ABCDGHKMNRSTVWY", "ACGT", "", "NNRY"};
  EXPECT_EQ(ReverseComplement(ReverseComplement(input)), expected);
  EXPECT_EQ(ReverseComplement(ReverseComplement({"UX"})), Lines{"T?"});
}

TEST(ReverseComplement, HandlesLongLinesAndManyLines) {
  // 70000 is above 65535, so a count or index held in 16 bits would wrap.
  const Lines many(70000, "AC");
  const Lines result = ReverseComplement(many);
  ASSERT_EQ(result.size(), 70000u);
  EXPECT_EQ(result.front(), "GT");
  const Lines longLine = {std::string(70000, 'A') + "C"};
  const Lines out = ReverseComplement(longLine);
  EXPECT_EQ(out[0].size(), 70001u);
  EXPECT_EQ(out[0].front(), 'G');
  EXPECT_EQ(out[0].back(), 'T');
}

}  // namespace
}  // namespace velorn
