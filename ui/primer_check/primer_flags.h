#pragma once

// The warnings a primer designer sees without reading numbers: which figure
// of a row is a problem, a short word for the Flags column and a sentence
// for the tooltip, under rules whose thresholds the user may change.
// Standard library only.

#include <string>
#include <vector>

#include "ui/primer_check/primer_analysis.h"

namespace velorn::primer_check {

enum class FlagKind {
  primerTm,     // duplex Tm below the annealing temperature, or too far above it
  hairpin,      // hairpin Tm within the margin of the annealing temperature, or above
  selfDimer,    // self-dimer (anywhere) Tm likewise
  selfEnd,      // 3'-anchored self-dimer Tm likewise, or its dG below the limit
  gcContent,    // GC outside the range
  clamp,        // 3' end: too many G or C in the last five, or none in the last two
  run,          // a run of one base
  repeat,       // a dinucleotide repeated
  endStability  // the last five bases' duplex too stable
};

struct PrimerFlag {
  FlagKind kind;
  std::string word;    // "hairpin", "GC", ... for the Flags column and the exports
  std::string reason;  // one sentence, with the figures, for the tooltip
};

// The thresholds of the rules; the defaults are the ones primer designers
// are taught (the 3'-dimer dG is the IDT-style -5 kcal/mol, the end stability
// primer3's default 9 kcal/mol).
struct FlagRules {
  double tmAboveAnnealing = 10;  // °C: a primer Tm more than this above the annealing is flagged
  double structureMargin = 10;   // °C: a structure melting above annealing minus this is flagged
  double endDimerDg = -5;        // kcal/mol at the annealing temperature
  double gcLow = 40;             // %
  double gcHigh = 60;            // %
  int clampMaxGc = 3;            // G or C among the last five bases, at most
  int runLength = 5;             // one base this many times in a row is flagged
  int repeats = 4;               // one dinucleotide this many times in a row is flagged
  double endStabilityDg = -9;    // kcal/mol at 37 °C, the last five bases
  double pairTmDifference = 5;   // °C between the two primers of a pair
  bool operator==(const FlagRules&) const = default;
};

// The flags of one row, in the order of the columns they mark. `temperature`
// is the annealing temperature in °C (the conditions' temperature).
std::vector<PrimerFlag> FlagsOf(const PrimerFigures& figures, double temperature,
                                const FlagRules& rules = {});

// The rules as one short text for the window's legend, with the thresholds
// at this annealing temperature.
std::string FlagLegend(const FlagRules& rules, double temperature);

}  // namespace velorn::primer_check
