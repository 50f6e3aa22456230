#pragma once

#include <gtest/gtest.h>
#include <QString>
#include <QTableView>
#include <memory>
#include <ostream>
#include <string>

#include "core/thermo/conditions.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/primer_check/primer_table_model.h"

namespace velorn::testing {

// The Primer check window, shown, with scripted dialogs and its settings in a
// fresh directory (never the user's configuration), driven through its widgets.
class PrimerCheckTest : public ::testing::Test {
 public:
  using Model = primer_check::PrimerTableModel;

  void SetUp() override;
  void TearDown() override;

  // Closes the window (if any) and opens a new one, as the next run would.
  void reopenWindow();

  template <class Widget = QWidget>
  Widget& widget(const char* name) {
    auto* found = window->findChild<Widget*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no widget ") + name);
    return *found;
  }
  QTableView& table() { return widget<QTableView>("primers"); }
  Model& model() { return window->model(); }
  // The text of a cell as the table shows it.
  QString cell(int row, int column);
  // Puts the text on the clipboard and presses Ctrl+V in the table.
  void paste(const QString& text);
  // Waits (bounded) until every row shows figures for the current conditions.
  void waitUntilComputed();
  // Selects exactly these rows, as Ctrl+click would.
  void selectRows(std::initializer_list<int> rows);

  std::unique_ptr<TempDir> settingsDir;
  ScriptedDialogs dialogs;
  std::unique_ptr<primer_check::PrimerCheckWindow> window;
};

// The window at an annealing temperature of 37 °C, the core's default
// temperature, for the tests that compare its figures with the core's at
// thermo::Conditions{} (the window itself starts at 60 °C), under the rules
// those tests were written for: a structure is flagged when it melts above
// the annealing temperature, and the primer's own Tm is not checked.
class PrimerCheckAt37Test : public PrimerCheckTest {
 public:
  void SetUp() override;
  static primer_check::FlagRules Rules();
};
// Figures written as the table writes them: two decimals.
std::string Fixed(double value);

}  // namespace velorn::testing
