/*
 * Answers dialogs from queues filled beforehand and logs them, so code that asks the user can run
 * without one. An answer is used once, from the front of its queue; with none left, warnings get
 * yes and file dialogs are cancelled.
 */
#include "scripted_dialogs.h"

namespace velorn::testing {

void ScriptedDialogs::showMessage(const QString& text) {
  log << QStringLiteral("message ") + text;
  if (onMessage) onMessage(text);
}

bool ScriptedDialogs::askWarning(const QString& text) {
  log << QStringLiteral("warning ") + text;
  if (warningAnswers.empty()) return true;
  const bool answer = warningAnswers.front();
  warningAnswers.pop_front();
  return answer;
}

Answer ScriptedDialogs::askQuestion(const QString& text) {
  // Without question answers the warning queue decides; askWarning() logs the text itself, so this
  // comes before the log line.
  if (questionAnswers.empty()) return askWarning(text) ? Answer::yes : Answer::no;
  log << QStringLiteral("warning ") + text;
  const Answer answer = questionAnswers.front();
  questionAnswers.pop_front();
  return answer;
}

void ScriptedDialogs::showWarning(const QString& text) {
  log << QStringLiteral("warning-ok ") + text;
  if (onMessage) onMessage(text);
}

void ScriptedDialogs::reportError(const QString& text) {
  log << QStringLiteral("error ") + text;
}

bool ScriptedDialogs::chooseOpenFile(FileDialogSettings& state) {
  return chooseFile("open", state);
}

bool ScriptedDialogs::chooseSaveFile(FileDialogSettings& state) {
  return chooseFile("save", state);
}

bool ScriptedDialogs::chooseFile(const char* kind, FileDialogSettings& state) {
  // One arg() call fills all five places at once, so a "%2" inside the title is not filled in too.
  log << QStringLiteral("%1 title=%2 filter=%3 ext=%4 name=%5")
             .arg(QLatin1String(kind), QString::fromStdString(state.title),
                  QString::fromStdString(state.filter),
                  QString::fromStdString(state.defaultExtension),
                  QString::fromStdString(state.fileName));
  if (fileAnswers.empty()) return false;
  const std::optional<QString> answer = fileAnswers.front();
  fileAnswers.pop_front();
  // An empty optional is a scripted cancel and leaves state as it was.
  if (!answer) return false;
  state.fileName = answer->toStdString();
  return true;
}

QStringList ScriptedDialogs::filtered(const QString& prefix) const {
  QStringList result;
  for (const QString& entry : log) {
    // The space in a prefix counts: "warning " does not match "warning-ok " entries.
    if (entry.startsWith(prefix)) result << entry.mid(prefix.size());
  }
  return result;
}

}  // namespace velorn::testing
