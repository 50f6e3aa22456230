/*
 * Edits the flag thresholds in a form and keeps them in QSettings between runs. A FlagRules value
 * is copied into the boxes by show() and read back by rules(), so the dialog never changes the
 * caller's copy and writes no settings itself. LoadFlagRules and SaveFlagRules work on a store the
 * caller passes in and share one group and one set of keys. The ranges given to the boxes are
 * repeated in LoadFlagRules, so a stored value is held to the same limits as a typed one; change
 * both together.
 */
#include "ui/primer_check/flag_rules_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <cmath>

namespace velorn::primer_check {
namespace {

// The box is made without a parent; it gets one when the form holding it is set as the dialog's
// layout. One decimal is kept, so a finer value such as 2.26 is rounded to 2.3 on entry and
// rules() returns the rounded figure.
QDoubleSpinBox* number(double minimum, double maximum, const QString& suffix, const char* name,
                       const QString& accessible) {
  auto* box = new QDoubleSpinBox;
  // The C locale keeps the decimal point a point whatever the system's language, and without group
  // separators a comma is not written into the number.
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  box->setLocale(c);
  box->setDecimals(1);
  box->setRange(minimum, maximum);
  box->setSuffix(suffix);
  box->setObjectName(QLatin1String(name));
  box->setAccessibleName(accessible);
  return box;
}

QSpinBox* count(int minimum, int maximum, const char* name, const QString& accessible) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setObjectName(QLatin1String(name));
  box->setAccessibleName(accessible);
  return box;
}

// Load and save must open the same group, or saved rules would not be found again.
const char* const kGroup = "flag_rules";

}  // namespace

