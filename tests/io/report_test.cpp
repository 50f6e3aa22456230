/*
 * Checks the report texts and the export that creates a report file or appends to one. The block
 * tests fix the exact bytes of each page's lines; the constants built from the same functions then
 * serve as expected file contents in the flow table. Each flow row plays scripted answers to
 * ExportResults and compares the questions, the outcome and the resulting file. The failure tests
 * go through ExportError and show that a refused or broken export leaves the existing content as
 * it was.
 */
#include "io/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "io/text_file.h"

#include "core/errors.h"
#include "io_faults.h"
#include "temp_dir.h"

namespace velorn {
namespace {

using testing::ReadBytes;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteBytes;

// \\xE9 is a single byte above ASCII, and the expected block holds the same byte, so a conversion
// to UTF-8 would fail the test. The raw sequence \"acgtacgt\" does not appear in the report; only
// the formatted one does.
const OligoResults kOligo{"Primer \xE9", "acgtacgt", "ACg TAC gT", "8",   "2412.00", "76.30",
                          "50.0",        "1234",     "50",         "250", "24.5"};
const ProbeResults kProbe{"probe 7", "60", "66.7", "4321", "50", "2", "57.71"};

// Joins lines as they stand in the file, with CRLF after each one, the last included. An empty
// first line therefore gives a bare \"\\r\\n\", and an empty list gives an empty text.
std::string Bytes(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

TEST(ReportBlocks, AreTheLabelledLinesWithTheDegreeByte) {
  EXPECT_EQ(
      "Velorn - Oligonucleotide properties\r\n"
      "-----------------------------------\r\n",
      Bytes(OligoReportTitleLines()));
  // The oligo block begins with an empty line and carries no title, since the title lines come
  // from a function of their own. That lets the block follow a title or another block unchanged.
  EXPECT_EQ(
      "\r\n"
      "Name: Primer \xE9\r\n"
      "ACg TAC gT\r\n"
      "Length: 8 b\r\n"
      "Molecular weight: 2412.00\r\n"
      "Molar extinction coefficient: 76.30 l/mol\r\n"
      "GC percent: 50.0\r\n"
      "GCG checksum: 1234\r\n"
      "Tm (50 mM salt; 250 nM primer): 24.5 \xB0"
      "C\r\n",
      Bytes(OligoReportBlock(kOligo)));
  // The probe block brings its own title and rule, so it is the same whether it starts a file or
  // is appended. The rule is as long as the one in the oligo report and so longer than the title
  // above it.
  EXPECT_EQ(
      "Velorn - Sequence properties\r\n"
      "-----------------------------------\r\n"
      "Name: probe 7\r\n"
      "Length: 60 b\r\n"
      "GC percent: 66.7\r\n"
      "GCG checksum: 4321\r\n"
      "Tm (50% formamide; 2xSSC): 57.71 \xB0"
      "C\r\n",
      Bytes(ProbeReportBlock(kProbe)));
}

TEST(ReportBlocks, WriteEmptyFieldsAsEmptyTexts) {
  const auto oligo = OligoReportBlock(OligoResults{});
  EXPECT_EQ("Name: ", oligo[1]);
  EXPECT_EQ(
      "Tm ( mM salt;  nM primer):  \xB0"
      "C",
      oligo[8]);
  EXPECT_EQ(
      "Tm (% formamide; xSSC):  \xB0"
      "C",
      ProbeReportBlock(ProbeResults{})[6]);
}

// These constants are initialised from top to bottom, so kOligo and kProbe must stay above them
// and kOligoReport below its two parts.
const std::string kTitle = Bytes(OligoReportTitleLines());
const std::string kOligoBlock = Bytes(OligoReportBlock(kOligo));
const std::string kProbeBlock = Bytes(ProbeReportBlock(kProbe));
const std::string kOligoReport = kTitle + kOligoBlock;

enum class On { oligo, probe, revComp };

// One export: the file before it, the page shown, the scripted answers, and then the questions,
// outcome and file bytes expected. An empty text in existing is a file of zero bytes, which is not
// the same as no file: the first gets questions, the second is created without any.
struct ExportCase {
  const char* name;
  std::optional<std::string> existing;  // nothing: no such file
  On page;
  std::vector<Answer> answers;
  std::vector<std::string_view> questions;
  ExportOutcome outcome;
  std::string file;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ExportCase& row, std::ostream* out) {
  *out << row.name;
}

const std::string_view Q1 = kAskAppend;
const std::string_view Q2 = kAskAppendAnyway;
constexpr Answer kYes = Answer::yes;
constexpr Answer kNo = Answer::no;
constexpr Answer kClosed = Answer::closed;
constexpr ExportOutcome kCreated = ExportOutcome::created;
constexpr ExportOutcome kAppended = ExportOutcome::appended;
constexpr ExportOutcome kDeclined = ExportOutcome::declined;

class ExportFlowTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportFlowTest, AsksAndWrites) {
  const ExportCase& row = GetParam();
  TempDir dir;
  const auto path = dir / "report.txt";
  if (row.existing) WriteBytes(path, *row.existing);
  std::vector<std::string_view> asked;
  std::size_t next = 0;
  // Records each question before answering it. Once the script runs out the answer is closed and
  // next stays put, so a surplus question shows up in the comparison of questions, while an unused
  // answer shows up in the comparison of next.
  const AskQuestion ask = [&](std::string_view question) {
    asked.push_back(question);
    return next < row.answers.size() ? row.answers[next++] : Answer::closed;
  };
  // For revComp neither assignment runs and the default value goes to the export, which then has
  // no lines to write.
  PageResults results;
  if (row.page == On::oligo) results = kOligo;
  if (row.page == On::probe) results = kProbe;

