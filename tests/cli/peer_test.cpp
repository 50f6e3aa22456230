// Cross-checks against independent tools, where they are installed: primer3's
// oligotm for the nearest-neighbour Tm, EMBOSS seqret for the GCG checksum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "peers.h"
#include "temp_dir.h"

namespace {

using velorn::testing::CaptureCommand;
using velorn::testing::ProgramInstalled;

// Returns one zero-based field from each row after the header. Each pass of the inner loop moves
// start just past the next tab: for "a\tb\tc" and column 1, start becomes 2, the next tab is at 3,
// and substr(2, 1) gives "b". For the last field the search returns npos, and substr cuts the
// oversized count at the line's end. Rows need at least column + 1 fields, since npos + 1 wraps to
// 0.
std::vector<std::string> tsvColumn(const std::string& table, std::size_t column) {
  std::vector<std::string> values;
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < column; ++i) start = line.find('\t', start) + 1;
    values.push_back(line.substr(start, line.find('\t', start) - start));
  }
  return values;
}

TEST(Peers, TmAgreesWithPrimer3) {
  VELORN_REQUIRE_PEER(ProgramInstalled("oligotm"), "primer3 is not installed");
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> length(8, 40), base(0, 3), salt(10, 500), primer(10, 2000);
  for (int round = 0; round < 12; ++round) {
    const int mM = salt(random), nM = primer(random);
    velorn::testing::TempDir dir;
    std::vector<std::string> oligos;
    {
      // The enclosing block closes the stream, so the whole list is on disk before the command
      // reads it.
      std::ofstream list(dir / "oligos.txt");
      for (int i = 0; i < 20; ++i) {
        std::string s;
        // The length is drawn once, when the loop starts; a base is drawn on each pass.
        for (int k = length(random); k > 0; --k) s.push_back("ACGT"[base(random)]);
        oligos.push_back(s);
        list << s << '\n';
      }
    }
    const std::vector<std::string> ours = tsvColumn(
        CaptureCommand(std::string(VELORN_CALC) + " oligo --salt " + std::to_string(mM) +
                       " --primer " + std::to_string(nM) + " < " + (dir / "oligos.txt").string()),
        8);
    // The loop below pairs results with oligos by index, so a differing row count must end the
    // test here.
    ASSERT_EQ(ours.size(), oligos.size());
    for (std::size_t i = 0; i < oligos.size(); ++i) {
      const double theirs =
          std::stod(CaptureCommand("oligotm -tp 0 -sc 0 -dv 0 -n 0 -mv " + std::to_string(mM) +
                                   " -d " + std::to_string(nM) + " " + oligos[i]));
      SCOPED_TRACE(oligos[i] + " at " + std::to_string(mM) + " mM, " + std::to_string(nM) + " nM");
      // oligotm prints six decimals; ours is rounded to two.
      EXPECT_NEAR(std::stod(ours[i]), theirs, 0.005 + 1e-6);
    }
  }
}

TEST(Peers, ChecksumAgreesWithEmbossAtAnyLength) {
  VELORN_REQUIRE_PEER(ProgramInstalled("seqret"), "EMBOSS is not installed");
  std::mt19937 random(57);
  const std::string letters = "ACGTMRSVWYHKDBN";
  // The checksum's position weight runs from 1 to 57 and then restarts, so 58 is the first length
  // to wrap; 65535 and 65536 straddle the 16-bit limit.
  for (std::size_t length : {1u, 57u, 58u, 1000u, 65535u, 65536u, 250000u}) {
    SCOPED_TRACE(length);
    velorn::testing::TempDir dir;
    std::string sequence;
    for (std::size_t i = 0; i < length; ++i) sequence.push_back(letters[random() % letters.size()]);
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the commands run.
    std::ofstream(dir / "in.fa") << ">x\n" << sequence << '\n';
    std::ofstream(dir / "in.txt") << sequence << '\n';
    CaptureCommand("seqret -sequence fasta::" + (dir / "in.fa").string() +
                   " -sprotein -osformat gcg -outseq " + (dir / "out.gcg").string() +
                   " -auto 2>&1");
    const std::string s = velorn::testing::ReadBytes(dir / "out.gcg");
    std::size_t at = s.find("Check:");
    ASSERT_NE(at, std::string::npos) << s.substr(0, 200);
    // Skips the six characters of "Check:" and the spaces after it; the value ends at the next
    // space.
    at = s.find_first_not_of(' ', at + 6);
    const std::string theirs = s.substr(at, s.find(' ', at) - at);
    const std::vector<std::string> ours = tsvColumn(
        CaptureCommand(std::string(VELORN_CALC) + " probe " + (dir / "in.txt").string()), 3);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0], theirs);
  }
}

}  // namespace
