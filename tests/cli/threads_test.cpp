// Every row command on several threads writes the bytes of one thread: the
// same rows in the same order, the same stop and message at a bad record.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <random>
#include <string>

#include "files.h"
#include "temp_dir.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome calc(const velorn::testing::TempDir& dir, const std::string& args,
             const std::string& input) {
  const std::string command = std::string(VELORN_CALC) + " " + args + " < " +
                              (dir / input).string() + " > " + (dir / "out").string() + " 2> " +
                              (dir / "err").string();
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, velorn::testing::ReadBytes(dir / "out"),
          velorn::testing::ReadBytes(dir / "err")};
}

std::string randomBases(std::mt19937_64& random, std::size_t length) {
  std::string s(length, 'A');
  for (char& c : s) c = "ACGT"[random() % 4];
  return s;
}

TEST(Threads, EveryRowCommandWritesTheBytesOfOneThread) {
  velorn::testing::TempDir dir;
  std::mt19937_64 random(12);
  // Several chunks of input (a chunk is 128 KB), blank lines, CR LF.
  // oligo and tm rows are cheap: the calling thread works the first chunks
  // alone until the rest pays for more threads, so they get 100,000 lines.
  std::string lines, fasta, pairs, bad, manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += randomBases(random, 15 + random() % 16) + "\n";
  for (int i = 0; i < 12000; ++i) {
    const std::string s = randomBases(random, 15 + random() % 16);
    lines += s + (i % 5 == 0 ? "\r\n" : "\n");
    if (i % 97 == 0) lines += "\n  \n";
    fasta += ">r" + std::to_string(i) + "\n" + s.substr(0, 10) + "\n" + s.substr(10) + "\n";
    if (i < 600) pairs += s + "\t" + randomBases(random, 20) + "\n";
    bad += i == 9000 ? "ACGTXACGT\n" : s + "\n";  // a bad record late in the input
  }
  velorn::testing::WriteBytes(dir / "lines", lines);
  velorn::testing::WriteBytes(dir / "fasta", fasta);
  velorn::testing::WriteBytes(dir / "pairs", pairs);
  velorn::testing::WriteBytes(dir / "bad", bad);
  velorn::testing::WriteBytes(dir / "many", manyLines);
  struct Case {
    const char* args;
    const char* input;
  };
  const Case cases[] = {
      {"oligo --range", "lines"},
      {"oligo --format json", "fasta"},
      {"oligo --format csv", "lines"},
      {"oligo", "many"},
      {"oligo --format json", "many"},
      {"tm", "lines"},
      {"tm", "many"},
      {"tm --format csv", "many"},
      {"tm --format json", "fasta"},
      {"check", "lines"},
      {"hairpin", "fasta"},
      {"dimer", "pairs"},
      {"tm", "bad"},
      {"check --format json", "bad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " < " + c.input);
    const Outcome one = calc(dir, std::string(c.args) + " --threads 1", c.input);
    ASSERT_GT(one.out.size(), 1000u);
    for (const char* threads : {"3", "8"}) {
      const Outcome many = calc(dir, std::string(c.args) + " --threads " + threads, c.input);
      EXPECT_EQ(many.status, one.status);
      EXPECT_TRUE(many.out == one.out) << "the output differs on " << threads << " threads";
      EXPECT_EQ(many.err, one.err);
    }
    if (std::string(c.input) == "bad") {
      EXPECT_EQ(one.status, 1);
      EXPECT_NE(one.err.find("line 9001"), std::string::npos) << one.err;
    }
  }
}

// Chunks that hold no row at all (a long run of blank lines) before the
// first row: the table must start as one thread starts it, in every format.
// (oligo writes a row for a blank line: EveryRowCommandWritesTheBytesOfOneThread.)
TEST(Threads, ChunksOfBlankLinesBeforeTheFirstRowChangeNothing) {
  velorn::testing::TempDir dir;
  std::mt19937_64 random(5);
  const std::string blanks(200000, '\n');
  std::string two = randomBases(random, 20) + "\n" + randomBases(random, 24) + "\n";
  std::string sparse;  // rows here and there between long runs of blank lines
  for (int i = 0; i < 6; ++i)
    sparse += std::string(150000, '\n') + randomBases(random, 22) + "\r\n";
  std::string sparsePairs;
  for (int i = 0; i < 4; ++i) {
    sparsePairs +=
        std::string(140000, '\n') + randomBases(random, 18) + "\t" + randomBases(random, 18) + "\n";
  }
  velorn::testing::WriteBytes(dir / "blank-first", blanks + two);
  velorn::testing::WriteBytes(dir / "sparse", sparse);
  velorn::testing::WriteBytes(dir / "sparse-pairs", sparsePairs);
  velorn::testing::WriteBytes(dir / "blank-bad", blanks + two + "ACGTX\n");
  struct Case {
    const char* command;
    const char* input;
  };
  const Case cases[] = {
      {"tm", "blank-first"}, {"hairpin", "blank-first"}, {"check", "blank-first"},
      {"tm", "sparse"},      {"check", "sparse"},        {"dimer", "sparse-pairs"},
      {"tm", "blank-bad"},   {"check", "blank-bad"},
  };
  for (const Case& c : cases) {
    for (const char* format : {"tsv", "csv", "json"}) {
      const std::string args = std::string(c.command) + " --format " + format;
      SCOPED_TRACE(args + " < " + c.input);
      const Outcome one = calc(dir, args + " --threads 1", c.input);
      for (const char* threads : {" --threads 3", ""}) {
        const Outcome many = calc(dir, args + threads, c.input);
        EXPECT_EQ(many.status, one.status) << threads;
        EXPECT_TRUE(many.out == one.out) << "on" << threads << ":\n"
                                         << many.out.substr(0, 80) << "\nagainst\n"
                                         << one.out.substr(0, 80);
        EXPECT_EQ(many.err, one.err);
      }
      if (std::string(format) == "json" && std::string(c.input) != "blank-bad") {
        EXPECT_EQ(one.out.substr(0, 3), "[\n{");
      }
    }
  }
}

}  // namespace
