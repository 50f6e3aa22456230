#include "core/melting.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "core/iupac.h"
#include "core/numbers.h"
#include "core/oligo_rules.h"

namespace velorn {
namespace {

constexpr std::array<std::uint8_t, 256> makeBaseIndexTable() {
  std::array<std::uint8_t, 256> table{};
  table['A'] = table['a'] = 1;
  table['C'] = table['c'] = 2;
  table['G'] = table['g'] = 3;
  table['T'] = table['t'] = 4;
  return table;
}
constexpr auto kBaseIndex = makeBaseIndexTable();

constexpr const oligo_rules::PaddedSteps& kSteps = oligo_rules::kPaddedSteps;

// The two logarithmic terms depend only on the concentrations, which rarely
// change between calls: keep those of the last ones.
struct Conditions {
  double salt = std::numeric_limits<double>::quiet_NaN();
  double primer = std::numeric_limits<double>::quiet_NaN();
  oligo_rules::TmTerms terms{};
};

const oligo_rules::TmTerms& termsFor(double salt, double primer) {
  thread_local Conditions cached;
  if (cached.salt != salt || cached.primer != primer) {
    cached.salt = salt;
    cached.primer = primer;
    cached.terms = oligo_rules::TmTermsFor(salt, primer);
  }
  return cached.terms;
}

constexpr char kBaseLetter[5] = {'?', 'A', 'C', 'G', 'T'};

// Plain bases allowed at each position, as a mask over indices 1..4 (A = bit 0).
std::vector<std::uint8_t> masksOf(std::string_view sequence) {
  std::vector<std::uint8_t> masks(sequence.size());
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    masks[i] = static_cast<std::uint8_t>(IupacMask(sequence[i]));
  }
  return masks;
}

std::string lettersOf(const std::vector<std::uint8_t>& bases) {
  std::string s(bases.size(), '?');
  for (std::size_t i = 0; i < bases.size(); ++i) s[i] = kBaseLetter[bases[i]];
  return s;
}

// Bases (1..4) of the path through the allowed bases that maximises the sum of
// weight[x][y] over its steps.
std::vector<std::uint8_t> bestPath(const std::vector<std::uint8_t>& masks,
                                   const double (&weight)[5][5]) {
  const std::size_t n = masks.size();
  std::vector<std::uint8_t> from(n * 5, 0);
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  double score[5] = {kNone, kNone, kNone, kNone, kNone};
  for (int b = 1; b <= 4; ++b) {
    if (masks[0] & (1 << (b - 1))) score[b] = 0;
  }
  for (std::size_t i = 1; i < n; ++i) {
    double next[5] = {kNone, kNone, kNone, kNone, kNone};
    for (int b = 1; b <= 4; ++b) {
      if (!(masks[i] & (1 << (b - 1)))) continue;
      for (int a = 1; a <= 4; ++a) {
        if (score[a] == kNone) continue;
        const double candidate = score[a] + weight[a][b];
        if (candidate > next[b]) {
          next[b] = candidate;
          from[i * 5 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(a);
        }
      }
    }
    for (int b = 0; b < 5; ++b) score[b] = next[b];
  }
  int last = 1;
  for (int b = 2; b <= 4; ++b) {
    if (score[b] > score[last]) last = b;
  }
  std::vector<std::uint8_t> path(n);
  for (std::size_t i = n; i-- > 0;) {
    path[i] = static_cast<std::uint8_t>(last);
    last = from[i * 5 + static_cast<std::size_t>(last)];
  }
  return path;
}

struct Sums {
  double enthalpy = 0;
  double entropy = 0;
};

Sums sumsOf(const std::vector<std::uint8_t>& bases) {
  Sums s;
  for (std::size_t i = 0; i + 1 < bases.size(); ++i) {
    s.enthalpy += kSteps.enthalpy[bases[i]][bases[i + 1]];
    s.entropy += kSteps.entropy[bases[i]][bases[i + 1]];
  }
  return s;
}

// Dinkelbach's method for the extreme of H / D, D = S + 10.8 - R ln(primer/4)
// > 0 for every variant. sign +1 seeks the maximum, -1 the minimum: each pass
// takes the variant extremising H - lambda D (a path problem, the constant part
// of D aside) and moves lambda to its ratio, which strictly improves until the
// optimum is reached.
std::vector<std::uint8_t> extremeRatio(const std::vector<std::uint8_t>& masks, double offset,
                                       double sign) {
  auto ratio = [&](const std::vector<std::uint8_t>& bases) {
    const Sums s = sumsOf(bases);
    return s.enthalpy / (s.entropy + offset);
  };
  double weight[5][5]{};
  for (int a = 1; a <= 4; ++a) {
    for (int b = 1; b <= 4; ++b) weight[a][b] = sign * kSteps.enthalpy[a][b];
  }
  std::vector<std::uint8_t> best = bestPath(masks, weight);
  double lambda = ratio(best);
  for (int pass = 0; pass < 200; ++pass) {
    for (int a = 1; a <= 4; ++a) {
      for (int b = 1; b <= 4; ++b) {
        weight[a][b] = sign * (kSteps.enthalpy[a][b] - lambda * kSteps.entropy[a][b]);
      }
    }
    std::vector<std::uint8_t> candidate = bestPath(masks, weight);
    const double candidateRatio = ratio(candidate);
    if (!(sign * candidateRatio > sign * lambda)) break;
    best = std::move(candidate);
    lambda = candidateRatio;
  }
  return best;
}

std::string rangeText(std::string_view minimumSequence, std::string_view maximumSequence,
                      double salt, double primer) {
  if (minimumSequence.empty() || maximumSequence.empty()) return std::string(kRangeOutOfBounds);
  std::string text;
  AppendFixed(text, NearestNeighbourTm(minimumSequence, salt, primer), 2);
  text += " - ";
  AppendFixed(text, NearestNeighbourTm(maximumSequence, salt, primer), 2);
  return text;
}

bool isPlain(std::string_view sequence) {
  // No branch per letter: their order is random and would defeat prediction.
  bool plain = true;
  for (char c : sequence) plain &= kBaseIndex[static_cast<unsigned char>(c)] != 0 && c <= 'Z';
  return plain;
}

}  // namespace

int BaseIndex(char letter) {
  return kBaseIndex[static_cast<unsigned char>(letter)];
}

double NearestNeighbourTm(std::string_view sequence, double salt, double primer) {
  const oligo_rules::TmTerms& terms = termsFor(salt, primer);
  double enthalpy = 0;
  double entropy = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(sequence.data());
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    const int x = kBaseIndex[p[i - 1]];
    const int y = kBaseIndex[p[i]];
    enthalpy += kSteps.enthalpy[x][y];
    entropy += kSteps.entropy[x][y];
  }
  return oligo_rules::TmFromStepSums(enthalpy, entropy, terms);
}

