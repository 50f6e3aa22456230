// The speller and the Options, Information and About dialogs, through the real window.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"
#include "files.h"
#include "sound_server.h"
#include "ui/platform/qt_sound_output.h"
#include "ui/platform/sound_source.h"
#include "window_fixture.h"

namespace velorn::testing {
namespace {

// Records what the speller played and waited into a log the test owns, with
// "made" and "gone" for the output's own life. It asks to stop once it has
// played `stopAfterPlays` sounds (never when 0), as Esc does.
class RecordingOutput : public SoundOutput {
 public:
  RecordingOutput(std::vector<std::string>& log, int stopAfterPlays)
      : log_(log), stopAfterPlays_(stopAfterPlays) {
    log_.push_back("made");
  }
  ~RecordingOutput() override { log_.push_back("gone"); }

  void play(const std::string& fileName) override {
    log_.push_back("play " + fileName);
    ++plays_;
  }
  void wait(int milliseconds) override { log_.push_back("wait " + std::to_string(milliseconds)); }
  bool stopRequested() override { return stopAfterPlays_ != 0 && plays_ >= stopAfterPlays_; }

 private:
  std::vector<std::string>& log_;
  int stopAfterPlays_;
  int plays_ = 0;
};

// The window, in its fresh current directory, spelling into a recorder.
class SpellerWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Started again once the directory holds the files it should find.
    if (prepareDirectory()) startWindow();
    if (!recordsSounds()) return;
    form->setSoundOutputFactory(
        [this] { return std::make_unique<RecordingOutput>(sounds, stopAfterPlays); });
  }
  // Puts files into the current directory; true if it did.
  virtual bool prepareDirectory() { return false; }
  // False keeps the window's own sound output.
  virtual bool recordsSounds() const { return true; }

  void setSettings(const std::string& edit1, const std::string& edit2, const std::string& edit3) {
    options().setEdit1Text(edit1);
    options().setEdit2Text(edit2);
    options().setEdit3Text(edit3);
  }
  QAction& action(const char* name) {
    auto* found = form->findChild<QAction*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no action ") + name);
    return *found;
  }

  std::vector<std::string> sounds;
  int stopAfterPlays = 0;
};

// What one spelling gives: the output made, its sounds and pauses, the output gone.
std::vector<std::string> Spelled(std::vector<std::string> entries) {
  entries.insert(entries.begin(), "made");
  entries.push_back("gone");
  return entries;
}

const std::string kPause = "wait 1500";

enum class Page { oligo, probe };

struct SpellRow {
  const char* name;
  Page page;
  QString typed;      // into seq, or into Memo1 with "\n" for Return
  QString displayed;  // what seq_iupac then shows (oligo page only)
  std::string edit1, edit2, edit3;
  std::vector<std::string> sounds;  // empty: no output made at all
  QStringList errors;
};

void PrintTo(const SpellRow& row, std::ostream* out) {
  *out << row.name;
}

class SpellRowTest : public SpellerWindowTest, public ::testing::WithParamInterface<SpellRow> {};

TEST_P(SpellRowTest, SoundsPausesAndErrorsInOrder) {
  const SpellRow& row = GetParam();
  if (row.page == Page::oligo) {
    type(edit("seq"), row.typed);
    ASSERT_EQ(row.displayed, text("seq_iupac"));
  } else {
    showPage(1);
    type(memo("Memo1"), row.typed);
  }
  setSettings(row.edit1, row.edit2, row.edit3);
  click(row.page == Page::oligo ? "Button7" : "Button8");
  EXPECT_EQ(row.sounds, sounds);
  EXPECT_EQ(row.errors, dialogs.errors());
}

