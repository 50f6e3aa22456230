/*
 * Unread bytes sit in buffer_ between begin_ and end_: fill() appends behind them, and next()
 * consumes them from the front. A fill may move or reallocate them, so positions are kept as
 * offsets.
 */
#include "cli/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velorn::cli {

LineReader::LineReader(int fd, std::size_t bufferSize) : fd_(fd), buffer_(bufferSize) {}

bool LineReader::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    // A read interrupted by a signal is simply tried again.
    if (errno != EINTR)
      throw std::runtime_error(std::string("read error: ") + std::strerror(errno));
  }
}

int LineReader::peek() {
  while (begin_ == end_) {
    if (!fill()) return -1;
  }
  // The cast keeps a 0xFF byte at 255, distinct from the -1 for empty input.
  return static_cast<unsigned char>(buffer_[begin_]);
}

bool LineReader::next(std::string_view& line) {
  std::size_t scanned = begin_;
  for (;;) {
    const void* found = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
    if (found != nullptr) {
      const auto newline =
          static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
      std::size_t stop = newline;
      // The bound keeps an empty line from looking at the byte before it.
      if (stop > begin_ && buffer_[stop - 1] == '\r') --stop;
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = newline + 1;
      return true;
    }
    // Counts the bytes already searched, since fill() shifts them: with begin_ 90 and end_ 100,
    // scanning resumes at 0 + 10.
    const std::size_t pending = end_ - begin_;
    if (!fill()) {
      if (begin_ == end_) return false;
      std::size_t stop = end_;
      if (buffer_[stop - 1] == '\r') --stop;
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = end_;
      return true;
    }
    scanned = begin_ + pending;
  }
}

}  // namespace velorn::cli
