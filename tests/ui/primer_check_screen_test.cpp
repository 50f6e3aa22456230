// The Primer check window on a laptop's screen: a private X display of
// 1024×600 with openbox, the window's pixels read back from the X server.
// Without Xvfb or openbox the tests skip, saying why.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "screen_fixture.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "ui/primer_check/dimer_matrix_window.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/primer_check/primer_table_model.h"

namespace velorn::testing {
namespace {

using Model = primer_check::PrimerTableModel;

// Runs the real window under a window manager and judges it by geometry and by pixels read back
// from the display. Each test calls open() to get a window and may call it again to see what was
// kept, since the settings folder lasts for the whole test.
class LaptopScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test has to check for the
    // display itself.
    if (!ScreenUnavailableReason().isEmpty())
      GTEST_SKIP() << "no X display with openbox: " << ScreenUnavailableReason().toStdString();
    // The path has to be set before the first window is made; settings read earlier would come
    // from the user's own folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir.path().string()));
  }
  void TearDown() override { window.reset(); }

  void open() {
    // The old window is destroyed before the new one is built. Assigning the new one directly
    // would have both alive for a moment, and the new one would read its settings before the old
    // one was gone.
    window.reset();
    window = std::make_unique<primer_check::PrimerCheckWindow>(dialogs);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window manager frames and places it after the first expose.
    QTest::qWait(300);
  }
  QTableView& table() { return *window->findChild<QTableView*>(QStringLiteral("primers")); }
  QRect available() const { return window->screen()->availableGeometry(); }
  // The pixels the X server shows where `widget` lies, or a part of it.
  QImage onScreen(const QWidget& widget, QRect part = {}) const {
    // A null rectangle stands for the whole widget. The position is then mapped to the window,
    // because grabWindow counts its offsets from the window whose id it gets.
    if (part.isNull()) part = widget.rect();
    const QPoint at = widget.mapTo(window.get(), part.topLeft());
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), part.width(), part.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Members are destroyed in reverse order, so the window must stay last: it is built with a
  // reference to the dialogs and keeps its settings in the folder.
  TempDir settingsDir;
  ScriptedDialogs dialogs;
  std::unique_ptr<primer_check::PrimerCheckWindow> window;
};

