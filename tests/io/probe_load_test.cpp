#include "io/probe_load.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/probe.h"
#include "memo_probe_page.h"

namespace velorn {
namespace {

using velorn::testing::MemoProbePage;

// What Open does literally: empty the memo (no event), add each line.
void LoadLineByLine(MemoProbePage& page, const std::vector<std::string>& body) {
  page.memo.clear();
  for (const std::string& line : body) page.addLine(line);
}

// The window's quick way: fill the memo with its events held back, then run
// the routine under test.
void LoadAtOnce(MemoProbePage& page, const std::vector<std::string>& body) {
  page.memo = body;
  AnalyseLoadedProbe(page, page.state, body);
}

void ExpectSameEndState(const MemoProbePage& literal, const MemoProbePage& quick) {
  EXPECT_EQ(literal.fields, quick.fields);
  EXPECT_EQ(literal.state.length, quick.state.length);
  // Bit for bit: a rounded and an unrounded GC percentage differ only here.
  EXPECT_EQ(literal.state.gcPercent, quick.state.gcPercent);
}

std::vector<std::string> Repeat(const std::string& line, int times) {
  return std::vector<std::string>(static_cast<std::size_t>(times), line);
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct LoadCase {
  const char* name;
  std::vector<std::string> before;  // memo analysed before the document is opened
  std::string fa;
  std::vector<std::string> body;
  // A single analysis of the finished memo leaves another state than the
  // line-by-line run: the row then shows the rounding the routine must keep.
  bool singleAnalysisDiffers;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const LoadCase& row, std::ostream* out) {
  *out << row.name;
}

class ProbeLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ProbeLoadTest, EndsInTheStateOfTheLineByLineLoad) {
  const LoadCase& row = GetParam();
  MemoProbePage literal;
  MemoProbePage quick;
  MemoProbePage single;
  for (MemoProbePage* page : {&literal, &quick, &single}) {
    page->fields[ProbeField::fa] = row.fa;
    for (const std::string& line : row.before) page->addLine(line);
  }
  LoadLineByLine(literal, row.body);
  LoadAtOnce(quick, row.body);
  ExpectSameEndState(literal, quick);

  single.memo = row.body;
  if (!row.body.empty()) AnalyseProbe(single, single.state);
  const bool differs =
      single.fields != literal.fields || single.state.gcPercent != literal.state.gcPercent;
  EXPECT_EQ(row.singleAnalysisDiffers, differs) << "the row no longer shows what it is named for";
}

const std::vector<std::string> kGga = Repeat("GGAGGAGGAGGA", 5);  // 60 letters, GC 66.666...

INSTANTIATE_TEST_SUITE_P(
    Documents, ProbeLoadTest,
    ::testing::Values(
        // GGA x 20 then a blank line: gc_long keeps "66.7", so the final Tm uses
        // the unrounded 66.666... (88.71) where one analysis would round (88.73).
        LoadCase{"LastLineAddsNoLetters", {}, "", Concat(kGga, {" "}), true},
        LoadCase{"LastLineEmpty", {}, "", Concat(kGga, {""}), true},
        LoadCase{"LastLineOfDigitsOnly", {}, "20", Concat(kGga, {"1234 5678"}), true},
        // ACGT... keeps 50.0 while the length grows: the length handler reruns
        // the Tm with the unrounded value, which is 50 exactly either way.
        LoadCase{"LastLineAddsLettersGcTextUnchanged",
                 {},
                 "",
                 Concat(Repeat("ACGTACGTACGT", 4), {"GCAT"}),
                 false},
        // GC text unchanged by letters that keep an unround GC: 2/3 of 60 and
        // of 63 letters both show 66.7.
        LoadCase{"LastLineAddsLettersUnroundGcUnchanged", {}, "", Concat(kGga, {"GGA"}), true},
        LoadCase{"LastLineAddsLettersGcTextChanges", {}, "", Concat(kGga, {"ATATAT"}), false},
        // Only the fields left before the document decide the one analysis.
        LoadCase{"SingleLineLikeFieldsBefore", kGga, "", {"GGAGGAGGAGGAGGAGGAGGAGGAGGAGGA"}, false},
        LoadCase{"SingleLineNewFields", {"ACGT"}, "", {"GGAGGAGGA"}, false},
        LoadCase{"SameDocumentOpenedTwice", Concat(kGga, {" "}), "", Concat(kGga, {" "}), false},
        // The page showed 66.7 before; the first line writes 0.0, so the last
        // one changes the text back and rounds, where one analysis would not.
        LoadCase{"OpenedOverAnotherProbe", kGga, "", {"AAT", "GGGGGG"}, true},
        LoadCase{"EmptyBodyKeepsEverything", kGga, "", {}, false},
        LoadCase{"LowerCaseAndAmbiguityLetters", {}, "", {"ggannrys", "gga", "", "bdhv"}, false}),
    [](const ::testing::TestParamInfo<LoadCase>& test) { return std::string(test.param.name); });

TEST(ProbeLoad, KeepsTheUnroundedGcWhenTheLastLineChangesNoText) {
  // GGA x 20 rounds to 66.7 (Tm 88.73); a last line without letters leaves
  // gc_long as it was, so the Tm is computed with 66.666... (88.71).
  MemoProbePage page;
  LoadAtOnce(page, Concat(kGga, {" "}));
  EXPECT_EQ("66.7", page.fields[ProbeField::gc_long]);
  EXPECT_EQ("60", page.fields[ProbeField::len_long]);
  EXPECT_EQ("88.71", page.fields[ProbeField::melt_long]);
  LoadAtOnce(page, kGga);
  EXPECT_EQ("88.71", page.fields[ProbeField::melt_long]);  // gc_long showed 66.7 already
  // Loaded in five lines, only the first one changes the text: 88.71 again.
  MemoProbePage fresh;
  LoadAtOnce(fresh, kGga);
  EXPECT_EQ("88.71", fresh.fields[ProbeField::melt_long]);
  // In one line the only analysis writes "66.7" over "" and rounds.
  MemoProbePage oneLine;
  LoadAtOnce(oneLine, {kGga[0] + kGga[1] + kGga[2] + kGga[3] + kGga[4]});
  EXPECT_EQ("88.73", oneLine.fields[ProbeField::melt_long]);
}

TEST(ProbeLoad, MatchesTheLineByLineLoadOnGeneratedDocuments) {
  std::mt19937 random(20260101);
  const std::string alphabet = "ACGTacgtNRY  1-";
  for (int document = 0; document < 300; ++document) {
    std::vector<std::string> body(random() % 6);
    for (std::string& line : body) {
      line.resize(random() % 9);
      for (char& c : line) c = alphabet[random() % alphabet.size()];
    }
    MemoProbePage literal;
    MemoProbePage quick;
    for (MemoProbePage* page : {&literal, &quick}) page->addLine(document % 2 ? "GGA" : "");
    LoadLineByLine(literal, body);
    LoadAtOnce(quick, body);
    SCOPED_TRACE("document " + std::to_string(document));
    ExpectSameEndState(literal, quick);
  }
}

}  // namespace
}  // namespace velorn
