#pragma once

#include <string>

namespace velorn::cli {

// An input file opened for reading, or the given descriptor when the name
// is empty or "-". Throws std::runtime_error with "Cannot open file NAME:
// <the system's reason>" when it cannot be opened, or is a directory.
class InputFile {
 public:
  InputFile(const std::string& name, int fallback);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_ = false;
};

}  // namespace velorn::cli