const QStringList kNoError;
QStringList Error(const char* setting) {
  return {QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(setting))};
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SpellRowTest,
    ::testing::Values(
        // Group pauses after positions 3, 6 and 9, not after each letter triplet.
        SpellRow{"Acgtacg", Page::oligo, "ACGTACG", "ACg TAC g", "0", "3", "1500",
                 Spelled({"play A.wav", "play C.wav", "play g.wav", kPause, "play T.wav",
                          "play A.wav", kPause, "play C.wav", "play g.wav", kPause}),
                 kNoError},
        // Position 12 is the final blank: the last pause follows silence.
        SpellRow{"AcgtacgtaEndsWithASilentPause", Page::oligo, "ACGTACGTA", "ACg TAC gTA ", "0",
                 "3", "1500",
                 Spelled({"play A.wav", "play C.wav", "play g.wav", kPause, "play T.wav",
                          "play A.wav", kPause, "play C.wav", "play g.wav", kPause, "play T.wav",
                          "play A.wav", kPause}),
                 kNoError},
        // The memo's line break is CR LF: two positions, each played.
        SpellRow{"ProbeLineBreakIsCrLf",
                 Page::probe,
                 "AC\nGT",
                 {},
                 "0",
                 "3",
                 "1500",
                 Spelled({"play A.wav", "play C.wav", "play \r.wav", kPause, "play \n.wav",
                          "play G.wav", "play T.wav", kPause}),
                 kNoError},
        SpellRow{"ProbeTwoLineBreaks",
                 Page::probe,
                 "A\n\nC",
                 {},
                 "0",
                 "2",
                 "9",
                 Spelled({"play A.wav", "play \r.wav", "wait 9", "play \n.wav", "play \r.wav",
                          "wait 9", "play \n.wav", "play C.wav", "wait 9"}),
                 kNoError},
        SpellRow{"GroupSizeOneCountsTheBlank", Page::oligo, "ACGT", "ACg T", "0", "1", "50",
                 Spelled({"play A.wav", "wait 50", "play C.wav", "wait 50", "play g.wav", "wait 50",
                          "wait 50", "play T.wav", "wait 50"}),
                 kNoError},
        SpellRow{"DelayBetweenBasesFollowsEverySound", Page::oligo, "ACGT", "ACg T", "200", "3",
                 "1500",
                 Spelled({"play A.wav", "wait 200", "play C.wav", "wait 200", "play g.wav",
                          "wait 200", kPause, "play T.wav", "wait 200"}),
                 kNoError},
        SpellRow{"DelayZeroIsNoPause", Page::oligo, "ACGT", "ACg T", "0", "3", "0",
                 Spelled({"play A.wav", "play C.wav", "play g.wav", "play T.wav"}), kNoError},
        SpellRow{"EmptyOligoReadsNoSetting", Page::oligo, "", "", "x", "x", "x", {}, kNoError},
        SpellRow{"EmptyProbeReadsNoSetting", Page::probe, "", {}, "x", "x", "x", {}, kNoError},
        // Each bad setting fails where it is first read; what sounded stays sounded.
        SpellRow{"BadDelayBetweenBasesAfterTheFirstSound", Page::oligo, "ACGT", "ACg T", "12x", "3",
                 "1500", Spelled({"play A.wav"}), Error("12x")},
        SpellRow{"EmptyGroupSizeAfterTheFirstSound", Page::oligo, "ACGT", "ACg T", "0", "", "1500",
                 Spelled({"play A.wav"}), Error("")},
        // A NUL byte read from the settings file is part of the text, all of
        // which the message shows.
        SpellRow{"NulByteInASettingIsShownWhole", Page::oligo, "ACGT", "ACg T",
                 std::string("1\0x", 3), "3", "1500", Spelled({"play A.wav"}),
                 QStringList{QStringLiteral("'1") + QChar(0) +
                             QStringLiteral("x' is not a valid integer value")}},
        SpellRow{"BadGroupPauseAtTheFirstGroupEnd", Page::oligo, "ACGT", "ACg T", "0", "3", "12x",
                 Spelled({"play A.wav", "play C.wav", "play g.wav"}), Error("12x")},
        SpellRow{"BadGroupPauseHarmlessBeforeTheGroupEnds", Page::oligo, "AC", "AC", "0", "3",
                 "12x", Spelled({"play A.wav", "play C.wav"}), kNoError},
        // Blanks read no delay between bases.
        SpellRow{"BadDelayBetweenBasesHarmlessOverBlanks",
                 Page::probe,
                 "   ",
                 {},
                 "12x",
                 "3",
                 "1500",
                 Spelled({kPause}),
                 kNoError},
        SpellRow{"BadGroupSizeAtTheFirstPosition",
                 Page::probe,
                 " A",
                 {},
                 "12x",
                 "",
                 "1500",
                 Spelled({}),
                 Error("")}),
    [](const ::testing::TestParamInfo<SpellRow>& row) { return std::string(row.param.name); });

TEST_F(SpellerWindowTest, EscapeStopsTheSpelling) {
  setSettings("0", "3", "1500");
  for (int stopAfter : {1, 2, 5}) {
    SCOPED_TRACE(stopAfter);
    sounds.clear();
    stopAfterPlays = stopAfter;
    retype(edit("seq"), "ACGTACG");
    click("Button7");
    const std::vector<std::string> all = {"play A.wav", "play C.wav", "play g.wav", kPause,
                                          "play T.wav", "play A.wav", kPause,       "play C.wav"};
    // Stopped right after the sound that asked for it: no pause follows it.
    std::vector<std::string> expected;
    int plays = 0;
    for (const std::string& entry : all) {
      expected.push_back(entry);
      if (entry.rfind("play", 0) == 0 && ++plays == stopAfter) break;
    }
    EXPECT_EQ(Spelled(expected), sounds);
    EXPECT_TRUE(dialogs.errors().isEmpty());
  }
}

