/*
 * Checks TextFileReader and TextFileWriter byte by byte on real files, together with the error
 * texts and FileExists. Reader tests write raw bytes and compare the lines that come back; writer
 * tests go the other way and read the raw file after close. Much of the rest concerns interrupted
 * work: a writer dropped without close, a write that fails, or an append killed midway must leave
 * the earlier content usable. Directory snapshots taken before and after show changed files and
 * forgotten temporary ones.
 */
#include "io/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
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
namespace fs = std::filesystem;

// Turns the outcome into a text so that one comparison covers both the wrong error and no error.
// Only PlatformError is caught; another exception type escapes and fails the test. A reader or
// writer built inside the action is destroyed before the text is returned.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& error) {
    return error.what();
  }
  return "no error";
}

// Asks eof before each read, so an empty file gives no lines at all, while a file holding just one
// line end gives one empty line.
std::vector<std::string> ReadAllLines(const fs::path& path) {
  TextFileReader reader(path);
  std::vector<std::string> lines;
  while (!reader.eof()) lines.push_back(reader.readLine());
  return lines;
}

struct ReadCase {
  const char* name;
  // A std::string rather than a C string, because a row may contain NUL bytes.
  std::string bytes;
  std::vector<std::string> lines;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.name;
}

class TextFileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextFileReadTest, SplitsLinesByTheReadingRules) {
  TempDir dir;
  WriteBytes(dir / "file", GetParam().bytes);
  EXPECT_EQ(GetParam().lines, ReadAllLines(dir / "file"));
}

// One byte short of 64 KiB, so that a CR placed after it is byte 65536 and the LF behind it starts
// the next chunk.
const std::string kChunkMinusOne(64 * 1024 - 1, 'A');

// A CR ends a line and takes at most one LF with it: in "one\r\r\ntwo" the first CR ends "one" and
// the second, with its LF, ends an empty line. Text before a Ctrl-Z still counts as a line, hence
// "tw", but a Ctrl-Z at the very start gives none. The NUL row passes lengths 7 and 5, since a
// plain literal would stop at the NUL. The 200000 characters span more than three 64 KiB chunks.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TextFileReadTest,
    ::testing::Values(
        ReadCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
        ReadCase{"NoLineEndAtTheEnd", "one\r\ntwo", {"one", "two"}},
        ReadCase{"BareLfIsAnOrdinaryCharacter", "one\ntwo\n", {"one\ntwo\n"}},
        ReadCase{"LoneCrEndsALine", "one\rtwo\r", {"one", "two"}},
        ReadCase{"OnlyOneLfBelongsToTheLineEnd", "one\r\n\ntwo\r\n", {"one", "\ntwo"}},
        ReadCase{"CrCrLfIsAnEmptyLine", "one\r\r\ntwo", {"one", "", "two"}},
        ReadCase{"EmptyLinesKept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        ReadCase{"CtrlZEndsTheFile", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
        ReadCase{"CtrlZFirst", "\x1Aone\r\n", {}}, ReadCase{"EmptyFile", "", {}},
        ReadCase{"EightBitAndNulBytesKept",
                 std::string("\xB0\xE9\x80\0z\r\n", 7),
                 {std::string("\xB0\xE9\x80\0z", 5)}},
        ReadCase{"LineLongerThanAChunk",
                 std::string(200000, 'G') + "\r\nend",
                 {std::string(200000, 'G'), "end"}},
        // The CR is the last byte of one read and its LF the first of the next.
        ReadCase{"CrLfAcrossAChunkBoundary", kChunkMinusOne + "\r\nB\r\n", {kChunkMinusOne, "B"}},
        ReadCase{"CtrlZInASecondChunk",
                 kChunkMinusOne + "\r\nB\x1A"
                                  "C\r\n",
                 {kChunkMinusOne, "B"}}),
    [](const ::testing::TestParamInfo<ReadCase>& test) { return std::string(test.param.name); });

TEST(TextFileReader, ReadingPastTheEndYieldsEmptyLines) {
  TempDir dir;
  WriteBytes(dir / "file", "only\r\n\x1Ahidden\r\n");
  TextFileReader reader(dir / "file");
  EXPECT_EQ("only", reader.readLine());
  // The Ctrl-Z directly after the line end already counts as the end, so no extra empty line is
  // reported and "hidden" never appears.
  EXPECT_TRUE(reader.eof());
  EXPECT_EQ("", reader.readLine());
  EXPECT_EQ("", reader.readLine());
  EXPECT_TRUE(reader.eof());
}

