#include "core/thermo/duplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "core/iupac.h"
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
      {"breslauer, schildkraut: the 1986 model", "AGCTTGCATGCCTGCAGGTC", br, schildkraut,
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

TEST(DuplexTm, BreslauerWithSchildkrautIsThe1986ModelOnRandomOligos) {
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

namespace velorn::thermo {
namespace {

TEST(DuplexTm, SantaLuciaHicks2004Table1) {
  // Summed by hand from the 2004 table: one initiation (+0.2, -5.7), +2.2 and
  // +6.9 for each terminal A.T pair, symmetry -1.4; santalucia salt entropy
  // at the default conditions.
  struct Case {
    const char* bases;
    double dh, ds, tm;
  };
  const Case cases[] = {
      {"AGCTTGCATGCCTGCAGGTC", -157.9, -432.647498, 63.663092},
      {"ACGTACGT", -57.4, -163.259605, 18.719041},  // self-complementary
      {"TTAAAATTTT", -63.0, -188.690920, 7.037506},
      // Every one of the sixteen steps once (a de Bruijn sequence).
      {"AACAGATCCGCTGGTTA", -127.2, -354.850525, 52.162179},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bases);
    const DuplexResult r = DuplexTm(c.bases, Conditions{}, NnTable::santaluciaHicks2004);
    EXPECT_NEAR(r.dh, c.dh, 1e-9);
    EXPECT_NEAR(r.ds, c.ds, 1e-6);
    EXPECT_NEAR(r.tm, c.tm, 1e-6);
  }
}

TEST(DuplexTm, RefusesWhatIsNotAPlainBase) {
  // An index past the step table once: now a clear exception.
  for (const char* bases : {"ACGN", "acgt", "AC\x80T", "A", "", "ACGU", "NN"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bases)));
    EXPECT_THROW(DuplexTm(bases, Conditions{}), std::invalid_argument);
    EXPECT_THROW(EndStability(bases), std::invalid_argument);
  }
  const std::string withNul("AC\0T", 4);
  EXPECT_THROW(DuplexTm(withNul, Conditions{}), std::invalid_argument);
}

// The stacks are summed sixteen letters at a time; the degenerate range walk
// sums them one by one on its own. Every length about the blocks' edges, each
// table and correction (formamide and Owczarzy's equation read the GC count):
// the same bits. DMSO alone shifts the Tm by a figure the model takes once:
// the walk's, which it takes per GC count. A byte that is no base refuses the
// text wherever it lies.
TEST(DuplexModel, EveryLengthGivesTheFiguresOfTheLetterByLetterSums) {
  std::mt19937 random(2026);
  Conditions withFormamide = solution(50, 1.5, 0.2, 250);
  withFormamide.formamide = 0.5;
  Conditions withDmso = solution(50, 1.5, 0.2, 250);
  withDmso.dmso = 5;
  int compared = 0;
  for (const Conditions& c : {withFormamide, withDmso}) {
    for (const NnTable table :
         {NnTable::santalucia1998, NnTable::santaluciaHicks2004, NnTable::breslauer1986}) {
      for (const SaltCorrection correction :
           {SaltCorrection::santalucia, SaltCorrection::schildkraut, SaltCorrection::owczarzy}) {
        const DuplexModel model(c, table, correction);
        for (std::size_t n = 2; n <= 70; ++n) {
          for (int round = 0; round < 6; ++round) {
            std::string bases(n, 'A');
            for (char& b : bases) b = "ACGT"[random() % 4];
            if (round == 0) bases.assign(n, 'G');
            if (round == 1 && n % 2 == 0) {  // self-complementary
              for (std::size_t k = 0; k < n / 2; ++k) {
                const char b = bases[k];
                bases[n - 1 - k] = b == 'A' ? 'T' : b == 'C' ? 'G' : b == 'G' ? 'C' : 'A';
              }
            }
            SCOPED_TRACE(bases + " table " + std::string(NnTableName(table)) + " correction " +
                         std::string(SaltCorrectionName(correction)));
            const DuplexResult r = model.tm(bases);
            DuplexResult tried{};
            ASSERT_TRUE(model.tryTm(bases, tried));
            EXPECT_EQ(tried.tm, r.tm);
            EXPECT_EQ(tried.dh, r.dh);
            EXPECT_EQ(tried.ds, r.ds);
            EXPECT_EQ(tried.dg, r.dg);
            const std::optional<DuplexRange> walked = DuplexTmRange(bases, model);
            ASSERT_TRUE(walked.has_value());
            EXPECT_EQ(r.tm, walked->minimum);
            NnStep sums{0, 0};
            for (std::size_t k = 0; k + 1 < n; ++k) {
              const NnStep& step = model.steps()[static_cast<std::size_t>(
                  4 * NnBaseIndex(bases[k]) + NnBaseIndex(bases[k + 1]))];
              sums.dh += step.dh;
              sums.ds += step.ds;
            }
            // Breslauer's table adds only its initiation after the stacks: every
            // figure from these sums and the GC count.
            if (table == NnTable::breslauer1986) {
              const auto gc = static_cast<std::size_t>(std::count_if(
                  bases.begin(), bases.end(), [](char b) { return b == 'C' || b == 'G'; }));
              const NnStep ends{sums.dh + kBreslauer1986Initiation.dh,
                                sums.ds + kBreslauer1986Initiation.ds};
              const DuplexResult expected = model.fromSums(
                  ends, n, IsSelfComplementary(bases),
                  correction == SaltCorrection::owczarzy ? model.owczarzyShift(n, gc) : 0,
                  model.additive(n, gc));
              EXPECT_EQ(r.tm, expected.tm);
              EXPECT_EQ(r.dh, expected.dh);
              EXPECT_EQ(r.ds, expected.ds);
              EXPECT_EQ(r.dg, expected.dg);
            }
            ++compared;
            for (const char wrong : {'N', 'a', '\0', '\x80', 'U'}) {
              std::string bad = bases;
              bad[random() % n] = wrong;
              EXPECT_THROW(model.tm(bad), std::invalid_argument);
              DuplexResult untouched{1, 2, 3, 4};
              EXPECT_FALSE(model.tryTm(bad, untouched));
              EXPECT_EQ(untouched.tm, 1);
              EXPECT_EQ(untouched.dg, 4);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(compared, 2 * 9 * 69 * 6);
}

TEST(EndStability, EqualsPrimer3sEndStability) {
  // primer3_core 2.6.1, PRIMER_TASK=check_primers: PRIMER_LEFT_0_END_STABILITY.
  const std::pair<const char*, double> cases[] = {
      {"AGCTTGCATGCCTGCAGGTC", 3.85}, {"GATCACAGTCTACACTGCAT", 3.96},
      {"TTTTTTTTTTTTTTTAAAAA", 1.94}, {"ACGTACGTAGCTAGCATCGATC", 3.69},
      {"CCGTAGGATGACGATCGGCC", 6.13},
  };
  for (const auto& [bases, expected] : cases) {
    EXPECT_NEAR(EndStability(bases), expected, 1e-9) << bases;
  }
  // Shorter than five: all of it (CG: -2.17 + 2 x 0.98, +0.43 symmetric).
  EXPECT_NEAR(EndStability("CG"), 2.17 - 2 * 0.98 - 0.43, 1e-12);
}

TEST(FractionBound, IsOneHalfAtTheTmAndFollowsMassAction) {
  std::mt19937 random(2005);
  std::uniform_int_distribution<int> length(8, 40), base(0, 3);
  for (int i = 0; i < 200; ++i) {
    std::string bases;
    const int n = length(random);
    for (int k = 0; k < n; ++k) bases.push_back("ACGT"[base(random)]);
    if (i % 5 == 0) bases = bases.substr(0, 4) + "ACGT" + "ACGT";  // self-complementary tail
    Conditions c = solution(10 + i, 0.5 * (i % 5), 0.2, 5 + 10 * i);
    const DuplexResult r = DuplexTm(bases, c);
    const bool self = IsSelfComplementary(bases);
    SCOPED_TRACE(bases);
    EXPECT_NEAR(FractionBound(r, self, r.tm, c), 0.5, 1e-9);
    // Below the Tm more is bound, above it less.
    const double lower = FractionBound(r, self, r.tm - 5, c);
    const double higher = FractionBound(r, self, r.tm + 5, c);
    EXPECT_GT(lower, 0.5);
    EXPECT_LT(higher, 0.5);
    // The mass-action law itself: K = [duplex] / ([strand] [complement]).
    const double t = r.tm - 5 + 273.15, strands = c.dna * 1e-9;
    const double k = std::exp(-(1000 * r.dh - t * r.ds) / (1.987 * t));
    const double law = self ? lower * strands / 2 / std::pow((1 - lower) * strands, 2)
                            : lower * strands / 2 / std::pow((1 - lower) * strands / 2, 2);
    EXPECT_NEAR(law / k, 1, 1e-6);
  }
}

// Every plain variant of an IUPAC sequence, the reference for the range.
void eachVariant(const std::string& iupac, std::string& prefix,
                 const std::function<void(const std::string&)>& visit) {
  if (prefix.size() == iupac.size()) {
    visit(prefix);
    return;
  }
  const int mask = IupacMask(iupac[prefix.size()]);
  for (int b = 0; b < 4; ++b) {
    if (!(mask & (1 << b))) continue;
    prefix.push_back("ACGT"[b]);
    eachVariant(iupac, prefix, visit);
    prefix.pop_back();
  }
}

TEST(DuplexTmRange, EqualsBruteForceOnRandomDegeneratePrimers) {
  std::mt19937 random(19);
  const std::string degenerate = "RYSWKMBDHVN";
  const NnTable tables[] = {NnTable::santalucia1998, NnTable::breslauer1986,
                            NnTable::santaluciaHicks2004};
  const SaltCorrection corrections[] = {SaltCorrection::santalucia, SaltCorrection::schildkraut,
                                        SaltCorrection::owczarzy};
  std::uniform_int_distribution<int> length(2, 30), pick(0, 3), ambiguous(0, 10);
  std::uniform_real_distribution<double> unit(0, 1);
  int compared = 0, large = 0;
  for (int i = 0; i < 3000; ++i) {
    const int n = length(random);
    std::string iupac;
    for (int k = 0; k < n; ++k) iupac.push_back("ACGT"[pick(random)]);
    // Up to eight ambiguous positions, at most 4^8 variants.
    const int ambiguities = std::min(n, static_cast<int>(random() % 9));
    for (int k = 0; k < ambiguities; ++k) {
      iupac[random() % n] = degenerate[static_cast<std::size_t>(ambiguous(random))];
    }
    if (i % 40 == 1 && n >= 8) {  // 4^8 variants exactly
      for (int k = 0; k < 8; ++k) iupac[static_cast<std::size_t>(k * n / 8)] = 'N';
    }
    if (i % 10 == 0 && n % 2 == 0) {  // room for self-complementary variants
      for (int k = 0; k < n / 2; ++k) {
        const char b = iupac[static_cast<std::size_t>(k)];
        iupac[n - 1 - k] = b == 'A' ? 'T' : b == 'C' ? 'G' : b == 'G' ? 'C' : b == 'T' ? 'A' : 'N';
      }
    }
    if (DuplexVariantCount(iupac) > 65536) {  // 4^8 at most
      --i;
      continue;
    }
    Conditions c = solution(unit(random) < 0.1 ? 0 : 1 + 300 * unit(random), 10 * unit(random),
                            2 * unit(random), 1 + 1000 * unit(random));
    if (c.monovalent == 0 && c.divalent <= c.dntp) c.monovalent = 20;
    c.dmso = unit(random) < 0.3 ? 5 * unit(random) : 0;
    c.formamide = unit(random) < 0.3 ? unit(random) : 0;
    const NnTable table = tables[i % 3];
    const SaltCorrection correction = corrections[(i / 3) % 3];
    const DuplexModel model(c, table, correction);
    const std::optional<DuplexRange> range = DuplexTmRange(iupac, model);
    ASSERT_TRUE(range.has_value()) << iupac;
    double lowest = 1e300, highest = -1e300;
    std::string lowestSequence, highestSequence, prefix;
    std::uint64_t variants = 0;
    eachVariant(iupac, prefix, [&](const std::string& plain) {
      const double tm = DuplexTm(plain, c, table, correction).tm;
      if (tm < lowest) lowest = tm, lowestSequence = plain;
      if (tm > highest) highest = tm, highestSequence = plain;
      ++variants;
    });
    SCOPED_TRACE(iupac + " table " + std::string(NnTableName(table)) + " correction " +
                 std::string(SaltCorrectionName(correction)));
    EXPECT_EQ(variants, DuplexVariantCount(iupac));
    EXPECT_EQ(range->minimum, lowest);
    EXPECT_EQ(range->maximum, highest);
    EXPECT_EQ(range->minimumSequence, lowestSequence);
    EXPECT_EQ(range->maximumSequence, highestSequence);
    ++compared;
    large += variants >= 4096 ? 1 : 0;
  }
  EXPECT_EQ(compared, 3000);
  EXPECT_GT(large, 40);  // 4,096 variants or more
}

TEST(DuplexTmRange, StopsPastTheBound) {
  const DuplexModel model(Conditions{}, NnTable::santalucia1998, SaltCorrection::santalucia);
  EXPECT_TRUE(DuplexTmRange("NNNNNNNNNN", model).has_value());  // 4^10
  EXPECT_FALSE(DuplexTmRange("NNNNNNNNNNN", model).has_value());
  EXPECT_EQ(DuplexVariantCount("NNNNNNNNNNN"), std::uint64_t{1} << 22);
  EXPECT_EQ(DuplexVariantCount(std::string(40, 'N')), UINT64_MAX);
  EXPECT_THROW(DuplexTmRange("ACGX", model), std::invalid_argument);
  // A plain sequence: its own Tm at both ends.
  const std::optional<DuplexRange> plain = DuplexTmRange("AGCTTGCATGCCTGCAGGTC", model);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->minimum, DuplexTm("AGCTTGCATGCCTGCAGGTC", Conditions{}).tm);
  EXPECT_EQ(plain->maximum, plain->minimum);
}

}  // namespace
}  // namespace velorn::thermo
