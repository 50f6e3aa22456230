#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velorn::testing {

// A program a test starts (a sound server, a print daemon, a recorder), with
// its output in a log file, stopped and reaped when the object goes.
class ChildProcess {
 public:
  // Starts `argv` with these variables added to the environment, standard
  // output and error going to `log`.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::filesystem::path& log);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running();
  // Sends a signal and goes on (SIGSTOP freezes the program, SIGCONT thaws it).
  void signal(int number);
  // Sends `signal`, waits up to `patience` for the end, then kills it.
  void stop(int signal, std::chrono::milliseconds patience = std::chrono::milliseconds(3000));

 private:
  pid_t pid_ = -1;
};

// Polls `ready` every 20 ms until it holds or `timeout` has passed.
template <class Predicate>
bool WaitFor(Predicate ready, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    struct timespec pause {
      0, 20'000'000
    };
    nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace velorn::testing
