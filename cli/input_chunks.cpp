#include "cli/input_chunks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velorn::cli {

void ChunkBytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

void ChunkBytes::resize(std::size_t size) {
  reserve(size);
  size_ = size;
}

void ChunkBytes::release() {
  data_.reset();
  size_ = capacity_ = 0;
}

void ChunkBytes::assign(const char* from, std::size_t size) {
  size_ = 0;
  reserve(size);
  if (size > 0) std::memcpy(data_.get(), from, size);
  size_ = size;
}

void ChunkBytes::swap(ChunkBytes& other) noexcept {
  data_.swap(other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

namespace {

// How many bytes of `text` are `byte`: sixteen at a time (GCC and Clang
// vectors, SSE2 on x86-64), counted in byte lanes for up to 255 blocks and
// then added up; std::count widens every byte to a word.
std::size_t countByte(std::span<const char> text, char byte) {
  using Bytes = signed char __attribute__((vector_size(16)));
  const Bytes wanted = Bytes{} + static_cast<signed char>(byte);
  const char* p = text.data();
  std::size_t left = text.size();
  std::size_t count = 0;
  while (left >= 16) {
    const std::size_t blocks = std::min<std::size_t>(left / 16, 255);
    Bytes lanes = {};
    for (std::size_t k = 0; k < blocks; ++k, p += 16) {
      Bytes block;
      std::memcpy(&block, p, sizeof block);
      lanes -= block == wanted;  // a match is -1
    }
    unsigned char each[16];
    std::memcpy(each, &lanes, sizeof each);
    for (unsigned char n : each) count += n;
    left -= 16 * blocks;
  }
  for (; left > 0; --left, ++p) count += *p == byte ? 1 : 0;
  return count;
}

}  // namespace

std::size_t CountLines(std::span<const char> chunk) {
  std::size_t lines = countByte(chunk, '\n');
  if (HoldsCr(chunk)) {
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      if (chunk[i] == '\r' && (i + 1 == chunk.size() || chunk[i + 1] != '\n')) ++lines;
    }
  }
  // A last line without its line end counts too.
  if (!chunk.empty() && chunk.back() != '\n' && chunk.back() != '\r') ++lines;
  return lines;
}

namespace {

// Whether data[i] ends a line for certain: an LF, or a CR known to be alone.
bool endsLine(const char* data, std::size_t size, std::size_t i) {
  if (data[i] == '\n') return true;
  return data[i] == '\r' && i + 1 < size && data[i + 1] != '\n';
}

// The last byte of data[0, size) that ends a line for certain, or nullptr:
// the last LF, or a later CR alone. Searched with memrchr, so that a line of
// megabytes costs a fraction of an instruction a byte.
const char* lastLineEnd(const char* data, std::size_t size) {
  const auto* lf = static_cast<const char*>(::memrchr(data, '\n', size));
  const char* const after = lf != nullptr ? lf + 1 : data;
  // Past the last LF every CR is alone, but the last byte, which an LF may
  // still follow.
  auto tail = static_cast<std::size_t>(data + size - after);
  if (tail > 0 && after[tail - 1] == '\r') --tail;
  const auto* cr = static_cast<const char*>(::memrchr(after, '\r', tail));
  return cr != nullptr ? cr : lf;
}

// Where a chunk may end: after its last line end, or for records before its
// last line that starts with ">" (not at 0, which would leave it empty).
std::size_t lastCut(const ChunkBytes& chunk, bool records) {
  const char* data = chunk.data();
  const std::size_t size = chunk.size();
  if (!records) {
    const char* end = lastLineEnd(data, size);
    return end != nullptr ? static_cast<std::size_t>(end - data) + 1 : 0;
  }
  for (std::size_t before = size; before > 1;) {
    const auto* header = static_cast<const char*>(::memrchr(data + 1, '>', before - 1));
    if (header == nullptr) break;
    const auto at = static_cast<std::size_t>(header - data);
    if (endsLine(data, size, at - 1)) return at;
    before = at;
  }
  return 0;
}

// Where a chunk ends after `rows` rows, when the bytes read hold more; 0
// otherwise.
std::size_t cutAfterRows(const ChunkBytes& chunk, bool records, std::size_t rows) {
  const char* data = chunk.data();
  const std::size_t size = chunk.size();
  std::size_t count = 0;
  std::size_t start = 0;  // of the current line
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\n' && data[i] != '\r') continue;
    if (!endsLine(data, size, i)) {
      if (data[i] == '\r' && i + 1 == size) return 0;  // an LF may follow
      continue;                                        // the CR of a CR LF
    }
    if (records) {
      if (data[start] == '>' && count++ == rows) return start;
    } else {
      const std::size_t stop = data[i] == '\n' && i > start && data[i - 1] == '\r' ? i - 1 : i;
      if (stop > start && ++count == rows) return i + 1 < size ? i + 1 : 0;
    }
    start = i + 1;
  }
  if (records && start < size && data[start] == '>' && count == rows) return start;
  return 0;
}

}  // namespace

