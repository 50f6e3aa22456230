#pragma once

// The Conditions panel: its spin boxes and salt-correction list bound to one
// ThermoSettings, the "Defaults" button, the settings kept between runs, and
// the line under the table that names the models and the conditions.

#include <QObject>
#include <QString>
#include <string>

#include "ui/primer_check/primer_analysis.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSettings;

namespace velorn::primer_check {

// The conditions the window starts with and "Defaults" brings back: the
// core's buffer, at a PCR's usual annealing temperature of 60 °C (at 37 °C
// harmless hairpins would be flagged).
ThermoSettings DefaultSettings();
inline constexpr double kDefaultAnnealing = 60.0;  // °C

class ConditionsPanel : public QObject {
  Q_OBJECT

 public:
  // The panel's controls, made by the window's form.
  struct Controls {
    QDoubleSpinBox* monovalent;   // mM
    QDoubleSpinBox* divalent;     // mM
    QDoubleSpinBox* dntp;         // mM
    QDoubleSpinBox* oligo;        // nM
    QDoubleSpinBox* dmso;         // %
    QDoubleSpinBox* formamide;    // mol/l
    QDoubleSpinBox* temperature;  // °C
    QComboBox* saltCorrection;
    QComboBox* table;  // nearest-neighbour table of the duplex Tm
    QPushButton* defaults;
  };
  ConditionsPanel(const Controls& controls, QObject* parent);

  ThermoSettings settings() const;
  // Shows these settings; emits changed() once if they differ from what is shown.
  void setSettings(const ThermoSettings& settings);

  // Marks the field a problem of the conditions (as thermo::CheckConditions
  // words it) is about, with the flag colour and the problem as its tooltip;
  // an empty problem clears every mark.
  void showProblem(const std::string& problem);

  // The group of keys the panel keeps in the user's configuration. A value
  // that is missing or unreadable keeps the default.
  void load(QSettings& store);
  void save(QSettings& store) const;

 signals:
  void changed();

 private:
  void showSettings(const ThermoSettings& settings);

  Controls controls_;
  bool showing_ = false;  // setting the controls from code: one changed() at the end
};

// "Tm: SantaLucia 1998, Owczarzy 2004/2008 salt; structures: ...; 50 mM Na⁺, ...".
QString ConditionsLine(const ThermoSettings& settings);

// Whether a line of text is a conditions line as ConditionsLine writes it,
// so that pasting or opening what the window wrote does not take it for a primer.
bool IsConditionsLine(const QString& text);

// The salt correction as a reader meets it: "SantaLucia 1998", ...
QString SaltCorrectionTitle(thermo::SaltCorrection correction);

// The duplex Tm's table as a reader meets it: "SantaLucia 1998" or
// "SantaLucia 2004" (SantaLucia & Hicks 2004).
QString NnTableTitle(thermo::NnTable table);

}  // namespace velorn::primer_check
