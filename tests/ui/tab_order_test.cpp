// The keyboard moves through the pages' controls: Tab forward, Shift+Tab
// back, also out of the multi-line fields, which take no tab characters.

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "window_fixture.h"

namespace velorn::testing {
namespace {

class TabOrderTest : public WindowTest {
 protected:
  // The names of the controls the focus visits, pressing the key `steps`
  // times from `start`.
  QStringList visit(const char* start, int steps, bool backwards) {
    widget(start).setFocus(Qt::OtherFocusReason);
    QStringList names;
    for (int i = 0; i < steps; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (!focus) break;
      QTest::keyClick(focus, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
      names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                            : QStringLiteral("(none)"));
    }
    return names;
  }
};

struct Walk {
  const char* name;
  int page;
  const char* start;
  bool backwards;
  QStringList visited;
};

// The disabled salt field is passed over, and of the two radio buttons only
// the selected one is a stop, as on the platform.
TEST_F(TabOrderTest, TheKeysWalkThroughEveryControlOfThePage) {
  const Walk walks[] = {
      {"Probe page forward",
       1,
       "name_long",
       false,
       {"Button8", "Memo1", "len_long", "fa", "rb_ssc", "ssc", "melt_long", "gc_long",
        "gcgchecksum_long", "qt_tabwidget_tabbar", "name_long"}},
      {"Probe page backward",
       1,
       "gcgchecksum_long",
       true,
       {"gc_long", "melt_long", "ssc", "rb_ssc", "fa", "len_long", "Memo1", "Button8", "name_long",
        "qt_tabwidget_tabbar", "gcgchecksum_long"}},
      {"Rev. comp. page forward",
       2,
       "input",
       false,
       {"Button1", "Button3", "Button4", "out_rev", "Button2", "Button6", "qt_tabwidget_tabbar",
        "input"}},
      {"Rev. comp. page backward",
       2,
       "Button6",
       true,
       {"Button2", "out_rev", "Button4", "Button3", "Button1", "input", "qt_tabwidget_tabbar",
        "Button6"}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    showPage(walk.page);
    type(memo("Memo1"), "ACGT");
    type(memo("input"), "ACGT");
    EXPECT_EQ(walk.visited,
              visit(walk.start, static_cast<int>(walk.visited.size()), walk.backwards));
    // The keys moved the focus and typed nothing.
    EXPECT_EQ("ACGT", memo("Memo1").toPlainText());
    EXPECT_EQ("ACGT", memo("input").toPlainText());
    memo("Memo1").clear();
    memo("input").clear();
  }
}

TEST_F(TabOrderTest, ATabCharacterCanStillBePasted) {
  showPage(2);
  QApplication::clipboard()->setText("AC\tGT");
  click("Button4");
  EXPECT_EQ("AC\tGT", memo("input").toPlainText());
  showPage(1);
  QApplication::clipboard()->setText("AC\tGT");
  pressCtrl(memo("Memo1"), Qt::Key_V);
  EXPECT_EQ("AC\tGT", memo("Memo1").toPlainText());
}

}  // namespace
}  // namespace velorn::testing
