#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <span>

#include "cli/input_chunks.h"
#include "cli/row_buffer.h"

namespace velorn::cli {

// Where a chunk lies in the input: whether any rows come before its own
// (when none do, its rows start the table), and the number (from 1) of its
// first line.
struct ChunkPlace {
  bool first = true;
  std::size_t firstLine = 1;
};

// Work on one chunk: appends its rows to `out` and returns their number. A
// work that throws has what it appended written before the exception goes on.
using ChunkWork =
    std::function<std::size_t(std::span<char> chunk, const ChunkPlace& place, RowBuffer& out)>;

// The threads RunChunks chooses by the work, up to every core.
inline constexpr unsigned kThreadsByWork = 0;

struct RunSettings {
  // Threads to work chunks on; 1: every chunk in the calling thread;
  // kThreadsByWork: as many as the work pays for (see RunChunks).
  unsigned threads = 1;
  // Give each chunk its first line's number (a pass over each chunk, and a
  // chunk's work waits for the counts of those before it: only when
  // needed).
  bool countLines = true;
  // The bytes a chunk's output starts with when rows come before it (the
  // JSON separator): a chunk on a thread cannot know whether the chunks
  // before it had rows, so it writes them, and they are dropped when it
  // turns out that none had.
  std::size_t separatorBytes = 0;
};

// Runs `work` over the chunks of the input and writes the outputs in input
// order to `out`, with the bytes one thread writes, whatever the threads:
//   - threads: started only once a second chunk exists, as many as asked
//     and as the process's limits allow (address space, threads), the
//     calling thread one of them; with none to be had, the calling thread
//     alone. With kThreadsByWork the calling thread works the chunks
//     itself, and measures their CPU time, until the work left pays for two
//     threads of 40 ms each (from a pipe: until it has done 40 ms); then as
//     many as it pays for, up to every core;
//   - reading and working: each thread reads its next chunk itself, into
//     memory of its own, and works it, so the input is worked in the cache
//     of the core that read it. From a regular file the threads read and
//     cut their chunks at once (FileChunks), taking only the next block in
//     turn; from a pipe or a terminal one at a time under a lock. A fixed
//     number of chunks is in flight (more on a long file), so memory stays
//     bounded. A chunk far larger than its target (a very long line) is
//     worked straight into the stream, after the chunks before it are
//     written;
//   - writing: by the thread that finishes the oldest chunk in flight, which
//     writes it and every finished chunk after it, so that no thread wakes
//     per chunk only to write.
// `makeWork` gives each thread its own state. Returns the number of rows;
// throws what a work threw (after the rows before it are written), or
// std::runtime_error when reading or writing fails.
std::size_t RunChunks(ChunkReader& reader, bool records, const RunSettings& settings,
                      std::FILE* out, const std::function<ChunkWork()>& makeWork);

// The threads to use when none are asked for: kThreadsByWork.
unsigned DefaultThreads();

// Every core this process may run on.
unsigned CoresToRunOn();

// Of `wanted` worker threads, each holding `bytesPerThread` of chunks and
// rows, how many the address-space limit (RLIMIT_AS) leaves room for beside
// what the process already maps, keeping half of that room for the work one
// thread would do (0: none, work in the calling thread). Under a limit it
// also caps malloc's per-thread arenas, which reserve 64 MB each.
unsigned ThreadsWithinLimits(unsigned wanted, std::size_t bytesPerThread);

}  // namespace velorn::cli
