/*
 * Pins down the look the dialogs share: the font family picked from a list, text height, centring
 * on the screen, tab size and accessible names. Families are compared either by the name requested
 * or, through ResolvedFamily, by the font the machine supplies, so substitution does not upset the
 * dialog font test. The last test builds three dialogs under one Owner and walks their child
 * widgets.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QTabBar>
#include <QWidget>

#include "dialog_test_util.h"
#include "dialogs/dialog_look.h"
#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"

namespace velorn::testing {
namespace {

struct FontCase {
  const char* name;
  QStringList families;
  QString expected;  // the family picked
};

TEST(PixelFont, TakesTheFirstInstalledFamily) {
  const FontCase rows[] = {
      {"installed first", {"Liberation Mono", "Arial"}, "Liberation Mono"},
      {"missing first", {"No Such Face 7f3a", "Arial"}, "Arial"},
      {"none installed: the last one",
       {"No Such Face 7f3a", "No Such Face 9c1b"},
       "No Such Face 9c1b"},
  };
  for (const FontCase& row : rows) {
    SCOPED_TRACE(row.name);
    // The first row needs this font: without it the pick would fall through to Arial. The second
    // row holds with or without Arial installed, as Arial also ends its list.
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")))
        << "fonts-liberation2 needed";
    const QFont font = PixelFont(row.families, 13, true);
    EXPECT_EQ(font.family(), row.expected);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_TRUE(font.bold());
  }
}

TEST(DialogFont, IsMsSansSerifOrElseArialElevenPixelsHigh) {
  const bool msSansSerif = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"));
  const QString expected = ResolvedFamily(
      QFont(msSansSerif ? QStringLiteral("MS Sans Serif") : QStringLiteral("Arial")));
  for (bool bold : {false, true}) {
    const QFont font = DialogFont(bold);
    EXPECT_EQ(ResolvedFamily(font), expected);
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.bold(), bold);
  }
}

TEST(CentreOnScreen, PutsTheClientAreaInTheMiddle) {
  const QSize sizes[] = {{279, 267}, {513, 401}, {290, 171}};
  for (const QSize& size : sizes) {
    QWidget window;
    window.setFixedSize(size);
    CentreOnScreen(window);
    const QRect screen = window.screen()->availableGeometry();
    // One pixel of slack, since an even size has no middle pixel: 290 wide spans 0 to 289, and
    // center() gives 144.
    EXPECT_LE(std::abs(window.geometry().center().x() - screen.center().x()), 1) << size;
    EXPECT_LE(std::abs(window.geometry().center().y() - screen.center().y()), 1) << size;
  }
}

TEST(PageControl, EveryTabHasTheFixedSizeWhateverItsCaption) {
  PageControl pages;
  pages.resize(256, 199);
  // Four tabs of 120 pixels need 480, more than the control's 256, so tabs that shrink to fit
  // would fail too.
  for (const char* caption : {"A", "Seq. speller", "Thermodynamic param.", "A long caption here"}) {
    pages.addTab(new QWidget(&pages), QString::fromLatin1(caption));
  }
  pages.show();
  for (int i = 0; i < pages.count(); ++i) {
    EXPECT_EQ(pages.tabBar()->tabRect(i).size(), PageControl::kTabSize) << pages.tabText(i);
  }
  EXPECT_EQ(PageControl::kTabSize, QSize(120, 20));
}

TEST(Dialogs, EveryControlTheUserCanReachHasAnAccessibleName) {
  Owner owner;
  QDialog* dialogs[] = {new Toptions(&owner.widget), new Tinfo(&owner.widget),
                        new TAboutBox(&owner.widget)};
  for (QDialog* dialog : dialogs) {
    int reachable = 0;
    // The dialogs are not shown here, so isVisible() would be false throughout; isHidden() tells
    // which children were hidden on purpose.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
      // Tab bars and scroll bars belong to their controls; hidden ones are out of reach.
      if (child->focusPolicy() == Qt::NoFocus || child->isHidden() ||
          child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) {
        continue;
      }
      ++reachable;
      EXPECT_FALSE(child->accessibleName().isEmpty())
          << dialog->objectName() << ": " << child->objectName();
    }
    // Guards against a pass in which the loop skipped each child.
    EXPECT_GT(reachable, 0) << dialog->objectName();
  }
}

}  // namespace
}  // namespace velorn::testing
