// The Design window on a laptop's screen: a private X display of 1024×600
// with openbox, the map's pixels read back from the X server as the user
// sees them. Without Xvfb or openbox the tests skip, saying why.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "screen_fixture.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "ui/design/design_window.h"
#include "ui/design/template_map.h"
#include "ui/velorn.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

using design_window::DesignWindow;

std::string RandomBases(int length, unsigned seed) {
  std::mt19937 random(seed);
  std::string bases;
  for (int i = 0; i < length; ++i) bases += "ACGT"[random() % 4];
  return bases;
}

class DesignScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ScreenUnavailableReason().isEmpty())
      GTEST_SKIP() << "no X display with openbox: " << ScreenUnavailableReason().toStdString();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir.path().string()));
    window = std::make_unique<DesignWindow>(dialogs);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window manager frames and places it after the first expose.
    QTest::qWait(300);
  }
  void TearDown() override { window.reset(); }

  void waitForDesign() {
    QTRY_VERIFY_WITH_TIMEOUT(!window->designing(), 30000);
    // The repaint reaches the screen after the event loop ran.
    QTest::qWait(150);
  }
  QRect available() const { return window->screen()->availableGeometry(); }
  // What the X server shows of `widget`.
  QImage onScreen(const QWidget& widget) const {
    const QPoint at = widget.mapTo(window.get(), QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // How many pixels of `colour` lie in `part` of the image.
  static int count(const QImage& image, const QRect& part, const QColor& colour) {
    int n = 0;
    for (int y = std::max(0, part.top()); y <= std::min(image.height() - 1, part.bottom()); ++y) {
      for (int x = std::max(0, part.left()); x <= std::min(image.width() - 1, part.right()); ++x) {
        n += QColor(image.pixel(x, y)).rgb() == colour.rgb();
      }
    }
    return n;
  }

  TempDir settingsDir;
  ScriptedDialogs dialogs;
  std::unique_ptr<DesignWindow> window;
};

TEST_F(DesignScreen, TheWindowFitsAndEveryControlIsOnScreen) {
  ASSERT_EQ(QSize(1024, 600), QGuiApplication::primaryScreen()->size());
  EXPECT_TRUE(available().contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
  int controls = 0;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    if (!qobject_cast<QAbstractButton*>(child) && !qobject_cast<QAbstractSpinBox*>(child) &&
        !qobject_cast<QComboBox*>(child)) {
      continue;
    }
    ++controls;
    const QRect inWindow(child->mapTo(window.get(), QPoint(0, 0)), child->size());
    EXPECT_TRUE(window->rect().contains(inWindow))
        << child->objectName().toStdString() << " " << child->metaObject()->className();
    EXPECT_GE(child->width(), child->minimumSizeHint().width())
        << child->objectName().toStdString();
  }
  EXPECT_GE(controls, 30);
  // Map and table share the height; the splitter moves it.
  auto* splitter = window->findChild<QSplitter*>(QStringLiteral("mapSplitter"));
  ASSERT_NE(nullptr, splitter);
  EXPECT_GE(window->map().height(), window->map().minimumSizeHint().height());
  QTableView& table = window->table();
  EXPECT_GE(table.height(), 3 * table.verticalHeader()->defaultSectionSize());
  QList<int> sizes = splitter->sizes();
  const int mapBefore = window->map().height();
  sizes[1] += 60;
  sizes[2] -= 60;
  splitter->setSizes(sizes);
  QTest::qWait(50);
  EXPECT_EQ(mapBefore + 60, window->map().height());
}

TEST_F(DesignScreen, MarkingATargetShowsItsBandAndThePairsAroundIt) {
  const std::string bases = RandomBases(3000, 21);
  window->templateEdit().setPlainText(QString::fromStdString(bases));
  waitForDesign();
  design_window::TemplateMap& map = window->map();
  const QRect track = map.markTrack();
  const int targetStart = 2000, targetLength = 60;
  const QRect band(QPoint(map.xOfBase(targetStart) + 1, track.top() + 2),
                   QPoint(map.xOfBase(targetStart + targetLength) - 2, track.bottom() - 2));
  ASSERT_GT(band.width(), 2);
  EXPECT_EQ(0, count(onScreen(map), band, design_window::kTargetColour));

  // Select the stretch in the text, then the button, as a user does.
  QTextCursor cursor = window->templateEdit().textCursor();
  cursor.setPosition(targetStart);
  cursor.setPosition(targetStart + targetLength, QTextCursor::KeepAnchor);
  window->templateEdit().setTextCursor(cursor);
  QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("targetButton")),
                    Qt::LeftButton);
  waitForDesign();
  ASSERT_GE(window->rows().size(), 3u);
  const QImage shown = onScreen(map);
  if (const char* shot = std::getenv("VELORN_SCREEN_SHOT")) {
    shown.save(QString::fromLocal8Bit(shot) + QStringLiteral("-map.png"));
    onScreen(*window).save(QString::fromLocal8Bit(shot) + QStringLiteral("-window.png"));
  }
  // The band in the target's colour, all of it.
  EXPECT_EQ(band.width() * band.height(), count(shown, band, design_window::kTargetColour));
  // Each pair's arrows where its primers are, and nothing of them elsewhere on its row.
  for (int i = 0; i < 3; ++i) {
    const auto& row = window->rows()[static_cast<std::size_t>(i)];
    EXPECT_LE(row.left.last, targetStart);
    EXPECT_GE(row.right.first, targetStart + targetLength + 1);
    const int y = map.pairRow(i).center().y();
    const QRect left(QPoint(map.xOfBase(row.left.first - 1), y - 2),
                     QPoint(map.xOfBase(row.left.last), y + 2));
    const QRect right(QPoint(map.xOfBase(row.right.first - 1), y - 2),
                      QPoint(map.xOfBase(row.right.last), y + 2));
    EXPECT_GT(count(shown, left, design_window::kPrimerColour), 0) << "pair " << i + 1;
    EXPECT_GT(count(shown, right, design_window::kPrimerColour), 0) << "pair " << i + 1;
    const QRect beforeLeft(QPoint(map.plotLeft(), y - 3),
                           QPoint(map.xOfBase(row.left.first - 1) - 3, y + 3));
    EXPECT_EQ(0, count(shown, beforeLeft, design_window::kPrimerColour)) << "pair " << i + 1;
  }
  // A click on the second pair selects its row; the map draws it in the selection's colour.
  const auto& second = window->rows()[1];
  QTest::mouseClick(&map, Qt::LeftButton, {},
                    QPoint(map.xOfBase((second.left.last + second.right.first) / 2.0),
                           map.pairRow(1).center().y()));
  QTest::qWait(150);
  ASSERT_EQ(1, window->table().selectionModel()->selectedRows().size());
  EXPECT_EQ(1, window->table().selectionModel()->selectedRows().front().row());
  const QImage selected = onScreen(map);
  const int y = map.pairRow(1).center().y();
  const QRect left(QPoint(map.xOfBase(second.left.first - 1), y - 2),
                   QPoint(map.xOfBase(second.left.last), y + 2));
  EXPECT_GT(count(selected, left, design_window::kSelectedColour), 0);
  EXPECT_EQ(0, count(selected, left, design_window::kPrimerColour));
}

