// The Rev. comp. page: its result, the up-to-date flag, questions and files.

#include <sys/stat.h>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <fstream>
#include <sstream>

#include "temp_dir.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

const QString kNotUpdatedCopy =
    QStringLiteral("Reverted sequence was not updated!\nCopy reverted sequence?");
const QString kNotUpdatedSave =
    QStringLiteral("Reverted sequence was not updated!\nSave reverted sequence?");

// Binary mode keeps the bytes as they are on disk, so the checks can tell CR LF from LF.
std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // page reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

QString qPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

class RevCompPageTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    showPage(2);
  }
  QColor resultColour() { return memo("out_rev").palette().color(QPalette::Text); }
  QString result() { return memo("out_rev").toPlainText(); }
  // The darkest pixel of the result field: its text's colour.
  int darkestResultPixel() {
    const QImage image = memo("out_rev").viewport()->grab().toImage();
    // 255 is white, so a field without any text gives the grey level of its background.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
  }
  TempDir dir;
};

TEST_F(RevCompPageTest, AtStartUpTheEmptyResultIsNotUpToDate) {
  click("Button6");
  // A cancelled file dialog is queued in case Save gets past its question; the test is only about
  // the two questions.
  dialogs.fileAnswers.push_back(std::nullopt);
  click("Button2");
  EXPECT_EQ(QStringList({kNotUpdatedCopy, kNotUpdatedSave}), dialogs.warnings());
}

// Being up to date depends on the conversion having run, not on there being text: here the result
// is as empty as at start-up, yet Copy asks nothing.
TEST_F(RevCompPageTest, AnEmptyInputGivesAnUpToDateEmptyResult) {
  click("SpeedButton1");
  click("Button6");
  EXPECT_TRUE(dialogs.warnings().isEmpty());
  EXPECT_EQ(QColor(0, 0, 0), resultColour());
}

TEST_F(RevCompPageTest, LinesAreReversedAndComplemented) {
  type(memo("input"), "AACG\nTTTG");
  click("SpeedButton1");
  // The whole text is reversed, so the order of the lines turns round as well: TTTG reads GTTT
  // backwards and becomes CAAA, then AACG reads GCAA and becomes CGTT. Each line, the last too,
  // ends with a line feed.
  EXPECT_EQ("CAAA\nCGTT\n", result());
  EXPECT_EQ(QColor(0, 0, 0), resultColour());
  EXPECT_LT(darkestResultPixel(), 60);
  click("Button6");
  EXPECT_TRUE(dialogs.warnings().isEmpty());
  EXPECT_EQ("CAAA\nCGTT\n", QApplication::clipboard()->text());
}

TEST_F(RevCompPageTest, TypingMakesTheResultStaleAndNoKeepsEverything) {
  type(memo("input"), "AACG");
  click("SpeedButton1");
  type(memo("input"), "T");
  EXPECT_EQ(QColor(128, 128, 128), resultColour());
  EXPECT_GE(darkestResultPixel(), 100);  // grey text, no black left
  // A stale result is only greyed; its old text stays and can still be copied after a Yes.
  EXPECT_EQ("CGTT\n", result());

  QApplication::clipboard()->setText("before");
  dialogs.warningAnswers = {false, false};
  click("Button6");
  click("Button2");
  EXPECT_EQ(QStringList({kNotUpdatedCopy, kNotUpdatedSave}), dialogs.warnings());
  EXPECT_EQ("before", QApplication::clipboard()->text());
  // The log holds the two questions; a file dialog would have added a third entry.
  EXPECT_EQ(2, dialogs.log.size()) << "No must end Save before its dialog";

  dialogs.warningAnswers = {true};
  click("Button6");
  EXPECT_EQ("CGTT\n", QApplication::clipboard()->text());
}

TEST_F(RevCompPageTest, LoadReadsEveryKindOfLineEndAndShowsTheFileName) {
  const auto file = dir / "mixed.txt";
  // The three line ends are CR LF, a lone CR and a lone LF, and each must become one line break.
  // The last byte, B0, is not valid UTF-8 on its own and must load as the degree sign, its Latin-1
  // meaning.
  writeBytes(file, "AC\r\nGT\rTT\nA\xB0");
  dialogs.fileAnswers.push_back(qPath(file));
  // Converting the empty input first makes the result up to date, so the grey checked below can
  // only come from the load.
  click("SpeedButton1");
  click("Button1");
  EXPECT_EQ(QStringLiteral("AC\nGT\nTT\nA°"), memo("input").toPlainText());
  EXPECT_EQ(qPath(file), form->windowTitle());
  EXPECT_EQ(QColor(128, 128, 128), resultColour());
  // The open dialog kept its title and extension; the page emptied its name and filter.
  EXPECT_EQ(QStringList({"open title=Open an oligonucleotide filter= ext=OLI name="}), dialogs.log);
}

TEST_F(RevCompPageTest, LoadingTheTextAlreadyThereIsNoChange) {
  const auto file = dir / "same.txt";
  writeBytes(file, "AACG\r\n");
  // Once its line end is converted, the file's text equals what was typed. The result therefore
  // stays black, and Copy asks nothing.
  type(memo("input"), "AACG\n");
  click("SpeedButton1");
  dialogs.fileAnswers.push_back(qPath(file));
  click("Button1");
  EXPECT_EQ(QColor(0, 0, 0), resultColour());
  click("Button6");
  EXPECT_TRUE(dialogs.warnings().isEmpty());
}

