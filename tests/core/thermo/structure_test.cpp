#include "core/thermo/structure.h"

#include <gtest/gtest.h>

#include "core/thermo/structure_bounds.h"

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace velorn::thermo {
namespace {

Conditions At(double mv, double dv, double dntp, double dna, double temperature) {
  Conditions c;
  c.monovalent = mv;
  c.divalent = dv;
  c.dntp = dntp;
  c.dna = dna;
  c.temperature = temperature;
  return c;
}

const Conditions kDefaults;  // 50 mM, 1.5 mM Mg, 0.6 mM dNTP, 50 nM, 37 C
const Conditions kCoolHighMg = At(20, 10, 0, 250, 25);
const Conditions kWarmLowSalt = At(10, 3, 0, 1000, 60);

// Expected values printed by primer3's ntthal with the same -mv -dv -n -d -t
// (dG in kcal/mol, Tm in C), given the papers' three internal-mismatch
// enthalpies and the tetraloop entropies in cal/(K mol) (-path to a copy of
// its parameter files holding them, see structure_peer_test.cpp);
// found=false where it finds no structure.
struct Case {
  const char* shows;
  const char* first;
  const char* second;  // nullptr: hairpin of `first`
  DimerMode mode;
  Conditions conditions;
  bool found;
  double dg, tm;
};

const Case kCases[] = {
    {"stem of five with a loop of five", "GGGGCAAAAAGCCCC", nullptr, DimerMode::any, kDefaults,
     true, -4.78, 81.48},
    {"favourable 5' dangling end, no divalent ions", "AGGGGCAAAAAGCCCC", nullptr, DimerMode::any,
     At(50, 0, 0, 50, 37), true, -4.97, 78.86},
    {"destabilising 3' dangling end raises the Tm and is taken", "CTGGGCAAAAAGCCCAC", nullptr,
     DimerMode::any, kDefaults, true, -3.85, 79.85},
    {"tetraloop with an entropy bonus, in cal/(K mol) as published (stock ntthal: -0.46/43.60)",
     "GGGACTTGTCCC", nullptr, DimerMode::any, kDefaults, true, -3.37, 75.90},
    {"loop of five", "GGAGGAAAACTCC", nullptr, DimerMode::any, kDefaults, true, -1.78, 57.60},
    {"two-pair stem", "TCGAAGCCCGTGAA", nullptr, DimerMode::any, kDefaults, true, -0.20, 39.75},
    {"no pairs at all", "ACACACACACACA", nullptr, DimerMode::any, kDefaults, false, 0, 0},
    // A bulge to the triloop T5-A9 outranks the stack T4T5/A12A11 by its Tm
    // (positive dH and dS) and then loses to the loop of seven.
    {"A-T pair keeps a loop of seven over stack and triloop", "GGGTTCAAACAACCC", nullptr,
     DimerMode::any, kDefaults, true, -1.31, 51.46},
    {"the same after an A-T pair in a longer tail", "GGATCGAACCTTGTTCGAGC", nullptr, DimerMode::any,
     kDefaults, true, -1.40, 51.03},
    {"loop of eight over a mismatch and a triloop", "TACCAGGTTCCAAAGCCTGCCG", nullptr,
     DimerMode::any, kDefaults, true, -1.18, 48.07},
    {"no structure: nothing favourable at 37 C once the salt term is left out",
     "AACGTGGTAATTGCTTCTATCACT", nullptr, DimerMode::any, kDefaults, false, 0, 0},
    {"found although dG with the salt term is positive", "CCTTTAGGTCTTCTACTTAACTA", nullptr,
     DimerMode::any, kDefaults, true, 0.61, 30.04},
    {"tetraloop with an entropy bonus in a longer tail (stock ntthal: 0.36/32.21)",
     "ATTGCAAAAGCAACACACACACA", nullptr, DimerMode::any, kDefaults, true, -0.62, 53.62},
    {"two stems, the base between them dangles on the second", "CAGGAAAAACCTGTGTCCAAAAAGGAC",
     nullptr, DimerMode::any, kDefaults, true, -3.95, 56.73},
    {"first stem kept, the second would lower the Tm and cannot stand alone",
     "CAGGAAAAACCTGAGTCCAAAAAGGAC", nullptr, DimerMode::any, kDefaults, true, -2.57, 62.01},
    {"loop of seven over a mismatch and a triloop unfavourable at any temperature",
     "AGACCGGTACAGTCTCTAAACTAG", nullptr, DimerMode::any, kCoolHighMg, true, -1.31, 45.41},
    {"hairpin loop of 35 takes the entropy of 30", "GCAGGCACACACACACACACACACACACACACACACACACCCTGC",
     nullptr, DimerMode::any, kDefaults, true, -0.50, 41.14},
    {"two stems, the first closing a tetraloop with an entropy bonus (stock ntthal: -2.25/50.35)",
     "TGGCAAAAGCCAAAAAAAAAAGTCCAAAAAGGAC", nullptr, DimerMode::any, kDefaults, true, -3.84, 57.83},
    {"hairpin unfavourable at 60 C", "AGGAGGGAGAATTCTC", nullptr, DimerMode::any, kWarmLowSalt,
     false, 0, 0},
    {"perfect 15-bp duplex", "GGGAAACCCTTTGGG", "CCCAAAGGGTTTCCC", DimerMode::any, kDefaults, true,
     -15.68, 49.85},
    {"5' overhang dangles", "AAAAAGGGAAACCCTTTGGG", "CCCAAAGGGTTTCCC", DimerMode::any, kDefaults,
     true, -16.28, 51.16},
    {"two pairs flanked by dangling ends on both sides", "GCACCAGCCTTC", "GCACCAGCCTTC",
     DimerMode::any, kDefaults, true, -1.86, -54.92},
    {"self-dimer: short helix beats a longer one through a loop", "TGTTGGTGCTGGTAGC",
     "TGTTGGTGCTGGTAGC", DimerMode::any, kDefaults, true, -2.88, -33.00},
    {"3' end of the first strand anchored", "GGGAAACCCTTTGGGAA", "CCCAAAGGGTTTCCC", DimerMode::end1,
     kDefaults, true, -3.75, -18.03},
    {"3' end of the second strand anchored", "GGGAAACCCTTTGGGAA", "CCCAAAGGGTTTCCC",
     DimerMode::end2, kDefaults, true, -16.57, 52.24},
    {"terminal mismatch chosen by Tm over two dangling ends", "TAAGGTACCCCTCCTGTCTAA",
     "CACGGATTCAGGCGT", DimerMode::any, kCoolHighMg, true, -5.26, -7.48},
    {"bulge of two extends the helix", "GTTTACCAATTCGAACGAATTGTGCGCCC",
     "ATGCAGTCTCCGTCTTCGAATTGGTGGGGTAGATAGT", DimerMode::any, kWarmLowSalt, true, -4.76, 43.55},
    {"dangling end unfavourable at 37 C is left off, also at 25 C", "GGGAAACCCTTTGGGAG",
     "TCCCAAAGGGTTTCCC", DimerMode::any, kCoolHighMg, true, -22.13, 59.59},
    {"self-complementary self-dimer: one strand species, R ln(C)", "GCATACGTATGC", "GCATACGTATGC",
     DimerMode::end2, kDefaults, true, -11.15, 39.66},
    {"no pairs between poly-A strands", "AAAA", "AAAA", DimerMode::any, kDefaults, false, 0, 0},
    // One row of each special loop class: a wrong entry of its table moves
    // the figures.
    {"triloop bonus (C GAA G)", "GGGACGAAGTCCC", nullptr, DimerMode::any, kDefaults, true, -4.31,
     81.08},
    {"tetraloop bonus without an entropy term (C GAAA G)", "GGGCGAAAGCCC", nullptr, DimerMode::any,
     kDefaults, true, -4.27, 83.25},
    {"1x1 loops in a hairpin stem", "GGAGCTGTATAAACAGATCC", nullptr, DimerMode::any, kDefaults,
     true, -3.63, 64.44},
    {"1x1 G.T mismatch", "GTCAGTGACTGAACGTTGCAG", "CTGCAACGTTCATTCACTGAC", DimerMode::any,
     kDefaults, true, -18.80, 53.20},
    {"1x1 A.G mismatch", "GTCAGTGACTGAACGTTGCAG", "CTGCAACGTTCAGGCACTGAC", DimerMode::any,
     kDefaults, true, -20.92, 58.14},
    // The papers' entries where Debian's primer3 files differ (stock ntthal:
    // -14.22/46.34, -17.45/50.24, -16.43/48.86).
    {"A.A mismatch 5'-TA-3'/3'-AA-5' (+4.7 kcal/mol, not forbidden)", "ATTAGGAACCCACTCCCAAGATAAC",
     "GTTATCTAGGGAGTGGGTTTCTGAT", DimerMode::any, kDefaults, true, -16.83, 50.34},
    {"C.C mismatch after A-T and before T-A, AC/TC read from both strands (0, not -0.01)",
     "GTCAGTGACTGAACGTTGCAG", "CTGCAACGTTCACTCACTGAC", DimerMode::any, kDefaults, true, -17.43,
     50.20},
    {"C.C mismatch after A-T only, AC/TC once", "CATTGCAACGGTCAGTCCAG", "CTGGACTGACCCTTGCAATG",
     DimerMode::any, kDefaults, true, -16.42, 48.84},
};

TEST(Structure, MatchesThePeerOnDesignedCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shows);
    const Structure s =
        c.second ? Dimer(c.first, c.second, c.conditions, c.mode) : Hairpin(c.first, c.conditions);
    ASSERT_EQ(s.found, c.found);
    if (!c.found) {
      EXPECT_TRUE(s.drawing.empty());
      EXPECT_EQ(StructureOneLine(s), "");
      continue;
    }
    EXPECT_NEAR(s.dg, c.dg, 0.005 + 1e-9);
    EXPECT_NEAR(s.tm, c.tm, 0.005 + 1e-9);
    // The reported dG is dH - T dS at the chosen temperature.
    EXPECT_NEAR(s.dg, s.dh - (c.conditions.temperature + 273.15) * s.ds / 1000.0, 1e-9);
  }
}

