#pragma once

// The Pair panel under the table: for exactly two selected primers, their Tm
// difference and their hetero-dimers, anywhere and anchored at a 3' end.

#include <QString>

#include <QList>
#include <optional>

#include "core/thermo/primer_properties.h"
#include "ui/primer_check/primer_analysis.h"
#include "ui/primer_check/primer_flags.h"

namespace velorn::primer_check {

struct PairSummary {
  QString text;          // one figure a line
  bool stable = false;   // a hetero-dimer melts within the rules' margin of the annealing, or above
  bool tmApart = false;  // the Tm differ by more than the rules allow
};

// `first` and `second` are the two primers' names as the rows show them.
PairSummary SummarisePair(const QString& first, const QString& second, const PairFigures& pair,
                          double temperature, const FlagRules& rules = {});

// Below the pair: for the selected primers, the recommended annealing
// temperature and, for each, its amounts: the extinction coefficient at 260
// nm and the nmol and µg per OD260.
struct SelectedPrimer {
  QString name;
  const PrimerFigures* figures;
  QString sequence;  // as the table holds it, a 5' tail included
};
// The amounts of the whole oligo, its 5' tail included (the tail absorbs and
// weighs too); zero when it is not plain bases.
thermo::OdAmounts AmountsOfWholeOligo(const QString& sequence);
double ExtinctionOfWholeOligo(const QString& sequence);
inline constexpr double kBoundFraction = 0.9;
// The highest temperature in °C, rounded down to 0.01, at which every one of
// `primers` is at least kBoundFraction bound to its target by
// thermo::PrimerFractionBound (the Bound % column's model) under the chosen
// table, salt correction and oligo concentration. Empty when a primer has no
// figures or the conditions cannot be used.
std::optional<double> RecommendedAnnealing(const QList<SelectedPrimer>& primers,
                                           const ThermoSettings& settings);
QString SelectionText(const QList<SelectedPrimer>& primers, const ThermoSettings& settings);

}  // namespace velorn::primer_check
