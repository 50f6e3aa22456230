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

// "Oligo|*.oli|Text|*.txt;*.seq" as Qt name filters: "Oligo (*.oli)", "Text (*.txt *.seq)".
QStringList QtNameFilters(const QString& filter);

}  // namespace velorn
