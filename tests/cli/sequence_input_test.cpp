// The loop the thermodynamics commands share, with rows written in place:
// every record's row in order, whichever of the two paths (the in-place
// writer's, the row function's) writes it.
#include "cli/sequence_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files.h"
#include "temp_dir.h"

namespace velorn::cli {
namespace {

struct Outcome {
  int status = 0;
  std::string out, err;
};

// Rows of one column, the text: "one" where the in-place writer wrote it,
// "fields" where the row function did. The in-place writer leaves a record
// starting with f and a bad one; "bad" is a bad record.
Outcome run(const std::string& input, unsigned threads = 1) {
  velorn::testing::TempDir dir;
  velorn::testing::WriteBytes(dir / "in", input);
  Outcome result;
  TableLayout layout;
  layout.columns = {"text"};
  layout.threads = threads;
  layout.chunk = ChunkSize{64};
  layout.tsvRow = [](const InputRecord& record, RowBuffer& out) {
    if (record.text.starts_with("f") || record.text == "bad") return false;
    out.append("one " + std::string(record.text) + "\n");
    return true;
  };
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
  ::close(fd);
  std::fclose(out);
  std::fclose(err);
  result.out = velorn::testing::ReadBytes(dir / "out");
  result.err = velorn::testing::ReadBytes(dir / "err");
  return result;
}

TEST(InPlaceRows, EveryRecordGetsItsRowInOrderWhicheverPathWritesIt) {
  struct Case {
    const char* input;
    const char* rows;  // after the header
  };
  const Case cases[] = {
      {"", ""},
      {"a\n", "one a\n"},
      {"a\nb\n", "one a\none b\n"},
      {"a\n\n  \nb\n", "one a\none b\n"},  // blank lines are no records
      {"fa\nb\nc\n", "fields fa\none b\none c\n"},
      {"a\nfb\nc\n", "one a\nfields fb\none c\n"},
      {"a\nfb\nfc\n", "one a\nfields fb\nfields fc\n"},
      {">r1\nAC\nGT\n>r2\nfx\n>r3\nT\n", "one ACGT\nfields fx\none T\n"},
  };
  const std::string header = run("").out;
  ASSERT_EQ(header, "text\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome outcome = run(c.input);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, header + c.rows);
  }
}

TEST(InPlaceRows, ABadRecordStopsTheRunAfterTheRowsBeforeIt) {
  struct Case {
    const char* input;
    const char* rows;  // after the header
    const char* where;
  };
  const Case cases[] = {
      {"a\nb\nbad\nc\n", "one a\none b\n", "line 3: bad text"},
      {"a\nfb\nbad\nd\n", "one a\nfields fb\n", "line 3: bad text"},
      {"bad\na\n", "", "line 1: bad text"},
      {"a\nb\nc\nbad\n", "one a\none b\none c\n", "line 4: bad text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome outcome = run(c.input);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "text\n" + std::string(c.rows));
    EXPECT_NE(outcome.err.find(c.where), std::string::npos) << outcome.err;
  }
}

// Many chunks on many threads: every record's row, in the order and with
// the bytes of one thread.
TEST(InPlaceRows, ManyThreadsWriteTheRowsOfOne) {
  std::string input, expected = "text\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string text = (i % 11 == 0 ? "f" : "r") + std::to_string(i);
    input += text + "\n";
    expected += (i % 11 == 0 ? "fields " : "one ") + text + "\n";
  }
  const Outcome one = run(input, 1);
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, expected);
  const Outcome many = run(input, 5);
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.out, one.out);
}

}  // namespace
}  // namespace velorn::cli