TEST(Structure, TemperatureChangesOnlyTheReportedFreeEnergy) {
  // The same structure is found at any temperature; only dG follows it.
  Conditions cold = kDefaults, hot = kDefaults;
  cold.temperature = 20;
  hot.temperature = 70;
  const Structure a = Dimer("TAAGGTACCCCTCCTGTCTAA", "CACGGATTCAGGCGT", cold);
  const Structure b = Dimer("TAAGGTACCCCTCCTGTCTAA", "CACGGATTCAGGCGT", hot);
  ASSERT_TRUE(a.found && b.found);
  EXPECT_EQ(a.drawing, b.drawing);
  EXPECT_DOUBLE_EQ(a.tm, b.tm);
  EXPECT_GT(b.dg, a.dg);
}

TEST(Structure, SaltAndStrandConcentrationMoveTheTm) {
  Conditions more = kDefaults;
  more.monovalent = 200;
  const Structure base = Dimer("GGGAAACCCTTTGGG", "CCCAAAGGGTTTCCC", kDefaults);
  EXPECT_GT(Dimer("GGGAAACCCTTTGGG", "CCCAAAGGGTTTCCC", more).tm, base.tm);
  Conditions dilute = kDefaults;
  dilute.dna = 5;
  EXPECT_LT(Dimer("GGGAAACCCTTTGGG", "CCCAAAGGGTTTCCC", dilute).tm, base.tm);
  // A hairpin is unimolecular: the strand concentration does not matter.
  EXPECT_DOUBLE_EQ(Hairpin("GGGGCAAAAAGCCCC", dilute).tm, Hairpin("GGGGCAAAAAGCCCC", kDefaults).tm);
}

