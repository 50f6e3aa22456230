#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "ui/user_dialogs.h"

namespace velorn::testing {

// UserDialogs with scripted answers. Every prompt is logged in order:
// "message TEXT", "warning TEXT" (a Yes/No box), "warning-ok TEXT" (a warning
// with one OK button), "error TEXT", and for the file dialogs
// "open title=T filter=F ext=E name=N" (the state the dialog was shown with).
class ScriptedDialogs : public UserDialogs {
 public:
  void showMessage(const QString& text) override;
  bool askWarning(const QString& text) override;
  Answer askQuestion(const QString& text) override;
  void showWarning(const QString& text) override;
  void reportError(const QString& text) override;
  bool chooseOpenFile(FileDialogSettings& state) override;
  bool chooseSaveFile(FileDialogSettings& state) override;

  // Answers, used in order. An unscripted warning answers Yes; an unscripted
  // file dialog is cancelled. std::nullopt cancels a file dialog.
  std::deque<bool> warningAnswers;
  // For askQuestion, used before warningAnswers; unscripted, it answers as
  // askWarning does.
  std::deque<Answer> questionAnswers;
  std::deque<std::optional<QString>> fileAnswers;
  // Called while a message box would be open, to look at the window then.
  std::function<void(const QString&)> onMessage;

  QStringList log;
  QStringList messages() const { return filtered(QStringLiteral("message ")); }
  QStringList warnings() const { return filtered(QStringLiteral("warning ")); }
  QStringList okWarnings() const { return filtered(QStringLiteral("warning-ok ")); }
  QStringList errors() const { return filtered(QStringLiteral("error ")); }

 private:
  bool chooseFile(const char* kind, FileDialogSettings& state);
  QStringList filtered(const QString& prefix) const;
};

}  // namespace velorn::testing
