#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velorn::cli {

InputFile::InputFile(const std::string& name, int fallback) : fd_(fallback) {
  if (name.empty() || name == "-") return;
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("Cannot open file " + name + ": " + std::strerror(errno));
  owned_ = true;
  // A directory opens but cannot be read: say so now rather than at the first read.
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd_);
    throw std::runtime_error("Cannot open file " + name + ": " + std::strerror(EISDIR));
  }
}

InputFile::~InputFile() {
  if (owned_) ::close(fd_);
}

}  // namespace velorn::cli
