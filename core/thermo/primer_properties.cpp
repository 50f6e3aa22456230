#include "core/thermo/primer_properties.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/thermo/duplex.h"
#include "core/thermo/nn_tables.h"
#include "core/units.h"

namespace velorn::thermo {
namespace {

// Cantor, Warshaw & Shapiro (1970), l/(mol cm) at 260 nm, indexed as the
// nearest-neighbour steps [4 * first + second], A = 0, C = 1, G = 2, T = 3.
constexpr std::array<double, 16> kCantorDinucleotides = {
    27400, 21200, 25000, 22800,  // AA AC AG AT
    21200, 14600, 18000, 15200,  // CA CC CG CT
    25200, 17600, 21600, 20000,  // GA GC GG GT
    23400, 16200, 19000, 16800,  // TA TC TG TT
};
constexpr std::array<double, 4> kCantorBases = {15400, 7400, 11500, 8700};  // A C G T

// Residue masses of the vendors' formula, g/mol.
constexpr std::array<double, 4> kResidueMass = {313.21, 289.18, 329.21, 304.20};  // A C G T
constexpr double kFivePrimeHydroxylCorrection = -61.96;

// The duplex whose dH and dS give FractionBound, without DMSO and formamide.
DuplexResult boundDuplex(std::string_view bases, const Conditions& conditions, NnTable table,
                         SaltCorrection correction, bool& selfComplementary) {
  Conditions plain = conditions;
  plain.dmso = 0;
  plain.formamide = 0;
  DuplexResult duplex = DuplexTm(bases, plain, table, correction);
  selfComplementary = IsSelfComplementary(bases);
  if (correction != SaltCorrection::santalucia) {
    // FractionBound is one half where its a = 2: K = 4/C, or 1/C for one
    // self-complementary strand; dS such that K is that at the Tm.
    const double strands = conditions.dna * units::kNanomolar;
    const double half = selfComplementary ? 1 / strands : 4 / strands;
    duplex.ds = 1000 * duplex.dh / (duplex.tm + units::kZeroCelsius) +
                units::kGasConstantRounded * std::log(half);
  }
  return duplex;
}

}  // namespace

int LongestRun(std::string_view bases) {
  int longest = 0;
  int run = 0;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    run = i > 0 && bases[i] == bases[i - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest;
}

int DinucleotideRepeats(std::string_view bases) {
  int most = 0;
  for (std::size_t start = 0; start + 1 < bases.size(); ++start) {
    if (bases[start] == bases[start + 1]) continue;
    int copies = 1;
    while (start + 2 * copies + 1 < bases.size() && bases[start + 2 * copies] == bases[start] &&
           bases[start + 2 * copies + 1] == bases[start + 1]) {
      ++copies;
    }
    if (copies >= 2) most = std::max(most, copies);
  }
  return most;
}

double PrimerFractionBound(std::string_view bases, const Conditions& conditions, NnTable table,
                           SaltCorrection correction, double celsius) {
  bool selfComplementary = false;
  const DuplexResult duplex = boundDuplex(bases, conditions, table, correction, selfComplementary);
  return FractionBound(duplex, selfComplementary, celsius, conditions);
}

std::optional<double> BoundFractionTemperature(std::string_view bases, const Conditions& conditions,
                                               NnTable table, SaltCorrection correction,
                                               double fraction) {
  bool selfComplementary = false;
  const DuplexResult duplex = boundDuplex(bases, conditions, table, correction, selfComplementary);
  // FractionBound's f = a (1 - f)^2 solved for a, then K from a.
  const double a = fraction / ((1 - fraction) * (1 - fraction));
  const double strands = conditions.dna * units::kNanomolar;
  const double k = selfComplementary ? a / (2 * strands) : 2 * a / strands;
  // ln K = -1000 dH / (R T) + dS / R.
  const double denominator = duplex.ds - units::kGasConstantRounded * std::log(k);
  const double kelvin = 1000 * duplex.dh / denominator;
  if (!(duplex.dh < 0) || !(denominator < 0) || !std::isfinite(kelvin)) return std::nullopt;
  // The closed form may land a rounding above the temperature sought.
  double celsius = kelvin - units::kZeroCelsius;
  double step = std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(celsius));
  for (int i = 0;
       i < 64 && FractionBound(duplex, selfComplementary, celsius, conditions) < fraction;
       ++i, step *= 2) {
    celsius -= step;
  }
  return celsius;
}

double ExtinctionCoefficient260(std::string_view bases) {
  if (bases.empty()) return 0;
  const auto base = [](char b) { return static_cast<std::size_t>(NnBaseIndex(b)); };
  if (bases.size() == 1) return kCantorBases[base(bases.front())];
  double epsilon = 0;
  for (std::size_t i = 0; i + 1 < bases.size(); ++i) {
    epsilon += kCantorDinucleotides[4 * base(bases[i]) + base(bases[i + 1])];
  }
  for (std::size_t i = 1; i + 1 < bases.size(); ++i) epsilon -= kCantorBases[base(bases[i])];
  return epsilon;
}

double SingleStrandMolarMass(std::string_view bases) {
  if (bases.empty()) return 0;
  double mass = kFivePrimeHydroxylCorrection;
  for (char b : bases) mass += kResidueMass[static_cast<std::size_t>(NnBaseIndex(b))];
  return mass;
}

OdAmounts AmountsPerOd260(std::string_view bases) {
  const double epsilon = ExtinctionCoefficient260(bases);
  if (epsilon <= 0) return {};
  OdAmounts amounts;
  amounts.nmolPerOd = 1e6 / epsilon;
  amounts.microgramsPerOd = amounts.nmolPerOd * SingleStrandMolarMass(bases) / 1000.0;
  return amounts;
}

}  // namespace velorn::thermo
