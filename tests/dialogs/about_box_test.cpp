/*
 * Checks the about box as a finished window and, apart from it, the picture it shows. The fixture
 * builds a box for each test, and the tests look up its child widgets by object name, then compare
 * geometry, fonts, colours and focus policy with fixed values. The picture is tested twice: once
 * as the pixmap held by the box's label, and once straight from the drawing function, by counting
 * colours row by row. The last tests open the box and close it through the keyboard and the
 * button, reading the dialog result each time.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialog_test_util.h"
#include "dialogs/helix_picture.h"
#include "dialogs/unit2.h"

namespace velorn::testing {
namespace {

class AboutBoxTest : public ::testing::Test {
 protected:
  // Must stay declared before the box: members are initialised in declaration order, and the box's
  // constructor is given this object's widget.
  Owner owner;
  TAboutBox* about = new TAboutBox(&owner.widget);
  QLabel* label(const char* name) const { return Child<QLabel>(*about, name); }
  QPushButton* ok() const { return Child<QPushButton>(*about, "Button1"); }
};

TEST_F(AboutBoxTest, WindowHasNoBorderAndNoCaptionBar) {
  EXPECT_EQ(about->objectName(), "AboutBox");
  EXPECT_EQ(about->windowTitle(), "About");
  EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(about->size(), QSize(290, 171));
  // Equal minimum and maximum sizes mean the user cannot resize the window.
  EXPECT_EQ(about->minimumSize(), about->maximumSize());
  EXPECT_FALSE(about->isVisible());
  // Inside the panel's border, below the button.
  EXPECT_EQ(PixelAt(*about, {200, 160}), QColor(0, 152, 151));
}

TEST_F(AboutBoxTest, PanelFillsTheWindowWithOneRaisedBorder) {
  auto* panel = Child<QFrame>(*about, "Panel1");
  ASSERT_NE(panel, nullptr);
  // Holds only if the panel sits at (0, 0) of the window and is 290 by 171 itself; label and
  // button positions, relative to the panel, are then window positions too.
  EXPECT_EQ(panel->geometry(), about->rect());
  EXPECT_EQ(panel->frameShape(), QFrame::Panel);
  EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
  EXPECT_EQ(panel->lineWidth(), 1);
  for (const char* name : {"ProgramIcon", "ProductName", "Version", "Credits", "Button1"}) {
    EXPECT_EQ(Child<QWidget>(*about, name)->parentWidget(), panel) << name;
  }
}

struct LabelRow {
  const char* name;
  QPoint at;
  QString text;  // empty: any text of our own
  bool arial;
  int pixels;
};

TEST_F(AboutBoxTest, LabelsNameTheProductAndVersion) {
  const LabelRow rows[] = {
      {"ProductName", {104, 32}, "Velorn", true, 16},
      {"Version", {104, 50}, "Version 2.22 (Aug 11, 1999)", false, 11},
      {"Credits", {103, 73}, "", false, 11},
  };
  const QString arial = ResolvedFamily(QFont(QStringLiteral("Arial")));
  for (const LabelRow& row : rows) {
    SCOPED_TRACE(row.name);
    QLabel* control = label(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->pos(), row.at);
    // An empty expected text skips only the exact comparison; the label must still show something.
    if (!row.text.isEmpty()) {
      EXPECT_EQ(control->text(), row.text);
    }
    EXPECT_FALSE(control->text().isEmpty());
    EXPECT_TRUE(control->font().bold());
    EXPECT_EQ(control->font().pixelSize(), row.pixels);
    if (row.arial) {
      EXPECT_EQ(ResolvedFamily(control->font()), arial);
    }
    if (!row.arial) {
      EXPECT_EQ(control->font().family(), about->font().family());
    }
    EXPECT_EQ(control->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Wide enough for the whole text, and inside the window.
    EXPECT_GE(control->width(), QFontMetrics(control->font()).horizontalAdvance(control->text()));
    // QRect::right() is left + width - 1, so in a window 290 wide the last column is 289 and the
    // limit of 288 keeps the text off the panel's one-pixel border.
    EXPECT_LE(control->geometry().right(), about->width() - 2);
  }
}

TEST_F(AboutBoxTest, ButtonIsTheOnlyControlThatTakesTheFocus) {
  EXPECT_EQ(ok()->geometry(), QRect(93, 113, 75, 25));
  EXPECT_EQ(ok()->text(), "OK");
  EXPECT_EQ(ok()->font().pixelSize(), 12);
  EXPECT_EQ(ResolvedFamily(ok()->font()), ResolvedFamily(QFont(QStringLiteral("Arial"))));
  // findChildren searches recursively, which matters because the labels and the button are
  // children of the panel, not of the window.
  for (QWidget* child : about->findChildren<QWidget*>()) {
    if (child == ok()) continue;
    EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName();
  }
  EXPECT_NE(ok()->focusPolicy(), Qt::NoFocus);
}

TEST_F(AboutBoxTest, PictureIsTheHelixStretchedOverTheImage) {
  QLabel* icon = label("ProgramIcon");
  EXPECT_EQ(icon->geometry(), QRect(24, 32, 65, 57));
  EXPECT_TRUE(icon->hasScaledContents());
  const QPixmap picture = icon->pixmap();
  EXPECT_EQ(picture.size(), QSize(64, 64));
  // Both sides are brought to one format so that pixels are compared, not the storage format or
  // colour table, which a pixmap need not keep.
  EXPECT_EQ(picture.toImage().convertToFormat(QImage::Format_RGB32),
            DrawHelixPicture().convertToFormat(QImage::Format_RGB32));
}

TEST(HelixPicture, IsA16ColourHelixOfRedBlueAndGreenOnBlack) {
  const QImage image = DrawHelixPicture();
  ASSERT_EQ(image.size(), QSize(64, 64));
  EXPECT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(image.colorTable(), SixteenColours());
  ASSERT_EQ(SixteenColours().size(), 16);

  // Colour families: the pure and the dark shade of each.
  auto family = [](QColor c) {
    // Black fails the first three tests because each needs one channel above zero; a colour mixing
    // two channels falls through to '?'.
    if (c.red() > 0 && c.green() == 0 && c.blue() == 0) return 'r';
    if (c.green() > 0 && c.red() == 0 && c.blue() == 0) return 'g';
    if (c.blue() > 0 && c.red() == 0 && c.green() == 0) return 'b';
    if (c == Qt::black) return 'k';
    return '?';
  };
  int black = 0, other = 0;
  int rowsRed = 0, rowsBlue = 0, rowsGreen = 0, rowsEmpty = 0;
  // Start values lie outside the image, so the first strand pixel replaces both, and a picture
  // without strands fails the two width checks at the end.
  int left = 64, right = -1;
  for (int y = 0; y < 64; ++y) {
    bool red = false, blue = false, green = false;
    for (int x = 0; x < 64; ++x) {
      const char f = family(image.pixelColor(x, y));
      red |= f == 'r';
      blue |= f == 'b';
      green |= f == 'g';
      black += f == 'k';
      other += f == '?';
      if (f == 'r' || f == 'b') {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    rowsRed += red;
    rowsBlue += blue;
    rowsGreen += green;
    // A row holding only green counts as empty, since green is not a strand.
    rowsEmpty += !red && !blue;
  }
  EXPECT_EQ(other, 0) << "only red, green, blue and black";
  EXPECT_GT(black, 64 * 64 / 2) << "on black";
  EXPECT_EQ(rowsEmpty, 0) << "a strand in every row: the helix runs the full height";
  EXPECT_GE(rowsRed, 56) << "the red strand runs nearly unbroken";
  EXPECT_GE(rowsBlue, 56) << "the blue strand runs nearly unbroken";
  EXPECT_GE(rowsGreen, 8) << "base pairs join the strands";
  EXPECT_LE(left, 14);
  EXPECT_GE(right, 49);
}

struct KeyRow {
  const char* name;
  Qt::Key key;
};

TEST_F(AboutBoxTest, EnterAndSpaceCloseIt) {
  const KeyRow rows[] = {
      {"Enter", Qt::Key_Return},
      {"keypad Enter", Qt::Key_Enter},
      {"Space", Qt::Key_Space},
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    OpenActive(*about);
    EXPECT_EQ(QApplication::focusWidget(), ok());
    PressKey(row.key);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->result(), QDialog::Accepted);
  }
}

TEST_F(AboutBoxTest, OkButtonClickIsBoundToNothing) {
  OpenActive(*about);
  about->OKButtonClick();
  EXPECT_TRUE(about->isVisible()) << "the box closes through the button's result only";
  // Queued before exec() because that call blocks; the click is delivered once the dialog's own
  // event loop runs, and it is what lets exec() return.
  QTimer::singleShot(0, about, [this] { ok()->click(); });
  about->hide();
  EXPECT_EQ(about->exec(), QDialog::Accepted);
  EXPECT_FALSE(about->isVisible());
}

}  // namespace
}  // namespace velorn::testing
