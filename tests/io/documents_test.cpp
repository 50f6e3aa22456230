/*
 * Saves and opens oligo and sequence documents in temporary folders and compares the bytes on
 * disk, the texts read back and the errors thrown. Both kinds share one layout, a fixed header
 * line, a name line and then the sequence, each line ended by CR LF, so either reader can open the
 * other's file. A file with the wrong header gives an empty result, while one that cannot be
 * opened or written throws PlatformError. The failure tests take a snapshot of the folder first
 * and compare it afterwards, so a refused save must leave the old documents as they were. The last
 * tests sort a startup argument into a file name or a sequence.
 */
#include "io/documents.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "io_faults.h"
#include "temp_dir.h"

namespace velorn {
namespace {

using testing::ReadBytes;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteBytes;

TEST(OligoDocument, IsTheHeaderTheNameAndTheSequenceEachWithCrLf) {
  TempDir dir;
  WriteOligoDocument(dir / "p.oli", {"Primer 1", "acgt NNN"});
  EXPECT_EQ("Velorn - Kestrand 1997\r\nPrimer 1\r\nacgt NNN\r\n", ReadBytes(dir / "p.oli"));
}

// An empty memo line is written as a bare CR LF, while an empty memo writes nothing after the
// name. The two therefore stay distinct on disk.
TEST(SequenceDocument, IsTheHeaderTheNameAndOneLinePerMemoLine) {
  TempDir dir;
  WriteSequenceDocument(dir / "p.seq", {"probe", {"ACGT", "", "ggcc"}});
  EXPECT_EQ("Velorn - Kestrand 1997\r\nprobe\r\nACGT\r\n\r\nggcc\r\n", ReadBytes(dir / "p.seq"));
  WriteSequenceDocument(dir / "empty.seq", {"probe", {}});
  EXPECT_EQ("Velorn - Kestrand 1997\r\nprobe\r\n", ReadBytes(dir / "empty.seq"));
}

// One document to save and load: name labels the test, nameText is the name stored in the
// document.
struct RoundTripCase {
  const char* name;
  std::string nameText;
  std::vector<std::string> lines;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RoundTripCase& row, std::ostream* out) {
  *out << row.name;
}

class DocumentRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// The same row goes through both kinds of document. An oligo holds a single sequence, so it takes
// the first memo line, or an empty text where the memo has none.
TEST_P(DocumentRoundTripTest, GivesBackWhatWasSaved) {
  const RoundTripCase& row = GetParam();
  TempDir dir;
  WriteSequenceDocument(dir / "doc.seq", {row.nameText, row.lines});
  const auto sequence = ReadSequenceDocument(dir / "doc.seq");
  ASSERT_TRUE(sequence);
  EXPECT_EQ(row.nameText, sequence->name);
  EXPECT_EQ(row.lines, sequence->lines);

  const std::string seq = row.lines.empty() ? "" : row.lines.front();
  WriteOligoDocument(dir / "doc.oli", {row.nameText, seq});
  const auto oligo = ReadOligoDocument(dir / "doc.oli");
  ASSERT_TRUE(oligo);
  EXPECT_EQ(row.nameText, oligo->name);
  EXPECT_EQ(seq, oligo->seq);
}

// The rows guard blanks, letter case, bytes above 127, trailing empty lines and long lines against
// being trimmed or converted. A bare LF is part of its line, since only CR LF ends one. The degree
// sign's literal is split before the C because C is a hex digit and would otherwise be read as
// part of the \xB0 escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, DocumentRoundTripTest,
    ::testing::Values(RoundTripCase{"BlanksAndLowerCase", "  my primer ", {" acg tNN ", "  "}},
                      RoundTripCase{"Windows1252Bytes",
                                    "Sonde \xE9t\xE9 \xB0"
                                    "C \x80",
                                    {"\xC9\xE0\xFF", "\x9A"}},
                      RoundTripCase{"EmptyLinesInsideAndAtTheEnd", "", {"", "AC", "", "GT", ""}},
                      RoundTripCase{"EmptyMemo", "n", {}},
                      RoundTripCase{"BareLfInsideALine", "a\nb", {"c\nd"}},
                      RoundTripCase{
                          "LongLine", std::string(5000, 'x'), {std::string(300000, 'A')}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& test) {
      // GoogleTest allows only letters, digits and underscores in these names, and they must be
      // unique within the suite.
      return std::string(test.param.name);
    });

TEST(Documents, ReadWhateverTheirKind) {
  TempDir dir;
  WriteBytes(dir / "doc", "Velorn - Kestrand 1997\r\nname\r\nfirst\r\nsecond\r\n");
  const auto oligo = ReadOligoDocument(dir / "doc");
  ASSERT_TRUE(oligo);
  EXPECT_EQ("first", oligo->seq);  // line 4 and on are ignored
  const auto sequence = ReadSequenceDocument(dir / "doc");
  ASSERT_TRUE(sequence);
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), sequence->lines);
}

