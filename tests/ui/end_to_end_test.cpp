// The built program under Xvfb: typed into with xdotool, its result read back
// from the X clipboard by a second client.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

bool onPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& display) {
  const pid_t pid = fork();
  if (pid == 0) {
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

// A display number whose lock file and socket are both free.
int freeDisplay() {
  for (int n = 90 + static_cast<int>(getpid() % 50); n < 400; ++n) {
    if (!std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
        !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
      return n;
    }
  }
  return -1;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const int number = freeDisplay();
    ASSERT_GT(number, 0);
    display_ = ":" + std::to_string(number);
    xvfb_ = spawn({"Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, display_);
    for (int i = 0;
         i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i) {
      std::this_thread::sleep_for(50ms);
    }
  }
  void TearDown() override {
    stop(program_);
    stop(xvfb_);
  }

  std::string xdotool(const std::string& arguments) {
    // A window that never appears must fail the test, not hang it.
    return run("DISPLAY=" + display_ + " timeout 20 xdotool " + arguments + " 2>/dev/null");
  }

  std::string display_;
  pid_t xvfb_ = -1;
  pid_t program_ = -1;
};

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

}  // namespace

int main(int argc, char** argv) {
  // The helper role: a second X client that prints the clipboard's text.
  if (argc == 2 && std::string(argv[1]) == "--print-clipboard") {
    QGuiApplication app(argc, argv);
    std::printf("%s\n", QGuiApplication::clipboard()->text().toUtf8().constData());
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
