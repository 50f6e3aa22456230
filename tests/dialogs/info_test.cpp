/*
 * Tests the help dialog: its window, the layout of its controls, the exact wording and columns of
 * its text, scrolling and the ways to close it. The fixture makes a fresh Tinfo under an Owner for
 * each test and finds the controls by object name. Text tests read the memo's plain text as a list
 * of lines, so they check what is displayed and not just what helpLines() returns. Tests that send
 * keys first open the dialog and wait until it is active, because keys go to the widget with the
 * focus.
 */
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <vector>

#include "dialog_test_util.h"
#include "dialogs/u_info.h"

namespace velorn::testing {
namespace {

const QColor kTealColour(0, 128, 128);

// The help text down to the IUPAC table's last row, as the user must see it.
const std::vector<QString> kExpectedHead = {
    "Velorn v.2.22    Aug 11, 1999",
    "",
    " ",
    "",
    "",
    "Introduction",
    "",
    "This program can be used to calculate melting ",
    "temperatures of oligonucleotide or longer sequences ",
    "(first and second pages).",
    "Velorn can also convert and complement plain text ",
    "sequences (third page).",
    "",
    "",
    "How to use this program",
    "",
    "Oligo analysis page",
    "-------------------",
    "Write the 5'-3' oligonucleotide sequence in the ",
    "seq window (up to 50 bases) then the program ",
    "calculates according to the nearest ",
    "neightboors formula (1,2) the oligonucleotide's Tm",
    "",
    "You can indicate degenerations between parenthesis ",
    "or according to the IUPAC recommandations (see ",
    "above). In this case, you must clic on the \"Tm ",
    "determination\" button to calculate the minimal and ",
    "maximal Tm of the ",
    "degenerated oligonucleotide.",
    "",
    "If you have a sound card, Velorn can read you the ",
    "sequence.",
    "For this, simply push the \"Read\" button.",
    "",
    "You can save oligonucleotide or export results to a file.",
    "",
    "Seq. analysis page",
    "------------------",
    "",
    "Write the sequence in the main window. The program",
    "calculate in real-time hybridization parameters.",
    "",
    "You can save sequences or export result to a file.",
    "",
    "RevComp page",
    "-----------",
    "",
    "Write in the seq window the sequence to revert and ",
    "complement then push the \"revert-complement\" button.",
    "",
    "",
    "IUPAC recommandations for the representation of ",
    "oligonucleotide sequences:",
    "",
    "Symbol       Meaning",
    "------       -------",
    "  A          Adenine",
    "  G          Guanine",
    "  C          Cytosine",
    "  T          Thymine",
    "  Y          pYrimidine   (C or T)",
    "  R          puRine       (A or G)",
    "  W          \"Weak\"       (A or T)",
    "  S          \"Strong\"     (C or G)",
    "  K          \"Keto\"       (T or G)",
    "  M          aMino        (C or A)",
    "  B          not A        (C or G or T)",
    "  D          not C        (A or G or T)",
    "  H          not G        (A or C or T)",
    "  V          not T        (A or C or G)",
    "  N          unknown      (A or C or G or T)",
    "",
    "",
    "REFERENCES:",
    "",
};

class InfoTest : public ::testing::Test {
 protected:
  // Must stay above info, whose initialiser takes its address. Being the parent, it also deletes
  // the dialog at the end of the test.
  Owner owner;
  Tinfo* info = new Tinfo(&owner.widget);
  QPlainTextEdit* memo() const { return Child<QPlainTextEdit>(*info, "memo_info"); }
  QPushButton* ok() const { return Child<QPushButton>(*info, "Button1"); }
  // split() keeps empty parts, so blank lines hold their place and indexes match the displayed
  // lines.
  QStringList shownLines() const { return memo()->toPlainText().split(QLatin1Char('\n')); }
};

TEST_F(InfoTest, WindowIsAFixedTealDialogWithoutCloseBox) {
  EXPECT_EQ(info->objectName(), "info");
  EXPECT_EQ(info->windowTitle(), "Velorn - Informations");
  EXPECT_EQ(info->size(), QSize(513, 401));
  // Equal minimum and maximum sizes are what stops the user from resizing the window.
  EXPECT_EQ(info->minimumSize(), info->maximumSize());
  const Qt::WindowFlags flags = info->windowFlags();
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "only the hints given are shown";
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);
  EXPECT_FALSE(info->isVisible());
  // Below the text, beside the button.
  EXPECT_EQ(PixelAt(*info, {10, 390}), kTealColour);
}

TEST_F(InfoTest, ControlsSitWhereTheFormPutsThem) {
  EXPECT_EQ(memo()->geometry(), QRect(0, 0, 513, 361));
  EXPECT_EQ(ok()->geometry(), QRect(204, 376, 93, 17));
  EXPECT_EQ(ok()->text(), "OK");
  EXPECT_EQ(ok()->font().pixelSize(), 11);
  // Both sides are resolved, so the check still holds where another font stands in for Arial.
  EXPECT_EQ(ResolvedFamily(ok()->font()), ResolvedFamily(QFont(QStringLiteral("Arial"))));
}

TEST_F(InfoTest, TextFieldIsFlatTealCourierWithAVerticalBarOnly) {
  QPlainTextEdit* field = memo();
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_EQ(field->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(field->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(field->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(field->font().pixelSize(), 13);
  EXPECT_EQ(ResolvedFamily(field->font()), ResolvedFamily(QFont(QStringLiteral("Courier New"))));
  // QFontInfo describes the font really used, not the one asked for. The help text's tables line
  // up by blanks, which works only with a fixed pitch.
  EXPECT_TRUE(QFontInfo(field->font()).fixedPitch());
  EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::black));
  // Right of the short first line, left of the scroll bar.
  EXPECT_EQ(PixelAt(*info, {420, 6}), kTealColour);
}

TEST_F(InfoTest, HelpTextReadsLineByLine) {
  const QStringList lines = shownLines();
  // Stops here if the text is too short, since the loop indexes lines by the expected head.
  ASSERT_GE(lines.size(), static_cast<qsizetype>(kExpectedHead.size()));
  for (std::size_t i = 0; i < kExpectedHead.size(); ++i) {
    // The match is exact, so blanks at the end of a line count as well.
    EXPECT_EQ(lines[static_cast<qsizetype>(i)], kExpectedHead[i]) << "line " << i + 1;
  }
  // Covers the lines after the expected head too, namely the references.
  EXPECT_EQ(lines, Tinfo::helpLines());
}

TEST_F(InfoTest, IupacRowsKeepTheirColumns) {
  const QStringList lines = shownLines();
  // indexOf() gives -1 when the rule is missing, which makes first 0 and trips the assertion
  // below. Otherwise first is the row for A.
  const qsizetype first = lines.indexOf(QStringLiteral("------       -------")) + 1;
  ASSERT_GT(first, 0);
  // In the order of the table's rows: the four plain bases, then the eleven symbols that stand for
  // several bases.
  const char symbols[] = "AGCTYRWSKMBDHVN";
  for (int i = 0; i < 15; ++i) {
    const QString& line = lines[first + i];
    SCOPED_TRACE(line.toStdString());
    EXPECT_EQ(line.left(2), "  ");
    EXPECT_EQ(line[2], QLatin1Char(symbols[i])) << "symbol in column 3";
    // Traced on the Y row: the symbol is at index 2, ten blanks fill 3 to 12, "pYrimidine" takes
    // 13 to 22, blanks follow to 25 and the bracket opens at 26.
    EXPECT_EQ(line.mid(3, 10), QString(10, QLatin1Char(' ')));
    EXPECT_NE(line[13], QLatin1Char(' ')) << "meaning from column 14";
    // Rows 0 to 3 are A, G, C and T, which have no third column and so must end with their
    // meaning.
    if (i < 4) {
      EXPECT_FALSE(line.contains(QLatin1Char('('))) << "a plain base lists no bases";
      EXPECT_FALSE(line.endsWith(QLatin1Char(' ')));
    } else {
      EXPECT_EQ(line[26], QLatin1Char('(')) << "bases from column 27";
      EXPECT_EQ(line[25], QLatin1Char(' ')) << "a blank before the bases";
    }
  }
}

TEST_F(InfoTest, ReferencesAreNumberedShortLinesAndEndTheText) {
  const QStringList lines = shownLines();
  const qsizetype start = lines.indexOf(QStringLiteral("REFERENCES:"));
  ASSERT_GT(start, 0);
  ASSERT_EQ(lines[start + 1], "");
  // Skips the heading and the empty line under it, leaving the references up to the end of the
  // text.
  const QStringList references = lines.mid(start + 2);
  ASSERT_FALSE(references.isEmpty());
  EXPECT_FALSE(references.back().isEmpty()) << "the last reference line ends the text";

  // Split at the single empty lines between references.
  std::vector<QString> joined(1);
  // Joins the lines of each reference into one string. An empty line starts the next entry, so
  // three references need exactly two empty lines; a second empty line in a row would find the
  // last entry still empty and fail.
  for (const QString& line : references) {
    EXPECT_LT(line.size(), 55) << line;
    if (line.isEmpty()) {
      EXPECT_FALSE(joined.back().isEmpty()) << "one empty line between references";
      joined.emplace_back();
    } else {
      // The trimmed line plus one blank lets a phrase that is broken over two lines be found as a
      // whole.
      joined.back() += line.trimmed() + QLatin1Char(' ');
    }
  }
  struct Reference {
    const char* number;
    const char* mustHold[3];
  };
  const Reference expected[] = {
      {"1)", {"Rychlik", "(1990)", "Nucleic Acids Research 18, 21:6409-6412"}},
      {"2)", {"Breslauer", "(1986)", "83:3746-3750"}},
      {"3)", {"Meinkoth", "(1984)", "138:267-284"}},
  };
  // Has to hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(joined.size(), std::size(expected));
  for (std::size_t i = 0; i < joined.size(); ++i) {
    SCOPED_TRACE(joined[i].toStdString());
    EXPECT_TRUE(joined[i].startsWith(QLatin1String(expected[i].number)));
    for (const char* part : expected[i].mustHold) {
      EXPECT_TRUE(joined[i].contains(QLatin1String(part))) << part;
    }
  }
}

// Tries typing, deleting and pasting on the focused memo, then compares the whole text with the
// copy taken beforehand.
TEST_F(InfoTest, TextCannotBeEdited) {
  const QString before = memo()->toPlainText();
  OpenActive(*info);
  memo()->setFocus();
  QTest::keyClicks(memo(), QStringLiteral("ACGT"));
  for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) QTest::keyClick(memo(), key);
  QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo()->toPlainText(), before);
  ok()->click();
}

