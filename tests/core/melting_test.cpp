/*
 * Checks the melting temperature (Tm) of short oligos, from the step table up to the text given
 * for a degenerate sequence. The tests lean on one another: fixed values and a sum worked by hand
 * pin the direct formula, a brute force over that formula pins the enumerating walk, and the
 * enumeration's text pins the exact search used for large variant counts. The walk's extremes are
 * compared as exact doubles with their sequences, so a changed visiting order or tie rule shows
 * up. The last tests use absurd concentrations, where a range may have no answer.
 */
#include "core/melting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/iupac.h"
#include "core/numbers.h"

namespace velorn {
namespace {

// Both constants are in mol/l, as the functions take them; the formula itself multiplies the salt
// by 1000 to get mM.
constexpr double kSalt = 0.05;      // 50 mM
constexpr double kPrimer = 2.5e-7;  // 250 nM

TEST(BaseIndex, MapsBasesOfEitherCase) {
  const std::pair<char, int> cases[] = {{'A', 1}, {'c', 2}, {'G', 3}, {'t', 4},
                                        {'U', 0}, {'N', 0}, {' ', 0}};
  for (auto [letter, index] : cases) EXPECT_EQ(BaseIndex(letter), index) << letter;
}

// A step read on the other strand is its reverse complement, so AG and CT are the same stack and
// must match exactly. A difference would make a duplex's Tm depend on which strand is given.
TEST(NearestNeighbourTable, ComplementaryStepsCarryEqualValues) {
  const std::pair<const char*, const char*> pairs[] = {{"AG", "CT"}, {"CA", "TG"}, {"GA", "TC"},
                                                       {"AC", "GT"}, {"AA", "TT"}, {"CC", "GG"}};
  // BaseIndex counts from 1 and keeps 0 for anything that is not a base, hence the minus one.
  // Another letter here would index the table at -1.
  auto step = [](const char* s) {
    return NearestNeighbourTable[BaseIndex(s[0]) - 1][BaseIndex(s[1]) - 1];
  };
  for (auto [a, b] : pairs) {
    EXPECT_EQ(step(a).enthalpy, step(b).enthalpy) << a << b;
    EXPECT_EQ(step(a).entropy, step(b).entropy) << a << b;
  }
  // CG and GC are their own reverse complements, so the pairs above cannot cover them; one value
  // of each is pinned directly.
  EXPECT_EQ(step("CG").entropy, 27.8);
  EXPECT_EQ(step("GC").enthalpy, 11.1);
}

TEST(NearestNeighbourTm, ReferenceValues) {
  struct Case {
    const char* sequence;
    double salt;
    double primer;
    const char* tm;
  };
  const Case cases[] = {
      {"AGCTTGCATGCCTGCAGGTC", kSalt, kPrimer, "68.84"},
      {"AGCTTGCATGCCTGCAGGTC", 0.1, 5e-7, "75.00"},
      {"ACGT", kSalt, kPrimer, "-60.20"},
      {"GC", kSalt, kPrimer, "-137.21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(FormatFixed(NearestNeighbourTm(c.sequence, c.salt, c.primer), 2), c.tm);
  }
}

TEST(NearestNeighbourTm, FollowsTheFormulaTermByTerm) {
  // One step by hand: AG is 7.8 kcal/mol and 20.8 + 10.8 cal/(K mol).
  const double expected = (-1000 * 7.8) / (1.987 * std::log(1e-6 / 4) - (20.8 + 10.8)) - 273.15 -
                          49.8 + 16.6 * std::log10(1000 * 0.2);
  // The quotient is about 126.2 and the salt term about 38.2, which with the constants gives
  // roughly -158.6 degrees. Such a short chain is meaningless in the lab but leaves every term
  // visible.
  EXPECT_DOUBLE_EQ(NearestNeighbourTm("AG", 0.2, 1e-6), expected);
  // The cached logarithms follow a change of concentration.
  EXPECT_NE(NearestNeighbourTm("AG", 0.2, 1e-6), NearestNeighbourTm("AG", 0.3, 1e-6));
  EXPECT_NE(NearestNeighbourTm("AG", 0.2, 1e-6), NearestNeighbourTm("AG", 0.2, 2e-6));
}

TEST(MeltingText, PlainDegenerateAndRange) {
  struct Case {
    const char* sequence;
    bool requested;
    const char* text;
  };
  // A range is printed whenever a degenerate sequence asks for one, even if both ends agree, as
  // with W. ACGR has just two variants, ACGA and ACGG, and shows that negative ends keep their
  // signs around the dash.
  const Case cases[] = {
      {"AGCTTGCATGCCTGCAGGTC", false, "68.84"},
      {"AGCTTGCATGCCTGCAGGTC", true, "68.84"},  // a plain sequence ignores the flag
      {"AGCTTGCATGNCTGCAGGTC", false, "not determined"},
      {"AGCTTGCATGNCTGCAGGTC", true, "64.38 - 68.84"},
      {"AGCTTGCATCWGCAGGTCAA", true, "64.84 - 64.84"},
      {"AGCTTNNNNGCCTGCAGGTC", true, "58.92 - 74.99"},
      {"ACGR", true, "-60.28 - -40.11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(MeltingText(c.sequence, kSalt, kPrimer, c.requested), c.text);
  }
}

TEST(ExpandDegenerate, KeepsTheFirstExtremeInLexicographicOrder) {
  RangeSearch state;
  ExpandDegenerate(state, "AGCTTNNNNGCCTGCAGGTC", kSalt, kPrimer);
  EXPECT_EQ(state.minimumSequence, "AGCTTAATAGCCTGCAGGTC");
  EXPECT_EQ(state.maximumSequence, "AGCTTGCGCGCCTGCAGGTC");
  EXPECT_EQ(state.prefix, "");

  // Both variants of W have the same sums: the first one met is both extremes.
  RangeSearch tie;
  // With A the steps around W are CA and AG, with T they are CT and TG. CT equals AG and TG equals
  // CA, so the sums cannot tell the variants apart and only the visiting order decides.
  ExpandDegenerate(tie, "AGCTTGCATCWGCAGGTCAA", kSalt, kPrimer);
  EXPECT_EQ(tie.minimumSequence, "AGCTTGCATCAGCAGGTCAA");
  EXPECT_EQ(tie.maximumSequence, "AGCTTGCATCAGCAGGTCAA");
  EXPECT_EQ(tie.minimum, tie.maximum);
}

TEST(ExpandDegenerate, VisitsEveryVariantOnceWithTheSameTmAsTheDirectFormula) {
  // The walk's incremental sums must give the very doubles of NearestNeighbourTm:
  // check the kept extremes against a brute force over the same variants.
  const std::string sequence = "GNRTCYAKSMBDHVW";  // 4*2*2*2*2*2*3*3*3*3*2 variants
  std::string variant(sequence.size(), 'A');
  double low = 1000, high = -1000;
  std::string lowSeq, highSeq;
  std::uint64_t visited = 0;
  auto walk = [&](auto& self, std::size_t i) -> void {
    if (i == sequence.size()) {
      ++visited;
      const double t = NearestNeighbourTm(variant, kSalt, kPrimer);
      // Strict comparisons keep the first of equal variants. Together with the A, C, G, T order
      // below this is the tie rule the kept sequences are checked against.
      if (t < low) low = t, lowSeq = variant;
      if (t > high) high = t, highSeq = variant;
      return;
    }
    for (int b = 0; b < 4; ++b) {
      // Bit b of the mask stands for the base at place b of "ACGT": R is 5, bits 0 and 2, so A and
      // G are tried.
      if (IupacMask(sequence[i]) & (1 << b)) {
        variant[i] = "ACGT"[b];
        self(self, i + 1);
      }
    }
  };
  walk(walk, 0);
  EXPECT_EQ(visited, VariantCount(sequence));
  RangeSearch state;
  ExpandDegenerate(state, sequence, kSalt, kPrimer);
  EXPECT_EQ(state.minimum, low);
  EXPECT_EQ(state.maximum, high);
  EXPECT_EQ(state.minimumSequence, lowSeq);
  EXPECT_EQ(state.maximumSequence, highSeq);
}

TEST(ExpandDegenerate, HonoursAPrefixAlreadyChosen) {
  RangeSearch state;
  state.prefix = "AGCTTG";
  // The six letters already chosen settle the first N as G, leaving 64 variants of the other
  // three. The full sequence is still passed, and the minimum must keep that G although the
  // unrestricted one has A there.
  ExpandDegenerate(state, "AGCTTNNNNGCCTGCAGGTC", kSalt, kPrimer);
  EXPECT_EQ(state.maximumSequence, "AGCTTGCGCGCCTGCAGGTC");
  EXPECT_EQ(state.minimumSequence.substr(0, 6), "AGCTTG");
  EXPECT_EQ(state.prefix, "AGCTTG");
}

TEST(VariantCount, MultipliesTheChoicesAndSaturates) {
  EXPECT_EQ(VariantCount("ACGT"), 1u);
  EXPECT_EQ(VariantCount("NRB"), 24u);
  EXPECT_EQ(VariantCount(std::string(20, 'N')), 1ull << 40);
  // 4^40 is 2^80, which wraps to 0 in 64 bits; without saturation such an oligo would look small
  // enough to enumerate.
  EXPECT_EQ(VariantCount(std::string(40, 'N')), UINT64_MAX);
}

// The degenerate draw picks from all 15 codes, which include A, C, G and T, so the real share of
// ambiguous letters is 11/15 of the one asked for. A share of 0 gives plain bases only.
std::string randomOligo(std::mt19937_64& random, std::size_t length, double degenerateShare) {
  std::uniform_real_distribution<double> share(0, 1);
  std::uniform_int_distribution<int> plain(0, 3), any(0, 14);
  std::string s;
  for (std::size_t i = 0; i < length; ++i) {
    s.push_back(share(random) < degenerateShare ? IupacCodes[static_cast<std::size_t>(any(random))]
                                                : "ACGT"[plain(random)]);
  }
  return s;
}

TEST(ExactSearch, GivesTheEnumerationsTextOnThousandsOfRandomOligos) {
  std::mt19937_64 random(20261230);
  std::uniform_int_distribution<std::size_t> length(2, 60);
  // The concentrations are drawn by exponent, so every decade is equally likely: salt from 0.0001
  // to about 3.2 mol/l, primer from 1e-12 to 0.01.
  std::uniform_real_distribution<double> share(0.05, 0.6), decade(-4, 0.5), primerDecade(-12, -2);
  int compared = 0;
  while (compared < 4000) {
    const std::string sequence = randomOligo(random, length(random), share(random));
    // Keeps the enumeration quick: seven N (16384 variants) pass, eight do not. Skipped oligos do
    // not count towards the 4000.
    if (VariantCount(sequence) > 20000) continue;
    const double salt = std::pow(10.0, decade(random));
    const double primer = std::pow(10.0, primerDecade(random));
    SCOPED_TRACE(sequence + " salt " + std::to_string(salt) + " primer " + std::to_string(primer));
    ASSERT_EQ(MeltingTextByExactSearch(sequence, salt, primer),
              MeltingTextByEnumeration(sequence, salt, primer));
    ++compared;
  }
}

TEST(ExactSearch, AgreesAboveTheEnumerationLimit) {
  // Beyond the limit the page uses the search; enumerate anyway, a few times.
  std::mt19937_64 random(7);
  for (int i = 0; i < 3; ++i) {
    std::string sequence = randomOligo(random, 22, 0);
    // Every second letter from index 1 to 19 becomes N, ten in all, which makes 4^10 = 1048576
    // variants. The assertion below fails if the limit is ever raised past that, since the test
    // would then no longer reach the search.
    for (int k = 0; k < 10; ++k) sequence[2 * k + 1] = 'N';
    ASSERT_GT(VariantCount(sequence), kEnumerationLimit);
    SCOPED_TRACE(sequence);
    EXPECT_EQ(MeltingText(sequence, kSalt, kPrimer, true),
              MeltingTextByEnumeration(sequence, kSalt, kPrimer));
  }
}

TEST(ExactSearch, AnswersHeavilyDegenerateOligos) {
  // 20 N: every 20-mer. The extremes are the all-A/T and all-G/C chains.
  const std::string text = MeltingText(std::string(20, 'N'), kSalt, kPrimer, true);
  const auto extremes = ExactTmExtremes(std::string(20, 'N'), kSalt, kPrimer);
  ASSERT_TRUE(extremes.has_value());
  EXPECT_EQ(text,
            FormatFixed(NearestNeighbourTm(extremes->minimumSequence, kSalt, kPrimer), 2) + " - " +
                FormatFixed(NearestNeighbourTm(extremes->maximumSequence, kSalt, kPrimer), 2));
  EXPECT_EQ(extremes->minimumSequence.find_first_of("CG"), std::string::npos);
  EXPECT_EQ(extremes->maximumSequence.find_first_of("AT"), std::string::npos);
  // No single change of one base may beat the extremes.
  for (std::size_t i = 0; i < 20; ++i) {
    // One of the four letters is the base already there, so equality has to be allowed. With 4^20
    // variants a full comparison is out of reach; this checks what any true extreme must satisfy.
    for (char b : std::string("ACGT")) {
      std::string lower = extremes->minimumSequence, higher = extremes->maximumSequence;
      lower[i] = b;
      higher[i] = b;
      EXPECT_GE(NearestNeighbourTm(lower, kSalt, kPrimer),
                NearestNeighbourTm(extremes->minimumSequence, kSalt, kPrimer));
      EXPECT_LE(NearestNeighbourTm(higher, kSalt, kPrimer),
                NearestNeighbourTm(extremes->maximumSequence, kSalt, kPrimer));
    }
  }
}

TEST(MeltingText, RangesWithoutAValueSaySo) {
  // A salt so high that every Tm is above 1000 degrees: no variant replaces
  // the minimum's start value, by either method.
  const std::string few = "ACGTNACGT";
  const std::string many = std::string(12, 'N');
  // The salt term alone is 16.6 * 73, about 1212 degrees. One N gives 4 variants and twelve give
  // over 16 million, so the two lines fall on either side of the enumeration limit.
  EXPECT_EQ(MeltingText(few, 1e70, kPrimer, true), kRangeOutOfBounds);
  EXPECT_EQ(MeltingText(many, 1e70, kPrimer, true), kRangeOutOfBounds);
  // A primer concentration of thousands of mol/l makes the denominator
  // change sign: the search cannot order such variants.
  EXPECT_FALSE(ExactTmExtremes("GNNNNNNNNNNNNNC", kSalt, 1e60).has_value());
  EXPECT_EQ(MeltingText("GNNNNNNNNNNNNNC", kSalt, 1e60, true), kRangeOutOfBounds);
  // At 4 mol/l the logarithm of primer / 4 is 0, so the denominator is just the negated entropy
  // sum and keeps its sign.
  EXPECT_TRUE(ExactTmExtremes("GNNNNNNNNNNNNNC", kSalt, 4.0).has_value());
}

TEST(MeltingText, BothSearchesShareOneDomainAtAbsurdPrimerConcentrations) {
  // From about 10^5 mol/l on, the denominator of some variants' Tm turns
  // positive (NN's CA step first, at 10^6): then neither search gives a range,
  // below it both give the same one.
  struct Case {
    const char* sequence;
    double primer;  // mol/l
    bool defined;
  };
  // At 10^6 the logarithm's term is 1.987 * ln(250000), about 24.7. Less the fixed 10.8, the
  // steps' entropies must sum to more than about 13.9 to keep the denominator negative. Longer
  // chains sum more, so NNNNNN still has a range where NN has none.
  const Case cases[] = {
      {"NN", 1e5, true},        {"NN", 1e6, false},    {"GNC", 1e5, true},
      {"ACGTNACGT", 1e7, true}, {"NNNNNN", 1e6, true}, {"GN", 1e6, false},
      {"NNN", 1e9, false},      {"NNN", 1e8, true},    {"AGCTTNNNNGCCTGCAGGTC", 1e8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sequence) + " at " + std::to_string(c.primer));
    EXPECT_EQ(RangeIsDefined(c.sequence, kSalt, c.primer), c.defined);
    const std::string exact = MeltingTextByExactSearch(c.sequence, kSalt, c.primer);
    EXPECT_EQ(exact, MeltingTextByEnumeration(c.sequence, kSalt, c.primer));
    // The out-of-bounds text must appear exactly when the range is undefined, so neither a missing
    // answer nor a needless refusal gets through.
    EXPECT_EQ(exact == kRangeOutOfBounds, !c.defined) << exact;
    EXPECT_EQ(MeltingText(c.sequence, kSalt, c.primer, true), exact);
  }
}

}  // namespace
}  // namespace velorn
