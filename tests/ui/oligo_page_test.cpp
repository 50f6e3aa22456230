// The Oligo analysis page through its real widgets.

#include <QPushButton>
#include <QTest>

#include "core/melting.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

// Drives the first page of a real window with keystrokes and clicks and compares the texts its
// fields then hold. The expected melting text comes from MeltingText, called with the sequence as
// the page reduces it and both concentrations in mol/l: 50 in sel is 0.05, 250 in amorces is
// 250e-9. Its last argument stands for the flag that Button5 sets and a change of the sequence
// clears. Messages go to the scripted dialogs, whose log shows which runs complained and in what
// order.
class OligoPageTest : public WindowTest {
 protected:
  QString melt() { return text("melt"); }
  // isVisible() also needs every parent to be visible, so this answers for the button alone only
  // while the window is shown on its first page.
  bool tmButtonShown() { return widget<QPushButton>("Button5").isVisible(); }
};

TEST_F(OligoPageTest, StartsWithItsDefaultsAndNothingComputed) {
  EXPECT_EQ("Velorn", form->windowTitle());
  EXPECT_EQ("50", text("sel"));
  EXPECT_EQ("250", text("amorces"));
  for (const char* field :
       {"name", "seq", "seq_iupac", "rev", "mw", "mec", "len", "gc", "gcgchecksum", "melt"}) {
    EXPECT_EQ("", text(field)) << field;
  }
  EXPECT_FALSE(tmButtonShown());
}

TEST_F(OligoPageTest, EveryKeystrokeRecomputesThePage) {
  type(edit("seq"), "ac");
  EXPECT_EQ("AC", text("seq_iupac"));
  EXPECT_EQ("2", text("len"));
  EXPECT_EQ("GT", text("rev"));
  // The keys go on from the text already there, so seq now holds acgt. seq_iupac sets a space
  // after three bases and writes G small, while rev keeps capitals; ACGT is its own reverse
  // complement.
  type(edit("seq"), "gt");
  EXPECT_EQ("ACg T", text("seq_iupac"));
  EXPECT_EQ("748", text("gcgchecksum"));
  EXPECT_EQ("1235.81", text("mw"));
  EXPECT_EQ("43200", text("mec"));
  EXPECT_EQ("4", text("len"));
  EXPECT_EQ("50.0", text("gc"));
  EXPECT_EQ("ACGT", text("rev"));
  EXPECT_EQ(QString::fromStdString(MeltingText("ACGT", 0.05, 250e-9, false)), melt());
  EXPECT_FALSE(melt().isEmpty());
  EXPECT_FALSE(tmButtonShown());
  EXPECT_TRUE(dialogs.log.isEmpty());
}

TEST_F(OligoPageTest, TmDeterminationGivesTheRangeUntilTheSequenceChanges) {
  // The bracket (ag) becomes the one letter R, so the page works on the four letters ACRT. The
  // button shows for this sequence, while plain acgt leaves it hidden.
  type(edit("seq"), "ac(ag)t");
  EXPECT_EQ("ACR T", text("seq_iupac"));
  EXPECT_TRUE(tmButtonShown());
  const QString single = QString::fromStdString(MeltingText("ACRT", 0.05, 250e-9, false));
  EXPECT_EQ(single, melt());

  click("Button5");
  EXPECT_EQ(QString::fromStdString(MeltingText("ACRT", 0.05, 250e-9, true)), melt());
  // Were both texts equal, the checks on the flag below could not tell a range from a single
  // value.
  EXPECT_NE(single, melt());

  retype(edit("sel"), "100");  // the flag survives new concentrations
  EXPECT_EQ(QString::fromStdString(MeltingText("ACRT", 0.1, 250e-9, true)), melt());

  type(edit("seq"), "a");
  EXPECT_EQ(QString::fromStdString(MeltingText("ACRTA", 0.1, 250e-9, false)), melt());
}

TEST_F(OligoPageTest, ASequenceWrittenFromCodeAlsoClearsTheFlag) {
  type(edit("seq"), "ac(ag)t");
  click("Button5");
  // setText sends no key event, so the flag must fall on the text's change, not on a key press.
  edit("seq").setText("acrtn");  // as a document being opened does
  EXPECT_EQ(QString::fromStdString(MeltingText("ACRTN", 0.05, 250e-9, false)), melt());
}

