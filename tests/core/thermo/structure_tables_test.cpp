// The parameter tables of the secondary-structure search, entry by entry
// against the papers, and the generated file against its generator.
#include "core/thermo/structure_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "temp_dir.h"

namespace velorn::thermo::tables {
namespace {

int Code(char base) {
  return static_cast<int>(std::strchr("ACGT", base) - "ACGT");
}

// A nearest-neighbour entry 5'-ab-3'/3'-cd-5' written "ab/cd", with its
// enthalpy (kcal/mol) and entropy (cal/(K mol)) as the paper prints them.
struct PaperStack {
  const char* stack;
  double h, s;
};

// Watson-Crick stacks: SantaLucia & Hicks 2004, Table 1 (the unified values
// of SantaLucia 1998).
const PaperStack kWatsonCrick[] = {
    {"AA/TT", -7.9, -22.2}, {"AT/TA", -7.2, -20.4}, {"TA/AT", -7.2, -21.3}, {"CA/GT", -8.5, -22.7},
    {"GT/CA", -8.4, -22.4}, {"CT/GA", -7.8, -21.0}, {"GA/CT", -8.2, -22.2}, {"CG/GC", -10.6, -27.2},
    {"GC/CG", -9.8, -24.4}, {"GG/CC", -8.0, -19.9},
};

// Stacks with one internal mismatch (and the tandem G.T pairs).
const PaperStack kMismatches[] = {
    // G.T: Allawi & SantaLucia 1997, Biochemistry 36:10581, Table 5.
    {"AG/TT", 1.0, 0.9},
    {"AT/TG", -2.5, -8.3},
    {"CG/GT", -4.1, -11.7},
    {"CT/GG", -2.8, -8.0},
    {"GG/CT", 3.3, 10.4},
    {"GG/TT", 5.8, 16.3},
    {"GT/CG", -4.4, -12.3},
    {"GT/TG", 4.1, 9.5},
    {"TG/AT", -0.1, -1.7},
    {"TG/GT", -1.4, -6.2},
    {"TT/AG", -1.3, -5.3},
    // A.C: Allawi & SantaLucia 1998, Biochemistry 37:9435, Table 4.
    {"AA/TC", 2.3, 4.6},
    {"AC/TA", 5.3, 14.6},
    {"CA/GC", 1.9, 3.7},
    {"CC/GA", 0.6, -0.6},
    {"GA/CC", 5.2, 14.2},
    {"GC/CA", -0.7, -3.8},
    {"TA/AC", 3.4, 8.0},
    {"TC/AA", 7.6, 20.2},
    // C.T: Allawi & SantaLucia 1998, Nucleic Acids Res. 26:2694, Table 4.
    {"AC/TT", 0.7, 0.2},
    {"AT/TC", -1.2, -6.2},
    {"CC/GT", -0.8, -4.5},
    {"CT/GC", -1.5, -6.1},
    {"GC/CT", 2.3, 5.4},
    {"GT/CC", 5.2, 13.5},
    {"TC/AT", 1.2, 0.7},
    {"TT/AC", 1.0, 0.7},
    // G.A: Allawi & SantaLucia 1998, Biochemistry 37:2170, Table 4.
    {"AA/TG", -0.6, -2.3},
    {"AG/TA", -0.7, -2.3},
    {"CA/GG", -0.7, -2.3},
    {"CG/GA", -4.0, -13.2},
    {"GA/CG", -0.6, -1.0},
    {"GG/CA", 0.5, 3.2},
    {"TA/AG", 0.7, 0.7},
    {"TG/AA", 3.0, 7.4},
    // A.A, C.C, G.G, T.T: Peyret et al. 1999, Biochemistry 38:3468, Table 5.
    // TA/AA and AC/TC are two of the three entries Debian's primer3 files
    // hold otherwise (infinite, -0.01; AC/TC twice, once from each strand).
    {"AA/TA", 1.2, 1.7},
    {"CA/GA", -0.9, -4.2},
    {"GA/CA", -2.9, -9.8},
    {"TA/AA", 4.7, 12.9},
    {"AC/TC", 0.0, -4.4},
    {"CC/GC", -1.5, -7.2},
    {"GC/CC", 3.6, 8.9},
    {"TC/AC", 6.1, 16.4},
    {"AG/TG", -3.1, -9.5},
    {"CG/GG", -4.9, -15.3},
    {"GG/CG", -6.0, -15.8},
    {"TG/AG", 1.6, 3.6},
    {"AT/TT", -2.7, -10.8},
    {"CT/GT", -5.0, -15.8},
    {"GT/CT", -2.2, -8.4},
    {"TT/AT", 0.2, -1.5},
};

// [a][b][c][d] of "ab/cd" and of the same stack read from the other strand,
// 5'-dc-3'/3'-ba-5'.
using Index = std::array<int, 4>;
std::pair<Index, Index> Indices(const char* stack) {
  const Index forward{Code(stack[0]), Code(stack[1]), Code(stack[3]), Code(stack[4])};
  return {forward, Index{forward[3], forward[2], forward[1], forward[0]}};
}

double At(const double (&table)[4][4][4][4], const Index& i) {
  return table[i[0]][i[1]][i[2]][i[3]];
}

TEST(StructureTables, WatsonCrickStacksAreThePapers) {
  int finite = 0;
  for (int x = 0; x < 256; ++x)
    finite += std::isfinite(kStackH[x >> 6][(x >> 4) & 3][(x >> 2) & 3][x & 3]);
  EXPECT_EQ(finite, 16);  // ten stacks, six of them seen from both strands
  for (const PaperStack& p : kWatsonCrick) {
    SCOPED_TRACE(p.stack);
    const auto [forward, backward] = Indices(p.stack);
    for (const Index& i : {forward, backward}) {
      EXPECT_DOUBLE_EQ(At(kStackH, i), p.h * 1000);
      EXPECT_DOUBLE_EQ(At(kStackS, i), p.s);
    }
  }
}

TEST(StructureTables, EveryInternalMismatchIsThePapers) {
  std::map<int, const PaperStack*> expected;
  for (const PaperStack& p : kMismatches) {
    const auto [forward, backward] = Indices(p.stack);
    for (const Index& i : {forward, backward})
      expected[((i[0] * 4 + i[1]) * 4 + i[2]) * 4 + i[3]] = &p;
  }
  int checked = 0;
  for (int x = 0; x < 256; ++x) {
    const Index i{x >> 6, (x >> 4) & 3, (x >> 2) & 3, x & 3};
    const std::string name = {"ACGT"[i[0]], "ACGT"[i[1]], '/', "ACGT"[i[2]], "ACGT"[i[3]]};
    SCOPED_TRACE(name);
    const auto it = expected.find(x);
    if (it == expected.end()) {
      // Two Watson-Crick pairs (a plain stack) or two mismatches: not allowed.
      EXPECT_FALSE(std::isfinite(At(kMismatchStackH, i)));
      continue;
    }
    ++checked;
    EXPECT_DOUBLE_EQ(At(kMismatchStackH, i), it->second->h * 1000) << it->second->stack;
    EXPECT_DOUBLE_EQ(At(kMismatchStackS, i), it->second->s) << it->second->stack;
  }
  EXPECT_EQ(checked, 100);  // 96 single mismatches, 4 tandem G.T
}

// Loop free energies at 37 C (kcal/mol) where SantaLucia & Hicks 2004, Table
// 4, prints them; the model's loops are entropic (dH 0), so dS = -dG/310.15.
struct LoopRow {
  int size;
  double internal, bulge, hairpin;  // 0: not in the table
};
const LoopRow kLoops[] = {
    {1, 0, 4.0, 0},      {2, 0, 2.9, 0},      {3, 3.2, 3.1, 3.5},  {4, 3.6, 3.2, 3.5},
    {5, 4.0, 3.3, 3.3},  {6, 4.4, 3.5, 4.0},  {7, 4.6, 3.7, 4.2},  {8, 4.8, 3.9, 4.3},
    {9, 4.9, 4.1, 4.5},  {10, 4.9, 4.3, 4.6}, {12, 5.2, 4.5, 5.0}, {14, 5.4, 4.8, 5.1},
    {16, 5.6, 5.0, 5.3}, {18, 5.8, 5.2, 5.5}, {20, 5.9, 5.3, 5.7}, {25, 6.3, 5.6, 6.1},
    {30, 6.6, 5.9, 6.3},
};

TEST(StructureTables, LoopsAreThePapersFreeEnergies) {
  for (const LoopRow& row : kLoops) {
    SCOPED_TRACE(row.size);
    for (auto [dg, h, s] : {std::tuple{row.internal, kInternalLoopH, kInternalLoopS},
                            std::tuple{row.bulge, kBulgeLoopH, kBulgeLoopS},
                            std::tuple{row.hairpin, kHairpinLoopH, kHairpinLoopS}}) {
      if (dg == 0) {
        EXPECT_FALSE(std::isfinite(h[row.size]));
        continue;
      }
      EXPECT_EQ(h[row.size], 0.0);
      EXPECT_NEAR(-310.15 * s[row.size] / 1000.0, dg, 0.005);
    }
  }
  // Internal loops and bulges longer than three cost no less for each added
  // base, also at the sizes between the printed ones (the paper's
  // logarithmic extrapolation).
  for (const double* s : {kInternalLoopS, kBulgeLoopS}) {
    for (int n = 4; n < kMaxLoop; ++n) EXPECT_LE(s[n + 1], s[n]) << n;
  }
}

// Dangling ends (kcal/mol, cal/(K mol)): Bommarito et al. 2000, Nucleic Acids
// Res. 28:1929, Table 1. 3' ends: 5'-aX-3'/3'-c-5', by a.c pair, X = A C G T;
// 5' ends: 5'-a-3'/3'-cX-5'.
struct DangleRow {
  const char* pair;  // "AT": a = A, c = T
  double h[4], s[4];
};
const DangleRow kDangle3[] = {
    {"AT", {-0.5, 4.7, -4.1, -3.8}, {-1.1, 14.2, -13.1, -12.6}},
    {"CG", {-5.9, -2.6, -3.2, -5.2}, {-16.5, -7.4, -10.4, -15.0}},
    {"GC", {-2.1, -0.2, -3.9, -4.4}, {-3.9, -0.1, -11.2, -13.1}},
    {"TA", {-0.7, 4.4, -1.6, 2.9}, {-0.8, 14.9, -3.6, 10.4}},
};
const DangleRow kDangle5[] = {
    {"AT", {-2.9, -4.1, -4.2, -0.2}, {-7.6, -13.0, -15.0, -0.5}},
    {"CG", {-3.7, -4.0, -3.9, -4.9}, {-10.0, -11.9, -10.9, -13.8}},
    {"GC", {-6.3, -4.4, -5.1, -4.0}, {-17.1, -12.6, -14.0, -10.9}},
    {"TA", {0.2, 0.6, -1.1, -6.9}, {2.3, 3.3, -1.6, -20.0}},
};

TEST(StructureTables, DanglingEndsAreThePapers) {
  for (auto [rows, h, s] : {std::tuple{kDangle3, &kDangle3H, &kDangle3S},
                            std::tuple{kDangle5, &kDangle5H, &kDangle5S}}) {
    for (int r = 0; r < 4; ++r) {
      const DangleRow& row = rows[r];
      SCOPED_TRACE(row.pair);
      const int a = Code(row.pair[0]), c = Code(row.pair[1]);
      for (int x = 0; x < 4; ++x) {
        EXPECT_DOUBLE_EQ((*h)[a][c][x], row.h[x] * 1000) << "ACGT"[x];
        EXPECT_DOUBLE_EQ((*s)[a][c][x], row.s[x]) << "ACGT"[x];
      }
    }
  }
}

// Special hairpin loops: one row of each bonus kind, as printed in the table
// of SantaLucia & Hicks 2004 (bonuses in kcal/mol).
TEST(StructureTables, SpecialHairpinLoops) {
  const auto find = [](const SpecialLoop* loops, std::size_t count, const char* bases) {
    for (std::size_t k = 0; k < count; ++k)
      if (std::strcmp(loops[k].bases, bases) == 0) return &loops[k];
    return static_cast<const SpecialLoop*>(nullptr);
  };
  EXPECT_EQ(kTriloopCount, 16u);
  EXPECT_EQ(kTetraloopCount, 77u);
  const SpecialLoop* triloop = find(kTriloops, kTriloopCount, "CGAAG");
  ASSERT_NE(triloop, nullptr);
  EXPECT_EQ(triloop->h, -2000.0);
  EXPECT_EQ(triloop->s, 0.0);
  const SpecialLoop* tetraloop = find(kTetraloops, kTetraloopCount, "CGAAAG");
  ASSERT_NE(tetraloop, nullptr);
  EXPECT_EQ(tetraloop->h, -1100.0);
  const SpecialLoop* withEntropy = find(kTetraloops, kTetraloopCount, "GAAAAC");
  ASSERT_NE(withEntropy, nullptr);
  EXPECT_EQ(withEntropy->h, 500.0);
  EXPECT_EQ(withEntropy->s, -3.23);
}

// A checksum over every entry of every table, so that no entry changes
// unnoticed where the generator cannot be run. After a deliberate change of a
// table, set it to the value this test prints.
std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t k = 0; k < size; ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
  return hash;
}

TEST(StructureTables, ChecksumOfEveryEntry) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const void* table :
       {static_cast<const void*>(kStackH), static_cast<const void*>(kStackS),
        static_cast<const void*>(kMismatchStackH), static_cast<const void*>(kMismatchStackS),
        static_cast<const void*>(kTerminalMismatchH), static_cast<const void*>(kTerminalMismatchS),
        static_cast<const void*>(kLoopMismatchH), static_cast<const void*>(kLoopMismatchS)})
    hash = Fnv(hash, table, sizeof(double) * 256);
  for (const void* table :
       {static_cast<const void*>(kDangle3H), static_cast<const void*>(kDangle3S),
        static_cast<const void*>(kDangle5H), static_cast<const void*>(kDangle5S)})
    hash = Fnv(hash, table, sizeof(double) * 64);
  for (const double* table :
       {kInternalLoopH, kInternalLoopS, kBulgeLoopH, kBulgeLoopS, kHairpinLoopH, kHairpinLoopS})
    hash = Fnv(hash, table, sizeof(double) * 31);
  for (auto [loops, count] :
       {std::pair<const SpecialLoop*, std::size_t>{kTriloops, kTriloopCount},
        std::pair<const SpecialLoop*, std::size_t>{kTetraloops, kTetraloopCount}}) {
    for (std::size_t k = 0; k < count; ++k) {
      hash = Fnv(hash, loops[k].bases, std::strlen(loops[k].bases));
      hash = Fnv(hash, &loops[k].h, sizeof(double));
      hash = Fnv(hash, &loops[k].s, sizeof(double));
    }
  }
  EXPECT_EQ(hash, 0xb1b80a732e7a5348ull) << "checksum 0x" << std::hex << hash;
}

// The committed tables are what tools/make_structure_tables.py writes from
// Debian's parameter files (with the papers' corrections), after clang-format.
TEST(StructureTables, RegeneratedFromTheirSource) {
  const std::filesystem::path source = VELORN_SOURCE_DIR;
  if (!std::filesystem::is_directory("/etc/primer3_config") ||
      std::system("command -v python3 > /dev/null && command -v clang-format > /dev/null") != 0) {
    if (std::getenv("VELORN_REQUIRE_PEERS")) FAIL() << "primer3's parameter files are required";
    GTEST_SKIP() << "needs /etc/primer3_config (Debian's primer3), python3 and clang-format";
  }
  velorn::testing::TempDir dir;
  const std::filesystem::path generated = dir / "structure_tables.cpp";
  const std::string command =
      "python3 " + (source / "tools/make_structure_tables.py").string() +
      " /etc/primer3_config | clang-format --style=file:" + (source / ".clang-format").string() +
      " --assume-filename=structure_tables.cpp > " + generated.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EQ(read(generated), read(source / "core/thermo/structure_tables.cpp"));
}

}  // namespace
}  // namespace velorn::thermo::tables