// A limit stops the read without skipping to the line end: after "abc" the next call continues
// with "def" and only then consumes the CR LF. A limit larger than what remains, as with "x",
// simply returns the rest.
TEST(TextFileReader, ALimitedReadLeavesTheRestOfTheLine) {
  TempDir dir;
  WriteBytes(dir / "file", "abcdef\r\nx");
  TextFileReader reader(dir / "file");
  EXPECT_EQ("abc", reader.readLine(3));
  EXPECT_EQ("def", reader.readLine());
  EXPECT_EQ("x", reader.readLine(3));
}

TEST(TextFileReader, ReportsThePlatformTexts) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // The constructor itself must throw, as nothing is read here. A missing parent directory gives
  // the same text as a missing file.
  EXPECT_EQ("File not found", ErrorOf([&] { TextFileReader reader(dir / "missing"); }));
  EXPECT_EQ("File not found", ErrorOf([&] { TextFileReader reader(dir / "missing" / "x"); }));
  EXPECT_EQ("File access denied", ErrorOf([&] { TextFileReader reader(dir / "folder"); }));
}

TEST(TextFileWriter, WritesCrLfAfterEveryLine) {
  TempDir dir;
  TextFileWriter file(dir / "out", TextFileWriter::Mode::replace);
  file.writeLine("one");
  file.writeLine("");
  // The literal is split because C is a hex digit and would be taken into the escape.
  file.writeLine(
      "\xB0"
      "C");
  file.close();
  EXPECT_EQ(
      "one\r\n\r\n\xB0"
      "C\r\n",
      ReadBytes(dir / "out"));
  // Only the file itself: the temporary file went with the rename.
  EXPECT_EQ(1u, Snapshot(dir.path()).size());
}

TEST(TextFileWriter, ReplacingKeepsTheOldFileUntilClose) {
  TempDir dir;
  WriteBytes(dir / "doc", "old\r\n");
  ::chmod((dir / "doc").c_str(), 0640);
  {
    TextFileWriter file(dir / "doc", TextFileWriter::Mode::replace);
    file.writeLine(std::string(100000, 'N'));  // more than one buffer: written before close
    // The 100000 characters have already left the buffer, yet the old content is still under the
    // name: the new lines gather elsewhere until close.
    EXPECT_EQ("old\r\n", ReadBytes(dir / "doc"));
    file.close();
  }
  EXPECT_EQ(std::string(100000, 'N') + "\r\n", ReadBytes(dir / "doc"));
  // The replacement is a different file, so the old one's 0640 has to be carried over to it;
  // otherwise saving would change who may read the document.
  EXPECT_EQ(fs::perms(0640), fs::status(dir / "doc").permissions() & fs::perms::mask);
  {
    // Destruction without close means giving up: the lines are dropped, the document stays as it
    // was, and the temporary file is removed, as the count of one entry below shows.
    TextFileWriter abandoned(dir / "doc", TextFileWriter::Mode::replace);
    abandoned.writeLine("never closed");
  }
  EXPECT_EQ(std::string(100000, 'N') + "\r\n", ReadBytes(dir / "doc"));
  EXPECT_EQ(1u, Snapshot(dir.path()).size());
}

// The writer has to replace the file the link points to. A rename onto the link's own path would
// turn the link into a regular file and leave "real" with the old text.
TEST(TextFileWriter, ReplacesThroughASymbolicLink) {
  TempDir dir;
  WriteBytes(dir / "real", "old\r\n");
  fs::create_symlink("real", dir / "link");
  TextFileWriter file(dir / "link", TextFileWriter::Mode::replace);
  file.writeLine("new");
  file.close();
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ("new\r\n", ReadBytes(dir / "real"));
}

