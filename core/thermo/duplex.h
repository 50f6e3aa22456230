#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/thermo/conditions.h"
#include "core/thermo/nn_tables.h"

namespace velorn::thermo {

// Two-state melting of a perfectly matched duplex of `bases` (A, C, G, T, at
// least 2) with its complement.
struct DuplexResult {
  double tm;  // degrees Celsius, all corrections applied
  double dh;  // kcal/mol, sum with initiation (and symmetry)
  double ds;  // cal/(K mol), sum with initiation, symmetry and salt entropy term
              // where the salt correction is an entropy term
  double dg;  // kcal/mol at conditions.temperature: dh - (T + 273.15) ds / 1000
};

// Tm as primer3's oligotm computes it for the same table and salt correction
// (core/thermo/nn_tables.h and corrections.h give the sources, and where
// oligotm departs from a paper); DMSO and formamide corrections applied last:
//   Tm -= dmsoFactor * dmso;  Tm += (0.453 fGC - 2.88) * formamide.
// With the santalucia and owczarzy corrections a self-complementary duplex
// counts the whole strand concentration, any other a quarter of it;
// schildkraut takes a quarter always, as primer3 does. Any length from 2 (primer3's oligotm
// switches to a GC formula above 36 bases; this does not).
// Precondition: CheckConditions(conditions) is empty. Throws
// std::invalid_argument when `bases` has fewer than 2 letters or a byte that
// is not A, C, G or T.
DuplexResult DuplexTm(std::string_view bases, const Conditions& conditions,
                      NnTable table = NnTable::santalucia1998,
                      SaltCorrection correction = SaltCorrection::santalucia);

// The same figures for many sequences in one solution: the logarithms of the
// conditions are taken once. tm(bases) equals DuplexTm(bases, ...) bit for bit.
class DuplexModel {
 public:
  DuplexModel(const Conditions& conditions, NnTable table, SaltCorrection correction);
  // As DuplexTm, and with the same std::invalid_argument.
  DuplexResult tm(std::string_view bases) const;
  // The same figures without the exception: false (and `result` unchanged)
  // where tm throws.
  bool tryTm(std::string_view bases, DuplexResult& result) const;

  // The figures from the sums of the stacks and the ends (initiation,
  // terminal pairs, symmetry) at 1 M, `owczarzyShift` and `additive` as the
  // two functions below give them for this length and GC count.
  DuplexResult fromSums(NnStep sums, std::size_t length, bool selfComplementary,
                        double owczarzyShift, double additive) const;
  double owczarzyShift(std::size_t length, std::size_t gcCount) const;
  double additive(std::size_t length, std::size_t gcCount) const;
  const std::array<NnStep, 16>& steps() const { return *steps_; }
  NnTable table() const { return table_; }
  SaltCorrection correction() const { return correction_; }

 private:
  Conditions conditions_;
  NnTable table_;
  SaltCorrection correction_;
  const std::array<NnStep, 16>* steps_;
  // The steps again, dh then ds, at 2 (4 a + b) for the letters' codes
  // a, b = (byte >> 1) & 3 (A 0, C 1, T 2, G 3: computed sixteen letters at
  // a time); entry 16 adds nothing, for the lanes past the end.
  alignas(16) std::array<double, 34> stacks_;
  double entropyQuarter_;  // R ln(C/4), R of the correction
  double entropyWhole_;    // R ln(C)
  double schildkraut_;     // K, schildkraut
  double saltLog_;         // ln([Na+]eq / 1 M), santalucia
  double kelvin_;          // conditions.temperature in K
  // additive(n, gc) when it does not depend on them (no formamide).
  bool additiveIsFixed_;
  double fixedAdditive_;

  DuplexResult figures(NnStep sums, std::size_t length, bool selfComplementary,
                       double owczarzyShift, double additive) const;
};

// The stability of the 3' end: the free energy at 37 C, in kcal/mol, to melt
// the duplex of the last five bases of `bases` (all of them when shorter) with
// their complement, from the SantaLucia (1998) free energies with initiation
// (and symmetry): as primer3's END_STABILITY, bigger is more stable. `bases`
// plain, at least 2 (std::invalid_argument otherwise).
inline constexpr std::size_t kEndStabilityBases = 5;
double EndStability(std::string_view bases);

// Fraction of strands in the duplex at `celsius`, 0 to 1, in the two-state
// equilibrium of the strand with its exact complement, each at half the
// total strand concentration C (a self-complementary strand with itself at
// C): K = exp(-(dH - T dS) / RT) from the sums of DuplexTm with the santalucia
// correction (R = 1.987), so that it is exactly one half at that Tm without
// DMSO and formamide, which do not enter here.
double FractionBound(const DuplexResult& duplex, bool selfComplementary, double celsius,
                     const Conditions& conditions);

// Monovalent-equivalent concentration in mM of von Ahsen et al. (2001):
// monovalent + 120 sqrt(max(0, divalent - dntp)).
double MonovalentEquivalent(const Conditions& conditions);

// True when `bases` equals its own reverse complement.
bool IsSelfComplementary(std::string_view bases);

// Fraction of G and C among `bases` (plain, not empty), 0 to 1.
double GcFraction(std::string_view bases);

// Degenerate primers: the lowest and highest Tm over every plain sequence an
// IUPAC sequence stands for, each exactly DuplexTm of that variant. Found by
// enumerating the variants (a depth-first walk that keeps the running sums,
// so a variant costs a few operations), for at most kMaxDuplexVariants.
inline constexpr std::uint64_t kMaxDuplexVariants = std::uint64_t{1} << 20;  // 4^10
struct DuplexRange {
  double minimum;
  double maximum;
  std::string minimumSequence;  // the first variant (A < C < G < T) of the lowest Tm
  std::string maximumSequence;  // the first of the highest
};
// Number of plain variants of an IUPAC sequence (A C G T and B D H K M N R S V
// W Y), saturating at UINT64_MAX.
std::uint64_t DuplexVariantCount(std::string_view iupac);
// Empty when there are more than kMaxDuplexVariants variants. Throws
// std::invalid_argument when `iupac` has fewer than 2 letters or a byte that
// is not an upper-case IUPAC letter.
std::optional<DuplexRange> DuplexTmRange(std::string_view iupac, const DuplexModel& model);

}  // namespace velorn::thermo
