#include "core/thermo/duplex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "core/iupac.h"
#include "core/thermo/corrections.h"
#include "core/units.h"

namespace velorn::thermo {
namespace {

using units::kGasConstantPrecise;
using units::kGasConstantRounded;
using units::kNanomolar;
using units::kZeroCelsius;

constexpr char complementOf(char base) {
  switch (base) {
    case 'A':
      return 'T';
    case 'C':
      return 'G';
    case 'G':
      return 'C';
    case 'T':
      return 'A';
    default:
      return 0;
  }
}

bool isStrongPair(char base) {
  return base == 'C' || base == 'G';
}

const std::array<NnStep, 16>& stepsOf(NnTable table) {
  switch (table) {
    case NnTable::breslauer1986:
      return kBreslauer1986Steps;
    case NnTable::santaluciaHicks2004:
      return kSantaLuciaHicks2004Steps;
    case NnTable::santalucia1998:
      break;
  }
  return kSantaLucia1998Steps;
}

void add(NnStep& sum, const NnStep& term) {
  sum.dh += term.dh;
  sum.ds += term.ds;
}

// Initiation, the terminal pairs and symmetry, added to the stack sums in
// this order.
[[gnu::always_inline]] inline void addEnds(NnStep& sum, NnTable table, char first, char last,
                                           bool selfComplementary) {
  switch (table) {
    case NnTable::breslauer1986:
      add(sum, kBreslauer1986Initiation);
      return;
    case NnTable::santaluciaHicks2004:
      add(sum, kSantaLuciaHicks2004Initiation);
      for (char end : {first, last}) {
        if (!isStrongPair(end)) add(sum, kSantaLuciaHicks2004TerminalAT);
      }
      if (selfComplementary) add(sum, kSantaLuciaHicks2004Symmetry);
      return;
    case NnTable::santalucia1998:
      for (char end : {first, last}) {
        add(sum, isStrongPair(end) ? kSantaLucia1998TerminalGC : kSantaLucia1998TerminalAT);
      }
      if (selfComplementary) add(sum, kSantaLucia1998Symmetry);
      return;
  }
}

// The two bits of A, C, G and T that tell them apart.
constexpr unsigned letterCode(char base) {
  return (static_cast<unsigned char>(base) >> 1) & 3;
}

using Letters = unsigned char __attribute__((vector_size(16)));

// Sixteen letters at `from` (16 bytes readable there).
Letters loadLetters(const char* from) {
  Letters block;
  std::memcpy(&block, from, sizeof block);
  return block;
}

// Sixteen clear bytes, then sixteen set: the sixteen from 16 - m on have
// the lanes m and up set (0 <= m <= 16), a load for a comparison.
alignas(16) constexpr char kLanesFrom[32] = {
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      '\xff', '\xff', '\xff', '\xff', '\xff', '\xff',
    '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff'};
Letters lanesFrom(std::size_t m) {
  return loadLetters(kLanesFrom + 16 - m);
}

// Lanes of `block` that are not A, C, G or T: all bits set there.
Letters notBases(Letters block) {
  const Letters a = Letters{} + 'A', c = Letters{} + 'C', g = Letters{} + 'G', t = Letters{} + 'T';
  return ~((block == a) | (block == c) | (block == g) | (block == t));
}

// The number of lanes set to 1 (0 or 1 each).
unsigned countOnes(Letters ones) {
  std::uint64_t halves[2];
  std::memcpy(halves, &ones, sizeof halves);
  return static_cast<unsigned>(((halves[0] + halves[1]) * 0x0101010101010101ull) >> 56);
}

[[noreturn]] void notPlain(std::string_view bases) {
  throw std::invalid_argument(bases.size() < 2 ? "a duplex needs at least 2 bases"
                                               : "a duplex needs plain bases (A, C, G, T)");
}

}  // namespace

double GcFraction(std::string_view bases) {
  std::size_t gc = 0;
  for (char b : bases) gc += isStrongPair(b) ? 1 : 0;
  return static_cast<double>(gc) / static_cast<double>(bases.size());
}

bool IsSelfComplementary(std::string_view bases) {
  const std::size_t n = bases.size();
  if (n % 2 != 0) return false;
  for (std::size_t i = 0; i < n / 2; ++i) {
    if (complementOf(bases[i]) != bases[n - 1 - i]) return false;
  }
  return true;
}

DuplexModel::DuplexModel(const Conditions& conditions, NnTable table, SaltCorrection correction)
    : conditions_(conditions),
      table_(table),
      correction_(correction),
      steps_(&stepsOf(table)),
      kelvin_(conditions.temperature + kZeroCelsius) {
  stacks_.fill(0);
  for (char a : {'A', 'C', 'G', 'T'}) {
    for (char b : {'A', 'C', 'G', 'T'}) {
      const NnStep& step = (*steps_)[static_cast<std::size_t>(4 * NnBaseIndex(a) + NnBaseIndex(b))];
      const auto at = static_cast<std::size_t>(4 * letterCode(a) + letterCode(b));
      stacks_[2 * at] = step.dh;
      stacks_[2 * at + 1] = step.ds;
    }
  }
  const double strands = conditions.dna * kNanomolar;
  // A self-complementary strand pairs with itself: all strands can pair,
  // against a quarter for two equal strands of a non-self-complementary duplex.
  const double r =
      correction == SaltCorrection::owczarzy ? kGasConstantPrecise : kGasConstantRounded;
  entropyQuarter_ = r * std::log(strands / 4);
  entropyWhole_ = r * std::log(strands);
  schildkraut_ = SchildkrautShift(MonovalentEquivalent(conditions));
  saltLog_ = std::log(MonovalentEquivalent(conditions) * units::kMillimolar);
  // Without formamide the GC count changes no bit of the additives' shift:
  // (slope fGC + offset) is negative for every fGC, so its product with a
  // zero is the same zero.
  static_assert(kBlakeDelcourtOffset < 0 && kBlakeDelcourtGcSlope + kBlakeDelcourtOffset < 0);
  additiveIsFixed_ = conditions.formamide == 0;
  fixedAdditive_ = AdditiveShift(0, conditions);
}

double DuplexModel::owczarzyShift(std::size_t length, std::size_t gcCount) const {
  return OwczarzyInverseShift(static_cast<double>(gcCount) / static_cast<double>(length), length,
                              conditions_);
}

double DuplexModel::additive(std::size_t length, std::size_t gcCount) const {
  return AdditiveShift(static_cast<double>(gcCount) / static_cast<double>(length), conditions_);
}

// fromSums, inlined where the rows are computed.
[[gnu::always_inline]] inline DuplexResult DuplexModel::figures(NnStep sums, std::size_t length,
                                                                bool selfComplementary,
                                                                double owczarzyShift,
                                                                double additive) const {
  DuplexResult r{};
  r.dh = sums.dh;
  r.ds = sums.ds;
  switch (correction_) {
    case SaltCorrection::schildkraut:
      // The 1965 correction as primer3 up to release 1.1.0 applied it: C/4
      // whatever the sequence.
      r.tm = 1000 * r.dh / (r.ds + entropyQuarter_) - kZeroCelsius + schildkraut_;
      break;
    case SaltCorrection::santalucia:
      r.ds += SantaLuciaSaltEntropyFromLog(length, saltLog_);
      r.tm = 1000 * r.dh / (r.ds + (selfComplementary ? entropyWhole_ : entropyQuarter_)) -
             kZeroCelsius;
      break;
    case SaltCorrection::owczarzy: {
      const double oneMolar =
          1000 * r.dh / (r.ds + (selfComplementary ? entropyWhole_ : entropyQuarter_));
      r.tm = 1 / (1 / oneMolar + owczarzyShift) - kZeroCelsius;
      break;
    }
  }
  r.tm += additive;
  r.dg = r.dh - kelvin_ * r.ds / 1000;
  return r;
}

DuplexResult DuplexModel::fromSums(NnStep sums, std::size_t length, bool selfComplementary,
                                   double owczarzyShift, double additive) const {
  return figures(sums, length, selfComplementary, owczarzyShift, additive);
}

DuplexResult DuplexModel::tm(std::string_view bases) const {
  DuplexResult result;
  if (!tryTm(bases, result)) notPlain(bases);
  return result;
}

bool DuplexModel::tryTm(std::string_view bases, DuplexResult& result) const {
  const std::size_t n = bases.size();
  if (n < 2) return false;
  const char* const text = bases.data();
  // The stack of letters i and i + 1 for every i in order, each added to the
  // running sums as one double: the same additions in the same order as a
  // plain loop (adding 0 to a sum that started at +0 changes no bit).
  // Sixteen letters at a time: their codes, validity and GC count by vector
  // operations, the sixteen table indices stored and added one by one.
  using Pair = double __attribute__((vector_size(16)));  // dh, ds
  Pair sum{0, 0};
  Letters bad{};
  unsigned gc = 0;
  // Each lane of `at` holds 2 (4 a + b): the offset of its step in stacks_;
  // a half of eight lanes is added only when it holds a stack.
  // The offsets go through memory, each read back as one byte: a load
  // apiece, where taking them out of a register costs a shift and a mask.
  const double* const table = stacks_.data();
  const auto addStacks = [&](Letters at, bool low, bool high) {
    alignas(16) unsigned char offsets[16];
    std::memcpy(offsets, &at, sizeof offsets);
    asm("" : "+m"(offsets));
    for (int h = 0; h < 2; ++h) {
      if (!(h == 0 ? low : high)) continue;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        Pair step;
        std::memcpy(&step, __builtin_assume_aligned(table + offsets[8 * h + k], 16), sizeof step);
        sum += step;
      }
    }
  };
  const Letters three = Letters{} + 3, one = Letters{} + 1;
  std::size_t i = 0;
  for (; i + 17 <= n; i += 16) {
    const Letters block = loadLetters(text + i);
    const Letters codes = (block >> 1) & three;
    const Letters nextCodes = (loadLetters(text + i + 1) >> 1) & three;
    bad |= notBases(block);
    gc += countOnes(codes & one);
    addStacks((codes << 3) | (nextCodes << 1), true, true);
  }
  // The last 1 to 16 letters, i .. n - 1: `letters` holds them in its lanes
  // `used`, `stackLanes` the stacks from letter i on (the others take index
  // 16, which adds nothing).
  const std::size_t rest = n - i;
  Letters letters, used, stacks, stackLanes;
  bool low, high;
  if (n >= 17) {
    // The sixteen stacks that end at the last letter, and the sixteen
    // letters that end there: no byte past the text is read.
    letters = loadLetters(text + n - 16);
    const Letters codes = (letters >> 1) & three;
    stacks = (((loadLetters(text + n - 17) >> 1) & three) << 3) | (codes << 1);
    used = lanesFrom(16 - rest);
    stackLanes = lanesFrom(17 - rest);
    low = rest > 9;
    high = rest > 1;
  } else {
    // A short text, copied and padded with A.
    alignas(16) char padded[32];
    std::memset(padded, 'A', sizeof padded);
    std::memcpy(padded, text, n);
    letters = loadLetters(padded);
    stacks = (((letters >> 1) & three) << 3) | (((loadLetters(padded + 1) >> 1) & three) << 1);
    used = ~lanesFrom(n);
    stackLanes = ~lanesFrom(n - 1);
    low = true;
    high = n > 9;
  }
  bad |= notBases(letters) & used;
  gc += countOnes((letters >> 1) & one & used);
  addStacks((stacks & stackLanes) | (~stackLanes & (Letters{} + 32)), low, high);
  std::uint64_t badHalves[2];
  std::memcpy(badHalves, &bad, sizeof badHalves);
  if ((badHalves[0] | badHalves[1]) != 0) return false;
  const bool symmetric = IsSelfComplementary(bases);
  NnStep sums{sum[0], sum[1]};
  addEnds(sums, table_, bases.front(), bases.back(), symmetric);
  const double shift = correction_ == SaltCorrection::owczarzy ? owczarzyShift(n, gc) : 0;
  result = figures(sums, n, symmetric, shift, additiveIsFixed_ ? fixedAdditive_ : additive(n, gc));
  return true;
}

