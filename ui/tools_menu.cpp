// The Tools menu: the Primer check and Design windows, non-modal, one of
// each for the run.

#include "ui/design/design_window.h"
#include "ui/primer_check/conditions_panel.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/primer_check/primer_table_model.h"
#include "ui/velorn.h"
#include "ui_velorn.h"

namespace velorn {
namespace {

void bringToFront(QWidget& window) {
  window.show();
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.raise();
  window.activateWindow();
}

}  // namespace

// Opening it again brings the same window to the front, with its primers.
void TForm1::Primercheck1Click() {
  if (!primerCheck_) {
    primerCheck_ = std::make_unique<primer_check::PrimerCheckWindow>(dialogs_);
    primerCheck_->setOligoPageSource([this] {
      return primer_check::PrimerInput{ui_->name->text(), ui_->seq->text()};
    });
    shareConditions();
  }
  bringToFront(*primerCheck_);
}

// The same for the Design window; the pairs it sends go to the end of
// Primer check's list, with that window in front.
void TForm1::Design1Click() {
  if (!design_) {
    design_ = std::make_unique<design_window::DesignWindow>(dialogs_);
    design_->setPrimerCheckSink([this](const QList<primer_check::PrimerInput>& primers) {
      Primercheck1Click();
      primerCheck_->addPrimers({primers, {}}, QStringLiteral("the Design window"));
    });
    shareConditions();
  }
  bringToFront(*design_);
}

// Both windows open: one buffer for both, as their settings file keeps one.
void TForm1::shareConditions() {
  if (!primerCheck_ || !design_) return;
  if (auto* panel = primerCheck_->findChild<primer_check::ConditionsPanel*>()) {
    design_->shareConditionsWith(*panel);
  }
}

}  // namespace velorn
