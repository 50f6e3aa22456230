// velorn-calc design as a user runs it: files and standard input, threads,
// the exit status after a bad record, the table formats.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "files.h"
#include "sanitizers.h"
#include "temp_dir.h"

namespace {

using velorn::testing::CaptureCommand;
using velorn::testing::TempDir;
using velorn::testing::WriteBytes;

// Runs velorn-calc through the shell and checks what it prints and how it exits. Records builds
// repeatable input, which the tests write to a temporary directory. CaptureCommand supplies the
// output and Status the exit status, so a test that needs both runs the command twice. Expected
// text is either a second run with other options or fixed values.
const std::string kCalc = VELORN_CALC;
const std::string kTemplate =
    "tattggtgaagcctcaggtagtgcagaatatgaaacttcaggatccagtgggcatgctactggtagtgctgccggccttacaggcattat"
    "ggtggcaaagtcgacagagttta";

std::string Records(int count) {
  // Written once, ahead of the first record: the later records rely on these settings carrying
  // over.
  std::string text = "PRIMER_PRODUCT_SIZE_RANGE=75-150\nPRIMER_EXPLAIN_FLAG=1\n";
  for (int i = 0; i < count; ++i) {
    // Each record a different stretch, so that order mistakes show.
    const std::string t = kTemplate.substr(static_cast<std::size_t>(i % 7)) +
                          kTemplate.substr(0, static_cast<std::size_t>(i % 7));
    text += "SEQUENCE_ID=r" + std::to_string(i) + "\nSEQUENCE_TEMPLATE=" + t + "\n=\n";
  }
  return text;
}

int Status(const std::string& command) {
  const int raw = std::system(command.c_str());
  // A shell reports a command killed by a signal as 128 plus the signal number; if the shell
  // itself is killed, this gives -1. Neither can pass for the 0 or 1 the tests expect.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(DesignCli, ThreadsGiveTheSameBytesInTheInputOrder) {
  TempDir dir;
  WriteBytes(dir / "in.txt", Records(24));
  const std::string in = (dir / "in.txt").string();
  const std::string one = CaptureCommand(kCalc + " design --threads 1 " + in);
  // r23 is the last of the 24 records; without this check, two equally empty or truncated outputs
  // would compare equal below.
  ASSERT_NE(one.find("SEQUENCE_ID=r23"), std::string::npos);
  EXPECT_EQ(CaptureCommand(kCalc + " design --threads 4 < " + in), one);
  EXPECT_EQ(CaptureCommand(kCalc + " design --threads 4 --format tsv " + in),
            CaptureCommand(kCalc + " design --format tsv " + in));
}

TEST(DesignCli, ABadRecordFailsTheRunAfterTheOthers) {
  TempDir dir;
  // The bad record comes first, so the good one is designed only if the run continues past the
  // error.
  WriteBytes(dir / "in.txt", "SEQUENCE_TEMPLATE=ACGU!\n=\n" + Records(1));
  const std::string in = (dir / "in.txt").string();
  EXPECT_EQ(Status(kCalc + " design " + in + " > /dev/null"), 1);
  const std::string out = CaptureCommand(kCalc + " design " + in);
  EXPECT_NE(out.find("PRIMER_ERROR=Unrecognized base in input sequence\n=\n"), std::string::npos);
  EXPECT_NE(out.find("PRIMER_PAIR_NUM_RETURNED=5"), std::string::npos);
  WriteBytes(dir / "good.txt", Records(2));
  EXPECT_EQ(Status(kCalc + " design " + (dir / "good.txt").string() + " > /dev/null"), 0);
  EXPECT_EQ(Status(kCalc + " design " + (dir / "missing.txt").string() + " 2> /dev/null"), 1);
}

TEST(DesignCli, TheTableHasOneRowPerPair) {
  TempDir dir;
  WriteBytes(dir / "in.txt", Records(2));
  const std::string tsv =
      CaptureCommand(kCalc + " design --format tsv " + (dir / "in.txt").string());
  EXPECT_EQ(tsv.rfind("id\trank\tpenalty\tleft_pos", 0), 0u) << tsv;
  std::size_t lines = 0;
  for (char c : tsv) lines += c == '\n';
  EXPECT_EQ(lines, 1u + 2 * 5);
  // Positions count from 0: r0 is the unrotated template, and its 20 bases from index 5 are the
  // sequence shown.
  EXPECT_NE(tsv.find("r0\t0\t0.571539\t5\t20\tgtgaagcctcaggtagtgca\t"), std::string::npos) << tsv;
  const std::string json =
      CaptureCommand(kCalc + " design --format json " + (dir / "in.txt").string());
  EXPECT_EQ(json.front(), '[');
}

TEST(DesignCli, GarbageInputNeverHangsOrCrashes) {
  TempDir dir;
  std::string junk;
  // 7919 is odd, so any 256 consecutive values of i give every byte once, including NUL, newline
  // and '='.
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  WriteBytes(dir / "junk", junk + "\n=\nSEQUENCE_TEMPLATE=\n=\nPRIMER_MAX_SIZE=99999999999\n=\n");
  const int status =
      Status("timeout 20 " + kCalc + " design " + (dir / "junk").string() + " > /dev/null");
  // timeout would exit with 124 on a hang, so 1 means the program ended by itself and reported
  // failure.
  EXPECT_EQ(status, 1);
}

// A 1 MB template with the default sizes: about 3.5 million acceptable
// candidates of each kind are kept (as --help says, about 1.2 GB). Under an
// address-space limit of 1.6 GB it is designed; a copy of a candidate list
// made while sorting it did not fit.
TEST(DesignCli, AOneMegabaseTemplateIsDesignedWithinItsStatedMemory) {
#ifdef VELORN_TEST_SANITIZER_SHADOW
  GTEST_SKIP() << "the sanitizer's runtime cannot start under an address-space limit";
#endif
  TempDir dir;
  std::mt19937 random(1);
  std::string templ(1000000, 'A');
  for (char& c : templ) c = "ACGT"[random() % 4];
  WriteBytes(dir / "big.txt", "SEQUENCE_ID=big\nSEQUENCE_TEMPLATE=" + templ + "\n=\n");
  const std::string out = (dir / "out.txt").string();
  const long kilobytes = 1600L * 1024;
  // ulimit counts in KiB and binds only this shell and its children, not the test process.
  EXPECT_EQ(Status("ulimit -v " + std::to_string(kilobytes) + " && " + kCalc + " design " +
                   (dir / "big.txt").string() + " > " + out + " 2>&1"),
            0)
      << velorn::testing::ReadBytes(out).substr(0, 2000);
  EXPECT_NE(velorn::testing::ReadBytes(out).find("\nPRIMER_PAIR_NUM_RETURNED=5\n"),
            std::string::npos);
}

}  // namespace