TEST(Structure, DrawsTheAlignment) {
  const Structure dimer = Dimer("AAAAAGGGAAACCCTTTGGG", "CCCAAAGGGTTTCCC", kDefaults);
  ASSERT_EQ(dimer.drawing.size(), 4u);
  EXPECT_EQ(dimer.drawing[0], "AAAAA               ");
  EXPECT_EQ(dimer.drawing[1], "     GGGAAACCCTTTGGG");
  EXPECT_EQ(dimer.drawing[2], "     CCCTTTGGGAAACCC");
  EXPECT_EQ(dimer.drawing[3], "                    ");
  EXPECT_EQ(StructureOneLine(dimer), "5'-aaaaaGGGAAACCCTTTGGG-3' / 3'-.....CCCTTTGGGAAACCC-5'");

  // Hairpin: 5' tail and stem on top, 3' part below written 3' to 5', loop
  // at the right.
  const Structure hairpin = Hairpin("TTTTGGGGCAAAAAGCCCC", kDefaults);
  ASSERT_EQ(hairpin.drawing.size(), 4u);
  EXPECT_EQ(hairpin.drawing[0], "TTTT     AAA");
  EXPECT_EQ(hairpin.drawing[1], "    GGGGC   ");
  EXPECT_EQ(hairpin.drawing[2], "    CCCCG   ");
  EXPECT_EQ(hairpin.drawing[3], "         AA ");
  EXPECT_EQ(StructureOneLine(hairpin), "5'-ttttGGGGCaaa-3' / 3'-....CCCCGaa.-5'");

  // Every stem the figures count is drawn, each as a hairpin of its own, the
  // base between them in front of the second, the 3' tail below it.
  const Structure twoStems = Hairpin("GCTTTTGCGCGTGGAGACGA", kDefaults);
  ASSERT_EQ(twoStems.pairs.size(), 5u);
  EXPECT_EQ(twoStems.drawing,
            (std::vector<std::string>{"  TT G   GG", "GC    CGT  ", "CG    GCA  ", "  TT A   GA"}));
  for (const char* sequence : {"GCTTTTGCGCGTGGAGACGA", "CAGGAAAAACCTGTGTCCAAAAAGGAC",
                               "TGGCAAAAGCCAAAAAAAAAAGTCCAAAAAGGAC", "TTTTGGGGCAAAAAGCCCC"}) {
    SCOPED_TRACE(sequence);
    const Structure h = Hairpin(sequence, kDefaults);
    std::size_t paired = 0, letters = 0;
    for (std::size_t k = 0; k < h.drawing[0].size(); ++k) {
      paired += h.drawing[1][k] != ' ';
      for (const std::string& line : h.drawing) letters += line[k] != ' ';
    }
    EXPECT_EQ(paired, h.pairs.size());
    EXPECT_EQ(letters, std::string(sequence).size());
  }

  // Internal loops and bulges keep both strands in step.
  const Structure looped =
      Dimer("TTTTCTCCATGCTATCTGCGTTCATGGA", "TACCTGGACGGAGATGGTTCGGCGAGATG", kCoolHighMg);
  ASSERT_TRUE(looped.found);
  for (const std::string& line : looped.drawing) EXPECT_EQ(line.size(), looped.drawing[0].size());
  std::string first, second;
  for (std::size_t k = 0; k < looped.drawing[0].size(); ++k) {
    for (int row : {0, 1})
      if (looped.drawing[row][k] != ' ') first.push_back(looped.drawing[row][k]);
    for (int row : {2, 3})
      if (looped.drawing[row][k] != ' ') second.push_back(looped.drawing[row][k]);
  }
  EXPECT_EQ(first, "TTTTCTCCATGCTATCTGCGTTCATGGA");
  EXPECT_EQ(second, "GTAGAGCGGCTTGGTAGAGGCAGGTCCAT");  // the second strand, 3' to 5'
}

