// The Tools menu: the Primer check window, non-modal, one for the run.

#include "ui/primer_check/primer_check_window.h"
#include "ui/velorn.h"
#include "ui_velorn.h"

namespace velorn {

// Opening it again brings the same window to the front, with its primers.
void TForm1::Primercheck1Click() {
  if (!primerCheck_) {
    primerCheck_ = std::make_unique<primer_check::PrimerCheckWindow>(dialogs_);
    primerCheck_->setOligoPageSource([this] {
      return primer_check::PrimerInput{ui_->name->text(), ui_->seq->text()};
    });
  }
  primerCheck_->show();
  primerCheck_->setWindowState(primerCheck_->windowState() & ~Qt::WindowMinimized);
  primerCheck_->raise();
  primerCheck_->activateWindow();
}

}  // namespace velorn