std::uint64_t VariantCount(std::string_view sequence) {
  std::uint64_t count = 1;
  for (char c : sequence) {
    const auto choices =
        static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(IupacMask(c))));
    if (choices == 0) return 0;
    if (count > std::numeric_limits<std::uint64_t>::max() / choices) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    count *= choices;
  }
  return count;
}

void ExpandDegenerate(RangeSearch& state, std::string_view sequence, double salt, double primer) {
  // An odometer over the variants, last position fastest, which is the
  // lexicographic order of a depth-first walk; the step sums of the common
  // prefix are kept, so each variant costs only the positions that changed,
  // and the sums are added in the same order as NearestNeighbourTm adds them.
  const std::size_t n = sequence.size();
  if (n == 0 || state.prefix.size() > n) return;
  std::vector<std::uint8_t> masks = masksOf(sequence);
  for (std::size_t i = 0; i < state.prefix.size(); ++i) {
    const int b = BaseIndex(state.prefix[i]);
    masks[i] = static_cast<std::uint8_t>(b == 0 ? 0 : 1 << (b - 1));
  }
  for (std::uint8_t m : masks) {
    if (m == 0) return;  // no variant at all
  }
  auto lowest = [](std::uint8_t mask) {
    return static_cast<std::uint8_t>(std::countr_zero(static_cast<unsigned>(mask)) + 1);
  };
  std::vector<std::uint8_t> bases(n);
  for (std::size_t i = 0; i < n; ++i) bases[i] = lowest(masks[i]);
  std::vector<double> enthalpy(n, 0.0);
  std::vector<double> entropy(n, 0.0);
  const oligo_rules::TmTerms& terms = termsFor(salt, primer);
  std::string variant(n, '?');
  std::size_t changedFrom = 0;
  for (;;) {
    for (std::size_t i = changedFrom; i < n; ++i) {
      variant[i] = kBaseLetter[bases[i]];
      if (i > 0) {
        enthalpy[i] = enthalpy[i - 1] + kSteps.enthalpy[bases[i - 1]][bases[i]];
        entropy[i] = entropy[i - 1] + kSteps.entropy[bases[i - 1]][bases[i]];
      }
    }
    const double t = oligo_rules::TmFromStepSums(enthalpy[n - 1], entropy[n - 1], terms);
    if (t < state.minimum) {
      state.minimum = t;
      state.minimumSequence = variant;
    }
    if (t > state.maximum) {
      state.maximum = t;
      state.maximumSequence = variant;
    }
    std::size_t j = n;
    while (j > 0) {
      --j;
      const unsigned higher = masks[j] & ~((2u << (bases[j] - 1)) - 1);
      if (higher != 0) {
        bases[j] = static_cast<std::uint8_t>(std::countr_zero(higher) + 1);
        for (std::size_t k = j + 1; k < n; ++k) bases[k] = lowest(masks[k]);
        changedFrom = j;
        break;
      }
      if (j == 0) return;
    }
  }
}