namespace {

// The capacity asked of an input pipe: the largest an unprivileged process
// may set by default (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1 << 20;

}  // namespace

ChunkReader::ChunkReader(int fd, ChunkSize size) : fd_(fd), size_(size) {
  size_.bytes = std::max<std::size_t>(size_.bytes, 1);
  // A pipe of the default 64 KiB makes the writer and this reader take
  // turns several times a chunk; with room for a few chunks each goes on
  // alone for longer (oligo on 10 M rows from `cat`: 1.00 s -> 0.86 s on one
  // thread, 0.24 s -> 0.18 s on eight). Where the system refuses (a user
  // over the pipe quota), the pipe stays as it was.
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && S_ISFIFO(status.st_mode)) {
    ::fcntl(fd_, F_SETPIPE_SZ, kPipeBytes);
  }
}

bool ChunkReader::fill(ChunkBytes& into, std::size_t upTo) {
  into.reserve(upTo);
  while (!eof_ && into.size() < upTo) {
    const std::size_t at = into.size();
    const ssize_t got = ::read(fd_, into.data() + at, upTo - at);
    if (got > 0) {
      into.resize(at + static_cast<std::size_t>(got));
    } else if (got == 0) {
      eof_ = true;
    } else if (errno != EINTR) {
      throw std::runtime_error(std::string("read error: ") + std::strerror(errno));
    }
  }
  return !into.empty();
}

std::size_t ChunkReader::bytesLeft() const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || at > status.st_size) return 0;
  return static_cast<std::size_t>(status.st_size - at) + pending_.size();
}

int ChunkReader::peek() {
  if (pending_.empty()) fill(pending_, 1);
  return pending_.empty() ? -1 : static_cast<unsigned char>(pending_.data()[0]);
}

bool ChunkReader::next(ChunkBytes& chunk, bool records) {
  // The bytes read past the last cut go to the front of the chunk's own
  // storage: a chunk keeps its memory, which stays with the thread that
  // works it, instead of trading it with the reader's.
  chunk.assign(pending_.data(), pending_.size());
  pending_.clear();
  std::size_t want = std::max(size_.bytes, chunk.size() + 1);
  for (;;) {
    std::size_t cut = size_.rows > 0 ? cutAfterRows(chunk, records, size_.rows) : 0;
    if (cut == 0 && eof_) return !chunk.empty();
    if (cut == 0 && chunk.size() >= want) {
      cut = lastCut(chunk, records);
      if (cut == 0) want *= 2;  // one line longer than the chunk: read on
    }
    if (cut > 0) {
      pending_.assign(chunk.data() + cut, chunk.size() - cut);
      chunk.resize(cut);
      return true;
    }
    fill(chunk, want);
  }
}

std::optional<FileChunks> ChunkReader::takeRest(bool records) {
  if (size_.rows > 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    return std::nullopt;
  }
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  const auto end = static_cast<std::size_t>(status.st_size);
  if (at < 0 || static_cast<std::size_t>(at) > end ||
      static_cast<std::size_t>(at) < pending_.size()) {
    return std::nullopt;
  }
  // The bytes read ahead are the file's from `origin`: read again there.
  const std::size_t origin = static_cast<std::size_t>(at) - pending_.size();
  if (::lseek(fd_, status.st_size, SEEK_SET) < 0) return std::nullopt;
  pending_.release();
  eof_ = true;
  return FileChunks(fd_, origin, end, size_.bytes, records);
}

