#include "cli/parallel_rows.h"
#include "cli/table_writer.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace velorn::cli {

ChunkReader::ChunkReader(int fd, std::size_t target) : fd_(fd), target_(target) {}

bool ChunkReader::fill(std::vector<char>& into, std::size_t upTo) {
  while (!eof_ && into.size() < upTo) {
    const std::size_t at = into.size();
    into.resize(upTo);
    const ssize_t got = ::read(fd_, into.data() + at, upTo - at);
    if (got > 0) {
      into.resize(at + static_cast<std::size_t>(got));
    } else {
      into.resize(at);
      if (got == 0) {
        eof_ = true;
      } else if (errno != EINTR) {
        throw std::runtime_error(std::string("read error: ") + std::strerror(errno));
      }
    }
  }
  return !into.empty();
}

int ChunkReader::peek() {
  if (pending_.empty()) fill(pending_, 1);
  return pending_.empty() ? -1 : static_cast<unsigned char>(pending_.front());
}

namespace {

// Where a chunk may end: after its last LF, or for records before its last
// line that starts with ">" (not at 0, which would leave the chunk empty).
std::size_t lastCut(const std::vector<char>& data, bool records) {
  for (std::size_t i = data.size(); i-- > 0;) {
    if (data[i] != '\n') continue;
    if (!records) return i + 1;
    if (i + 1 < data.size() && data[i + 1] == '>') return i + 1;
  }
  return 0;
}

}  // namespace

bool ChunkReader::next(std::vector<char>& chunk, bool records) {
  chunk.swap(pending_);
  pending_.clear();
  std::size_t want = std::max(target_, chunk.size() + 1);
  for (;;) {
    fill(chunk, want);
    if (eof_) return !chunk.empty();
    const std::size_t cut = lastCut(chunk, records);
    if (cut > 0) {
      pending_.assign(chunk.begin() + static_cast<std::ptrdiff_t>(cut), chunk.end());
      chunk.resize(cut);
      return true;
    }
    want *= 2;  // one line longer than the chunk: read on
  }
}

unsigned DefaultThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

void writeOut(std::FILE* out, std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    throw std::runtime_error(OutputErrorText(errno));
  }
}

struct Job {
  std::vector<char> chunk;
  ChunkPlace place;
  RowBuffer out;
  std::size_t rows = 0;
  std::exception_ptr error;
  bool taken = false;
  bool done = false;
};

// The chunks in flight, in input order; workers take the oldest not taken.
class JobQueue {
 public:
  explicit JobQueue(std::size_t limit) : limit_(limit) {}

  // For the reader: waits until there is room for one more job, or until
  // every job is written; false once writing stopped.
  bool full() {
    std::lock_guard lock(mutex_);
    return jobs_.size() >= limit_;
  }
  bool empty() {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
  }
  bool waitForRoom() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return jobs_.size() < limit_ || stopped_; });
    return !stopped_;
  }
  bool waitUntilWritten() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return (jobs_.empty() && !writing_) || stopped_; });
    return !stopped_;
  }
  void push(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    work_.notify_one();
  }
  // For a worker: the next job to work on, or nullptr once closed.
  Job* take() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (closed_) return nullptr;
      for (auto& job : jobs_) {
        if (!job->taken) {
          job->taken = true;
          return job.get();
        }
      }
      work_.wait(lock);
    }
  }
  void finished(Job* job) {
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    done_.notify_all();
  }
  // For the writer: the oldest job once it is done; nullptr once no more
  // jobs come (and all are taken) or writing stopped.
  std::unique_ptr<Job> popDone() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return stopped_ || (jobs_.empty() ? ended_ : jobs_.front()->done); });
    if (stopped_ || jobs_.empty()) return nullptr;
    std::unique_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    writing_ = true;
    return job;
  }
  // The writer has written a job: room for the reader.
  void written() {
    {
      std::lock_guard lock(mutex_);
      writing_ = false;
    }
    room_.notify_all();
  }
  // No more jobs come.
  void end() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    done_.notify_all();
  }
  // Writing failed or the reader gave up: nothing more is written.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    done_.notify_all();
    room_.notify_all();
  }
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    work_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::condition_variable room_;
  std::deque<std::unique_ptr<Job>> jobs_;
  std::size_t limit_;
  bool closed_ = false;
  bool ended_ = false;
  bool stopped_ = false;
  bool writing_ = false;  // a job taken by the writer is being written
};

