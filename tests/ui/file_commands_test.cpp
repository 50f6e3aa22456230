// File > Open, Save, Export and Print, the command-line argument and the
// settings file, through the real window with scripted dialogs. The byte
// rules of the files are the io layer's tests; here each command is checked
// for reading and writing the right fields, its messages and what the
// dialogs keep.

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../io/io_faults.h"
#include "core/errors.h"
#include "files.h"
#include "print_server.h"
#include "ui/platform/qt_print_target.h"
#include "ui/platform_loader.h"
#include "ui/qt_user_dialogs.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

namespace fs = std::filesystem;

// The first line of a document, compared byte for byte: the rejected-header rows show that another
// letter case, a trailing blank or a bare line feed is enough to refuse a file.
const std::string kHeader = "Velorn - Kestrand 1997\r\n";
const QString kNotVelorn = QStringLiteral("This file is not an Velorn oligonucleotide file!");
const QString kAskAppendText =
    QStringLiteral("This file already exists! Add data at the end of this file?");
const QString kAskAnywayText =
    QStringLiteral("This file seems not to be created by Velorn! Add data anyway?");
const QString kNotAFile = QStringLiteral("Not a file: a device, pipe or socket cannot be read");

// Table rows print as their labels in test failures.
template <class Row>
requires requires(const Row& row) {
  // The constraint limits this overload to types with a label member, so other types keep their
  // usual printing.
  row.label;
}
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.label;
}

// Every line printed, in order, with the job's start and end.
class RecordingPrintTarget : public PrintTarget {
 public:
  // Lines count from 1, so the default of -1 is not reached and the target accepts the whole
  // printout.
  explicit RecordingPrintTarget(QStringList& log, int failAtLine = -1)
      : log_(log), failAtLine_(failAtLine) {}
  void begin() override { log_ << "begin"; }
  void line(std::string_view text) override {
    // The count goes up before the comparison. With failAtLine 3, two lines are logged and the
    // third throws without being logged.
    if (++lines_ == failAtLine_) throw PlatformError("The printer refused the print job");
    log_ << FromCoreText(text);
  }
  void end() override { log_ << "end"; }

 private:
  // The window takes the target over as a unique_ptr, so a test cannot ask it afterwards. The log
  // belongs to the fixture and can still be read.
  QStringList& log_;
  int failAtLine_;
  int lines_ = 0;
};

// Drives the window by the object names of its actions and fields. A test queues the dialog
// answers first, triggers the command, then compares files, fields, dialogs.log and printed. The
// command runs inside trigger, so an answer queued later would come too late.
class FileCommandsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // This has to follow the base SetUp, which provides form. The count lets a test show that a
    // command made no target at all, which an empty print log would not prove.
    form->setPrintTargetFactory([this] {
      ++printTargetsMade;
      return std::make_unique<RecordingPrintTarget>(printed);
    });
  }

  fs::path file(const std::string& name) const { return workDir->path() / name; }
  // Answers are used in the order they are queued. Tests push std::nullopt straight into the queue
  // for a cancelled dialog.
  void choose(const fs::path& path) { dialogs.fileAnswers.push_back(QString::fromStdString(path)); }
  void trigger(const char* action) {
    auto* item = form->findChild<QAction*>(QString::fromLatin1(action));
    // A fatal assertion in a helper leaves the helper alone, not the test that called it. It still
    // keeps a wrong action name from becoming a null dereference.
    ASSERT_NE(nullptr, item) << action;
    item->trigger();
  }
  void open(const fs::path& path) {
    choose(path);
    trigger("Openoligonucleotide1");
  }
  void save(const fs::path& path) {
    choose(path);
    trigger("Saveoligo1");
  }
  void exportTo(const fs::path& path) {
    choose(path);
    trigger("Exportoligonucleotidedata1");
  }
  // The file dialogs shown, as the scripted dialogs log them.
  QStringList fileDialogs() const {
    QStringList shown;
    for (const QString& entry : dialogs.log) {
      // Questions, warnings and errors share the same log, so entries are picked by their first
      // word.
      if (entry.startsWith("open ") || entry.startsWith("save ")) shown << entry;
    }
    return shown;
  }
  // Reports are written in Windows-1252, so expected bytes are built in that encoding and not in
  // UTF-8.
  std::string bytes(const char* field) { return ToCoreText(text(field)); }
  QString memoText() { return memo("Memo1").toPlainText(); }

  void fillOligoPage(const QString& name, const QString& seq) {
    // The page is shown before typing. Callers that need another page for the command must switch
    // after the fill, as the export test does.
    showPage(0);
    retype(edit("name"), name);
    retype(edit("seq"), seq);
  }
  void fillProbePage(const QString& name, const QString& lines) {
    showPage(1);
    retype(edit("name_long"), name);
    QPlainTextEdit& memo1 = memo("Memo1");
    // The old text is removed by key, as a user would do it, so the handler runs for the emptied
    // memo. A clear() from code would be silent.
    memo1.selectAll();
    QTest::keyClick(&memo1, Qt::Key_Delete);
    type(memo1, lines);
  }
  // The result fields of the Probe page that a load recomputes.
  QStringList probeResults() {
    return {text("len_long"), text("gc_long"), text("gcgchecksum_long"), text("melt_long"),
            text("salt_long")};
  }
  QStringList oligoResults() {
    return {text("seq_iupac"), text("len"),         text("mw"),  text("mec"),
            text("gc"),        text("gcgchecksum"), text("melt")};
  }

  // The report blocks and printed lines, built from what the fields show.
  std::string oligoBlock() {
    // The block opens with an empty line and carries no title, because the title is written once,
    // when the report file is created. The values come from the fields, so the test checks the
    // layout and not the arithmetic.
    return "\r\nName: " + bytes("name") + "\r\n" + bytes("seq_iupac") +
           "\r\nLength: " + bytes("len") + " b\r\nMolecular weight: " + bytes("mw") +
           "\r\nMolar extinction coefficient: " + bytes("mec") +
           " l/mol\r\nGC percent: " + bytes("gc") + "\r\nGCG checksum: " + bytes("gcgchecksum") +
           "\r\nTm (" + bytes("sel") + " mM salt; " + bytes("amorces") +
           " nM primer): " + bytes("melt") +
           " \xB0"
           "C\r\n";
  }
  std::string probeBlock() {
    // Unlike the oligo block, this one brings its own title and a rule of 35 dashes, so an
    // appended probe block repeats them.
    return "Velorn - Sequence properties\r\n" + std::string(35, '-') +
           "\r\nName: " + bytes("name_long") + "\r\nLength: " + bytes("len_long") +
           " b\r\nGC percent: " + bytes("gc_long") +
           "\r\nGCG checksum: " + bytes("gcgchecksum_long") + "\r\nTm (" + bytes("fa") +
           "% formamide; " + bytes("ssc") + "xSSC): " + bytes("melt_long") +
           " \xB0"
           "C\r\n";
  }

  QStringList printed;
  int printTargetsMade = 0;
};

// --- Open and Save -----------------------------------------------------------

struct OligoRoundTrip {
  const char* label;
  QString name, seq;
  std::string nameBytes, seqBytes;  // Windows-1252, as the file holds them
};

class OligoRoundTripTest : public FileCommandsTest,
                           public ::testing::WithParamInterface<OligoRoundTrip> {};