namespace {

constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);

// The first place p >= `from` (from >= 1) in data[0, size) where a chunk may
// start: after a line end (an LF, a CR alone), and for records only before
// a ">". `atEnd`: the input ends at `size`, itself a cut; otherwise kNoCut
// when the bytes read do not tell.
std::size_t firstCut(const char* data, std::size_t from, std::size_t size, bool atEnd,
                     bool records) {
  if (records) {
    for (std::size_t i = from; i < size;) {
      const auto* header = static_cast<const char*>(std::memchr(data + i, '>', size - i));
      if (header == nullptr) break;
      const auto at = static_cast<std::size_t>(header - data);
      if (data[at - 1] == '\n' || data[at - 1] == '\r') return at;
      i = at + 1;
    }
    return atEnd ? size : kNoCut;
  }
  const std::size_t i = from - 1;
  const auto* lf = static_cast<const char*>(std::memchr(data + i, '\n', size - i));
  const std::size_t lfAt = lf != nullptr ? static_cast<std::size_t>(lf - data) : size;
  const auto* cr = static_cast<const char*>(std::memchr(data + i, '\r', lfAt - i));
  if (cr != nullptr) {
    const auto at = static_cast<std::size_t>(cr - data);
    if (at + 1 < size) return data[at + 1] == '\n' ? at + 2 : at + 1;
    return atEnd ? size : kNoCut;  // an LF may follow
  }
  if (lf != nullptr) return lfAt + 1;
  return atEnd ? size : kNoCut;
}

// How far a block's reading looks past its end for the line end that closes
// its last line, at first.
constexpr std::size_t kLookAhead = 1 << 12;

}  // namespace

FileChunks::FileChunks(int fd, std::size_t origin, std::size_t end, std::size_t block, bool records)
    : fd_(fd),
      origin_(origin),
      end_(end),
      block_(std::max<std::size_t>(block, 1)),
      records_(records) {}

void FileChunks::fill(ChunkBytes& storage, std::size_t base, std::size_t upTo,
                      std::size_t& end) const {
  upTo = std::min(upTo, end);
  if (upTo <= base + storage.size()) return;
  storage.reserve(upTo - base);
  while (base + storage.size() < upTo) {
    const std::size_t at = storage.size();
    const ssize_t got =
        ::pread(fd_, storage.data() + at, upTo - base - at, static_cast<off_t>(base + at));
    if (got > 0) {
      storage.resize(at + static_cast<std::size_t>(got));
    } else if (got == 0) {
      end = base + at;  // cut shorter since it was taken
      return;
    } else if (errno != EINTR) {
      throw std::runtime_error(std::string("read error: ") + std::strerror(errno));
    }
  }
}

std::span<char> FileChunks::read(std::size_t block, ChunkBytes& storage) const {
  const std::size_t start = origin_ + block * block_;
  if (start >= end_) return {};
  // From the byte before the block's, which tells whether a line starts at
  // its first byte; the block of the origin starts a chunk by itself.
  const std::size_t base = start == origin_ ? start : start - 1;
  std::size_t end = end_;
  storage.clear();
  const std::size_t stop = std::min(end, start + block_);
  fill(storage, base, stop + kLookAhead, end);
  const char* data = storage.data();
  std::size_t first = 0;  // in `storage`
  if (start != origin_) {
    first = firstCut(data, 1, storage.size(), base + storage.size() == end, records_);
    // No line starts in this block: its bytes belong to an earlier chunk.
    if (first == kNoCut || base + first >= std::min(stop, end)) return {};
  }
  if (stop >= end) {
    return {storage.data() + first, end - base - first};
  }
  // The chunk ends where the first line (record) after the block starts.
  std::size_t from = stop - base;
  for (;;) {
    const bool atEnd = base + storage.size() == end;
    const std::size_t cut = firstCut(storage.data(), from, storage.size(), atEnd, records_);
    if (cut != kNoCut) return {storage.data() + first, cut - first};
    // A line longer than was read: read on, twice as far each time.
    from = std::max(from, storage.size());
    fill(storage, base, base + 2 * storage.size(), end);
  }
}

}  // namespace velorn::cli
