// The one-pass oligo row against the page's pipeline, and the threaded run
// against the one-thread run: both must give the same bytes.
#include "cli/oligo_kernel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/pages.h"
#include "cli/row_pairs.h"
#include "core/oligo.h"
#include "files.h"
#include "temp_dir.h"

namespace velorn::cli {
namespace {

// The row as the page's pipeline gives it, joined as the TSV writer joins it.
std::string referenceRow(const std::string& sel, const std::string& amorces, bool range,
                         std::string_view name, std::string_view typed) {
  OligoRecord page(sel, amorces);
  page.setSequence(typed);
  AnalyseOligo(page, range);
  std::string row;
  for (char c : name) row.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
  using F = OligoField;
  for (F f : {F::seq_iupac, F::rev, F::mw, F::mec, F::len, F::gc, F::gcgchecksum, F::melt}) {
    row.push_back('\t');
    row += page.field(f);
  }
  row.push_back('\n');
  return row;
}

std::string kernelRow(OligoRowKernel& kernel, std::string_view name, std::string typed) {
  RowBuffer out;
  kernel.row(out, name, typed);
  return std::string(out.view());
}

std::string randomTyped(std::mt19937_64& random, std::size_t length) {
  static const std::string kPieces[] = {"A",    "C",      "G",    "T",       "a",       "c", "g",
                                        "t",    "N",      "r",    "y",       "(",       ")", " ",
                                        "\r",   "\t",     "\xb0", "\xe9",    "U",       "x", "1",
                                        "(ag)", "(ACGT)", "()",   "((AC)G)", "(A(T)G)", "B", "d"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> plain(0, 3), anyByte(1, 255), mode(0, 9);
  const int kind = mode(random);
  std::string s;
  while (s.size() < length) {
    if (kind < 5) {
      s.push_back("ACGT"[plain(random)]);  // mostly plain primers
    } else if (kind < 9) {
      s += kPieces[piece(random)];
    } else {
      s.push_back(static_cast<char>(anyByte(random)));
    }
  }
  return s;
}

struct Conditions {
  const char* sel;
  const char* amorces;
  bool range;
};
constexpr Conditions kConditions[] = {
    {"50", "250", false},  {"50", "250", true},    {"100", "500", true},
    {" 1e3", "7.5", true}, {"0.001", "1e9", true}, {".5", "3e14", true},
};

TEST(OligoRowKernel, GivesThePipelinesRowOnTheEdgeCases) {
  const std::string cases[] = {"",
                               "a",
                               "acgt",
                               "ac(ag)t",
                               "ACGTAC",
                               "UACGX1",
                               "AGCTTGCATGCCTGCAGGTC",
                               "AGCTTGCATGNCTGCAGGTC",
                               "AGCTTNNNNGCCTGCAGGTC",
                               "ACGR",
                               "   ",
                               "(((",
                               ")))",
                               "(A",
                               "A(CG",
                               "AC(",
                               "A)C",
                               "(A(T)G)",
                               "((AC)G)",
                               "G(AT)TC",
                               "N(GT)(AC)",
                               "(RY)",
                               "()",
                               "A()C",
                               "acgt\r",
                               "\xb0\xe9\xff",
                               std::string(191, 'G'),
                               std::string(255, 'A'),
                               std::string(20, 'N'),
                               std::string(300, 'C') + "N"};
  for (const Conditions& c : kConditions) {
    OligoRowKernel kernel(c.sel, c.amorces, c.range);
    for (const std::string& typed : cases) {
      SCOPED_TRACE("'" + typed + "' at " + c.sel + " mM, " + c.amorces + " nM");
      EXPECT_EQ(kernelRow(kernel, "n\tame", typed),
                referenceRow(c.sel, c.amorces, c.range, "n\tame", typed));
    }
  }
}

TEST(OligoRowKernel, GivesThePipelinesRowOnRandomTexts) {
  std::mt19937_64 random(1130);
  std::uniform_int_distribution<std::size_t> length(0, 70);
  for (const Conditions& c : kConditions) {
    OligoRowKernel kernel(c.sel, c.amorces, c.range);
    for (int i = 0; i < 20000; ++i) {
      const std::string typed = randomTyped(random, length(random));
      ASSERT_EQ(kernelRow(kernel, "", typed), referenceRow(c.sel, c.amorces, c.range, "", typed))
          << "'" << typed << "' at " << c.sel << " mM, " << c.amorces << " nM";
    }
  }
}

// Rows of plain bases take a path of their own: every length around the
// display's triplets and the checksum's blocks of 16, 8 and 4, all plain and
// with one other byte (lower case, U, N, a blank, a NUL) at each place, which
// must send the row to the general path wherever it lies.
TEST(OligoRowKernel, PlainRowsOfEveryShortLengthGiveThePipelinesRow) {
  std::mt19937_64 random(2207);
  std::uniform_int_distribution<int> base(0, 3);
  OligoRowKernel kernel("50", "250", true);
  for (std::size_t n = 0; n <= 90; ++n) {
    for (int round = 0; round < 3; ++round) {
      std::string typed;
      for (std::size_t i = 0; i < n; ++i) typed.push_back("ACGT"[base(random)]);
      if (round == 1) typed = std::string(n, "ACGT"[n % 4]);
      ASSERT_EQ(kernelRow(kernel, "x", typed), referenceRow("50", "250", true, "x", typed))
          << "'" << typed << "'";
      for (std::size_t at = 0; at < n; ++at) {
        std::string odd = typed;
        odd[at] = "aUN \0"[(at + static_cast<std::size_t>(round)) % 5];
        ASSERT_EQ(kernelRow(kernel, "x", odd), referenceRow("50", "250", true, "x", odd))
            << "length " << n << ", other byte at " << at;
      }
    }
  }
}

// Two rows at a time: the rows of each, one after the other, whichever of
// them is plain bases, short, empty or long, and whatever the names.
TEST(OligoRowKernel, TwoRowsAtATimeGiveTheRowsOfEachInTurn) {
  std::mt19937_64 random(4101);
  std::uniform_int_distribution<int> base(0, 3);
  const auto plain = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back("ACGT"[base(random)]);
    return s;
  };
  std::vector<std::string> texts;
  for (std::size_t n = 0; n <= 26; ++n) texts.push_back(plain(n));
  for (std::size_t n : {35, 36, 41, 90, 511, 512, 513, 700}) texts.push_back(plain(n));
  for (const char* odd : {"acgt", "ACGTN", "AC(ag)TTGCA", "AGCTTGCATGCCTGCAGGTc", "ACGTACGTACGU",
                          "AGCTTGCATG CCTGCAGGTC", "ACGR", "   ", "ACGTACG\r"}) {
    texts.emplace_back(odd);
  }
  texts.push_back(plain(400) + "n");
  texts.push_back(std::string(OligoRowKernel::kPiece + 3, 'G'));  // in pieces
  const std::string names[] = {"", "n\tame", "a longer name of a FASTA record"};
  for (const Conditions& c : {kConditions[0], kConditions[4]}) {
    OligoRowKernel kernel(c.sel, c.amorces, c.range);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      expected.push_back(referenceRow(c.sel, c.amorces, c.range, names[i % 3], texts[i]));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = 0; j < texts.size(); ++j) {
        std::string a = texts[i], b = texts[j];
        RowBuffer out;
        // Rows already in the buffer: the pair's go after them.
        out.append("before\n");
        kernel.rows(out, names[i % 3], a, names[j % 3], b);
        ASSERT_TRUE(out.view() == "before\n" + expected[i] + expected[j])
            << "'" << texts[i].substr(0, 40) << "' (" << texts[i].size() << ") then '"
            << texts[j].substr(0, 40) << "' (" << texts[j].size() << ") at " << c.sel << " mM";
      }
    }
  }
}

