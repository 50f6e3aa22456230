// Handlers of the Probe analysis page. The conversions and the two result
// fields' handlers are the core's, shared with the command-line tool.

#include "core/probe.h"
#include "ui/velorn.h"
#include "ui_velorn.h"

namespace velorn {

void TForm1::memo1change() {
  AnalyseProbe(probePage_, probeState_);
}

void TForm1::faChange() {
  ProbeTm(probePage_, probeState_);
}

// Each conversion writes the other field, whose own handler then returns at
// once because its radio button is not selected: no chain loops.
void TForm1::sscChange() {
  if (!ui_->rb_ssc->isChecked()) return;
  saltLong_.setText(SaltTextFromSscText(ssc_.text()));
  ProbeTm(probePage_, probeState_);
}

void TForm1::salt_longChange() {
  if (!ui_->rb_salt->isChecked()) return;
  ssc_.setText(SscTextFromSaltText(saltLong_.text()));
  ProbeTm(probePage_, probeState_);
}

void TForm1::gc_longChange() {
  GcFieldChanged(probePage_, probeState_, gcLong_.text());
}

void TForm1::len_longChange() {
  LengthFieldChanged(probePage_, probeState_, lenLong_.text());
}

// Selecting a salt mode only moves the enabled state; no text changes and
// nothing is computed until the next typed change.
void TForm1::rb_sscClick() {
  if (!ui_->rb_ssc->isChecked()) return;
  ui_->rb_salt->setChecked(false);
  ui_->salt_long->setEnabled(false);
  ui_->ssc->setEnabled(true);
}

void TForm1::rb_saltClick() {
  if (!ui_->rb_salt->isChecked()) return;
  ui_->rb_ssc->setChecked(false);
  ui_->ssc->setEnabled(false);
  ui_->salt_long->setEnabled(true);
}

}  // namespace velorn
