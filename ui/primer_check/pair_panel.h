#pragma once

// The Pair panel under the table: for exactly two selected primers, their Tm
// difference and their hetero-dimers, anywhere and anchored at a 3' end.

#include <QString>

#include "ui/primer_check/primer_analysis.h"

namespace velorn::primer_check {

struct PairSummary {
  QString text;         // one figure a line
  bool stable = false;  // a hetero-dimer melts above the annealing temperature
};

// `first` and `second` are the two primers' names as the rows show them.
PairSummary SummarisePair(const QString& first, const QString& second, const PairFigures& pair,
                          double temperature);

}  // namespace velorn::primer_check