// Lines missing after a good header read as empty texts, not as a failure; the memo then has no
// lines rather than one empty line.
TEST(Documents, HeaderOnlyLoadsEmptyTexts) {
  TempDir dir;
  WriteBytes(dir / "doc", "Velorn - Kestrand 1997\r\n");
  const auto oligo = ReadOligoDocument(dir / "doc");
  ASSERT_TRUE(oligo);
  EXPECT_EQ("", oligo->name);
  EXPECT_EQ("", oligo->seq);
  const auto sequence = ReadSequenceDocument(dir / "doc");
  ASSERT_TRUE(sequence);
  EXPECT_TRUE(sequence->lines.empty());
}

struct RejectedHeader {
  const char* label;
  std::string bytes;
};

// The label alone names the case: the bytes hold CR, LF and bytes no
// terminal shows, and a test name must read the same in every build.
void PrintTo(const RejectedHeader& row, std::ostream* out) {
  *out << row.label;
}

class RejectedHeaderTest : public ::testing::TestWithParam<RejectedHeader> {};

// A wrong header is an ordinary empty result, not an exception, and both readers must agree on it.
TEST_P(RejectedHeaderTest, IsNotAVelornDocument) {
  TempDir dir;
  WriteBytes(dir / "doc", GetParam().bytes);
  EXPECT_FALSE(ReadOligoDocument(dir / "doc"));
  EXPECT_FALSE(ReadSequenceDocument(dir / "doc"));
}

