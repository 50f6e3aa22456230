/*
 * Runs modal Qt message boxes and file dialogs and turns their outcomes into plain results for the
 * caller. Both file choosers go through runFileDialog, which reads the caller's
 * FileDialogSettings, converts its filter with QtNameFilters and writes back nothing but the
 * chosen name. The two Yes/No questions share makeWarningYesNo and differ in what closing the box
 * means: askWarning folds it into No, askQuestion reports it apart.
 */
#include "ui/qt_user_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace velorn {
namespace {

bool runFileDialog(FileDialogSettings& state, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(mode);
  // Like the platform's default dialogs: no question before an existing file
  // is replaced, and no check that a typed name exists when opening.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!state.title.empty()) dialog.setWindowTitle(QString::fromStdString(state.title));
  const QtFileFilters filters = QtNameFilters(QString::fromStdString(state.filter));
  if (!filters.nameFilters.isEmpty()) dialog.setNameFilters(filters.nameFilters);
  dialog.setOption(QFileDialog::HideNameFilterDetails, filters.hideDetails);
  dialog.setDefaultSuffix(QString::fromStdString(state.defaultExtension));
  // The name is in the file system's encoding, unlike the UTF-8 title and filter, so it goes
  // through decodeName here and encodeName on the way back.
  if (!state.fileName.empty()) dialog.selectFile(QFile::decodeName(state.fileName.c_str()));
  // A cancelled dialog leaves state as the caller set it.
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  state.fileName = QFile::encodeName(chosen.front()).toStdString();
  return true;
}

// Qt answers the close box with the escape button (No); the export's second
// question must tell the two apart. A button or Esc sets clickedButton()
// before the box goes, the close box does not.
class QuestionBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool closedByCloseBox() const { return closedByCloseBox_; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Tested before the base handler runs, since that one records the escape button as clicked.
    if (!clickedButton()) closedByCloseBox_ = true;
    QMessageBox::closeEvent(event);
  }

 private:
  bool closedByCloseBox_ = false;
};

void makeWarningYesNo(QMessageBox& box) {
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
}

}  // namespace

QtFileFilters QtNameFilters(const QString& filter) {
  QtFileFilters result;
  const QStringList parts = filter.split(u'|');
  // Parts go in pairs, so a description without patterns at the end is dropped, and an empty
  // filter, which splits into one part, gives no name filters.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    // Compared before "*.*" becomes "*" below, or "All files (*.*)" would no longer match its own
    // pattern. One match hides the details of the whole list.
    if (description.endsWith(u'(' + patterns.join(u';') + u')') ||
        description.endsWith(u'(' + patterns.join(u' ') + u')')) {
      result.hideDetails = true;
    }
    for (QString& pattern : patterns) {
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    // Qt reads the patterns from the last parentheses, so they are added even when the description
    // names them: "All files (*.*)" becomes "All files (*.*) (*)".
    result.nameFilters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return result;
}

void QtUserDialogs::showMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
  box.exec();
}

bool QtUserDialogs::askWarning(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text,
                  QMessageBox::Yes | QMessageBox::No);
  makeWarningYesNo(box);
  return box.exec() != QMessageBox::No;
}

Answer QtUserDialogs::askQuestion(const QString& text) {
  QuestionBox box(QMessageBox::Warning, QStringLiteral("Warning"), text,
                  QMessageBox::Yes | QMessageBox::No);
  makeWarningYesNo(box);
  const int button = box.exec();
  // Comes first because exec() returns No for the close box too.
  if (box.closedByCloseBox()) return Answer::closed;
  return button == QMessageBox::Yes ? Answer::yes : Answer::no;
}

void QtUserDialogs::showWarning(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
  box.exec();
}

void QtUserDialogs::reportError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
  box.exec();
}

bool QtUserDialogs::chooseOpenFile(FileDialogSettings& state) {
  return runFileDialog(state, QFileDialog::AcceptOpen);
}

bool QtUserDialogs::chooseSaveFile(FileDialogSettings& state) {
  return runFileDialog(state, QFileDialog::AcceptSave);
}

}  // namespace velorn
