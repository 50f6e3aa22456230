#pragma once

// The figures of one row of the Primer check window and of a selected pair,
// from the core's thermodynamics. Standard library only, so the worker
// threads of the table run it without touching Qt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/thermo/conditions.h"
#include "core/thermo/structure.h"

namespace velorn::primer_check {

// What the user chose in the Conditions panel.
struct ThermoSettings {
  thermo::Conditions conditions;
  thermo::SaltCorrection saltCorrection = thermo::SaltCorrection::santalucia;
  thermo::NnTable table = thermo::NnTable::santalucia1998;  // of the duplex Tm
};
// Field by field: whether figures computed under one hold under the other.
bool operator==(const ThermoSettings& a, const ThermoSettings& b);

// The 3' end rule of a primer: at least one G or C among its last two
// letters, at most three among its last five.
struct ClampCheck {
  int gcInLastTwo = 0;
  int gcInLastFive = 0;
  bool ok = true;
};
ClampCheck CheckThreePrimeClamp(std::string_view bases);

// Every figure of one primer. A figure is empty when it cannot be computed;
// `problem` then says why, in one sentence for the row.
struct PrimerFigures {
  std::string bases;  // the annealing part computed (A, C, G, T), empty when unreadable
  std::optional<int> length;
  std::optional<double> gcPercent;
  std::optional<double> tm;           // duplex Tm, the chosen table and salt correction, °C
  int tailLength = 0;                 // lower-case 5' tail, not part of `bases`
  std::optional<double> wholeTm;      // a tailed primer: Tm of the whole oligo, tail included, °C
  std::optional<double> oligoPageTm;  // the Oligo page's model (the 1986 model), °C
  // Hairpin and self-dimers, computed when the sequence is short enough.
  std::optional<thermo::Structure> hairpin;
  std::optional<thermo::Structure> selfAny;  // self-dimer anywhere
  std::optional<thermo::Structure> selfEnd;  // self-dimer anchored at the 3' end
  ClampCheck clamp;
  int longestRun = 0;           // bases of one kind in a row
  int dinucleotideRepeats = 0;  // copies of one dinucleotide in a row
  // thermo::EndStability, velorn-calc check's end_stability: the dG in
  // kcal/mol at 37 °C to melt the last five bases (bigger is more stable).
  std::optional<double> endStability;
  // thermo::PrimerFractionBound at the annealing temperature, in %: with the
  // santalucia correction velorn-calc check's bound.
  std::optional<double> boundPercent;
  std::string problem;  // empty when every figure was computed
};

// Structures melt as duplexes do: DMSO and formamide shift their Tm by the
// same additive terms as the duplex Tm (for the GC fraction of the strands
// involved); their dG, at the annealing temperature, is the aligner's.
void ShiftStructureTm(thermo::Structure& structure, double gcFraction,
                      const thermo::Conditions& conditions);

// Salt and primer concentrations of the Oligo page's model, in mol/l:
// the monovalent mM and the oligo nM of the conditions (Mg2+, dNTP, DMSO and
// formamide are unknown to that model).
double OligoPageSalt(const thermo::Conditions& conditions);
double OligoPagePrimer(const thermo::Conditions& conditions);

// `sequence` as the table holds it (upper case, no blanks; any letter may
// be there). A lower-case start followed by upper case is a 5' tail: every
// figure but `length` and `wholeTm` is of the upper-case part, which anneals
// to the template. Never throws for bad input: the problem goes into the result.
PrimerFigures ComputePrimer(std::string_view sequence, const ThermoSettings& settings);
// The length of the 5' tail of `sequence`, 0 when it has none.
std::size_t TailLength(std::string_view sequence);

// The figures of two selected primers together.
struct PairFigures {
  std::optional<double> tmDifference;  // |Tm1 - Tm2|, °C
  std::optional<thermo::Structure> heteroAny;
  // The more stable of the two 3'-anchored hetero-dimers, and whose 3' end
  // it is anchored at (1 or 2).
  std::optional<thermo::Structure> heteroEnd;
  int heteroEndStrand = 0;
  std::string problem;
};
PairFigures ComputePair(const PrimerFigures& first, const PrimerFigures& second,
                        const ThermoSettings& settings);

// The structures drawn for a selected row: its hairpin, its self-dimer and,
// when it differs from that one, its 3'-anchored self-dimer, the ones that
// form first, most stable (lowest dG) first.
struct NamedStructure {
  const thermo::Structure* structure = nullptr;
  const char* kind = "";  // "Hairpin", "Self-dimer", "3' self-dimer"
};
std::vector<NamedStructure> StructuresByStability(const PrimerFigures& figures);

}  // namespace velorn::primer_check
