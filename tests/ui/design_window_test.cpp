// The Design window through its real widgets: marks made in the text or on
// the map recompute the pairs, a newer request supersedes an older one, the
// saved and copied bytes are those of velorn-calc design on the same record,
// bad templates are said and lose nothing, and the Tools menu reaches it.

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "files.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "ui/design/design_window.h"
#include "ui/design/template_map.h"
#include "ui/design/template_text.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/primer_check/primer_table_model.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

using design_window::DesignWindow;

// A template of evenly mixed bases, the same every run.
std::string RandomBases(int length, unsigned seed) {
  // The standard fixes the sequence mt19937 gives for a seed, and the plain remainder keeps the
  // bases identical on each platform, which a standard distribution object would not promise. The
  // remainder favours no base, since 4 divides the generator's range of 2^32 values. Another seed,
  // length or letter order gives another template, and tests that expect exactly five pairs depend
  // on the one they get.
  std::mt19937 random(seed);
  std::string bases;
  for (int i = 0; i < length; ++i) bases += "ACGT"[random() % 4];
  return bases;
}

// velorn-calc design on `record`, its standard output.
std::string CalcDesign(const std::string& record, const std::filesystem::path& dir) {
  // The name is fixed, so a second call with the same directory overwrites the first call's input.
  // That does no harm because the process is waited for and its output is returned by value. Tests
  // that save their own files in that directory must use other names.
  const std::filesystem::path input = dir / "record.boulder";
  WriteBytes(input, record);
  QProcess calc;
  calc.start(QStringLiteral(VELORN_CALC),
             {QStringLiteral("design"), QString::fromStdString(input.string())});
  // A non-fatal check, because the ASSERT macros return without a value and so cannot stand in a
  // function that returns a string. A command that fails to start or runs longer than a minute
  // fails the test here, and the caller goes on with whatever output there was.
  EXPECT_TRUE(calc.waitForFinished(60000));
  return calc.readAllStandardOutput().toStdString();
}

// TAG=VALUE of a Boulder-IO output record.
std::map<std::string, std::string> Tags(const std::string& output) {
  std::map<std::string, std::string> tags;
  std::size_t at = 0;
  while (at < output.size()) {
    // On a last line without a newline, end is npos. The count end - at is then huge and substr
    // cuts it to the rest of the text, so that line is still read. The break further down must
    // come before at = end + 1, which would wrap to 0 and start over from the first line.
    const std::size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end - at);
    const std::size_t equals = line.find('=');
    // Skips lines without an equals sign and the lone "=" that closes a Boulder-IO record. The
    // split is at the first equals sign, so a value may hold more of them. If a tag occurs twice,
    // the later value replaces the earlier one.
    if (equals != std::string::npos && equals > 0) {
      tags[line.substr(0, equals)] = line.substr(equals + 1);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return tags;
}

// Gives each test a new window, an empty settings directory and a queue of scripted dialog
// answers. The window holds a reference to the dialogs, so it is declared last and reset in
// TearDown, before the members it uses go away. The helpers act on the real child widgets, found
// by their object names.
class DesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the window is built: QSettings::setPath affects settings objects created
    // afterwards, and the window takes its stored fields while it is constructed. In the other
    // order a test would start from the user's own settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir.path().string()));
    window = std::make_unique<DesignWindow>(dialogs);
    window->show();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends mouse or key
    // events to a window that was not shown. TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { window.reset(); }

  void waitForDesign() {
    // The macro runs the event loop while it polls, which lets the worker's result be delivered to
    // the window. Events still queued when designing() turns false are handled by the call after
    // it. With no design pending this returns without using up the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!window->designing(), 30000);
    QCoreApplication::processEvents();
  }
  void setTemplate(const QString& text) {
    // The text change itself asks for the design, and designing() is already true when
    // setPlainText returns, so the wait cannot slip through before the request has begun. Marks
    // made earlier stay, because setting the text does not clear them.
    window->templateEdit().setPlainText(text);
    waitForDesign();
  }
  QPushButton& button(const char* name) {
    auto* found = window->findChild<QPushButton*>(QLatin1String(name));
    // A reference cannot stand for a missing button, and ASSERT cannot be used in a function that
    // returns a value. GoogleTest reports the exception as a failure with this text, where a null
    // pointer would end the whole run.
    if (!found) throw std::runtime_error(std::string("no button ") + name);
    return *found;
  }
  // Selects the characters [from, to) of the template's text.
  void selectText(int from, int to) {
    QTextCursor cursor = window->templateEdit().textCursor();
    // The first position sets the anchor and the second, with KeepAnchor, moves the other end.
    // textCursor() returns a copy, so nothing is selected in the editor until setTextCursor hands
    // it back. Offsets count characters of the text; they equal base numbers only where the
    // template is one bare line.
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    window->templateEdit().setTextCursor(cursor);
  }
  QString message() { return window->message().text(); }

  TempDir settingsDir;
  TempDir files;
  ScriptedDialogs dialogs;
  std::unique_ptr<DesignWindow> window;
};

TEST_F(DesignTest, MarkingATargetInTheTextRecomputesAndEveryPairSurroundsIt) {
  const std::string bases = RandomBases(1500, 1);
  setTemplate(QString::fromStdString(bases));
  // There must be pairs on show before the mark is made; otherwise the checks for empty rows right
  // after the click would hold without anything having been taken away.
  ASSERT_FALSE(window->rows().empty()) << message().toStdString();
  selectText(700, 740);
  // The click is delivered within this call and no event loop runs before the checks below. They
  // therefore see the window between request and result, however fast the worker is.
  QTest::mouseClick(&button("targetButton"), Qt::LeftButton);
  // At once: no pair of the old request on show.
  EXPECT_TRUE(window->rows().empty());
  EXPECT_EQ(0, window->table().model()->rowCount());
  EXPECT_EQ(0, window->map().pairCount());
  waitForDesign();
  // The selection [700, 740) of an unbroken line becomes a start of 700, counted from 0, and a
  // length of 40. The rows below count from 1, so the same target covers bases 701 to 740 there.
  ASSERT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(700, window->designTemplate().targets[0].start);
  EXPECT_EQ(40, window->designTemplate().targets[0].length);
  // The list, the table model and the map must all show the same five pairs; checking one of them
  // would miss a view left behind by an update.
  ASSERT_EQ(5u, window->rows().size()) << message().toStdString();
  EXPECT_EQ(5, window->table().model()->rowCount());
  EXPECT_EQ(5, window->map().pairCount());
  for (const design_window::PairRow& row : window->rows()) {
    EXPECT_LE(row.left.last, 700);    // 1-based last base before the target's first (701)
    EXPECT_GE(row.right.first, 741);  // after its last (740)
  }
  // The same as the command on the record the window shows.
  const auto tags = Tags(CalcDesign(window->recordText(), files.path()));
  // at() throws on a missing tag, so a command that reported an error in place of pairs fails
  // here. The target is compared first: it shows that the record really carried the mark, without
  // which equal primers would prove little.
  EXPECT_EQ(tags.at("SEQUENCE_TARGET"), "700,40");
  EXPECT_EQ(tags.at("PRIMER_LEFT_0_SEQUENCE"), window->rows()[0].left.sequence);
  EXPECT_EQ(tags.at("PRIMER_RIGHT_0_SEQUENCE"), window->rows()[0].right.sequence);
}

