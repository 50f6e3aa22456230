/*
 * Runs a program by fork and exec and looks after its process id. The constructor starts it,
 * running() polls and reaps it, and stop() asks it to end and then forces it. A pid_ of -1 means
 * there is no child, whether it was never started or has been reaped.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>

namespace velorn::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env,
                           const std::filesystem::path& log) {
  // Everything the child needs is built before the fork: a child of a
  // threaded process may only make async-signal-safe calls.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string entry = *variable;
    if (!env.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
  }
  for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_ = fork();
  // The parent leaves here, and so does a failed fork, whose -1 makes running() answer false.
  if (pid_ != 0) return;
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    close(out);
  }
  const int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, STDIN_FILENO);
  execvpe(args[0], args.data(), envp.data());
  // Reached when the exec fails; _exit skips the exit handlers and buffers copied from the parent.
  _exit(127);
}

ChildProcess::~ChildProcess() {
  stop(SIGTERM);
}

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // Once reaped, the number may go to another process, so it must not be signalled again.
    pid_ = -1;
    return false;
  }
  return true;
}

void ChildProcess::signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

void ChildProcess::stop(int signal, std::chrono::milliseconds patience) {
  if (!running()) return;
  kill(pid_, signal);
  if (!WaitFor([this] { return !running(); }, patience)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

}  // namespace velorn::testing