// A short plain row's len and gc texts are kept by length: every count of
// G and C at every length up to past the longest kept, alone, in pairs of
// one length and of two, and after a row of another length.
TEST(OligoRowKernel, EveryGcCountOfEveryShortLengthGivesThePipelinesRow) {
  std::mt19937_64 random(640);
  OligoRowKernel kernel("50", "250", false);
  std::string previous = "ACGTTGCA";
  for (std::size_t n = 0; n <= 70; ++n) {
    for (std::size_t gc = 0; gc <= n; ++gc) {
      std::string typed;
      for (std::size_t i = 0; i < n; ++i)
        typed.push_back(i < gc ? "GC"[random() % 2] : "AT"[random() % 2]);
      std::shuffle(typed.begin(), typed.end(), random);
      const std::string expected = referenceRow("50", "250", false, "", typed);
      ASSERT_EQ(kernelRow(kernel, "", typed), expected) << "'" << typed << "'";
      for (const std::string& other : {typed, previous}) {
        std::string a = other, b = typed;
        RowBuffer out;
        kernel.rows(out, "", a, "", b);
        ASSERT_TRUE(out.view() == referenceRow("50", "250", false, "", other) + expected)
            << "'" << other << "' then '" << typed << "'";
      }
      previous = typed;
    }
  }
}

