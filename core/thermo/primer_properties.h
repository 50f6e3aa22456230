#pragma once

// Properties of a primer's sequence that primer designers check besides its
// melting temperature: runs and repeats, how much of it is bound to its
// target and the temperature at which most of it is, and its extinction
// coefficient. Bases are plain (A, C, G, T). The stability of its 3' end is
// EndStability (duplex.h).

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/thermo/conditions.h"

namespace velorn::thermo {

// The longest run of one base ("AAAAA" is 5); 0 for no bases.
int LongestRun(std::string_view bases);
// The most consecutive copies of one dinucleotide of two different bases
// ("ATATATAT" is 4, "GCGC" 2); 0 when no dinucleotide occurs twice in a row,
// and a run of one base does not count ("AAAA" is 0).
int DinucleotideRepeats(std::string_view bases);

// The fraction of a primer bound to its perfect target at `celsius`, 0 to 1:
// FractionBound (duplex.h), the two-state mass-action equilibrium of primer
// and target each at half the strand concentration conditions.dna, of the
// duplex DuplexTm gives for this table and salt correction. The santalucia
// correction is an entropy term, so its dH and dS are used as they are
// (velorn-calc check's `bound`, bit for bit); the owczarzy and schildkraut
// corrections correct the Tm itself, so dS is the one that puts the
// half-bound point at that corrected Tm. Either way the fraction is exactly
// one half at the Tm without DMSO and formamide, which do not enter.
// Preconditions: CheckConditions(conditions) is empty; bases plain, 2 or more.
double PrimerFractionBound(std::string_view bases, const Conditions& conditions, NnTable table,
                           SaltCorrection correction, double celsius);

// The highest temperature in °C at which PrimerFractionBound is at least
// `fraction` (0 to 1, exclusive), from the two-state model solved for the
// temperature and then checked against PrimerFractionBound itself, so the
// fraction there is never below `fraction` by a rounding. Empty when no
// temperature above absolute zero binds that much (a duplex whose dH is not
// negative). Same preconditions.
std::optional<double> BoundFractionTemperature(std::string_view bases, const Conditions& conditions,
                                               NnTable table, SaltCorrection correction,
                                               double fraction);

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
