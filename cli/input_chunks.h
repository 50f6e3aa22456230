#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

// The command line's input in chunks of whole lines or whole FASTA records,
// and the lines and records of a chunk. A line ends at LF, at CR LF, or at a
// CR alone (classic Mac text, a spreadsheet's "Mac" CSV); the last line needs
// no line end. A record starts at a line that begins with ">".
namespace velorn::cli {

// Bytes of input, as a vector of char would hold them but never zero-filled:
// the reader writes every byte it hands on.
class ChunkBytes {
 public:
  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  // Room for `capacity` bytes, the first size() kept.
  void reserve(std::size_t capacity);
  // Shrinks, or grows into reserved room (the new bytes are unset).
  void resize(std::size_t size);
  void clear() { size_ = 0; }
  // Gives the storage back.
  void release();
  void assign(const char* from, std::size_t size);
  void swap(ChunkBytes& other) noexcept;
  operator std::span<char>() { return {data(), size_}; }
  operator std::span<const char>() const { return {data(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// How much input a chunk holds: about `bytes`, and for work that is heavy
// per row at most `rows` rows (lines that are not empty, or FASTA records;
// 0: no such cap), so that a few thousand rows still make many chunks for
// the threads to share.
struct ChunkSize {
  std::size_t bytes = 1 << 17;
  std::size_t rows = 0;
};

// The rest of a regular file, for threads to cut into chunks at once: the
// chunk of block k holds the lines (or FASTA records) that start in the
// block's bytes [origin + k * block, origin + (k + 1) * block), so a thread
// finds both ends of its chunk itself, reading the file with pread, and
// threads share only the number of the next block. A chunk holds whole lines
// or records as ChunkReader's do (its cuts differ; its lines do not), and
// none when no line (record) starts in its block. The file ends where it
// ended when taken: bytes appended later are not read, and a file cut
// shorter meanwhile ends where the reads find its end (pread, not a
// mapping, so that such a file is no crash).
class FileChunks {
 public:
  FileChunks(int fd, std::size_t origin, std::size_t end, std::size_t block, bool records);
  // Whether `block` starts before the end of the file.
  bool holds(std::size_t block) const { return origin_ + block * block_ < end_; }
  // Reads the chunk of `block` into `storage`, grown when needed, and
  // returns it as a view into that storage. Safe on several threads at once
  // (each with its own storage). Throws std::runtime_error when reading
  // fails, with ChunkReader's message.
  std::span<char> read(std::size_t block, ChunkBytes& storage) const;

 private:
  // Reads the file's bytes from offset `base` up to offset `upTo` into
  // `storage` (which holds those from `base` on); lowers `end` when the file
  // turns out shorter.
  void fill(ChunkBytes& storage, std::size_t base, std::size_t upTo, std::size_t& end) const;
  int fd_;
  std::size_t origin_;
  std::size_t end_;
  std::size_t block_;
  bool records_;
};

// Reads a file descriptor in chunks that end at a line end, or, for FASTA
// records, before a line that starts with ">". A chunk holds its target
// unless the input ends, and grows to hold a line of any length. A CR LF is
// never split between two chunks. An input pipe is given room for several
// chunks (1 MiB where the system allows), so that its writer and the reader
// take turns less often.
class ChunkReader {
 public:
  explicit ChunkReader(int fd, ChunkSize size = {});
  // The first byte of the input without consuming it; -1 when it is empty.
  int peek();
  // The next chunk into `chunk`, in its own storage (grown when needed), so
  // that a thread reading into the same storage each time finds it in its
  // cache; false at the end of the input. Throws std::runtime_error when
  // reading fails.
  bool next(ChunkBytes& chunk, bool records);
  // The bytes still to come when the input is a regular file; 0 when not
  // known (a pipe, a terminal).
  std::size_t bytesLeft() const;
  // The rest of the input for threads to cut at once, when it is a regular
  // file and chunks are cut by bytes alone (no row cap); the reader is then
  // at the input's end, and so is the descriptor's offset. std::nullopt
  // otherwise (a pipe, a terminal, a file of unknown size), the reader
  // unchanged.
  std::optional<FileChunks> takeRest(bool records);

 private:
  bool fill(ChunkBytes& into, std::size_t upTo);
  int fd_;
  ChunkSize size_;
  ChunkBytes pending_;  // read ahead past the last cut
  bool eof_ = false;
};

// Where the next line of `p`..`end` stops (before its line end) and where
// the line after it starts. `crFree`: the text holds no CR (a faster scan).
inline char* LineStop(char* p, char* end, bool crFree, char*& next) {
  auto* newline = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  char* stop = newline != nullptr ? newline : end;
  next = newline != nullptr ? newline + 1 : end;
  if (crFree) return stop;
  auto* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
  if (cr == nullptr) return stop;
  if (cr + 1 != newline) next = cr + 1;  // a CR alone ends the line
  return cr;
}

inline bool HoldsCr(std::span<const char> text) {
  return !text.empty() && std::memchr(text.data(), '\r', text.size()) != nullptr;
}

// Calls `line` for every line of a chunk, as mutable views into it, without
// their line ends.
template <class Line>
void ForEachLine(std::span<char> chunk, Line&& line) {
  char* p = chunk.data();
  char* const end = p + chunk.size();
  const bool crFree = !HoldsCr(chunk);
  while (p < end) {
    char* next = nullptr;
    char* const stop = LineStop(p, end, crFree, next);
    line(std::span<char>(p, static_cast<std::size_t>(stop - p)));
    p = next;
  }
}

// The number of lines of a chunk that ends at a line end (or the input's end).
std::size_t CountLines(std::span<const char> chunk);

// Calls `record(name, sequence, line)` for every FASTA record of a chunk
// that starts with a ">" line: the name is the header after the ">", the
// sequence the record's lines joined, gathered in place in the chunk, and
// `line` the number of the header's line, counted from `firstLine`. Lines
// before the first header belong to no record.
template <class Record>
void ForEachRecord(std::span<char> chunk, std::size_t firstLine, Record&& record) {
  std::string_view name;
  char* sequence = nullptr;  // start of the joined lines
  char* write = nullptr;
  bool open = false;
  std::size_t line = firstLine - 1;
  std::size_t header = 0;
  auto emit = [&] {
    record(name, std::span<char>(sequence, static_cast<std::size_t>(write - sequence)), header);
  };
  ForEachLine(chunk, [&](std::span<char> text) {
    ++line;
    if (!text.empty() && text.front() == '>') {
      if (open) emit();
      name = std::string_view(text.data() + 1, text.size() - 1);
      sequence = write = text.data() + text.size();
      header = line;
      open = true;
      return;
    }
    if (!open) return;
    std::memmove(write, text.data(), text.size());
    write += text.size();
  });
  if (open) emit();
}

}  // namespace velorn::cli
