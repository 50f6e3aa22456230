// The runner in process: every thread count writes the rows of one thread,
// stops where one thread stops, and drops the separator of a chunk whose
// predecessors had no rows; by default it takes threads only for work that
// pays for them.
#include "cli/parallel_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "files.h"
#include "temp_dir.h"

namespace velorn::cli {
namespace {

struct Outcome {
  std::string out;
  std::size_t rows = 0;
  std::string error;
  int states = 0;  // the threads that worked chunks (makeWork's calls)
};

// The CPU time of the calling thread, in milliseconds.
double threadCpuMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct RunOf {
  unsigned threads = 1;
  ChunkSize size;
  double cpuPerChunk = 0;     // milliseconds of CPU time each chunk's work takes
  bool fromPipe = false;      // the input through a pipe, not a file
  const char* out = nullptr;  // the output file; default: one in the folder
  std::string repeat = "";    // each row's text again after it, this often
  std::size_t repeats = 0;
  // Called with the memory of each chunk worked, on the thread working it.
  std::function<void(const char*)> sawChunk = {};
  // Called with each row's text, the input's descriptor and the input file.
  std::function<void(std::string_view, int, const std::string&)> sawRow = {};
};

// Rows "<line number>:<text>", each after a separator once a row came
// before, as JSON writes them; a line "STOP" throws.
Outcome runOver(const testing::TempDir& dir, const std::string& input, const RunOf& run) {
  testing::WriteBytes(dir / "in", input);
  int fd = ::open((dir / "in").c_str(), O_RDONLY);
  std::thread feeder;
  if (run.fromPipe) {
    ::close(fd);
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    fd = ends[0];
    feeder = std::thread([&input, in = ends[1]] {
      std::size_t at = 0;
      while (at < input.size()) {
        const ssize_t put = ::write(in, input.data() + at, input.size() - at);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
      }
      ::close(in);
    });
  }
  const std::string outPath = run.out != nullptr ? run.out : (dir / "out").string();
  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  Outcome outcome;
  std::atomic<int> states{0};
  try {
    ChunkReader reader(fd, run.size);
    RunSettings settings;
    settings.threads = run.threads;
    settings.separatorBytes = 1;
    outcome.rows = RunChunks(reader, false, settings, out, [&]() -> ChunkWork {
      ++states;
      return [&run, fd, &dir](std::span<char> chunk, const ChunkPlace& place, RowBuffer& buffer) {
        const double start = threadCpuMilliseconds();
        if (run.sawChunk) run.sawChunk(chunk.data());
        std::size_t line = place.firstLine;
        std::size_t rows = 0;
        bool first = place.first;
        ForEachLine(chunk, [&](std::span<char> text) {
          const std::string_view row(text.data(), text.size());
          if (row == "STOP") throw std::runtime_error("stopped at " + std::to_string(line));
          if (run.sawRow) run.sawRow(row, fd, (dir / "in").string());
          if (!row.empty()) {
            buffer.append(first ? "" : ",");
            buffer.append(std::to_string(line) + ":" + std::string(row) + "\n");
            for (std::size_t i = 0; i < run.repeats; ++i) buffer.append(run.repeat);
            first = false;
            ++rows;
          }
          ++line;
        });
        while (threadCpuMilliseconds() - start < run.cpuPerChunk) {
        }
        return rows;
      };
    });
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  if (std::fclose(out) != 0 && outcome.error.empty()) outcome.error = "the close failed";
  ::close(fd);
  if (feeder.joinable()) feeder.join();
  if (run.out == nullptr) outcome.out = testing::ReadBytes(outPath);
  outcome.states = states.load();
  return outcome;
}

Outcome runOver(const testing::TempDir& dir, const std::string& input, unsigned threads,
                ChunkSize size) {
  return runOver(dir, input, RunOf{.threads = threads, .size = size});
}

TEST(ParallelRows, EveryThreadCountWritesTheRowsOfOneThread) {
  testing::TempDir dir;
  std::mt19937 random(17);
  std::vector<std::string> inputs;
  std::string dense, sparse, stopped;
  for (int i = 0; i < 20000; ++i) {
    dense += std::to_string(random()) + (i % 3 == 0 ? "\r" : "\n");
    if (i % 2500 == 0) sparse += "row" + std::to_string(i);
    sparse += "\n";
    stopped += i == 15000 ? "STOP\n" : "r\n";
  }
  inputs = {"", "\n\n\n", std::string(300000, '\n') + "a\nb\n", dense, sparse, stopped};
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    for (const ChunkSize size : {ChunkSize{}, ChunkSize{512, 0}, ChunkSize{4096, 3}}) {
      const Outcome one = runOver(dir, inputs[k], 1, size);
      for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE("input " + std::to_string(k) + ", " + std::to_string(threads) +
                     " threads, chunks of " + std::to_string(size.bytes));
        const Outcome many = runOver(dir, inputs[k], threads, size);
        EXPECT_TRUE(many.out == one.out) << many.out.substr(0, 40);
        EXPECT_EQ(many.rows, one.rows);
        EXPECT_EQ(many.error, one.error);
        if (!one.out.empty()) {
          EXPECT_NE(one.out.front(), ',');
        }
      }
    }
  }
  EXPECT_EQ(runOver(dir, inputs[5], 8, {}).error, "stopped at 15001");
}

// The default (what a command runs with when --threads is not given) on
// work too short to pay for a thread's start, its memory and the slower
// cores of a busy machine (a few milliseconds, even under a sanitizer): the
// calling thread alone, however many chunks (here 30).
TEST(ParallelRows, TheDefaultWorksShortInputsInTheCallingThread) {
  testing::TempDir dir;
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "row" + std::to_string(i) + "\n";
  const Outcome one = runOver(dir, lines, 1, {512, 0});
  for (const bool fromPipe : {false, true}) {
    SCOPED_TRACE(fromPipe ? "from a pipe" : "from a file");
    const Outcome byDefault = runOver(
        dir, lines, RunOf{.threads = DefaultThreads(), .size = {512, 0}, .fromPipe = fromPipe});
    EXPECT_TRUE(byDefault.out == one.out);
    EXPECT_EQ(byDefault.rows, 2000u);
    EXPECT_EQ(byDefault.states, 1) << "threads were started for " << lines.size() << " bytes";
  }
}

// Work that pays for threads (here 25 ms of CPU time a chunk) takes them by
// default, from a file (its size tells the work to come) and from a pipe
// (once the work seen pays for them), and writes the rows of one thread.
TEST(ParallelRows, TheDefaultTakesThreadsForLongWork) {
  if (CoresToRunOn() < 2) GTEST_SKIP() << "one core";
  testing::TempDir dir;
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "row" + std::to_string(i) + "\n";
  const ChunkSize size{4096, 200};  // 10 chunks
  const Outcome one = runOver(dir, lines, 1, size);
  for (const bool fromPipe : {false, true}) {
    SCOPED_TRACE(fromPipe ? "from a pipe" : "from a file");
    const Outcome byDefault = runOver(
        dir, lines,
        RunOf{.threads = DefaultThreads(), .size = size, .cpuPerChunk = 25, .fromPipe = fromPipe});
    EXPECT_TRUE(byDefault.out == one.out);
    EXPECT_EQ(byDefault.rows, 2000u);
    EXPECT_GE(byDefault.states, 3) << "the calling thread and at least two workers";
  }
}

// A chunk is read into memory the thread that works it has used before:
// input written on one core and worked on another is cold where it is
// worked, and at millions of rows the scan of its lines and the copy out of
// the file cost several times what they cost on one thread. Each chunk's
// memory is seen on one thread only, whatever the thread count.
TEST(ParallelRows, EachThreadReadsItsChunksIntoMemoryOfItsOwn) {
  testing::TempDir dir;
  std::string lines;
  for (int i = 0; i < 6000; ++i) lines += "row" + std::to_string(100000 + i) + "\n";
  const Outcome one = runOver(dir, lines, 1, {512, 0});
  for (unsigned threads : {2u, 3u, 8u}) {
    for (const bool fromPipe : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + (fromPipe ? "a pipe" : "a file"));
      std::mutex mutex;
      std::map<const char*, std::set<std::thread::id>> seen;
      std::set<std::thread::id> working;
      const Outcome many = runOver(dir, lines,
                                   RunOf{.threads = threads,
                                         .size = {512, 0},
                                         .cpuPerChunk = 0.05,
                                         .fromPipe = fromPipe,
                                         .sawChunk = [&](const char* memory) {
                                           std::lock_guard lock(mutex);
                                           seen[memory].insert(std::this_thread::get_id());
                                           working.insert(std::this_thread::get_id());
                                         }});
      EXPECT_TRUE(many.out == one.out);
      EXPECT_GE(working.size(), 2u) << "the chunks were worked on one thread";
      std::size_t shared = 0;
      for (const auto& [memory, threadsSeen] : seen) shared += threadsSeen.size() > 1 ? 1 : 0;
      EXPECT_EQ(shared, 0u) << "of " << seen.size() << " chunk buffers, some were worked on "
                            << "more than one thread";
    }
  }
}