class Workers {
 public:
  Workers(unsigned count, JobQueue& queue, const std::function<ChunkWork()>& makeWork)
      : queue_(queue) {
    for (unsigned i = 0; i < count; ++i) {
      try {
        start(makeWork);
      } catch (...) {
        // Out of threads or memory: go on with those already running, if any
        // (a thread left unjoined here would end the program).
        if (!threads_.empty()) break;
        throw;
      }
    }
  }
  ~Workers() {
    queue_.close();
    for (std::thread& t : threads_) t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

 private:
  void start(const std::function<ChunkWork()>& makeWork) {
    {
      threads_.emplace_back([this, &makeWork] {
        ChunkWork work;
        std::exception_ptr setupError;
        try {
          work = makeWork();
        } catch (...) {
          setupError = std::current_exception();
        }
        while (Job* job = queue_.take()) {
          try {
            if (setupError) std::rethrow_exception(setupError);
            job->rows = work(job->chunk, job->place, job->out);
          } catch (...) {
            job->error = std::current_exception();
          }
          queue_.finished(job);
        }
      });
    }
  }

  JobQueue& queue_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::size_t RunChunks(ChunkReader& reader, bool records, unsigned threads, std::FILE* out,
                      const std::function<ChunkWork()>& makeWork, bool countLines) {
  constexpr std::size_t kInlineChunk = 1 << 22;  // bytes: a chunk this big is a long line
  std::size_t rows = 0;
  ChunkPlace place;
  // The next chunk's place: after this one's lines.
  auto advance = [&place, countLines](const std::vector<char>& chunk) {
    place.first = false;
    if (countLines) {
      place.firstLine += static_cast<std::size_t>(std::count(chunk.begin(), chunk.end(), '\n'));
    }
  };
  ChunkWork local;  // the calling thread's own state, made when first needed
  RowBuffer direct(out);
  auto workHere = [&](std::vector<char>& chunk, const ChunkPlace& at) {
    if (!local) local = makeWork();
    try {
      rows += local(chunk, at, direct);
    } catch (...) {
      direct.flush();
      throw;
    }
    direct.flush();
    if (direct.failed()) throw std::runtime_error(OutputErrorText(direct.error()));
  };

  if (threads <= 1) {
    std::vector<char> chunk;
    while (reader.next(chunk, records)) {
      workHere(chunk, place);
      advance(chunk);
    }
    return rows;
  }

  JobQueue queue(2 * static_cast<std::size_t>(threads));
  Workers workers(threads, queue, makeWork);
  // Jobs written are used again, storage and all: the run allocates for the
  // chunks in flight once, however long the input.
  std::mutex spareMutex;
  std::vector<std::unique_ptr<Job>> spare;
  // The rows are written in input order by a thread of their own, so that
  // copying them out overlaps with reading the input; by this thread when
  // no other can be started.
  std::size_t writtenRows = 0;
  std::exception_ptr writeError;
  // Writes the oldest job once done; false when there is none to come.
  auto writeOne = [&] {
    std::unique_ptr<Job> job = queue.popDone();
    if (!job) return false;
    writeOut(out, job->out.view());
    if (job->error) std::rethrow_exception(job->error);
    writtenRows += job->rows;
    job->out.clear();
    job->rows = 0;
    job->taken = job->done = false;
    {
      std::lock_guard lock(spareMutex);
      spare.push_back(std::move(job));
    }
    queue.written();
    return true;
  };
  std::thread writer;
  try {
    writer = std::thread([&] {
      try {
        while (writeOne()) {
        }
      } catch (...) {
        writeError = std::current_exception();
        queue.stop();
      }
    });
  } catch (const std::system_error&) {
    // Out of threads: this thread writes between reads.
  }
  const bool ownWriter = writer.joinable();
  // Ends the writer however this thread leaves: after the last job when all
  // went well, at once otherwise.
  struct WriterEnd {
    JobQueue& queue;
    std::thread& writer;
    bool ok = false;
    ~WriterEnd() {
      if (!writer.joinable()) return;
      if (ok) {
        queue.end();
      } else {
        queue.stop();
      }
      writer.join();
    }
  };
  {
    WriterEnd end{queue, writer};
    for (;;) {
      if (ownWriter) {
        if (!queue.waitForRoom()) break;
      } else {
        while (queue.full()) writeOne();
      }
      std::unique_ptr<Job> job;
      {
        std::lock_guard lock(spareMutex);
        if (!spare.empty()) {
          job = std::move(spare.back());
          spare.pop_back();
        }
      }
      if (!job) job = std::make_unique<Job>();
      if (!reader.next(job->chunk, records)) break;
      job->place = place;
      advance(job->chunk);
      if (job->chunk.size() > kInlineChunk) {
        if (ownWriter) {
          if (!queue.waitUntilWritten()) break;
        } else {
          while (!queue.empty()) writeOne();
        }
        workHere(job->chunk, job->place);
        continue;
      }
      queue.push(std::move(job));
    }
    if (!ownWriter) {
      while (!queue.empty()) writeOne();
    }
    end.ok = true;
  }
  if (writeError) std::rethrow_exception(writeError);
  rows += writtenRows;
  return rows;
}

}  // namespace velorn::cli
