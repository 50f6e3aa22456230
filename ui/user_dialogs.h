#pragma once

#include <QString>

#include "io/file_dialogs.h"
#include "io/report.h"

namespace velorn {

// Every modal box and file dialog the main window shows goes through here:
// real Qt dialogs in the program, scripted answers in tests.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // A plain box: the application title as caption, the text, one OK button.
  virtual void showMessage(const QString& text) = 0;
  // A warning box with Yes (the default) and No (also Esc). True unless the
  // answer was No.
  virtual bool askWarning(const QString& text) = 0;
  // The same box, telling the close box (Answer::closed) from Yes and No:
  // the export's second question goes on unless the answer was No.
  virtual Answer askQuestion(const QString& text) = 0;
  // A warning box with one OK button.
  virtual void showWarning(const QString& text) = 0;
  // The common error report: application title, stop icon, one OK button.
  virtual void reportError(const QString& text) = 0;
  // Show the open or save dialog as `state` describes it (the window keeps
  // that state from one command to the next). On a choice, set
  // state.fileName to the full name, in the file system's encoding, and
  // return true; on cancel return false.
  virtual bool chooseOpenFile(FileDialogSettings& state) = 0;
  virtual bool chooseSaveFile(FileDialogSettings& state) = 0;
};

}  // namespace velorn
