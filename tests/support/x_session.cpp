/*
 * Starts Xvfb and then openbox as child processes and returns a session only when both have
 * reported that they are ready. Xvfb reports through a pipe, by writing its display number;
 * openbox does so by running a start-up command that creates a file. Each wait ends early if the
 * process is seen to be gone, and a failure returns null with the end of the log in whyNot. Start
 * leaves this process's own DISPLAY alone, so callers pass on display() themselves.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "files.h"

namespace velorn::testing {
namespace {

using namespace std::chrono_literals;

// Runs argv with its output in `log`, the environment changed by `env`
// (name=value), keeping `keepFd` open; -1 when fork fails.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& log,
            const std::vector<std::string>& env = {}, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  const int null = open("/dev/null", O_RDONLY);
  if (null >= 0) dup2(null, STDIN_FILENO);
  // Descriptors stay open across exec, so the child would otherwise hold on to the parent's files
  // and pipes. keepFd is spared because Xvfb writes its number there.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepFd) close(fd);
  }
  for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only if exec fails. _exit skips the exit handlers and stdio buffers copied from the
  // parent; 127 is the shell's code for a command not found.
  _exit(127);
}

bool running(pid_t pid) {
  int status = 0;
  // With WNOHANG, waitpid returns 0 for a child that has not ended yet.
  return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // Allows 150 × 20 ms, about 3 s, for a normal end before SIGKILL. A nonzero result means that
  // the child was reaped or that there is none to wait for.
  for (int i = 0; i < 150; ++i) {
    if (waitpid(pid, &status, WNOHANG) != 0) return;
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

std::string lastLines(const std::filesystem::path& log) {
  std::string text = ReadBytes(log);
  // Keeps the last 400 bytes, whatever the line breaks, since the cause of a failure tends to
  // stand at the end.
  if (text.size() > 400) text = "..." + text.substr(text.size() - 400);
  return text.empty() ? std::string() : ": " + text;
}

// openbox's own configuration with one change: new windows keep out of the
// focus. A missing element takes openbox's default, so a configuration of
// the focus section alone does where the system file is missing.
void writeNoFocusConfiguration(const std::filesystem::path& configHome) {
  std::string rc = ReadBytes("/etc/xdg/openbox/rc.xml");
  const std::string yes = "<focusNew>yes</focusNew>";
  if (const std::size_t at = rc.find(yes); at != std::string::npos) {
    rc.replace(at, yes.size(), "<focusNew>no</focusNew>");
  } else {
    rc = "<?xml version=\"1.0\"?>\n"
         "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
         "  <focus><focusNew>no</focusNew></focus>\n"
         "</openbox_config>\n";
  }
  std::filesystem::create_directories(configHome / "openbox");
  WriteBytes(configHome / "openbox" / "rc.xml", rc);
}

}  // namespace

std::unique_ptr<XSession> XSession::Start(std::string& whyNot, NewWindows newWindows,
                                          const std::string& screen) {
  for (const char* program : {"Xvfb", "openbox"}) {
    if (!ProgramInstalled(program)) {
      whyNot = std::string(program) + " is not installed";
      return nullptr;
    }
  }
  // Owned from here on, so each early return below runs the destructor, which stops whatever has
  // been started; a pid still at -1 is skipped.
  std::unique_ptr<XSession> session(new XSession);
  const std::filesystem::path dir = session->dir_.path();

  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    whyNot = "no pipe for Xvfb's display number";
    return nullptr;
  }
  session->server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                            screen, "-nolisten", "tcp", "-noreset"},
                           dir / "xvfb.log", {}, pipeFds[1]);
  // With the parent's copy closed, read reports end of file if Xvfb exits, instead of leaving the
  // loop to run to its deadline.
  close(pipeFds[1]);
  // Xvfb writes the number once it accepts connections.
  std::string number;
  pollfd ready{pipeFds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  // The number may arrive in pieces, so the newline marks its end. The 100 ms poll lets the
  // deadline be checked while nothing comes.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  // A lone newline has size 1 and carries no number. "99\n" passes and becomes ":99".
  if (number.find('\n') == std::string::npos || number.size() < 2) {
    whyNot = "Xvfb did not start" + lastLines(dir / "xvfb.log");
    return nullptr;
  }
  number.pop_back();
  session->display_ = ":" + number;

  // openbox runs its start-up command once it manages the screen. Its
  // settings and cache go to the temporary directory, not the user's home.
  const std::filesystem::path readyFile = dir / "openbox-ready";
  // Written before openbox starts, into the folder that XDG_CONFIG_HOME names below.
  if (newWindows == NewWindows::notFocused) writeNoFocusConfiguration(dir / "config");
  session->windowManager_ = spawn(
      {"openbox", "--sm-disable", "--startup", "touch " + readyFile.string()}, dir / "openbox.log",
      {"DISPLAY=" + session->display_, "HOME=" + dir.string(),
       "XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_CACHE_HOME=" + (dir / "cache").string(),
       "XDG_DATA_HOME=" + (dir / "data").string()});
  const auto wmDeadline = std::chrono::steady_clock::now() + 15s;
  while (!std::filesystem::exists(readyFile) && running(session->windowManager_) &&
         std::chrono::steady_clock::now() < wmDeadline) {
    std::this_thread::sleep_for(20ms);
  }
  if (!std::filesystem::exists(readyFile)) {
    whyNot = "openbox did not start on " + session->display_ + lastLines(dir / "openbox.log");
    return nullptr;
  }
  return session;
}

XSession::~XSession() {
  // openbox is a client of the server, so it ends first. dir_ is destroyed after this body, when
  // neither process needs its files.
  stop(windowManager_);
  stop(server_);
}

}  // namespace velorn::testing
