#pragma once

// The "Flag rules" dialog: every threshold of FlagRules in one small form,
// with Defaults, OK and Cancel; and the rules kept in the window's settings.

#include <QDialog>

#include "ui/primer_check/primer_flags.h"

class QSettings;
class QDoubleSpinBox;
class QSpinBox;

namespace velorn::primer_check {

class FlagRulesDialog : public QDialog {
  Q_OBJECT

 public:
  FlagRulesDialog(const FlagRules& rules, QWidget* parent);
  FlagRules rules() const;

 private:
  void show(const FlagRules& rules);

  QDoubleSpinBox* tmAbove_;
  QDoubleSpinBox* margin_;
  QDoubleSpinBox* endDimer_;
  QDoubleSpinBox* gcLow_;
  QDoubleSpinBox* gcHigh_;
  QSpinBox* clamp_;
  QSpinBox* run_;
  QSpinBox* repeats_;
  QDoubleSpinBox* endStability_;
  QDoubleSpinBox* pairDifference_;
};

// The group "flag_rules" of the settings; a missing or unreadable value keeps
// the default, a low GC limit above the high one gives both defaults.
FlagRules LoadFlagRules(QSettings& store);
void SaveFlagRules(QSettings& store, const FlagRules& rules);

}  // namespace velorn::primer_check
