#pragma once

// Properties of a primer's sequence that primer designers check besides its
// melting temperature: the stability of its 3' end, runs and repeats, the
// temperature at which it binds most of its target, and its extinction
// coefficient. Bases are plain (A, C, G, T).

#include <cstddef>
#include <string_view>

#include "core/thermo/conditions.h"

namespace velorn::thermo {

// Free energy in kcal/mol at 37 °C of the duplex formed by the last `count`
// bases of `bases` (all of them when shorter) with their complement: the
// nearest-neighbour steps' and both ends' initiation dG37 of SantaLucia (1998)
// Table 2, at 1 M NaCl. The more negative, the more readily the 3' end
// anneals on its own and primes from a partial match; primer3's "end
// stability" is the same figure with the sign changed (its default limit 9.0
// is -9.0 here). 0 for fewer than 2 bases.
double ThreePrimeEndStability(std::string_view bases, std::size_t count = 5);

// The longest run of one base ("AAAAA" is 5); 0 for no bases.
int LongestRun(std::string_view bases);
// The most consecutive copies of one dinucleotide of two different bases
// ("ATATATAT" is 4, "GCGC" 2); 0 when no dinucleotide occurs twice in a row,
// and a run of one base does not count ("AAAA" is 0).
int DinucleotideRepeats(std::string_view bases);

// The highest temperature in °C at which the primer, in excess at the
// strand concentration of `conditions` (conditions.dna, nM), binds at least
// `fraction` (0.5 to 1, exclusive) of a target strand, in the two-state model
// with the duplex's own dH and dS (DuplexTm's, same table and salt
// correction): the target's bound fraction is K c / (1 + K c), so
//   1/T = 1/Tm' + R ln(f / ((1 - f) c)) / dH,   Tm' the Tm at which K c = 1,
// and DMSO and formamide shift it as they shift the duplex Tm.
// Preconditions: CheckConditions(conditions) is empty, bases plain, 2 or more.
double BoundFractionTemperature(std::string_view bases, const Conditions& conditions,
                                double fraction, SaltCorrection correction);

// Extinction coefficient at 260 nm of the single strand in l/(mol cm), by
// the nearest-neighbour method of Cantor, Warshaw & Shapiro (1970)
// Biopolymers 9:1059-1077: the sum of the dinucleotides' coefficients minus
// the sum of the inner bases' (all but the first and the last). One base: its
// own coefficient; none: 0.
double ExtinctionCoefficient260(std::string_view bases);

// Molar mass in g/mol of the single strand as synthesised (5' and 3'
// hydroxyl, no 5' phosphate), by the usual vendors' formula:
//   313.21 nA + 304.20 nT + 289.18 nC + 329.21 nG - 61.96
// (the residues' average masses as the sodium-free acid; -61.96 takes off
// the 5' phosphate, HPO2, and adds the two hydrogens of the ends). 0 for none.
double SingleStrandMolarMass(std::string_view bases);

// Amounts per OD260 unit (the absorbance 1 at 260 nm in 1 ml through 1 cm):
// nmol = 10^6 / epsilon, micrograms = nmol * mass / 1000.
struct OdAmounts {
  double nmolPerOd = 0;
  double microgramsPerOd = 0;
};
OdAmounts AmountsPerOd260(std::string_view bases);

}  // namespace velorn::thermo