TEST(Structure, LongestAllowedSequenceAndBeyond) {
  const std::string sixty(60, 'G'), complement(60, 'C');
  EXPECT_TRUE(Dimer(sixty, complement, kDefaults).found);
  // Longer than 60 only as a template for a sequence of at most 60.
  EXPECT_TRUE(Dimer(sixty + "G", complement, kDefaults).found);
  EXPECT_FALSE(Dimer(sixty + "G", complement + "C", kDefaults).found);
  EXPECT_TRUE(Dimer(std::string(kMaxTemplateLength, 'A'), "TTTTTTTTTTTTTTTTTTTT", kDefaults).found);
  EXPECT_FALSE(
      Dimer(std::string(kMaxTemplateLength + 1, 'A'), "TTTTTTTTTTTTTTTTTTTT", kDefaults).found);
  EXPECT_FALSE(Hairpin(std::string(30, 'G') + std::string(31, 'C'), kDefaults).found);
  EXPECT_FALSE(Hairpin("", kDefaults).found);
}

TEST(DimerMode, NamesRoundTrip) {
  for (DimerMode m : {DimerMode::any, DimerMode::end1, DimerMode::end2}) {
    DimerMode parsed = DimerMode::any;
    ASSERT_TRUE(ParseDimerMode(DimerModeName(m), parsed));
    EXPECT_EQ(parsed, m);
  }
  DimerMode untouched = DimerMode::end2;
  EXPECT_FALSE(ParseDimerMode("END1", untouched));
  EXPECT_FALSE(ParseDimerMode("", untouched));
  EXPECT_EQ(untouched, DimerMode::end2);
}

}  // namespace
}  // namespace velorn::thermo

