// The Primer check window as a whole: reached from the main window's Tools
// menu, every control reachable with Tab and named for a screen reader, and
// "Add from Oligo page".

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "core/thermo/duplex.h"
#include "files.h"
#include "primer_check_fixture.h"
#include "ui/primer_check/primer_columns.h"
#include "ui/screenshots.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

using primer_check::PrimerCheckWindow;
using Keyboard = PrimerCheckTest;

TEST_F(Keyboard, TabReachesEveryControlAndEachHasAnAccessibleName) {
  QStringList expected;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(window.get()) && w->isEnabled() &&
        !w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"))) {
      // (A spin box's own line edit, "qt_spinbox_lineedit", counts as the spin box.)
      expected << w->objectName();
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
  }
  ASSERT_EQ(29, expected.size()) << expected.join(u' ').toStdString();
  widget("monovalent").setFocus();
  QStringList visited;
  for (int i = 0; i < 3 * expected.size() && visited.size() < expected.size(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    while (focus && focus->objectName().isEmpty()) focus = focus->parentWidget();
    if (focus && !visited.contains(focus->objectName())) visited << focus->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  expected.sort();
  visited.sort();
  EXPECT_EQ(expected, visited);
  // Tab leaves the table instead of walking its cells.
  table().setFocus();
  QTest::keyClick(&table(), Qt::Key_Tab);
  EXPECT_NE(&table(), QApplication::focusWidget());
}

TEST_F(Keyboard, LabelsOfTheConditionsLeadToTheirFields) {
  for (QLabel* label : widget("conditionsBox").findChildren<QLabel*>()) {
    ASSERT_NE(nullptr, label->buddy()) << label->objectName().toStdString();
    EXPECT_FALSE(label->buddy()->accessibleName().isEmpty());
  }
}

// The main window with its Tools menu; the window's settings in a fresh place.
class ToolsMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    settingsDir = std::make_unique<TempDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir->path().string()));
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    settingsDir.reset();
  }
  PrimerCheckWindow* openedWindow() { return OnlyTopLevel<PrimerCheckWindow>(); }
  std::unique_ptr<TempDir> settingsDir;
};

TEST_F(ToolsMenuTest, CtrlKOpensOneNonModalWindowAndAgainBringsItToTheFront) {
  auto& seq = edit("seq");
  type(seq, QStringLiteral("ACGTACGT"));
  seq.setCursorPosition(2);
  pressCtrl(seq, Qt::Key_K);
  PrimerCheckWindow* opened = openedWindow();
  ASSERT_NE(nullptr, opened);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_FALSE(opened->isModal());
  EXPECT_EQ("Velorn - Primer check", opened->windowTitle());
  // The key belongs to the menu: the field keeps its text.
  EXPECT_EQ("ACGTACGT", text("seq"));
  // Non-modal: the main window still takes typing.
  type(seq, QStringLiteral("T"));
  EXPECT_EQ("ACTGTACGT", text("seq"));

  opened->model().appendPrimers({{"kept", "GAAGGTGAAGGTCGGAGTC"}});
  opened->close();
  form->findChild<QAction*>("Primercheck1")->trigger();
  ASSERT_EQ(opened, openedWindow());
  EXPECT_TRUE(opened->isVisible());
  EXPECT_EQ(1, opened->model().primerCount());
  ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
  // Its settings go to the user's configuration; velorn.ini stays as the main window writes it.
  opened->findChild<QDoubleSpinBox*>("monovalent")->setValue(75);
  // The program ends: the main window closes, then goes with its tool window.
  form->close();
  form.reset();
  EXPECT_NE(std::string::npos, ReadBytes(workDir->path() / "velorn.ini").find("[reader]"));
  EXPECT_EQ(std::string::npos, ReadBytes(workDir->path() / "velorn.ini").find("75"));
  EXPECT_NE(
      std::string::npos,
      ReadBytes(settingsDir->path() / "Velorn" / "primer-check.ini").find("monovalent_mM=75"));
}

