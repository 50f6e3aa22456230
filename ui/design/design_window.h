#pragma once

// The Design window: primers picked on a template, by the very design
// velorn-calc design runs. Reached from the main window's Tools menu; it
// knows nothing of the main window but the callback that hands pairs to the
// Primer check window.
//
// One file per concern:
//   design_window.*   the form, its fields, the worker and the handlers
//   design_record.*   the fields as a Boulder-IO record, its run, the table's rows and exports
//   template_text.*   the template out of pasted or opened text, and its positions
//   template_map.*    the map: ruler, marks, GC curve, pairs
//
// Every change (template, marks, fields, conditions) asks for a design of
// its own. Designs run on one worker thread; a request made while one runs
// waits, and only the newest waiting one runs next. A result is shown only
// if it belongs to what the window shows now: while a newer design is due,
// the table and the map hold no pairs. Send, Copy and Save asked for then
// never design on this thread: they wait for the worker's result, the window
// working on, and take the result of what it shows when that comes.

#include <QList>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "io/file_dialogs.h"
#include "ui/design/design_record.h"
#include "ui/primer_check/paste_parser.h"
#include "ui/primer_check/window_settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStandardItemModel;
class QTableView;

namespace velorn {
class UserDialogs;
namespace primer_check {
class ConditionsPanel;
}

namespace design_window {

class TemplateMap;

class DesignWindow : public QWidget {
  Q_OBJECT

 public:
  // Adds primers to the Primer check window (opening it).
  using PrimerCheckSink = std::function<void(const QList<primer_check::PrimerInput>&)>;

  explicit DesignWindow(UserDialogs& dialogs, QWidget* parent = nullptr);
  ~DesignWindow() override;

  void setPrimerCheckSink(PrimerCheckSink sink) { sendToPrimerCheck_ = std::move(sink); }
  // Keeps this window's conditions and `other`'s (the Primer check window's
  // panel) the same while both are open, in both directions.
  void shareConditionsWith(primer_check::ConditionsPanel& other);

  // For the tests and the pictures.
  QPlainTextEdit& templateEdit() { return *templateEdit_; }
  TemplateMap& map() { return *map_; }
  QTableView& table() { return *table_; }
  QLabel& message() { return *message_; }
  // True while a design is running or due for what the window shows.
  bool designing() const { return running_ || pending_.has_value(); }
  // True while Send, Copy or Save waits for the design of what the window
  // shows (the result buttons are off, the cursor busy; the window works on).
  bool waitingToExport() const { return static_cast<bool>(waitingExport_); }
  // The record of what the window shows now.
  std::string recordText() const;
  const std::vector<PairRow>& rows() const { return rows_; }
  const DesignFields& fields() const { return fields_; }
  const DesignTemplate& designTemplate() const { return templ_; }
  // Marks the stretch (0-based) as a target or excluded, as the buttons do.
  void markTarget(design::Interval stretch);
  void markExcluded(design::Interval stretch);
  void clearMarks();
  // Removes one mark (0-based index among the targets or the excluded ones).
  void removeMark(bool target, int index);
  void selectStretch(design::Interval stretch);

  void sendClick();
  void copyClick();
  void saveBoulderClick();
  void saveCsvClick();
  void openClick();
  void pasteClick();

 signals:
  // A design was shown (or its errors): the tests wait for it.
  void designShown();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Job {
    std::uint64_t generation = 0;
    std::string record;
  };
  QWidget* makeFields();
  QWidget* makeConditions();
  void connectHandlers();
  void templateChanged();
  void fieldsChanged();
  void marksChanged();
  void requestDesign();
  void start(Job job);
  void finished(std::uint64_t generation, std::shared_ptr<DesignOutcome> outcome);
  void showOutcome(const DesignOutcome& outcome);
  void showProblem(const QString& problem);
  void clearResults();
  void tableSelectionChanged();
  QList<int> selectedRanks() const;
  // Whether the design of what the window shows has been shown and can be
  // exported; if it cannot run, its reason is shown. While it is still being
  // designed, `retry` (the click asked for) runs again once it is shown.
  bool designReady(void (DesignWindow::*retry)());
  void waitForDesign(void (DesignWindow::*retry)());
  void endWaiting();
  QString waitingText() const;
  void checkFields();
  // What keeps the design from running, the fields first; empty when it can.
  QString inputProblem() const;
  bool confirmReplace(const std::string& path);
  void loadSettings();
  void saveSettings();
  void fitToScreen();
  void markSelection(bool target);

  UserDialogs& dialogs_;
  primer_check::WindowSettings store_;
  PrimerCheckSink sendToPrimerCheck_;

  QPlainTextEdit* templateEdit_ = nullptr;
  TemplateMap* map_ = nullptr;
  QTableView* table_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* note_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QSpinBox *productMin_, *productMax_, *sizeMin_, *sizeOpt_, *sizeMax_, *pairs_;
  QDoubleSpinBox *tmMin_, *tmOpt_, *tmMax_, *gcMin_, *gcOpt_, *gcMax_;
  QCheckBox* internal_ = nullptr;
  QPushButton *targetButton_, *excludedButton_, *clearButton_;
  QPushButton *sendButton_, *copyButton_, *saveBoulderButton_, *saveCsvButton_;
  primer_check::ConditionsPanel* conditions_ = nullptr;

  DesignFields fields_;
  DesignTemplate templ_;
  QString templateProblem_;
  QString fieldsProblem_;     // limits out of order, in the window's words
  design::Interval stretch_;  // the last stretch selected, in the text or on the map
  std::vector<PairRow> rows_;

  QThreadPool worker_;
  std::uint64_t generation_ = 0;
  bool running_ = false;
  std::optional<Job> pending_;
  std::shared_ptr<DesignOutcome> shown_;  // belongs to generation_ when set
  // The export asked for while the design was still running.
  void (DesignWindow::*waitingExport_)() = nullptr;
  QTimer saveTimer_;
  bool syncingSelection_ = false;

  FileDialogSettings openDialog_{
      "Open a template", "Sequences|*.fa;*.fasta;*.fas;*.fna;*.txt;*.seq|All files|*.*", "", ""};
  FileDialogSettings boulderDialog_{"Save the design as Boulder-IO", "Boulder-IO|*.boulder;*.txt",
                                    "boulder", ""};
  FileDialogSettings csvDialog_{"Save the pairs as CSV", "CSV|*.csv", "csv", ""};
};

}  // namespace design_window
}  // namespace velorn