TEST_F(SpellerWindowTest, EachSpellingHasItsOwnOutput) {
  retype(edit("seq"), "A");
  setSettings("0", "3", "1500");
  click("Button7");
  click("Button7");
  EXPECT_EQ((std::vector<std::string>{"made", "play A.wav", "gone", "made", "play A.wav", "gone"}),
            sounds);
}

// Driving a modal dialog: poll until it is open, act once, and close it by
// force if the action did not, so that a fault fails instead of hanging.
class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(QWidget&)> act) : act_(std::move(act)) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
    timer_.start(15);
  }
  QWidget* seen() const { return seen_; }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!seen_ && modal) {
      seen_ = modal;
      act_(*modal);
      clock_.restart();
    } else if (seen_ && modal == seen_ && clock_.elapsed() > 5000) {
      ADD_FAILURE() << "the dialog did not close";
      modal->close();
    } else if (!seen_ && clock_.elapsed() > 5000) {
      timer_.stop();
    }
  }

  std::function<void(QWidget&)> act_;
  QTimer timer_;
  QElapsedTimer clock_;
  QWidget* seen_ = nullptr;
};

void PressKey(QWidget& dialog, Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && dialog.isAncestorOf(focus) ? focus : &dialog, key);
}

void ClickButton(QWidget& dialog) {
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
}

struct MenuRow {
  const char* name;
  const char* action;
  const char* dialog;  // the object name of the window it shows
  std::function<void(QWidget&)> close;
};

TEST_F(SpellerWindowTest, MenuItemsShowTheirWindowsModally) {
  const MenuRow rows[] = {
      {"OptionsByOk", "Options1", "options", ClickButton},
      {"OptionsByCloseBox", "Options1", "options", [](QWidget& d) { d.close(); }},
      {"OptionsByEscape", "Options1", "options", [](QWidget& d) { PressKey(d, Qt::Key_Escape); }},
      {"InformationsByOk", "informations", "info", ClickButton},
      {"AboutByOk", "About1", "AboutBox", ClickButton},
      {"AboutByEnter", "About1", "AboutBox", [](QWidget& d) { PressKey(d, Qt::Key_Return); }},
      {"AboutBySpace", "About1", "AboutBox", [](QWidget& d) { PressKey(d, Qt::Key_Space); }},
  };
  for (const MenuRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto* expected = form->findChild<QDialog*>(QString::fromLatin1(row.dialog));
    ASSERT_NE(nullptr, expected);
    bool returned = false;
    ModalDriver driver([&](QWidget& modal) {
      EXPECT_FALSE(returned) << "the menu command waits for the dialog";
      EXPECT_TRUE(modal.isVisible());
      EXPECT_TRUE(static_cast<QDialog&>(modal).isModal());
      row.close(modal);
    });
    action(row.action).trigger();
    returned = true;
    EXPECT_EQ(expected, driver.seen());
    EXPECT_FALSE(expected->isVisible()) << "closing hides it";
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
  }
  EXPECT_TRUE(dialogs.log.isEmpty());
}

// A settings file in the current directory: re-reading it on coming back from
// a dialog would undo what was typed there.
class TypedOptionsTest : public SpellerWindowTest {
 protected:
  bool prepareDirectory() override {
    WriteBytes("velorn.ini",
               "[reader]\r\ndelay_between_bases=5\r\ngroup_every_bases=3\r\n"
               "delay_between_group=1500\r\n");
    return true;
  }
};

struct TypedRow {
  const char* name;
  std::function<void(QWidget&)> close;
};

// Counts the times the watched window becomes the active one.
class ActivationCounter : public QObject {
 public:
  explicit ActivationCounter(QWidget& window) : window_(window) { window.installEventFilter(this); }
  ~ActivationCounter() override { window_.removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::ActivationChange &&
        window_.isActiveWindow()) {
      ++count;
    }
    return false;
  }

 private:
  QWidget& window_;
};