TEST_F(ToolsMenuTest, TheMainWindowEndsTheProgramWithTheToolOpen) {
  form->findChild<QAction*>("Primercheck1")->trigger();
  PrimerCheckWindow* opened = openedWindow();
  ASSERT_NE(nullptr, opened);
  EXPECT_FALSE(opened->testAttribute(Qt::WA_QuitOnClose));
  EXPECT_TRUE(form->testAttribute(Qt::WA_QuitOnClose));
  // The main window keeps its size with the new menu.
  EXPECT_EQ(QSize(600, 389), form->centralWidget()->size());
  form.reset();
  EXPECT_EQ(nullptr, openedWindow());
}

TEST_F(ToolsMenuTest, AddFromOligoPageCopiesTheNameAndSequenceShownThere) {
  type(edit("name"), QStringLiteral("Deg-F1"));
  type(edit("seq"), QStringLiteral("gaaggtgaag gtcggagtc"));
  form->findChild<QAction*>("Primercheck1")->trigger();
  PrimerCheckWindow* opened = openedWindow();
  ASSERT_NE(nullptr, opened);
  QTest::mouseClick(opened->findChild<QPushButton*>("addFromOligoButton"), Qt::LeftButton);
  ASSERT_EQ(1, opened->model().primerCount());
  EXPECT_EQ("Deg-F1", opened->model().primer(0).name);
  EXPECT_EQ("GAAGGTGAAGGTCGGAGTC", opened->model().primer(0).sequence);
  EXPECT_EQ(Fixed(thermo::DuplexTm("GAAGGTGAAGGTCGGAGTC", thermo::Conditions{}).tm),
            opened->model().cellText(0, primer_check::PrimerTableModel::kTm).toStdString());
  // Nothing on the Oligo page: nothing added, and the window says why.
  retype(edit("seq"), QString());
  QTest::mouseClick(opened->findChild<QPushButton*>("addFromOligoButton"), Qt::LeftButton);
  EXPECT_EQ(1, opened->model().primerCount());
  EXPECT_EQ("The Oligo analysis page has no sequence.",
            opened->findChild<QLabel*>("statusText")->text());
}

TEST_F(ToolsMenuTest, AddFromOligoPageKeepsTheCaseOfATail) {
  type(edit("name"), QStringLiteral("EcoRI-F"));
  type(edit("seq"), QStringLiteral("ccggaattcGGATGACCATGATTACGCC"));
  form->findChild<QAction*>("Primercheck1")->trigger();
  PrimerCheckWindow* opened = openedWindow();
  ASSERT_NE(nullptr, opened);
  QTest::mouseClick(opened->findChild<QPushButton*>("addFromOligoButton"), Qt::LeftButton);
  ASSERT_EQ(1, opened->model().primerCount());
  EXPECT_EQ("ccggaattcGGATGACCATGATTACGCC", opened->model().primer(0).sequence);
  EXPECT_FALSE(opened->model().cellText(0, primer_check::PrimerTableModel::kWholeTm).isEmpty());
}

// ./dev screenshots: the window with a PCR pair and its probe, a hairpin flag in sight.
TEST_F(ToolsMenuTest, ScreenshotsShowThePrimerCheckWindowWithAFlag) {
  TempDir shots;
  ASSERT_TRUE(WriteScreenshots(*form, QString::fromStdString(shots.path().string())));
  PrimerCheckWindow* opened = openedWindow();
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(4, opened->model().primerCount());
  bool hairpin = false;
  for (int row = 0; row < 3; ++row) {
    hairpin = hairpin || opened->model()
                             .cellText(row, primer_check::PrimerTableModel::kFlags)
                             .contains(QStringLiteral("hairpin"));
  }
  EXPECT_TRUE(hairpin);
  for (const char* name : {"10-primer-check-pair.png", "11-primer-check-probe.png"}) {
    SCOPED_TRACE(name);
    const QImage image(QString::fromStdString((shots / name).string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(opened->size(), image.size());
    int flagged = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x)
        flagged += image.pixelColor(x, y) == primer_check::kFlagColour;
    }
    EXPECT_GT(flagged, 100) << "no flagged cell in sight";
  }
}

}  // namespace
}  // namespace velorn::testing