DuplexResult DuplexTm(std::string_view bases, const Conditions& conditions, NnTable table,
                      SaltCorrection correction) {
  return DuplexModel(conditions, table, correction).tm(bases);
}

double EndStability(std::string_view bases) {
  if (bases.size() < 2) notPlain(bases);
  const std::string_view end =
      bases.substr(bases.size() - std::min(bases.size(), kEndStabilityBases));
  double dg = 0;
  for (std::size_t i = 0; i + 1 < end.size(); ++i) {
    const int a = NnBaseIndex(end[i]), b = NnBaseIndex(end[i + 1]);
    if (a > 3 || b > 3) notPlain(bases);
    dg += kSantaLucia1998Dg37Steps[4 * a + b];
  }
  for (char e : {end.front(), end.back()}) {
    dg += isStrongPair(e) ? kSantaLucia1998Dg37TerminalGC : kSantaLucia1998Dg37TerminalAT;
  }
  if (IsSelfComplementary(end)) dg += kSantaLucia1998Dg37Symmetry;
  return -dg;
}

double FractionBound(const DuplexResult& duplex, bool selfComplementary, double celsius,
                     const Conditions& conditions) {
  const double kelvin = celsius + kZeroCelsius;
  const double strands = conditions.dna * kNanomolar;
  const double dg = 1000 * duplex.dh - kelvin * duplex.ds;  // cal/mol
  const double k = std::exp(-dg / (kGasConstantRounded * kelvin));
  // [duplex] / ([free strand] [free complement]) = K; with f the fraction
  // bound, a (1 - f)^2 = f, a = K C/2 (K 2C for one self-complementary
  // strand); the smaller root, written so as to lose nothing for small a.
  const double a = selfComplementary ? 2 * k * strands : k * strands / 2;
  if (std::isinf(a)) return 1;
  return 2 * a / ((2 * a + 1) + std::sqrt(4 * a + 1));
}

