// Handlers of the Rev. comp. page.

#include <QFile>
#include <QPalette>

#include "core/revcomp.h"
#include "ui/selection_colours.h"
#include "ui/sequence_memo.h"
#include "ui/text_files.h"
#include "ui/velorn.h"
#include "ui_velorn.h"

namespace velorn {
namespace {

const QColor kCurrentResult(0, 0, 0);
const QColor kStaleResult(128, 128, 128);

}  // namespace

// The result's colour and rev_updated always tell the same thing.
void TForm1::showRevUpdated(bool updated) {
  rev_updated = updated;
  QPalette palette = ui_->out_rev->palette();
  const QColor colour = updated ? kCurrentResult : kStaleResult;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Text, colour);
    palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Button));
  }
  ui_->out_rev->setPalette(palette);
  UpdateSelectionColours(*ui_->out_rev);
  // The memo paints its text in its viewport, which a new palette alone does
  // not repaint: without this the screen keeps the old colour.
  ui_->out_rev->viewport()->update();
}

void TForm1::inputchange() {
  showRevUpdated(false);
}

void TForm1::SpeedButton1Click() {
  showRevUpdated(true);
  outRev_.clear();
  if (input_.isEmpty()) return;
  MemoLines lines;
  lines.assign(input_.text());
  outRev_.appendLines(ReverseComplement(lines.toVector()));
}

void TForm1::Button1Click() {
  FileDialogSettings& dialog = fileDialogs_.OpenDialog1;
  dialog.fileName.clear();
  dialog.filter.clear();
  if (!dialogs_.chooseOpenFile(dialog)) return;
  input_.setText(LoadTextFile(dialog.fileName, SequenceMemo::kMaxLength));
  setWindowTitle(QFile::decodeName(dialog.fileName.c_str()));
}

void TForm1::Button3Click() {
  ui_->input->selectAll();
  ui_->input->copy();
}

// Pastes whether or not the input has the focus.
void TForm1::Button4Click() {
  ui_->input->paste();
}

void TForm1::Button6Click() {
  if (!rev_updated && !dialogs_.askWarning(QStringLiteral(
                          "Reverted sequence was not updated!\nCopy reverted sequence?"))) {
    return;
  }
  ui_->out_rev->selectAll();
  ui_->out_rev->copy();
}

void TForm1::Button2Click() {
  if (!rev_updated && !dialogs_.askWarning(QStringLiteral(
                          "Reverted sequence was not updated!\nSave reverted sequence?"))) {
    return;
  }
  FileDialogSettings& dialog = fileDialogs_.SaveDialog1;
  dialog.fileName.clear();
  dialog.filter.clear();
  if (!dialogs_.chooseSaveFile(dialog)) return;
  MemoLines lines;
  lines.assign(outRev_.text());
  SaveTextFile(dialog.fileName, lines);
}

}  // namespace velorn