TEST_F(LaptopScreen, TheWindowFitsAndEveryControlIsOnScreen) {
  ASSERT_EQ(QSize(1024, 600), QGuiApplication::primaryScreen()->size());
  open();
  // The frame geometry includes the title bar and borders drawn by the window manager. The
  // window's own rectangle could fit while its frame runs off the screen.
  EXPECT_TRUE(available().contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " at "
      << window->frameGeometry().x() << "," << window->frameGeometry().y();
  const QRect inside = window->rect();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QTableView*>(w);
    // Controls that are hidden on purpose, for instance inside a closed part of the window, have
    // no meaningful place and are left out.
    if (!control || !w->isVisibleTo(window.get())) continue;
    const QRect where(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(inside.contains(where)) << w->objectName().toStdString();
    // Being inside the window is not enough, as a layout can also squeeze a control. A control
    // whose hint is 100 pixels wide must keep at least 75.
    EXPECT_GE(w->width(), w->sizeHint().width() * 3 / 4) << w->objectName().toStdString();
  }
  // The Flags column is in view without scrolling, and the table shows more
  // than a handful of rows.
  QHeaderView& header = *table().horizontalHeader();
  const int flagsRight =
      header.sectionViewportPosition(Model::kFlags) + header.sectionSize(Model::kFlags);
  EXPECT_LE(flagsRight, table().viewport()->width());
  // Whole rows only: the integer division drops a row that is cut off. It is a lambda because the
  // height is measured again after the splitter moves.
  const auto rowsShown = [this] {
    return table().viewport()->height() / table().verticalHeader()->defaultSectionSize();
  };
  EXPECT_GE(rowsShown(), 8);
  // The details start at their smallest; the splitter trades rows for them.
  auto* splitter = window->findChild<QSplitter*>(QStringLiteral("tableSplitter"));
  ASSERT_NE(nullptr, splitter);
  const int before = rowsShown();
  // QSplitter treats sizes that do not add up to its height as proportions, here about one to
  // three, within the minimum sizes of its parts. The table must lose rows but keep at least two.
  splitter->setSizes({splitter->height() / 3, splitter->height()});
  QTest::qWait(100);
  EXPECT_LT(rowsShown(), before);
  EXPECT_GE(rowsShown(), 2);
  if (const char* shot = std::getenv("VELORN_SCREEN_SHOT")) onScreen(*window).save(shot);
}

TEST_F(LaptopScreen, TheLastSizeAndPlaceComeBackAndABiggerOneIsFitted) {
  open();
  window->setGeometry(QRect(QPoint(120, 60), QSize(820, 480)));
  QTest::qWait(300);
  // Read back after the wait and not taken from the request, since the window manager has the last
  // word on size and place.
  const QRect chosen = window->geometry();
  window->close();
  open();
  EXPECT_EQ(chosen.size(), window->geometry().size());
  // The size must match exactly, but the place may be off by up to 4 pixels in all, across and
  // down added together.
  EXPECT_LE((chosen.topLeft() - window->geometry().topLeft()).manhattanLength(), 4);
  // The window goes before the store is written, so that nothing it saves on closing can replace
  // the geometry put there.
  window.reset();

  // Geometry saved on a larger screen.
  {
    // This widget is never shown; it only serves to produce saved geometry larger than the
    // 1024×600 screen. The inner scope ends the QSettings object, which writes its changes out
    // before the window opens.
    QWidget big;
    big.setGeometry(300, 300, 1400, 900);
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Velorn", "primer-check");
    store.setValue("window/geometry", big.saveGeometry());
  }
  open();
  EXPECT_TRUE(available().contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
}

TEST_F(LaptopScreen, AFlaggedGcCellShowsItsDigits) {
  open();
  // Eighteen bases of only G and C give 100.00, the widest text a percentage can have here, and
  // break the GC rule, so the cell also has to find room for its icon.
  QApplication::clipboard()->setText(QStringLiteral("rich\tGGGGCCCCGGGGCCCCGG\n"));
  table().setFocus();
  QTest::keyClick(&table(), Qt::Key_V, Qt::ControlModifier);
  // A selected cell is painted in the highlight colours, which would upset the search for dark
  // pixels.
  table().clearSelection();
  const QRect cellRect = table().visualRect(window->model().index(0, Model::kGc));
  ASSERT_EQ(QStringLiteral("100.00"), window->model().cellText(0, Model::kGc));
  QImage cellImage;
  bool shown = false;
  const int needed = table().fontMetrics().horizontalAdvance(QStringLiteral("100.00"));
  // Painting reaches the display some time after the paste, so the cell is grabbed up to 50 times,
  // 60 ms apart, until the text is there.
  for (int attempt = 0; attempt < 50 && !shown; ++attempt) {
    QTest::qWait(60);
    cellImage = onScreen(*table().viewport(), cellRect);
    // The span of dark (text) pixels right of the icon: all six characters.
    int first = cellImage.width();
    int last = -1;
    for (int x = 20; x < cellImage.width(); ++x) {
      for (int y = 0; y < cellImage.height(); ++y) {
        if (qGray(cellImage.pixel(x, y)) < 90) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    // Dark pixels from column 24 to 63 make a span of 40. Three pixels are allowed for the blank
    // margin of the outer characters. With no dark pixel at all the span is negative and the cell
    // does not pass.
    shown = last - first + 1 >= needed - 3;
  }
  EXPECT_TRUE(shown) << "the GC cell does not show 100.00 whole";
}

TEST_F(LaptopScreen, TheDimerMatrixShowsItsColours) {
  open();
  // A palindrome whose self-dimer is strong, and a weak pair.
  QApplication::clipboard()->setText(
      QStringLiteral("pal\tGAATTCGCGCGCGAATTCCATGAC\nweak\tATTTAGGTGACACTATAG\n"));
  table().setFocus();
  QTest::keyClick(&table(), Qt::Key_V, Qt::ControlModifier);
  QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("dimerMatrixButton")),
                    Qt::LeftButton);
  primer_check::DimerMatrixWindow* matrix = window->dimerMatrix();
  ASSERT_NE(nullptr, matrix);
  // The signal is only waited for while work is still going on; for a matrix that is already
  // finished it would not come again and the wait would time out.
  if (matrix->computing()) {
    QSignalSpy done(matrix, &primer_check::DimerMatrixWindow::computed);
    ASSERT_TRUE(done.wait(30000));
  }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(matrix));
  primer_check::DimerMatrixView& view = matrix->view();
  const auto colourOn = [&](int row, int column) {
    const QRect cell = view.cellRect(row, column);
    const QPoint at = view.mapTo(matrix, cell.center());
    return QColor(
        matrix->screen()->grabWindow(matrix->winId(), at.x(), at.y(), 1, 1).toImage().pixel(0, 0));
  };
  // Colours may differ by up to 6 steps in each of red, green and blue and still count as equal.
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
  };
  const QColor strong = primer_check::DimerColour(matrix->matrix()->at(0, 0).worstDg());
  const QColor weak = primer_check::DimerColour(matrix->matrix()->at(1, 1).worstDg());
  // If both dimers had nearly the same colour, a matrix painted in a single colour would pass the
  // checks below.
  ASSERT_FALSE(near(strong, weak));
  bool shown = false;
  for (int attempt = 0; attempt < 50 && !shown; ++attempt) {
    QTest::qWait(60);
    // The cell in row 1, column 0 is compared with the matrix entry (0, 1): a pair has one value,
    // shown on both sides of the diagonal.
    shown = near(strong, colourOn(0, 0)) && near(weak, colourOn(1, 1)) &&
            near(primer_check::DimerColour(matrix->matrix()->at(0, 1).worstDg()), colourOn(1, 0));
  }
  EXPECT_TRUE(shown) << "the screen shows " << colourOn(0, 0).name().toStdString() << " and "
                     << colourOn(1, 1).name().toStdString() << " for "
                     << strong.name().toStdString() << " and " << weak.name().toStdString();
  // The scale beside the cells runs from yellow to violet.
  const QImage scale =
      matrix->screen()
          ->grabWindow(matrix->winId(), view.mapTo(matrix, QPoint(0, 0)).x(),
                       view.mapTo(matrix, QPoint(0, 0)).y(), view.width(), view.height())
          .toImage();
  int yellow = 0;
  int violet = 0;
  for (int y = 0; y < scale.height(); ++y) {
    for (int x = 0; x < scale.width(); ++x) {
      const QColor c(scale.pixel(x, y));
      // Each match adds one, so these count pixels near the two ends of the scale: the colour for
      // 0 kcal/mol and the one for the strongest dG shown. Asking for more than 10 keeps a few
      // stray pixels from passing as a scale.
      yellow += near(c, primer_check::DimerColour(0));
      violet += near(c, primer_check::DimerColour(primer_check::kStrongestShownDg));
    }
  }
  EXPECT_GT(yellow, 10);
  EXPECT_GT(violet, 10);
}

}  // namespace
}  // namespace velorn::testing
