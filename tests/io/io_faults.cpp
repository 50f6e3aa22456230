#include "io_faults.h"

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

namespace velorn::testing {
namespace {
constexpr uid_t kNobody = 65534;
}

UnprivilegedUser::UnprivilegedUser() : previous_(::geteuid()), wasRoot_(previous_ == 0) {
  if (wasRoot_) switched_ = ::seteuid(kNobody) == 0;
}

UnprivilegedUser::~UnprivilegedUser() {
  if (switched_) (void)!::seteuid(previous_);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &previous_);
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = previous_;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string name = std::filesystem::relative(entry.path(), directory).string();
    files[name] = entry.is_directory() ? "<dir>" : ReadBytes(entry.path());
  }
  return files;
}

}  // namespace velorn::testing