TEST_F(DesignTest, ASelectionInFastaTextCountsBasesOnlyAndAnExcludedStretchIsAvoided) {
  // A header, numbered lines of ten bases with blanks: only the bases count.
  const std::string bases = RandomBases(1200, 2);
  QString text = QStringLiteral(">chr7 region\n");
  for (int i = 0; i < 1200; i += 60) {
    // The number is padded to five characters, so each line has 6 characters before its bases and
    // is 73 long with its newline. The header takes 13. Base 600 therefore stands at 13 + 10 * 73
    // + 6 = 749, which is what OffsetOfBase has to find.
    text += QStringLiteral("%1 ").arg(i + 1, 5);
    for (int j = 0; j < 60; j += 10) {
      text += QString::fromStdString(bases.substr(static_cast<std::size_t>(i + j), 10)) + u' ';
    }
    text += u'\n';
  }
  setTemplate(text);
  ASSERT_EQ("chr7", window->designTemplate().id);
  ASSERT_EQ(bases, window->designTemplate().bases);
  // Bases 601..660 (1-based) are the eleventh line's.
  const int from = design_window::OffsetOfBase(text, 600);
  // The end of a selection is exclusive, so it lies one character past base 659. That base is at
  // 749 + 5 * 11 + 9 = 813, so the selection [749, 814) holds 65 characters, of which 5 are blanks
  // and 60 are bases.
  const int to = design_window::OffsetOfBase(text, 659) + 1;
  // Five bases fit within one block of ten, so no blank falls between them and the text can be
  // compared directly with the bases.
  EXPECT_EQ(text.mid(from, 5), QString::fromStdString(bases.substr(600, 5)));
  selectText(from, to);
  QTest::mouseClick(&button("excludedButton"), Qt::LeftButton);
  waitForDesign();
  ASSERT_EQ(1u, window->designTemplate().excluded.size());
  EXPECT_EQ(600, window->designTemplate().excluded[0].start);
  EXPECT_EQ(60, window->designTemplate().excluded[0].length);
  ASSERT_FALSE(window->rows().empty());
  for (const design_window::PairRow& row : window->rows()) {
    for (const auto* oligo : {&row.left, &row.right}) {
      // The stretch 600,60 counted from 0 covers bases 601 to 660 counted from 1. A primer must
      // end at 600 or before, or begin at 661 or after. Each primer is checked alone, because an
      // excluded stretch may lie inside the product between the two.
      EXPECT_TRUE(oligo->last <= 600 || oligo->first >= 661) << oligo->first << "-" << oligo->last;
    }
  }
}

TEST_F(DesignTest, ADragOnTheMapSelectsTheStretchAndAClickSelectsThePair) {
  setTemplate(QString::fromStdString(RandomBases(2000, 3)));
  window->resize(1200, 800);
  // Lets the resize and the layout that follows it be handled. The x positions computed from here
  // on would otherwise belong to the map's old width.
  QTest::qWait(50);
  design_window::TemplateMap& map = window->map();
  const int y = map.markTrack().center().y();
  // With 2000 bases in a window 1200 pixels wide, a pixel need not stand for one particular base.
  // The expected ends are therefore read back with baseAtX from the pixels used, not taken as 900
  // and 960.
  const int x1 = map.xOfBase(900), x2 = map.xOfBase(960);
  QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(x1, y));
  QTest::mouseMove(&map, QPoint((x1 + x2) / 2, y));
  QTest::mouseMove(&map, QPoint(x2, y));
  QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(x2, y));
  const design::Interval stretch = map.selection();
  EXPECT_EQ(map.baseAtX(x1), stretch.start);
  // The base under the pointer at release belongs to the stretch, so the last base is start +
  // length - 1. Counting the end as exclusive would make the selection one base too short.
  EXPECT_EQ(map.baseAtX(x2), stretch.start + stretch.length - 1);
  // The text shows the same stretch selected.
  EXPECT_EQ(QString::fromStdString(window->designTemplate().bases.substr(
                static_cast<std::size_t>(stretch.start), static_cast<std::size_t>(stretch.length))),
            window->templateEdit().textCursor().selectedText());
  QTest::mouseClick(&button("targetButton"), Qt::LeftButton);
  waitForDesign();
  ASSERT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(stretch.start, window->designTemplate().targets[0].start);
  // The click below uses pair index 2, so at least three pairs must be there before pairRow(2) and
  // rows()[2] are read.
  ASSERT_GE(window->map().pairCount(), 3);
  // A click on the third pair's product selects its row.
  const QRect row = map.pairRow(2);
  // The point clicked is halfway between the end of the left primer and the start of the right
  // one, so it lies on the product and on neither primer.
  const auto& pair = window->rows()[2];
  QTest::mouseClick(
      &map, Qt::LeftButton, {},
      QPoint(map.xOfBase((pair.left.last + pair.right.first) / 2.0), row.center().y()));
  EXPECT_EQ(2, map.selectedPair());
  // Selecting on the map has to carry over to the table. Map, rows() and table share one order,
  // which is why index 2 means the same pair in all three.
  const QModelIndexList selected = window->table().selectionModel()->selectedRows();
  ASSERT_EQ(1, selected.size());
  EXPECT_EQ(2, selected.front().row());
}

TEST_F(DesignTest, DraggingATargetAlongTheMapDesignsAtEveryStep) {
  setTemplate(QString::fromStdString(RandomBases(5000, 17)));
  window->resize(1200, 800);
  QTest::qWait(50);
  window->markTarget({1000, 40});
  waitForDesign();
  ASSERT_FALSE(window->rows().empty());
  design_window::TemplateMap& map = window->map();
  const int y = map.markTrack().center().y();
  // The map moves a mark by keeping the distance between its start and the base first grabbed.
  // That base is read back from the pixel, since with 5000 bases the pixel at 1020 may stand for a
  // neighbour of it.
  const int grabbed = map.baseAtX(map.xOfBase(1020));
  QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(map.xOfBase(1020), y));
  int shown = 0;
  // Connected after the first design has been shown, so that the counter covers the drag alone.
  // The lambda runs on the window's thread while events are handled, and therefore needs no lock.
  QObject::connect(window.get(), &DesignWindow::designShown, window.get(), [&] { ++shown; });
  for (int base = 1200; base <= 3000; base += 600) {
    QTest::mouseMove(&map, QPoint(map.xOfBase(base), y));
    // The old pairs go at once; the new ones come for this place of the mark.
    EXPECT_TRUE(window->rows().empty());
    EXPECT_TRUE(window->designing());
    // Runs the event loop for a moment so that a result may arrive between two steps. Where it
    // does, the next move has pairs to clear again, which makes the check for empty rows a real
    // one.
    QTest::qWait(20);
  }
  QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(map.xOfBase(3000), y));
  waitForDesign();
  // How many intermediate designs get shown depends on the machine's speed, so only the last one
  // can be demanded.
  EXPECT_GE(shown, 1);
  ASSERT_EQ(1u, window->designTemplate().targets.size());
  const design::Interval target = window->designTemplate().targets[0];
  // For example, if the grabbed pixel stands for base 1021 and the release pixel for 2998, the
  // target starts at 2998 - 21 = 2977. Its length stays 40, because a move shifts the mark without
  // resizing it.
  EXPECT_EQ(map.baseAtX(map.xOfBase(3000)) - (grabbed - 1000), target.start);
  EXPECT_EQ(40, target.length);
  ASSERT_FALSE(window->rows().empty());
  for (const auto& row : window->rows()) {
    // The target starts at a number counted from 0, which equals the last base before it counted
    // from 1. A target 2977,40 covers bases 2978 to 3017, so the left primer ends at 2977 at the
    // latest and the right one begins at 3018 at the earliest.
    EXPECT_LE(row.left.last, target.start);
    EXPECT_GE(row.right.first, target.start + target.length + 1);
  }
  // A press beside every mark selects instead of moving.
  const design::Interval before = target;
  QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(map.xOfBase(200), y));
  QTest::mouseMove(&map, QPoint(map.xOfBase(300), y));
  QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(map.xOfBase(300), y));
  EXPECT_EQ(before.start, window->designTemplate().targets[0].start);
  EXPECT_EQ(map.baseAtX(map.xOfBase(200)), map.selection().start);
}

