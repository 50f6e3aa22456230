#pragma once

#include <QStringList>

#include "ui/user_dialogs.h"

class QWidget;

namespace velorn {

// The Qt dialogs and message boxes behind UserDialogs.
class QtUserDialogs : public UserDialogs {
 public:
  void showMessage(const QString& text) override;
  bool askWarning(const QString& text) override;
  Answer askQuestion(const QString& text) override;
  void showWarning(const QString& text) override;
  void reportError(const QString& text) override;
  bool chooseOpenFile(FileDialogSettings& state) override;
  bool chooseSaveFile(FileDialogSettings& state) override;
};

// A dialog filter in Qt's terms.
struct QtFileFilters {
  QStringList nameFilters;
  // Show the descriptions alone (QFileDialog::HideNameFilterDetails): set
  // when a description already names its patterns, as "All files (*.*)"
  // does, which Qt would otherwise show twice.
  bool hideDetails = false;
};

// "Oligo|*.oli|Text|*.txt;*.seq" as Qt name filters: "Oligo (*.oli)",
// "Text (*.txt *.seq)". The pattern "*.*" means every file, as on the
// platform these filters come from, names without a dot included, so Qt is
// given "*" for it.
QtFileFilters QtNameFilters(const QString& filter);

}  // namespace velorn