TEST_P(OligoRoundTripTest, SavesTheTypedFieldsAndOpensThemBack) {
  const OligoRoundTrip& row = GetParam();
  fillOligoPage("x", "A");  // so that even the empty row's texts are computed ones
  fillOligoPage(row.name, row.seq);
  // Taken before the save, from the typed sequence, to be compared with what the page computes
  // after the open.
  const QStringList results = oligoResults();
  save(file("doc.oli"));
  // Three lines, each ended by CR LF: header, name, sequence. Blanks and letter case are kept as
  // typed, and empty fields still give their two empty lines.
  EXPECT_EQ(kHeader + row.nameBytes + "\r\n" + row.seqBytes + "\r\n", ReadBytes(file("doc.oli")));

  // Other texts go in first. Otherwise an open that did nothing would pass, since the fields would
  // still hold the right values.
  fillOligoPage("other", "GGGGGGGGGGGGGGGGGGGG");
  open(file("doc.oli"));
  EXPECT_EQ(row.name, text("name"));
  EXPECT_EQ(row.seq, text("seq"));
  EXPECT_EQ(results, oligoResults()) << "the page recomputes for the opened sequence";
  EXPECT_EQ("Velorn 2.21 - " + row.name, form->windowTitle());
  EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Window, OligoRoundTripTest,
                         ::testing::Values(OligoRoundTrip{"Plain", "Primer F1", "ACGTTGCAAGCT",
                                                          "Primer F1", "ACGTTGCAAGCT"},
                                           OligoRoundTrip{"BlanksAndLowerCase", "  left ",
                                                          "acg t  gca ", "  left ", "acg t  gca "},
                                           OligoRoundTrip{"Windows1252", QString::fromUtf8("café"),
                                                          QString::fromUtf8("acgé"), "caf\xE9",
                                                          "acg\xE9"},
                                           OligoRoundTrip{"Empty", "", "", "", ""}),
                         [](const auto& row) { return std::string(row.param.label); });

// The degree sign is one byte; a character Windows-1252 lacks is saved as "?".
TEST_F(FileCommandsTest, TypedCharactersAreSavedInWindows1252) {
  fillOligoPage(QString::fromUtf8("60°C β"), "ACGT");
  save(file("deg.oli"));
  // The literal breaks after \xB0 because the "C" that follows is a hex digit and would be taken
  // into the escape.
  EXPECT_EQ(kHeader +
                "60\xB0"
                "C ?\r\nACGT\r\n",
            ReadBytes(file("deg.oli")));
}

// The typed text and the file lines are given separately because a final break adds no line:
// "GGGCCCAT\nTT\n\n" is saved as three lines, the third empty, and not as four. An empty memo
// saves no body line.
struct ProbeRoundTrip {
  const char* label;
  QString typed;                   // typed into Memo1, "\n" pressing Return
  std::vector<std::string> lines;  // the body lines of the file
};

class ProbeRoundTripTest : public FileCommandsTest,
                           public ::testing::WithParamInterface<ProbeRoundTrip> {};

// The one-pass load must leave the page as a literal line-by-line load does:
// a second, fresh window gets the same lines added one at a time.
TEST_P(ProbeRoundTripTest, SavesTheMemoAndOpensItBackAsLineByLine) {
  const ProbeRoundTrip& row = GetParam();
  fillProbePage(QString::fromUtf8("Probé 1"), row.typed);
  save(file("probe.seq"));
  std::string expected = kHeader + "Prob\xE9 1\r\n";
  for (const std::string& line : row.lines) expected += line + "\r\n";
  EXPECT_EQ(expected, ReadBytes(file("probe.seq")));

  // A fresh window holds no results from the typing, so the comparison starts from the same state
  // for both ways of loading.
  startWindow();
  showPage(1);
  QPlainTextEdit& memo1 = memo("Memo1");
  // appendPlainText puts a break between lines but none after the last, and each call changes the
  // memo, so the page is recomputed once per line as in a literal load.
  for (const std::string& line : row.lines) memo1.appendPlainText(FromCoreText(line));
  const QStringList lineByLine = probeResults();
  const QString memoLineByLine = memoText();

  startWindow();
  showPage(1);
  open(file("probe.seq"));
  EXPECT_EQ(QString::fromUtf8("Probé 1"), text("name_long"));
  // The opened memo has one more break than the line-by-line one, after its last line. With no
  // lines there is nothing to end, so both are empty.
  EXPECT_EQ(memoLineByLine + (row.lines.empty() ? "" : "\n"), memoText());
  EXPECT_EQ(lineByLine, probeResults());
  EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Window, ProbeRoundTripTest,
    ::testing::Values(
        ProbeRoundTrip{"OneLine", "ACGTTGCAGGCC", {"ACGTTGCAGGCC"}},
        ProbeRoundTrip{"LastLineAddsLetters", "ACGTAC\nggccgg", {"ACGTAC", "ggccgg"}},
        ProbeRoundTrip{"LastLineAddsNone", "GGGCCCAT\nTT\n\n", {"GGGCCCAT", "TT", ""}},
        ProbeRoundTrip{"LastLineBlanks", "GGGCCCAT\nTT\n  ", {"GGGCCCAT", "TT", "  "}},
        ProbeRoundTrip{"BlankLinesAndWindows1252",
                       QString::fromUtf8("AC GT\n\nacgé"),
                       {"AC GT", "", "acg\xE9"}},
        ProbeRoundTrip{"EmptyMemo", "", {}},
        // 2/3 GC: the unchanged text "66.7" keeps the unrounded value for the Tm,
        // where one analysis of the whole text would round it.
        ProbeRoundTrip{
            "BlankLastLineKeepsAnUnroundedGc",
            "GGAGGAGGAGGA\nGGAGGAGGAGGA\nGGAGGAGGAGGA\nGGAGGAGGAGGA\nGGAGGAGGAGGA\n ",
            {"GGAGGAGGAGGA", "GGAGGAGGAGGA", "GGAGGAGGAGGA", "GGAGGAGGAGGA", "GGAGGAGGAGGA", " "}},
        ProbeRoundTrip{"LettersThatKeepTheGcText",
                       "GGAGGAGGAGGA\nGGAGGAGGAGGA\nGGAGGAGGAGGA\nGGAGGAGGAGGA\nGGAGGAGGAGGA\nGGA",
                       {"GGAGGAGGAGGA", "GGAGGAGGAGGA", "GGAGGAGGAGGA", "GGAGGAGGAGGA",
                        "GGAGGAGGAGGA", "GGA"}}),
    [](const auto& row) { return std::string(row.param.label); });

// With no lines to add, the memo is only emptied, and that does not run the analysis. The result
// fields therefore keep the figures of the former sequence.
TEST_F(FileCommandsTest, OpeningAHeaderOnlyDocumentEmptiesTheMemoWithoutAnalysis) {
  fillProbePage("before", "ACGTACGTGGCC");
  const QStringList before = probeResults();
  WriteBytes(file("empty.seq"), kHeader);
  open(file("empty.seq"));
  EXPECT_EQ("", text("name_long"));
  EXPECT_EQ("", memoText());
  EXPECT_EQ(before, probeResults());

  showPage(0);
  fillOligoPage("n", "ACGT");
  // The Oligo page takes the same file as a document with an empty name and an empty sequence. It
  // is not an error for lines to be absent after the header.
  open(file("empty.seq"));
  EXPECT_EQ("", text("name"));
  EXPECT_EQ("", text("seq"));
}

// The page decides how a document is read, not the extension. The Oligo page takes the name and
// one sequence line, so "CCCC" is dropped. The Probe page takes all lines after the name, so
// "ignored" lands in the memo.
TEST_F(FileCommandsTest, EitherDocumentOpensOnEitherPage) {
  WriteBytes(file("two.seq"), kHeader + "seqdoc\r\nAAAA\r\nCCCC\r\n");
  WriteBytes(file("one.oli"), kHeader + "olidoc\r\nggtt\r\nignored\r\n");
  showPage(0);
  open(file("two.seq"));
  EXPECT_EQ("seqdoc", text("name"));
  EXPECT_EQ("AAAA", text("seq"));
  showPage(1);
  open(file("one.oli"));
  EXPECT_EQ("olidoc", text("name_long"));
  EXPECT_EQ("ggtt\nignored\n", memoText());
}

