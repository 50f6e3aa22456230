#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velorn::cli {

// Reads a file descriptor line by line through one buffer, so a stream of any
// length needs the memory of its longest line. A line ends at LF; a CR before
// the LF belongs to the line end. The last line needs no LF.
class LineReader {
 public:
  explicit LineReader(int fd, std::size_t bufferSize = 1 << 20);
  // The next line, valid until the next call; false at the end of the input.
  // Throws std::runtime_error when reading fails.
  bool next(std::string_view& line);
  // The first byte of the input without consuming it; -1 when it is empty.
  int peek();

 private:
  bool fill();
  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
};

}  // namespace velorn::cli
