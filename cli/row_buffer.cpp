/*
 * Moves rows into memory that at least doubles when short, and empties it to the bound stream, if
 * there is one.
 */
#include "cli/row_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velorn::cli {

void RowBuffer::append(std::string_view text) {
  if (text.empty()) return;
  char* p = reserve(text.size());
  std::memcpy(p, text.data(), text.size());
  size_ += text.size();
}

void RowBuffer::grow(std::size_t room) {
  // From empty, 10 bytes get 131072; one byte more than those hold gets 262144.
  const std::size_t wanted = std::max({size_ + room, capacity_ * 2, kBlock * 2});
  auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = wanted;
}

void RowBuffer::flush() {
  if (stream_ == nullptr || size_ == 0) return;
  if (std::fwrite(data_.get(), 1, size_, stream_) != size_ && !failed_) {
    failed_ = true;
    error_ = errno;
  }
  // Dropped even when the write failed, so memory stays bounded; failed() tells.
  size_ = 0;
}

}  // namespace velorn::cli
