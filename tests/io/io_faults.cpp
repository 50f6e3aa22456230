/*
 * Produces real operating system faults for tests and records what they leave on disk. The two
 * guard classes change process-wide state, the effective user or the file size limit, in the
 * constructor and put it back in the destructor, so the scope of the object bounds the fault. The
 * free functions prepare files for the unprivileged user, run code in a child process under a
 * deadline, and list or snapshot a directory for comparison.
 */
#include "io_faults.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace velorn::testing {
namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
}  // namespace

bool GiveToUnprivilegedUser(const std::filesystem::path& path) {
  if (::geteuid() != 0) return true;
  if (::lchown(path.c_str(), kNobody, kNogroup) != 0) return false;
  // symlink_status does not follow a link, so a link to a folder counts as a link and the folder
  // behind it keeps its owner.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return true;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    if (::lchown(entry.path().c_str(), kNobody, kNogroup) != 0) return false;
  }
  return true;
}

int ExitStatusWithin(int seconds, const std::function<int()>& body) {
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  // _exit ends the child without running the exit handlers and static destructors it shares with
  // the parent. Only the low eight bits of the result reach the parent, so 256 would arrive as 0.
  if (child == 0) ::_exit(body());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs. After a kill, the blocking call
  // below collects the child so that no zombie stays behind.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> TemporaryFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.' && name.find(".velorn-") != std::string::npos &&
        name.ends_with(".tmp")) {
      names.push_back(name);
    }
  }
  return names;
}

// previous_ is declared before wasRoot_ and so is set first. Only the effective user changes,
// which lets the destructor switch back to root.
UnprivilegedUser::UnprivilegedUser() : previous_(::geteuid()), wasRoot_(previous_ == 0) {
  if (wasRoot_) switched_ = ::seteuid(kNobody) == 0;
}

UnprivilegedUser::~UnprivilegedUser() {
  if (switched_) (void)!::seteuid(previous_);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &previous_);
  // By default SIGXFSZ would end the process at the cap; ignored, it lets the write return an
  // error.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Copying the old limit keeps its hard value, so the destructor may raise the soft one again
  // without privileges.
  rlimit limit = previous_;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

// Keys are relative to the directory and links are recorded by their target, so two snapshots
// compare equal when names, kinds, link targets and file bytes agree.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    // Lexically: following the links would fail on a chain too long to follow.
    const std::string name = entry.path().lexically_relative(directory).string();
    // Only regular files are read: opening a FIFO would wait for a writer.
    const auto status = entry.symlink_status();
    if (std::filesystem::is_symlink(status)) {
      files[name] = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
    } else if (std::filesystem::is_regular_file(status)) {
      files[name] = ReadBytes(entry.path());
    } else {
      files[name] = std::filesystem::is_directory(status) ? "<dir>" : "<special>";
    }
  }
  return files;
}

}  // namespace velorn::testing
