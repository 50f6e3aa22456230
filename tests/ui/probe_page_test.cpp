// The Probe analysis page: its analysis and the chains of nested changes.

#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QTest>

#include "window_fixture.h"

namespace velorn::testing {
namespace {

// Runs each test on page 1 of the window, which the base SetUp must build before showPage can
// switch it. paste goes through the clipboard and Ctrl+V, so it inserts at the cursor like a
// user's paste and does not clear Memo1 first. results() joins four output fields into one string,
// so one comparison covers them all.
class ProbePageTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    showPage(1);
  }
  void paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    pressCtrl(memo("Memo1"), Qt::Key_V);
  }
  QString results() {
    return QStringLiteral("len=%1 gc=%2 tm=%3 sum=%4")
        .arg(text("len_long"), text("gc_long"), text("melt_long"), text("gcgchecksum_long"));
  }
};

// Both probes have 60 letters. ACGT repeated 15 times holds 30 G or C, shown as 50.0; GGA repeated
// 20 times holds 40, so 66.666... is shown rounded as 66.7.
const QString kAcgt60 = QString("ACGT").repeated(15);
const QString kGga60 = QString("GGA").repeated(20);

TEST_F(ProbePageTest, StartsInSscModeWithNothingComputed) {
  EXPECT_TRUE(widget<QRadioButton>("rb_ssc").isChecked());
  EXPECT_FALSE(widget<QRadioButton>("rb_salt").isChecked());
  EXPECT_EQ("1", text("ssc"));
  EXPECT_EQ("0.195", text("salt_long"));
  EXPECT_TRUE(edit("ssc").isEnabled());
  EXPECT_FALSE(edit("salt_long").isEnabled());
  EXPECT_EQ("len= gc= tm= sum=", results());
}

TEST_F(ProbePageTest, PastedProbeThenFormamide) {
  paste(kAcgt60);
  EXPECT_EQ("60", text("len_long"));
  EXPECT_EQ("50.0", text("gc_long"));
  EXPECT_EQ("81.88", text("melt_long"));
  EXPECT_FALSE(text("gcgchecksum_long").isEmpty());
  type(edit("fa"), "50");
  // 50 % formamide takes 30.00 off the 81.88 above, which is 0.6 for each percent.
  EXPECT_EQ("51.88", text("melt_long"));
}

TEST_F(ProbePageTest, ADecimalCommaReadsAsThePoint) {
  paste(kAcgt60);
  type(edit("fa"), "50.5");
  const QString withPoint = text("melt_long");
  retype(edit("fa"), "50,5");
  EXPECT_EQ(withPoint, text("melt_long"));
  // Equality alone would also hold if both spellings were read as 0, since both would then give
  // 81.88.
  EXPECT_NE("81.88", withPoint) << "50.5 % formamide, not 0 %";
}

TEST_F(ProbePageTest, TheSameLettersOverLinesGiveTheSameResults) {
  paste(kAcgt60);
  const QString oneLine = results();
  // A paste inserts into the text already there, so without this the memo would hold 120 letters.
  // The new text is 5 lines of 12, again 60 letters, and the line ends must not count.
  memo("Memo1").clear();
  paste(QString("ACGTACGTACGT\r\n").repeated(5));
  EXPECT_EQ(oneLine, results());
}

TEST_F(ProbePageTest, SscModeWritesTheSaltEquivalent) {
  paste(kAcgt60);
  retype(edit("ssc"), "2");
  // One SSC unit stands for 0.195 of salt, so 2 gives 0.390. An empty field counts as 0, and the
  // melting temperature then shows 0.00.
  EXPECT_EQ("0.390", text("salt_long"));
  EXPECT_EQ("86.88", text("melt_long"));
  retype(edit("ssc"), "");
  EXPECT_EQ("0.000", text("salt_long"));
  EXPECT_EQ("0.00", text("melt_long"));
}

