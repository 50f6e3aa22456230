#pragma once

// The resuspension helper: how much water turns the nmol on a tube into a
// stock of the chosen concentration, and how to dilute that stock to a
// working solution. The nmol may come from OD260 units and the selected
// primer's nmol per OD.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;

namespace velorn::primer_check {

struct Resuspension {
  double waterForStockUl = 0;    // µl of water that make the stock
  double stockForWorkingUl = 0;  // µl of stock in the working solution
  double waterForWorkingUl = 0;  // µl of water in the working solution
  bool possible = false;         // false: a concentration of 0, or working above stock
};
// nmol on the tube, the stock and working concentrations in µM, the working
// volume in µl: volume = nmol / concentration (nmol per µM is ml).
Resuspension Resuspend(double nmol, double stockMicromolar, double workingMicromolar,
                       double workingVolumeUl);

class ResuspendDialog : public QDialog {
  Q_OBJECT

 public:
  // `nmolPerOd` of the selected primer, 0 when none is selected (the OD field
  // is then off).
  ResuspendDialog(const QString& primer, double nmolPerOd, QWidget* parent);
  QString resultText() const;

 private:
  void update();

  double nmolPerOd_;
  QDoubleSpinBox* od_;
  QDoubleSpinBox* nmol_;
  QDoubleSpinBox* stock_;
  QDoubleSpinBox* working_;
  QDoubleSpinBox* volume_;
  QLabel* result_;
};

}  // namespace velorn::primer_check
