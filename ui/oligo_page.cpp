// Handlers of the Oligo analysis page.

#include "core/oligo.h"
#include "ui/velorn.h"
#include "ui_velorn.h"

namespace velorn {

void TForm1::analyseOligo() {
  AnalyseOligo(oligoPage_, tmDeterminationRequested);
}

void TForm1::seqChange() {
  tmDeterminationRequested = false;
  analyseOligo();
}

// While a concentration is being retyped its field may be empty for a
// moment; nothing runs then, so the results stay as they were.
void TForm1::selChange() {
  if (!ui_->sel->text().isEmpty()) analyseOligo();
}

void TForm1::amorcesChange() {
  if (!ui_->amorces->text().isEmpty()) analyseOligo();
}

void TForm1::Button5Click() {
  tmDeterminationRequested = true;
  analyseOligo();
}

void TForm1::nameChange() {
  setWindowTitle(QStringLiteral("Velorn 2.21 - ") + ui_->name->text());
}

}  // namespace velorn
