#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "cli/row_buffer.h"

namespace velorn::cli {

// Reads a file descriptor in chunks that end at a line break, or, for FASTA
// records, before a line that starts with ">". A chunk holds at least a
// target size unless the input ends, and grows to hold a line of any length.
class ChunkReader {
 public:
  explicit ChunkReader(int fd, std::size_t target = 1 << 17);
  // The first byte of the input without consuming it; -1 when it is empty.
  int peek();
  // The next chunk into `chunk`; false at the end of the input. Throws
  // std::runtime_error when reading fails.
  bool next(std::vector<char>& chunk, bool records);

 private:
  bool fill(std::vector<char>& into, std::size_t upTo);
  int fd_;
  std::size_t target_;
  std::vector<char> pending_;  // read ahead past the last cut
  bool eof_ = false;
};

// Calls `line` for every line of a chunk: a line ends at LF, a CR before
// the LF (or at the very end) belongs to the line end. The lines are
// mutable views into the chunk.
template <class Line>
void ForEachLine(std::span<char> chunk, Line&& line) {
  char* p = chunk.data();
  char* const end = p + chunk.size();
  while (p < end) {
    auto* newline = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    char* stop = newline != nullptr ? newline : end;
    char* const next = newline != nullptr ? newline + 1 : end;
    if (stop > p && stop[-1] == '\r') --stop;
    line(std::span<char>(p, static_cast<std::size_t>(stop - p)));
    p = next;
  }
}

// Calls `record(name, sequence, line)` for every FASTA record of a chunk
// that starts with a ">" line: the name is the header after the ">", the
// sequence the record's lines joined, gathered in place in the chunk, and
// `line` the number of the header's line, counted from `firstLine`.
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

// Where a chunk lies in the input: whether it is the first, and the number
// (from 1) of its first line.
struct ChunkPlace {
  bool first = true;
  std::size_t firstLine = 1;
};

// Work on one chunk: appends its rows to `out` and returns their number. A
// work that throws has what it appended written before the exception goes on.
using ChunkWork =
    std::function<std::size_t(std::span<char> chunk, const ChunkPlace& place, RowBuffer& out)>;

// Runs `work` over the chunks of the input and writes the outputs in input
// order to `out`: with one thread in the calling thread, chunk after chunk;
// with more, on that many threads with a fixed number of chunks in flight
// (so memory stays bounded), the outputs written as they come due. A chunk
// far larger than the target (a very long line) is worked in the calling
// thread straight into the stream, after the chunks before it.
// `makeWork` gives each thread its own state. Returns the number of rows;
// throws what a work threw, or std::runtime_error when writing fails.
// `countLines`: give each chunk its first line's number (a pass over the
// input in the calling thread, which writes every output: only when needed).
std::size_t RunChunks(ChunkReader& reader, bool records, unsigned threads, std::FILE* out,
                      const std::function<ChunkWork()>& makeWork, bool countLines = true);

// The threads to use when none are asked for: every core this process may run on.
unsigned DefaultThreads();

}  // namespace velorn::cli