// Back from a dialog, the main window becomes active again, as a desktop
// makes it (the offscreen platform leaves that to the program).
void ComeBack(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// As the program starts: the window is shown before the other windows are
// made. The settings of the start-up still reach the Options fields, whatever
// the file holds when the dialog is first used, a close without it writes
// them back, and each window keeps its state between showings.
class DialogsOnFirstUseTest : public TypedOptionsTest {
 protected:
  void SetUp() override {
    dialogsOnFirstUse = true;
    TypedOptionsTest::SetUp();
  }
};

TEST_F(DialogsOnFirstUseTest, TheyHoldTheSettingsOfTheStartUp) {
  EXPECT_EQ(nullptr, form->findChild<TAboutBox*>());
  EXPECT_EQ(nullptr, form->findChild<Tinfo*>());
  EXPECT_EQ(nullptr, form->findChild<Toptions*>());
  WriteBytes("velorn.ini",
             "[reader]\r\ndelay_between_bases=7\r\ngroup_every_bases=4\r\n"
             "delay_between_group=900\r\n");
  EXPECT_EQ("5", options().edit1Text());
  EXPECT_EQ("3", options().edit2Text());
  EXPECT_EQ("1500", options().edit3Text());
  EXPECT_EQ(form->options(), form->findChild<Toptions*>()) << "made once";
  EXPECT_NE(nullptr, form->aboutBox());
  EXPECT_EQ(form->aboutBox(), form->findChild<TAboutBox*>());
  EXPECT_NE(nullptr, form->info());
  EXPECT_EQ(form->info(), form->findChild<Tinfo*>());
}

TEST_F(DialogsOnFirstUseTest, AClosedWindowWhoseOptionsWereNeverOpenedSavesTheStartUpSettings) {
  WriteBytes("velorn.ini",
             "[reader]\r\ndelay_between_bases=7\r\ngroup_every_bases=4\r\n"
             "delay_between_group=900\r\n");
  form->close();
  std::ifstream file("velorn.ini", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, saved.find("delay_between_bases=5")) << saved;
  EXPECT_NE(std::string::npos, saved.find("delay_between_group=1500")) << saved;
}

TEST_F(DialogsOnFirstUseTest, EachMenuItemShowsOneWindowThatKeepsItsStateBetweenShowings) {
  const MenuRow rows[] = {
      {"Options", "Options1", "options", [](QWidget& d) { d.close(); }},
      {"Informations", "informations", "info", ClickButton},
      {"About", "About1", "AboutBox", ClickButton},
  };
  for (const MenuRow& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* shown[2] = {};
    for (int showing = 0; showing < 2; ++showing) {
      ModalDriver driver([&](QWidget& modal) {
        EXPECT_TRUE(static_cast<QDialog&>(modal).isModal());
        EXPECT_EQ(row.dialog, modal.objectName().toStdString());
        if (showing == 0 && std::string(row.dialog) == "options") {
          // What the first showing leaves: another page, a typed field.
          modal.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
              ->setCurrentWidget(modal.findChild<QWidget*>(QStringLiteral("TabSheet1")));
          auto* field = modal.findChild<QLineEdit*>(QStringLiteral("Edit1"));
          field->selectAll();
          QTest::keyClicks(field, "42");
        }
        row.close(modal);
      });
      action(row.action).trigger();
      shown[showing] = driver.seen();
      ASSERT_NE(nullptr, shown[showing]);
    }
    EXPECT_EQ(shown[0], shown[1]) << "one window, shown twice";
  }
  EXPECT_EQ("42", options().edit1Text());
  EXPECT_EQ(options().findChild<QWidget*>(QStringLiteral("TabSheet1")),
            options().findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentWidget());
  EXPECT_TRUE(dialogs.log.isEmpty());
}

TEST_F(TypedOptionsTest, ClosingTheOptionsKeepsWhatWasTypedForTheSpeller) {
  const TypedRow rows[] = {
      {"Ok", ClickButton},
      {"CloseBox", [](QWidget& d) { d.close(); }},
      {"Escape", [](QWidget& d) { PressKey(d, Qt::Key_Escape); }},
  };
  ASSERT_EQ("5", options().edit1Text()) << "the first activation reads the file";
  int delay = 70;
  retype(edit("seq"), "AC");
  for (const TypedRow& row : rows) {
    SCOPED_TRACE(row.name);
    ActivationCounter activations(*form);
    const std::string typed = std::to_string(++delay);
    ModalDriver driver([&](QWidget& modal) {
      modal.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
          ->setCurrentWidget(modal.findChild<QWidget*>(QStringLiteral("TabSheet1")));
      auto* field = modal.findChild<QLineEdit*>(QStringLiteral("Edit1"));
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, QString::fromStdString(typed));
      row.close(modal);
    });
    action("Options1").trigger();
    ASSERT_NE(nullptr, driver.seen());
    ComeBack(*form);
    EXPECT_EQ(1, activations.count);
    // Active again without a new reading of the file.
    EXPECT_EQ(typed, options().edit1Text());
    sounds.clear();
    click("Button7");
    EXPECT_EQ(Spelled({"play A.wav", "wait " + typed, "play C.wav", "wait " + typed}), sounds);
  }
  // Other windows coming and going do not read it either.
  for (const char* item : {"informations", "About1"}) {
    ActivationCounter activations(*form);
    ModalDriver driver(ClickButton);
    action(item).trigger();
    EXPECT_NE(nullptr, driver.seen()) << item;
    ComeBack(*form);
    EXPECT_EQ(1, activations.count) << item;
    EXPECT_EQ(std::to_string(delay), options().edit1Text()) << item;
  }
  EXPECT_TRUE(dialogs.errors().isEmpty());
}