TEST_F(RevCompPageTest, AFileThatCannotBeOpenedChangesNothing) {
  type(memo("input"), "ACGT");
  const auto accented = dir / std::filesystem::path(u8"séquence.txt");
  // A FIFO without a writer must not hold the window.
  const auto fifo = dir / "fifo.txt";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  // The four paths are a missing file, a directory, a missing file with a non-ASCII name, whose
  // error text must show the accent intact, and the FIFO. After each one the old input and caption
  // must still be there.
  for (const auto& path : {dir / "missing.txt", dir.path(), accented, fifo}) {
    dialogs.fileAnswers.push_back(qPath(path));
    click("Button1");
    EXPECT_EQ("ACGT", memo("input").toPlainText());
    EXPECT_EQ("Velorn", form->windowTitle());
  }
  EXPECT_EQ(QStringList({"Cannot open file " + qPath(dir / "missing.txt"),
                         "Cannot open file " + qPath(dir.path()),
                         "Cannot open file " + qPath(accented), "Cannot open file " + qPath(fifo)}),
            dialogs.errors());
}

TEST_F(RevCompPageTest, ABinaryFileLoadsWithoutLosingBytes) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) {
    // CR and LF are left out because loading converts line ends, which would change the bytes. The
    // other 254 values must come back one for one.
    if (byte != '\r' && byte != '\n') bytes.push_back(static_cast<char>(byte));
  }
  const auto file = dir / "binary.bin";
  writeBytes(file, bytes);
  dialogs.fileAnswers.push_back(qPath(file));
  click("Button1");
  // The raw text: toPlainText() would show a non-breaking space as a blank.
  EXPECT_EQ(ToCoreText(memo("input").document()->toRawText()), bytes);
  click("SpeedButton1");
  // The 254 characters stay one each, including those that are no base letters, and the closing
  // line feed makes 255.
  EXPECT_EQ(bytes.size() + 1, static_cast<std::size_t>(result().size()));
}

TEST_F(RevCompPageTest, SaveWritesTheResultWithCrLf) {
  type(memo("input"), "AACG\nTTTG");
  click("SpeedButton1");
  const auto file = dir / "out.txt";
  dialogs.fileAnswers.push_back(qPath(file));
  click("Button2");
  EXPECT_EQ("CAAA\r\nCGTT\r\n", readBytes(file));
  EXPECT_EQ(QStringList({"save title= filter= ext=oli name="}), dialogs.log);

  // The old content has 24 bytes and the result 12, so a save that did not truncate the file would
  // leave old bytes at its end.
  writeBytes(file, "an older, longer content");
  dialogs.fileAnswers.push_back(qPath(file));
  click("Button2");
  EXPECT_EQ("CAAA\r\nCGTT\r\n", readBytes(file)) << "an existing file is replaced";
}

TEST_F(RevCompPageTest, SaveFailuresAreReported) {
  type(memo("input"), "AACG");
  click("SpeedButton1");
  const QString noDir = qPath(dir / "no-such-dir" / "out.txt");
  // The first path fails when the file is created. /dev/full opens normally on Linux but refuses
  // written data for lack of space, so the second failure appears only while writing or closing.
  dialogs.fileAnswers = {noDir, QStringLiteral("/dev/full")};
  click("Button2");
  click("Button2");
  EXPECT_EQ(QStringList({"Cannot create file " + noDir, "Disk full"}), dialogs.errors());
  EXPECT_EQ("CGTT\n", result());
}

TEST_F(RevCompPageTest, CancelledDialogsChangeNothing) {
  type(memo("input"), "AACG");
  click("SpeedButton1");
  // The answers are used in order, the first by Load and the second by Save. The result is up to
  // date, so Save reaches its dialog without a question.
  dialogs.fileAnswers = {std::nullopt, std::nullopt};
  click("Button1");
  click("Button2");
  EXPECT_EQ("AACG", memo("input").toPlainText());
  EXPECT_EQ("Velorn", form->windowTitle());
  EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(RevCompPageTest, CopyAndPasteButtonsBesideTheInput) {
  type(memo("input"), "ACGT");
  click("Button3");
  EXPECT_EQ("ACGT", QApplication::clipboard()->text());
  EXPECT_EQ("ACGT", memo("input").textCursor().selectedText());

  QApplication::clipboard()->setText("GG");
  QTextCursor cursor = memo("input").textCursor();
  // Copy left the whole input selected, and a paste would replace it, giving GG. Moving to the end
  // drops the selection; textCursor returns a copy, so it must be set back to take effect.
  cursor.movePosition(QTextCursor::End);
  memo("input").setTextCursor(cursor);
  // This makes the result up to date again, so the grey below proves that the paste marked it
  // stale.
  click("SpeedButton1");
  memo("out_rev").setFocus();  // Paste works without the focus in the input
  click("Button4");
  EXPECT_EQ("ACGTGG", memo("input").toPlainText());
  EXPECT_EQ(QColor(128, 128, 128), resultColour());
}

}  // namespace
}  // namespace velorn::testing
