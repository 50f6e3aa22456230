// The built program under Xvfb: typed into with xdotool, its result read back
// from the X clipboard by a second client.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "files.h"
#include "quiet_qt.h"
#include "temp_dir.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

// What a command prints, without its closing line break.
std::string run(const std::string& command) {
  std::string output = velorn::testing::CaptureCommand(command);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

using velorn::testing::ProgramInstalled;

pid_t spawn(const std::vector<std::string>& argv, const std::string& display,
            const std::filesystem::path& directory = {},
            const std::map<std::string, std::string>& environment = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(20ms);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramInstalled("Xvfb") || !ProgramInstalled("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // Xvfb picks a free display number itself and writes it once it accepts
    // connections: a number chosen here could be taken by a test running
    // beside this one before its server starts.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp"},
                  ":0");
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  void TearDown() override {
    stop(program_);
    stop(xvfb_);
  }

  std::string xdotool(const std::string& arguments) {
    // A window that never appears must fail the test, not hang it; on a
    // loaded two-core machine the program may take many seconds to show one.
    return run("DISPLAY=" + display_ + " timeout 60 xdotool " + arguments + " 2>/dev/null");
  }

  std::string display_;
  pid_t xvfb_ = -1;
  pid_t program_ = -1;
};

// The settings are saved at close; past the file-size limit that write fails.
// With the limit's signal at its default action (as a shell leaves it) the
// program must neither die nor leave a temporary file: the error box shows,
// the old file stays, and the program ends normally once the box is closed.
TEST_F(EndToEnd, ASettingsSavePastTheFileSizeLimitShowsTheErrorBoxAndKeepsTheFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velorn-e2e-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Remove {
    std::filesystem::path path;
    ~Remove() { std::filesystem::remove_all(path); }
  } remove{dir};
  const std::string settings =
      "[reader]\r\ndelay_between_bases=1\r\ngroup_every_bases=2\r\ndelay_between_group=3\r\n";
  const auto settingsNow = [&] {
    std::string bytes(256, '\0');
    FILE* file = std::fopen((dir / "velorn.ini").c_str(), "rb");
    bytes.resize(file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0);
    if (file) std::fclose(file);
    return bytes;
  };
  if (FILE* file = std::fopen((dir / "velorn.ini").c_str(), "wb")) {
    std::fwrite(settings.data(), 1, settings.size(), file);
    std::fclose(file);
  }

  program_ = fork();
  if (program_ == 0) {
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Its exit status is checked: in the sanitizer build the system's D-Bus
    // library would turn it into a leak report that is not ours.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{32, 32};  // less than the four lines
    setrlimit(RLIMIT_FSIZE, &limit);
    execl(VELORN_PROGRAM, VELORN_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string window = xdotool("search --sync --onlyvisible --name '^Velorn$'");
  ASSERT_FALSE(window.empty()) << "the window did not appear";
  xdotool("windowfocus --sync " + window);
  // File > Exit: the menu opened by a click on its title, then its last item.
  xdotool("mousemove --window " + window + " 15 8 click 1");
  std::this_thread::sleep_for(300ms);
  xdotool("key --delay 100 Up Return");

  // The error box: a second window with the program's title.
  std::string box;
  for (int i = 0; i < 100 && box.empty(); ++i) {
    const std::string found = xdotool("search --onlyvisible --name '^Velorn$'") + "\n";
    for (std::size_t at = 0, end = 0; (end = found.find('\n', at)) != std::string::npos;
         at = end + 1) {
      const std::string id = found.substr(at, end - at);
      if (!id.empty() && id != window) box = id;
    }
    if (box.empty()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(box.empty()) << "no error box";
  int status = 0;
  EXPECT_EQ(0, waitpid(program_, &status, WNOHANG)) << "the program ended during the save";
  EXPECT_EQ(settings, settingsNow());
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(1, files) << "a temporary file was left";

  xdotool("windowfocus --sync " + box);
  xdotool("key Return");
  pid_t ended = 0;
  for (int i = 0; i < 100 && ended == 0; ++i) {
    ended = waitpid(program_, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(program_, ended) << "the program did not end after the box";
  program_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(EndToEnd, TypedOligoGivesItsReverseComplementOnTheClipboard) {
  program_ = spawn({VELORN_PROGRAM}, display_);
  const std::string window = xdotool("search --sync --onlyvisible --name '^Velorn$'");
  ASSERT_FALSE(window.empty()) << "the window did not appear";
  xdotool("windowfocus --sync " + window);

  // The caret starts in seq; Tab twice reaches rev, which selects all on entry.
  xdotool("type --delay 30 aacgtc");
  xdotool("key --delay 50 Tab Tab ctrl+c");

  const std::string clipboard = run("DISPLAY=" + display_ + " QT_QPA_PLATFORM=xcb timeout 20 " +
                                    std::string(program_invocation_name) + " --print-clipboard");
  EXPECT_EQ("GACGTT", clipboard);

  xdotool("type --delay 30 x");  // rev is read-only: nothing changes, the program lives on
  EXPECT_EQ(0, kill(program_, 0));
}

// The window manager finds the program's icon on the window it maps, at
// every size the desktop installs, pixel for pixel the installed pictures
// (the property holds each as width, height, then its pixels as
// non-premultiplied ARGB, row by row).
TEST_F(EndToEnd, TheMappedWindowCarriesTheProgramIconAtEverySize) {
  program_ = spawn({VELORN_PROGRAM}, display_);
  const std::string window = xdotool("search --sync --onlyvisible --name '^Velorn$'");
  ASSERT_FALSE(window.empty()) << "the window did not appear";
  const std::string property = run("DISPLAY=" + display_ + " timeout 20 xprop -id " + window +
                                   " -notype -len 100000000 -f _NET_WM_ICON 32c _NET_WM_ICON");
  const std::size_t equals = property.find('=');
  ASSERT_NE(std::string::npos, equals) << property.substr(0, 200);
  std::vector<std::uint32_t> values;
  for (const char* at = property.c_str() + equals + 1; *at;) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(at, &end, 10);
    if (end == at) break;
    values.push_back(static_cast<std::uint32_t>(value));
    at = end;
    while (*at == ',' || *at == ' ') ++at;
  }
  std::vector<int> sizes;
  std::size_t at = 0;
  while (at + 2 <= values.size()) {
    const std::uint32_t width = values[at];
    const std::uint32_t height = values[at + 1];
    at += 2;
    ASSERT_EQ(width, height);
    ASSERT_LE(at + std::size_t{width} * height, values.size()) << "a cut-off picture";
    const int size = static_cast<int>(width);
    SCOPED_TRACE(size);
    sizes.push_back(size);
    const QImage installed = QImage(QStringLiteral(VELORN_PICTURES_DIR "/velorn-%1.png").arg(size))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                 .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(QSize(size, size), installed.size());
    int differing = 0;
    for (int y = 0; y < size; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(installed.constScanLine(y));
      for (int x = 0; x < size; ++x) differing += row[x] != values[at + y * width + x];
    }
    EXPECT_EQ(0, differing) << "pixels unlike the installed picture";
    at += std::size_t{width} * height;
  }
  EXPECT_EQ((std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256}), sizes);
}

// In a folder where velorn.ini cannot be written (a directory of that name,
// for root too), File > Exit and the close box alike show the error box once;
// after its OK the program ends.
TEST_F(EndToEnd, AnUnwritableSettingsFileIsReportedOnceAndTheProgramEnds) {
  struct Way {
    const char* name;
    bool windowManager;  // the close box is the window manager's
    const char* keys;
  };
  // In the Windows style Alt puts the focus on the menu bar; Down opens File,
  // Up goes round to its last item, Exit.
  for (const Way& way :
       {Way{"Exit", false, "alt Down Up Return"}, Way{"CloseBox", true, "alt+F4"}}) {
    SCOPED_TRACE(way.name);
    std::unique_ptr<velorn::testing::ChildProcess> windowManager;
    velorn::testing::TempDir dir;
    if (way.windowManager) {
      if (!ProgramInstalled("openbox")) {
        std::printf("skipped %s: openbox is not installed\n", way.name);
        continue;
      }
      // It is ready once it runs its start-up command, after it manages the
      // screen. Its desktop number shows earlier, while a window mapped then
      // can still be lost (seen in 2 of 30 starts).
      const std::filesystem::path ready = dir / "openbox-ready";
      windowManager = std::make_unique<velorn::testing::ChildProcess>(
          std::vector<std::string>{"openbox", "--sm-disable", "--startup",
                                   "touch " + ready.string()},
          std::map<std::string, std::string>{{"DISPLAY", display_}}, dir / "openbox.log");
      ASSERT_TRUE(velorn::testing::WaitFor([&] { return std::filesystem::exists(ready); }, 15s))
          << "openbox did not start";
    }
    std::filesystem::create_directory(dir / "velorn.ini");
    // The exit status counts: in a sanitizer build, what D-Bus keeps at exit
    // is the system library's, not a leak of ours.
    velorn::testing::WriteBytes(dir / "lsan.supp", "leak:libdbus-1.so\n");
    program_ = spawn({VELORN_PROGRAM}, display_, dir.path(),
                     {{"LSAN_OPTIONS", "suppressions=" + (dir / "lsan.supp").string()}});
    const std::string window = xdotool("search --sync --onlyvisible --name '^Velorn$'");
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    xdotool((way.windowManager ? "windowactivate --sync " : "windowfocus --sync ") + window);
    std::this_thread::sleep_for(300ms);
    xdotool("key --delay 200 " + std::string(way.keys));

    // The error box: a second window captioned with the program's title.
    const auto windows = [&] {
      const std::string list = xdotool("search --onlyvisible --name '^Velorn$'");
      return std::count(list.begin(), list.end(), '\n') + (list.empty() ? 0 : 1);
    };
    std::string box;
    for (int i = 0; i < 100 && box.empty(); ++i) {
      const std::string list = xdotool("search --onlyvisible --name '^Velorn$'");
      if (windows() >= 2) box = list.substr(list.rfind('\n') + 1);
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(box.empty()) << "no error box appeared";
    xdotool("windowfocus --sync " + box);
    xdotool("key Return");

    int status = -1;
    for (int i = 0; i < 100 && waitpid(program_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    const bool ended = status != -1;
    EXPECT_TRUE(ended) << "the program is still running after the error box";
    if (ended) {
      program_ = -1;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      stop(program_);
      program_ = -1;
    }
  }
}

// --version and --help answer without a display (Qt would abort without
// one) and open no window with one.
TEST(CommandLine, VersionAndHelpPrintAndEndWithoutADisplay) {
  struct Row {
    const char* argument;
    std::string starts;
  };
  for (const Row& row : {Row{"--version", "velorn " VELORN_VERSION "\n"},
                         Row{"--help", "Usage: velorn [FILE.oli | SEQUENCE]\n"}}) {
    SCOPED_TRACE(row.argument);
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + VELORN_PROGRAM +
        " " + row.argument + " 2>&1; echo \"exit $?\"";
    const std::string output = velorn::testing::CaptureCommand(command);
    EXPECT_EQ(0u, output.rfind(row.starts, 0)) << output;
    EXPECT_NE(std::string::npos, output.find("\nexit 0\n")) << output;
    EXPECT_EQ(std::string::npos, output.find("qt.qpa")) << output;
  }
}

// Started while the focus stays elsewhere (openbox focusing no new window)
// and closed by the window manager before the user ever clicked it: the
// settings file keeps what it held.
TEST(EndToEndUnfocused, AStartAndAWindowManagerCloseWithoutTheFocusKeepTheSettingsFile) {
  if (!ProgramInstalled("xdotool") || !ProgramInstalled("wmctrl"))
    GTEST_SKIP() << "xdotool or wmctrl is not installed";
  std::string whyNot;
  const auto session =
      velorn::testing::XSession::Start(whyNot, velorn::testing::XSession::NewWindows::notFocused);
  if (!session) GTEST_SKIP() << whyNot;
  const std::string display = session->display();
  velorn::testing::TempDir dir;
  const std::string settings =
      "[reader]\r\ndelay_between_bases=200\r\ngroup_every_bases=3\r\ndelay_between_group=1000\r\n";
  velorn::testing::WriteBytes(dir / "velorn.ini", settings);
  velorn::testing::WriteBytes(dir / "lsan.supp", "leak:libdbus-1.so\n");
  pid_t program = spawn({VELORN_PROGRAM}, display, dir.path(),
                        {{"LSAN_OPTIONS", "suppressions=" + (dir / "lsan.supp").string()}});
  const std::string tool = "DISPLAY=" + display + " timeout 60 ";
  const std::string window =
      run(tool + "xdotool search --sync --onlyvisible --name '^Velorn$' 2>/dev/null");
  EXPECT_FALSE(window.empty()) << "the window did not appear";
  if (!window.empty()) {
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(window, run(tool + "xdotool getactivewindow 2>/dev/null"))
        << "openbox focused the new window: this display cannot show an unfocused start";
    EXPECT_EQ(0, std::system((tool + "wmctrl -i -c " + window).c_str()));
  }
  int status = -1;
  for (int i = 0; i < 200 && waitpid(program, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  if (status == -1) {
    stop(program);
    FAIL() << "the program did not end at the window manager's close";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(settings, velorn::testing::ReadBytes(dir / "velorn.ini"));
}

}  // namespace

int main(int argc, char** argv) {
  // Also for the program it starts, which inherits it.
  velorn::testing::QuietExpectedQtMessages();
  // The helper role: a second X client that prints the clipboard's text.
  if (argc == 2 && std::string(argv[1]) == "--print-clipboard") {
    QGuiApplication app(argc, argv);
    std::printf("%s\n", QGuiApplication::clipboard()->text().toUtf8().constData());
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