// One mark at a time: a click on its band and Delete, or its band's context
// menu, removes that mark alone; the others stay and the design follows.
TEST_F(DesignTest, AMarkIsRemovedOnItsOwnByDeleteOrItsContextMenu) {
  setTemplate(QString::fromStdString(RandomBases(3000, 21)));
  window->resize(1200, 800);
  QTest::qWait(50);
  window->markTarget({800, 30});
  window->markTarget({1400, 30});
  // The excluded stretches are added out of map order on purpose: 1100 gets index 0 and 300 gets
  // index 1. Indexes follow the order of making and the arrow keys follow the position, so the
  // checks below can tell the two apart.
  window->markExcluded({1100, 40});
  window->markExcluded({300, 40});
  waitForDesign();
  design_window::TemplateMap& map = window->map();
  const int y = map.markTrack().center().y();
  // The x is computed at each call from the map's present scale. Each base passed in lies well
  // inside its band, so rounding to a pixel cannot land beside the mark.
  const auto band = [&](int base) { return QPoint(map.xOfBase(base), y); };

  // A click on the second target selects it (outlined), Delete removes it alone.
  QTest::mouseClick(&map, Qt::LeftButton, {}, band(1415));
  EXPECT_TRUE(map.selectedMark().target);
  EXPECT_EQ(1, map.selectedMark().index);
  EXPECT_EQ(2u, window->designTemplate().targets.size());  // a click moves nothing
  EXPECT_EQ(1400, window->designTemplate().targets[1].start);
  map.setFocus();
  QTest::keyClick(&map, Qt::Key_Delete);
  ASSERT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(800, window->designTemplate().targets[0].start);
  EXPECT_EQ(2u, window->designTemplate().excluded.size());
  // An index of -1 means that no mark is selected. Removing a mark has to clear the selection; if
  // the index stayed, the next Delete would act on some other mark.
  EXPECT_EQ(-1, map.selectedMark().index);
  // Messages count from 1 and include both ends, so the mark 1400,30 is named 1401-1430. The
  // record keeps start and length counted from 0.
  EXPECT_TRUE(message().contains(QStringLiteral("Removed the target 1401-1430")))
      << message().toStdString();
  EXPECT_TRUE(window->designing());
  waitForDesign();
  EXPECT_EQ(std::string::npos, window->recordText().find("1400,30"));
  // The newline right after 800,30 proves that this is the only target left on the line, since
  // further targets would follow on the same line.
  EXPECT_NE(std::string::npos, window->recordText().find("SEQUENCE_TARGET=800,30\n"));
  ASSERT_FALSE(window->rows().empty()) << message().toStdString();
  for (const auto& row : window->rows()) {
    EXPECT_LE(row.left.last, 800);
    EXPECT_GE(row.right.first, 831);
  }
  // A Delete with no mark selected removes nothing.
  QTest::keyClick(&map, Qt::Key_Delete);
  EXPECT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(2u, window->designTemplate().excluded.size());
  // From the keyboard: Left and Right go along the marks (300, 800, 1100), Delete removes.
  QTest::keyClick(&map, Qt::Key_Right);
  EXPECT_FALSE(map.selectedMark().target);
  EXPECT_EQ(1, map.selectedMark().index);  // the excluded stretch at 300
  QTest::keyClick(&map, Qt::Key_Right);
  EXPECT_TRUE(map.selectedMark().target);  // the target at 800
  QTest::keyClick(&map, Qt::Key_Right);
  QTest::keyClick(&map, Qt::Key_Right);  // stays on the last, 1100
  EXPECT_FALSE(map.selectedMark().target);
  EXPECT_EQ(0, map.selectedMark().index);
  // The selection stands on 1100, so two steps to the left go by way of the target at 800 to the
  // stretch at 300, which Delete then removes.
  QTest::keyClick(&map, Qt::Key_Left);
  QTest::keyClick(&map, Qt::Key_Left);
  QTest::keyClick(&map, Qt::Key_Delete);  // the excluded stretch at 300
  ASSERT_EQ(1u, window->designTemplate().excluded.size());
  EXPECT_EQ(1100, window->designTemplate().excluded[0].start);
  waitForDesign();
  // Made again, the stretch goes to the end of the list, so 1100 has index 0 and 300 has index 1,
  // as at the start of the test.
  window->markExcluded({300, 40});  // back, as the menu's part below expects
  waitForDesign();

  // The context menu of the first excluded band: that stretch goes, the other stays.
  QString offered;
  // Set before the event is sent, because sendEvent does not return until the menu has closed. The
  // timer fires inside the menu's own event loop, and this is the one place where the test can act
  // on the open menu.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // value(0) gives a null pointer for an empty menu where indexing would stop the program. The
    // offered text then stays empty and the comparison below reports it.
    QAction* action = menu->actions().value(0);
    offered = action ? action->text() : QString();
    if (action) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    // If the click did not close the menu, its event loop would go on and the test would hang in
    // sendEvent. Closing it here turns that into an ordinary failed check.
    if (menu->isVisible()) menu->close();
  });
  const QPoint at = band(1120);
  QContextMenuEvent context(QContextMenuEvent::Mouse, at, map.mapToGlobal(at));
  QApplication::sendEvent(&map, &context);
  EXPECT_EQ(QStringLiteral("&Remove this excluded stretch"), offered);
  ASSERT_EQ(1u, window->designTemplate().excluded.size());
  // Removing index 0 moves the stretch at 300 to the front, so excluded[0] now names it.
  EXPECT_EQ(300, window->designTemplate().excluded[0].start);
  EXPECT_EQ(1u, window->designTemplate().targets.size());
  waitForDesign();
  EXPECT_EQ(std::string::npos, window->recordText().find("1100,40"));
  // A menu dismissed removes nothing.
  QTimer::singleShot(0, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  const QPoint target = band(810);
  QContextMenuEvent dismissed(QContextMenuEvent::Mouse, target, map.mapToGlobal(target));
  QApplication::sendEvent(&map, &dismissed);
  EXPECT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(1u, window->designTemplate().excluded.size());
}

