#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

namespace velorn::cli {

// Output rows are written straight into this buffer. Unbound, it grows and
// holds everything until taken; bound to a stream, it writes itself out
// whenever it holds a block, so even a row of gigabytes needs only a block.
class RowBuffer {
 public:
  static constexpr std::size_t kBlock = 1 << 16;

  explicit RowBuffer(std::FILE* stream = nullptr) : stream_(stream) {}

  // Where to write at least `room` more bytes; the bytes count once committed.
  char* reserve(std::size_t room) {
    if (capacity_ - size_ < room) grow(room);
    return data_.get() + size_;
  }
  void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void append(std::string_view text);

  // On a stream: writes the buffer out once it holds a block.
  void flushIfFull() {
    if (stream_ != nullptr && size_ >= kBlock) flush();
  }
  // On a stream: writes everything out. A failed write is remembered.
  void flush();
  bool failed() const { return failed_; }
  int error() const { return error_; }  // errno of the first failed write

  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  void grow(std::size_t room);
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::FILE* stream_;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace velorn::cli