// A line of megabytes among short ones, read by one thread while others
// read on past it: its rows are written straight into the stream in their
// place, then the rows after it; a bad row after it stops there.
TEST(ParallelRows, ALongLineOnThreadsKeepsItsPlace) {
  testing::TempDir dir;
  std::string lines, stopped;
  for (int i = 0; i < 20000; ++i) {
    lines += "r" + std::to_string(i) + std::string(32, 'x') + (i % 5 == 0 ? "\r\n" : "\n");
    if (i == 15000) lines += std::string(5'000'000, 'L') + "\n";  // past the first chunks
  }
  stopped = lines + "STOP\nr\n";
  // Ten rows 40 KB before the long line take 3 ms each, so that it is read
  // while a chunk before it (of 4,096 or 512 bytes) is still worked.
  const auto slowBefore = [](std::string_view row, int, const std::string&) {
    if (!row.starts_with("r1400") || row.size() < 7) return;
    const double start = threadCpuMilliseconds();
    while (threadCpuMilliseconds() - start < 3) {
    }
  };
  for (const std::string* input : {&lines, &stopped}) {
    for (const ChunkSize size : {ChunkSize{}, ChunkSize{4096, 0}, ChunkSize{512, 0}}) {
      const Outcome one = runOver(dir, *input, 1, size);
      for (unsigned threads : {2u, 3u, 8u}) {
        for (const bool fromPipe : {false, true}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " +
                       std::to_string(size.bytes) + (fromPipe ? ", a pipe" : ", a file") +
                       (input == &stopped ? ", stopped" : ""));
          const Outcome many = runOver(
              dir, *input,
              RunOf{.threads = threads, .size = size, .fromPipe = fromPipe, .sawRow = slowBefore});
          EXPECT_TRUE(many.out == one.out) << many.out.size() << " bytes, not " << one.out.size();
          EXPECT_EQ(many.rows, one.rows);
          EXPECT_EQ(many.error, one.error);
        }
      }
    }
  }
}

