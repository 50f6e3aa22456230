/*
 * Checks the printed lines of the oligo and probe pages and the order in which they reach a
 * printer. The line builders are compared directly with full expected texts, while PrintResults is
 * run against RecordingPrinter, whose log shows begin, the lines and end as they came. The same
 * recorder can throw at a chosen line to show where a failing job stops.
 */
#include "io/printout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"

namespace velorn {
namespace {

// Records the job; fails the line numbered failAt (from 1) as a printer would.
class RecordingPrinter : public PrintTarget {
 public:
  explicit RecordingPrinter(std::size_t failAt = 0) : failAt_(failAt) {}
  void begin() override { log.push_back("begin"); }
  void line(std::string_view text) override {
    // The count goes up before the comparison, so the default failAt of 0 matches no line. The
    // throw comes before the push, which keeps the refused line out of the log.
    if (++lines_ == failAt_) throw PlatformError("Printer refused the job");
    log.push_back("line " + std::string(text));
  }
  void end() override { log.push_back("end"); }
  std::vector<std::string> log;

 private:
  std::size_t failAt_;
  std::size_t lines_ = 0;
};

// The checksum \"999\" is in the input but in none of the expected lines, so a checksum that got
// printed would fail the comparison.
const OligoResults kOligo{"Primer 1", "acg tnn", "ACg TNN", "6",   "1800.11", "60.20",
                          "50.0",     "999",     "50",      "250", "18.3"};
const ProbeResults kProbe{"not printed", "60", "66.7", "4321", "20", "0.500", "71.02"};

TEST(Printout, OligoPageLines) {
  EXPECT_EQ((std::vector<std::string>{
                "Velorn - Oligonucleotide analysis",
                "---------------------------------",
                "",
                "Name: Primer 1",
                "Sequence: acg tnn",
                "Iupac seq: ACg TNN",
                "Length: 6 b.",
                "Molecular weight: 1800.11",
                "Molar extinction coef.: 60.20 l/mol",
                "GC percent: 50.0",
                "Tm (50 mM salt; 250 nM primer): 18.3 \xB0"
                "C",
            }),
            OligoPrintLines(kOligo));
}

TEST(Printout, ProbePageLinesHaveNoNameAndNoChecksum) {
  EXPECT_EQ((std::vector<std::string>{
                "Velorn - Sequence analysis",
                "--------------------------",
                "",
                "Length: 60 bp",
                "GC percent: 66.7",
                "Tm (20% formamide; 0.500xSSC): 71.02 \xB0"
                "C",
            }),
            ProbePrintLines(kProbe));
}

TEST(Printout, EmptyFieldsPrintTheirLabels) {
  const auto lines = OligoPrintLines(OligoResults{});
  EXPECT_EQ("Name: ", lines[3]);
  // The literal is split after \\xB0 because C is a hex digit too and would be read as part of the
  // escape.
  EXPECT_EQ(
      "Tm ( mM salt;  nM primer):  \xB0"
      "C",
      lines[10]);
}

TEST(Printout, OneJobPerPageAndNoneOnTheRevCompPage) {
  RecordingPrinter printer;
  PrintResults(kProbe, printer);
  // Six page lines, the empty one included, plus begin and end make eight entries.
  ASSERT_EQ(8u, printer.log.size());
  EXPECT_EQ("begin", printer.log.front());
  EXPECT_EQ("line Velorn - Sequence analysis", printer.log[1]);
  EXPECT_EQ("end", printer.log.back());

  RecordingPrinter idle;
  PrintResults(std::monostate{}, idle);
  EXPECT_TRUE(idle.log.empty());
}

TEST(Printout, AFailingLineEndsTheCommandThere) {
  // The third line is the empty one after the rule, so the log holds begin and two lines. It has
  // no end, because the exception leaves PrintResults before that call.
  RecordingPrinter printer(3);
  EXPECT_THROW(PrintResults(kOligo, printer), PlatformError);
  EXPECT_EQ((std::vector<std::string>{"begin", "line Velorn - Oligonucleotide analysis",
                                      "line ---------------------------------"}),
            printer.log);
}

}  // namespace
}  // namespace velorn
