#include "core/thermo/duplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/melting.h"
#include "core/thermo/corrections.h"
#include "core/thermo/nn_tables.h"
#include "core/units.h"

namespace velorn::thermo {
namespace {

Conditions solution(double mv, double dv, double dntp, double dna) {
  Conditions c;
  c.monovalent = mv;
  c.divalent = dv;
  c.dntp = dntp;
  c.dna = dna;
  return c;
}

// Expected Tm from primer3's oligotm 2.6.1 (six decimals printed) with
// -tp 1|0 for the table and -sc 1|0|2 for the correction; DMSO and formamide
// rows from Biopython's chem_correction(fmdmethod=2) applied to the oligotm
// figure of the same sequence. Where Owczarzy's Mg2+ equation applies, oligotm
// drops its length term: those rows ("eq. 16") hold the paper's equation,
// evaluated on its own from the published coefficients.
TEST(DuplexTm, AgreesWithThePeersOnEachKindOfCorrection) {
  struct Case {
    const char* what;
    const char* bases;
    NnTable table;
    SaltCorrection correction;
    Conditions conditions;
    double tm;
  };
  const auto sl = NnTable::santalucia1998;
  const auto br = NnTable::breslauer1986;
  const auto santalucia = SaltCorrection::santalucia;
  const auto schildkraut = SaltCorrection::schildkraut;
  const auto owczarzy = SaltCorrection::owczarzy;
  Conditions dmso = solution(50, 1.5, 0.6, 50);
  dmso.dmso = 5;
  Conditions formamide = solution(50, 1.5, 0.6, 50);
  formamide.formamide = 1.25;
  Conditions both = solution(50, 1.5, 0.6, 50);
  both.dmso = 3;
  both.dmsoFactor = 0.75;
  both.formamide = 0.5;
  const Case cases[] = {
      {"defaults", "AGCTTGCATGCCTGCAGGTC", sl, santalucia, solution(50, 1.5, 0.6, 50), 63.728145},
      {"self-complementary: C, not C/4", "ACGTACGT", sl, santalucia, solution(50, 1.5, 0.6, 50),
       18.867527},
      {"schildkraut, Mg2+ as monovalent equivalent", "AGCTTGCATGCCTGCAGGTC", sl, schildkraut,
       solution(50, 1.5, 0.6, 50), 60.011571},
      {"schildkraut takes C/4 even when self-complementary", "ACGTACGT", sl, schildkraut,
       solution(50, 1.5, 0.6, 50), 8.684833},
      {"owczarzy 2004, no Mg2+", "AGCTTGCATGCCTGCAGGTC", sl, owczarzy, solution(50, 0, 0, 50),
       58.625109},
      {"owczarzy, Mg2+ below the 0.22 ratio", "AGCTTGCATGCCTGCAGGTC", sl, owczarzy,
       solution(200, 1, 0.6, 50), 67.565069},
      {"owczarzy eq. 16, Mg2+ and monovalent compete", "AGCTTGCATGCCTGCAGGTC", sl, owczarzy,
       solution(50, 1.5, 0.6, 50), 63.544004},
      {"owczarzy eq. 16, Mg2+ decides (ratio 20)", "AGCTTGCATGCCTGCAGGTC", sl, owczarzy,
       solution(5, 10, 0, 50), 67.211159},
      {"owczarzy eq. 16, the paper's length term", "AAGGCGAGTCAGGCTCAGTG", sl, owczarzy,
       solution(0, 1.5, 0, 50), 63.257974},
      {"owczarzy eq. 16, Mg2+ alone, self-complementary", "ACGTACGT", sl, owczarzy,
       solution(0, 3, 0.6, 50), 22.593367},
      {"breslauer, schildkraut: the seeded Tm", "AGCTTGCATGCCTGCAGGTC", br, schildkraut,
       solution(50, 0, 0, 250), 68.838077},
      {"breslauer, santalucia salt, self-complementary", "ACGTACGT", br, santalucia,
       solution(50, 1.5, 0.6, 50), 19.665713},
      {"breslauer, owczarzy eq. 16", "TTGCATGCCTGCAGG", br, owczarzy, solution(50, 1.5, 0.6, 50),
       68.413394},
      {"dNTP equal to Mg2+: no free Mg2+", "GATCACAGTCTACACTGC", sl, santalucia,
       solution(50, 0.6, 0.6, 50), 46.593613},
      {"dNTP above Mg2+: no free Mg2+, no error", "GATCACAGTCTACACTGC", sl, santalucia,
       solution(50, 2, 3, 50), 46.593613},
      {"DMSO 5% at 0.6 per %", "AGCTTGCATGCCTGCAGGTC", sl, santalucia, dmso, 60.728145},
      {"formamide 1.25 mol/l", "AGCTTGCATGCCTGCAGGTC", sl, santalucia, formamide, 60.467895},
      {"DMSO 3% at 0.75 and formamide 0.5 mol/l", "AGCTTGCATGCCTGCAGGTC", sl, santalucia, both,
       60.174045},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(DuplexTm(c.bases, c.conditions, c.table, c.correction).tm, c.tm, 1e-6);
  }
}

TEST(DuplexTm, SantaLuciaWorkedExample) {
  // SantaLucia (1998) sums 5'-CGTTGA-3' step by step: dG37 = -5.35 kcal/mol
  // from the paper's own dG37 column. The dH and dS columns give -41.2 and
  // -115.4; at 1 M Na+ the salt term vanishes, and dH - T dS agrees with the
  // paper's dG37 to its rounding of the separately fitted parameters.
  Conditions oneMolar = solution(1000, 0, 0, 250);
  const DuplexResult r = DuplexTm("CGTTGA", oneMolar);
  EXPECT_NEAR(r.dh, -41.2, 1e-9);
  EXPECT_NEAR(r.ds, -115.4, 1e-9);
  EXPECT_NEAR(r.dg, -5.35, 0.07);
  // oligotm -tp 1 -sc 1 -mv 50 -dv 0 -n 0 -d 250 CGTTGA
  EXPECT_NEAR(DuplexTm("CGTTGA", solution(50, 0, 0, 250)).tm, -5.396202, 1e-6);
}

TEST(DuplexTm, EnergiesFollowTheirDefinitions) {
  Conditions c = solution(50, 1.5, 0.6, 50);
  c.temperature = 60;
  const DuplexResult santalucia = DuplexTm("AGCTTGCATGCCTGCAGGTC", c);
  const DuplexResult owczarzy =
      DuplexTm("AGCTTGCATGCCTGCAGGTC", c, NnTable::santalucia1998, SaltCorrection::owczarzy);
  // The santalucia correction is an entropy term, 0.368 (N - 1) ln[Na+]eq.
  const double equivalent = (50 + 120 * std::sqrt(0.9)) / 1000;
  EXPECT_NEAR(santalucia.ds - owczarzy.ds, 0.368 * 19 * std::log(equivalent), 1e-9);
  EXPECT_EQ(santalucia.dh, owczarzy.dh);
  EXPECT_NEAR(santalucia.dg, santalucia.dh - (60 + 273.15) * santalucia.ds / 1000, 1e-12);
  // At the Tm half the strands are paired: dG(Tm) = R Tm ln(C/4).
  const double tmKelvin = santalucia.tm + 273.15;
  EXPECT_NEAR(1000 * santalucia.dh - tmKelvin * santalucia.ds,
              units::kGasConstantRounded * tmKelvin * std::log(50e-9 / 4), 1e-6);
}

TEST(DuplexTm, BreslauerWithSchildkrautIsTheSeededTmOnRandomOligos) {
  std::mt19937 random(12);
  std::uniform_int_distribution<int> length(2, 60), base(0, 3);
  std::uniform_real_distribution<double> salt(1, 1000), primer(1, 5000);
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    for (int k = length(random); k > 0; --k) s.push_back("ACGT"[base(random)]);
    const double mM = salt(random), nM = primer(random);
    SCOPED_TRACE(s + " " + std::to_string(mM) + " mM " + std::to_string(nM) + " nM");
    EXPECT_NEAR(
        DuplexTm(s, solution(mM, 0, 0, nM), NnTable::breslauer1986, SaltCorrection::schildkraut).tm,
        NearestNeighbourTm(s, mM / 1000, nM * 1e-9), 1e-9);
  }
}

TEST(NnTables, ComplementaryStepsCarryEqualValues) {
  const char* const bases = "ACGT";
  for (const auto* table : {&kSantaLucia1998Steps, &kBreslauer1986Steps}) {
    for (int x = 0; x < 4; ++x) {
      for (int y = 0; y < 4; ++y) {
        // 5'-XY-3' on one strand is 5'-Y'X'-3' on the other.
        const int cx = 3 - x, cy = 3 - y;
        EXPECT_EQ((*table)[4 * x + y].dh, (*table)[4 * cy + cx].dh) << bases[x] << bases[y];
        EXPECT_EQ((*table)[4 * x + y].ds, (*table)[4 * cy + cx].ds) << bases[x] << bases[y];
      }
    }
  }
  EXPECT_EQ(kSantaLucia1998Steps[4 * 1 + 2].dh, -10.6);  // CG
  EXPECT_EQ(kSantaLucia1998Steps[4 * 3 + 0].ds, -21.3);  // TA
  EXPECT_EQ(kBreslauer1986Steps[4 * 2 + 1].ds, -26.7);   // GC
}

TEST(IsSelfComplementary, Cases) {
  const std::pair<const char*, bool> cases[] = {
      {"ACGT", true},  {"AT", true}, {"GAATTC", true}, {"ACGTA", false}, {"AAAA", false},
      {"ACGG", false}, {"CG", true}, {"GGCC", true},   {"GATATC", true}, {"GATATA", false}};
  for (auto [bases, expected] : cases) EXPECT_EQ(IsSelfComplementary(bases), expected) << bases;
}

TEST(MonovalentEquivalent, VonAhsenWithDntpBindingMg) {
  EXPECT_DOUBLE_EQ(MonovalentEquivalent(solution(50, 1.5, 0.6, 50)), 50 + 120 * std::sqrt(0.9));
  EXPECT_DOUBLE_EQ(MonovalentEquivalent(solution(50, 1.5, 0, 50)), 50 + 120 * std::sqrt(1.5));
  EXPECT_EQ(MonovalentEquivalent(solution(50, 0.6, 0.6, 50)), 50);
  EXPECT_EQ(MonovalentEquivalent(solution(20, 1, 4, 50)), 20);
  EXPECT_DOUBLE_EQ(MonovalentEquivalent(solution(0, 4, 0, 50)), 240);
}

TEST(AdditiveShift, DmsoAndBlakeDelcourtFormamide) {
  Conditions c;
  c.dmso = 3;
  EXPECT_DOUBLE_EQ(AdditiveShift(0.5, c), -1.8);
  c.dmso = 0;
  c.formamide = 1.25;
  // Biopython's worked example: chem_correction(70, fmdmethod=2, fmd=1.25, GC=50) = 66.68.
  EXPECT_NEAR(70 + AdditiveShift(0.5, c), 66.683125, 1e-9);
}

}  // namespace
}  // namespace velorn::thermo
