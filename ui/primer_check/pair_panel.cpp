/*
 * Turns computed primer figures into the text shown for a selection. SummarisePair words the Tm
 * difference and the two hetero-dimers of a pair and sets a flag for each kind of warning, so text
 * and flags come from the same comparisons. SelectionText gives each primer's amounts and puts the
 * common annealing temperature from RecommendedAnnealing on top. Amounts are taken from the whole
 * oligo as typed, the annealing temperature from the bases held in the primer's figures.
 */
#include "ui/primer_check/pair_panel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include "core/numbers.h"
#include "core/thermo/primer_properties.h"
#include "core/thermo/structure.h"

namespace velorn::primer_check {
namespace {

QString fixed(double value) {
  return QString::fromStdString(FormatFixed(value, 2));
}

// "Hetero-dimer: ΔG -5.12 kcal/mol, Tm 12.34 °C", marked when stable.
QString structureLine(const QString& what, const std::optional<thermo::Structure>& structure,
                      double temperature, double margin, bool& stable) {
  // An absent value means no calculation was made, while found being false is a result: nothing
  // pairs. Neither touches the stable flag.
  if (!structure) return what + QStringLiteral(": not computed");
  if (!structure->found) return what + QStringLiteral(": none forms");
  QString line = QStringLiteral("%1: \u0394G %2 kcal/mol, Tm %3 \u00B0C")
                     .arg(what, fixed(structure->dg), fixed(structure->tm));
  // As in the table and the drawing: below 0 °C it forms at no temperature a
  // sample sees, so it is never marked, whatever the annealing temperature.
  if (!thermo::Forms(*structure))
    return line + QStringLiteral("; does not form (Tm below 0 \u00B0C)");
  // The flag is only ever set, never cleared, so one variable can gather the verdict of several
  // structures. With annealing at 60 and a margin of 5, a Tm of 61 reads as stable at 60, 57 as
  // within 5 of it, and exactly 55 is not marked.
  if (structure->tm > temperature) {
    stable = true;
    line += QStringLiteral("  \u26A0 stable at %1 \u00B0C").arg(fixed(temperature));
  } else if (structure->tm > temperature - margin) {
    stable = true;
    line += QStringLiteral("  \u26A0 within %1 \u00B0C of %2 \u00B0C")
                .arg(QString::number(margin), fixed(temperature));
  }
  return line;
}

// An unnamed primer is called by its place in the pair, counted from 1.
QString named(const QString& name, int position) {
  return name.isEmpty() ? QStringLiteral("primer %1").arg(position) : name;
}

}  // namespace

PairSummary SummarisePair(const QString& first, const QString& second, const PairFigures& pair,
                          double temperature, const FlagRules& rules) {
  PairSummary summary;
  const QString a = named(first, 1);
  const QString b = named(second, 2);
  QStringList lines{QStringLiteral("%1 and %2").arg(a, b)};
  // The Tm difference is reported apart from the dimers, so it still appears when the pair has a
  // problem.
  if (pair.tmDifference) {
    QString line = QStringLiteral("Tm difference: %1 \u00B0C").arg(fixed(*pair.tmDifference));
    if (*pair.tmDifference > rules.pairTmDifference) {
      summary.tmApart = true;
      line += QStringLiteral("  \u26A0 more than %1 \u00B0C")
                  .arg(QString::number(rules.pairTmDifference));
    }
    lines << line;
  } else {
    lines << QStringLiteral("Tm difference: not computed");
  }
  // The problem's text stands in for both dimer lines, and summary.stable keeps its false.
  if (!pair.problem.empty()) {
    lines << QString::fromStdString(pair.problem);
  } else {
    // Both calls share summary.stable, so either dimer is enough to set it.
    lines << structureLine(QStringLiteral("Hetero-dimer"), pair.heteroAny, temperature,
                           rules.structureMargin, summary.stable);
    // Strand 2 means the second primer's 3' end. For 0 the name picked here goes unused, as the
    // line below then names no primer.
    const QString end = pair.heteroEndStrand == 2 ? b : a;
    lines << structureLine(pair.heteroEndStrand == 0
                               ? QStringLiteral("3' hetero-dimer")
                               : QStringLiteral("3' hetero-dimer (3' end of %1)").arg(end),
                           pair.heteroEnd, temperature, rules.structureMargin, summary.stable);
  }
  summary.text = lines.join(u'\n');
  return summary;
}

namespace {

// Upper-cases first, so a lower-case 5' tail counts like the rest. toLatin1 replaces characters it
// cannot hold, so the text is converted back and compared; a difference gives an empty result
// instead of a sequence with substituted letters.
std::string wholeBases(const QString& sequence) {
  const QByteArray latin = sequence.toUpper().toLatin1();
  if (QString::fromLatin1(latin) != sequence.toUpper()) return {};
  auto read = thermo::ReadPlainSequence(std::string_view(latin.constData(), latin.size()));
  const auto* plain = std::get_if<thermo::PlainSequence>(&read);
  return plain ? plain->bases : std::string();
}

}  // namespace

thermo::OdAmounts AmountsOfWholeOligo(const QString& sequence) {
  return thermo::AmountsPerOd260(wholeBases(sequence));
}

double ExtinctionOfWholeOligo(const QString& sequence) {
  return thermo::ExtinctionCoefficient260(wholeBases(sequence));
}

// All or nothing: one primer without figures, with fewer than two bases or without a temperature
// leaves the result empty, since a value for the others would not hold for the whole selection.
std::optional<double> RecommendedAnnealing(const QList<SelectedPrimer>& primers,
                                           const ThermoSettings& settings) {
  if (primers.isEmpty() || !thermo::CheckConditions(settings.conditions).empty()) return {};
  std::optional<double> lowest;
  for (const SelectedPrimer& primer : primers) {
    if (!primer.figures || primer.figures->bases.size() < 2) return {};
    const std::optional<double> t =
        thermo::BoundFractionTemperature(primer.figures->bases, settings.conditions, settings.table,
                                         settings.saltCorrection, kBoundFraction);
    if (!t) return {};
    // The lowest temperature is the one at which every primer is still bound enough. From 61.237
    // and 58.419 it keeps 58.419, which the floor below turns into 58.41; rounding to nearest
    // would give 58.42, just too warm.
    lowest = lowest ? std::min(*lowest, *t) : *t;
  }
  // Rounded down: at the temperature shown every primer is bound that much.
  return std::floor(*lowest * 100) / 100;
}

QString SelectionText(const QList<SelectedPrimer>& primers, const ThermoSettings& settings) {
  QStringList lines;
  for (const SelectedPrimer& primer : primers) {
    // An unusable primer is skipped here and the others keep their lines, but it also makes
    // RecommendedAnnealing return nothing, so the annealing line is then left out.
    if (!primer.figures || primer.figures->bases.size() < 2) continue;
    const thermo::OdAmounts od = AmountsOfWholeOligo(primer.sequence);
    lines << QStringLiteral(
                 "%1: \u03B5260 %2 l/(mol\u00B7cm); %3 nmol, %4 \u00B5g per OD\u2082\u2086\u2080")
                 .arg(primer.name, QString::number(ExtinctionOfWholeOligo(primer.sequence), 'f', 0),
                      fixed(od.nmolPerOd), fixed(od.microgramsPerOd));
  }
  // Prepended, so the figure for the whole selection stands above the lines of the single primers.
  // With no usable primer the text is empty.
  if (const std::optional<double> annealing = RecommendedAnnealing(primers, settings)) {
    lines.prepend(QStringLiteral(
                      "Recommended annealing: %1 \u00B0C, the highest temperature at which %2 "
                      "binds at least 90 % of its target (two-state, as Bound %: primer and target "
                      "each at half of %3 nM; DMSO and formamide do not enter)")
                      .arg(fixed(*annealing),
                           primers.size() == 1 ? QStringLiteral("the primer")
                                               : QStringLiteral("each selected primer"),
                           QString::number(settings.conditions.dna, 'g', 12)));
  }
  return lines.join(u'\n');
}

}  // namespace velorn::primer_check
