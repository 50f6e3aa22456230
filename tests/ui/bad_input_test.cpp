// Megabytes pasted or loaded: refused whole, with a message, and every field
// keeps what it held.

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <fstream>

#include "temp_dir.h"
#include "ui/sequence_memo.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

// 5 × 2097152 = 10485760 characters, beyond the limits of both kinds of field.
const QString kTenMegabytes = QString("ACGTN").repeated(2 * 1024 * 1024);
const QString kEditRefused =
    QStringLiteral("The text is too long: a field holds at most 65535 characters.");
const QString kMemoRefused =
    QStringLiteral("The text is too long: a field holds at most 1048576 characters.");

using BadInputTest = WindowTest;

TEST_F(BadInputTest, TenMegabytesPastedByTheEditMenuAreRefused) {
  type(edit("seq"), "acgt");
  QApplication::clipboard()->setText(kTenMegabytes);
  pressCtrl(edit("seq"), Qt::Key_V);
  EXPECT_EQ("acgt", text("seq"));
  EXPECT_EQ("4", text("len"));

  showPage(1);
  type(memo("Memo1"), "GGCC");
  pressCtrl(memo("Memo1"), Qt::Key_V);
  EXPECT_EQ("GGCC", memo("Memo1").toPlainText());
  EXPECT_EQ("4", text("len_long"));

  showPage(2);
  type(memo("input"), "AACG");
  click("Button4");
  EXPECT_EQ("AACG", memo("input").toPlainText());
  // One message for each refused paste, in order: the one-line field's limit, then the memo's
  // twice.
  EXPECT_EQ(QStringList({kEditRefused, kMemoRefused, kMemoRefused}), dialogs.messages());
}

TEST_F(BadInputTest, EveryOneLineFieldRefusesOneCharacterTooManyHoweverItComes) {
  QApplication::clipboard()->setText(QString(kMaxEditLength, u'A'));
  edit("name").paste();
  EXPECT_EQ(kMaxEditLength, text("name").size()) << "the limit itself fits";
  // Emptied again, so that the loop's oversized paste is refused for its own length.
  edit("name").clear();
  QApplication::clipboard()->setText(QString(kMaxEditLength + 1, u'A'));
  for (const char* name : {"name", "seq", "sel", "amorces", "gcgchecksum", "name_long", "len_long",
                           "fa", "ssc", "gc_long", "gcgchecksum_long"}) {
    QLineEdit& field = edit(name);
    // Compared with what the field held before, so the check does not depend on a field starting
    // out empty.
    const QString before = field.text();
    field.paste();  // as the field's own context menu or a middle click pastes
    EXPECT_EQ(before, field.text()) << name;
  }
  // One message for each of the 11 names above; a refusal of the first paste, at the limit itself,
  // would make it 12.
  EXPECT_EQ(11, dialogs.messages().count(kEditRefused));
}

TEST_F(BadInputTest, AMemoTakesTextUpToItsLimit) {
  showPage(2);
  const QString line = QString("ACGT").repeated(15) + u'\n';
  // Whole lines only: a line is 61 characters, so 1048576 / 61 gives 17189 lines or 1048529
  // characters. The 47 left over cannot take another line.
  const QString atLimit = line.repeated(SequenceMemo::kMaxLength / line.size());
  QApplication::clipboard()->setText(atLimit);
  click("Button4");
  EXPECT_EQ(atLimit.size(), memo("input").toPlainText().size());
  QApplication::clipboard()->setText(line);
  click("Button4");  // one more line is too many
  EXPECT_EQ(atLimit.size(), memo("input").toPlainText().size());
  EXPECT_EQ(QStringList({kMemoRefused}), dialogs.messages());
}

TEST_F(BadInputTest, ATooLargeFileIsReportedAndChangesNothing) {
  TempDir dir;
  const auto file = dir / "genome.txt";
  {
    // 200000 lines of 12 bytes make 2400000, and the bases alone make 2000000, so the file is too
    // large however line ends are counted. The block closes the stream, which flushes it before
    // the window reads the file.
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 200000; ++i) out << "ACGTACGTAC\r\n";
  }
  showPage(2);
  type(memo("input"), "AACG");
  // Queued before the click, since a file dialog without a scripted answer counts as cancelled.
  dialogs.fileAnswers.push_back(QString::fromStdString(file.string()));
  click("Button1");
  EXPECT_EQ("AACG", memo("input").toPlainText());
  EXPECT_EQ("Velorn", form->windowTitle());
  EXPECT_EQ(QStringList({"File " + QString::fromStdString(file.string()) +
                         " is too large: more than 1048576 characters"}),
            dialogs.errors());
}

}  // namespace
}  // namespace velorn::testing
