#include "ui/primer_check/pair_panel.h"

#include <QStringList>

#include "core/numbers.h"

namespace velorn::primer_check {
namespace {

QString fixed(double value) {
  return QString::fromStdString(FormatFixed(value, 2));
}

// "Hetero-dimer: ΔG -5.12 kcal/mol, Tm 12.34 °C", marked when stable.
QString structureLine(const QString& what, const std::optional<thermo::Structure>& structure,
                      double temperature, bool& stable) {
  if (!structure) return what + QStringLiteral(": not computed");
  if (!structure->found) return what + QStringLiteral(": none forms");
  QString line = QStringLiteral("%1: \u0394G %2 kcal/mol, Tm %3 \u00B0C")
                     .arg(what, fixed(structure->dg), fixed(structure->tm));
  if (structure->tm > temperature) {
    stable = true;
    line += QStringLiteral("  \u26A0 stable at %1 \u00B0C").arg(fixed(temperature));
  }
  return line;
}

QString named(const QString& name, int position) {
  return name.isEmpty() ? QStringLiteral("primer %1").arg(position) : name;
}

}  // namespace

PairSummary SummarisePair(const QString& first, const QString& second, const PairFigures& pair,
                          double temperature) {
  PairSummary summary;
  const QString a = named(first, 1);
  const QString b = named(second, 2);
  QStringList lines{QStringLiteral("%1 and %2").arg(a, b)};
  lines << (pair.tmDifference
                ? QStringLiteral("Tm difference: %1 \u00B0C").arg(fixed(*pair.tmDifference))
                : QStringLiteral("Tm difference: not computed"));
  if (!pair.problem.empty()) {
    lines << QString::fromStdString(pair.problem);
  } else {
    lines << structureLine(QStringLiteral("Hetero-dimer"), pair.heteroAny, temperature,
                           summary.stable);
    const QString end = pair.heteroEndStrand == 2 ? b : a;
    lines << structureLine(pair.heteroEndStrand == 0
                               ? QStringLiteral("3' hetero-dimer")
                               : QStringLiteral("3' hetero-dimer (3' end of %1)").arg(end),
                           pair.heteroEnd, temperature, summary.stable);
  }
  summary.text = lines.join(u'\n');
  return summary;
}

}  // namespace velorn::primer_check
