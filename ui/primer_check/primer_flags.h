#pragma once

// The warnings a primer designer sees without reading numbers: which figure
// of a row is a problem, a short word for the Flags column and a sentence
// for the tooltip. Standard library only.

#include <string>
#include <vector>

#include "ui/primer_check/primer_analysis.h"

namespace velorn::primer_check {

enum class FlagKind {
  hairpin,    // hairpin Tm above the annealing temperature
  selfDimer,  // self-dimer (anywhere) Tm above it
  selfEnd,    // 3'-anchored self-dimer Tm above it
  gcContent,  // GC outside 40-60 %
  clamp,      // 3' end: no G or C in the last two, or more than three in the last five
};

struct PrimerFlag {
  FlagKind kind;
  std::string word;    // "hairpin", "GC", ... for the Flags column and the exports
  std::string reason;  // one sentence, with the figures, for the tooltip
};

// GC limits in percent.
inline constexpr double kGcLow = 40.0;
inline constexpr double kGcHigh = 60.0;

// The flags of one row, in the order of the columns they mark. `temperature`
// is the annealing temperature in °C (the conditions' temperature).
std::vector<PrimerFlag> FlagsOf(const PrimerFigures& figures, double temperature);

}  // namespace velorn::primer_check
