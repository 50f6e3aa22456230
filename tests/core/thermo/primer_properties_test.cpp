// Primer properties besides the Tm: 3' end stability (the paper's dG37 and
// primer3's figure), runs and repeats, the fraction bound and the 90 %-bound
// temperature, and the nearest-neighbour extinction coefficient with the
// amounts per OD260.

#include "core/thermo/primer_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/thermo/duplex.h"
#include "files.h"

namespace velorn::thermo {
namespace {

TEST(EndStability, WorkedFromTheTableAndLikePrimer3) {
  struct Case {
    const char* bases;
    double expected;  // kcal/mol, summed by hand from SantaLucia 1998 Table 2: the dG to form
  };
  const std::vector<Case> cases = {
      // GA -1.30, AG -1.28, GT -1.44, TC -1.30, two G.C ends +0.98 each
      {"GAAGGTGAAGGTCGGAGTC", -3.36},
      // only the last five count: CC -1.84 x4, two G.C ends
      {"AAAAAAACCCCC", -5.40},
      // TA -0.58, AT -0.88, TA, AT, two A.T ends +1.03 each
      {"GGGGTATAT", -0.86},
      {"AC", -1.44 + 0.98 + 1.03},
  };
  // EndStability is the dG to melt it: the sign changed.
  for (const Case& c : cases) {
    EXPECT_NEAR(-c.expected, EndStability(c.bases), 1e-9) << c.bases;
  }
  EXPECT_THROW(EndStability("A"), std::invalid_argument);
}

TEST(EndStability, EqualsPrimer3sEndStabilityWithTheSignChanged) {
  if (!velorn::testing::ProgramInstalled("primer3_core")) GTEST_SKIP() << "no primer3_core";
  for (const std::string bases :
       {"GAAGGTGAAGGTCGGAGTC", "GAAGATGGTGATGGGATTTC", "CCGGAATTCCGGATGACCATGATTACGCC",
        "TTGACAGCTAGCTCAGTCCT", "ACGTACGTACGTAAATTTAT", "GCGCGCATATGCGCGGGCCC"}) {
    const std::string output = velorn::testing::CaptureCommand(
        "printf 'SEQUENCE_ID=t\\nSEQUENCE_PRIMER=" + bases +
        "\\nPRIMER_TASK=check_primers\\nPRIMER_PICK_RIGHT_PRIMER=0\\n"
        "PRIMER_PICK_INTERNAL_OLIGO=0\\nPRIMER_MIN_SIZE=15\\nPRIMER_MAX_SIZE=35\\n"
        "PRIMER_MIN_TM=0\\nPRIMER_MAX_TM=100\\nPRIMER_MIN_GC=0\\nPRIMER_MAX_GC=100\\n"
        "PRIMER_MAX_POLY_X=100\\nPRIMER_MAX_SELF_ANY_TH=100\\nPRIMER_MAX_SELF_END_TH=100\\n"
        "PRIMER_MAX_HAIRPIN_TH=100\\nPRIMER_MAX_END_STABILITY=100\\n=\\n' | primer3_core");
    const std::string key = "PRIMER_LEFT_0_END_STABILITY=";
    const std::size_t at = output.find(key);
    ASSERT_NE(std::string::npos, at) << bases << "\n" << output;
    const double peer = std::stod(output.substr(at + key.size()));
    EXPECT_NEAR(peer, EndStability(bases), 0.005) << bases;
  }
}

TEST(RunsAndRepeats, Table) {
  struct Case {
    const char* bases;
    int run;
    int repeats;
  };
  const std::vector<Case> cases = {
      {"", 0, 0},           {"A", 1, 0},    {"ACGT", 1, 0},
      {"GAAAAAC", 5, 0},    {"AAAA", 4, 0}, {"ATATATAT", 1, 4},
      {"CGATATATCG", 1, 3}, {"GCGC", 1, 2}, {"TTTTTGTGTGTGAC", 5, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run, LongestRun(c.bases)) << c.bases;
    EXPECT_EQ(c.repeats, DinucleotideRepeats(c.bases)) << c.bases;
  }
}

// Random primers under random solutions, each table and salt correction.
struct BoundCase {
  std::string bases;
  Conditions conditions;
  NnTable table;
  SaltCorrection correction;
};

std::vector<BoundCase> boundCases() {
  std::mt19937 random(2021);
  std::uniform_int_distribution<int> length(8, 40), base(0, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<BoundCase> cases;
  const NnTable tables[] = {NnTable::santalucia1998, NnTable::santaluciaHicks2004};
  const SaltCorrection corrections[] = {SaltCorrection::santalucia, SaltCorrection::owczarzy,
                                        SaltCorrection::schildkraut};
  for (int i = 0; i < 300; ++i) {
    BoundCase c;
    const int n = length(random);
    for (int k = 0; k < n; ++k) c.bases.push_back("ACGT"[base(random)]);
    // Some self-complementary ones: the whole strand concentration pairs.
    if (i % 7 == 0) c.bases = "GACGTC" + std::string(i % 2 ? "AATT" : "") + "GACGTC";
    c.conditions.monovalent = 5 + 200 * unit(random);
    c.conditions.divalent = i % 3 == 0 ? 0 : 6 * unit(random);
    c.conditions.dntp = i % 3 == 1 ? 0 : 1.5 * unit(random);
    c.conditions.dna = std::pow(10, 4 * unit(random));  // 1 nM to 10 uM
    c.conditions.dmso = i % 4 == 0 ? 5 : 0;
    c.conditions.formamide = i % 5 == 0 ? 0.5 : 0;
    c.table = tables[i % 2];
    c.correction = corrections[(i / 2) % 3];
    cases.push_back(c);
  }
  return cases;
}

std::string describe(const BoundCase& c) {
  return c.bases + " " + std::string(NnTableName(c.table)) + " " +
         std::string(SaltCorrectionName(c.correction)) + " dna " +
         std::to_string(c.conditions.dna) + " nM";
}

TEST(BoundFraction, IsOneHalfAtTheTmOfEveryTableAndCorrectionAndIsCheckFigureWithSantaLucia) {
  for (const BoundCase& c : boundCases()) {
    SCOPED_TRACE(describe(c));
    ASSERT_TRUE(CheckConditions(c.conditions).empty());
    Conditions plain = c.conditions;
    plain.dmso = 0;
    plain.formamide = 0;
    const double tm = DuplexTm(c.bases, plain, c.table, c.correction).tm;
    EXPECT_NEAR(0.5, PrimerFractionBound(c.bases, c.conditions, c.table, c.correction, tm), 1e-9);
    // More is bound below the Tm, less above.
    EXPECT_GT(PrimerFractionBound(c.bases, c.conditions, c.table, c.correction, tm - 5), 0.5);
    EXPECT_LT(PrimerFractionBound(c.bases, c.conditions, c.table, c.correction, tm + 5), 0.5);
    // DMSO and formamide do not enter.
    EXPECT_EQ(PrimerFractionBound(c.bases, plain, c.table, c.correction, tm - 3),
              PrimerFractionBound(c.bases, c.conditions, c.table, c.correction, tm - 3));
    if (c.correction != SaltCorrection::santalucia) continue;
    // velorn-calc check's bound: FractionBound of the row's own duplex, bit for bit.
    const DuplexResult duplex = DuplexTm(c.bases, c.conditions, c.table);
    for (double celsius : {20.0, 45.5, 60.0, 72.25}) {
      EXPECT_EQ(FractionBound(duplex, IsSelfComplementary(c.bases), celsius, c.conditions),
                PrimerFractionBound(c.bases, c.conditions, c.table, c.correction, celsius))
          << celsius;
    }
  }
}

TEST(BoundFraction, TheTemperatureIsTheHighestAtWhichThatFractionIsBound) {
  for (const BoundCase& c : boundCases()) {
    SCOPED_TRACE(describe(c));
    Conditions plain = c.conditions;
    plain.dmso = 0;
    plain.formamide = 0;
    const double tm = DuplexTm(c.bases, plain, c.table, c.correction).tm;
    const auto bound = [&c](double celsius) {
      return PrimerFractionBound(c.bases, c.conditions, c.table, c.correction, celsius);
    };
    for (double fraction : {0.5, 0.9, 0.99}) {
      const std::optional<double> t =
          BoundFractionTemperature(c.bases, c.conditions, c.table, c.correction, fraction);
      ASSERT_TRUE(t.has_value()) << fraction;
      // At least that much bound there, never a rounding below; less just above.
      EXPECT_GE(bound(*t), fraction) << fraction;
      EXPECT_LT(bound(*t + 1e-6), fraction) << fraction;
      if (fraction == 0.5) {
        EXPECT_NEAR(tm, *t, 1e-6);
      } else {
        EXPECT_LT(*t, tm);
      }
    }
  }
}

TEST(Extinction, CantorWarshawShapiroSumsAndAmountsPerOd) {
  struct Case {
    const char* bases;
    double epsilon;  // l/(mol cm), summed by hand from the paper's table
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"G", 11500},
      {"AC", 21200},
      // AC 21200 + CG 18000 + GT 20000 - C 7400 - G 11500
      {"ACGT", 40300},
      // TT 16800 x3 - T 8700 x2
      {"TTTT", 33000},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.epsilon, ExtinctionCoefficient260(c.bases)) << c.bases;
  }
  // ACGT: 313.21 + 289.18 + 329.21 + 304.20 - 61.96
  EXPECT_NEAR(1173.84, SingleStrandMolarMass("ACGT"), 1e-9);
  const OdAmounts acgt = AmountsPerOd260("ACGT");
  EXPECT_NEAR(1e6 / 40300, acgt.nmolPerOd, 1e-9);
  EXPECT_NEAR(1e6 / 40300 * 1173.84 / 1000, acgt.microgramsPerOd, 1e-9);
  EXPECT_EQ(0, AmountsPerOd260("").nmolPerOd);
}

}  // namespace
}  // namespace velorn::thermo
