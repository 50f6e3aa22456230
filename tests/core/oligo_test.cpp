#include "core/oligo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/iupac.h"
#include "core/melting.h"
#include "recording_pages.h"

namespace velorn {
namespace {

using testing::RecordingOligoPage;
using F = OligoField;

struct Expected {
  const char* seq;
  const char* iupac;
  const char* checksum;
  const char* mw;
  const char* mec;
  const char* len;
  const char* gc;
  const char* rev;
  bool button;
};

TEST(AnalyseOligo, WritesEveryResultField) {
  const Expected cases[] = {
      {"acgt", "ACg T", "748", "1235.81", "43200", "4", "50.0", "ACGT", false},
      {"ac(ag)t", "ACR T", "781", "1227.81", "45050", "4", "37.5", "AYGT", true},
      {"", "", "0", "0.00", "0", "0", "0.0", "", false},
      {"g", "g", "71", "329.21", "11700", "1", "100.0", "C", false},
      {"ACGTAC", "ACg TAC ", "1475", "1838.21", "65900", "6", "50.0", "GTACGT", false},
      {"UACGX1", "ACg ", "412", "931.61", "34400", "3", "66.7", "CGT", false},
      {"a c g", "ACg ", "412", "931.61", "34400", "3", "66.7", "CGT", false},
      {"BDHV", "BDH V", "762", "1235.77", "43210", "4", "50.0", "BDHV", true},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.seq);
    RecordingOligoPage page(c.seq);
    AnalyseOligo(page, false);
    EXPECT_EQ(page.text(F::seq_iupac), c.iupac);
    EXPECT_EQ(page.text(F::gcgchecksum), c.checksum);
    EXPECT_EQ(page.text(F::mw), c.mw);
    EXPECT_EQ(page.text(F::mec), c.mec);
    EXPECT_EQ(page.text(F::len), c.len);
    EXPECT_EQ(page.text(F::gc), c.gc);
    EXPECT_EQ(page.text(F::rev), c.rev);
    EXPECT_EQ(page.buttonVisible(), c.button);
    EXPECT_TRUE(page.messages().empty());
  }
}

TEST(AnalyseOligo, MeltTextDependsOnCountConcentrationsAndFlag) {
  struct Case {
    const char* seq;
    const char* sel;
    const char* amorces;
    bool requested;
    const char* melt;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"acgt", "50", "250", false, "-60.20", {}},
      {"AGCTTGCATGCCTGCAGGTC", "100", "500", false, "75.00", {}},
      {"g", "50", "250", false, "", {}},  // one letter has no Tm
      {"AC(AG)T", "50", "250", false, "not determined", {}},
      {"AGCTTGCATGNCTGCAGGTC", "50", "250", true, "64.38 - 68.84", {}},
      {"acgt", "", "250", false, "", {"Bad salt concentration!"}},
      {"acgt", "50", "-1", false, "", {"Bad primer concentration!"}},
      {"acgt", "0", "0", false, "", {"Bad salt concentration!", "Bad primer concentration!"}},
      {"acgt", "fifty", "250", false, "", {"Bad salt concentration!"}},
      {"acgt", " 5e1", "2.5e2", false, "-60.20", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seq) + " sel '" + c.sel + "' amorces '" + c.amorces + "'");
    RecordingOligoPage page(c.seq, c.sel, c.amorces);
    AnalyseOligo(page, c.requested);
    EXPECT_EQ(page.text(F::melt), c.melt);
    EXPECT_EQ(page.messages(), c.messages);
  }
}

TEST(AnalyseOligo, PageOperationsComeInTheirOrder) {
  // The messages come after seq_iupac and gcgchecksum are written and before
  // any other field changes, so a box shows the new form over the old results.
  RecordingOligoPage page("ac(ag)t", "0", "0");
  AnalyseOligo(page, false);
  const std::vector<std::string> expected = {
      "get seq",
      "set seq_iupac=ACR T",
      "set gcgchecksum=781",
      "get sel",
      "message Bad salt concentration!",
      "get amorces",
      "message Bad primer concentration!",
      "button shown",
      "set melt=",
      "set mw=1227.81",
      "set mec=45050",
      "set len=4",
      "set gc=37.5",
      "set rev=AYGT",
  };
  EXPECT_EQ(page.log(), expected);
}

TEST(AnalyseOligo, KeepsNothingBetweenRuns) {
  RecordingOligoPage page("AGCTTGCATGNCTGCAGGTC");
  AnalyseOligo(page, true);
  ASSERT_EQ(page.text(F::melt), "64.38 - 68.84");
  page.type(F::seq, "ac");
  AnalyseOligo(page, false);
  EXPECT_EQ(page.text(F::len), "2");
  EXPECT_EQ(page.text(F::rev), "GT");
  EXPECT_FALSE(page.buttonVisible());
}

// A page whose message box runs an event loop: the user changes the text and
// the analysis runs again before the first run has finished.
class ReenteringPage : public RecordingOligoPage {
 public:
  using RecordingOligoPage::RecordingOligoPage;
  void showMessage(std::string_view text) override {
    RecordingOligoPage::showMessage(text);
    if (!reentered_) {
      reentered_ = true;
      type(F::seq, "ttttt");
      type(F::sel, "50");
      AnalyseOligo(*this, false);
    }
  }

 private:
  bool reentered_ = false;
};

TEST(AnalyseOligo, ARunInsideAMessageLeavesTheOuterRunItsOwnText) {
  ReenteringPage page("ac(ag)tgg", "0", "250");
  AnalyseOligo(page, false);
  // The inner run wrote every field of "ttttt"; the outer run then writes
  // the fields after its message from the text it read, "ac(ag)tgg", not
  // from anything the inner run left behind.
  EXPECT_EQ(page.text(F::seq_iupac), "TTT TT");
  EXPECT_EQ(page.text(F::gcgchecksum), "1260");
  EXPECT_EQ(page.text(F::len), "6");
  EXPECT_EQ(page.text(F::rev), "CCAYGT");
  EXPECT_EQ(page.text(F::mw), "1886.23");
  EXPECT_EQ(page.text(F::gc), "58.3");
  EXPECT_EQ(page.text(F::melt), "");  // the outer run read sel "0"
}

TEST(AnalyseOligo, CountsBeyondSixteenBits) {
  // A length that wrapped at 65,536 would read 4464 here.
  const std::string seq(70000, 'c');
  RecordingOligoPage page(seq);
  AnalyseOligo(page, false);
  EXPECT_EQ(page.text(F::len), "70000");
  EXPECT_EQ(page.text(F::gc), "100.0");
  EXPECT_EQ(page.text(F::rev), std::string(70000, 'G'));
  EXPECT_EQ(page.text(F::mec), "511000000");
}

TEST(OligoLetterTable, HoldsExactlyTheIupacLetters) {
  ASSERT_EQ(OligoLetterTable.size(), IupacCodes.size());
  for (char letter : IupacCodes) {
    const OligoLetter* row = FindOligoLetter(letter);
    ASSERT_NE(row, nullptr) << letter;
    EXPECT_EQ(row->letter, letter);
    // The complement of the complement is the letter itself.
    EXPECT_EQ(FindOligoLetter(row->complement)->complement, letter);
  }
  EXPECT_EQ(FindOligoLetter('U'), nullptr);
  EXPECT_EQ(FindOligoLetter('a'), nullptr);
  EXPECT_EQ(FindOligoLetter('D')->weight, 315.5);
  EXPECT_EQ(FindOligoLetter('B')->gcWeight, 0.67);
}

}  // namespace
}  // namespace velorn
