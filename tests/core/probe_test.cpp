/*
 * Drives the probe analysis through RecordingProbePage, which holds the field texts and logs the
 * reads and writes. Setting the memo or typing into a field starts the calculation, and the
 * results are read back from the fields and from page.state. A write that changes a field's text
 * runs that field's handler before the write returns, so one paste can compute the Tm more than
 * once. The order in which a test fills the fields therefore matters.
 */
#include "core/probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers.h"
#include "recording_pages.h"

namespace velorn {
namespace {

using testing::RecordingProbePage;
using P = ProbeField;

std::string repeat(const std::string& unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

TEST(AnalyseProbe, ResultsOfPastedSequences) {
  struct Case {
    std::string name;
    std::string memo;
    std::string ssc;
    std::string fa;
    const char* gc;
    const char* len;
    const char* melt;
  };
  // Formamide 50 lowers 81.88 by 50 x 0.6 = 30 to 51.88. An SSC that is empty, zero or negative
  // gives "0.00" but leaves the GC share and the length in place.
  const Case cases[] = {
      {"empty memo", "", "1", "", "0.0", "0", "0.00"},
      {"60 letters on one line", repeat("ACGT", 15), "1", "", "50.0", "60", "81.88"},
      {"60 letters on lines", repeat("ACGTACGTACGT\r\n", 5), "1", "", "50.0", "60", "81.88"},
      {"formamide 50", repeat("ACGT", 15), "1", "50", "50.0", "60", "51.88"},
      {"2 x SSC", repeat("ACGT", 15), "2", "", "50.0", "60", "86.88"},
      {"lower case counts", "acgt ACGT", "1", "", "50.0", "8", "27.71"},
      {"U does not count", "acgu", "1", "", "66.7", "3", "-69.61"},
      {"N weighs one half", repeat("ACGTN", 12), "1", "", "50.0", "60", "81.88"},
      {"no SSC", repeat("ACGT", 15), "0", "", "50.0", "60", "0.00"},
      {"empty SSC", repeat("ACGT", 15), "", "", "50.0", "60", "0.00"},
      {"negative SSC", repeat("ACGT", 15), "-1", "", "50.0", "60", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingProbePage page;
    // Typed before the memo is set, so that the analysis of the memo already reads them.
    page.typeInto(P::ssc, c.ssc);
    page.typeInto(P::fa, c.fa);
    page.setMemo(c.memo);
    EXPECT_EQ(page.text(P::gc_long), c.gc);
    EXPECT_EQ(page.text(P::len_long), c.len);
    EXPECT_EQ(page.text(P::melt_long), c.melt);
  }
}

// 748 is 65x1 + 67x2 + 71x3 + 84x4, the codes of A, C, G and T times their positions. A line break
// that took up a position would change it.
TEST(AnalyseProbe, ChecksumOfTheLettersJoinedUpperCased) {
  RecordingProbePage page;
  page.setMemo("ac\r\ngt\r\n");
  EXPECT_EQ(page.text(P::gcgchecksum_long), "748");
  page.setMemo("");
  EXPECT_EQ(page.text(P::gcgchecksum_long), "0");
}

TEST(AnalyseProbe, RoundingChainOfTheGcField) {
  // Pasting GGA x 20 changes gc_long, whose handler stores the rounded 66.7:
  // the Tm left is computed with it. A blank added afterwards changes no
  // letter, gc_long keeps its text, its handler does not run, and the Tm is
  // computed with the unrounded 66.666...
  RecordingProbePage page;
  page.setMemo(repeat("GGA", 20));
  EXPECT_EQ(page.text(P::gc_long), "66.7");
  EXPECT_EQ(page.text(P::melt_long), "88.73");
  EXPECT_DOUBLE_EQ(page.state.gcPercent, 66.7);

  // Drops the entries of the first paste, so that the comparison below sees the second run alone.
  page.log().clear();
  page.setMemo(repeat("GGA", 20) + " ");
  EXPECT_EQ(page.text(P::melt_long), "88.71");
  EXPECT_DOUBLE_EQ(page.state.gcPercent, 40.0 / 60 * 100);
  const std::vector<std::string> secondRun = {"get ssc", "get fa", "set melt_long=88.71"};
  EXPECT_EQ(page.log(), secondRun);
}

TEST(AnalyseProbe, HandlersRunNestedInsideTheWrites) {
  RecordingProbePage page;
  page.setMemo(repeat("GGA", 20));
  const std::vector<std::string> expected = {
      "set gcgchecksum_long=" + page.text(P::gcgchecksum_long),
      "get ssc",
      "get fa",
      "set melt_long=88.71",  // unrounded first
      "set gc_long=66.7",
      ">get ssc",
      ">get fa",
      ">set melt_long=88.73",  // the handler's Tm with the rounded value
      "set len_long=60",
      ">get ssc",
      ">get fa",  // same Tm: melt_long does not change
  };
  // Compares the whole log, so an extra, missing or moved read or write fails even if the final
  // texts are right.
  EXPECT_EQ(page.log(), expected);
}

TEST(ProbeTm, FromTypedLengthAndGc) {
  struct Case {
    const char* gc;
    const char* len;
    const char* fa;
    const char* melt;
  };
  // The figures fit a length term of 500 / length: it takes off 1 degree at 500 and almost nothing
  // at 70000, hence 89.21 and 90.21.
  const Case cases[] = {
      {"50", "500", "", "89.21"},   {"40", "300", "20", "72.45"},
      {"50", "", "", "0.00"},    // the length is still 0
      {"50", "-5", "", "0.00"},  // not a usable length
      {"50", "70000", "", "90.21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gc) + " / " + c.len);
    RecordingProbePage page;
    page.typeInto(P::fa, c.fa);
    page.typeInto(P::gc_long, c.gc);
    page.typeInto(P::len_long, c.len);
    EXPECT_EQ(page.text(P::melt_long), c.melt);
    // Typing a GC share and a length computes only the Tm; with no memo there are no letters to
    // sum.
    EXPECT_TRUE(page.text(P::gcgchecksum_long).empty());
  }
}

TEST(ProbeTm, UsesTheFormamideFactor06) {
  RecordingProbePage page;
  page.typeInto(P::gc_long, "50");
  page.typeInto(P::len_long, "500");
  // Typed last, so this change alone must bring the Tm up to date.
  page.typeInto(P::fa, "10");
  EXPECT_EQ(page.text(P::melt_long), "83.21");  // 89.21 - 10 x 0.6
}

// A length kept in sixteen bits would wrap to 70000 - 65536 = 4464.
TEST(AnalyseProbe, LengthsBeyondSixteenBits) {
  RecordingProbePage page;
  page.setMemo(std::string(70000, 'G'));
  EXPECT_EQ(page.text(P::len_long), "70000");
  EXPECT_EQ(page.text(P::gc_long), "100.0");
  EXPECT_EQ(page.state.length, 70000u);
}

TEST(SaltConversions, SscAndSaltBothWays) {
  EXPECT_DOUBLE_EQ(SaltFromSsc(1), 0.195);
  EXPECT_DOUBLE_EQ(SscFromSalt(0.195), 1);
  // The literal is cut after nine decimals, so this check allows a small difference.
  EXPECT_NEAR(SscFromSalt(1), 5.128205128, 1e-9);
  struct Case {
    const char* typed;
    const char* salt;
    const char* ssc;
  };
  // Each text is converted in both directions: "0.39" times 0.195 is 0.07605, shown as "0.076",
  // and divided by 0.195 it is 2. Empty text counts as 0.
  const Case cases[] = {{"1", "0.195", "5.128"},
                        {"2", "0.390", "10.256"},
                        {"0.39", "0.076", "2.000"},
                        {"0.00009", "0.000", "0.000"},
                        {"", "0.000", "0.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(SaltTextFromSscText(c.typed), c.salt);
    EXPECT_EQ(SscTextFromSaltText(c.typed), c.ssc);
  }
}

}  // namespace
}  // namespace velorn