struct RejectedHeader {
  const char* label;
  std::string bytes;
};

class RejectedHeaderTest : public FileCommandsTest,
                           public ::testing::WithParamInterface<RejectedHeader> {};

TEST_P(RejectedHeaderTest, WarnsAndChangesNothingOnEitherPage) {
  WriteBytes(file("bad.oli"), GetParam().bytes);
  // Both pages hold texts and results before the bad file is opened, so a partly applied load on
  // either page would show.
  fillOligoPage("kept", "ACGTACGT");
  fillProbePage("kept long", "GGCCAATT");
  const QString caption = form->windowTitle();
  const QStringList oligo = oligoResults(), probe = probeResults();
  // The file is opened once per page, which is why two equal warnings are expected below.
  for (int page : {0, 1}) {
    showPage(page);
    open(file("bad.oli"));
  }
  // A wrong header is a warning with one OK button, not an error box: the file could be read, it
  // is just no document.
  EXPECT_EQ(QStringList({kNotVelorn, kNotVelorn}), dialogs.okWarnings());
  EXPECT_EQ("kept", text("name"));
  EXPECT_EQ("ACGTACGT", text("seq"));
  EXPECT_EQ("kept long", text("name_long"));
  EXPECT_EQ("GGCCAATT", memoText());
  EXPECT_EQ(caption, form->windowTitle());
  EXPECT_EQ(oligo, oligoResults());
  EXPECT_EQ(probe, probeResults());
  EXPECT_TRUE(dialogs.errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Window, RejectedHeaderTest,
    ::testing::Values(RejectedHeader{"LetterCase", "velorn - kestrand 1997\r\nn\r\nAAAA\r\n"},
                      RejectedHeader{"TrailingBlank", "Velorn - Kestrand 1997 \r\nn\r\nAAAA\r\n"},
                      RejectedHeader{"BareLineFeeds", "Velorn - Kestrand 1997\nn\nAAAA\n"},
                      RejectedHeader{"Empty", ""}),
    [](const auto& row) { return std::string(row.param.label); });

// The log is traced from top to bottom. The second Open offers a.oli, the file chosen before.
// Saving on the Probe page offers what the dialog holds, at first nothing. Saving on the Oligo
// page puts the name field "a" in, and the last Probe save still finds that "a" there instead of
// b.seq.
TEST_F(FileCommandsTest, DialogsKeepWhatEachCommandSetInThem) {
  WriteBytes(file("a.oli"), kHeader + "a\r\nAC\r\n");
  fillOligoPage("P1", "ACGT");
  open(file("a.oli"));
  showPage(1);
  open(file("a.oli"));
  // Cancelling still logs how the dialog was set up, so the settings can be checked without
  // writing a file.
  dialogs.fileAnswers.push_back(std::nullopt);
  trigger("Saveoligo1");
  save(file("b.seq"));
  showPage(0);
  dialogs.fileAnswers.push_back(std::nullopt);
  trigger("Saveoligo1");
  showPage(1);
  dialogs.fileAnswers.push_back(std::nullopt);
  trigger("Saveoligo1");
  const std::string a = file("a.oli"), b = file("b.seq");
  EXPECT_EQ(QStringList({
                "open title=Open an oligonucleotide filter=Oligo|*.oli ext=OLI name=",
                QString::fromStdString("open title=Open an oligonucleotide filter=Sequence|*.seq "
                                       "ext=OLI name=" +
                                       a),
                "save title= filter=Sequence|*.seq ext=oli name=",
                "save title= filter=Sequence|*.seq ext=oli name=",
                "save title= filter=Oligo|*.oli ext=oli name=a",
                QString::fromStdString("save title= filter=Sequence|*.seq ext=oli name=a"),
            }),
            fileDialogs());
  // Of the four saves one was accepted, and it wrote its file.
  EXPECT_TRUE(fs::exists(b));
}

TEST_F(FileCommandsTest, TheRevCompPageEmptiesTheDialogsFileNames) {
  WriteBytes(file("a.oli"), kHeader + "a\r\nAC\r\n");
  open(file("a.oli"));
  showPage(2);
  // Button1 gets a cancelled answer of its own. The Open that follows must offer no name, where a
  // second Open without this visit would offer a.oli again.
  dialogs.fileAnswers.push_back(std::nullopt);
  click("Button1");
  showPage(0);
  dialogs.fileAnswers.push_back(std::nullopt);
  trigger("Openoligonucleotide1");
  EXPECT_EQ("open title=Open an oligonucleotide filter=Oligo|*.oli ext=OLI name=",
            fileDialogs().back());
}

TEST_F(FileCommandsTest, OnTheRevCompPageNoFileCommandShowsADialogOrPrints) {
  showPage(2);
  const QString caption = form->windowTitle();
  // The answer is queued so that a command which did show a dialog would go on and create the file
  // or change the caption, instead of passing as a cancelled one.
  choose(file("never.oli"));
  for (const char* command : {"Openoligonucleotide1", "Saveoligo1", "Printresults1"}) {
    trigger(command);
  }
  EXPECT_TRUE(fileDialogs().isEmpty());
  EXPECT_TRUE(printed.isEmpty());
  // The print command has to stop before it asks for a target, not merely print nothing.
  EXPECT_EQ(0, printTargetsMade);
  EXPECT_FALSE(fs::exists(file("never.oli")));
  EXPECT_EQ(caption, form->windowTitle());
  EXPECT_TRUE(dialogs.log.isEmpty()) << dialogs.log.join('\n').toStdString();
}

TEST_F(FileCommandsTest, ACancelledDialogChangesNothing) {
  fillOligoPage("kept", "ACGT");
  WriteBytes(file("kept.oli"), kHeader + "old\r\nAAAA\r\n");
  // The whole folder is compared, so a temporary file left behind would be noticed as well as a
  // changed document.
  const auto before = Snapshot(workDir->path());
  for (const char* command : {"Openoligonucleotide1", "Saveoligo1", "Exportoligonucleotidedata1"}) {
    dialogs.fileAnswers.push_back(std::nullopt);
    trigger(command);
  }
  EXPECT_EQ(3, fileDialogs().size());
  EXPECT_EQ("kept", text("name"));
  EXPECT_EQ(before, Snapshot(workDir->path()));
  EXPECT_TRUE(dialogs.warnings().isEmpty());
}

// --- The Qt boxes behind the file commands ----------------------------------

// Polls until a modal box is open, then acts on it; a deadline keeps a missing
// box from hanging the test.
void WhenModalOpens(std::function<void(QMessageBox&)> act) {
  // The dialog calls under test block in their own event loop, so the action must be scheduled
  // before the call. The timer then fires inside that loop, while the box is open.
  auto* timer = new QTimer(qApp);
  // The lambda outlives this function and is copied into the connection, so the clock is shared
  // and the timer is captured by value.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box || clock->elapsed() > 5000) {
      // Stopped before act runs, so that events handled while the box closes cannot start a second
      // round. It is deleted later because this code runs inside the timer's own signal.
      timer->stop();
      timer->deleteLater();
      if (box) act(*box);
    }
  });
  timer->start(15);
}

