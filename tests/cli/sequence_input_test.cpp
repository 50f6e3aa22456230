// The loop the thermodynamics commands share, with rows written in place
// two at a time: every record's row in order, whichever of the two paths
// (the pair's, one row's, the row function's) writes it.
#include "cli/sequence_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "files.h"
#include "temp_dir.h"

namespace velorn::cli {
namespace {

struct Outcome {
  int status = 0;
  std::string out, err;
  int pairCalls = 0;
};

// Rows of one column, the text: "pair" where the pair writer wrote it,
// "one" where the one-row writer did, "fields" where the row function did.
// The pair writer leaves a record starting with x or a bad one (and the
// one after it),
// the one-row writer a record starting with f; "bad" is a bad record.
Outcome run(const std::string& input, bool pairs, unsigned threads = 1) {
  velorn::testing::TempDir dir;
  velorn::testing::WriteBytes(dir / "in", input);
  Outcome result;
  std::atomic<int> pairCalls{0};  // the pair writer runs on every thread
  TableLayout layout;
  layout.columns = {"text"};
  layout.threads = threads;
  layout.chunk = ChunkSize{64};
  layout.tsvRow = [](const InputRecord& record, RowBuffer& out) {
    if (record.text.starts_with("f") || record.text == "bad") return false;
    out.append("one " + std::string(record.text) + "\n");
    return true;
  };
  if (pairs) {
    layout.tsvRowPair = [&pairCalls](const InputRecord& first, const InputRecord& second,
                                     RowBuffer& out) {
      ++pairCalls;
      const auto leaves = [](const InputRecord& r) {
        return r.text.starts_with("x") || r.text == "bad";
      };
      if (leaves(first)) return 0;
      out.append("pair " + std::string(first.text) + "\n");
      if (leaves(second)) return 1;
      out.append("pair " + std::string(second.text) + "\n");
      return 2;
    };
  }
  const RowFunction compute = [](const InputRecord& record, std::vector<std::string>& fields,
                                 std::string& error) {
    if (record.text == "bad") {
      error = "bad text";
      return false;
    }
    fields = {"fields " + std::string(record.text)};
    return true;
  };
  const int fd = ::open((dir / "in").c_str(), O_RDONLY);
  std::FILE* out = std::fopen((dir / "out").c_str(), "wb");
  std::FILE* err = std::fopen((dir / "err").c_str(), "wb");
  result.status = RunRows({}, fd, out, err, layout, compute);
  result.pairCalls = pairCalls;
  ::close(fd);
  std::fclose(out);
  std::fclose(err);
  result.out = velorn::testing::ReadBytes(dir / "out");
  result.err = velorn::testing::ReadBytes(dir / "err");
  return result;
}

TEST(RowPairs, EveryRecordGetsItsRowInOrderWhicheverPathWritesIt) {
  struct Case {
    const char* input;
    const char* rows;  // after the header
    int pairs;         // calls of the pair writer
  };
  const Case cases[] = {
      {"", "", 0},
      {"a\n", "one a\n", 0},
      {"a\nb\n", "pair a\npair b\n", 1},
      {"a\nb\nc\n", "pair a\npair b\none c\n", 1},
      {"a\n\n  \nb\n", "pair a\npair b\n", 1},  // blank lines are no records
      {"xa\nb\nc\nd\n", "one xa\none b\npair c\npair d\n", 2},
      {"a\nxb\nc\n", "pair a\none xb\none c\n", 1},
      {"xa\nfb\n", "one xa\nfields fb\n", 1},
      {"a\nfb\nfc\n", "pair a\npair fb\nfields fc\n", 1},
      {">r1\nAC\nGT\n>r2\nxx\n>r3\nT\n", "pair ACGT\none xx\none T\n", 1},
  };
  const std::string header = run("", false).out;
  ASSERT_EQ(header, "text\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome paired = run(c.input, true);
    EXPECT_EQ(paired.status, 0);
    EXPECT_EQ(paired.out, header + c.rows);
    EXPECT_EQ(paired.pairCalls, c.pairs);
  }
}

TEST(RowPairs, ABadRecordStopsTheRunAfterTheRowsBeforeIt) {
  struct Case {
    const char* input;
    const char* rows;  // after the header
    const char* where;
  };
  const Case cases[] = {
      {"a\nb\nbad\nc\n", "pair a\npair b\n", "line 3: bad text"},
      {"a\nbad\nc\nd\n", "pair a\n", "line 2: bad text"},
      {"bad\na\n", "", "line 1: bad text"},
      {"a\nb\nc\nbad\n", "pair a\npair b\npair c\n", "line 4: bad text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome paired = run(c.input, true);
    EXPECT_EQ(paired.status, 1);
    EXPECT_EQ(paired.out, "text\n" + std::string(c.rows));
    EXPECT_NE(paired.err.find(c.where), std::string::npos) << paired.err;
    EXPECT_EQ(paired.err, run(c.input, false).err);
  }
}

// Many chunks on many threads: every record's row, in the order of one
// thread. Which records go in pairs follows the chunks' edges, which move
// with the thread count, so the writer's label of each row is left out (the
// real writers give the same bytes either way).
TEST(RowPairs, ManyThreadsWriteTheRowsOfOne) {
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    input += (i % 7 == 0 ? "x" : i % 11 == 0 ? "f" : "r") + std::to_string(i) + "\n";
  }
  const auto unlabelled = [](const std::string& out) {
    std::string rows;
    for (std::size_t at = 0; at < out.size();) {
      const std::size_t end = out.find('\n', at);
      const std::size_t space = out.find(' ', at);
      rows += out.substr(space < end ? space + 1 : at, end + 1 - (space < end ? space + 1 : at));
      at = end + 1;
    }
    return rows;
  };
  const Outcome one = run(input, true, 1);
  ASSERT_EQ(one.status, 0);
  const Outcome many = run(input, true, 5);
  EXPECT_EQ(many.status, 0);
  EXPECT_GT(many.pairCalls, 0);
  EXPECT_EQ(unlabelled(many.out), unlabelled(one.out));
  // Every record has its row.
  std::size_t lines = 0;
  for (char c : one.out) lines += c == '\n';
  EXPECT_EQ(lines, 3001u);
  std::string expected = "text\n";
  for (int i = 0; i < 3000; ++i) {
    expected += (i % 7 == 0 ? "x" : i % 11 == 0 ? "f" : "r") + std::to_string(i) + "\n";
  }
  EXPECT_EQ(unlabelled(many.out), expected);
}

}  // namespace
}  // namespace velorn::cli
