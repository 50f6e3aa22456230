#pragma once

// The Primer check window: many primers at once under the buffer the user
// really uses, with today's duplex Tm beside the Oligo page's, hairpins,
// dimers and the flags that need a look. Reached from the main window's
// Tools menu; it knows nothing of the main window but the callback that
// hands it the Oligo page's name and sequence.
//
// One file per concern:
//   primer_check_window.*  the form (.ui) and the handlers of its buttons and keys
//   primer_table_model.*   the table, recomputed off the event loop when large
//   primer_columns.*       what each column shows, the flag colours and icons
//   primer_analysis.*      the figures of a row and of a pair, from core/thermo
//   primer_flags.*         which figure is a problem, and why
//   conditions_panel.*     the Conditions panel, its settings and the conditions line
//   paste_parser.*         primers out of pasted text
//   pair_panel.*           the Pair panel's text
//   structure_view.*       the drawing of a structure
//   primer_export.*        tab-separated and CSV text, and the safe save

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

class QSettings;

namespace Ui {
class PrimerCheckWindow;
}

namespace velorn {

class UserDialogs;

namespace primer_check {

class ConditionsPanel;
class PrimerTableModel;
class StructureView;

// Where the window keeps its conditions and geometry: the user's
// configuration folder (QSettings' user scope), never velorn.ini.
std::unique_ptr<QSettings> OpenWindowSettings();

class PrimerCheckWindow : public QWidget {
  Q_OBJECT

 public:
  // The name and sequence the Oligo analysis page shows now.
  using OligoPageSource = std::function<PrimerInput()>;

  // Conditions and geometry come from the settings of the last run.
  // Error boxes and the save dialog go through `dialogs`.
  explicit PrimerCheckWindow(UserDialogs& dialogs, QWidget* parent = nullptr);
  ~PrimerCheckWindow() override;

  void setOligoPageSource(OligoPageSource source) { oligoPage_ = std::move(source); }
  PrimerTableModel& model() { return *model_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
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
  FileDialogSettings saveDialog_{"Save the primers as CSV", "CSV|*.csv", "csv", ""};
  struct PairCache {
    std::string first, second;
    ThermoSettings settings;
    PairFigures figures;
  };
  std::optional<PairCache> pairCache_;
  QTimer saveTimer_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace primer_check
}  // namespace velorn