TEST(TextFileWriter, AppendsAtTheEnd) {
  TempDir dir;
  WriteBytes(dir / "report", "first\r\n");
  TextFileWriter file(dir / "report", TextFileWriter::Mode::append);
  file.writeLine("second");
  file.close();
  EXPECT_EQ("first\r\nsecond\r\n", ReadBytes(dir / "report"));
  {
    // An append works on the report itself, so giving up has to cut the file back to its former
    // length, not just discard a buffer.
    TextFileWriter abandoned(dir / "report", TextFileWriter::Mode::append);
    abandoned.writeLine(std::string(100000, 'x'));  // reached the file before the abandon
  }
  EXPECT_EQ("first\r\nsecond\r\n", ReadBytes(dir / "report"));
  // Unlike the other modes, append needs an existing file, and the failed attempt must not create
  // an empty one.
  EXPECT_EQ("File not found", ErrorOf([&] {
              TextFileWriter missing(dir / "missing", TextFileWriter::Mode::append);
            }));
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Mode::create never replaces a file: one there at the start or one that
// appears while the lines are written (another process creating the same
// name) is kept, and the writer fails with FileAppearedError.
TEST(TextFileWriter, CreatingNeverReplacesAFile) {
  TempDir dir;
  {
    TextFileWriter file(dir / "new", TextFileWriter::Mode::create);
    file.writeLine("mine");
    file.close();
  }
  EXPECT_EQ("mine\r\n", ReadBytes(dir / "new"));
  // Tells the two error types apart even if their texts are equal: a PlatformError that is not a
  // FileAppearedError gets a prefix and fails the comparison.
  const auto appeared = [&](const std::function<void()>& action) {
    try {
      action();
    } catch (const FileAppearedError& error) {
      return std::string(error.what());
    } catch (const PlatformError& error) {
      return "another error: " + std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ("File already exists",
            appeared([&] { TextFileWriter file(dir / "new", TextFileWriter::Mode::create); }));
  EXPECT_EQ("File already exists", appeared([&] {
              // The name is free when the writer opens, so the constructor succeeds. The other
              // file appears only after the lines are written, which leaves close as the call that
              // must notice it and throw.
              TextFileWriter file(dir / "late", TextFileWriter::Mode::create);
              file.writeLine(std::string(100000, 'x'));  // more than a buffer
              WriteBytes(dir / "late", "theirs\r\n");
              file.close();
            }));
  EXPECT_EQ("theirs\r\n", ReadBytes(dir / "late"));
  // The two entries are "new" and "late".
  EXPECT_EQ(2u, Snapshot(dir.path()).size()) << "no temporary file left";
}

struct CtrlZCase {
  const char* name;
  std::string before;
  std::string after;  // once "x" is appended
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const CtrlZCase& row, std::ostream* out) {
  *out << row.name;
}

class CtrlZCutTest : public ::testing::TestWithParam<CtrlZCase> {};

// Old editors may pad a text with Ctrl-Z, and a reader stops at the first one, so a line appended
// behind it would never be seen. The append therefore cuts there first, looking no further back
// than 128 bytes.
TEST_P(CtrlZCutTest, AppendCutsAtTheFirstCtrlZAmongTheLast128Bytes) {
  TempDir dir;
  WriteBytes(dir / "report", GetParam().before);
  TextFileWriter file(dir / "report", TextFileWriter::Mode::append);
  file.writeLine("x");
  file.close();
  EXPECT_EQ(GetParam().after, ReadBytes(dir / "report"));
}

// Longer than the 128-byte window, so a Ctrl-Z in front of it lies out of reach.
const std::string k200(200, 'r');

// The window is measured from the end of the file: a Ctrl-Z followed by 127 bytes is the 128th
// from the end and is cut, while one followed by 128 bytes is the 129th and stays. In the last row
// the first Ctrl-Z is 206 bytes from the end and survives; the second, 5 from the end, is where
// the cut falls.
INSTANTIATE_TEST_SUITE_P(
    Files, CtrlZCutTest,
    ::testing::Values(CtrlZCase{"NoCtrlZ", "a\r\n", "a\r\nx\r\n"},
                      CtrlZCase{"CtrlZAtTheEnd", "a\r\n\x1A", "a\r\nx\r\n"},
                      CtrlZCase{"FirstOfTwo",
                                "a\r\n\x1A"
                                "b\x1A",
                                "a\r\nx\r\n"},
                      CtrlZCase{"OnlyCtrlZ", "\x1A", "x\r\n"}, CtrlZCase{"EmptyFile", "", "x\r\n"},
                      // 128 bytes from the end is the first byte looked at.
                      CtrlZCase{"ExactlyAtTheWindowStart", k200 + "\x1A" + std::string(127, 't'),
                                k200 + "x\r\n"},
                      CtrlZCase{"JustBeforeTheWindowIsKept", k200 + "\x1A" + std::string(128, 't'),
                                k200 + "\x1A" + std::string(128, 't') + "x\r\n"},
                      CtrlZCase{"EarlierOneOutsideTheWindow",
                                "\x1A" + k200 +
                                    "\x1A"
                                    "tail",
                                "\x1A" + k200 + "x\r\n"}),
    [](const ::testing::TestParamInfo<CtrlZCase>& test) { return std::string(test.param.name); });

// The states an append killed at any moment leaves, built byte for byte: the
// next append puts its lines where every reader sees them, after the old
// report or, were they complete, after the killed append's lines.
TEST(TextFileWriter, AnAppendAfterAKilledOneLandsWhereItIsSeen) {
  struct State {
    const char* name;
    std::string bytes;
    std::string after;  // once "x" is appended
  };
  // Builds the mark an unfinished append leaves behind the lines: the offset where they start, the
  // offset just past them, and a closing Ctrl-Z.
  const auto mark = [](std::size_t from, std::size_t to) {
    return std::string(kUnfinishedAppendMark) + std::to_string(from) +
           std::string(kUnfinishedAppendTo) + std::to_string(to) + "\x1A";
  };
  const std::string report = "title\r\n";
  // Old padding after the report, which the new lines overwrite.
  const std::string tail =
      "\x1A"
      "editor's padding\x1A";
  const std::string block = std::string(300, 'B') + "\r\n";  // longer than the cut's window
  // The report has 7 bytes and the block 302, so the lines occupy offsets 7 to 308 and the mark
  // starts at 309.
  const std::size_t at = report.size();
  const std::size_t end = at + block.size();
  // The block as it stands before its last step: with Ctrl-Z in place of the first B, a reader
  // stops at the old report's end and sees none of the new lines.
  const std::string hidden = "\x1A" + block.substr(1);
  // Lines ending 20 bytes before a page boundary: the mark goes to the next
  // page, Ctrl-Zs fill the gap.
  const std::string longReport = std::string(4096 - block.size() - 20 - 2, 'r') + "\r\n";
  // 3774 bytes of report plus 302 of lines give 4076, which leaves a gap of 20 up to 4096.
  const std::size_t longEnd = longReport.size() + block.size();
  const std::string gap(4096 - longEnd, '\x1A');
  // The byte at the mark's first offset decides. While it is Ctrl-Z the lines are incomplete or
  // still hidden, and "x" goes to offset 7; once it is B they are complete, and "x" goes to 309,
  // after them. That Ctrl-Z lies over 300 bytes from the end, outside the 128-byte window, so the
  // place has to come from the mark. NUL bytes stand for the part not yet written.
  const std::vector<State> states = {
      {"CtrlZPutWhereTheLinesGo", report + "\x1A", report + "x\r\n"},
      {"MarkWritten", report + tail + std::string(end - at - tail.size(), '\0') + mark(at, end),
       report + "x\r\n"},
      {"HalfTheLinesWritten",
       report + hidden.substr(0, 150) + std::string(end - at - 150, '\0') + mark(at, end),
       report + "x\r\n"},
      {"AllButTheFirstByteWritten", report + hidden + mark(at, end), report + "x\r\n"},
      {"TheLinesWrittenTheMarkNotYetCut", report + block + mark(at, end), report + block + "x\r\n"},
      {"AcrossAPageAllButTheFirstByte",
       longReport + "\x1A" + block.substr(1) + gap + mark(longReport.size(), longEnd),
       longReport + "x\r\n"},
      {"AcrossAPageTheMarkNotYetCut", longReport + block + gap + mark(longReport.size(), longEnd),
       longReport + block + "x\r\n"},
      // A mark whose first offset holds no Ctrl-Z and whose second is past
      // the file's text is no mark: the usual cut.
      {"AMarkNamingNoCtrlZ", report + "text" + mark(1, 3), report + "text" + "x\r\n"},
  };
  TempDir dir;
  for (const State& state : states) {
    // Adds the state's name to a failure, which would otherwise not tell which round of the loop
    // it came from.
    SCOPED_TRACE(state.name);
    WriteBytes(dir / "report", state.bytes);
    TextFileWriter file(dir / "report", TextFileWriter::Mode::append);
    file.writeLine("x");
    file.close();
    EXPECT_EQ(state.after, ReadBytes(dir / "report"));
  }
}

TEST(TextFileWriter, ADirectoryChosenAsTheFileIsAccessDenied) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // A file inside makes the snapshot show if the folder was replaced or emptied.
  WriteBytes(dir / "folder" / "inside", "kept");
  const auto before = Snapshot(dir.path());
  for (auto mode : {TextFileWriter::Mode::replace, TextFileWriter::Mode::append}) {
    EXPECT_EQ("File access denied", ErrorOf([&] { TextFileWriter file(dir / "folder", mode); }));
  }
  EXPECT_EQ(before, Snapshot(dir.path()));
}

// Renaming over a file needs write permission on its directory, not on the file, so replace mode
// has to check the file's own permission; this directory is writable and would let the rename
// through.
TEST(TextFileWriter, AReadOnlyFileIsAccessDeniedAndKept) {
  TempDir dir;
  WriteBytes(dir / "doc", "old\r\n");
  ::chmod((dir / "doc").c_str(), 0444);
  const auto before = Snapshot(dir.path());
  for (auto mode : {TextFileWriter::Mode::replace, TextFileWriter::Mode::append}) {
    EXPECT_EQ("File access denied", ErrorOf([&] { TextFileWriter file(dir / "doc", mode); }));
  }
  EXPECT_EQ(before, Snapshot(dir.path()));
}

// What needs the folder itself is refused in a read-only one: a new file, and
// a read-only file (which a rename could otherwise have replaced). A writable
// file there is rewritten in place (see save_faults_test.cpp).
TEST(TextFileWriter, AReadOnlyDirectoryRefusesNewAndReadOnlyFilesAndKeepsThem) {
  TempDir dir;
  fs::create_directory(dir / "locked");
  WriteBytes(dir / "locked" / "doc", "old\r\n");
  ::chmod((dir / "locked" / "doc").c_str(), 0444);
  // Root is not held back by permission bits, so the attempt has to run as an ordinary user, who
  // is given the folder first.
  ASSERT_TRUE(testing::GiveToUnprivilegedUser(dir / "locked"));
  fs::permissions(dir / "locked", fs::perms(0555));
  const auto before = Snapshot(dir.path());
  {
    testing::UnprivilegedUser user;
    if (!user.active()) GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    for (const char* name : {"doc", "new"}) {
      EXPECT_EQ("File access denied", ErrorOf([&] {
                  TextFileWriter file(dir / "locked" / name, TextFileWriter::Mode::replace);
                }))
          << name;
    }
  }
  EXPECT_EQ(before, Snapshot(dir.path()));
  // Entries can be removed only from a writable directory, so the folder is opened again before
  // dir is destroyed.
  fs::permissions(dir / "locked", fs::perms(0755));
}

// Each write to /dev/full fails with ENOSPC. A short line may sit in the buffer until close, so
// the whole sequence runs inside the action. The device must be written directly: the last check
// would fail if a regular file had been renamed over it.
TEST(TextFileWriter, AFullDiskIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (auto mode : {TextFileWriter::Mode::replace, TextFileWriter::Mode::append}) {
    EXPECT_EQ("Disk full", ErrorOf([&] {
                TextFileWriter file("/dev/full", mode);
                file.writeLine("lost");
                file.close();
              }));
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(TextFileWriter, AFailingWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  WriteBytes(dir / "doc", "old document\r\n");
  const auto before = Snapshot(dir.path());
  // Both lengths exceed the limit of 8; with its line end the short line makes 12 bytes.
  for (std::size_t lineLength : {10u, 200000u}) {  // failing at close, and while writing
    testing::FileSizeLimit limit(8);
    EXPECT_EQ("File too large", ErrorOf([&] {
                TextFileWriter file(dir / "doc", TextFileWriter::Mode::replace);
                file.writeLine(std::string(lineLength, 'N'));
                file.close();
              }));
  }
  EXPECT_EQ(before, Snapshot(dir.path()));
}

TEST(FileErrorText, NamesThePlatformTexts) {
  EXPECT_EQ("File not found", FileErrorText(ENOENT));
  EXPECT_EQ("File access denied", FileErrorText(EACCES));
  EXPECT_EQ("File access denied", FileErrorText(EPERM));
  EXPECT_EQ("File access denied", FileErrorText(EISDIR));
  EXPECT_EQ("File access denied", FileErrorText(EROFS));
  EXPECT_EQ("Disk full", FileErrorText(ENOSPC));
  EXPECT_EQ("Too many levels of symbolic links", FileErrorText(ELOOP));
  // An error without a text of its own falls back to its number, so that it can still be
  // identified.
  EXPECT_EQ("I/O error " + std::to_string(EIO), FileErrorText(EIO));
}

TEST(FileExists, CountsEverythingButDirectories) {
  TempDir dir;
  WriteBytes(dir / "file", "");
  fs::create_directory(dir / "folder");
  EXPECT_TRUE(FileExists(dir / "file"));
  EXPECT_FALSE(FileExists(dir / "folder"));
  EXPECT_FALSE(FileExists(dir / "missing"));
  // A character device counts as existing, although it is not a regular file.
  EXPECT_TRUE(FileExists("/dev/null"));
}

}  // namespace
}  // namespace velorn