TEST_F(OligoPageTest, DeletingTheSequenceRunsOnceMore) {
  type(edit("seq"), "ac(ag)t");
  retype(edit("seq"), "");
  // After a deletion the figures read zero, unlike the blank fields of a window just opened.
  EXPECT_EQ("", text("seq_iupac"));
  EXPECT_EQ("0", text("len"));
  EXPECT_EQ("0.00", text("mw"));
  EXPECT_EQ("0", text("mec"));
  EXPECT_EQ("0.0", text("gc"));
  EXPECT_EQ("0", text("gcgchecksum"));
  EXPECT_EQ("", melt());
  EXPECT_EQ("", text("rev"));
  EXPECT_FALSE(tmButtonShown());
}

TEST_F(OligoPageTest, AnEmptiedConcentrationRunsNothingUntilTheNextKey) {
  type(edit("seq"), "acgtacgt");
  const QString before = melt();
  retype(edit("sel"), "");
  EXPECT_EQ(before, melt());
  EXPECT_TRUE(dialogs.log.isEmpty());

  type(edit("seq"), "a");  // with sel empty every change of seq complains
  type(edit("seq"), "c");
  EXPECT_EQ(QStringList({"Bad salt concentration!", "Bad salt concentration!"}),
            dialogs.messages());
  EXPECT_EQ("", melt());
  // The length, 8 + 2, is still brought up to date in a run that rejects the salt.
  EXPECT_EQ("10", text("len"));

  // A concentration that is not empty starts a run again, and 0 is refused: the third message.
  type(edit("sel"), "0");
  EXPECT_EQ(3, dialogs.messages().size());
}

TEST_F(OligoPageTest, ADecimalCommaInTheConcentrationsIsNoBadValue) {
  type(edit("seq"), "acgtacgtacgtacgt");
  retype(edit("sel"), "50.5");
  retype(edit("amorces"), "250.5");
  const QString withPoints = melt();
  retype(edit("sel"), "50,5");  // key by key: "50," on the way reads as 50
  retype(edit("amorces"), "250,5");
  EXPECT_EQ(QStringList(), dialogs.messages());
  EXPECT_EQ(withPoints, melt());
}

TEST_F(OligoPageTest, BothBadConcentrationsInOneRunSaltFirst) {
  type(edit("seq"), "acgtacgt");
  retype(edit("sel"), "0");
  // Drops the message that typing 0 into sel has just caused, so the log holds only the run
  // started from amorces.
  dialogs.log.clear();
  retype(edit("amorces"), "0");
  EXPECT_EQ(QStringList({"Bad salt concentration!", "Bad primer concentration!"}),
            dialogs.messages());
}

TEST_F(OligoPageTest, WhileTheMessageIsOpenOnlyTheFirstResultsAreNew) {
  type(edit("seq"), "ac(ag)t");
  // Emptying sel runs nothing, so the results of ACRT stay in place until the next key of seq
  // starts a run that stops at the message.
  retype(edit("sel"), "");
  QStringList seen;
  dialogs.onMessage = [&](const QString&) {
    seen << text("seq_iupac") << text("len") << (tmButtonShown() ? "shown" : "hidden");
  };
  type(edit("seq"), "g");
  // seq_iupac already holds this run's text; len and the button the last run's.
  EXPECT_EQ(QStringList({"ACR Tg", "4", "shown"}), seen);
  EXPECT_EQ("5", text("len"));
}

TEST_F(OligoPageTest, TheNameSetsTheCaption) {
  type(edit("name"), "P1");
  EXPECT_EQ("Velorn 2.21 - P1", form->windowTitle());
  // An emptied name does not bring back the first caption: version and dash stay.
  retype(edit("name"), "");
  EXPECT_EQ("Velorn 2.21 - ", form->windowTitle());
}

TEST_F(OligoPageTest, TabIntoSeqKeepsTheCaretInsteadOfSelecting) {
  edit("seq").setText("acgt");
  edit("seq").setCursorPosition(2);
  edit("name").setFocus();
  QTest::keyClick(&edit("name"), Qt::Key_Tab);  // to Button7
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(&edit("seq"), QApplication::focusWidget());
  // QLineEdit selects its whole text when Tab brings the focus, so no selection here means that
  // seq departs from it.
  EXPECT_FALSE(edit("seq").hasSelectedText());
  QTest::keyClick(&edit("seq"), Qt::Key_Tab);  // the other fields select all on entry
  EXPECT_EQ(&edit("seq_iupac"), QApplication::focusWidget());
  EXPECT_EQ(text("seq_iupac"), edit("seq_iupac").selectedText());
}

}  // namespace
}  // namespace velorn::testing
