// Primer properties besides the Tm: 3' end stability (the paper's dG37 and
// primer3's figure), runs and repeats, the 90 %-bound temperature, and the
// nearest-neighbour extinction coefficient with the amounts per OD260.

#include "core/thermo/primer_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/thermo/duplex.h"
#include "files.h"

namespace velorn::thermo {
namespace {

TEST(EndStability, WorkedFromTheTableAndLikePrimer3) {
  struct Case {
    const char* bases;
    double expected;  // kcal/mol, summed by hand from SantaLucia 1998 Table 2
  };
  const std::vector<Case> cases = {
      // GA -1.30, AG -1.28, GT -1.44, TC -1.30, two G.C ends +0.98 each
      {"GAAGGTGAAGGTCGGAGTC", -3.36},
      // only the last five count: CC -1.84 x4, two G.C ends
      {"AAAAAAACCCCC", -5.40},
      // TA -0.58, AT -0.88, TA, AT, two A.T ends +1.03 each
      {"GGGGTATAT", -0.86},
      {"AC", -1.44 + 0.98 + 1.03},
      {"A", 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.expected, ThreePrimeEndStability(c.bases), 1e-9) << c.bases;
  }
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
    EXPECT_NEAR(-peer, ThreePrimeEndStability(bases), 0.005) << bases;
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

TEST(BoundFraction, NinetyPercentBoundLiesBelowTheTmAndFollowsTheTwoStateModel) {
  const Conditions conditions;
  for (const std::string bases : {"GAAGGTGAAGGTCGGAGTC", "GAAGATGGTGATGGGATTTC"}) {
    const DuplexResult duplex = DuplexTm(bases, conditions);
    const double t90 = BoundFractionTemperature(bases, conditions, 0.9, SaltCorrection::santalucia);
    EXPECT_LT(t90, duplex.tm) << bases;
    // At that temperature K c = 9, with K from the same dH and dS.
    const double kelvin = t90 + 273.15;
    const double k = std::exp(-(duplex.dh * 1000 - kelvin * duplex.ds) / (1.987 * kelvin));
    EXPECT_NEAR(9.0, k * conditions.dna * 1e-9, 1e-6) << bases;
    // DMSO shifts it as it shifts the Tm.
    Conditions dmso = conditions;
    dmso.dmso = 5;
    EXPECT_NEAR(t90 - 3.0, BoundFractionTemperature(bases, dmso, 0.9, SaltCorrection::santalucia),
                1e-9);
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