// The header must match byte for byte: a change of case, a blank at either end or a byte order
// mark is enough to refuse the file. With bare LF line ends the first line does not stop after the
// header, so it does not match either.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedHeaderTest,
    ::testing::Values(RejectedHeader{"LetterCase", "velorn - kestrand 1997\r\nn\r\nACGT\r\n"},
                      RejectedHeader{"TrailingBlank", "Velorn - Kestrand 1997 \r\nn\r\nACGT\r\n"},
                      RejectedHeader{"LeadingBlank", " Velorn - Kestrand 1997\r\nn\r\nACGT\r\n"},
                      RejectedHeader{"BareLfLineEnds", "Velorn - Kestrand 1997\nn\nACGT\n"},
                      RejectedHeader{"ByteOrderMark",
                                     "\xEF\xBB\xBFVelorn - Kestrand 1997\r\nn\r\n"},
                      RejectedHeader{"EmptyFile", ""},
                      RejectedHeader{"CtrlZInsideTheHeader", "Velorn - Kest\x1Arand 1997\r\n"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(Documents, FailuresKeepWhatExisted) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  WriteBytes(dir / "old.oli", "Velorn - Kestrand 1997\r\nold\r\nAAAA\r\n");
  const auto before = Snapshot(dir.path());
  // Turns the outcome of a call into a text to compare. Only PlatformError is caught; any other
  // exception escapes and fails the test.
  auto errorOf = [](auto action) -> std::string {
    try {
      action();
    } catch (const PlatformError& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ("File not found", errorOf([&] { ReadOligoDocument(dir / "missing.oli"); }));
  EXPECT_EQ("File access denied", errorOf([&] { ReadSequenceDocument(dir / "folder"); }));
  EXPECT_EQ("File access denied", errorOf([&] { WriteOligoDocument(dir / "folder", {"n", "s"}); }));
  {
    // The limit object lives for this block only. The message is left open here; what counts is
    // that both writes throw PlatformError.
    testing::FileSizeLimit limit(10);
    EXPECT_NE("no error", errorOf([&] { WriteOligoDocument(dir / "old.oli", {"new", "CCCC"}); }));
    EXPECT_NE("no error", errorOf([&] {
                WriteSequenceDocument(dir / "old.oli", {"new", {"CCCC"}});
              }));
  }
  // A Linux device on which every write fails for lack of space; the check skips this step where
  // it does not exist. It lies outside the temporary folder, so the snapshot is not affected.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ("Disk full", errorOf([&] { WriteOligoDocument("/dev/full", {"n", "s"}); }));
  }
  EXPECT_EQ(before, Snapshot(dir.path()));
}

// The writer keeps to the reader's limit: a document of exactly
// kMaxDocumentBytes bytes is saved and opened again, one byte more is refused
// before anything is written, with the reader's own message.
TEST(Documents, WhatTheReaderWouldRefuseIsNotSaved) {
  TempDir dir;
  const std::string old = "Velorn - Kestrand 1997\r\nold\r\nAAAA\r\n";
  WriteBytes(dir / "doc.seq", old);
  WriteBytes(dir / "doc.oli", old);
  // Header and name line: 24 + 6 bytes; then lines of 1,000 bases and CR LF,
  // and one shorter line to end at the limit exactly.
  SequenceDocument document{
      "name", std::vector<std::string>(kMaxDocumentBytes / 1002 - 1, std::string(1000, 'A'))};
  // 30 is the header's 22 characters and the name's 4, each with CR LF; 1002 is a line of 1,000
  // bases with its CR LF.
  const std::uint64_t written = 30 + document.lines.size() * 1002;
  // The 2 is this line's own CR LF. Because the count above stops one line early, the length comes
  // to 970 plus the remainder of kMaxDocumentBytes / 1002, so the subtraction cannot go below
  // zero.
  document.lines.push_back(std::string(kMaxDocumentBytes - written - 2, 'C'));

  WriteSequenceDocument(dir / "doc.seq", document);
  EXPECT_EQ(kMaxDocumentBytes, std::filesystem::file_size(dir / "doc.seq"));
  const auto again = ReadSequenceDocument(dir / "doc.seq");
  ASSERT_TRUE(again);
  // The number of lines and the last line are enough to show that nothing was cut off at the end.
  EXPECT_EQ(document.lines.size(), again->lines.size());
  EXPECT_EQ(document.lines.back(), again->lines.back());

  // The save above replaced the old document, so it is put back before the snapshot: the refused
  // save needs something to preserve.
  WriteBytes(dir / "doc.seq", old);
  const auto before = Snapshot(dir.path());
  // The one byte that takes the document past the limit.
  document.lines.back().push_back('C');
  std::string error = "no error";
  try {
    WriteSequenceDocument(dir / "doc.seq", document);
  } catch (const PlatformError& failure) {
    error = failure.what();
  }
  EXPECT_EQ(kDocumentTooLarge, error);
  // Set back, or the first message would satisfy the second check even if this save went through.
  error = "no error";
  try {
    // The sequence alone fills the limit, so header, name and line ends put the document 32 bytes
    // over it.
    WriteOligoDocument(dir / "doc.oli", {"name", std::string(kMaxDocumentBytes, 'G')});
  } catch (const PlatformError& failure) {
    error = failure.what();
  }
  EXPECT_EQ(kDocumentTooLarge, error);
  EXPECT_EQ(before, Snapshot(dir.path()));
}

// An argument and what it should be taken for: text is the file name unchanged for a document, the
// upper-cased argument for a sequence.
struct ArgumentCase {
  const char* name;
  std::string argument;
  StartupArgument::Kind kind;
  std::string text;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ArgumentCase& row, std::ostream* out) {
  *out << row.name;
}

class StartupArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(StartupArgumentTest, NamesADocumentOrASequence) {
  const StartupArgument got = ClassifyStartupArgument(GetParam().argument);
  EXPECT_EQ(GetParam().kind, got.kind);
  EXPECT_EQ(GetParam().text, got.text);
}

using Kind = StartupArgument::Kind;

// An ".oli" anywhere in the argument, in any letter case, makes it a document; everything else is
// a sequence, even "probe.seq". Upper-casing follows Windows-1252: \xE9 becomes \xC9, 0x20 lower,
// but \xFF becomes \x9F and \x9A becomes \x8A, so one fixed offset will not do. \xDF, \xB5, \xF7
// and \xB0 have no capital there and stay; taking 0x20 from \xF7, the division sign, would give
// the multiplication sign.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartupArgumentTest,
    ::testing::Values(
        ArgumentCase{"SequenceUpperCased", "acgt", Kind::sequence, "ACGT"},
        ArgumentCase{"OliExtension", "primer.oli", Kind::document, "primer.oli"},
        ArgumentCase{"OliNotAtTheEnd", "primer.oli.bak", Kind::document, "primer.oli.bak"},
        ArgumentCase{"Oligo", "PRIMER.OLIGO", Kind::document, "PRIMER.OLIGO"},
        ArgumentCase{"MixedCaseKeptForTheFileName", "/tmp/My.OlI", Kind::document, "/tmp/My.OlI"},
        ArgumentCase{"SeqIsASequence", "probe.seq", Kind::sequence, "PROBE.SEQ"},
        ArgumentCase{"OliWithoutDot", "oligo", Kind::sequence, "OLIGO"},
        ArgumentCase{"AccentedLettersUpperCased", "\xE9\xE0\xFE\x9A\x9C\x9E\xFF", Kind::sequence,
                     "\xC9\xC0\xDE\x8A\x8C\x8E\x9F"},
        ArgumentCase{"NoCapitalsKept", "\xDF\xB5\xF7\xB0", Kind::sequence, "\xDF\xB5\xF7\xB0"},
        ArgumentCase{"BlanksAndDigitsKept", " a1 c-", Kind::sequence, " A1 C-"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& test) {
      return std::string(test.param.name);
    });

}  // namespace
}  // namespace velorn