// One mark of two removed as a user does it, seen on the screen: a click on
// its band outlines it, Delete takes its band away and leaves the other.
TEST_F(DesignScreen, AClickedMarkIsOutlinedAndDeleteTakesOnlyItsBandAway) {
  window->templateEdit().setPlainText(QString::fromStdString(RandomBases(3000, 23)));
  window->markTarget({600, 60});
  window->markTarget({2000, 60});
  waitForDesign();
  design_window::TemplateMap& map = window->map();
  const QRect track = map.markTrack();
  const auto inside = [&](int start) {
    return QRect(QPoint(map.xOfBase(start) + 3, track.top() + 3),
                 QPoint(map.xOfBase(start + 60) - 4, track.bottom() - 3));
  };
  // The band's top edge, where the outline is drawn.
  const auto edge = [&](int start) {
    return QRect(QPoint(map.xOfBase(start) + 3, track.top()),
                 QPoint(map.xOfBase(start + 60) - 4, track.top()));
  };
  const QColor outline = map.palette().color(QPalette::Text);
  QImage shown = onScreen(map);
  const auto full = [&](int start) { return inside(start).width() * inside(start).height(); };
  ASSERT_EQ(full(2000), count(shown, inside(2000), design_window::kTargetColour));
  EXPECT_EQ(0, count(shown, edge(2000), outline));

  QTest::mouseClick(&map, Qt::LeftButton, {}, inside(2000).center());
  QTest::qWait(150);
  shown = onScreen(map);
  EXPECT_EQ(edge(2000).width(), count(shown, edge(2000), outline));
  EXPECT_EQ(0, count(shown, edge(600), outline));

  QTest::keyClick(&map, Qt::Key_Delete);
  waitForDesign();
  shown = onScreen(map);
  EXPECT_EQ(0, count(shown, inside(2000), design_window::kTargetColour));
  EXPECT_EQ(full(600), count(shown, inside(600), design_window::kTargetColour));
  ASSERT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(600, window->designTemplate().targets[0].start);
}

// Ctrl+D on X11, where the line edits' key map (the X11 scheme's
// emacs-like keys) could take it for "delete the next character".
class ShortcutOnX : public WindowTest {
 protected:
  void SetUp() override {
    if (!ScreenUnavailableReason().isEmpty())
      GTEST_SKIP() << "no X display with openbox: " << ScreenUnavailableReason().toStdString();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir.path().string()));
    WindowTest::SetUp();
  }
  TempDir settingsDir;
};

TEST_F(ShortcutOnX, CtrlDInTheSequenceFieldOpensTheDesignWindowAndDeletesNothing) {
  auto& seq = edit("seq");
  type(seq, QStringLiteral("ACGTACGT"));
  seq.setCursorPosition(2);
  pressCtrl(seq, Qt::Key_D);
  DesignWindow* opened = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* w = qobject_cast<DesignWindow*>(top)) opened = w;
  }
  ASSERT_NE(nullptr, opened);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_EQ("ACGTACGT", text("seq"));
}

}  // namespace
}  // namespace velorn::testing
