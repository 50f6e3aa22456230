// Primer lists in the Primer check window: what pasting reads, typing a new
// primer, Open list… and Save list…, the rows of the last session, the keys
// that close the window, and the settings file checked before it is read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "../io/io_faults.h"
#include "files.h"
#include "primer_check_fixture.h"
#include "ui/primer_check/paste_parser.h"

namespace velorn::testing {
namespace {

namespace fs = std::filesystem;
using primer_check::PrimerInput;
using Lists = PrimerCheckTest;

// The focus widget is looked up afresh for each key, because the first key typed on a table cell
// can open an editor that takes the focus and must get the rest. Characters go through Latin-1, so
// the text must fit in it.
void typeKeys(const QString& keys) {
  for (const QChar c : keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Events are processed before returning, so that a focus change or an editor queued by the key is
// in place when the caller types on or checks the result.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  QApplication::processEvents();
}

// Counts by primerCount(), which leaves out the empty row for a new primer at the end of the
// table, so an empty list gives an empty vector.
std::vector<PrimerInput> rowsOf(PrimerCheckTest& test) {
  std::vector<PrimerInput> rows;
  for (int row = 0; row < test.model().primerCount(); ++row) {
    rows.push_back(test.model().primer(row));
  }
  return rows;
}

const QString kForward = QStringLiteral("GAAGGTGAAGGTCGGAGTC");
const QString kReverse = QStringLiteral("GAAGATGGTGATGGGATTTC");

// Every case starts from an empty list and an empty log, and is checked both for the rows it adds
// and for the warnings it shows.
TEST_F(Lists, PastingReadsColumnsHeadersCsvOurOwnCopyAndFasta) {
  struct Case {
    const char* what;
    QString text;
    std::vector<PrimerInput> expected;
    // An empty list means that the paste must raise no warning.
    QStringList warnings;
  };
  const QString forwardRow = QStringLiteral("F1\t") + kForward;
  const std::vector<Case> cases = {
      {"spreadsheet rows with a Tm column",
       QStringLiteral("GAPDH_F\t%1\t60.1\nGAPDH_R\t%2\t59.8\n").arg(kForward, kReverse),
       {{"GAPDH_F", kForward}, {"GAPDH_R", kReverse}},
       {}},
      {"a header row names the columns, in any order",
       QStringLiteral("Tm\tSequence\tName\n60.1\t%1\tGAPDH_F\n").arg(kForward),
       {{"GAPDH_F", kForward}},
       {}},
      {"a CSV line from an order sheet",
       QStringLiteral("GAPDH_F,GAAGGTGAAGGTCGGAGTC,25nm,STD\r\n"),
       {{"GAPDH_F", kForward}},
       {}},
      {"CSV with a header and quotes",
       QStringLiteral("\"Primer name\",Sequence,Scale\n\"lacZ, fwd\",%1,25nm\n").arg(kReverse),
       {{"lacZ, fwd", kReverse}},
       {}},
      {"a short base-like name beside a sequence",
       QStringLiteral("CAT\tGGATCCAAGCTT\n"),
       {{"CAT", "GGATCCAAGCTT"}},
       {}},
      {"rows without a sequence are named once, the others kept",
       QStringLiteral("F1,%1,x\nnotes,for,the order\nR1,%2,y\nmore,notes,here\n")
           .arg(kForward, kReverse),
       {{"F1", kForward}, {"R1", kReverse}},
       {"No sequence was found on lines 2 and 4 of the clipboard, so they were left out; the "
        "other rows were added."}},
      {"FASTA then plain lines stay FASTA",
       QStringLiteral(">F1\n%1\n>R1\n%2\n").arg(kForward, kReverse),
       {{"F1", kForward}, {"R1", kReverse}},
       {}},
      {"a byte-order mark is not part of the first name",
       QChar(0xFEFF) + QStringLiteral("Name\tSequence\nF1\t%1\n").arg(kForward),
       {{"F1", kForward}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Pasting adds to the rows already there, so without this each case would also see the primers
    // of the cases before it.
    model().removeRows(0, model().primerCount());
    dialogs.log.clear();
    paste(c.text);
    EXPECT_EQ(c.expected, rowsOf(*this));
    EXPECT_EQ(c.warnings, dialogs.okWarnings());
  }
}

// The same three primers go out by the Copy button and by the CSV file, and come back by pasting
// and by Open list…. The list is emptied before each return, so a match can only come from the
// text that was read.
TEST_F(Lists, OurOwnCopyAndCsvPasteBackAsTheSamePrimers) {
  // The third sequence holds an N, so the round trip also covers a row with a letter that is not
  // one of the accepted bases.
  paste(QStringLiteral("F1\t%1\nR1\t%2\nbad\tACGTNACGT\n").arg(kForward, kReverse));
  // The copy and the CSV are taken once the computation is over, so that reading them back has to
  // cope with finished rows and not just names and sequences.
  waitUntilComputed();
  const std::vector<PrimerInput> before = rowsOf(*this);
  // With nothing selected, the button has to copy the whole list: the comparison below expects all
  // three primers back.
  table().clearSelection();
  QTest::mouseClick(&widget<QPushButton>("copyButton"), Qt::LeftButton);
  const QString copied = QApplication::clipboard()->text();
  model().removeRows(0, model().primerCount());
  paste(copied);
  EXPECT_EQ(before, rowsOf(*this));

  const fs::path csv = *settingsDir / "primers.csv";
  // The answer is queued before the click, because the file dialog is asked for its path while the
  // click is being handled.
  dialogs.fileAnswers.push_back(QString::fromStdString(csv.string()));
  QTest::mouseClick(&widget<QPushButton>("saveCsvButton"), Qt::LeftButton);
  model().removeRows(0, model().primerCount());
  // The CSV is tried twice: here its text is pasted, and below the same file is opened with Open
  // list….
  paste(QString::fromUtf8(ReadBytes(csv)));
  EXPECT_EQ(before, rowsOf(*this));
  model().removeRows(0, model().primerCount());
  dialogs.fileAnswers.push_back(QString::fromStdString(csv.string()));
  QTest::mouseClick(&widget<QPushButton>("openListButton"), Qt::LeftButton);
  EXPECT_EQ(before, rowsOf(*this));
  EXPECT_TRUE(dialogs.okWarnings().isEmpty()) << dialogs.log.join(u'\n').toStdString();
}

// Bases typed into the name cell of the empty row must become the sequence of a primer without a
// name. The cursor then has to stand on the next empty row, since the loop types on without
// placing it again.
TEST_F(Lists, TypedBasesAreASequenceAndTheCursorMovesToTheNewEmptyRow) {
  table().setFocus();
  table().setCurrentIndex(model().index(0, Model::kName));
  // The entries mix upper case, lower case, U and a space, so that recognising bases does not hang
  // on one spelling.
  const QStringList typed{QStringLiteral("ACGTACGTACGGT"), QStringLiteral("gaaggtgaaggtcggagtc"),
                          QStringLiteral("TTGACAGCTAGCTCAG"), QStringLiteral("acgu acgu")};
  for (const QString& bases : typed) {
    typeKeys(bases);
    press(Qt::Key_Return);
    QApplication::processEvents();
  }
  // The expected sequences pass through NormaliseSequence too, so this checks where the bases went
  // and leaves the exact normal form to that function.
  std::vector<PrimerInput> expected;
  for (const QString& bases : typed)
    expected.push_back({"", primer_check::NormaliseSequence(bases)});
  EXPECT_EQ(expected, rowsOf(*this));
  EXPECT_TRUE(model().isNewRow(table().currentIndex().row()));

  // A name opens the sequence cell of its row; after the sequence, the new row again.
  typeKeys(QStringLiteral("lacZ-F"));
  press(Qt::Key_Return);
  QApplication::processEvents();
  // An editor must already be open here without another key press; if it were not, the bases typed
  // next would land somewhere else, so the test stops.
  ASSERT_NE(nullptr, qobject_cast<QLineEdit*>(QApplication::focusWidget()));
  // Four primers fill rows 0 to 3, so the row being typed is row 4.
  EXPECT_EQ(model().index(4, Model::kSequence), table().currentIndex());
  typeKeys(QStringLiteral("GGATGACCATGATTACGCC"));
  press(Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(5, model().primerCount());
  EXPECT_EQ((PrimerInput{"lacZ-F", "GGATGACCATGATTACGCC"}), model().primer(4));
  EXPECT_TRUE(model().isNewRow(table().currentIndex().row()));
}

// Eight awkward primers are saved and opened again under three file names. Names, sequences and
// order must all come back unchanged, including names that look like a header, a formula or a
// FASTA line.
TEST_F(Lists, SaveListAndOpenListRoundTripExactly) {
  const QString text = QStringLiteral(
                           "F1\t%1\nR1\t%2\nbad\tACGTNACGT\nSequence-like name\tACGU\n"
                           "=SUM(A1)\tGGGG\n")
                           .arg(kForward, kReverse);
  // Five rows come from this paste. The first setData below writes to the empty row, index 5,
  // which makes it a primer; the second then finds the empty row at index 6, and appendPrimers
  // adds index 7.
  paste(text);
  // A typed primer without a sequence yet, and one without a name.
  model().setData(model().index(model().primerCount(), Model::kName), QStringLiteral("named only"));
  model().setData(model().index(model().primerCount(), Model::kSequence), QStringLiteral("ttgg"));
  // A name that starts as a FASTA header does.
  model().appendPrimers({{QStringLiteral(">odd name"), QStringLiteral("ACGTTGCA")}});
  const std::vector<PrimerInput> before = rowsOf(*this);
  // Five pasted, two typed and one appended make eight. A shorter list would let the round trip
  // pass without covering the odd rows.
  ASSERT_EQ(8u, before.size());
  // The extension chooses the format: .fasta gives FASTA records, while .tsv and .txt both give
  // tab-separated columns under a header row.
  for (const char* name : {"list.tsv", "list.fasta", "list.txt"}) {
    SCOPED_TRACE(name);
    const fs::path file = *settingsDir / name;
    dialogs.fileAnswers.push_back(QString::fromStdString(file.string()));
    QTest::mouseClick(&widget<QPushButton>("saveListButton"), Qt::LeftButton);
    // Stops here if saving failed, before the file is read and opened.
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.log.join(u'\n').toStdString();
    const std::string bytes = ReadBytes(file);
    if (std::string(name) == "list.fasta") {
      // A find result of 0 means that the file begins with this text, so nothing comes before the
      // first record, and the lines end in CR LF.
      EXPECT_EQ(0u, bytes.find(">F1\r\nGAAGG")) << bytes;
    } else {
      EXPECT_EQ(0u, bytes.find("Name\tSequence\r\nF1\tGAAGG")) << bytes;
    }
    // Emptied so that the rows compared below come from the file and not from the list that was
    // saved.
    model().removeRows(0, model().primerCount());
    dialogs.fileAnswers.push_back(QString::fromStdString(file.string()));
    QTest::mouseClick(&widget<QPushButton>("openListButton"), Qt::LeftButton);
    EXPECT_EQ(before, rowsOf(*this));
  }
}

// A FIFO with an ordinary list name must be turned down with an error, and the list must stay
// empty.
TEST_F(Lists, OpenListRefusesWhatOurReadersRefuse) {
  const fs::path fifo = *settingsDir / "list.tsv";
  // Nobody opens the other end for writing, so a plain blocking open for reading would wait here
  // without end.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  dialogs.fileAnswers.push_back(QString::fromStdString(fifo.string()));
  QTest::mouseClick(&widget<QPushButton>("openListButton"), Qt::LeftButton);
  // Exactly one error is asserted first, because front() needs an entry to read.
  ASSERT_EQ(1, dialogs.errors().size());
  EXPECT_TRUE(dialogs.errors().front().contains("Not a file"))
      << dialogs.errors().front().toStdString();
  EXPECT_EQ(0, model().primerCount());
}

// Two sessions are checked: one after a normal list, and one after the rows file was replaced by
// bytes that are not a primer list. The second must start empty, warn once and keep the bytes
// under another name.
TEST_F(Lists, TheLastSessionsRowsComeBackAndADamagedFileIsSaidAndKept) {
  paste(QStringLiteral("F1\t%1\nR1\t%2\n").arg(kForward, kReverse));
  // Moves R1 in front of F1, so the rows differ from the order in which they were pasted and the
  // reopened window must restore the order as well.
  model().moveRows({}, 1, 1, {}, 0);
  const std::vector<PrimerInput> before = rowsOf(*this);
  reopenWindow();
  EXPECT_EQ(before, rowsOf(*this));
  EXPECT_TRUE(dialogs.okWarnings().isEmpty());

  // The window is gone before the file is replaced, so that nothing it saves on its way out can
  // write over the damaged bytes.
  window.reset();
  const fs::path rows = *settingsDir / "Velorn" / "primer-check-rows.tsv";
  // The length is given explicitly and the same eight bytes are compared below, so the copy kept
  // aside must match to the byte.
  WriteBytes(rows, std::string("\x89PNG\r\n\x1a\n", 8));
  reopenWindow();
  EXPECT_EQ(0, model().primerCount());
  ASSERT_EQ(1, dialogs.okWarnings().size());
  EXPECT_TRUE(dialogs.okWarnings().front().startsWith(
      "The primers of the last session cannot be read from " +
      QString::fromStdString(rows.string())))
      << dialogs.okWarnings().front().toStdString();
  // Kept aside, not written over by the next save; the conditions still load.
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), ReadBytes(rows.string() + ".damaged"));
}

// Esc has two meanings that depend on the focus: in an open cell editor it drops the edit, and
// outside one it closes the window. Ctrl+W is tried from a field other than the table.
TEST_F(Lists, EscAndCtrlWCloseTheWindowAndEscInACellOnlyLeavesTheCell) {
  table().setFocus();
  table().setCurrentIndex(model().index(0, Model::kName));
  typeKeys(QStringLiteral("F1"));
  press(Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  // The typed F1 was dropped and not stored, so the empty row has not become a primer.
  EXPECT_EQ(0, model().primerCount());
  press(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  window->show();
  // Key presses go to the focus widget, and the application has none until one of its windows is
  // active again.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  widget("monovalent").setFocus();
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window->isVisible());
}

// A row selected by a click must stay a selection, so that a click does not put the user into a
// cell by accident; F2 remains the way to edit.
TEST_F(Lists, AClickOnASelectedRowSelectsAndOpensNoEditor) {
  paste(QStringLiteral("F1\t%1\n").arg(kForward));
  const QModelIndex name = model().index(0, Model::kName);
  table().setFocus();
  table().setCurrentIndex(name);
  // The row is selected before the click, because the case of interest is a click on a cell that
  // is already selected and current.
  table().selectRow(0);
  const QRect cellArea = table().visualRect(name);
  // Press and release apart, as a hand does, so that no double click is seen.
  QTest::mousePress(table().viewport(), Qt::LeftButton, {}, cellArea.center());
  QTest::mouseRelease(table().viewport(), Qt::LeftButton, {}, cellArea.center(), 50);
  // Qt delays an edit started by a click on a selected item until the double-click time has
  // passed. Checking sooner would find no editor even if one were about to open.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_EQ(nullptr, table().indexWidget(name));
  QTest::keyClick(&table(), Qt::Key_F2);
  // Shows that indexWidget does report an open editor for this cell, which gives the null result
  // above its meaning.
  EXPECT_NE(nullptr, table().indexWidget(name));
}

// Opens a FIFO for writing once a reader blocks on it, so that a reader that
// should never have opened it cannot hang the test; says whether it had to.
class FifoRescue {
 public:
  // The thread starts inside the constructor and uses the path and both flags at once, so they
  // must be initialised before it.
  explicit FifoRescue(fs::path fifo) : fifo_(std::move(fifo)), thread_([this] { run(); }) {}
  // Sets the flag before joining, as the loop ends only on that flag. The wait is at most about
  // one sleep of 100 ms.
  ~FifoRescue() {
    stop_ = true;
    thread_.join();
  }
  bool rescued() const { return rescued_; }

 private:
  // Looks at the path about ten times a second until told to stop. A path that is missing, or that
  // has become an ordinary file, is left alone.
  void run() {
    while (!stop_) {
      struct stat info {};
      if (lstat(fifo_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        // With O_NONBLOCK, opening a FIFO for writing fails as long as no reader has it open. A
        // valid descriptor therefore proves that there is a reader, and closing it at once lets
        // that reader see end of file instead of waiting for data.
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          rescued_ = true;
          ::close(fd);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  fs::path fifo_;
  std::atomic<bool> stop_{false};
  // Atomic because the test reads it while the thread may still be writing it.
  std::atomic<bool> rescued_{false};
  // Declared last, since members are initialised in this order and the thread needs the others
  // from its first moment.
  std::thread thread_;
};

using SettingsFile = PrimerCheckTest;

// Both files must be refused before their contents are read. Each round expects the default
// conditions, one warning, the file moved aside, and a fresh settings file after the window
// closes.
TEST_F(SettingsFile, AFifoOrAHugeFileIsSetAsideAndTheDefaultsUsed) {
  const fs::path folder = *settingsDir / "Velorn";
  const fs::path ini = folder / "primer-check.ini";
  for (const char* kind : {"FIFO", "200 MB file"}) {
    SCOPED_TRACE(kind);
    window.reset();
    dialogs.log.clear();
    // Clears what the previous round left, including its set-aside file; otherwise the second
    // round would count two of them.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const bool fifo = std::string(kind) == "FIFO";
    if (fifo) {
      ASSERT_EQ(0, mkfifo(ini.c_str(), 0600));
    } else {
      // The file starts with valid settings and a value of 75, which differs from the default 50.
      // If it were read after all, the field would show 75.
      WriteBytes(ini, "[conditions]\r\nmonovalent_mM=75\r\n");
      // Grows the file to 200 × 1,048,576 = 209,715,200 bytes; the added part reads as zeros.
      fs::resize_file(ini, 200u << 20);
    }
    {
      // Lives only while the window opens. In the round with the large file it finds no FIFO and
      // does nothing.
      FifoRescue rescue(ini);
      reopenWindow();
      EXPECT_FALSE(rescue.rescued()) << "the window blocked on the FIFO";
    }
    EXPECT_EQ(50, widget<QDoubleSpinBox>("monovalent").value());
    ASSERT_EQ(1, dialogs.okWarnings().size()) << dialogs.log.join(u'\n').toStdString();
    const QString warning = dialogs.okWarnings().front();
    EXPECT_TRUE(warning.contains(fifo ? "Not a file" : "File too large for a settings file"))
        << warning.toStdString();
    EXPECT_TRUE(
        warning.contains("set aside as " + QString::fromStdString(ini.string()) + ".unreadable-"))
        << warning.toStdString();
    // The end of the new name is not fixed here, so the folder is searched for the part that is
    // known.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().find(".unreadable-") != std::string::npos) {
        aside.push_back(entry.path());
      }
    }
    ASSERT_EQ(1u, aside.size());
    // The file kept aside must be of the same kind as the original, which shows that the FIFO
    // itself was moved and not replaced by a copy.
    EXPECT_EQ(fifo, fs::is_fifo(aside.front()));
    // The next save writes a good file in its place, without a second message.
    window->close();
    EXPECT_TRUE(fs::is_regular_file(ini));
    EXPECT_EQ(1, dialogs.okWarnings().size());
  }
}

// The window is changed and closed twice in a folder that refuses writes, and the user must hear
// of it once and not at each failed save.
TEST_F(SettingsFile, AFolderThatCannotBeWrittenIsReportedOnce) {
  const fs::path folder = *settingsDir / "Velorn";
  window->close();  // writes the settings once, as a normal run does
  window.reset();
  ASSERT_TRUE(fs::is_regular_file(folder / "primer-check.ini"));
  // Permission bits do not hold back root, so the folder is handed to an ordinary user and the
  // window runs as that user below.
  ASSERT_TRUE(GiveToUnprivilegedUser(settingsDir->path()));
  ASSERT_EQ(0, chmod((folder / "primer-check.ini").c_str(), 0444));
  // Without write permission on the folder no file can be created, renamed or removed in it, so
  // saving by way of a temporary file fails as well.
  ASSERT_EQ(0, chmod(folder.c_str(), 0555));
  {
    UnprivilegedUser user;
    // Without the switch of user the saves could succeed, and the missing warning would be
    // misread.
    ASSERT_TRUE(user.active());
    reopenWindow();
    // The reference stays valid across close(), which leaves the window object alive until the
    // reset below.
    auto& monovalent = widget<QDoubleSpinBox>("monovalent");
    monovalent.setValue(70);
    window->close();
    paste(QStringLiteral("F1\t%1\n").arg(kForward));
    monovalent.setValue(80);
    window->close();
    // Destroyed inside the block, so that whatever it still tries to save also runs as the
    // unprivileged user.
    window.reset();
  }
  // Gives write permission back, so that the files in the folder can be removed when the test is
  // done.
  chmod(folder.c_str(), 0755);
  ASSERT_EQ(1, dialogs.okWarnings().size()) << dialogs.log.join(u'\n').toStdString();
  EXPECT_TRUE(dialogs.okWarnings().front().startsWith(
      "The Primer check window cannot keep its settings and primers in " +
      QString::fromStdString((folder / "primer-check.ini").string())))
      << dialogs.okWarnings().front().toStdString();
}

}  // namespace
}  // namespace velorn::testing

namespace velorn::testing {
namespace {

using Messages = PrimerCheckTest;

// A value that cannot be used must mark the field it was typed in, by colour, tooltip and
// accessible description, and all three must return to normal once the value is good again.
TEST_F(Messages, ABadConditionMarksItsOwnField) {
  auto& oligo = widget<QDoubleSpinBox>("oligo");
  auto& dmso = widget<QDoubleSpinBox>("dmso");
  // The normal colour is taken from another field, which also serves to show that the mark does
  // not spread.
  const QColor plain = dmso.palette().color(QPalette::Base);
  oligo.setValue(0);
  EXPECT_TRUE(oligo.accessibleDescription().contains("strand concentration"))
      << oligo.accessibleDescription().toStdString();
  EXPECT_EQ(oligo.accessibleDescription(), oligo.toolTip());
  EXPECT_NE(plain, oligo.palette().color(QPalette::Base));
  EXPECT_EQ(plain, dmso.palette().color(QPalette::Base));
  EXPECT_TRUE(dmso.accessibleDescription().isEmpty());
  oligo.setValue(50);
  EXPECT_EQ(plain, oligo.palette().color(QPalette::Base));
  EXPECT_TRUE(oligo.accessibleDescription().isEmpty());
  EXPECT_EQ(QStringLiteral("Total strand concentration, nanomolar"), oligo.toolTip());
}

// Each of the three rows must get a flag text. The texts are then searched for punctuation that
// doubles up when several reasons are joined into one line.
TEST_F(Messages, OneWordingForNotABaseAndNoDoubledPunctuationInFlags) {
  const QString longGc = QString(61, u'G');
  paste(QStringLiteral("accent\tACG\u00C9T\nlong\t%1\nshort\tG\n").arg(longGc));
  waitUntilComputed();
  EXPECT_TRUE(cell(0, Model::kFlags).endsWith("is not a base (A, C, G, T or U)"))
      << cell(0, Model::kFlags).toStdString();
  for (int row = 0; row < model().primerCount(); ++row) {
    const QString flags = cell(row, Model::kFlags);
    SCOPED_TRACE(flags.toStdString());
    EXPECT_FALSE(flags.isEmpty());
    // A reason that ends in a full stop and is joined to the next by a semicolon would give ".;",
    // the first of these.
    for (const char* doubled : {".;", ";;", "..", ". ;", ",,", ".,"}) {
      EXPECT_FALSE(flags.contains(doubled)) << doubled;
    }
  }
  // The first reason must run straight into the separator, with no full stop after "computed", and
  // a second one about GC must follow.
  EXPECT_TRUE(cell(1, Model::kFlags).contains("computed; GC"))
      << cell(1, Model::kFlags).toStdString();
}

}  // namespace
}  // namespace velorn::testing

namespace velorn::testing {
namespace {

using Display = PrimerCheckTest;

// Rows pasted after a sort are added without being sorted in, so an arrow left in the header would
// claim an order that the table no longer has.
TEST_F(Display, TheCountFollowsAPasteAndTheSortArrowGoesWhenUnsortedRowsArrive) {
  paste(QStringLiteral("F1\t%1\nR1\t%2\n").arg(kForward, kReverse));
  auto& status = widget<QLabel>("statusText");
  EXPECT_TRUE(status.text().contains("2 primers")) << status.text().toStdString();
  QHeaderView& header = *table().horizontalHeader();
  // Clicks 5 pixels inside the left edge of the Tm column at half height, away from the edge where
  // a drag would resize the column.
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(Model::kTm) + 5, header.height() / 2));
  EXPECT_TRUE(header.isSortIndicatorShown());
  paste(QStringLiteral("A1\tACGTACGTACGTAAAC\n"));
  EXPECT_TRUE(status.text().contains("3 primers")) << status.text().toStdString();
  EXPECT_FALSE(header.isSortIndicatorShown());
}

// Widths are measured with the fonts and style in use, so the check holds on whatever platform
// runs it.
TEST_F(Display, ColumnsHoldTheirTitleWithTheSortArrowAndAFlaggedFigureWithItsIcon) {
  QHeaderView& header = *table().horizontalHeader();
  const QFontMetrics titles(header.font());
  const QFontMetrics cells(table().font());
  const int arrow = header.style()->pixelMetric(QStyle::PM_HeaderMarkSize);
  for (int column = 0; column < Model::kColumnCount; ++column) {
    int title = 0;
    // A title may contain line breaks, so the column needs room for its widest line and not for
    // the whole text.
    for (const QString& line : model().headerData(column, Qt::Horizontal).toString().split(u'\n')) {
      title = std::max(title, titles.horizontalAdvance(line));
    }
    EXPECT_GE(header.sectionSize(column), title + arrow) << column;
    // Only the columns from kLength to kBound are held to this width: 16 pixels, a long figure
    // such as -138.76, and 6 pixels more.
    if (column >= Model::kLength && column <= Model::kBound) {
      EXPECT_GE(header.sectionSize(column), 16 + cells.horizontalAdvance("-138.76") + 6) << column;
    }
  }
}

// On a screen with room, the window opens wide enough for every column, the
// 3' end stability and bound ones at the right end included.
TEST_F(Display, AtItsPreferredSizeEveryColumnIsInView) {
  paste(QStringLiteral("GAAGGTGAAGGTCGGAGTC\nCCGGAATTCCGGATGACCATGATTACGCC\n"));
  const QSize preferred = window->preferredSize();
  // The width may exceed the constant when the columns need more room, while the height has to
  // match exactly.
  EXPECT_GE(preferred.width(), primer_check::kPreferredWidth);
  EXPECT_EQ(primer_check::kPreferredHeight, preferred.height());
  window->resize(preferred);
  QApplication::processEvents();
  // If the window system gave another size, the column checks below would say nothing about the
  // preferred one, so the test stops.
  ASSERT_EQ(preferred, window->size());
  const QHeaderView& header = *table().horizontalHeader();
  const int shown = table().viewport()->width();
  for (int column = 0; column < Model::kColumnCount; ++column) {
    EXPECT_FALSE(header.isSectionHidden(column)) << column;
    EXPECT_GE(header.sectionViewportPosition(column), 0) << column;
    EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column), shown) << column;
  }
  // A maximum of 0 means that there is nothing to scroll sideways.
  EXPECT_EQ(0, table().horizontalScrollBar()->maximum());
}

// Two primers selected fill the pair box with the pair, the annealing rule
// and the amounts: at the preferred size and on a laptop screen every line
// keeps its height, the box scrolls rather than cutting the last lines off.
TEST_F(Display, ThePairTextIsNeverCutOffItScrollsInItsBox) {
  paste(
      QStringLiteral("lacZ-EcoRI-F\tccggaattcCGGATGACCATGATTACGCC\n"
                     "lacZ-BamHI-R\tcgcggatccTTATTTTTGACACCAGACC\n"));
  selectRows({0, 1});
  waitUntilComputed();
  // The small size comes last on purpose: the scroll bar is checked after the loop, while the
  // window still has that size.
  for (const QSize size : {window->preferredSize(), QSize(1000, 560)}) {
    SCOPED_TRACE(size.width());
    window->resize(size);
    QApplication::processEvents();
    for (const char* name : {"pairText", "selectionText"}) {
      const auto& label = widget<QLabel>(name);
      ASSERT_FALSE(label.text().isEmpty()) << name;
      // heightForWidth gives the height that the wrapped text needs at the present width; a lower
      // label would cut off lines.
      EXPECT_GE(label.height(), label.heightForWidth(label.width())) << name;
    }
  }
  const auto& scroll = widget<QScrollArea>("pairScroll");
  EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0) << "the laptop size should need scrolling";
}

}  // namespace
}  // namespace velorn::testing
