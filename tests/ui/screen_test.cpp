// The main window as the screen shows it: read back from the X server under a
// window manager, after the event loop ran.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <functional>

#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "screen_fixture.h"
#include "temp_dir.h"

namespace velorn::testing {
namespace {

// Text drawn black, or drawn grey (128) with no black left; the field's
// background is far lighter than either.
bool showsBlackText(const QImage& image) {
  return DarkestGrey(image) < 60;
}
bool showsGreyText(const QImage& image) {
  const int darkest = DarkestGrey(image);
  return darkest >= 100 && darkest <= 160;
}

QColor highlight() {
  return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

class RevCompScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    showPage(2);
  }
  QWidget& result() { return *memo("out_rev").viewport(); }
  TempDir dir;
};

TEST_F(RevCompScreenTest, TheResultTurnsGreyOnScreenWhenTheInputChanges) {
  struct Way {
    const char* name;
    std::function<void()> change;
  };
  const auto file = dir / "input.txt";
  std::ofstream(file, std::ios::binary) << "TTTT\r\n";
  const Way ways[] = {
      {"typing", [&] { type(memo("input"), "T"); }},
      {"the Paste button",
       [&] {
         QApplication::clipboard()->setText("GG");
         click("Button4");
       }},
      {"Load sequence",
       [&] {
         dialogs.fileAnswers.push_back(QString::fromStdString(file.string()));
         click("Button1");
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    memo("input").setPlainText("AACG");
    click("SpeedButton1");
    QImage last;
    ASSERT_TRUE(waitForScreen(result(), showsBlackText, &last)) << "darkest " << DarkestGrey(last);
    way.change();
    EXPECT_TRUE(waitForScreen(result(), showsGreyText, &last))
        << "the screen still shows darkest " << DarkestGrey(last);
  }
}

// After the Copy button the result stays selected, for Edit > Copy, but like
// every field's selection it is drawn only while the field has the focus.
TEST_F(ScreenTest, ASelectionShowsOnlyInTheFocusedField) {
  struct Case {
    const char* name;
    int page;
    const char* field;
    std::function<QWidget&()> painted;  // where the field draws its text
    std::function<void()> selectAndLeave;
  };
  const Case cases[] = {
      {"Rev. comp. result after its Copy button", 2, "out_rev",
       [&]() -> QWidget& { return *memo("out_rev").viewport(); },
       [&] {
         memo("input").setPlainText("AACGTTGCA\nGGGCCCAAT");
         click("SpeedButton1");
         click("Button6");
         EXPECT_EQ("ATTGGGCCC\nTGCAACGTT\n", QApplication::clipboard()->text());
       }},
      {"Probe memo, left by Tab", 1, "Memo1",
       [&]() -> QWidget& { return *memo("Memo1").viewport(); },
       [&] {
         type(memo("Memo1"), "ACGTACGTACGTACGTACGT");
         memo("Memo1").selectAll();
         edit("len_long").setFocus(Qt::TabFocusReason);
       }},
      {"Oligo sequence, left by Tab", 0, "seq", [&]() -> QWidget& { return edit("seq"); },
       [&] {
         type(edit("seq"), "acgtacgtacgt");
         edit("seq").selectAll();
         edit("seq_iupac").setFocus(Qt::TabFocusReason);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showPage(c.page);
    c.selectAndLeave();
    QWidget& field = widget(c.field);
    ASSERT_NE(&field, QApplication::focusWidget());
    auto* edit = qobject_cast<QLineEdit*>(&field);
    auto* memo = qobject_cast<QPlainTextEdit*>(&field);
    EXPECT_TRUE(edit ? edit->hasSelectedText() : memo->textCursor().hasSelection())
        << "the selection stays for Edit > Copy";
    QImage last;
    EXPECT_TRUE(waitForScreen(
        c.painted(), [](const QImage& image) { return PixelsNear(image, highlight()) == 0; },
        &last))
        << PixelsNear(last, highlight()) << " highlighted pixels while another field has the focus";
    EXPECT_LT(DarkestGrey(last), 160) << "the text itself still shows";

    field.setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(waitForScreen(
        c.painted(), [](const QImage& image) { return PixelsNear(image, highlight()) > 100; },
        &last))
        << "the kept selection shows again with the focus";
  }
}

// Whether `part` appears in `whole` with its top left corner at `at`.
bool containsAt(const QImage& whole, const QImage& part, QPoint at) {
  const auto rowBytes = static_cast<std::size_t>(part.width()) * 4;
  for (int y = 0; y < part.height(); ++y) {
    const auto* wanted = part.constScanLine(y);
    const auto* seen = whole.constScanLine(at.y() + y) + std::size_t(at.x()) * 4;
    if (std::memcmp(wanted, seen, rowBytes) != 0) return false;
  }
  return true;
}

// Where a modal dialog's client area lies on the screen, measured from the
// screen's pixels: the dialog's own pixels are searched for in a grab of
// the whole screen.
QPoint clientPositionOnScreen(QWidget& dialog) {
  QScreen& screen = *dialog.screen();
  const QImage own =
      screen.grabWindow(dialog.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage all = screen.grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  // Qt's idea of the position first, then the rows around it.
  const QPoint guess = dialog.geometry().topLeft();
  for (int dy = 0; dy <= 60; ++dy) {
    for (int sign : {1, -1}) {
      for (int dx = -20; dx <= 20; ++dx) {
        const QPoint at = guess + QPoint(dx, sign * dy);
        if (at.x() < 0 || at.y() < 0 || at.x() + own.width() > all.width() ||
            at.y() + own.height() > all.height()) {
          continue;
        }
        if (containsAt(all, own, at)) return at;
      }
    }
  }
  return QPoint(-1, -1);
}

TEST_F(ScreenTest, OptionsAndInformationAreCentredAtEveryShowing) {
  struct Case {
    const char* action;
    std::function<QDialog&()> dialog;
  };
  const Case cases[] = {
      {"Options1", [&]() -> QDialog& { return options(); }},
      {"informations", [&]() -> QDialog& { return *form->findChild<Tinfo*>(); }},
  };
  for (const Case& c : cases) {
    QDialog& dialog = c.dialog();
    const QRect available = dialog.screen()->availableGeometry();
    for (int showing = 1; showing <= 3; ++showing) {
      SCOPED_TRACE(std::string(c.action) + ", showing " + std::to_string(showing));
      QPoint seen(-1, -1);
      QSize size;
      QTimer::singleShot(0, &dialog, [&] {
        // The window manager maps and frames the dialog; then the screen shows it.
        if (QTest::qWaitForWindowExposed(&dialog)) {
          QElapsedTimer clock;
          clock.start();
          while (clock.elapsed() < 3000) {
            QTest::qWait(50);
            seen = clientPositionOnScreen(dialog);
            if (seen.x() >= 0) break;
          }
        }
        size = dialog.size();
        dialog.accept();
      });
      widget<QAction>(c.action).trigger();
      ASSERT_GE(seen.x(), 0) << "the dialog's pixels were not found on the screen";
      const QPoint centred = available.center() - QRect(QPoint(), size).center();
      EXPECT_LE((seen - centred).manhattanLength(), 1)
          << "client area at " << seen.x() << "," << seen.y() << ", centred is " << centred.x()
          << "," << centred.y();
    }
  }
}

}  // namespace
}  // namespace velorn::testing