std::uint64_t DuplexVariantCount(std::string_view iupac) {
  std::uint64_t count = 1;
  for (char letter : iupac) {
    const int mask = IupacMask(letter);
    const std::uint64_t bases =
        static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(mask)));
    if (bases == 0) return 0;
    if (count > std::numeric_limits<std::uint64_t>::max() / bases) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    count *= bases;
  }
  return count;
}

std::optional<DuplexRange> DuplexTmRange(std::string_view iupac, const DuplexModel& model) {
  const std::size_t n = iupac.size();
  if (n < 2) notPlain(iupac);
  // The bases each position stands for, in the order A < C < G < T.
  std::vector<std::array<char, 4>> options(n);
  std::vector<unsigned char> counts(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int mask = IupacMask(iupac[i]);
    if (mask == 0) {
      throw std::invalid_argument(
          "a Tm range needs IUPAC letters (A, C, G, T, B D H K M N R S V W Y)");
    }
    unsigned char k = 0;
    for (int b = 0; b < 4; ++b) {
      if (mask & (1 << b)) options[i][k++] = "ACGT"[b];
    }
    counts[i] = k;
  }
  if (DuplexVariantCount(iupac) > kMaxDuplexVariants) return std::nullopt;

  // The corrections that depend on the GC count only, once per count.
  const bool owczarzy = model.correction() == SaltCorrection::owczarzy;
  std::vector<double> shifts(n + 1), additives(n + 1);
  for (std::size_t gc = 0; gc <= n; ++gc) {
    shifts[gc] = owczarzy ? model.owczarzyShift(n, gc) : 0;
    additives[gc] = model.additive(n, gc);
  }

  // Depth-first over the variants in lexicographic order; partial[k] and
  // gcs[k] hold the stack sums and the GC count of the first k bases.
  const std::array<NnStep, 16>& steps = model.steps();
  std::string variant(n, 'A');
  std::vector<unsigned char> choice(n, 0);
  std::vector<NnStep> partial(n + 1, NnStep{0, 0});
  std::vector<std::size_t> gcs(n + 1, 0);
  auto placeFrom = [&](std::size_t from) {
    for (std::size_t k = from; k < n; ++k) {
      variant[k] = options[k][choice[k]];
      partial[k + 1] = partial[k];
      if (k > 0)
        add(partial[k + 1], steps[4 * NnBaseIndex(variant[k - 1]) + NnBaseIndex(variant[k])]);
      gcs[k + 1] = gcs[k] + (isStrongPair(variant[k]) ? 1 : 0);
    }
  };
  DuplexRange range{
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), {}, {}};
  placeFrom(0);
  for (;;) {
    const bool symmetric = IsSelfComplementary(variant);
    NnStep sum = partial[n];
    addEnds(sum, model.table(), variant.front(), variant.back(), symmetric);
    const std::size_t gc = gcs[n];
    const double tm = model.fromSums(sum, n, symmetric, shifts[gc], additives[gc]).tm;
    if (tm < range.minimum) {
      range.minimum = tm;
      range.minimumSequence = variant;
    }
    if (tm > range.maximum) {
      range.maximum = tm;
      range.maximumSequence = variant;
    }
    std::size_t p = n;
    while (p > 0 && choice[p - 1] + 1 == counts[p - 1]) {
      --p;
      choice[p] = 0;
    }
    if (p == 0) break;
    ++choice[p - 1];
    placeFrom(p - 1);
  }
  return range;
}

}  // namespace velorn::thermo
