#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files.h"

namespace velorn::testing {

// Real faults for the failure paths.

// Runs as an unprivileged user while it lives, so that permission bits bind
// even when the tests run as root. active() is false when the switch failed.
class UnprivilegedUser {
 public:
  UnprivilegedUser();
  ~UnprivilegedUser();
  UnprivilegedUser(const UnprivilegedUser&) = delete;
  UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;
  bool active() const { return switched_ || !wasRoot_; }

 private:
  uid_t previous_;
  bool wasRoot_;
  bool switched_ = false;
};

// Caps the size of every file this process writes while it lives: a write
// beyond the cap fails with EFBIG, as a failing disk would fail it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// Hands a file or folder (and what it holds) to the user UnprivilegedUser
// switches to, when the tests run as root; as any other user it is already
// theirs. Returns false when that fails.
bool GiveToUnprivilegedUser(const std::filesystem::path& path);

// Runs `body` in a child process and returns its exit status, or -1 when it
// did not end within `seconds` (it is then killed) or ended by a signal. A
// fault that would make the program block or grow without bound cannot then
// hang or exhaust the test.
int ExitStatusWithin(int seconds, const std::function<int()>& body);

// The temporary files a save leaves beside its target, as TextFileWriter
// names them.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& directory);

// Every file under a directory with its bytes, to show that nothing was lost
// and nothing was left behind.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& directory);

}  // namespace velorn::testing