TEST_F(InfoTest, ScrollsVerticallyAndKeepsItsPlaceBetweenShowings) {
  OpenActive(*info);
  QScrollBar* bar = memo()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the text is longer than the field";
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(memo()->horizontalScrollBar()->maximum(), 0) << "no line is wider than the field";
  // Halfway differs from both ends, so a jump to the top or the bottom on reopening would be
  // noticed.
  bar->setValue(bar->maximum() / 2);
  const int place = bar->value();
  // Closing hides the dialog without deleting it, so the same memo is there for the second
  // showing.
  ok()->click();
  ASSERT_FALSE(info->isVisible());
  OpenActive(*info);
  EXPECT_EQ(memo()->verticalScrollBar()->value(), place);
  ok()->click();
}

struct KeyRow {
  const char* name;
  Qt::Key key;
  int result;
};

// The same dialog is reopened for each row, and result() tells accepting from rejecting. The
// button is tried last, through exec(), to cover the blocking way of showing it as well.
TEST_F(InfoTest, ClosesWithItsButtonEnterOrEsc) {
  const KeyRow rows[] = {
      {"Enter", Qt::Key_Return, QDialog::Accepted},
      {"keypad Enter", Qt::Key_Enter, QDialog::Accepted},
      {"Esc", Qt::Key_Escape, QDialog::Rejected},
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    OpenActive(*info);
    PressKey(row.key);
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(info->result(), row.result);
  }
  // exec() does not return until the dialog closes, so the click is queued first and runs once
  // exec() starts handling events.
  QTimer::singleShot(0, info, [this] { ok()->click(); });
  EXPECT_EQ(info->exec(), QDialog::Accepted);
  EXPECT_FALSE(info->isVisible());
}

}  // namespace
}  // namespace velorn::testing
