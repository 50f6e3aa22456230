// The main window started on a real X display whose window manager gives new
// windows no focus (openbox with focusNew off, as focus-stealing prevention
// does for a program started while the user types elsewhere), and closed by
// the window manager: the settings file is read at the first showing all the
// same, the speller uses it, and the close writes back what was read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"
#include "files.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "ui/application.h"
#include "ui/velorn.h"
#include "x_session.h"

namespace velorn::testing {
namespace {

std::string& SessionUnavailable() {
  static std::string reason = "not started by this file's main";
  return reason;
}

std::string& Display() {
  static std::string display;
  return display;
}

class LoggingOutput : public SoundOutput {
 public:
  explicit LoggingOutput(std::vector<std::string>& log) : log_(log) {}
  void play(const std::string& fileName) override { log_.push_back("play " + fileName); }
  void wait(int milliseconds) override { log_.push_back("wait " + std::to_string(milliseconds)); }
  bool stopRequested() override { return false; }

 private:
  std::vector<std::string>& log_;
};

std::string SettingsBytes(const std::string& a, const std::string& b, const std::string& c) {
  return "[reader]\r\ndelay_between_bases=" + a + "\r\ngroup_every_bases=" + b +
         "\r\ndelay_between_group=" + c + "\r\n";
}

TEST(UnfocusedStart, TheSettingsAreReadAtTheFirstShowingAndAWindowManagerCloseKeepsThem) {
  if (!SessionUnavailable().empty()) GTEST_SKIP() << SessionUnavailable();
  if (!ProgramInstalled("wmctrl")) GTEST_SKIP() << "wmctrl is not installed";
  TempDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Restore {
    std::filesystem::path path;
    ~Restore() { std::filesystem::current_path(path); }
  } restore{previous};
  // Values unlike the start-up texts (0, 3, 1500): 200 ms after each
  // position, 1000 ms at each fourth.
  const std::string settings = SettingsBytes("200", "4", "1000");
  WriteBytes("velorn.ini", settings);

  ScriptedDialogs dialogs;
  std::vector<std::string> sounds;
  {
    TForm1 form(dialogs);
    new TAboutBox(&form);
    new Tinfo(&form);
    auto* options = new Toptions(&form);
    form.setSoundOutputFactory([&] { return std::make_unique<LoggingOutput>(sounds); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Time for a window manager that would focus it to do so.
    QTest::qWait(500);
    ASSERT_FALSE(form.isActiveWindow())
        << "openbox focused the new window: this display cannot show an unfocused start";

    EXPECT_EQ("200", options->edit1Text());
    EXPECT_EQ("4", options->edit2Text());
    EXPECT_EQ("1000", options->edit3Text());
    // Typed and read out without the focus ever coming to the window: the
    // test's events go to the widgets straight.
    auto* seq = form.findChild<QLineEdit*>(QStringLiteral("seq"));
    ASSERT_NE(nullptr, seq);
    QTest::keyClicks(seq, QStringLiteral("ACGTA"));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button7")), Qt::LeftButton);
    // The IUPAC field reads "ACg TA": its blank is the fourth position.
    EXPECT_EQ(std::vector<std::string>({"play A.wav", "wait 200", "play C.wav", "wait 200",
                                        "play g.wav", "wait 200", "wait 1000", "play T.wav",
                                        "wait 200", "play A.wav", "wait 200"}),
              sounds);
    ASSERT_FALSE(form.isActiveWindow());

    // The window manager's close (its close box or its key), as wmctrl asks for it.
    const std::string close = "DISPLAY=" + Display() + " wmctrl -i -c " +
                              std::to_string(static_cast<unsigned long>(form.winId()));
    ASSERT_EQ(0, std::system(close.c_str()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000))
        << "the window manager's close did not close the window";
  }
  EXPECT_EQ(settings, ReadBytes("velorn.ini"));
  EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

}  // namespace
}  // namespace velorn::testing

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  std::unique_ptr<velorn::testing::XSession> session;
  std::string whyNot = "only listing the tests";
  if (!listing) {
    session =
        velorn::testing::XSession::Start(whyNot, velorn::testing::XSession::NewWindows::notFocused);
  }
  if (session) {
    setenv("DISPLAY", session->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    velorn::testing::Display() = session->display();
    velorn::testing::SessionUnavailable().clear();
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    velorn::testing::SessionUnavailable() = "no X display with openbox: " + whyNot;
  }
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QByteArray dir = "/tmp/runtime-velorn-tests-" + QByteArray::number(getuid());
    mkdir(dir.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", dir);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    velorn::SetUpApplication();
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  session.reset();
  return result;
}