class RealOutputTest : public SpellerWindowTest {
 protected:
  bool recordsSounds() const override { return false; }
};

// Read seq. through the window's own output on a real sound server, heard on
// its monitor: the shipped letters of "ACg " whole and in order, the delay
// between bases after each, the group pause after the third position.
TEST_F(RealOutputTest, ReadSeqIsHeardWholeOnASoundServer) {
  SoundServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  retype(edit("seq"), "ACG");
  ASSERT_EQ("ACg ", text("seq_iupac"));
  setSettings("150", "3", "400");
  const std::filesystem::path shipped = QtSoundOutput::defaultShippedDirectory();
  struct Expected {
    const char* file;
    double pauseAfterMs;
  };
  const Expected expected[] = {{"A.wav", 150}, {"C.wav", 150}, {"G.wav", 150 + 400}};

  server.startRecording();
  QTest::qWait(300);
  click("Button7");
  QTest::qWait(300);
  const auto heard = FindSounds(server.stopRecording(), SoundServer::kRecordRate);
  EXPECT_TRUE(dialogs.errors().isEmpty());

  ASSERT_EQ(std::size(expected), heard.size());
  for (std::size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE(expected[i].file);
    const auto file = OpenSoundFile(shipped / expected[i].file);
    ASSERT_NE(nullptr, file);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(file->frames()));
    samples.resize(file->read(samples.data(), samples.size()));
    const auto alone = FindSounds(samples, file->sampleRate());
    ASSERT_EQ(1u, alone.size());
    EXPECT_NEAR(alone[0].lengthMs, heard[i].lengthMs, 20);
    EXPECT_NEAR(alone[0].frequencyHz, heard[i].frequencyHz, alone[0].frequencyHz * 0.1);
    if (i + 1 < heard.size()) {
      const double pause = heard[i + 1].startMs - (heard[i].startMs + heard[i].lengthMs);
      EXPECT_GE(pause, expected[i].pauseAfterMs - 15);
      EXPECT_LE(pause, expected[i].pauseAfterMs + 100);
    }
  }
}

// With the window's own output and no sound server every sound returns at once.
TEST_F(RealOutputTest, WithoutASoundServerTheSpellingFinishes) {
  const QByteArray previous = qgetenv("PULSE_SERVER");
  const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
  qputenv("PULSE_SERVER", "unix:" + QByteArray::fromStdString((workDir->path() / "none").string()));
  retype(edit("seq"), "ACGTACGTA");
  setSettings("0", "3", "10");
  QElapsedTimer clock;
  clock.start();
  click("Button7");
  if (hadServer) {
    qputenv("PULSE_SERVER", previous);
  } else {
    qunsetenv("PULSE_SERVER");
  }
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(u'\n').toStdString();
  // Input reaches the window again once the spelling is over.
  retype(edit("seq"), "GG");
  EXPECT_EQ("GG", text("seq"));
}

// While the window's own output spells, typing is held back and Esc ends the
// spelling there; afterwards the window takes input again.
TEST_F(RealOutputTest, EscapeStopsTheSpellingAndTypingIsHeldBack) {
  retype(edit("seq"), "ACGTACG");
  // Three group pauses of a minute each, unless Esc ends the first.
  setSettings("0", "3", "60000");
  QLineEdit* seq = &edit("seq");
  QTimer::singleShot(100, form.get(), [seq] {
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("T"));
    QApplication::sendEvent(seq, &letter);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(seq, &escape);
  });
  QElapsedTimer clock;
  clock.start();
  click("Button7");
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_EQ("ACGTACG", text("seq"));
  retype(edit("seq"), "GG");
  EXPECT_EQ("GG", text("seq"));
}

}  // namespace
}  // namespace velorn::testing
