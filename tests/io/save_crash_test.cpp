// Saves and exports killed with SIGKILL at random moments, and run by several
// processes at once. After every kill a file is the old one or the new one
// as the program's readers see it (a save in place killed half-way leaves a
// file the readers refuse, with the new content complete beside it); after
// concurrent runs nothing is mixed and nothing is missing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "io/documents.h"
#include "io/report.h"
#include "io/text_file.h"
#include "io_faults.h"
#include "temp_dir.h"

namespace velorn {
namespace {

using testing::TempDir;
using testing::TemporaryFiles;
using testing::WriteBytes;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long each kill loop may run in all.
constexpr auto kKillLoopBudget = std::chrono::milliseconds(700);

// A file's bytes, read in large pieces: the files here are megabytes, read
// after every kill.
std::string ReadBytes(const fs::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// The lines of a sequence document: the header, a name, `count` lines.
std::vector<std::string> DocumentLines(const std::string& name, char base, std::size_t count) {
  std::vector<std::string> lines = {std::string(kDocumentHeader), name};
  for (std::size_t i = 0; i < count; ++i) lines.push_back(std::string(60, base));
  return lines;
}

std::string BytesOf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines every reader of the program sees in a file.
std::vector<std::string> VisibleLines(const fs::path& file) {
  TextFileReader reader(file);
  std::vector<std::string> lines;
  while (!reader.eof()) lines.push_back(reader.readLine());
  return lines;
}

// Runs `body` in a child process. The child calls its argument right before
// the step worth killing; the parent then waits `delay` and sends SIGKILL
// (never, when `delay` is empty). Returns how long the child ran after that
// call, or nothing when it never got there.
std::optional<Clock::duration> RunAndKill(const std::function<void(std::function<void()>)>& body,
                                          std::optional<Clock::duration> delay) {
  int ready[2];
  if (::pipe(ready) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    try {
      body([&] { (void)!::write(ready[1], "x", 1); });
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  pollfd wait{ready[0], POLLIN, 0};
  const bool reached = ::poll(&wait, 1, 10000) == 1;
  const Clock::time_point start = Clock::now();
  ::close(ready[0]);
  if (reached && delay) std::this_thread::sleep_for(*delay);
  if (!reached || delay) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (!reached) return std::nullopt;
  return Clock::now() - start;
}

// Kills `body` at random moments of its last step, first measuring how long
// that step takes, `rounds` times or more until the budget is spent; `check`
// sees the result of each kill and gets the files ready for the next round.
void KillAtRandomMoments(int minRounds, const std::function<void(std::function<void()>)>& body,
                         const std::function<void()>& check) {
  const std::optional<Clock::duration> whole = RunAndKill(body, std::nullopt);
  ASSERT_TRUE(whole) << "the child never reached the step";
  check();
  std::mt19937 random(12345);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(*whole).count();
  // Over the whole step and a little beyond, denser at its start, where the
  // first writes to the file go.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto pick = [&] {
    const double u = unit(random);
    return static_cast<long>(static_cast<double>(span + span / 4) * u * u);
  };
  const Clock::time_point stop = Clock::now() + kKillLoopBudget;
  int rounds = 0;
  while (Clock::now() < stop || rounds < minRounds) {
    ASSERT_TRUE(RunAndKill(body, std::chrono::microseconds(pick())));
    check();
    if (::testing::Test::HasFatalFailure()) return;
    ++rounds;
  }
}

// A save in place (the document has a second hard link) killed at random
// moments of close(): the file, through both names, is the old document or
// the new one, or reads as no document at all while the complete new one
// waits in the temporary file. Never the new document with the old one's
// tail, which opens as a valid document.
TEST(KilledSaveInPlace, LeavesTheOldOrTheNewDocumentNeverAMix) {
  TempDir dir;
  const fs::path doc = dir / "doc.seq";
  for (const std::size_t newCount : {25000u, 8000u}) {  // longer, then shorter than the old
    SCOPED_TRACE(newCount);
    const std::vector<std::string> oldLines = DocumentLines("old", 'A', 15000);
    const std::vector<std::string> newLines = DocumentLines("new", 'C', newCount);
    const std::string oldBytes = BytesOf(oldLines);
    const std::string newBytes = BytesOf(newLines);
    const auto reset = [&] {
      for (const std::string& name : TemporaryFiles(dir.path())) fs::remove(dir / name);
      fs::remove(dir / "link.seq");
      WriteBytes(doc, oldBytes);
      fs::create_hard_link(doc, dir / "link.seq");
    };
    reset();
    int interrupted = 0;
    KillAtRandomMoments(
        40,
        [&](std::function<void()> ready) {
          TextFileWriter file(doc, TextFileWriter::Mode::replace);
          for (const std::string& line : newLines) file.writeLine(line);
          ready();
          file.close();
        },
        [&] {
          const std::string bytes = ReadBytes(doc);
          ASSERT_EQ(bytes, ReadBytes(dir / "link.seq")) << "one file under two names";
          if (bytes != oldBytes && bytes != newBytes) {
            ++interrupted;
            ASSERT_EQ('\x1A', bytes.front()) << "a mix of " << bytes.size() << " bytes";
            EXPECT_FALSE(ReadSequenceDocument(doc)) << "a half-written document is refused";
            const std::vector<std::string> left = TemporaryFiles(dir.path());
            ASSERT_EQ(1u, left.size());
            ASSERT_TRUE(ReadBytes(dir / left.front()) == newBytes)
                << "the new document complete in the temporary file";
          }
          reset();
        });
    RecordProperty("interrupted_" + std::to_string(newCount), interrupted);
  }
}

// Saves in place of one file by four processes at once: the file ends as one
// of their documents, never one followed by another's tail or by NUL bytes.
TEST(ConcurrentSaves, SavesInPlaceDoNotInterleave) {
  TempDir dir;
  const fs::path doc = dir / "doc.seq";
  WriteBytes(doc, BytesOf(DocumentLines("old", 'A', 1000)));
  fs::create_hard_link(doc, dir / "link.seq");
  std::vector<std::vector<std::string>> documents;
  std::set<std::string> saved;
  for (const std::size_t count : {40000u, 5000u, 25000u, 12000u}) {
    documents.push_back(DocumentLines("saved " + std::to_string(count), 'G', count));
    saved.insert(BytesOf(documents.back()));
  }
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    int go[2];
    ASSERT_EQ(0, ::pipe(go));
    std::vector<pid_t> children;
    for (const std::vector<std::string>& lines : documents) {
      std::fflush(nullptr);
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(go[1]);
        int status = 0;
        try {
          TextFileWriter file(doc, TextFileWriter::Mode::replace);
          for (const std::string& line : lines) file.writeLine(line);
          char byte;
          (void)!::read(go[0], &byte, 1);  // all start close() together
          file.close();
        } catch (const PlatformError&) {
          status = 1;
        }
        ::_exit(status);
      }
      children.push_back(child);
    }
    ::close(go[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // all waiting
    ::close(go[1]);                                             // the end of the pipe releases them
    for (const pid_t child : children) {
      int status = -1;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string bytes = ReadBytes(doc);
    EXPECT_TRUE(saved.count(bytes)) << bytes.size() << " bytes: none of the documents";
    EXPECT_EQ(bytes, ReadBytes(dir / "link.seq"));
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  }
}

// A save in place and an export wait for the lock another holder has (here
// the test itself), go on once it is released, and give up, with nothing
// changed, when it is held for kSaveLockWaitSeconds.
TEST(ConcurrentSaves, WaitForTheLockAndThenGiveUp) {
  TempDir dir;
  const fs::path doc = dir / "doc.oli";
  WriteBytes(doc, "old\r\n");
  fs::create_hard_link(doc, dir / "link.oli");  // saved in place, under the lock
  const auto save = [&] {
    try {
      WriteOligoDocument(doc, {"n", "A"});
    } catch (const PlatformError& failure) {
      return failure.text();
    }
    return std::string("no error");
  };
  const int holder = ::open(doc.c_str(), O_RDONLY);
  const int locked = ::flock(holder, LOCK_EX);
  ASSERT_EQ(0, locked);
  // Released after a while: the save waits, then goes on.
  Clock::time_point start = Clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::flock(holder, LOCK_UN);
  });
  EXPECT_EQ("no error", save());
  release.join();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ("Velorn - Kestrand 1997\r\nn\r\nA\r\n", ReadBytes(doc));

  // Held on: the save and an export (at the same time) give up after the
  // wait.
  WriteBytes(doc, "old\r\n");
  const std::string report = std::string(kOligoReportTitle) + "\r\n";
  WriteBytes(dir / "report.txt", report);
  const int reportHolder = ::open((dir / "report.txt").c_str(), O_RDONLY);
  const int again = ::flock(holder, LOCK_EX);
  const int reportLocked = ::flock(reportHolder, LOCK_EX);
  ASSERT_EQ(0, again);
  ASSERT_EQ(0, reportLocked);
  start = Clock::now();
  std::string exported = "no error";
  std::thread exporter([&] {
    try {
      ExportResults(dir / "report.txt", OligoResults{},
                    [](std::string_view) { return Answer::yes; });
    } catch (const PlatformError& failure) {
      exported = failure.text();
    }
  });
  EXPECT_EQ(kFileInUse, save());
  exporter.join();
  EXPECT_EQ(kFileInUse, exported);
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(kSaveLockWaitSeconds));
  ::close(holder);
  ::close(reportHolder);
  EXPECT_EQ("old\r\n", ReadBytes(doc));
  EXPECT_EQ(report, ReadBytes(dir / "report.txt"));
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// --- Exports -------------------------------------------------------------------

OligoResults ResultsNamed(const std::string& name) {
  return {name, "ACGT", "ACGT", "4", "1235.81", "43200", "50.0", "748", "50", "250", "12.00"};
}

// `processes` processes, released together, export `rounds` blocks each to
// one report. Returns how many of them failed or saw an outcome other than
// `created` once (at most) and `appended` otherwise.
int ExportAtOnce(const fs::path& report, int processes, int rounds, int trial) {
  int go[2];
  if (::pipe(go) != 0) return processes;
  std::vector<pid_t> children;
  for (int process = 0; process < processes; ++process) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(go[1]);
      char byte;
      (void)!::read(go[0], &byte, 1);
      int created = 0;
      int failures = 0;
      for (int round = 0; round < rounds; ++round) {
        const std::string name =
            std::to_string(trial) + "-" + std::to_string(process) + "-" + std::to_string(round);
        try {
          const ExportOutcome outcome = ExportResults(report, ResultsNamed(name),
                                                      [](std::string_view) { return Answer::yes; });
          if (outcome == ExportOutcome::created) ++created;
          if (outcome == ExportOutcome::declined) ++failures;
        } catch (const PlatformError&) {
          ++failures;
        }
      }
      ::_exit(failures == 0 && created <= 1 ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  int failed = 0;
  for (const pid_t child : children) {
    int status = -1;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

// The names of the report's blocks, each checked whole, after its title.
std::multiset<std::string> BlockNames(const fs::path& report) {
  const std::vector<std::string> lines = VisibleLines(report);
  std::multiset<std::string> names;
  EXPECT_EQ(OligoReportTitleLines(), std::vector<std::string>(lines.begin(), lines.begin() + 2));
  EXPECT_EQ(0u, (lines.size() - 2) % 9) << "a part of a block";
  for (std::size_t at = 2; at + 9 <= lines.size(); at += 9) {
    const std::string name = lines[at + 1].substr(std::string("Name: ").size());
    EXPECT_EQ(OligoReportBlock(ResultsNamed(name)),
              std::vector<std::string>(lines.begin() + at, lines.begin() + at + 9));
    names.insert(name);
  }
  return names;
}

std::multiset<std::string> NamesOf(int trial, int processes, int rounds) {
  std::multiset<std::string> names;
  for (int process = 0; process < processes; ++process) {
    for (int round = 0; round < rounds; ++round) {
      names.insert(std::to_string(trial) + "-" + std::to_string(process) + "-" +
                   std::to_string(round));
    }
  }
  return names;
}

// Four processes export 50 blocks each to one report at the same time: every
// block is there once and whole.
TEST(ConcurrentExports, FourProcessesLoseNoBlock) {
  TempDir dir;
  const fs::path report = dir / "report.txt";
  std::string title;
  for (const std::string& line : OligoReportTitleLines()) title += line + "\r\n";
  WriteBytes(report, title);
  EXPECT_EQ(0, ExportAtOnce(report, 4, 50, 0));
  EXPECT_EQ(NamesOf(0, 4, 50), BlockNames(report));
}

// Four processes export to a report that none of them finds: one creates it,
// the others add to it, and no creation replaces another's report.
TEST(ConcurrentExports, FourProcessesCreatingOneReportLoseNoBlock) {
  TempDir dir;
  const fs::path report = dir / "report.txt";
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    fs::remove(report);
    EXPECT_EQ(0, ExportAtOnce(report, 4, 2, trial));
    EXPECT_EQ(NamesOf(trial, 4, 2), BlockNames(report));
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  }
}

// A large block killed at random moments of its append: the report reads as
// before or with the whole block, never with part of it; its Ctrl-Z stays;
// and the next export lands where every reader sees it.
TEST(KilledExport, LosesAtMostTheNewBlock) {
  TempDir dir;
  const fs::path report = dir / "report.txt";
  std::string head;
  for (const std::string& line : OligoReportTitleLines()) head += line + "\r\n";
  for (const std::string& line : OligoReportBlock(ResultsNamed("first"))) head += line + "\r\n";
  const OligoResults large = ResultsNamed(std::string(2 << 20, 'L'));
  const std::vector<std::string> block = OligoReportBlock(large);
  const std::vector<std::string> small = OligoReportBlock(ResultsNamed("after"));
  for (const std::string& tail : {std::string(), std::string("\x1A") + "editor padding\x1A"}) {
    SCOPED_TRACE(tail.size());
    const std::vector<std::string> before = VisibleLines([&] {
      WriteBytes(report, head + tail);
      return report;
    }());
    std::vector<std::string> withBlock = before;
    withBlock.insert(withBlock.end(), block.begin(), block.end());
    int interrupted = 0;
    KillAtRandomMoments(
        16,
        [&](std::function<void()> ready) {
          TextFileWriter file(report, TextFileWriter::Mode::append);
          for (const std::string& line : block) file.writeLine(line);
          ready();
          file.close();
        },
        [&] {
          std::vector<std::string> seen = VisibleLines(report);
          ASSERT_TRUE(seen == before || seen == withBlock)
              << seen.size() << " lines: part of the block";
          if (seen == before) {
            ++interrupted;
            const std::string bytes = ReadBytes(report);
            ASSERT_EQ(head, bytes.substr(0, head.size()));
            // Unless killed before its first write, the Ctrl-Z that ends the
            // report is there (the old one, or one put where the block goes).
            if (bytes.size() > head.size()) {
              EXPECT_EQ('\x1A', bytes[head.size()]);
            }
          }
          // The next export adds its block where it is seen.
          ExportResults(report, ResultsNamed("after"),
                        [](std::string_view) { return Answer::yes; });
          seen.insert(seen.end(), small.begin(), small.end());
          ASSERT_EQ(seen, VisibleLines(report));
          WriteBytes(report, head + tail);
        });
    RecordProperty("interrupted_" + std::to_string(tail.size()), interrupted);
  }
}

}  // namespace
}  // namespace velorn