// Save, Copy and Send asked for while the worker designs wait for its result
// with the window free (buttons off, busy cursor), never design on the event
// loop's thread, and never export the result of inputs changed since.
TEST_F(DesignTest, ExportsAskedForWhileDesigningWaitForTheWorkerAndTakeTheNewestResult) {
  const QString bases = QString::fromStdString(RandomBases(4000, 22));
  const std::filesystem::path saved = files.path() / "waited.boulder";
  // The scripted answers are a queue, and opening a file dialog takes one from it. An answer still
  // in the queue later in the test shows that no dialog has been opened.
  dialogs.fileAnswers.push_back(QString::fromStdString(saved.string()));
  // The template set and Save clicked with no event handled in between: the
  // worker's result, even if ready, cannot have been shown yet.
  window->templateEdit().setPlainText(bases);
  ASSERT_TRUE(window->designing());
  button("saveBoulderButton").click();
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_EQ(1u, dialogs.fileAnswers.size());  // no dialog before the design is there
  EXPECT_TRUE(window->waitingToExport());
  for (const char* name : {"sendButton", "copyButton", "saveBoulderButton", "saveCsvButton"}) {
    EXPECT_FALSE(button(name).isEnabled()) << name;
  }
  EXPECT_EQ(Qt::BusyCursor, window->cursor().shape());
  EXPECT_TRUE(message().contains(QStringLiteral("Save as Boulder-IO follows")))
      << message().toStdString();
  // The inputs change while it waits: the file gets the newer design only.
  window->markTarget({2000, 30});
  EXPECT_TRUE(window->waitingToExport());
  // Waits on the export flag rather than on designing(), because the file is written after the
  // result has arrived. Once the flag is down the file must exist and the buttons and cursor must
  // be back.
  QTRY_VERIFY_WITH_TIMEOUT(!window->waitingToExport(), 30000);
  ASSERT_TRUE(std::filesystem::exists(saved)) << message().toStdString();
  EXPECT_FALSE(window->designing());
  for (const char* name : {"sendButton", "copyButton", "saveBoulderButton", "saveCsvButton"}) {
    EXPECT_TRUE(button(name).isEnabled()) << name;
  }
  EXPECT_NE(Qt::BusyCursor, window->cursor().shape());
  const std::string bytes = ReadBytes(saved);
  EXPECT_EQ(CalcDesign(window->recordText(), files.path()), bytes);
  EXPECT_EQ("2000,30", Tags(bytes).at("SEQUENCE_TARGET"));
  ASSERT_FALSE(window->rows().empty());

  // Copy the same way: the clipboard gets the pairs once they are there.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  window->markTarget({2500, 30});
  button("copyButton").click();
  EXPECT_EQ(QStringLiteral("before"), QApplication::clipboard()->text());
  QTRY_VERIFY_WITH_TIMEOUT(!window->waitingToExport(), 30000);
  const QStringList lines = QApplication::clipboard()->text().split(u'\n');
  // The copied text is a header, one line for each pair and a final newline, and split() gives an
  // empty string after that newline. Five pairs thus make seven entries.
  ASSERT_EQ(static_cast<qsizetype>(window->rows().size()) + 2, lines.size());
  EXPECT_EQ(QString::fromStdString(window->rows()[0].left.sequence), lines[1].split(u'\t')[2]);

  // A template made bad while Save waits: nothing to wait for, nothing saved.
  const std::filesystem::path never = files.path() / "never.csv";
  // Leaves exactly one answer in the queue, so that the count of 1 further down means that the
  // save dialog was not opened.
  dialogs.fileAnswers.clear();
  dialogs.fileAnswers.push_back(QString::fromStdString(never.string()));
  window->markTarget({3000, 30});
  button("saveCsvButton").click();
  EXPECT_TRUE(window->waitingToExport());
  // A bad text ends the wait within this very call, which is why the flag, the button and the
  // cursor are checked without running the event loop.
  window->templateEdit().setPlainText(QStringLiteral("ACGTJ"));
  EXPECT_FALSE(window->waitingToExport());
  EXPECT_TRUE(button("saveCsvButton").isEnabled());
  EXPECT_NE(Qt::BusyCursor, window->cursor().shape());
  // Gives the superseded design time to finish and deliver its result, which must not bring the
  // cancelled save back to life.
  QTest::qWait(100);
  EXPECT_FALSE(std::filesystem::exists(never));
  EXPECT_EQ(1u, dialogs.fileAnswers.size());

  // Closed while Copy waits: nothing is copied afterwards.
  window->templateEdit().setPlainText(bases);
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  button("copyButton").click();
  EXPECT_TRUE(window->waitingToExport());
  // close() hides the window but leaves the object alive in the fixture, so designing() can still
  // be polled and a late result still reaches the window. It is that late result which must not be
  // copied.
  window->close();
  QTRY_VERIFY_WITH_TIMEOUT(!window->designing(), 30000);
  QCoreApplication::processEvents();
  EXPECT_EQ(QStringLiteral("kept"), QApplication::clipboard()->text());
}

TEST_F(DesignTest, HoveringAPairShowsItsFiguresAndNoFitSaysWhy) {
  setTemplate(QString::fromStdString(RandomBases(1200, 18)));
  window->resize(1200, 800);
  QTest::qWait(50);
  ASSERT_FALSE(window->rows().empty());
  design_window::TemplateMap& map = window->map();
  const auto& best = window->rows()[0];
  const QPoint at(map.xOfBase((best.left.last + best.right.first) / 2.0),
                  map.pairRow(0).center().y());
  // Sending the help event directly avoids moving the pointer and waiting out the tooltip delay.
  // QToolTip::text() then returns what the map put on show for that position.
  QHelpEvent help(QEvent::ToolTip, at, map.mapToGlobal(at));
  QApplication::sendEvent(&map, &help);
  const QString tip = QToolTip::text();
  EXPECT_TRUE(tip.startsWith(QStringLiteral("Pair 1, penalty "))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromStdString(best.left.sequence)));
  EXPECT_TRUE(tip.contains(QString::fromStdString(best.right.sequence)));
  EXPECT_TRUE(tip.contains(QStringLiteral("product %1 bp").arg(best.productSize)));
  QToolTip::hideText();
  // From the keyboard: Down and Up go from pair to pair, the table follows.
  map.setFocus();
  // With no pair selected the first Down takes pair 0. Two more go to 1 and 2, and Up comes back
  // to 1.
  QTest::keyClick(&map, Qt::Key_Down);
  EXPECT_EQ(0, map.selectedPair());
  QTest::keyClick(&map, Qt::Key_Down);
  QTest::keyClick(&map, Qt::Key_Down);
  QTest::keyClick(&map, Qt::Key_Up);
  EXPECT_EQ(1, map.selectedPair());
  ASSERT_EQ(1, window->table().selectionModel()->selectedRows().size());
  EXPECT_EQ(1, window->table().selectionModel()->selectedRows().front().row());
  // Limits no pair meets: the window says so with primer3's counts.
  window->findChild<QDoubleSpinBox*>(QStringLiteral("tmMin"))->setValue(75);
  window->findChild<QDoubleSpinBox*>(QStringLiteral("tmOpt"))->setValue(76);
  window->findChild<QDoubleSpinBox*>(QStringLiteral("tmMax"))->setValue(77);
  waitForDesign();
  EXPECT_TRUE(window->rows().empty());
  EXPECT_TRUE(message().contains(QStringLiteral("low tm")));
  EXPECT_TRUE(
      message().startsWith(QStringLiteral("No pair meets the limits. Left primers: considered ")))
      << message().toStdString();
}

TEST_F(DesignTest, TheNewestRequestWinsAndNoOlderResultIsShown) {
  setTemplate(QString::fromStdString(RandomBases(5000, 4)));
  int shown = 0;
  QObject::connect(window.get(), &DesignWindow::designShown, window.get(), [&] {
    ++shown;
    // Whatever is shown belongs to what the window shows now.
    const design_window::DesignOutcome now = design_window::RunRecord(window->recordText());
    const auto rows = design_window::PairRows(now.result);
    ASSERT_EQ(rows.size(), window->rows().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].left.sequence, window->rows()[i].left.sequence);
      EXPECT_EQ(rows[i].right.sequence, window->rows()[i].right.sequence);
    }
  });
  // Marks in a row, without waiting: most requests are superseded unseen.
  for (int i = 0; i < 12; ++i) {
    window->clearMarks();
    window->markTarget({1000 + 200 * i, 30});
  }
  waitForDesign();
  EXPECT_GE(shown, 1);
  // Each of the 12 rounds changes the marks twice, by clearing and by marking, which makes up to
  // 24 requests. Fewer shown designs than that proves that some were superseded.
  EXPECT_LT(shown, 24);
  ASSERT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(3200, window->designTemplate().targets[0].start);
  ASSERT_FALSE(window->rows().empty());
  for (const auto& row : window->rows()) {
    EXPECT_LE(row.left.last, 3200);
    EXPECT_GE(row.right.first, 3231);
  }
}

TEST_F(DesignTest, SaveAsBoulderIoWritesTheCommandsOutputAndItRunsAgain) {
  setTemplate(QStringLiteral(">amplicon-7\n") + QString::fromStdString(RandomBases(1800, 5)));
  // The internal oligo and the salt are changed from their defaults so that the saved record shows
  // whether the fields reach it. A file written from default values would fail the tag checks
  // below.
  window->findChild<QCheckBox*>(QStringLiteral("internalOligo"))->setChecked(true);
  window->findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"))->setValue(60);
  window->markTarget({800, 25});
  window->markExcluded({300, 40});
  waitForDesign();
  ASSERT_FALSE(window->rows().empty()) << message().toStdString();
  const std::filesystem::path saved = files.path() / "design.boulder";
  dialogs.fileAnswers.push_back(QString::fromStdString(saved.string()));
  QTest::mouseClick(&button("saveBoulderButton"), Qt::LeftButton);
  const std::string bytes = ReadBytes(saved);
  const std::string expected = CalcDesign(window->recordText(), files.path());
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, bytes);
  const auto tags = Tags(bytes);
  EXPECT_EQ("amplicon-7", tags.at("SEQUENCE_ID"));
  EXPECT_EQ("800,25", tags.at("SEQUENCE_TARGET"));
  EXPECT_EQ("300,40", tags.at("SEQUENCE_EXCLUDED_REGION"));
  EXPECT_EQ("60", tags.at("PRIMER_SALT_MONOVALENT"));
  EXPECT_EQ("1", tags.at("PRIMER_PICK_INTERNAL_OLIGO"));
  EXPECT_EQ(window->rows()[0].internal.sequence, tags.at("PRIMER_INTERNAL_0_SEQUENCE"));
  // The saved file designs again to the same pairs.
  const auto again = Tags(CalcDesign(bytes, files.path()));
  for (const char* tag :
       {"PRIMER_PAIR_0_PENALTY", "PRIMER_LEFT_0_SEQUENCE", "PRIMER_RIGHT_0_SEQUENCE",
        "PRIMER_INTERNAL_0_SEQUENCE", "PRIMER_PAIR_NUM_RETURNED"}) {
    EXPECT_EQ(tags.at(tag), again.at(tag)) << tag;
  }
}