FlagRulesDialog::FlagRulesDialog(const FlagRules& rules, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Flag rules"));
  setObjectName(QStringLiteral("flagRulesDialog"));
  const QString degrees = QStringLiteral(" \u00B0C");
  const QString kcal = QStringLiteral(" kcal/mol");
  tmAbove_ = number(0, 50, degrees, "tmAbove", QStringLiteral("Tm above annealing"));
  margin_ = number(0, 50, degrees, "structureMargin", QStringLiteral("Structure margin"));
  endDimer_ = number(-30, 0, kcal, "endDimerDg", QStringLiteral("3' dimer dG"));
  gcLow_ = number(0, 100, QStringLiteral(" %"), "gcLow", QStringLiteral("GC at least"));
  gcHigh_ = number(0, 100, QStringLiteral(" %"), "gcHigh", QStringLiteral("GC at most"));
  clamp_ = count(0, 5, "clampMaxGc", QStringLiteral("G or C in the last five, at most"));
  run_ = count(2, 20, "runLength", QStringLiteral("Run length flagged"));
  repeats_ = count(2, 20, "repeats", QStringLiteral("Dinucleotide repeats flagged"));
  endStability_ = number(-30, 0, kcal, "endStabilityDg", QStringLiteral("3' end stability"));
  pairDifference_ =
      number(0, 50, degrees, "pairTmDifference", QStringLiteral("Pair Tm difference"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Primer Tm more than this above annealing"), tmAbove_);
  // SummarisePair marks a dimer whose Tm is above annealing minus this margin, so one melting
  // above the annealing temperature is marked too.
  form->addRow(QStringLiteral("Hairpin or dimer Tm within this of annealing"), margin_);
  form->addRow(QStringLiteral("3' dimer \u0394G below"), endDimer_);
  form->addRow(QStringLiteral("GC below"), gcLow_);
  form->addRow(QStringLiteral("GC above"), gcHigh_);
  form->addRow(QStringLiteral("G or C in the last five bases, more than"), clamp_);
  form->addRow(QStringLiteral("Run of one base, this many or more"), run_);
  form->addRow(QStringLiteral("Dinucleotide repeats, this many or more"), repeats_);
  form->addRow(QStringLiteral("Last five bases' \u0394G below"), endStability_);
  // The limit itself still passes: SummarisePair marks a difference only when it is greater.
  form->addRow(QStringLiteral("Pair Tm difference above"), pairDifference_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                       QDialogButtonBox::RestoreDefaults);
  buttons->setObjectName(QStringLiteral("flagRulesButtons"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // RestoreDefaults neither accepts nor rejects the dialog, so it needs its own connection. It
  // only refills the boxes: the dialog stays open and Cancel still drops the change.
  connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
          [this] { show(FlagRules{}); });
  form->addRow(buttons);
  // Setting the layout hands the boxes and buttons to the dialog as children, which deletes them
  // with itself.
  setLayout(form);
  show(rules);
}

// Used for the opening values and for the defaults alike. A new threshold needs a line here and in
// rules(), or the form would lose it. setValue clamps to the box's range, so a rule outside it
// comes back as the nearest limit.
void FlagRulesDialog::show(const FlagRules& rules) {
  tmAbove_->setValue(rules.tmAboveAnnealing);
  margin_->setValue(rules.structureMargin);
  endDimer_->setValue(rules.endDimerDg);
  gcLow_->setValue(rules.gcLow);
  gcHigh_->setValue(rules.gcHigh);
  clamp_->setValue(rules.clampMaxGc);
  run_->setValue(rules.runLength);
  repeats_->setValue(rules.repeats);
  endStability_->setValue(rules.endStabilityDg);
  pairDifference_->setValue(rules.pairTmDifference);
}

FlagRules FlagRulesDialog::rules() const {
  FlagRules rules;
  rules.tmAboveAnnealing = tmAbove_->value();
  rules.structureMargin = margin_->value();
  rules.endDimerDg = endDimer_->value();
  // The two GC boxes do not restrict each other, so they may be typed the wrong way round: 60 as
  // the low and 40 as the high are returned as 40 and 60.
  rules.gcLow = std::min(gcLow_->value(), gcHigh_->value());
  rules.gcHigh = std::max(gcLow_->value(), gcHigh_->value());
  rules.clampMaxGc = clamp_->value();
  rules.runLength = run_->value();
  rules.repeats = repeats_->value();
  rules.endStabilityDg = endStability_->value();
  rules.pairTmDifference = pairDifference_->value();
  return rules;
}

FlagRules LoadFlagRules(QSettings& store) {
  FlagRules rules;
  store.beginGroup(QLatin1String(kGroup));
  // Leaves the default in place unless the stored value parses as a finite number within the
  // limits, both ends included. One bad key therefore costs only its own rule.
  const auto read = [&store](const char* key, double& value, double minimum, double maximum) {
    bool ok = false;
    const double stored = store.value(QLatin1String(key)).toDouble(&ok);
    if (ok && std::isfinite(stored) && stored >= minimum && stored <= maximum) value = stored;
  };
  // Goes through read() as a double, starting from the default so that a refused value leaves it
  // unchanged. A stored 3.6 becomes 4; the limits are whole numbers, so rounding cannot step
  // outside them.
  const auto readCount = [&](const char* key, int& value, int minimum, int maximum) {
    double stored = value;
    read(key, stored, minimum, maximum);
    value = static_cast<int>(std::lround(stored));
  };
  read("tm_above_annealing_C", rules.tmAboveAnnealing, 0, 50);
  read("structure_margin_C", rules.structureMargin, 0, 50);
  read("end_dimer_dg", rules.endDimerDg, -30, 0);
  read("gc_low_percent", rules.gcLow, 0, 100);
  read("gc_high_percent", rules.gcHigh, 0, 100);
  readCount("clamp_max_gc", rules.clampMaxGc, 0, 5);
  readCount("run_length", rules.runLength, 2, 20);
  readCount("dinucleotide_repeats", rules.repeats, 2, 20);
  read("end_stability_dg", rules.endStabilityDg, -30, 0);
  read("pair_tm_difference_C", rules.pairTmDifference, 0, 50);
  store.endGroup();
  // Each limit can be valid alone and still contradict the other, also when just one was stored
  // and the other is a default. Both are reset, since a mix could stay reversed.
  if (rules.gcLow > rules.gcHigh) {
    rules.gcLow = FlagRules{}.gcLow;
    rules.gcHigh = FlagRules{}.gcHigh;
  }
  return rules;
}

// Writes the values unchecked; one outside the limits in LoadFlagRules is ignored at the next load
// and its default used. The keys must match those read there letter for letter.
void SaveFlagRules(QSettings& store, const FlagRules& rules) {
  store.beginGroup(QLatin1String(kGroup));
  store.setValue(QStringLiteral("tm_above_annealing_C"), rules.tmAboveAnnealing);
  store.setValue(QStringLiteral("structure_margin_C"), rules.structureMargin);
  store.setValue(QStringLiteral("end_dimer_dg"), rules.endDimerDg);
  store.setValue(QStringLiteral("gc_low_percent"), rules.gcLow);
  store.setValue(QStringLiteral("gc_high_percent"), rules.gcHigh);
  store.setValue(QStringLiteral("clamp_max_gc"), rules.clampMaxGc);
  store.setValue(QStringLiteral("run_length"), rules.runLength);
  store.setValue(QStringLiteral("dinucleotide_repeats"), rules.repeats);
  store.setValue(QStringLiteral("end_stability_dg"), rules.endStabilityDg);
  store.setValue(QStringLiteral("pair_tm_difference_C"), rules.pairTmDifference);
  store.endGroup();
}

}  // namespace velorn::primer_check