TEST_F(ProbePageTest, SaltModeWritesTheSscEquivalentWithThreeDecimals) {
  paste(kAcgt60);
  QTest::mouseClick(&widget<QRadioButton>("rb_salt"), Qt::LeftButton);
  EXPECT_FALSE(edit("ssc").isEnabled());
  EXPECT_TRUE(edit("salt_long").isEnabled());
  // Switching the mode only swaps which field can be edited; the values stay until one is typed.
  EXPECT_EQ("1", text("ssc"));
  EXPECT_EQ("0.195", text("salt_long"));
  EXPECT_EQ("81.88", text("melt_long"));

  struct Row {
    const char* salt;
    const char* ssc;
    const char* tm;
  };
  // The SSC value is the salt divided by 0.195: 0.39 gives 2.000 and 1 gives 5.128. 0.00009 gives
  // about 0.0005, which three decimals show as 0.000.
  for (const Row& row : {Row{"0.39", "2.000", "86.88"}, Row{"1", "5.128", "93.67"},
                         Row{"0.00009", "0.000", "0.00"}}) {
    retype(edit("salt_long"), row.salt);
    EXPECT_EQ(row.ssc, text("ssc")) << row.salt;
    EXPECT_EQ(row.tm, text("melt_long")) << row.salt;
  }

  QTest::mouseClick(&widget<QRadioButton>("rb_ssc"), Qt::LeftButton);
  EXPECT_TRUE(edit("ssc").isEnabled());
  EXPECT_FALSE(edit("salt_long").isEnabled());
  EXPECT_FALSE(widget<QRadioButton>("rb_salt").isChecked());
  EXPECT_EQ("0.000", text("ssc"));
  // Going back to SSC mode does not recompute the salt from the SSC field, or 0.000 would have
  // replaced this text.
  EXPECT_EQ("0.00009", text("salt_long"));
}

TEST_F(ProbePageTest, TypedLengthAndGcGiveATmWithoutASequence) {
  type(edit("gc_long"), "50");
  EXPECT_EQ("0.00", text("melt_long"));  // the length is still 0
  type(edit("len_long"), "500");
  EXPECT_EQ("89.21", text("melt_long"));
  EXPECT_EQ("", memo("Memo1").toPlainText());
  EXPECT_EQ("", text("gcgchecksum_long"));

  paste(kAcgt60);  // the next analysis overwrites both
  EXPECT_EQ("len=60 gc=50.0 tm=81.88", results().section(' ', 0, 2));
}

TEST_F(ProbePageTest, TheRoundedGcIsUsedOnlyWhenItsTextChanges) {
  paste(kGga60);
  EXPECT_EQ("66.7", text("gc_long"));
  // Filling gc_long changes its text, and that nested change recomputes the temperature from the
  // rounded 66.7, giving 88.73. The added space starts a new analysis whose gc text is again 66.7,
  // so no nested change follows and the value from the unrounded 66.666... stays, 88.71.
  EXPECT_EQ("88.73", text("melt_long"));
  memo("Memo1").moveCursor(QTextCursor::End);
  QTest::keyClick(&memo("Memo1"), Qt::Key_Space);
  EXPECT_EQ("66.7", text("gc_long"));
  EXPECT_EQ("60", text("len_long"));
  EXPECT_EQ("88.71", text("melt_long"));
}

TEST_F(ProbePageTest, EmptyingTheMemo) {
  paste(kAcgt60);
  memo("Memo1").selectAll();
  QTest::keyClick(&memo("Memo1"), Qt::Key_Delete);
  // An emptied memo is still analysed, so the fields show zeros, unlike the blank fields at
  // start-up.
  EXPECT_EQ("len=0 gc=0.0 tm=0.00 sum=0", results());
}

TEST_F(ProbePageTest, TheProbeNameLeavesTheCaptionAlone) {
  type(edit("name_long"), "probe");
  EXPECT_EQ("Velorn", form->windowTitle());
}

}  // namespace
}  // namespace velorn::testing