TEST_F(DesignTest, CopyAndCsvHoldTheCommandsFigures) {
  setTemplate(QString::fromStdString(RandomBases(1500, 6)));
  window->markTarget({650, 30});
  waitForDesign();
  ASSERT_EQ(5u, window->rows().size());
  const auto tags = Tags(CalcDesign(window->recordText(), files.path()));
  // Nothing selected: every pair, header first.
  QTest::mouseClick(&button("copyButton"), Qt::LeftButton);
  const QStringList lines = QApplication::clipboard()->text().split(u'\n');
  ASSERT_EQ(7, lines.size());  // header, 5 pairs, the last line's end
  EXPECT_EQ(QString(), lines.back());
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Rank\tPenalty\tLeft primer\tLeft position")))
      << lines[0].toStdString();
  for (int i = 0; i < 5; ++i) {
    const QStringList cells = lines[i + 1].split(u'\t');
    // The cells used below are the rank and penalty (0 and 1), the left primer (2 to 5), the right
    // primer (6 to 8) and the product size (10). A column inserted in the table shifts these
    // numbers.
    ASSERT_EQ(12, cells.size()) << lines[i + 1].toStdString();
    const std::string n = std::to_string(i);
    EXPECT_EQ(QString::number(i + 1), cells[0]);
    // The command prints more digits; the window rounds the same figure.
    EXPECT_NEAR(std::stod(tags.at("PRIMER_PAIR_" + n + "_PENALTY")), cells[1].toDouble(),
                0.0005 + 1e-6);
    EXPECT_EQ(tags.at("PRIMER_LEFT_" + n + "_SEQUENCE"), cells[2].toStdString());
    const std::string left = tags.at("PRIMER_LEFT_" + n);  // start,length (0-based)
    const int start = std::stoi(left.substr(0, left.find(',')));
    const int length = std::stoi(left.substr(left.find(',') + 1));
    // The command gives the start counted from 0 and a length, the window the first and last base
    // counted from 1. For example, 120,20 covers bases 120 to 139 from 0 and is shown as 121-140.
    EXPECT_EQ(std::to_string(start + 1) + "-" + std::to_string(start + length),
              cells[3].toStdString());
    // Two decimals allow a rounding error of 0.005; the bound is a little wider so that a figure
    // right on the edge does not fail.
    EXPECT_NEAR(std::stod(tags.at("PRIMER_LEFT_" + n + "_TM")), cells[4].toDouble(), 0.0055);
    EXPECT_NEAR(std::stod(tags.at("PRIMER_LEFT_" + n + "_GC_PERCENT")), cells[5].toDouble(),
                0.0055);
    EXPECT_EQ(tags.at("PRIMER_RIGHT_" + n + "_SEQUENCE"), cells[6].toStdString());
    const std::string right = tags.at("PRIMER_RIGHT_" + n);  // 5' end,length
    const int end = std::stoi(right.substr(0, right.find(',')));
    const int rightLength = std::stoi(right.substr(right.find(',') + 1));
    // For a right primer the command gives its 5' end, which is its highest position, and the
    // primer runs down from there. For example, 300,20 covers 281 to 300 from 0, shown as 282-301:
    // 300 - 20 + 2 and 300 + 1.
    EXPECT_EQ(std::to_string(end - rightLength + 2) + "-" + std::to_string(end + 1),
              cells[7].toStdString());
    EXPECT_NEAR(std::stod(tags.at("PRIMER_RIGHT_" + n + "_TM")), cells[8].toDouble(), 0.0055);
    EXPECT_EQ(tags.at("PRIMER_PAIR_" + n + "_PRODUCT_SIZE"), cells[10].toStdString());
  }
  // Two rows selected: only those.
  window->table().selectRow(1);
  window->table().selectionModel()->select(window->table().model()->index(3, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::mouseClick(&button("copyButton"), Qt::LeftButton);
  const QStringList two = QApplication::clipboard()->text().split(u'\n');
  ASSERT_EQ(4, two.size());
  EXPECT_EQ(lines[2], two[1]);
  EXPECT_EQ(lines[4], two[2]);

  // CSV: a byte order mark, the header, the same cells, CR LF.
  const std::filesystem::path csv = files.path() / "pairs.csv";
  dialogs.fileAnswers.push_back(QString::fromStdString(csv.string()));
  QTest::mouseClick(&button("saveCsvButton"), Qt::LeftButton);
  std::string expected = "\xEF\xBB\xBF";
  // Six lines are the header and all five pairs, although two rows are still selected: the
  // selection limits Copy and not the CSV file. The empty seventh entry is left out.
  for (int i = 0; i < 6; ++i) {
    // replace() changes the string in place and the list is const, hence the copy. Turning tabs
    // into commas gives the right file only because no cell holds a comma or a quote that would
    // need quoting.
    expected += QString(lines[i]).replace(u'\t', u',').toStdString() + "\r\n";
  }
  EXPECT_EQ(expected, ReadBytes(csv));
}

TEST_F(DesignTest, AnAlreadyExistingFileIsReplacedOnlyOnYes) {
  setTemplate(QString::fromStdString(RandomBases(900, 7)));
  const std::filesystem::path csv = files.path() / "kept.csv";
  WriteBytes(csv, "mine\n");
  dialogs.fileAnswers.push_back(QString::fromStdString(csv.string()));
  // The scripted answer No to the question whether to replace the file. The old bytes must then
  // still be there, and the warning must have been asked exactly once.
  dialogs.warningAnswers.push_back(false);
  QTest::mouseClick(&button("saveCsvButton"), Qt::LeftButton);
  EXPECT_EQ("mine\n", ReadBytes(csv));
  ASSERT_EQ(1, dialogs.warnings().size());
  EXPECT_TRUE(dialogs.warnings()[0].contains(QStringLiteral("already exists")));
}

// A template the design cannot take: the reason, and nothing lost.
struct BadTemplate {
  const char* label;
  std::string text;
  // A part of the message the window must show, as UTF-8 because some hold curly quotes. It is
  // therefore converted with fromUtf8 before it is compared.
  const char* says;
};
// GoogleTest finds this function through the type's namespace and uses it to name the parameter in
// its output. Without it the object would be printed as raw bytes.
void PrintTo(const BadTemplate& bad, std::ostream* out) {
  *out << bad.label;
}

class BadTemplateTest : public DesignTest, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(BadTemplateTest, IsSaidAndTheTextAndMarksStay) {
  const std::string good = RandomBases(1000, 8);
  setTemplate(QString::fromStdString(good));
  // The target lies inside this template of 1000 bases but past the end of the 300 bases that one
  // case puts in its place. That case has an error only because the mark is kept.
  window->markTarget({500, 20});
  waitForDesign();
  ASSERT_FALSE(window->rows().empty());
  const QString text = QString::fromStdString(GetParam().text);
  window->templateEdit().setPlainText(text);
  waitForDesign();
  EXPECT_TRUE(message().contains(QString::fromUtf8(GetParam().says))) << message().toStdString();
  EXPECT_TRUE(window->rows().empty());
  EXPECT_EQ(0, window->table().model()->rowCount());
  EXPECT_EQ(0, window->map().pairCount());
  // Nothing lost: the text as typed, the marks as made.
  EXPECT_EQ(text, window->templateEdit().toPlainText());
  ASSERT_EQ(1u, window->designTemplate().targets.size());
  EXPECT_EQ(500, window->designTemplate().targets[0].start);
  // Saving says the same and writes nothing.
  const std::filesystem::path saved = files.path() / "bad.boulder";
  // An answer is provided so that a save dialog, if one opened, would have a path to write to. The
  // missing file then shows that the refusal held.
  dialogs.fileAnswers.push_back(QString::fromStdString(saved.string()));
  QTest::mouseClick(&button("saveBoulderButton"), Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_TRUE(message().contains(QString::fromUtf8(GetParam().says)));
  // Mended, the design runs again with the marks.
  window->templateEdit().setPlainText(QString::fromStdString(good));
  waitForDesign();
  EXPECT_FALSE(window->rows().empty()) << message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadTemplateTest,
    ::testing::Values(BadTemplate{"Empty", "", "The template is empty"},
                      BadTemplate{"OnlyAHeader", ">name only\n", "The template is empty"},
                      BadTemplate{"ALetterThatIsNoBase", RandomBases(600, 9) + "\nACGTJACGT",
                                  "\u2018J\u2019 on line 2, column 5 is not a base"},
                      BadTemplate{"AnIupacCode", "ACGTACGRACGT",
                                  "\u2018R\u2019 on line 1, column 8"},
                      BadTemplate{"AGapSign", "ACGT-ACGT", "\u2018-\u2019 on line 1, column 5"},
                      BadTemplate{"TwoFastaRecords", ">a\n" + RandomBases(600, 10) + "\n>b\nACGT\n",
                                  "holds 2 FASTA records"},
                      BadTemplate{"TooLong", std::string(design_window::kMaxTemplateBases + 1, 'A'),
                                  "longer than 200000 bases"},
                      BadTemplate{"ShorterThanTheTarget", RandomBases(300, 11),
                                  "TARGET beyond end of sequence"}));

TEST_F(DesignTest, LimitsOutOfOrderAreSaidOnTheirFieldsAndTheDesignWaits) {
  setTemplate(QString::fromStdString(RandomBases(1000, 19)));
  ASSERT_FALSE(window->rows().empty());
  // Each case changes one field so that it clashes with one neighbour left at its default, such as
  // a minimum size of 22 against the optimum of 20. The list names both fields of the clash, as
  // both have to be marked. A changed default would alter the numbers in the messages.
  const struct {
    const char* field;
    double value;
    const char* says;
    std::vector<const char*> marked;
  } cases[] = {
      {"productMin",
       400,
       "Product size: the minimum (400) is above the maximum (300).",
       {"productMin", "productMax"}},
      {"sizeMin",
       22,
       "Primer size: the minimum (22) is above the optimum (20).",
       {"sizeMin", "sizeOpt"}},
      {"sizeMax",
       19,
       "Primer size: the optimum (20) is above the maximum (19).",
       {"sizeOpt", "sizeMax"}},
      {"tmOpt",
       64,
       "Primer Tm: the optimum (64.0) is above the maximum (63.0).",
       {"tmOpt", "tmMax"}},
      {"gcMin",
       55,
       "Primer GC: the minimum (55.0) is above the optimum (50.0).",
       {"gcMin", "gcOpt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // The fields are of two classes, whole numbers and decimals, and share only this base, which
    // has no setValue. The casts below choose the right one, and the case's value is stored as a
    // double to serve both.
    auto* box = window->findChild<QAbstractSpinBox*>(QLatin1String(c.field));
    ASSERT_NE(nullptr, box);
    const QString before = box->text();
    if (auto* whole = qobject_cast<QSpinBox*>(box)) {
      whole->setValue(static_cast<int>(c.value));
    } else {
      qobject_cast<QDoubleSpinBox*>(box)->setValue(c.value);
    }
    waitForDesign();
    EXPECT_EQ(QString::fromUtf8(c.says), message());
    EXPECT_TRUE(window->rows().empty());
    // Goes over all spin boxes in the window, not just the two expected, so that a mark on an
    // unrelated field or one left from the case before also fails. The mark is read from the
    // accessible description, which is what a screen reader gets.
    for (QAbstractSpinBox* field : window->findChildren<QAbstractSpinBox*>()) {
      const bool expected = std::find_if(c.marked.begin(), c.marked.end(), [&](const char* name) {
                              return field->objectName() == QLatin1String(name);
                            }) != c.marked.end();
      EXPECT_EQ(expected, !field->accessibleDescription().isEmpty())
          << field->objectName().toStdString();
    }
    // Put back: the marks go and the pairs come back.
    if (auto* whole = qobject_cast<QSpinBox*>(box)) {
      whole->setValue(before.toInt());
    } else {
      qobject_cast<QDoubleSpinBox*>(box)->setValue(before.toDouble());
    }
    waitForDesign();
    EXPECT_FALSE(window->rows().empty()) << message().toStdString();
    EXPECT_TRUE(box->accessibleDescription().isEmpty());
  }
}

TEST_F(DesignTest, OpenReadsFastaAndABadFileIsRefusedWithTheTextKept) {
  const std::string bases = RandomBases(1000, 13);
  const std::filesystem::path good = files.path() / "good.fa";
  // The file has CR LF line ends, a second word in the header and the sequence on two lines. The
  // record must come out as the first word, gene-3, and the joined bases without any line end
  // characters.
  WriteBytes(good,
             ">gene-3 some gene\r\n" + bases.substr(0, 500) + "\r\n" + bases.substr(500) + "\r\n");
  dialogs.fileAnswers.push_back(QString::fromStdString(good.string()));
  QTest::mouseClick(&button("openButton"), Qt::LeftButton);
  waitForDesign();
  EXPECT_EQ("gene-3", window->designTemplate().id);
  EXPECT_EQ(bases, window->designTemplate().bases);
  const QString before = window->templateEdit().toPlainText();
  const std::filesystem::path bad = files.path() / "protein.fa";
  WriteBytes(bad, ">p\nMKV*LLE\n");
  dialogs.fileAnswers.push_back(QString::fromStdString(bad.string()));
  QTest::mouseClick(&button("openButton"), Qt::LeftButton);
  // The list of errors grows over the whole test, so the first refusal makes it 1 and the pipe
  // below makes it 2.
  ASSERT_EQ(1, dialogs.errors().size());
  EXPECT_TRUE(dialogs.errors()[0].contains(QStringLiteral("protein.fa holds no template")))
      << dialogs.errors()[0].toStdString();
  EXPECT_TRUE(dialogs.errors()[0].contains(QStringLiteral("\u2018M\u2019 on line 2, column 1")));
  EXPECT_EQ(before, window->templateEdit().toPlainText());
  // A pipe is refused by the readers' rule, never read.
  const std::filesystem::path fifo = files.path() / "fifo";
  // Opening a pipe for reading blocks until something writes to it, so a window that tried to read
  // this one would hang the test. The refusal has to come from the kind of file, before it is
  // opened.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  dialogs.fileAnswers.push_back(QString::fromStdString(fifo.string()));
  QTest::mouseClick(&button("openButton"), Qt::LeftButton);
  ASSERT_EQ(2, dialogs.errors().size());
  EXPECT_TRUE(dialogs.errors()[1].contains(QStringLiteral("Not a file")));
  EXPECT_EQ(before, window->templateEdit().toPlainText());
}

TEST_F(DesignTest, PastingABadClipboardKeepsTheTemplate) {
  setTemplate(QString::fromStdString(RandomBases(800, 14)));
  const QString before = window->templateEdit().toPlainText();
  // A table of primers, as copied from a spreadsheet, is no template. Unlike bad text typed into
  // the editor, which stays there, a bad paste must not replace the template at all.
  QApplication::clipboard()->setText(QStringLiteral("Name\tSequence\nF1\tACGT\n"));
  QTest::mouseClick(&button("pasteButton"), Qt::LeftButton);
  EXPECT_EQ(before, window->templateEdit().toPlainText());
  EXPECT_TRUE(message().contains(QStringLiteral("The clipboard holds no template")));
  QApplication::clipboard()->setText(QStringLiteral(">pasted\nacgu") +
                                     QString::fromStdString(RandomBases(700, 15)));
  QTest::mouseClick(&button("pasteButton"), Qt::LeftButton);
  waitForDesign();
  EXPECT_EQ("pasted", window->designTemplate().id);
  // The pasted text begins with acgu in lower case and with U. The template holds upper case
  // letters with T in place of U, hence ACGT.
  EXPECT_EQ("ACGT", window->designTemplate().bases.substr(0, 4));
}

// A new window, and one whose text was cleared, asks for a template in the
// plain colour; the design's own words for a record without a sequence never
// show. A bad template is an error, in the error colour.
TEST_F(DesignTest, AnEmptyTemplateIsAHintNotAnError) {
  // A default QPalette is the application's, so this is the ordinary text colour under whatever
  // theme the test runs with. The error colour is recognised by differing from it, which avoids
  // naming a fixed colour.
  const QColor plain = QPalette().color(QPalette::WindowText);
  const auto shown = [&] { return window->message().palette().color(QPalette::WindowText); };
  waitForDesign();
  EXPECT_TRUE(message().startsWith("The template is empty")) << message().toStdString();
  EXPECT_FALSE(message().contains("SEQUENCE")) << message().toStdString();
  EXPECT_EQ(plain, shown());
  window->templateEdit().setPlainText(QStringLiteral("ACGTJ"));
  waitForDesign();
  EXPECT_NE(plain, shown()) << message().toStdString();
  window->templateEdit().setPlainText(QString());
  waitForDesign();
  EXPECT_TRUE(message().startsWith("The template is empty")) << message().toStdString();
  EXPECT_EQ(plain, shown());
}

TEST_F(DesignTest, EscAndCtrlWCloseAndEveryControlHasAName) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    // isVisibleTo asks whether the child would be seen when the window is, so hidden controls are
    // passed over. Widgets that take no focus cannot be reached by keyboard and need no name here.
    if (!child->isVisibleTo(window.get()) || child->focusPolicy() == Qt::NoFocus) continue;
    // findChildren also returns widgets that Qt creates inside its own controls, such as
    // viewports, so the check is limited to kinds a user operates. The map is a class of its own
    // and is added by its address.
    if (!qobject_cast<QAbstractButton*>(child) && !qobject_cast<QAbstractSpinBox*>(child) &&
        !qobject_cast<QComboBox*>(child) && !qobject_cast<QAbstractItemView*>(child) &&
        !qobject_cast<QPlainTextEdit*>(child) && child != &window->map()) {
      continue;
    }
    const auto* button = qobject_cast<QAbstractButton*>(child);
    // A button with text needs no separate name, because Qt gives its text to assistive tools. One
    // without text, and each other control, must have a name set.
    EXPECT_TRUE(!child->accessibleName().isEmpty() || (button && !button->text().isEmpty()))
        << child->metaObject()->className() << " " << child->objectName().toStdString();
  }
  // Tab goes through the window and comes back; the template takes no Tab.
  window->activateWindow();
  window->templateEdit().setFocus();
  QSet<QWidget*> reached;
  // The number of Tabs has to exceed the number of stops in the window. If controls are added
  // until that no longer holds, those late in the order may not be reached and the checks below
  // fail.
  for (int i = 0; i < 80; ++i) {
    reached.insert(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_TRUE(reached.contains(&window->map()));
  EXPECT_TRUE(reached.contains(&window->table()));
  EXPECT_TRUE(reached.contains(&button("sendButton")));
  EXPECT_TRUE(reached.contains(window->findChild<QSpinBox*>(QStringLiteral("productMin"))));
  EXPECT_FALSE(window->templateEdit().toPlainText().contains(u'\t'));
  // The table, the map and a spin box handle keys themselves, so each could swallow Escape or
  // Ctrl+W before the window sees it. The window is shown again before each attempt, since closing
  // has only hidden it.
  for (QWidget* focus :
       {static_cast<QWidget*>(&window->table()), static_cast<QWidget*>(&window->map()),
        static_cast<QWidget*>(window->findChild<QSpinBox*>(QStringLiteral("pairs")))}) {
    window->show();
    // setFocus takes effect only in an active window. Without this wait focusWidget() could be
    // null or a widget other than the one under test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    focus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << focus->metaObject()->className();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    focus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << focus->metaObject()->className();
  }
}

TEST_F(DesignTest, TheConditionsAreThoseOfPrimerCheck) {
  // Primer check keeps its conditions; the Design window opens with them.
  {
    primer_check::PrimerCheckWindow check(dialogs);
    check.findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"))->setValue(70);
    // Closing is what writes the changed salt to the settings. The inner scope also ends this
    // window's life before the Design window that should read the value is built.
    check.close();
  }
  // The new window is constructed, and has read the settings, before the assignment destroys the
  // one made in SetUp. The old window's destruction therefore cannot influence the values checked
  // below.
  window = std::make_unique<DesignWindow>(dialogs);
  EXPECT_EQ(70, window->findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"))->value());
  EXPECT_EQ(70, window->fields().conditions.conditions.monovalent);
  EXPECT_NE(std::string::npos, window->recordText().find("PRIMER_SALT_MONOVALENT=70\n"));
  // And the other way round.
  window->findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"))->setValue(40);
  window->close();
  primer_check::PrimerCheckWindow check(dialogs);
  EXPECT_EQ(40, check.findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"))->value());
}

TEST_F(DesignTest, TheFieldsAndTheSplitterComeBackInTheNextRun) {
  window->findChild<QSpinBox*>(QStringLiteral("productMin"))->setValue(150);
  window->findChild<QSpinBox*>(QStringLiteral("productMax"))->setValue(250);
  window->findChild<QSpinBox*>(QStringLiteral("pairs"))->setValue(8);
  window->findChild<QDoubleSpinBox*>(QStringLiteral("tmOpt"))->setValue(61.5);
  window->findChild<QCheckBox*>(QStringLiteral("internalOligo"))->setChecked(true);
  auto* splitter = window->findChild<QSplitter*>(QStringLiteral("mapSplitter"));
  QList<int> sizes = splitter->sizes();
  // Moves 40 pixels from the third pane to the first and keeps the sum, so the splitter has no
  // total to redistribute. It may still adjust the sizes to the panes' minimums, which is why they
  // are read back before they are compared.
  sizes[0] += 40;
  sizes[2] -= 40;
  splitter->setSizes(sizes);
  sizes = splitter->sizes();
  window->close();
  window = std::make_unique<DesignWindow>(dialogs);
  // Shown before the sizes are read, because a splitter lays out its panes for good only when it
  // becomes visible.
  window->show();
  EXPECT_EQ(150, window->fields().productMin);
  EXPECT_EQ(250, window->fields().productMax);
  EXPECT_EQ(8, window->fields().pairs);
  EXPECT_EQ(61.5, window->fields().tmOpt);
  EXPECT_TRUE(window->fields().pickInternal);
  EXPECT_EQ(sizes, window->findChild<QSplitter*>(QStringLiteral("mapSplitter"))->sizes());
  EXPECT_NE(std::string::npos, window->recordText().find("PRIMER_PRODUCT_SIZE_RANGE=150-250\n"));
  EXPECT_NE(std::string::npos, window->recordText().find("PRIMER_OPT_TM=61.5\n"));
}

// The main window's Tools menu.
class DesignMenuTest : public WindowTest {
 protected:
  // The directory is made and set before the base fixture's SetUp, so that windows opened there
  // already read from it and not from the user's settings.
  void SetUp() override {
    settingsDir = std::make_unique<TempDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settingsDir->path().string()));
    WindowTest::SetUp();
  }
  // The reverse order of SetUp: the windows go first, so that settings they write while closing
  // still have their directory.
  void TearDown() override {
    WindowTest::TearDown();
    settingsDir.reset();
  }
  // Gives a null pointer when no window of the type exists, and the tests use it both to find a
  // window and to show that none was opened. Look a window up again after anything that may have
  // destroyed it.
  template <class Window>
  Window* opened() {
    return OnlyTopLevel<Window>();
  }
  std::unique_ptr<TempDir> settingsDir;
};

TEST_F(DesignMenuTest, DesignPrimersFollowsPrimerCheckAndCtrlDOpensOneWindow) {
  auto* tools = form->findChild<QMenu*>(QStringLiteral("Tools1"));
  ASSERT_NE(nullptr, tools);
  const QList<QAction*> actions = tools->actions();
  const qsizetype check =
      actions.indexOf(form->findChild<QAction*>(QStringLiteral("Primercheck1")));
  // indexOf returns -1 when the action is missing. Without this check the next index would be 0
  // and the test would look at the first entry of the menu.
  ASSERT_GE(check, 0);
  ASSERT_LT(check + 1, actions.size());
  EXPECT_EQ(QStringLiteral("Design primers\u2026"), actions[check + 1]->text());
  EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_D), actions[check + 1]->shortcut());
  auto& seq = edit("seq");
  type(seq, QStringLiteral("ACGT"));
  // Ctrl+D deletes forward in some editors' key maps: the menu takes it here.
  seq.setCursorPosition(1);
  pressCtrl(seq, Qt::Key_D);
  DesignWindow* design = opened<DesignWindow>();
  ASSERT_NE(nullptr, design);
  EXPECT_TRUE(design->isVisible());
  EXPECT_FALSE(design->isModal());
  EXPECT_EQ("Velorn - Design primers", design->windowTitle());
  EXPECT_EQ("ACGT", text("seq"));
  design->templateEdit().setPlainText(QStringLiteral("ACGTTGCA"));
  design->close();
  form->findChild<QAction*>(QStringLiteral("Design1"))->trigger();
  // The same object must come back: closing hides the window, and opening it again shows it with
  // its text kept. A new window would start with an empty template.
  ASSERT_EQ(design, opened<DesignWindow>());
  EXPECT_TRUE(design->isVisible());
  EXPECT_EQ(QStringLiteral("ACGTTGCA"), design->templateEdit().toPlainText());
  // Without this attribute the window does not count when Qt decides whether the last window has
  // closed and the program should end.
  EXPECT_FALSE(design->testAttribute(Qt::WA_QuitOnClose));
  // Destroying the main window takes the Design window with it, so the pointer design must not be
  // used from here on. The last check looks for the window afresh.
  form.reset();
  EXPECT_EQ(nullptr, opened<DesignWindow>());
}

TEST_F(DesignMenuTest, BothWindowsOpenKeepOneBuffer) {
  form->findChild<QAction*>(QStringLiteral("Primercheck1"))->trigger();
  auto* check = opened<primer_check::PrimerCheckWindow>();
  ASSERT_NE(nullptr, check);
  auto* checkSalt = check->findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"));
  checkSalt->setValue(65);
  // Opened after a change Primer check has not written yet: it takes the change.
  form->findChild<QAction*>(QStringLiteral("Design1"))->trigger();
  DesignWindow* design = opened<DesignWindow>();
  ASSERT_NE(nullptr, design);
  auto* designSalt = design->findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"));
  EXPECT_EQ(65, designSalt->value());
  // Either way, while both are open.
  checkSalt->setValue(80);
  EXPECT_EQ(80, designSalt->value());
  EXPECT_NE(std::string::npos, design->recordText().find("PRIMER_SALT_MONOVALENT=80\n"));
  designSalt->setValue(45);
  EXPECT_EQ(45, checkSalt->value());
  EXPECT_EQ(45, check->model().settings().conditions.monovalent);
}

TEST_F(DesignMenuTest, SendToPrimerCheckAddsTheSelectedPairs) {
  form->findChild<QAction*>(QStringLiteral("Design1"))->trigger();
  DesignWindow* design = opened<DesignWindow>();
  ASSERT_NE(nullptr, design);
  design->templateEdit().setPlainText(QStringLiteral(">ex1\n") +
                                      QString::fromStdString(RandomBases(1500, 16)));
  design->markTarget({700, 30});
  QTRY_VERIFY_WITH_TIMEOUT(!design->designing(), 30000);
  QCoreApplication::processEvents();
  // Rows 0, 1 and 2 are used below, so three pairs are the least this test can work with.
  ASSERT_GE(design->rows().size(), 3u);
  // Nothing selected: nothing sent, and the window says so.
  design->findChild<QPushButton*>(QStringLiteral("sendButton"))->click();
  EXPECT_EQ(nullptr, opened<primer_check::PrimerCheckWindow>());
  EXPECT_TRUE(design->message().text().contains(QStringLiteral("Select the pairs")));
  design->table().selectRow(0);
  design->table().selectionModel()->select(design->table().model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
  design->findChild<QPushButton*>(QStringLiteral("sendButton"))->click();
  auto* check = opened<primer_check::PrimerCheckWindow>();
  ASSERT_NE(nullptr, check);
  EXPECT_TRUE(check->isVisible());
  ASSERT_EQ(4, check->model().primerCount());
  const auto& rows = design->rows();
  // Names are built from the template's id, the pair's rank and the side. Rows 0 and 2 were
  // selected, so the ranks are 1 and 3: the number is the pair's place in the design and not in
  // the selection.
  const primer_check::PrimerInput expected[] = {
      {"ex1 1 left", QString::fromStdString(rows[0].left.sequence)},
      {"ex1 1 right", QString::fromStdString(rows[0].right.sequence)},
      {"ex1 3 left", QString::fromStdString(rows[2].left.sequence)},
      {"ex1 3 right", QString::fromStdString(rows[2].right.sequence)}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i].name, check->model().primer(i).name);
    EXPECT_EQ(expected[i].sequence, check->model().primer(i).sequence);
  }
  // Added as Primer check's own Paste adds: the new rows selected, the status line says so.
  auto* checkTable = check->findChild<QTableView*>(QStringLiteral("primers"));
  ASSERT_NE(nullptr, checkTable);
  QList<int> selected;
  for (const QModelIndex& index : checkTable->selectionModel()->selectedRows()) {
    selected << index.row();
  }
  // selectedRows() promises no order, so the numbers are sorted before they are compared with a
  // list.
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ((QList<int>{0, 1, 2, 3}), selected);
  EXPECT_EQ(QStringLiteral("Added 4 primers; 4 primers in the list."),
            check->findChild<QLabel*>(QStringLiteral("statusText"))->text());
  // A second send: only its primers are selected, the count goes on.
  design->table().selectionModel()->select(
      design->table().model()->index(1, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Row 1 alone is selected now, which adds the two primers of pair 2 behind the first four. They
  // become rows 4 and 5, and the selection moves to them.
  design->findChild<QPushButton*>(QStringLiteral("sendButton"))->click();
  ASSERT_EQ(6, check->model().primerCount());
  selected.clear();
  for (const QModelIndex& index : checkTable->selectionModel()->selectedRows()) {
    selected << index.row();
  }
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ((QList<int>{4, 5}), selected);
  EXPECT_EQ(QStringLiteral("ex1 2 left"), check->model().primer(4).name);
  EXPECT_EQ(QStringLiteral("Added 2 primers; 6 primers in the list."),
            check->findChild<QLabel*>(QStringLiteral("statusText"))->text());
  // Primer check's Tm of a sent primer is its own; the design's comes from the same core.
  QTRY_VERIFY_WITH_TIMEOUT(check->model().figures(0) != nullptr, 10000);
  // Row 0 is the left primer of the best pair. Both sides are compared as text with two decimals,
  // so the figures have to agree as the user sees them.
  EXPECT_EQ(QString::fromStdString(design_window::Fixed2(rows[0].left.tm)),
            check->model().cellText(0, primer_check::PrimerTableModel::kTm));
}

}  // namespace
}  // namespace velorn::testing