namespace {

// Whether every variant's Tm lies on the same branch of the formula: its
// denominator R ln(primer/4) - S is negative for every variant exactly when
// it is for the variant of least entropy. Only primer concentrations of
// thousands of mol/l and above break it.
bool denominatorsNegative(const std::vector<std::uint8_t>& masks, double offset) {
  double lessEntropy[5][5]{};
  for (int a = 1; a <= 4; ++a) {
    for (int b = 1; b <= 4; ++b) lessEntropy[a][b] = -kSteps.entropy[a][b];
  }
  return sumsOf(bestPath(masks, lessEntropy)).entropy + offset > 0;
}

double offsetFor(double salt, double primer) {
  return kInitiationEntropy - termsFor(salt, primer).entropyTerm;
}

}  // namespace

bool RangeIsDefined(std::string_view sequence, double salt, double primer) {
  if (sequence.size() < 2) return false;
  const std::vector<std::uint8_t> masks = masksOf(sequence);
  for (std::uint8_t m : masks) {
    if (m == 0) return false;
  }
  return denominatorsNegative(masks, offsetFor(salt, primer));
}

std::optional<TmExtremes> ExactTmExtremes(std::string_view sequence, double salt, double primer) {
  if (!RangeIsDefined(sequence, salt, primer)) return std::nullopt;
  const std::vector<std::uint8_t> masks = masksOf(sequence);
  const double offset = offsetFor(salt, primer);
  return TmExtremes{lettersOf(extremeRatio(masks, offset, -1)),
                    lettersOf(extremeRatio(masks, offset, +1))};
}

std::string MeltingTextByEnumeration(std::string_view sequence, double salt, double primer) {
  // The same domain as the exact search: where the variants' Tm lie on both
  // branches of the formula, neither gives a range.
  if (!RangeIsDefined(sequence, salt, primer)) return std::string(kRangeOutOfBounds);
  RangeSearch state;
  ExpandDegenerate(state, sequence, salt, primer);
  return rangeText(state.minimumSequence, state.maximumSequence, salt, primer);
}

std::string MeltingTextByExactSearch(std::string_view sequence, double salt, double primer) {
  const std::optional<TmExtremes> extremes = ExactTmExtremes(sequence, salt, primer);
  if (!extremes) return std::string(kRangeOutOfBounds);
  // Keep the enumeration's start bounds: a side it would never have replaced
  // has no value.
  const bool minimumMet = NearestNeighbourTm(extremes->minimumSequence, salt, primer) < 1000.0;
  const bool maximumMet = NearestNeighbourTm(extremes->maximumSequence, salt, primer) > -1000.0;
  if (!minimumMet || !maximumMet) return std::string(kRangeOutOfBounds);
  return rangeText(extremes->minimumSequence, extremes->maximumSequence, salt, primer);
}

std::string MeltingText(std::string_view sequence, double salt, double primer,
                        bool tmDeterminationRequested) {
  if (isPlain(sequence)) {
    std::string text;
    AppendFixed(text, NearestNeighbourTm(sequence, salt, primer), 2);
    return text;
  }
  if (!tmDeterminationRequested) return "not determined";
  if (VariantCount(sequence) <= kEnumerationLimit) {
    return MeltingTextByEnumeration(sequence, salt, primer);
  }
  return MeltingTextByExactSearch(sequence, salt, primer);
}

}  // namespace velorn
