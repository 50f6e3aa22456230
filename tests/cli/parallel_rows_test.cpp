// The runner in process: every thread count writes the rows of one thread,
// stops where one thread stops, and drops the separator of a chunk whose
// predecessors had no rows.
#include "cli/parallel_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "files.h"
#include "temp_dir.h"

namespace velorn::cli {
namespace {

struct Outcome {
  std::string out;
  std::size_t rows = 0;
  std::string error;
};

// Rows "<line number>:<text>", each after a separator once a row came
// before, as JSON writes them; a line "STOP" throws.
Outcome runOver(const testing::TempDir& dir, const std::string& input, unsigned threads,
                ChunkSize size) {
  testing::WriteBytes(dir / "in", input);
  const int fd = ::open((dir / "in").c_str(), O_RDONLY);
  std::FILE* out = std::fopen((dir / "out").c_str(), "wb");
  Outcome outcome;
  try {
    ChunkReader reader(fd, size);
    RunSettings settings;
    settings.threads = threads;
    settings.separatorBytes = 1;
    outcome.rows = RunChunks(reader, false, settings, out, []() -> ChunkWork {
      return [](std::span<char> chunk, const ChunkPlace& place, RowBuffer& buffer) {
        std::size_t line = place.firstLine;
        std::size_t rows = 0;
        bool first = place.first;
        ForEachLine(chunk, [&](std::span<char> text) {
          const std::string_view row(text.data(), text.size());
          if (row == "STOP") throw std::runtime_error("stopped at " + std::to_string(line));
          if (!row.empty()) {
            buffer.append(first ? "" : ",");
            buffer.append(std::to_string(line) + ":" + std::string(row) + "\n");
            first = false;
            ++rows;
          }
          ++line;
        });
        return rows;
      };
    });
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  std::fclose(out);
  ::close(fd);
  outcome.out = testing::ReadBytes(dir / "out");
  return outcome;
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

}  // namespace
}  // namespace velorn::cli
