// The Primer check window's lists: pasting, Open list…, Save list…, Save as
// CSV… and the rows of the last session.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QItemSelectionModel>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "io/text_file.h"
#include "ui/primer_check/conditions_panel.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/primer_check/primer_export.h"
#include "ui/primer_check/primer_list.h"
#include "ui/primer_check/primer_table_model.h"
#include "ui/user_dialogs.h"

#include "ui_primer_check_window.h"

namespace velorn::primer_check {
namespace {

// "1 primer", "3 primers".
QString primers(qsizetype count) {
  return count == 1 ? QStringLiteral("1 primer") : QStringLiteral("%1 primers").arg(count);
}

QString shownPath(const std::string& name) {
  return QFile::decodeName(name.c_str());
}

// "line 3", "lines 3, 7 and 9".
QString linesNamed(const QList<int>& lines) {
  // Needs at least one line number, since takeLast may not be called on an empty list. For 3, 7
  // and 9 it takes off the 9 and joins the rest as "3, 7".
  QStringList numbers;
  for (int line : lines) numbers << QString::number(line);
  if (numbers.size() == 1) return QStringLiteral("line ") + numbers.front();
  const QString last = numbers.takeLast();
  return QStringLiteral("lines %1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}

}  // namespace

// Runs once the handlers are connected. savedRows_ is set to what the file holds, so a save set
// off by filling the table finds nothing changed and does not write the file again.
void PrimerCheckWindow::restoreRows() {
  const std::filesystem::path file = RowsFilePath();
  QList<PrimerInput> rows;
  try {
    rows = ReadSessionRows(file);
  } catch (const std::exception& failure) {
    // Moving the file aside under the added ending keeps the next saveRows from writing over it.
    // The error_code form of rename does not throw for a failed move, so the warning below is
    // still reached.
    std::filesystem::path aside = file;
    aside += ".damaged";
    std::error_code ignored;
    std::filesystem::rename(file, aside, ignored);
    dialogs_.showWarning(
        QStringLiteral("The primers of the last session cannot be read from %1 (%2).\n"
                       "The window starts with an empty list; the file was kept as %3.")
            .arg(shownPath(file.string()), QString::fromUtf8(failure.what()),
                 shownPath(aside.string())));
    // An empty list, not an unset value: as long as the table stays empty, saveRows sees no change
    // and writes nothing.
    savedRows_ = QList<PrimerInput>{};
    return;
  }
  model_->appendPrimers(rows);
  savedRows_ = rows;
}

// Rows come in table order, so a sort or a move changes the result. The blank row below the last
// primer is at index primerCount and is left out.
QList<PrimerInput> PrimerCheckWindow::allPrimers() const {
  QList<PrimerInput> primers;
  for (int row = 0; row < model_->primerCount(); ++row) primers << model_->primer(row);
  return primers;
}

// An unset savedRows_ means the file's contents are not known, so the list is written. savedRows_
// is updated after the write has succeeded; a failed save leaves it as it was, and the next call
// tries again.
void PrimerCheckWindow::saveRows() {
  const QList<PrimerInput> rows = allPrimers();
  if (savedRows_ && *savedRows_ == rows) return;
  const std::filesystem::path file = RowsFilePath();
  try {
    std::filesystem::create_directories(file.parent_path());
    SaveLines(file, ListLines(rows, ListFormat::tsv));
  } catch (const std::exception& failure) {
    store_.reportSaveFailure(shownPath(file.string()), QString::fromUtf8(failure.what()));
    return;
  }
  savedRows_ = rows;
}

void PrimerCheckWindow::pasteClick() {
  const ParsedPrimers parsed = ReadPrimers(QApplication::clipboard()->text());
  // Text with rows but no readable sequence goes on to addPrimers, which names those lines in its
  // warning; a text with neither ends here.
  if (parsed.primers.isEmpty() && parsed.unreadableLines.isEmpty()) {
    ui_->statusText->setText(QStringLiteral("The clipboard holds no primers."));
    return;
  }
  addPrimers(parsed, QStringLiteral("the clipboard"));
}

// Appends to the present list and selects the new rows. With 4 primers in the table and 3 added,
// `first` is 4 and rows 4 to 6 are selected, which is why the count is taken before the append.
void PrimerCheckWindow::addPrimers(const ParsedPrimers& parsed, const QString& source) {
  const int first = model_->primerCount();
  model_->appendPrimers(parsed.primers);
  if (!parsed.primers.isEmpty()) {
    ui_->primers->selectionModel()->select(
        QItemSelection(model_->index(first, 0), model_->index(model_->primerCount() - 1,
                                                              PrimerTableModel::kColumnCount - 1)),
        QItemSelectionModel::ClearAndSelect);
    ui_->primers->scrollTo(model_->index(first, 0));
  }
  // updateStatus writes to the same label, so it has to come before the message about what was
  // added. The warning comes last, when the table and the label already show the result.
  updateStatus();
  ui_->statusText->setText(
      QStringLiteral("Added %1; %2 in the list.")
          .arg(primers(parsed.primers.size()), primers(model_->primerCount())));
  if (!parsed.unreadableLines.isEmpty()) {
    dialogs_.showWarning(
        QStringLiteral("No sequence was found on %1 of %2, so %3 left out; the other rows were "
                       "added.")
            .arg(linesNamed(parsed.unreadableLines), source,
                 parsed.unreadableLines.size() == 1 ? QStringLiteral("it was")
                                                    : QStringLiteral("they were")));
  }
}

// True means the caller may write: either no such file exists, and nothing is asked, or the user
// agreed.
bool PrimerCheckWindow::confirmReplace(const std::filesystem::path& path) {
  return !FileExists(path) ||
         dialogs_.askWarning(
             QStringLiteral("%1 already exists.\nReplace it?").arg(shownPath(path.string())));
}

void PrimerCheckWindow::saveCsvClick() {
  if (!dialogs_.chooseSaveFile(saveDialog_)) return;
  const std::filesystem::path path(saveDialog_.fileName);
  if (!confirmReplace(path)) return;
  // The CSV holds computed figures, so rows still waiting are computed before the lines are made.
  // saveListClick writes the names and sequences from allPrimers and needs no such step.
  model_->computeWaitingNow();
  try {
    SaveLines(path, CsvLines(*model_, ConditionsLine(model_->settings()), {}), kByteOrderMark);
  } catch (const std::exception& failure) {
    dialogs_.reportError(
        QStringLiteral("Cannot save %1: %2").arg(shownPath(path.string()), failure.what()));
    return;
  }
  ui_->statusText->setText(QStringLiteral("Saved %1.").arg(primers(model_->primerCount())));
}

void PrimerCheckWindow::openListClick() {
  if (!dialogs_.chooseOpenFile(openListDialog_)) return;
  const std::filesystem::path path(openListDialog_.fileName);
  ParsedPrimers parsed;
  try {
    // Reading and parsing both finish before the table is touched, so a file that fails leaves the
    // list as it was.
    parsed = ReadPrimers(ReadListFile(path));
  } catch (const std::exception& failure) {
    dialogs_.reportError(
        QStringLiteral("Cannot open %1: %2").arg(shownPath(path.string()), failure.what()));
    return;
  }
  if (parsed.primers.isEmpty() && parsed.unreadableLines.isEmpty()) {
    ui_->statusText->setText(
        QStringLiteral("%1 holds no primers.").arg(shownPath(path.filename().string())));
    return;
  }
  addPrimers(parsed, shownPath(path.filename().string()));
}

void PrimerCheckWindow::saveListClick() {
  if (!dialogs_.chooseSaveFile(saveListDialog_)) return;
  const std::filesystem::path path(saveListDialog_.fileName);
  if (!confirmReplace(path)) return;
  try {
    // The format follows from the path the user chose, whereas saveRows writes tab-separated lines
    // whatever the list.
    SaveLines(path, ListLines(allPrimers(), ListFormatOf(path)));
  } catch (const std::exception& failure) {
    dialogs_.reportError(
        QStringLiteral("Cannot save %1: %2").arg(shownPath(path.string()), failure.what()));
    return;
  }
  ui_->statusText->setText(
      QStringLiteral("Saved the list of %1.").arg(primers(model_->primerCount())));
}

}  // namespace velorn::primer_check
