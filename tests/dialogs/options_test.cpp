/*
 * Tests the Options dialog: window, placement, captions, fonts, tabs, closing and the text its
 * three fields exchange with the program. The fixture makes a fresh Toptions for each test and
 * looks controls up by object name, so those names are part of what the tests rely on. Most checks
 * run over tables of rows, with the row's name traced on failure. Field texts are seen from two
 * sides: as Unicode in the QLineEdit, and as Windows-1252 bytes through the dialog's setters and
 * getters. Closing is tested by reopening the same object, which must still hold its page and
 * texts.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <string>

#include "dialog_test_util.h"
#include "dialogs/u_options.h"

namespace velorn::testing {
namespace {

const QColor kTealColour(0, 128, 128);

class OptionsTest : public ::testing::Test {
 protected:
  // Declared before options because it is the parent passed to it; it deletes the dialog when the
  // fixture goes.
  Owner owner;
  Toptions* options = new Toptions(&owner.widget);

  QWidget* widget(const char* name) const { return Child<QWidget>(*options, name); }
  QLineEdit* edit(const char* name) const { return Child<QLineEdit>(*options, name); }
  QTabWidget* pages() const { return Child<QTabWidget>(*options, "PageControl1"); }
  QString shownPage() const { return pages()->currentWidget()->objectName(); }
  // Finds the tab through its page, then clicks the middle of its rectangle in the tab bar's own
  // coordinates. The callers open the dialog first, so the tab bar is on screen when clicked.
  void showPage(const char* name) const {
    // Clicked as the user would, on the tab itself.
    const int index = pages()->indexOf(widget(name));
    QTest::mouseClick(pages()->tabBar(), Qt::LeftButton, {},
                      pages()->tabBar()->tabRect(index).center());
  }
};

TEST_F(OptionsTest, WindowIsAFixedTealDialogWithACloseBoxOnly) {
  EXPECT_EQ(options->objectName(), "options");
  EXPECT_EQ(options->windowTitle(), "Velorn - Options");
  EXPECT_EQ(options->size(), QSize(279, 267));
  EXPECT_EQ(options->minimumSize(), QSize(279, 267));
  EXPECT_EQ(options->maximumSize(), QSize(279, 267));
  const Qt::WindowFlags flags = options->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(options->isVisible()) << "created hidden";
  // A corner of the client area outside the page control and the button.
  EXPECT_EQ(PixelAt(*options, {4, 4}), kTealColour);
  EXPECT_EQ(PixelAt(*options, {270, 260}), kTealColour);
  // The controls on the pages keep their usual colours: a field's frame is
  // drawn as that of a field alone on a plain window.
  QLineEdit usual;
  usual.setFont(edit("Edit1")->font());
  usual.resize(edit("Edit1")->size());
  // Column 0 at half height is on the left edge of the frame. Comparing with a fresh field of the
  // same font and size avoids fixing a colour that depends on the style.
  EXPECT_EQ(PixelAt(*edit("Edit1"), {0, 10}), PixelAt(usual, {0, 10}));
}

struct Placed {
  const char* name;
  const char* parent;
  QRect rect;
};

TEST_F(OptionsTest, ControlsSitWhereTheFormPutsThem) {
  const Placed rows[] = {
      {"Button1", "options", {105, 236, 71, 20}},
      {"PageControl1", "options", {14, 19, 256, 199}},
      {"Label1", "TabSheet1", {9, 22, 128, 16}},
      {"Edit1", "TabSheet1", {145, 18, 34, 21}},
      {"Label3", "TabSheet1", {185, 22, 13, 13}},
      {"Label2", "TabSheet1", {8, 52, 148, 16}},
      {"Edit2", "TabSheet1", {84, 48, 31, 21}},
      {"Label4", "TabSheet1", {9, 86, 174, 16}},
      {"Edit3", "TabSheet1", {191, 82, 38, 21}},
      {"Label5", "TabSheet1", {233, 86, 13, 13}},
      {"RadioGroup1", "TabSheet2", {20, 19, 209, 132}},
      {"RadioButton1", "TabSheet2", {50, 46, 142, 17}},
      {"RadioButton2", "TabSheet2", {50, 71, 113, 17}},
  };
  for (const Placed& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* control = widget(row.name);
    ASSERT_NE(control, nullptr);
    // Geometry is relative to the parent, so a rectangle means nothing until the parent is known.
    // The radio buttons, for instance, lie within RadioGroup1's area but are children of
    // TabSheet2, and their coordinates count from the page.
    EXPECT_EQ(control->parentWidget()->objectName(), row.parent);
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // A label keeps its place and grows where our faces need more room.
      EXPECT_EQ(label->pos(), row.rect.topLeft());
      EXPECT_GE(label->width(), row.rect.width());
      EXPECT_GE(label->height(), row.rect.height());
      // Whatever font is in use, the label must be wide enough for its full caption.
      EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
      // right() is the last column inside the rectangle, hence the page width less one.
      EXPECT_LE(label->geometry().right(), label->parentWidget()->width() - 1) << "inside the page";
    } else {
      EXPECT_EQ(control->geometry(), row.rect);
    }
  }
}

struct Caption {
  const char* name;
  QString text;
};

TEST_F(OptionsTest, CaptionsAndStartUpTexts) {
  const Caption rows[] = {
      {"Button1", "OK"},
      {"Label1", "Delay between bases:"},
      {"Label3", "ms"},
      {"Label2", "Group every           bases"},
      {"Label4", "Delay between group of bases"},
      {"Label5", "ms"},
      {"Edit1", "0"},
      {"Edit2", "3"},
      {"Edit3", "1500"},
      {"RadioButton1", "Breslauer et al. (1986)"},
      {"RadioButton2", "SantaLucia"},
  };
  for (const Caption& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* control = widget(row.name);
    ASSERT_NE(control, nullptr);
    QString text;
    // One of these casts fits each row; push buttons and radio buttons share QAbstractButton. A
    // control of another type would leave text empty and fail the comparison.
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* field = qobject_cast<QLineEdit*>(control)) text = field->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    EXPECT_EQ(text, row.text);
  }
  EXPECT_EQ(Child<QGroupBox>(*options, "RadioGroup1")->title(), "References");
  EXPECT_EQ(Child<QLabel>(*options, "Label2")->text(),
            QStringLiteral("Group every") + QString(11, QLatin1Char(' ')) + QStringLiteral("bases"))
      << "eleven blanks between every and bases";
  // The getters must agree with the fields before anything has been set or typed.
  EXPECT_EQ(options->edit1Text(), "0");
  EXPECT_EQ(options->edit2Text(), "3");
  EXPECT_EQ(options->edit3Text(), "1500");
}

struct FontRow {
  const char* name;
  bool arial;  // else the dialog's own font
  int pixels;
};

TEST_F(OptionsTest, FontsAreArialOrTheDialogFontAtTheirPixelHeights) {
  const QString arial = ResolvedFamily(QFont(QStringLiteral("Arial")));
  const FontRow rows[] = {
      {"Button1", true, 12}, {"Label1", true, 13},  {"Label2", true, 13},
      {"Label4", true, 13},  {"Edit1", false, 11},  {"Edit2", false, 11},
      {"Edit3", false, 11},  {"Label3", false, 11}, {"Label5", false, 11},
  };
  for (const FontRow& row : rows) {
    SCOPED_TRACE(row.name);
    const QFont font = widget(row.name)->font();
    EXPECT_EQ(font.pixelSize(), row.pixels);
    EXPECT_FALSE(font.bold());
    if (row.arial) {
      EXPECT_EQ(ResolvedFamily(font), arial);
    }
    if (!row.arial) {
      // Compares the whole font, not just the family, so these controls must match the dialog in
      // the other attributes too.
      EXPECT_EQ(font, options->font());
    }
  }
  EXPECT_EQ(options->font().pixelSize(), 11);
  // The teal background must not bring a change of text colour with it.
  EXPECT_EQ(options->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// Label2 is one text with a gap of blanks, and Edit2 is laid over that gap. With the label at x 8
// and the field covering 84 to 114, "Group every" may be at most 76 pixels wide, and the words
// with their blanks must be more than 106.
TEST_F(OptionsTest, GroupSizeFieldCoversTheBlanksOfItsLabel) {
  // The line must read "Group every", the field, "bases", with no letters hidden.
  auto* label = Child<QLabel>(*options, "Label2");
  const QFontMetrics metrics(label->font());
  const QRect field = edit("Edit2")->geometry();
  const int wordsEnd = label->x() + metrics.horizontalAdvance(QStringLiteral("Group every"));
  const int basesStart =
      label->x() + metrics.horizontalAdvance(QStringLiteral("Group every           "));
  EXPECT_LE(wordsEnd, field.left());
  EXPECT_GT(basesStart, field.right());
  // The field lies over the label, not under it.
  const QWidget* top = edit("Edit2")->parentWidget()->childAt(field.center());
  EXPECT_TRUE(top == edit("Edit2") || edit("Edit2")->isAncestorOf(top));
}

TEST_F(OptionsTest, TabsAreFixedSizeAndNamedInOrder) {
  QTabWidget* control = pages();
  ASSERT_EQ(control->count(), 2);
  EXPECT_EQ(control->widget(0)->objectName(), "TabSheet1");
  EXPECT_EQ(control->widget(1)->objectName(), "TabSheet2");
  EXPECT_EQ(control->tabText(0), "Seq. speller");
  EXPECT_EQ(control->tabText(1), "Thermodynamic param.");
  options->show();
  for (int i = 0; i < control->count(); ++i) {
    EXPECT_EQ(control->tabBar()->tabRect(i).size(), QSize(120, 20)) << "tab " << i;
    // The whole caption fits inside the tab, within the style's margins.
    const int margin = control->tabBar()->style()->pixelMetric(QStyle::PM_TabBarTabHSpace);
    // With the width fixed at 120, a caption has 120 less the style's horizontal space before it
    // would be cut.
    EXPECT_LE(
        QFontMetrics(control->tabBar()->font()).horizontalAdvance(control->tabText(i)) + margin,
        120)
        << control->tabText(i);
  }
  options->hide();
}

// A fresh dialog opens on TabSheet2, so these controls are on the page in front. If they are not
// visible, it is because they are hidden themselves and not because another tab covers them.
TEST_F(OptionsTest, ThermodynamicPageShowsNothing) {
  options->show();
  for (const char* name : {"RadioGroup1", "RadioButton1", "RadioButton2"}) {
    EXPECT_FALSE(widget(name)->isVisible()) << name;
  }
  for (QWidget* child : widget("TabSheet2")->findChildren<QWidget*>()) {
    EXPECT_FALSE(child->isVisible()) << child->objectName();
  }
  options->hide();
}

TEST_F(OptionsTest, TabOrderRunsThroughTheThreeFields) {
  const char* order[] = {"Edit1", "Edit2", "Edit3"};
  for (int i = 0; i + 1 < 3; ++i) {
    // The focus chain also holds widgets that take no focus, such as labels. They are passed over,
    // so what is compared is the next control that can have it.
    QWidget* next = widget(order[i])->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next->objectName(), order[i + 1]);
  }
}

// The starting page applies to the first showing alone; later ones keep the page last selected.
// The two reopenings follow the two ways of closing, close box and OK, and each leaves a different
// page, so a dialog that went back to a fixed page would fail one of them.
TEST_F(OptionsTest, OpensFirstOnThermodynamicPageThenOnTheLastPageShown) {
  OpenActive(*options);
  EXPECT_EQ(shownPage(), "TabSheet2");
  showPage("TabSheet1");
  EXPECT_EQ(shownPage(), "TabSheet1");
  options->close();  // the close box
  ASSERT_FALSE(options->isVisible());

  OpenActive(*options);
  EXPECT_EQ(shownPage(), "TabSheet1");
  showPage("TabSheet2");
  Child<QPushButton>(*options, "Button1")->click();
  ASSERT_FALSE(options->isVisible());

  OpenActive(*options);
  EXPECT_EQ(shownPage(), "TabSheet2");
  options->close();
}

enum class Closing { OkButton, CloseBox, EnterKey, EscapeKey };

struct ClosingRow {
  const char* name;
  Closing how;
  int result;
};

// Rejecting does not undo anything here: Esc and the close box differ from OK and Enter in
// result(), not in the texts kept.
TEST_F(OptionsTest, EveryWayOfClosingKeepsWhatWasTyped) {
  const ClosingRow rows[] = {
      {"OK button", Closing::OkButton, QDialog::Accepted},
      {"close box", Closing::CloseBox, QDialog::Rejected},
      {"Enter", Closing::EnterKey, QDialog::Accepted},
      {"Esc", Closing::EscapeKey, QDialog::Rejected},
  };
  // Numbers the texts so that a value left from an earlier row cannot match. In round 2 the fields
  // get "12x2", " 2" and "-2ms".
  int round = 0;
  for (const ClosingRow& row : rows) {
    SCOPED_TRACE(row.name);
    OpenActive(*options);
    showPage("TabSheet1");
    // Not numbers: the dialog checks nothing.
    const QString typed[] = {QStringLiteral("12x%1").arg(round), QStringLiteral(" %1").arg(round),
                             QStringLiteral("-%1ms").arg(round)};
    const char* names[] = {"Edit1", "Edit2", "Edit3"};
    for (int i = 0; i < 3; ++i) {
      edit(names[i])->setFocus();
      // The typed text replaces the selection; without it, it would be added to what the previous
      // row left.
      edit(names[i])->selectAll();
      QTest::keyClicks(edit(names[i]), typed[i]);
    }
    switch (row.how) {
      case Closing::OkButton:
        Child<QPushButton>(*options, "Button1")->click();
        break;
      case Closing::CloseBox:
        options->close();
        break;
      case Closing::EnterKey:
        PressKey(Qt::Key_Return);
        break;
      case Closing::EscapeKey:
        PressKey(Qt::Key_Escape);
        break;
    }
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(options->result(), row.result);
    // The typed texts are plain ASCII, whose bytes are the same in UTF-8 and Windows-1252, so
    // toStdString() can be compared directly.
    EXPECT_EQ(options->edit1Text(), typed[0].toStdString());
    EXPECT_EQ(options->edit2Text(), typed[1].toStdString());
    EXPECT_EQ(options->edit3Text(), typed[2].toStdString());
    OpenActive(*options);
    EXPECT_EQ(edit("Edit1")->text(), typed[0]) << "still there when shown again";
    // Leaves the dialog closed, so the next row can open it again.
    options->close();
    ++round;
  }
}

// The queued call runs inside exec()'s event loop, so it also shows that a setter works while the
// dialog is open and that its text outlives the closing.
TEST_F(OptionsTest, ExecReturnsWhenOkIsPressed) {
  QTimer::singleShot(0, options, [this] {
    options->setEdit2Text("7");
    Child<QPushButton>(*options, "Button1")->click();
  });
  EXPECT_EQ(options->exec(), QDialog::Accepted);
  EXPECT_FALSE(options->isVisible());
  EXPECT_EQ(options->edit2Text(), "7");
}

struct Cp1252Row {
  const char* name;
  // What the dialog's setter takes or its getter returns, in Windows-1252; shown is the same text
  // in Unicode.
  std::string bytes;
  QString shown;
};

// Each row goes in as bytes, must appear as the right characters, and must come back as the same
// bytes. 0x80 tells the code page from Latin-1: it has to become the euro sign, U+20AC, and not
// U+0080. The longest row checks that 25 characters pass without being cut.
TEST_F(OptionsTest, FieldsTakeAndGiveWindows1252Bytes) {
  const Cp1252Row rows[] = {
      {"plain digits", "1500", QStringLiteral("1500")},
      {"empty", "", QString()},
      {"blanks kept", " 12 ", QStringLiteral(" 12 ")},
      {"micro sign", "\xB5s", QString::fromUtf8("\u00B5s")},
      {"euro in the 0x80 row", "\x80", QString::fromUtf8("\u20AC")},
      {"e acute", "d\xE9lai", QString::fromUtf8("d\u00E9lai")},
      {"equals sign", "a=b", QStringLiteral("a=b")},
      {"25 characters", "1234567890123456789012345", QStringLiteral("1234567890123456789012345")},
  };
  // Ties a field to its own setter and getter through member pointers, so a pair wired to the
  // wrong control would show up.
  struct Field {
    const char* name;
    void (Toptions::*set)(std::string_view);
    std::string (Toptions::*get)() const;
  };
  const Field fields[] = {{"Edit1", &Toptions::setEdit1Text, &Toptions::edit1Text},
                          {"Edit2", &Toptions::setEdit2Text, &Toptions::edit2Text},
                          {"Edit3", &Toptions::setEdit3Text, &Toptions::edit3Text}};
  for (const Field& field : fields) {
    for (const Cp1252Row& row : rows) {
      SCOPED_TRACE(std::string(field.name) + ": " + row.name);
      (options->*field.set)(row.bytes);
      // For the empty row shown is a null QString, which compares equal to an empty one.
      EXPECT_EQ(edit(field.name)->text(), row.shown);
      EXPECT_EQ((options->*field.get)(), row.bytes);
    }
  }
}

TEST_F(OptionsTest, TypedCharactersReadBackInWindows1252) {
  // The last row cannot survive the trip: U+2713 has no Windows-1252 byte and reads back as a
  // question mark. In the euro row the literal is split because a hex escape would otherwise take
  // in the 5 after it.
  const Cp1252Row rows[] = {
      {"euro",
       "\x80"
       "5",
       QString::fromUtf8("\u20AC"
                         "5")},
      {"degree", "\xB0", QString::fromUtf8("\u00B0")},
      {"outside the code page", "?1",
       QString::fromUtf8("\u2713"
                         "1")},
  };
  for (const Cp1252Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Key events insert at the cursor, so the previous row's text has to go first.
    edit("Edit1")->clear();
    // QTest types ASCII only, so each character goes as its own key event.
    for (QChar c : row.shown) {
      // The field inserts the event's text, so the key code can stay unknown.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit("Edit1"), &press);
    }
    // The field keeps the character as typed; the replacement happens when the getter converts to
    // bytes.
    EXPECT_EQ(edit("Edit1")->text(), row.shown);
    EXPECT_EQ(options->edit1Text(), row.bytes);
  }
}

}  // namespace
}  // namespace velorn::testing
