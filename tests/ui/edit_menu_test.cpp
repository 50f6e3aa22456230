// Edit > Copy, Cut and Paste, by their keys and their menu items.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "window_fixture.h"

namespace velorn::testing {
namespace {

// Drives the window's copy, cut and paste through Ctrl keys and named actions, then compares the
// clipboard and the fields with what should have changed. Input goes in through the inherited
// fixture's form, and results come back through the application-wide clipboard, so a test puts
// known text there before checking a paste or a key that must do nothing.
class EditMenuTest : public WindowTest {
 protected:
  QAction& action(const char* name) { return *form->findChild<QAction*>(name); }
  QString clipboard() { return QApplication::clipboard()->text(); }
  void setClipboard(const QString& text) { QApplication::clipboard()->setText(text); }
};

TEST_F(EditMenuTest, CopyLeavesTheLastSelectionOnTheClipboard) {
  // The sequence is its own reverse complement, so rev shows AACGTT; upper case tells text taken
  // from rev apart from text taken from seq.
  type(edit("seq"), "aacgtt");
  edit("seq").setSelection(0, 2);
  edit("rev").setSelection(0, 3);
  pressCtrl(edit("seq"), Qt::Key_C);  // the menu's copy, not the field's own
  EXPECT_EQ("AAC", clipboard());
  EXPECT_EQ("aa", edit("seq").selectedText()) << "selections outlive the focus";
}

TEST_F(EditMenuTest, SelectionsSurviveTheFocusMovingOn) {
  type(edit("seq"), "aacgtt");
  edit("rev").setFocus();
  edit("rev").setSelection(1, 2);
  edit("name").setFocus();
  pressCtrl(edit("name"), Qt::Key_C);
  EXPECT_EQ("AC", clipboard());
}

TEST_F(EditMenuTest, PasteGoesOnlyIntoTheFocusedSequenceField) {
  setClipboard("gg");
  for (const char* other : {"name", "sel", "gcgchecksum"}) {
    // The earlier text is the reference because these fields need not start empty.
    const QString before = text(other);
    pressCtrl(edit(other), Qt::Key_V);
    EXPECT_EQ(before, text(other)) << other;
  }
  EXPECT_EQ("", text("seq"));
  pressCtrl(edit("seq"), Qt::Key_V);
  EXPECT_EQ("gg", text("seq"));
  EXPECT_EQ("2", text("len")) << "a paste is analysed as typing is";

  edit("name").setFocus();
  action("Paste1").trigger();
  EXPECT_EQ("", text("name"));
}

TEST_F(EditMenuTest, CutAnalysesTheShorterSequenceAtOnce) {
  type(edit("seq"), "aacgtt");
  // The arguments are start and length: four characters from index 2 are cgtt, which leaves aa,
  // whose reverse complement is TT.
  edit("seq").setSelection(2, 4);
  pressCtrl(edit("seq"), Qt::Key_X);
  EXPECT_EQ("cgtt", clipboard());
  EXPECT_EQ("aa", text("seq"));
  EXPECT_EQ("2", text("len"));
  EXPECT_EQ("TT", text("rev"));
}

TEST_F(EditMenuTest, CutOnlyCopiesFromTheReadOnlyFields) {
  type(edit("seq"), "aacgtt");
  edit("rev").setSelection(0, 3);
  pressCtrl(edit("rev"), Qt::Key_X);
  EXPECT_EQ("AAC", clipboard());
  EXPECT_EQ("AACGTT", text("rev"));
}

TEST_F(EditMenuTest, ProbePageWorksOnTheMemoOnly) {
  type(edit("seq"), "aacgtt");
  // This selection stays behind on the first page; a copy that still used it would give aac.
  edit("seq").setSelection(0, 3);
  showPage(1);
  type(memo("Memo1"), "GGGCCC");
  memo("Memo1").selectAll();
  pressCtrl(memo("Memo1"), Qt::Key_C);
  EXPECT_EQ("GGGCCC", clipboard());

  QTextCursor cursor = memo("Memo1").textCursor();
  // Anchor 0 and position 3 select GGG. Cutting it leaves CCC, and pasting AAAA later makes 3 + 4
  // = 7.
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  memo("Memo1").setTextCursor(cursor);
  pressCtrl(memo("Memo1"), Qt::Key_X);
  EXPECT_EQ("GGG", clipboard());
  EXPECT_EQ("3", text("len_long"));

  setClipboard("AAAA");
  pressCtrl(edit("fa"), Qt::Key_V);
  EXPECT_EQ("", text("fa"));
  pressCtrl(memo("Memo1"), Qt::Key_V);
  EXPECT_EQ("7", text("len_long"));
}

TEST_F(EditMenuTest, OnTheRevCompPageTheKeysDoNothing) {
  showPage(2);
  for (const char* item : {"Copy1", "Cut1", "Paste1"}) EXPECT_FALSE(action(item).isEnabled());
  EXPECT_TRUE(action("Options1").isEnabled());

  type(memo("input"), "ACGT");
  memo("input").selectAll();
  // TT differs from the selected ACGT, so a working copy or cut would change the clipboard and a
  // working paste would change the memo.
  setClipboard("TT");
  pressCtrl(memo("input"), Qt::Key_C);
  EXPECT_EQ("TT", clipboard());
  pressCtrl(memo("input"), Qt::Key_X);
  pressCtrl(memo("input"), Qt::Key_V);
  EXPECT_EQ("ACGT", memo("input").toPlainText());
  EXPECT_EQ("TT", clipboard());

  showPage(1);
  for (const char* item : {"Copy1", "Cut1", "Paste1"}) EXPECT_TRUE(action(item).isEnabled());
  // Going back disables the items again, so the next check shows that page 0 enables them itself.
  showPage(2);
  showPage(0);
  for (const char* item : {"Copy1", "Cut1", "Paste1"}) EXPECT_TRUE(action(item).isEnabled());
}

}  // namespace
}  // namespace velorn::testing