TEST(InPairs, HandsOnEveryRowInOrderTwoAtATimeAndTheLastAlone) {
  for (int rows = 0; rows <= 7; ++rows) {
    std::vector<std::string> calls;
    InPairs<int>(
        [&](auto&& visit) {
          for (int i = 0; i < rows; ++i) visit(i);
        },
        [&](int a, int b) { calls.push_back(std::to_string(a) + "," + std::to_string(b)); },
        [&](int last) { calls.push_back(std::to_string(last)); });
    std::vector<std::string> expected;
    for (int i = 0; i + 1 < rows; i += 2) {
      expected.push_back(std::to_string(i) + "," + std::to_string(i + 1));
    }
    if (rows % 2 == 1) expected.push_back(std::to_string(rows - 1));
    EXPECT_EQ(calls, expected) << rows << " rows";
  }
}

TEST(OligoRowKernel, LongSequencesAreConvertedInPlaceAndWrittenInPieces) {
  std::mt19937_64 random(77);
  velorn::testing::TempDir dir;
  const std::size_t piece = OligoRowKernel::kPiece;
  std::string plain(3 * piece, 'A');  // a plain primer text
  for (char& c : plain) c = "ACGT"[random() % 4];
  std::vector<std::pair<std::string, std::string>> texts = {
      // Plain bases only, the most a row of one piece holds: its sums by counts.
      {"plain, a piece of G", std::string(piece, 'G')},
      {"plain, a piece of A", std::string(piece, 'A')},
      {"plain, a piece", plain.substr(0, piece)},
      {"plain, a piece less one", plain.substr(1, piece - 1)},
      {"clean, one letter past a piece", std::string(piece + 1, 'G')},
      {"clean, three pieces and a bit", plain.substr(0, 2 * piece) + "ACGTN"},
      // Clean for two pieces, then a byte to convert: the third piece is run again.
      {"lower case in the third piece", plain.substr(0, 2 * piece + 5) + "acg(ag)t" + "NNNNNNNNNN"},
      {"a group across a piece's end", plain.substr(0, piece - 2) + "(agt)" + plain.substr(0, 40)},
      // Long as typed, one piece once converted.
      {"shrinks to one piece", std::string(2 * piece, ' ') + "ACGTRYacgt" + std::string(9, '1')},
      {"shrinks to exactly a piece", std::string(piece, 'x') + plain.substr(0, piece)},
  };
  for (std::size_t length : {piece + 1, std::size_t{200000}}) {
    texts.emplace_back("random " + std::to_string(length), randomTyped(random, length));
  }
  // Every letter's complement, in the pass that writes a long row's reverse.
  std::string letters(2 * piece + 7, 'A');
  for (char& c : letters) c = "ABCDGHKMNRSTVWY"[random() % 15];
  texts.emplace_back("every IUPAC letter, two pieces and a bit", letters);
  for (bool range : {false, true}) {
    OligoRowKernel kernel("50", "250", range);
    for (auto [label, typed] : texts) {
      SCOPED_TRACE(label + (range ? ", range" : ""));
      if (range) typed += "NNNNNNNNNN";  // beyond enumeration: the exact search
      const std::string expected = referenceRow("50", "250", range, "long", typed);
      // Through a stream, so the row is written out while it is built.
      std::FILE* stream = std::fopen((dir / "row").c_str(), "wb");
      ASSERT_NE(stream, nullptr);
      RowBuffer out(stream);
      std::string copy = typed;
      kernel.row(out, "long", copy);
      out.flush();
      std::fclose(stream);
      EXPECT_FALSE(out.failed());
      EXPECT_TRUE(velorn::testing::ReadBytes(dir / "row") == expected);
    }
  }
}

