/*
 * Drives the window as a user would, through the clipboard, key presses and the table's selection.
 * SetUp redirects the settings to a fresh folder before it opens a window, and TearDown closes the
 * window before that folder goes. Some rows are computed later, so a test that needs every figure
 * calls waitUntilComputed() after its last change.
 */
#include "primer_check_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "core/numbers.h"

namespace velorn::testing {

void PrimerCheckTest::SetUp() {
  QApplication::clipboard()->clear();
  settingsDir = std::make_unique<TempDir>();
  // Has to precede the window: setPath does not affect QSettings objects that already exist.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     QString::fromStdString(settingsDir->path().string()));
  reopenWindow();
}

void PrimerCheckTest::TearDown() {
  window.reset();
  QApplication::clipboard()->clear();
  settingsDir.reset();
}

void PrimerCheckTest::reopenWindow() {
  if (window) window->close();
  // Destroys the old window first; assignment alone would build the new one while the old still
  // lived.
  window.reset();
  window = std::make_unique<primer_check::PrimerCheckWindow>(dialogs);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

QString PrimerCheckTest::cell(int row, int column) {
  return table().model()->index(row, column).data().toString();
}

void PrimerCheckTest::paste(const QString& text) {
  QApplication::clipboard()->setText(text);
  table().setFocus();
  QTest::keyClick(&table(), Qt::Key_V, Qt::ControlModifier);
}

void PrimerCheckTest::waitUntilComputed() {
  // With nothing waiting the signal might not come, and the wait would run its full 30 seconds.
  if (model().waitingRows() == 0) return;
  QSignalSpy done(&model(), &Model::allRowsUpdated);
  ASSERT_TRUE(done.wait(30000)) << model().waitingRows() << " rows still waiting";
  ASSERT_EQ(0, model().waitingRows());
}

void PrimerCheckTest::selectRows(std::initializer_list<int> rows) {
  table().clearSelection();
  for (int row : rows) {
    // Select adds to the selection, so the rows pile up after the one clear above.
    table().selectionModel()->select(model().index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

primer_check::FlagRules PrimerCheckAt37Test::Rules() {
  // Extreme limits keep the other rules quiet; a margin of 0 puts the structure limit exactly at
  // the annealing temperature.
  primer_check::FlagRules rules;
  rules.tmAboveAnnealing = 100;
  rules.structureMargin = 0;
  rules.endDimerDg = -100;
  rules.endStabilityDg = -100;
  rules.runLength = 100;
  rules.repeats = 100;
  return rules;
}

void PrimerCheckAt37Test::SetUp() {
  PrimerCheckTest::SetUp();
  window->findChild<QDoubleSpinBox*>(QStringLiteral("temperature"))->setValue(37);
  model().setRules(Rules());
}

std::string Fixed(double value) {
  return FormatFixed(value, 2);
}

}  // namespace velorn::testing