// The input file changes under a run on threads, once row r5000 is worked:
// cut shorter (after a line), the rows end where the reads found its end; no longer
// readable, the run stops with the reader's error. Either way the rows
// written are the first rows of the whole file, each whole, up to r5000 at
// least, as on one thread.
TEST(ParallelRows, AFileThatShrinksOrFailsUnderThreadsEndsAfterWholeRows) {
  testing::TempDir dir;
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "r" + std::to_string(i) + "\n";
  const Outcome whole = runOver(dir, lines, 1, {512, 0});
  const std::string last = "5001:r5000\n";  // the row seen before the change
  const auto shorter = static_cast<off_t>(lines.find('\n', 70000) + 1);  // after a whole line
  const auto shrink = [shorter](std::string_view row, int, const std::string& path) {
    if (row == "r5000" && ::truncate(path.c_str(), shorter) != 0) throw std::runtime_error("no");
  };
  const auto fail = [](std::string_view row, int fd, const std::string& path) {
    if (row != "r5000") return;
    const int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY);
    ::dup2(folder, fd);
    ::close(folder);
  };
  for (unsigned threads : {1u, 2u, 8u}) {
    for (const bool failing : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + (failing ? "failing" : "shrinking"));
      RunOf run{.threads = threads, .size = {512, 0}};
      run.sawRow = failing ? std::function(fail) : std::function(shrink);
      const Outcome changed = runOver(dir, lines, run);
      EXPECT_EQ(changed.error, failing ? "read error: Is a directory" : "");
      EXPECT_TRUE(whole.out.starts_with(changed.out)) << changed.out.substr(0, 80);
      EXPECT_TRUE(changed.out.ends_with("\n"));
      EXPECT_NE(changed.out.find(last), std::string::npos) << changed.out.size() << " bytes";
    }
  }
}

// A write that fails on a worker thread (the worker that finishes the
// oldest chunk writes) stops the run with the error one thread reports,
// while the reader may be waiting for room: no hang, no rows lost before.
TEST(ParallelRows, AFailedWriteOnAWorkerStopsTheRunAsOnOneThread) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  testing::TempDir dir;
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "r" + std::to_string(i) + "\n";
  const RunOf one{
      .threads = 1, .size = {1024, 0}, .out = "/dev/full", .repeat = "x", .repeats = 40};
  const Outcome alone = runOver(dir, lines, one);
  ASSERT_FALSE(alone.error.empty());
  for (const unsigned threads : {2u, 8u, DefaultThreads()}) {
    RunOf many = one;
    many.threads = threads;
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EXPECT_EQ(runOver(dir, lines, many).error, alone.error);
  }
}

}  // namespace
}  // namespace velorn::cli
