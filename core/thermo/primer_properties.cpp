#include "core/thermo/primer_properties.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/thermo/nn_tables.h"
#include "core/units.h"

namespace velorn::thermo {
namespace {

// SantaLucia J (1998) PNAS 95:1460-1465, Table 2, the unified dG37 column
// (kcal/mol, 1 M NaCl), indexed as kSantaLucia1998Steps. The paper's own
// dG37 figures, not dH - T dS of its rounded dH and dS (which differ by up
// to 0.05 a step).
constexpr std::array<double, 16> kSantaLucia1998StepDg37 = {
    -1.00, -1.44, -1.28, -0.88,  // AA AC AG AT
    -1.45, -1.84, -2.17, -1.28,  // CA CC CG CT
    -1.30, -2.24, -1.84, -1.44,  // GA GC GG GT
    -0.58, -1.30, -1.45, -1.00,  // TA TC TG TT
};
constexpr double kSantaLucia1998InitiationGcDg37 = 0.98;  // kcal/mol, terminal G.C
constexpr double kSantaLucia1998InitiationAtDg37 = 1.03;  // kcal/mol, terminal A.T

double initiationDg(char base) {
  return base == 'G' || base == 'C' ? kSantaLucia1998InitiationGcDg37
                                    : kSantaLucia1998InitiationAtDg37;
}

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

}  // namespace

double ThreePrimeEndStability(std::string_view bases, std::size_t count) {
  if (bases.size() > count) bases.remove_prefix(bases.size() - count);
  if (bases.size() < 2) return 0;
  double dg = initiationDg(bases.front()) + initiationDg(bases.back());
  for (std::size_t i = 0; i + 1 < bases.size(); ++i) {
    dg += kSantaLucia1998StepDg37[static_cast<std::size_t>(4 * NnBaseIndex(bases[i]) +
                                                           NnBaseIndex(bases[i + 1]))];
  }
  return dg;
}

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

double BoundFractionTemperature(std::string_view bases, const Conditions& conditions,
                                double fraction, SaltCorrection correction) {
  // Tm without the additive shifts, and the strand concentration it counts.
  Conditions plain = conditions;
  plain.dmso = 0;
  plain.formamide = 0;
  const DuplexResult duplex = DuplexTm(bases, plain, NnTable::santalucia1998, correction);
  const bool selfComplementary =
      IsSelfComplementary(bases) && correction != SaltCorrection::schildkraut;
  const double strands = conditions.dna * units::kNanomolar;
  const double counted = selfComplementary ? strands : strands / 4;
  // At Tm, K counted = 1; the primer in excess needs K c = f / (1 - f).
  // 1/T = (dS - R ln K) / dH: a larger K needed is a lower temperature.
  const double shift = -units::kGasConstantRounded *
                       (std::log(fraction / (1 - fraction) / strands) - std::log(1 / counted)) /
                       (duplex.dh * 1000.0);
  const double kelvin = 1.0 / (1.0 / (duplex.tm + units::kZeroCelsius) + shift);
  return kelvin - units::kZeroCelsius + AdditiveShift(GcFraction(bases), conditions);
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