// One run of the command over a file, its output as bytes.
std::string runOligo(OligoOptions options, const std::filesystem::path& input,
                     const std::filesystem::path& output) {
  const int fd = ::open(input.c_str(), O_RDONLY);
  std::FILE* out = std::fopen(output.c_str(), "wb");
  std::FILE* err = std::tmpfile();
  const int status = RunOligo(options, fd, out, err);
  ::close(fd);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(status, 0);
  return velorn::testing::ReadBytes(output);
}

TEST(OligoThreads, ManyThreadsWriteTheBytesOfOne) {
  velorn::testing::TempDir dir;
  std::mt19937_64 random(9);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::string lines, fasta;
  for (int i = 0; i < 15000; ++i) {
    lines += randomTyped(random, length(random));
    lines += i % 7 == 0 ? "\r\n" : "\n";
    if (i % 3 == 0) fasta += ">rec\t" + std::to_string(i) + "\r\n";
    fasta += randomTyped(random, length(random)) + "\n";
  }
  lines += std::string(OligoRowKernel::kPiece * 70, 'A') + "\n";  // worked apart
  lines += "ACGTN";                                               // no final line break
  velorn::testing::WriteBytes(dir / "lines", lines);
  velorn::testing::WriteBytes(dir / "fasta", ">first\n" + fasta);
  for (const char* input : {"lines", "fasta"}) {
    for (Format format : {Format::tsv, Format::csv, Format::json}) {
      OligoOptions options;
      options.range = true;
      options.format = format;
      options.threads = 1;
      options.chunkBytes = 4096;  // many chunks in flight
      const std::string one = runOligo(options, dir / input, dir / "one");
      ASSERT_GT(one.size(), lines.size() / 40);
      for (unsigned threads : {2u, 7u}) {
        options.threads = threads;
        SCOPED_TRACE(std::string(input) + " on " + std::to_string(threads) + " threads");
        EXPECT_TRUE(runOligo(options, dir / input, dir / "many") == one);
      }
    }
  }
}

// The command's rows, read two at a time, are the rows of each line or
// record in turn, for every count of rows (the last of an odd count alone).
TEST(OligoThreads, EachLineAndRecordGivesItsRowWhateverTheCount) {
  velorn::testing::TempDir dir;
  std::mt19937_64 random(31);
  OligoOptions options;
  options.threads = 1;
  const std::string header = [&] {
    velorn::testing::WriteBytes(dir / "empty", "");
    return runOligo(options, dir / "empty", dir / "out");
  }();
  ASSERT_FALSE(header.empty());
  for (bool fasta : {false, true}) {
    for (int count = 1; count <= 6; ++count) {
      std::string input, expected = header;
      for (int i = 0; i < count; ++i) {
        std::string typed = i == 3 ? "acg(ag)TN" : "";
        while (i != 3 && typed.size() < static_cast<std::size_t>(18 + i)) {
          typed.push_back("ACGT"[random() % 4]);
        }
        const std::string name = fasta ? "r" + std::to_string(i) : "";
        if (fasta) input += ">" + name + "\n";
        input += typed + "\n";
        expected += referenceRow("50", "250", false, name, typed);
      }
      velorn::testing::WriteBytes(dir / "in", input);
      EXPECT_TRUE(runOligo(options, dir / "in", dir / "out") == expected)
          << count << (fasta ? " records" : " lines");
    }
  }
}

}  // namespace
}  // namespace velorn::cli
