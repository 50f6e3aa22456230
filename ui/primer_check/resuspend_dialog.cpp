/*
 * Works out the volumes for dissolving and diluting a primer, and shows them in a dialog that
 * recalculates when a field changes. The arithmetic sits in Resuspend, which knows nothing of the
 * widgets; update() reads the boxes, passes their values to it and turns the answer into text. The
 * OD box does not enter the sum itself: a change there is converted to nmol and written to the
 * nmol box, where the calculation starts.
 */
#include "ui/primer_check/resuspend_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>

namespace velorn::primer_check {
namespace {

constexpr double kMicrolitresPerNmolPerMicromolar = 1000.0;  // nmol / µM = ml

QDoubleSpinBox* field(double value, double maximum, const QString& suffix, const char* name,
                      const QString& accessible) {
  auto* box = new QDoubleSpinBox;
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  box->setLocale(c);
  // Decimals and range come before the value because the box rounds and clamps what it is given:
  // under the default maximum of 99.99, a stock of 100 would be cut down.
  box->setDecimals(2);
  box->setRange(0, maximum);
  box->setValue(value);
  box->setSuffix(suffix);
  box->setObjectName(QLatin1String(name));
  box->setAccessibleName(accessible);
  return box;
}

QString microlitres(double value) {
  return QString::number(value, 'f', 1) + QStringLiteral(" \u00B5l");
}

}  // namespace

Resuspension Resuspend(double nmol, double stockMicromolar, double workingMicromolar,
                       double workingVolumeUl) {
  Resuspension r;
  // Refusing a stock of 0 also protects the divisions below. Equal concentrations pass: the
  // working solution is then undiluted stock with 0 µl of water.
  if (stockMicromolar <= 0 || workingMicromolar <= 0 || workingMicromolar > stockMicromolar) {
    return r;
  }
  r.possible = true;
  // 25 nmol at 100 µM: 25 / 100 * 1000 = 250 µl.
  r.waterForStockUl = nmol / stockMicromolar * kMicrolitresPerNmolPerMicromolar;
  // 100 µl at 10 µM from a 100 µM stock: 100 * 10 / 100 = 10 µl of stock, which leaves 90 µl of
  // water.
  r.stockForWorkingUl = workingVolumeUl * workingMicromolar / stockMicromolar;
  r.waterForWorkingUl = workingVolumeUl - r.stockForWorkingUl;
  return r;
}

ResuspendDialog::ResuspendDialog(const QString& primer, double nmolPerOd, QWidget* parent)
    : QDialog(parent), nmolPerOd_(nmolPerOd) {
  setWindowTitle(QStringLiteral("Resuspend"));
  setObjectName(QStringLiteral("resuspendDialog"));
  od_ = field(0, 1000, QStringLiteral(" OD"), "odUnits", QStringLiteral("OD260 units on the tube"));
  od_->setEnabled(nmolPerOd > 0);
  nmol_ = field(25, 1e6, QStringLiteral(" nmol"), "nmol", QStringLiteral("nmol on the tube"));
  stock_ =
      field(100, 1e6, QStringLiteral(" \u00B5M"), "stock", QStringLiteral("Stock concentration"));
  working_ = field(10, 1e6, QStringLiteral(" \u00B5M"), "working",
                   QStringLiteral("Working concentration"));
  volume_ = field(100, 1e6, QStringLiteral(" \u00B5l"), "workingVolume",
                  QStringLiteral("Working volume"));
  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("resuspendResult"));
  result_->setAccessibleName(QStringLiteral("Volumes"));
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* form = new QFormLayout(this);
  form->addRow(nmolPerOd > 0 ? QStringLiteral("OD260 units of %1").arg(primer)
                             : QStringLiteral("OD260 units (select a primer)"),
               od_);
  form->addRow(QStringLiteral("nmol on the tube"), nmol_);
  form->addRow(QStringLiteral("Stock"), stock_);
  form->addRow(QStringLiteral("Working solution"), working_);
  form->addRow(QStringLiteral("Working volume"), volume_);
  form->addRow(result_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  connect(od_, &QDoubleSpinBox::valueChanged, this, [this](double od) {
    // Unblocked, the nmol box would emit its own valueChanged and the text would be built twice
    // for one change.
    const QSignalBlocker quiet(nmol_);
    nmol_->setValue(od * nmolPerOd_);
    update();
  });
  for (QDoubleSpinBox* box : {nmol_, stock_, working_, volume_}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { update(); });
  }
  // The boxes got their values before they were connected, so the label is still empty here.
  update();
}

void ResuspendDialog::update() {
  const Resuspension r =
      Resuspend(nmol_->value(), stock_->value(), working_->value(), volume_->value());
  if (!r.possible) {
    result_->setText(
        QStringLiteral("The working concentration must be above 0 and at most the stock's."));
    return;
  }
  result_->setText(QStringLiteral("Add %1 of water for a %2 \u00B5M stock.\n"
                                  "For %3 at %4 \u00B5M: %5 of stock and %6 of water.")
                       .arg(microlitres(r.waterForStockUl), QString::number(stock_->value()),
                            microlitres(volume_->value()), QString::number(working_->value()),
                            microlitres(r.stockForWorkingUl), microlitres(r.waterForWorkingUl)));
}

QString ResuspendDialog::resultText() const {
  return result_->text();
}

}  // namespace velorn::primer_check