namespace velorn::thermo {
namespace {

std::string RandomBases(std::mt19937& random, int length) {
  std::string s;
  for (int k = 0; k < length; ++k) s.push_back("ACGT"[random() % 4]);
  return s;
}

TEST(Structure, DimerReportsTheMoreStableOrder) {
  // Searched with the 22-mer first, the helix found is weaker (-2.04
  // kcal/mol, Tm -40.35) than with the 30-mer first (-2.25, -39.04, as
  // ntthal gives in either order); both orders report the stronger.
  const Conditions c = kDefaults;
  const Structure ab = Dimer("GTTCATTCAAATTATTCGTTTG", "TATGAGGTAATAGGAAGGCTCCCCGATCAG", c);
  const Structure ba = Dimer("TATGAGGTAATAGGAAGGCTCCCCGATCAG", "GTTCATTCAAATTATTCGTTTG", c);
  ASSERT_TRUE(ab.found && ba.found);
  EXPECT_NEAR(ab.dg, -2.25, 0.005);
  EXPECT_NEAR(ab.tm, -39.04, 0.005);
  EXPECT_NEAR(ab.tm, ba.tm, 1e-9);
  EXPECT_NEAR(ab.dg, ba.dg, 1e-9);
  // The drawing keeps the first sequence on top.
  std::string top;
  for (std::size_t k = 0; k < ab.drawing[0].size(); ++k)
    for (int row : {0, 1})
      if (ab.drawing[row][k] != ' ') top.push_back(ab.drawing[row][k]);
  EXPECT_EQ(top, "GTTCATTCAAATTATTCGTTTG");
  // Over random pairs the two orders give equal figures.
  std::mt19937 random(4);
  for (int k = 0; k < 2000; ++k) {
    const std::string a = RandomBases(random, 8 + random() % 33);
    const std::string b = RandomBases(random, 8 + random() % 33);
    for (StructureRank rank : {StructureRank::tm, StructureRank::dg}) {
      const Structure x = Dimer(a, b, c, DimerMode::any, rank);
      const Structure y = Dimer(b, a, c, DimerMode::any, rank);
      ASSERT_EQ(x.found, y.found) << a << ' ' << b;
      if (!x.found) continue;
      ASSERT_NEAR(x.tm, y.tm, 1e-6) << a << ' ' << b;
      ASSERT_NEAR(x.dg, y.dg, 1e-6) << a << ' ' << b;
    }
  }
}

TEST(Structure, SelfDimerGivesBothModesFromOneSearch) {
  std::mt19937 random(5);
  for (int k = 0; k < 300; ++k) {
    const std::string s = RandomBases(random, 8 + random() % 53);
    const SelfDimers both = SelfDimer(s, kDefaults);
    for (auto [mode, got] :
         {std::pair{DimerMode::any, &both.any}, std::pair{DimerMode::end1, &both.end}}) {
      const Structure one = Dimer(s, s, kDefaults, mode);
      ASSERT_EQ(got->found, one.found) << s;
      EXPECT_EQ(got->dg, one.dg) << s;
      EXPECT_EQ(got->tm, one.tm) << s;
      EXPECT_EQ(got->drawing, one.drawing) << s;
    }
  }
}

// The three dimers of a pair from its two searches, bit for bit those of
// three separate searches: both ranks, pairs that share a sequence, pairs
// where the other order of the "any" dimer wins, and one of a template.
TEST(Structure, PairDimerGivesTheThreeModesOfDimer) {
  std::mt19937 random(15);
  std::vector<std::pair<std::string, std::string>> cases;
  for (int k = 0; k < 400; ++k) {
    const std::string a = RandomBases(random, 8 + random() % 53);
    cases.emplace_back(a, k % 10 == 0 ? a : RandomBases(random, 8 + random() % 53));
  }
  cases.emplace_back("ATTAGGAACCCACTCCCAAGATAAC", "GTTATCTAGGGAGTGGGTTTCTGAT");
  cases.emplace_back(RandomBases(random, 25), RandomBases(random, 3000));
  for (const Conditions& c : {kDefaults, kCoolHighMg}) {
    for (StructureRank rank : {StructureRank::tm, StructureRank::dg}) {
      for (const auto& [a, b] : cases) {
        const PairDimers all = PairDimer(a, b, c, rank);
        for (auto [mode, got] :
             {std::pair{DimerMode::any, &all.any}, std::pair{DimerMode::end1, &all.end1},
              std::pair{DimerMode::end2, &all.end2}}) {
          const Structure one = Dimer(a, b, c, mode, rank);
          SCOPED_TRACE(a + " " + b + " mode " + std::to_string(static_cast<int>(mode)));
          ASSERT_EQ(got->found, one.found);
          EXPECT_EQ(got->dg, one.dg);
          EXPECT_EQ(got->tm, one.tm);
          EXPECT_EQ(got->dh, one.dh);
          EXPECT_EQ(got->ds, one.ds);
          EXPECT_EQ(got->pairs, one.pairs);
          EXPECT_EQ(got->drawing, one.drawing);
          EXPECT_EQ(std::tie(got->start1, got->end1, got->start2, got->end2),
                    std::tie(one.start1, one.end1, one.start2, one.end2));
        }
      }
    }
  }
}

TEST(Structure, HairpinSkipsAndOrderChangeNoResult) {
  // The hairpin search skips candidates that cannot win and takes the rest
  // in the order most likely to win first. Neither may change a bit of any
  // result, ties included: repeats, palindromes and two-letter sequences
  // make many candidates of equal Tm.
  std::mt19937 random(19);
  const char* const kAlphabets[] = {"ACGT", "GC", "AT"};
  const auto letters = [&](const char* alphabet, std::size_t count) {
    std::string s;
    const std::size_t size = std::char_traits<char>::length(alphabet);
    while (s.size() < count) s += alphabet[random() % size];
    return s;
  };
  const auto complement = [](char base) {
    return base == 'A' ? 'T' : base == 'C' ? 'G' : base == 'G' ? 'C' : 'A';
  };
  std::vector<std::string> sequences;
  for (int k = 0; k < 1000; ++k) {
    const std::size_t length = 1 + random() % 60;
    std::string s;
    switch (k % 5) {
      case 0:
        s = RandomBases(random, length);
        break;
      case 4: {  // random bases around a stem whose second arm has changes
        const std::string arm = letters("ACGT", 3 + random() % 10);
        s = letters("ACGT", random() % 8) + arm + letters("ACGT", 3 + random() % 12);
        for (auto base = arm.rbegin(); base != arm.rend(); ++base)
          s += random() % 6 == 0 ? "ACGT"[random() % 4] : complement(*base);
        s += letters("ACGT", length > s.size() ? length - s.size() : 0);
        break;
      }
      case 1:  // a repeated unit of 1..6 bases
        for (const std::string unit = letters("ACGT", 1 + random() % 6); s.size() < length;)
          s += unit;
        break;
      case 2: {  // a half and its reverse complement
        const std::string half = letters("ACGT", (length + 1) / 2);
        s = half;
        for (auto base = half.rbegin(); base != half.rend(); ++base) s += complement(*base);
        break;
      }
      default:
        s = letters(kAlphabets[1 + random() % 2], length);
    }
    s.resize(length);
    sequences.push_back(s);
  }
  int found = 0;
  for (const Conditions& c : {kDefaults, kWarmLowSalt}) {
    for (const StructureRank rank : {StructureRank::tm, StructureRank::dg}) {
      for (const std::string& s : sequences) {
        const Structure fast = Hairpin(s, c, rank);
        const Structure full = structure::HairpinByFullScan(s, c, rank);
        ASSERT_EQ(fast.found, full.found) << s;
        found += fast.found;
        EXPECT_EQ(fast.pairs, full.pairs) << s;
        EXPECT_EQ(fast.drawing, full.drawing) << s;
        // Figures summed in the same order are equal to the last bit.
        EXPECT_EQ(fast.dh, full.dh) << s;
        EXPECT_EQ(fast.ds, full.ds) << s;
        EXPECT_EQ(fast.dg, full.dg) << s;
        EXPECT_EQ(fast.tm, full.tm) << s;
      }
    }
  }
  EXPECT_GT(found, 1000);  // most of them fold
}

TEST(Structure, RankByFreeEnergyFindsNoHigherFreeEnergy) {
  // Under dg the structure of lowest dG at the temperature: never above the
  // one the Tm rule picks, whenever that one is favourable.
  std::mt19937 random(6);
  int lower = 0;
  for (const Conditions& c : {kDefaults, kCoolHighMg, kWarmLowSalt}) {
    for (int k = 0; k < 400; ++k) {
      const std::string a = RandomBases(random, 10 + random() % 40);
      const std::string b = RandomBases(random, 10 + random() % 40);
      const Structure pairs[][2] = {
          {Hairpin(a, c), Hairpin(a, c, StructureRank::dg)},
          {Dimer(a, b, c), Dimer(a, b, c, DimerMode::any, StructureRank::dg)},
          {Dimer(a, a, c, DimerMode::end1), Dimer(a, a, c, DimerMode::end1, StructureRank::dg)}};
      for (const auto& [byTm, byDg] : pairs) {
        if (byDg.found) {
          EXPECT_LT(byDg.dg, 0) << a << ' ' << b;
          EXPECT_NEAR(byDg.dg, byDg.dh - (c.temperature + 273.15) * byDg.ds / 1000.0, 1e-9);
        }
        if (!byTm.found || byTm.dg >= 0) continue;
        ASSERT_TRUE(byDg.found) << a << ' ' << b;
        EXPECT_LE(byDg.dg, byTm.dg + 1e-9) << a << ' ' << b;
        lower += byDg.dg < byTm.dg - 0.005;
      }
    }
  }
  EXPECT_GT(lower, 0);  // the two rules differ somewhere
}

TEST(Structure, PositionsOfThePairedPart) {
  // A 20-mer's complement planted at 101..120 of a 300-base template.
  std::mt19937 random(7);
  std::string templateBases = RandomBases(random, 300);
  const std::string primer = "GGACTCAGTGGCATCTGAAC";
  std::string site(primer.rbegin(), primer.rend());
  for (char& b : site) b = b == 'A' ? 'T' : b == 'C' ? 'G' : b == 'G' ? 'C' : 'A';
  templateBases.replace(100, 20, site);
  const Structure d = Dimer(primer, templateBases, kDefaults);
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.start1, 1);
  EXPECT_EQ(d.end1, 20);
  EXPECT_EQ(d.start2, 101);
  EXPECT_EQ(d.end2, 120);
  // The same positions with the template first, and under end2.
  const Structure swapped = Dimer(templateBases, primer, kDefaults);
  EXPECT_EQ(std::tie(swapped.start1, swapped.end1, swapped.start2, swapped.end2),
            std::make_tuple(101, 120, 1, 20));
  const Structure anchored = Dimer(templateBases, primer, kDefaults, DimerMode::end2);
  EXPECT_EQ(std::tie(anchored.start1, anchored.end1, anchored.start2, anchored.end2),
            std::make_tuple(101, 120, 1, 20));
  const Structure hairpin = Hairpin("TTTTGGGGCAAAAAGCCCC", kDefaults);
  EXPECT_EQ(std::tie(hairpin.start1, hairpin.end1), std::make_tuple(5, 19));
  EXPECT_EQ(Dimer("AAAA", "AAAA", kDefaults).start1, 0);
}

TEST(Structure, FormsOnlyAboveZeroCelsius) {
  EXPECT_TRUE(Forms(Hairpin("GGGGCAAAAAGCCCC", kDefaults)));
  const Structure weak = Dimer("GCACCAGCCTTC", "GCACCAGCCTTC", kDefaults);
  ASSERT_TRUE(weak.found);
  EXPECT_LT(weak.tm, 0);
  EXPECT_FALSE(Forms(weak));
  EXPECT_FALSE(Forms(Structure{}));
}

}  // namespace
}  // namespace velorn::thermo
