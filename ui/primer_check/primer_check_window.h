#pragma once

// The Primer check window: many primers at once under the buffer the user
// really uses, with today's duplex Tm beside the Oligo page's, hairpins,
// dimers and the flags that need a look. Reached from the main window's
// Tools menu; it knows nothing of the main window but the callback that
// hands it the Oligo page's name and sequence.
//
// One file per concern:
//   primer_check_window.*  the form (.ui) and the handlers of its buttons and keys
//   primer_check_lists.cpp the window's lists: paste, Open/Save list, CSV, last session
//   primer_table_model.*   the table, recomputed off the event loop when large
//   primer_columns.*       what each column shows, the flag colours and icons
//   primer_analysis.*      the figures of a row and of a pair, from core/thermo
//   primer_flags.*         which figure is a problem, and why
//   conditions_panel.*     the Conditions panel, its settings and the conditions line
//   paste_parser.*         primers out of pasted text
//   pair_panel.*           the Pair panel's text
//   structure_view.*       the drawing of a structure
//   primer_export.*        tab-separated and CSV text, and the safe save
//   primer_list.*          list files: Open list…, Save list…, the last session's rows
//   window_settings.*      the settings file, checked before QSettings reads it
//   flag_rules_dialog.*    the Flag rules dialog and the rules kept in the settings
//   resuspend_dialog.*     water for a stock and its dilution
//   dimer_matrix*.*        every pair of the list: the matrix, its heat map and window

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "io/file_dialogs.h"
#include "ui/primer_check/paste_parser.h"
#include "ui/primer_check/primer_analysis.h"
#include "ui/primer_check/window_settings.h"

class QSettings;

namespace Ui {
class PrimerCheckWindow;
}

namespace velorn {

class UserDialogs;

namespace primer_check {

class ConditionsPanel;
class DimerMatrixWindow;
class PrimerTableModel;
class StructureView;

// The size the window opens at when the screen has room for it, at least:
// wider when its table needs more to show every column.
inline constexpr int kPreferredWidth = 1400;
inline constexpr int kPreferredHeight = 760;

class PrimerCheckWindow : public QWidget {
  Q_OBJECT

 public:
  // The name and sequence the Oligo analysis page shows now.
  using OligoPageSource = std::function<PrimerInput()>;

  // Conditions, geometry and rows come from the settings of the last run;
  // the window opens no larger than the screen's available area.
  // Error boxes and the file dialogs go through `dialogs`.
  explicit PrimerCheckWindow(UserDialogs& dialogs, QWidget* parent = nullptr);
  ~PrimerCheckWindow() override;

  void setOligoPageSource(OligoPageSource source) { oligoPage_ = std::move(source); }
  PrimerTableModel& model() { return *model_; }
  // The dimer matrix window, once Dimer matrix… opened it.
  DimerMatrixWindow* dimerMatrix() { return dimerMatrix_.get(); }
  // The size it opens at on a screen with room: kPreferredWidth and
  // kPreferredHeight, wider if every column of the table needs it.
  QSize preferredSize() const;
  // Adds primers at the end of the list, selects them and says in the status
  // line what was added; rows left out (`parsed.unreadableLines`) are named
  // in one warning that says they came from `source` ("the clipboard").
  // Paste, Open list… and other windows that hand primers over add alike.
  void addPrimers(const ParsedPrimers& parsed, const QString& source);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectHandlers();
  void prepareTable();
  void conditionsChanged();
  void pasteClick();
  void addFromOligoClick();
  void deleteClick();
  void moveClick(int step);
  void copyClick();
  void saveCsvClick();
  void openListClick();
  void flagRulesClick();
  void dimerMatrixClick();
  void resuspendClick();
  void updateDimerMatrix();
  void updateLegend();
  void saveListClick();
  void primerTyped(int row, bool named);
  void restoreWindow(QSettings* store);
  void fitToScreen();
  void restoreRows();
  void saveRows();
  QList<PrimerInput> allPrimers() const;
  bool confirmReplace(const std::filesystem::path& path);
  void headerClick(int column);
  // Selected primers (not the new row), top to bottom.
  QList<int> selectedRows() const;
  void updateDetails();
  void updateStatus();
  void saveSettings();
  // The pair's figures, computed again only when its sequences or the conditions change.
  const PairFigures& pairFigures(const PrimerFigures& first, const PrimerFigures& second);

  std::unique_ptr<Ui::PrimerCheckWindow> ui_;
  UserDialogs& dialogs_;
  PrimerTableModel* model_;
  ConditionsPanel* conditions_;
  StructureView* structure_;
  OligoPageSource oligoPage_;
  WindowSettings store_;
  FileDialogSettings saveDialog_{"Save the primers as CSV", "CSV|*.csv", "csv", ""};
  FileDialogSettings openListDialog_{
      "Open a primer list", "Primer lists|*.tsv;*.txt;*.csv;*.fa;*.fasta|All files|*.*", "", ""};
  FileDialogSettings saveListDialog_{"Save the primer list",
                                     "Tab-separated|*.tsv|FASTA|*.fa;*.fasta", "tsv", ""};
  // The rows as last written to the session file, so unchanged rows are not written again.
  std::optional<QList<PrimerInput>> savedRows_;
  struct PairCache {
    std::string first, second;
    ThermoSettings settings;
    PairFigures figures;
  };
  std::optional<PairCache> pairCache_;
  QTimer saveTimer_;
  std::unique_ptr<DimerMatrixWindow> dimerMatrix_;
  // The matrix follows the list and the conditions once their changes pause.
  QTimer matrixTimer_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace primer_check
}  // namespace velorn