TEST(QtFileCommandBoxes, TheQuestionTellsTheCloseBoxFromYesAndNo) {
  QtUserDialogs dialogs;
  struct Way {
    const char* label;
    std::function<void(QMessageBox&)> close;
    Answer answer;
  };
  // Esc and the close box both dismiss a dialog, but here they must give different answers: Esc
  // means no, the close box means closed. The export rows depend on the difference, since after
  // the second question no stops the export and closed lets it go on.
  const Way ways[] = {
      {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, Answer::yes},
      {"No", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, Answer::no},
      {"Esc",
       [](QMessageBox& box) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&box, &key);
       },
       Answer::no},
      {"Return takes the default Yes",
       [](QMessageBox& box) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         // Return goes to the widget with the focus, as a real key would, which lets the default
         // button take it. The box itself is the fallback when nothing has the focus.
         QApplication::sendEvent(box.focusWidget() ? box.focusWidget() : &box, &key);
       },
       Answer::yes},
      {"CloseBox", [](QMessageBox& box) { box.close(); }, Answer::closed},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.label);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is read before it is closed. The locals may be captured by reference because
    // askQuestion blocks until the box has gone, while way is copied.
    WhenModalOpens([&, way](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      icon = box.icon();
      way.close(box);
    });
    EXPECT_EQ(way.answer, dialogs.askQuestion(kAskAnywayText));
    EXPECT_EQ("Warning", title);
    EXPECT_EQ(kAskAnywayText, text);
    EXPECT_EQ(QMessageBox::Warning, icon);
  }
}

TEST(QtFileCommandBoxes, TheHeaderWarningHasOneOkButton) {
  QtUserDialogs dialogs;
  QString title;
  int buttons = 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenModalOpens([&](QMessageBox& box) {
    title = box.windowTitle();
    // standardButtons is the set of all standard buttons combined by OR, so equality with Ok also
    // shows that there is no second one.
    buttons = static_cast<int>(box.standardButtons());
    icon = box.icon();
    box.button(QMessageBox::Ok)->click();
  });
  dialogs.showWarning(kNotVelorn);
  EXPECT_EQ("Warning", title);
  EXPECT_EQ(QMessageBox::Ok, buttons);
  EXPECT_EQ(QMessageBox::Warning, icon);
}

// --- Command line ------------------------------------------------------------

struct StartupCase {
  const char* label;
  std::string argument;
  std::string fileName;  // a file created before the start, if any
  std::string fileBytes;
  QString name, seq;  // the fields the window opens with
  QStringList warnings, errors;
};

class StartupTest : public FileCommandsTest, public ::testing::WithParamInterface<StartupCase> {};

// An argument with ".oli" anywhere in it, in any letter case, is opened as a document:
// "primer.oli.bak" and "PRIMER.OLIGO" both count. Other arguments are the sequence itself and are
// put in upper case, so "acgt" gives "ACGT", while a sequence read from a document keeps its case.
TEST_P(StartupTest, TakesTheFirstArgument) {
  const StartupCase& row = GetParam();
  // Rows name the file without a folder, so it is found through the current directory.
  if (!row.fileName.empty()) WriteBytes(file(row.fileName), row.fileBytes);
  // SetUp has already started a window. Its log entries must not count for the start under test.
  dialogs.log.clear();
  startWindow(row.argument);
  EXPECT_EQ(row.name, text("name"));
  EXPECT_EQ(row.seq, text("seq"));
  EXPECT_EQ(row.warnings, dialogs.okWarnings());
  EXPECT_EQ(row.errors, dialogs.errors());
  EXPECT_EQ(0, widget<QTabWidget>("PageControl1").currentIndex());
  // The longer caption needs a name. A start with just a sequence, or one that fails, leaves the
  // plain caption.
  EXPECT_EQ(row.name.isEmpty() ? QStringLiteral("Velorn") : "Velorn 2.21 - " + row.name,
            form->windowTitle());
  // The page computed before the window showed, as typing the same fields does.
  const QStringList atStartUp = oligoResults();
  // A second window gets the same texts by typing, which runs the handlers in the usual way. Equal
  // results show that the start-up path does not skip a computation.
  startWindow();
  fillOligoPage(row.name, row.seq);
  EXPECT_EQ(atStartUp, oligoResults());
}

// Built from kHeader, so it must stay below it: globals of one source file are initialised in the
// order they are defined.
const std::string kPrimerDoc = kHeader + "Primer\r\nacgtt\r\n";