  EXPECT_EQ(row.outcome, ExportResults(path, results, ask));
  EXPECT_EQ(row.questions, asked);
  EXPECT_EQ(row.answers.size(), next) << "the script holds answers never asked for";
  EXPECT_EQ(row.file, ReadBytes(path));
  // The report must be the only entry, so a temporary file left beside it would fail here.
  EXPECT_EQ(1u, Snapshot(dir.path()).size());
}

// The first line decides how many questions come. If it is exactly the oligo title, with or
// without a line end, only Q1 is asked; a trailing blank, an added \"2\", a probe title or an
// empty file brings Q2 as well. The title is written only when the file is created, so an oligo
// export to an empty file gives kOligoBlock alone. Byte 1A ends the old text: an accepted export
// drops it and what follows, so the report plus \"\\x1Ajunk\" becomes the plain report even when
// the page adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Flows, ExportFlowTest,
    ::testing::Values(
        ExportCase{"NewFileOligo", {}, On::oligo, {}, {}, kCreated, kOligoReport},
        ExportCase{"NewFileProbe", {}, On::probe, {}, {}, kCreated, kProbeBlock},
        ExportCase{"NewFileRevCompIsEmpty", {}, On::revComp, {}, {}, kCreated, ""},
        ExportCase{"OligoReportOligo",
                   kOligoReport,
                   On::oligo,
                   {kYes},
                   {Q1},
                   kAppended,
                   kOligoReport + kOligoBlock},
        ExportCase{"OligoReportProbe",
                   kOligoReport,
                   On::probe,
                   {kYes},
                   {Q1},
                   kAppended,
                   kOligoReport + kProbeBlock},
        ExportCase{
            "OligoReportRevComp", kOligoReport, On::revComp, {kYes}, {Q1}, kAppended, kOligoReport},
        ExportCase{"AppendRefused", kOligoReport, On::oligo, {kNo}, {Q1}, kDeclined, kOligoReport},
        ExportCase{"AppendQuestionClosed",
                   kOligoReport,
                   On::probe,
                   {kClosed},
                   {Q1},
                   kDeclined,
                   kOligoReport},
        ExportCase{"ProbeReportOligoYesYes",
                   kProbeBlock,
                   On::oligo,
                   {kYes, kYes},
                   {Q1, Q2},
                   kAppended,
                   kProbeBlock + kOligoBlock},
        ExportCase{"ProbeReportProbeYesYes",
                   kProbeBlock,
                   On::probe,
                   {kYes, kYes},
                   {Q1, Q2},
                   kAppended,
                   kProbeBlock + kProbeBlock},
        ExportCase{"ProbeReportAnywayRefused",
                   kProbeBlock,
                   On::oligo,
                   {kYes, kNo},
                   {Q1, Q2},
                   kDeclined,
                   kProbeBlock},
        // Only No stops it: the close box on the second question goes on.
        ExportCase{"ProbeReportAnywayClosed",
                   kProbeBlock,
                   On::oligo,
                   {kYes, kClosed},
                   {Q1, Q2},
                   kAppended,
                   kProbeBlock + kOligoBlock},
        ExportCase{"ProbeReportRevComp",
                   kProbeBlock,
                   On::revComp,
                   {kYes, kYes},
                   {Q1, Q2},
                   kAppended,
                   kProbeBlock},
        ExportCase{"EmptyFileOligoHasNoTitle",
                   "",
                   On::oligo,
                   {kYes, kYes},
                   {Q1, Q2},
                   kAppended,
                   kOligoBlock},
        ExportCase{"EmptyFileProbe", "", On::probe, {kYes, kYes}, {Q1, Q2}, kAppended, kProbeBlock},
        ExportCase{"TitleWithTrailingBlank",
                   "Velorn - Oligonucleotide properties \r\n",
                   On::probe,
                   {kYes, kYes},
                   {Q1, Q2},
                   kAppended,
                   "Velorn - Oligonucleotide properties \r\n" + kProbeBlock},
        ExportCase{"TitleFollowedByMore",
                   "Velorn - Oligonucleotide properties2",
                   On::probe,
                   {kYes, kNo},
                   {Q1, Q2},
                   kDeclined,
                   "Velorn - Oligonucleotide properties2"},
        ExportCase{"TitleWithoutLineEnd",
                   "Velorn - Oligonucleotide properties",
                   On::revComp,
                   {kYes},
                   {Q1},
                   kAppended,
                   "Velorn - Oligonucleotide properties"},
        ExportCase{"CtrlZAtTheEndIsCut",
                   kOligoReport + "\x1A",
                   On::oligo,
                   {kYes},
                   {Q1},
                   kAppended,
                   kOligoReport + kOligoBlock},
        ExportCase{"CtrlZCutEvenWhenNothingIsAdded",
                   kOligoReport + "\x1A"
                                  "junk",
                   On::revComp,
                   {kYes},
                   {Q1},
                   kAppended,
                   kOligoReport},
        ExportCase{"CtrlZRefusedLeavesTheFile",
                   kOligoReport + "\x1A",
                   On::oligo,
                   {kNo},
                   {Q1},
                   kDeclined,
                   kOligoReport + "\x1A"}),
    [](const ::testing::TestParamInfo<ExportCase>& test) { return std::string(test.param.name); });

// Exports kOligo and returns the message of the PlatformError, or \"no error\" when the export
// went through. The questions go into the caller's vector, so they can still be checked after an
// exception.
std::string ExportError(const std::filesystem::path& path, const std::vector<Answer>& answers,
                        std::vector<std::string_view>& asked) {
  std::size_t next = 0;
  try {
    ExportResults(path, kOligo, [&](std::string_view question) {
      asked.push_back(question);
      // at() throws std::out_of_range on a question beyond the script. The catch below takes only
      // PlatformError, so such a question is not mistaken for the expected failure.
      return answers.at(next++);
    });
  } catch (const PlatformError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ExportFailures, ADirectoryIsNoReportAndIsKept) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  const auto before = Snapshot(dir.path());
  std::vector<std::string_view> asked;
  // A directory does not count as an existing file: no question, then the create fails.
  EXPECT_EQ("File access denied", ExportError(dir / "folder", {}, asked));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(before, Snapshot(dir.path()));
}

TEST(ExportFailures, AReadOnlyReportIsKept) {
  TempDir dir;
  WriteBytes(dir / "report", kOligoReport);
  ::chmod((dir / "report").c_str(), 0444);
  // A snapshot holds names and contents but no permission bits, so the comparison speaks only for
  // the text of the report.
  const auto before = Snapshot(dir.path());
  std::vector<std::string_view> asked;
  EXPECT_EQ("File access denied", ExportError(dir / "report", {kYes}, asked));
  // The refusal comes after the first question has been answered with yes. The file starts with
  // the oligo title, so no second question is due.
  EXPECT_EQ(std::vector<std::string_view>{Q1}, asked);
  EXPECT_EQ(before, Snapshot(dir.path()));
}

TEST(ExportFailures, ADeviceIsRefusedBeforeItsFirstLineIsRead) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  std::vector<std::string_view> asked;
  // It exists, so the first question comes; its "first line" is never read.
  EXPECT_EQ(kNotAFileForReading, ExportError("/dev/full", {kYes, kYes}, asked));
  EXPECT_EQ((std::vector<std::string_view>{Q1}), asked);
}

TEST(ExportFailures, AFailingAppendLeavesTheReportAsItWas) {
  TempDir dir;
  WriteBytes(dir / "report", kOligoReport);
  std::vector<std::string_view> asked;
  {
    // The cap lies five bytes beyond the present size, so at most \"\\r\\nNam\" of the block fits
    // before a write fails. The inner scope lifts the cap again before the file is compared.
    testing::FileSizeLimit limit(kOligoReport.size() + 5);
    // The test accepts whatever message the failure carries, as long as the export does not report
    // success.
    EXPECT_NE("no error", ExportError(dir / "report", {kYes}, asked));
  }
  // The part of the block that was written is taken back.
  EXPECT_EQ(kOligoReport, ReadBytes(dir / "report"));
  EXPECT_EQ(1u, Snapshot(dir.path()).size());
}

}  // namespace
}  // namespace velorn
