// The Edit menu's Copy, Cut and Paste, and the keys that belong to them.

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/velorn.h"
#include "ui_velorn.h"

namespace velorn {
namespace {

void copySelection(QLineEdit& edit) {
  if (edit.hasSelectedText()) edit.copy();
}

// Ctrl+K is Tools > Primer check; a text field would take it to delete to
// the end of the line.
bool isMenuKey(const QKeyEvent& key) {
  if (key.modifiers() != Qt::ControlModifier) return false;
  return key.key() == Qt::Key_C || key.key() == Qt::Key_X || key.key() == Qt::Key_V ||
         key.key() == Qt::Key_K;
}

}  // namespace

// The clipboard's last write wins, so the last field with a selection is
// what the clipboard ends up holding.
void TForm1::Copy1Click() {
  QWidget* page = ui_->PageControl1->currentWidget();
  if (page == ui_->TabSheet1) {
    copySelection(*ui_->seq);
    copySelection(*ui_->seq_iupac);
    copySelection(*ui_->rev);
  } else if (page == ui_->TabSheet2) {
    if (ui_->Memo1->textCursor().hasSelection()) ui_->Memo1->copy();
  }
}

void TForm1::Cut1Click() {
  QWidget* page = ui_->PageControl1->currentWidget();
  if (page == ui_->TabSheet1) {
    // Cutting changes seq, which analyses the page again before the next step.
    if (ui_->seq->hasSelectedText()) ui_->seq->cut();
    copySelection(*ui_->seq_iupac);
    copySelection(*ui_->rev);
  } else if (page == ui_->TabSheet2) {
    if (ui_->Memo1->textCursor().hasSelection()) ui_->Memo1->cut();
  }
}

// Pastes only into the sequence field of the page shown, and only when it
// has the focus; the focus stays with it while the menu is open.
void TForm1::Paste1Click() {
  QWidget* page = ui_->PageControl1->currentWidget();
  if (page == ui_->TabSheet1 && focusWidget() == ui_->seq) {
    // The field would refuse an overlong text anyway, but only after
    // inserting and taking it out again, which takes a second for megabytes.
    const qsizetype kept = ui_->seq->text().size() - ui_->seq->selectedText().size();
    if (kept + QGuiApplication::clipboard()->text().size() > kMaxEditLength) {
      reportTooLong(kMaxEditLength);
      return;
    }
    ui_->seq->paste();
  } else if (page == ui_->TabSheet2 && focusWidget() == ui_->Memo1) {
    ui_->Memo1->paste();
  }
}

void TForm1::installEditKeyFilter() {
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(this);
  for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>()) memo->installEventFilter(this);
}

// Qt's text fields claim Ctrl+C, Ctrl+X and Ctrl+V before the menu sees them.
// Refusing that claim hands the keys to the menu's shortcuts; a key press that
// still arrives means its menu item is disabled, and then the key does nothing.
//
// The Edit menu also works on fields that do not have the focus, so the
// sequence fields keep their selection when the focus leaves them, and seq
// keeps its caret instead of selecting everything when the Tab key enters it.
bool TForm1::filterEditKeys(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      return isMenuKey(*static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
    case QEvent::FocusIn: {
      auto* focus = static_cast<QFocusEvent*>(event);
      const bool keepsSelection =
          watched == ui_->seq || watched == ui_->seq_iupac || watched == ui_->rev;
      const bool entersSeq = event->type() == QEvent::FocusIn && watched == ui_->seq;
      const bool leaves = event->type() == QEvent::FocusOut && keepsSelection;
      if ((entersSeq || leaves) && focus->reason() != Qt::ActiveWindowFocusReason) {
        // The line edit leaves the selection alone for this reason.
        QFocusEvent replacement(event->type(), Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(watched, &replacement);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace velorn