INSTANTIATE_TEST_SUITE_P(
    Window, StartupTest,
    ::testing::Values(
        StartupCase{"LowerCaseSequence", "acgt", "", "", "", "ACGT", {}, {}},
        StartupCase{"AccentedLettersUpperCased",
                    "acgt\xC3\xA9",
                    "",
                    "",
                    "",
                    QString::fromUtf8("ACGTÉ"),
                    {},
                    {}},
        StartupCase{"OverlongUtf8IsNoLetter", "ACGT\xC1\x81", "", "", "", "ACGT??", {}, {}},
        StartupCase{"OliInsideTheName",
                    "primer.oli.bak",
                    "primer.oli.bak",
                    kPrimerDoc,
                    "Primer",
                    "acgtt",
                    {},
                    {}},
        StartupCase{"UpperCaseOligo",
                    "PRIMER.OLIGO",
                    "PRIMER.OLIGO",
                    kPrimerDoc,
                    "Primer",
                    "acgtt",
                    {},
                    {}},
        StartupCase{
            "MixedCaseOli", "Primer.Oli", "Primer.Oli", kPrimerDoc, "Primer", "acgtt", {}, {}},
        StartupCase{"MissingDocument", "missing.oli", "", "", "", "", {}, {"File not found"}},
        StartupCase{"NotADocument",
                    "bad.oli",
                    "bad.oli",
                    "Velorn\r\nx\r\nAAAA\r\n",
                    "",
                    "",
                    {kNotVelorn},
                    {}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(FileCommandsTest, ADirectoryAsTheStartupDocumentIsReportedAndStartUpGoesOn) {
  // The name is that of a document and it exists, so the start tries to open it and fails on
  // access, not with "File not found".
  fs::create_directory(file("folder.oli"));
  dialogs.log.clear();
  startWindow(file("folder.oli").string());
  EXPECT_EQ(QStringList({"File access denied"}), dialogs.errors());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ("", text("seq"));
}

// --- Export ------------------------------------------------------------------

enum class Existing { none, oligoReport, probeReport, emptyFile, oligoReportCtrlZ };

// One export: what the chosen file holds before, the page shown, the scripted answers, the
// questions expected in order and what becomes of the file.
struct ExportCase {
  const char* label;
  Existing existing;
  int page;
  std::vector<Answer> answers;
  QStringList questions;
  enum Result { created, unchanged, appended } result;
};

class ExportTest : public FileCommandsTest, public ::testing::WithParamInterface<ExportCase> {};

// Two questions guard an existing file. The first is asked because it exists, the second if the
// first was answered yes and the file does not begin with the oligo report title. A probe report
// or an empty file therefore brings both, even on the Probe page.
TEST_P(ExportTest, AsksAndWritesThePageBlock) {
  const ExportCase& row = GetParam();
  fillOligoPage("Primer F", "acgtgcaTTGCA");
  fillProbePage("Probe P", "ACGTTGCAGGCCAATT\nGGCC");
  // Filling switches pages, so the page to export is chosen last.
  showPage(row.page);

  const std::string oligoTitle =
      "Velorn - Oligonucleotide properties\r\n" + std::string(35, '-') + "\r\n";
  std::string before;
  switch (row.existing) {
    case Existing::none:
      break;
    case Existing::oligoReport:
      before = oligoTitle + "\r\nName: old\r\n";
      break;
    case Existing::probeReport:
      // This is a report of the same program, but its first line differs from the oligo title, and
      // that is enough for the second question.
      before = "Velorn - Sequence properties\r\nName: x\r\n";
      break;
    case Existing::emptyFile:
      break;
    case Existing::oligoReportCtrlZ:
      // A Ctrl-Z byte marks the end of a text file in the old DOS convention. Appended text must
      // replace it, since a reader that honours it would stop there.
      before = oligoTitle + "\r\nName: old\r\n\x1A\x1A";
      break;
  }
  const fs::path report = file("report.txt");
  if (row.existing != Existing::none) WriteBytes(report, before);
  for (Answer answer : row.answers) dialogs.questionAnswers.push_back(answer);

  exportTo(report);
  EXPECT_EQ(row.questions, dialogs.warnings());
  // A question that was left out would leave its answer in the queue.
  EXPECT_TRUE(dialogs.questionAnswers.empty()) << "every scripted answer was asked for";
  // The RevComp page has no report block, so an export from it creates an empty file or appends
  // nothing.
  std::string block = row.page == 0 ? oligoBlock() : row.page == 1 ? probeBlock() : "";
  std::string expected;
  switch (row.result) {
    case ExportCase::created:
      // The oligo title is added here, on creation. The probe block already contains its own, so
      // adding one would double it.
      expected = (row.page == 0 ? oligoTitle : "") + block;
      break;
    case ExportCase::unchanged:
      expected = before;
      break;
    case ExportCase::appended:
      // Everything from the first Ctrl-Z on is cut. In the other rows find gives npos, and substr
      // then keeps the whole text.
      expected = before.substr(0, before.find('\x1A')) + block;
      break;
  }
  EXPECT_EQ(expected, ReadBytes(report));
  EXPECT_EQ(row.result != ExportCase::unchanged || row.existing != Existing::none,
            fs::exists(report));
  EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

using A = Answer;
const QStringList kFirst = {kAskAppendText};
// The answers do not mean the same in both questions. Closing the first leaves the file alone like
// a no, while closing the second appends like a yes, as ProbeReportOligoYesClosed expects.
const QStringList kBoth = {kAskAppendText, kAskAnywayText};

INSTANTIATE_TEST_SUITE_P(
    Window, ExportTest,
    ::testing::Values(
        ExportCase{"NewFileOligo", Existing::none, 0, {}, {}, ExportCase::created},
        ExportCase{"NewFileProbe", Existing::none, 1, {}, {}, ExportCase::created},
        ExportCase{"NewFileRevCompIsEmpty", Existing::none, 2, {}, {}, ExportCase::created},
        ExportCase{"OligoReportOligoYes",
                   Existing::oligoReport,
                   0,
                   {A::yes},
                   kFirst,
                   ExportCase::appended},
        ExportCase{
            "OligoReportOligoNo", Existing::oligoReport, 0, {A::no}, kFirst, ExportCase::unchanged},
        ExportCase{"OligoReportOligoClosed",
                   Existing::oligoReport,
                   0,
                   {A::closed},
                   kFirst,
                   ExportCase::unchanged},
        ExportCase{"OligoReportProbeYes",
                   Existing::oligoReport,
                   1,
                   {A::yes},
                   kFirst,
                   ExportCase::appended},
        ExportCase{"OligoReportRevCompYes",
                   Existing::oligoReport,
                   2,
                   {A::yes},
                   kFirst,
                   ExportCase::appended},
        ExportCase{"CtrlZCutBeforeAppending",
                   Existing::oligoReportCtrlZ,
                   0,
                   {A::yes},
                   kFirst,
                   ExportCase::appended},
        ExportCase{"ProbeReportOligoYesYes",
                   Existing::probeReport,
                   0,
                   {A::yes, A::yes},
                   kBoth,
                   ExportCase::appended},
        ExportCase{"ProbeReportOligoYesNo",
                   Existing::probeReport,
                   0,
                   {A::yes, A::no},
                   kBoth,
                   ExportCase::unchanged},
        ExportCase{"ProbeReportOligoYesClosed",
                   Existing::probeReport,
                   0,
                   {A::yes, A::closed},
                   kBoth,
                   ExportCase::appended},
        ExportCase{"ProbeReportProbeYesYes",
                   Existing::probeReport,
                   1,
                   {A::yes, A::yes},
                   kBoth,
                   ExportCase::appended},
        ExportCase{
            "ProbeReportProbeNo", Existing::probeReport, 1, {A::no}, kFirst, ExportCase::unchanged},
        ExportCase{"EmptyFileOligoYesYes",
                   Existing::emptyFile,
                   0,
                   {A::yes, A::yes},
                   kBoth,
                   ExportCase::appended},
        ExportCase{"EmptyFileProbeYesNo",
                   Existing::emptyFile,
                   1,
                   {A::yes, A::no},
                   kBoth,
                   ExportCase::unchanged},
        ExportCase{"EmptyFileRevCompYesYes",
                   Existing::emptyFile,
                   2,
                   {A::yes, A::yes},
                   kBoth,
                   ExportCase::appended}),
    [](const auto& row) { return std::string(row.param.label); });

// Export and Save share one dialog. The export empties its default extension and nothing sets it
// again, so the next save offers ext= and writes "primer" without ".oli". The Probe page's save
// then offers that path, as it puts in no name of its own.
TEST_F(FileCommandsTest, TheSaveDialogLosesItsDefaultExtensionAfterAnExport) {
  fillOligoPage("P", "ACGT");
  dialogs.fileAnswers.push_back(std::nullopt);
  trigger("Saveoligo1");
  dialogs.fileAnswers.push_back(std::nullopt);
  trigger("Exportoligonucleotidedata1");
  save(file("primer"));
  showPage(1);
  dialogs.fileAnswers.push_back(std::nullopt);
  trigger("Saveoligo1");
  EXPECT_EQ(QStringList({"save title= filter=Oligo|*.oli ext=oli name=P",
                         "save title= filter=All files (*.*)|*.* ext= name=P",
                         "save title= filter=Oligo|*.oli ext= name=P",
                         QString::fromStdString("save title= filter=Sequence|*.seq ext= name=" +
                                                file("primer").string())}),
            fileDialogs());
  EXPECT_EQ(kHeader + "P\r\nACGT\r\n", ReadBytes(file("primer")));
}

TEST_F(FileCommandsTest, AnEmptyMeltWritesTwoBlanksBeforeTheDegreeSign) {
  fillOligoPage("", "");
  exportTo(file("r.txt"));
  const std::string report = ReadBytes(file("r.txt"));
  // The melt text is empty between the blank after the colon and the blank before the degree sign,
  // so both blanks stand side by side. No placeholder is written for a missing value.
  EXPECT_NE(std::string::npos, report.find("nM primer):  \xB0"
                                           "C\r\n"))
      << report;
  EXPECT_NE(std::string::npos, report.find("\r\nName: \r\n")) << report;
}

// --- Printing ----------------------------------------------------------------

TEST_F(FileCommandsTest, PrintsTheOligoPageLines) {
  // The accented letter checks that the lines reach the target in Windows-1252, which the
  // recording target turns back into a QString.
  fillOligoPage(QString::fromUtf8("Fé"), "acgtgcaTTGCA");
  trigger("Printresults1");
  EXPECT_EQ(
      QStringList({"begin", "Velorn - Oligonucleotide analysis", QString(33, '-'), "",
                   QString::fromUtf8("Name: Fé"), "Sequence: acgtgcaTTGCA",
                   "Iupac seq: " + text("seq_iupac"), "Length: " + text("len") + " b.",
                   "Molecular weight: " + text("mw"),
                   "Molar extinction coef.: " + text("mec") + " l/mol", "GC percent: " + text("gc"),
                   "Tm (" + text("sel") + " mM salt; " + text("amorces") +
                       " nM primer): " + text("melt") + QString::fromUtf8(" °C"),
                   "end"}),
      printed);

  // Nothing is cached: the next printout shows the new texts.
  printed.clear();
  retype(edit("seq"), "GG");
  trigger("Printresults1");
  // Eleven lines plus "begin" and "end". The check is fatal because the indexes below would
  // otherwise run past a shorter list.
  ASSERT_EQ(13, printed.size());
  EXPECT_EQ("Sequence: GG", printed[5]);
  EXPECT_EQ("Length: 2 b.", printed[7]);
}

TEST_F(FileCommandsTest, PrintsTheProbePageLines) {
  // The Probe printout has no name line, unlike its report block, so this name must not turn up in
  // the log.
  fillProbePage("not printed", "ACGTTGCAGGCC");
  trigger("Printresults1");
  EXPECT_EQ(QStringList({"begin", "Velorn - Sequence analysis", QString(26, '-'), "",
                         "Length: " + text("len_long") + " bp", "GC percent: " + text("gc_long"),
                         "Tm (" + text("fa") + "% formamide; " + text("ssc") +
                             "xSSC): " + text("melt_long") + QString::fromUtf8(" °C"),
                         "end"}),
            printed);
  EXPECT_EQ("12", text("len_long"));
}

TEST_F(FileCommandsTest, APrinterFailureEndsThePrintoutWithTheErrorBox) {
  form->setPrintTargetFactory(
      [this] { return std::make_unique<RecordingPrintTarget>(printed, 3); });
  fillOligoPage("n", "ACGT");
  trigger("Printresults1");
  // No "end" follows: the job is not closed as if it were complete, and the exception is turned
  // into the error box by the command.
  EXPECT_EQ(QStringList({"begin", "Velorn - Oligonucleotide analysis", QString(33, '-')}), printed);
  EXPECT_EQ(QStringList({"The printer refused the print job"}), dialogs.errors());
}

TEST_F(FileCommandsTest, APdfPrintoutReadsBackAsThePrintedLines) {
  if (!ProgramInstalled("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const fs::path pdf = file("out.pdf");
  // The path is captured by value because the factory is kept by the window. With a file name the
  // target writes a PDF there, so no printer is needed.
  form->setPrintTargetFactory(
      [pdf] { return std::make_unique<QtPrintTarget>(QString::fromStdString(pdf.string())); });
  fillOligoPage("PDF primer", "ACGTTGCA");
  trigger("Printresults1");
  ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
  const QString pdfText =
      QString::fromStdString(CaptureCommand("pdftotext -layout '" + pdf.string() + "' -"));
  QStringList lines = pdfText.split('\n');
  // The text from pdftotext carries the page margin as blanks, and spacing between the lines may
  // come out as empty lines. Trimming and dropping them leaves the printed texts, which is also
  // why the report's own empty line is not in the expected list.
  for (QString& line : lines) line = line.trimmed();
  lines.removeAll(QString());
  lines.removeAll(QStringLiteral("\f"));
  EXPECT_EQ(
      QStringList({"Velorn - Oligonucleotide analysis", QString(33, '-'), "Name: PDF primer",
                   "Sequence: ACGTTGCA", "Iupac seq: " + text("seq_iupac"), "Length: 8 b.",
                   "Molecular weight: " + text("mw"),
                   "Molar extinction coef.: " + text("mec") + " l/mol", "GC percent: " + text("gc"),
                   "Tm (" + text("sel") + " mM salt; " + text("amorces") +
                       " nM primer): " + text("melt") + QString::fromUtf8(" °C")}),
      lines);
}

TEST_F(FileCommandsTest, WithoutAPrinterTheErrorBoxSaysSo) {
  // With a printer installed the test would send it a real page.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
  form->setPrintTargetFactory([] { return std::make_unique<QtPrintTarget>(); });
  fillOligoPage("n", "ACGT");
  trigger("Printresults1");
  EXPECT_EQ(QStringList({"No printer is installed"}), dialogs.errors());
}

// The window's own printer, from the module it loads at the first print.
TEST_F(FileCommandsTest, TheWindowsOwnPrinterWithoutAPrinterSaysSo) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
  // SetUp replaced the window's printing with the recording target. This puts in the loader, so
  // the printer module is really loaded.
  form->setPrintTargetFactory(LoadPrintTarget);
  fillOligoPage("n", "ACGT");
  trigger("Printresults1");
  EXPECT_EQ(QStringList({"No printer is installed"}), dialogs.errors());
}

// On a real print queue, through the window's own printer: a queue that takes
// the job gets the page, one that rejects it brings the error box with the
// reason the print system gives, and nothing is printed.
TEST_F(FileCommandsTest, PrintResultsOnARealQueueReportsARefusalWithItsReason) {
  PrintServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  ASSERT_TRUE(server.addQueue("bench") && server.addQueue("office")) << server.failure();
  // The queue exists but rejects jobs, and the reason given here has to come back word for word in
  // the error box.
  ASSERT_TRUE(server.command("cupsreject -r 'Toner low, ask Ana' office"));
  form->setPrintTargetFactory([] { return std::make_unique<QtPrintTarget>(); });
  fillOligoPage("real queue", "ACGTTGCA");

  // The target is made without a printer name, so the default queue decides where the job goes.
  // Changing the default between the two prints tests both queues through the same path.
  ASSERT_TRUE(server.command("lpadmin -d bench"));
  trigger("Printresults1");
  EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
  // The job is passed on by the print server after trigger has returned, so the output has to be
  // polled. %%EOF stands at the end of a PDF, which shows that the job arrived whole and not just
  // began.
  EXPECT_TRUE(
      WaitFor([&] { return ReadBytes(server.output("bench")).find("%%EOF") != std::string::npos; },
              std::chrono::seconds(10)))
      << "the job did not arrive; jobs: " << server.unfinishedJobs();

  ASSERT_TRUE(server.command("lpadmin -d office"));
  trigger("Printresults1");
  EXPECT_EQ(QStringList({"Destination \"office\" is not accepting jobs: Toner low, ask Ana"}),
            dialogs.errors());
  // The error must come before anything is sent, so the refusing queue has no output file at all.
  EXPECT_FALSE(fs::exists(server.output("office")));
}

// --- Settings file -----------------------------------------------------------

std::string SettingsBytes(const std::string& a, const std::string& b, const std::string& c) {
  // The three values in the order of the option fields. Tests use it for writing a file and for
  // checking one, so it fixes the key names, their order and the line ends.
  return "[reader]\r\ndelay_between_bases=" + a + "\r\ngroup_every_bases=" + b +
         "\r\ndelay_between_group=" + c + "\r\n";
}

// The start-up texts are 0, 3 and 1500. A start without the file neither reports an error nor
// creates it; the file appears at the close.
TEST_F(FileCommandsTest, WithoutASettingsFileTheFirstCloseWritesTheStartUpTexts) {
  EXPECT_EQ("0", options().edit1Text());
  EXPECT_TRUE(form->close());
  EXPECT_EQ(SettingsBytes("0", "3", "1500"), ReadBytes("velorn.ini"));
  EXPECT_TRUE(dialogs.errors().isEmpty());
}

struct SettingsCase {
  const char* label;
  std::string file;
  std::string edit1, edit2, edit3;
};

class SettingsTest : public FileCommandsTest, public ::testing::WithParamInterface<SettingsCase> {};

// The key names do not matter: the line after the section goes to the first field, and so on.
// Swapped lines therefore give 5, 20, 700. The value is what follows the first equals sign, so
// "x==y" stays whole, and 20 characters at most are taken. A file with the section line alone
// gives three empty texts, not the defaults.
TEST_P(SettingsTest, TheFirstActivationReadsTheFileByPosition) {
  const SettingsCase& row = GetParam();
  // The window from SetUp has already started without this file, so a new one is needed to read
  // it.
  WriteBytes("velorn.ini", row.file);
  startWindow();
  EXPECT_EQ(row.edit1, options().edit1Text());
  EXPECT_EQ(row.edit2, options().edit2Text());
  EXPECT_EQ(row.edit3, options().edit3Text());
  EXPECT_TRUE(dialogs.errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Window, SettingsTest,
    ::testing::Values(
        SettingsCase{"AsWritten", SettingsBytes("10", "4", "900"), "10", "4", "900"},
        SettingsCase{"TwentyFiveCharactersGiveTwenty",
                     SettingsBytes("1234567890123456789012345", "3", "1500"),
                     "12345678901234567890", "3", "1500"},
        SettingsCase{"EqualsSignInAValue", SettingsBytes("a=b", "3", "x==y"), "a=b", "3", "x==y"},
        SettingsCase{"SwappedLines",
                     "[reader]\r\ngroup_every_bases=5\r\ndelay_between_bases=20\r\n"
                     "delay_between_group=700\r\n",
                     "5", "20", "700"},
        SettingsCase{"OneLine", "[reader]\r\n", "", "", ""},
        SettingsCase{"BlankAfterEquals", SettingsBytes(" 7", "3", "1500"), " 7", "3", "1500"},
        SettingsCase{"Windows1252", SettingsBytes("\xE9t\xE9", "3", "1500"), "\xE9t\xE9", "3",
                     "1500"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(FileCommandsTest, ValuesSurviveARestartWholeAndAreReadOnlyOnce) {
  const std::string long25 = "1234567890123456789012345";
  options().setEdit1Text(long25);
  options().setEdit2Text("a=b");
  // Coming back to the window does not read the file again.
  WriteBytes("velorn.ini", SettingsBytes("9", "9", "9"));
  QWidget other;
  other.show();
  other.activateWindow();
  // The window system changes the active window in its own time. Without the wait the main window
  // might not have lost its activation, and getting it back would test nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(long25, options().edit1Text());

  EXPECT_TRUE(form->close());
  // Writing does not shorten a value: all 25 characters are in the file, over the 9s put there
  // meanwhile. The cut to 20 happens at the next reading.
  EXPECT_EQ(SettingsBytes(long25, "a=b", "1500"), ReadBytes("velorn.ini"));
  startWindow();
  EXPECT_EQ(long25.substr(0, 20), options().edit1Text());
  EXPECT_EQ("a=b", options().edit2Text());
}

TEST_F(FileCommandsTest, TheSettingsFileFollowsTheCurrentDirectory) {
  const fs::path first = workDir->path(), second = file("elsewhere");
  fs::create_directory(second);
  WriteBytes(first / "velorn.ini", SettingsBytes("1", "2", "3"));
  startWindow();
  EXPECT_EQ("1", options().edit1Text());
  options().setEdit3Text("42");
  // What a file dialog may do to the process.
  fs::current_path(second);
  // The path is resolved at the close, not remembered from the start. The file that was read stays
  // as it was, and the changed value goes to the new folder along with the two unchanged ones.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(SettingsBytes("1", "2", "3"), ReadBytes(first / "velorn.ini"));
  EXPECT_EQ(SettingsBytes("1", "2", "42"), ReadBytes(second / "velorn.ini"));
  // Started while the second folder is current, the new window reads the file from there, hence
  // 42.
  startWindow();
  EXPECT_EQ("42", options().edit3Text());
}

// File > Exit is itself a handler: the failed save inside the close must still
// be reported by the close, which then completes.
TEST_F(FileCommandsTest, ExitWithASettingsFileThatCannotBeWrittenReportsOnceAndCloses) {
  // A folder under the file's name makes the write fail for root too, where permissions would not.
  fs::create_directory("velorn.ini");
  trigger("Exit1");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(QStringList({"File access denied"}), dialogs.errors());
}

TEST_F(FileCommandsTest, ASettingsFileThatCannotBeWrittenIsReportedOnceAndTheWindowCloses) {
  fs::create_directory("velorn.ini");
  // The start must pass over the folder without a message, so the single error counted below is
  // the one from the close.
  startWindow();
  EXPECT_EQ("0", options().edit1Text()) << "a directory does not count as the file";
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(1, dialogs.errors().size());
  EXPECT_TRUE(fs::is_directory("velorn.ini"));
}

// A folder the user may not write into, made read-only by the test itself;
// as root the folder and its files belong to the unprivileged user the close
// then runs as, so the permissions bind either way.
class ReadOnlyFolderTest : public FileCommandsTest {
 protected:
  void SetUp() override {
    FileCommandsTest::SetUp();
    locked = file("locked");
    fs::create_directory(locked);
  }
  void TearDown() override {
    // Write permission has to come back before the base class cleans up, because entries of a
    // read-only folder cannot be deleted by an ordinary user.
    fs::permissions(locked, fs::perms(0755));
    FileCommandsTest::TearDown();
  }
  // Makes the folder current and read-only, and closes the window as the
  // unprivileged user.
  void closeInTheLockedFolder() {
    fs::current_path(locked);
    // Changing the owner and the mode needs the rights the test started with, so both come before
    // the switch of user. The user object ends with this function and gives those rights back to
    // the checks in the caller.
    ASSERT_TRUE(GiveToUnprivilegedUser(locked));
    fs::permissions(locked, fs::perms(0555));
    UnprivilegedUser user;
    // A skip inside a helper leaves the helper alone, so the tests that call this look at
    // IsSkipped() and return before checking a window that was not closed.
    if (!user.active()) GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_TRUE(form->close());
  }
  fs::path locked;
};

TEST_F(ReadOnlyFolderTest, AWritableSettingsFileInItIsSavedInPlaceAndTheWindowCloses) {
  // The file may be written though the folder may not. Saving by way of a temporary file and a
  // rename would fail here, so the close has to write into the existing file.
  WriteBytes(locked / "velorn.ini", SettingsBytes("5", "6", "7"));
  fs::current_path(locked);
  startWindow();
  EXPECT_EQ("5", options().edit1Text());
  options().setEdit1Text("99");
  closeInTheLockedFolder();
  if (IsSkipped()) return;
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.log.join('\n').toStdString();
  EXPECT_EQ(SettingsBytes("99", "6", "7"), ReadBytes(locked / "velorn.ini"));
  // One entry means velorn.ini is alone in the folder.
  EXPECT_EQ(1u, Snapshot(locked).size()) << "no temporary file";
}

TEST_F(ReadOnlyFolderTest, WithoutASettingsFileTheCloseReportsOnceAndTheWindowCloses) {
  // With no file to write into, one would have to be created, and the read-only folder forbids
  // that.
  closeInTheLockedFolder();
  if (IsSkipped()) return;
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(QStringList({"File access denied"}), dialogs.errors());
  EXPECT_TRUE(Snapshot(locked).empty());
}

TEST_F(FileCommandsTest, AnUnreadableSettingsFileIsReportedAndTheDefaultsStay) {
  WriteBytes("velorn.ini", SettingsBytes("5", "6", "7"));
  ::chmod("velorn.ini", 0);
  dialogs.log.clear();
  {
    // Root may read a file whatever its mode, so mode 0 has an effect only after the switch of
    // user. The inner block ends the switch before the checks and before the mode is set back.
    UnprivilegedUser user;
    if (!user.active()) GTEST_SKIP() << "cannot drop privileges";
    startWindow();
  }
  EXPECT_EQ(QStringList({"File access denied"}), dialogs.errors());
  EXPECT_EQ("0", options().edit1Text());
  EXPECT_EQ("1500", options().edit3Text());
  ::chmod("velorn.ini", 0644);
}

// --- Failures with real faults -----------------------------------------------

TEST_F(FileCommandsTest, FailedSavesKeepWhatExistedAndShowTheErrorBox) {
  const fs::path locked = file("locked");
  fs::create_directory(locked);
  WriteBytes(locked / "old.oli", kHeader + "old\r\nAAAA\r\n");
  WriteBytes(file("old.seq"), kHeader + "old\r\nCCCC\r\n");
  fs::create_directory(file("folder"));
  ::chmod(locked.c_str(), 0555);
  // Taken when all files, folders and modes are in place. It is compared after each fault, so
  // damage done by one case is reported under that case.
  const auto before = Snapshot(workDir->path());
  fillOligoPage("new", "GGGGGGGGGGGG");
  fillProbePage("new", "TTTTTTTTTTTT");

  struct Fault {
    const char* label;
    int page;
    fs::path target;
    bool unprivileged = false;
    // Zero means no limit. The case with 20 bytes stops inside the header line, which alone is 24
    // bytes long.
    rlim_t sizeLimit = 0;
    QString error;  // empty: any error text
  };
  const Fault faults[] = {
      {"NewFileInAReadOnlyDirectory", 0, locked / "new.oli", true, 0, "File access denied"},
      {"DirectoryAsTheFile", 0, file("folder"), false, 0, "File access denied"},
      {"DirectoryAsTheSequenceFile", 1, file("folder"), false, 0, "File access denied"},
      {"FullDisk", 0, "/dev/full", false, 0, "Disk full"},
      {"FullDiskSequence", 1, "/dev/full", false, 0, "Disk full"},
      {"WriteFailsMidway", 1, file("old.seq"), false, 20, "File too large"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.label);
    // Not all systems have /dev/full, and without it the save would try to create an ordinary file
    // in /dev.
    if (fault.target == "/dev/full" && !fs::exists("/dev/full")) continue;
    dialogs.log.clear();
    showPage(fault.page);
    choose(fault.target);
    {
      // Both helpers act from construction to the end of the block. They are optional so that a
      // case gets just the fault it asks for, and they are gone before the folder is read and the
      // results are reported.
      std::optional<UnprivilegedUser> user;
      if (fault.unprivileged) user.emplace();
      std::optional<FileSizeLimit> limit;
      if (fault.sizeLimit) limit.emplace(fault.sizeLimit);
      trigger("Saveoligo1");
    }
    ASSERT_EQ(1, dialogs.errors().size()) << dialogs.log.join('\n').toStdString();
    if (!fault.error.isEmpty()) {
      EXPECT_EQ(fault.error, dialogs.errors().front());
    }
    // This includes old.seq after the write that broke off: its former document must still be
    // complete.
    EXPECT_EQ(before, Snapshot(workDir->path()));
  }
  ::chmod(locked.c_str(), 0755);
}

TEST_F(FileCommandsTest, FailedOpensAndExportsKeepTheFieldsAndTheFiles) {
  fs::create_directory(file("folder"));
  WriteBytes(file("report.txt"), "Velorn - Oligonucleotide properties\r\n");
  ::chmod(file("report.txt").c_str(), 0444);
  const auto before = Snapshot(workDir->path());
  fillOligoPage("kept", "ACGT");
  const QStringList oligo = oligoResults();

  open(file("missing.oli"));
  open(file("folder"));
  exportTo(file("folder"));      // a directory is no file: create fails
  exportTo(file("report.txt"));  // read-only: the append is refused
  if (fs::exists("/dev/full")) exportTo("/dev/full");
  // In the order of the calls above: the missing document, the folder opened, the folder exported
  // to, and the read-only report.
  QStringList expected = {"File not found", "File access denied", "File access denied",
                          "File access denied"};
  // A device is refused before its first line would be read.
  if (fs::exists("/dev/full")) expected << kNotAFile;
  EXPECT_EQ(expected, dialogs.errors());
  EXPECT_EQ("kept", text("name"));
  EXPECT_EQ("ACGT", text("seq"));
  EXPECT_EQ(oligo, oligoResults());
  EXPECT_EQ(before, Snapshot(workDir->path()));
  ::chmod(file("report.txt").c_str(), 0644);
}

// A FIFO opens without waiting for a writer, /dev/zero is not read until
// memory runs out, and a 200 MB one-line file is not read at all: one box
// each, no field changed. A hang here would be the fault itself.
TEST_F(FileCommandsTest, FifosDevicesAndHugeFilesAreRefusedWithOneBoxEach) {
  ASSERT_EQ(0, ::mkfifo(file("fifo.oli").c_str(), 0644));
  // The link has a document's name, so the check must look at what the name leads to and not at
  // the name or the link itself.
  fs::create_symlink("/dev/zero", file("zero.oli"));
  // The file starts with a good header, so it is not refused as a foreign file. Its size is what
  // must stop the load.
  WriteBytes(file("big.seq"), kHeader);
  // Extending a file with truncate leaves a hole that reads as zeros, so 200 << 20, or 209,715,200
  // bytes, take hardly any disk space. The limit of 64 MB is 67,108,864.
  ASSERT_EQ(0, ::truncate(file("big.seq").c_str(), 200 << 20));
  fillOligoPage("kept", "ACGT");
  fillProbePage("kept", "GGCC");
  const QStringList oligo = oligoResults(), probe = probeResults();

  showPage(0);
  open(file("fifo.oli"));
  open(file("zero.oli"));
  exportTo(file("fifo.oli"));  // exists: asked, then refused before a byte
  showPage(1);
  open(file("big.seq"));
  EXPECT_EQ(QStringList({kNotAFile, kNotAFile, kNotAFile,
                         QStringLiteral("File too large for a document: more than 64 MB")}),
            dialogs.errors());
  EXPECT_EQ(QStringList({kAskAppendText}), dialogs.warnings());
  EXPECT_EQ("kept", text("name"));
  EXPECT_EQ(oligo, oligoResults());
  EXPECT_EQ("kept", text("name_long"));
  EXPECT_EQ("GGCC", memoText());
  EXPECT_EQ(probe, probeResults());
  // The export must not have replaced the pipe with an ordinary file.
  EXPECT_TRUE(fs::is_fifo(file("fifo.oli")));
  EXPECT_EQ(200 << 20, fs::file_size(file("big.seq")));

  // The same at start-up, from the command line and as the settings file.
  dialogs.log.clear();
  startWindow(file("fifo.oli").string());
  EXPECT_EQ(QStringList({kNotAFile}), dialogs.errors());
  EXPECT_EQ("", text("seq"));
  // With a pipe under the settings name, opening it for reading could wait for a writer without
  // end, and so could the write at the close.
  ASSERT_EQ(0, ::mkfifo("velorn.ini", 0644));
  dialogs.log.clear();
  startWindow();
  EXPECT_EQ(QStringList({kNotAFile}), dialogs.errors());
  EXPECT_EQ("0", options().edit1Text());
  EXPECT_TRUE(form->close());
  // The log is not cleared between the start and the close, so it holds both refusals. Their texts
  // differ: reading also excludes devices, writing names pipes and sockets.
  EXPECT_EQ(
      QStringList({kNotAFile, QStringLiteral("Not a file: a pipe or socket cannot be written")}),
      dialogs.errors());
  EXPECT_TRUE(fs::is_fifo("velorn.ini"));
  EXPECT_FALSE(form->isVisible());
}

// --- Speed -------------------------------------------------------------------

// Not a timed test: it prints the figure for the record and checks the end state.
TEST_F(FileCommandsTest, OpensATenThousandLineDocument) {
  std::string document = kHeader + "big\r\n";
  const std::string line = "ACGTTGCAAGGCCTTAACGTTGCAAGGCCTTAACGTTGCAAGGCCTTAACGTTGCAAGGC";
  // 10,000 lines of 60 letters. Appending them one at a time with an analysis after each would
  // look at an ever longer text, which is the cost the one-pass load avoids.
  for (int i = 0; i < 10000; ++i) document += line + "\r\n";
  WriteBytes(file("big.seq"), document);
  showPage(1);
  QElapsedTimer clock;
  clock.start();
  open(file("big.seq"));
  const qint64 ms = clock.elapsed();
  std::printf("[ measure  ] opening a 10,000-line sequence document: %lld ms\n",
              static_cast<long long>(ms));
  // 10,000 times 60 gives "600000", so all the lines were counted in the result and not just the
  // last.
  EXPECT_EQ(QString::number(10000 * line.size()), text("len_long"));
  // The break after the last line leaves an empty block at the end, which is not a line of the
  // document.
  EXPECT_EQ(10000, memo("Memo1").blockCount() - 1);
}

}  // namespace
}  // namespace velorn::testing
