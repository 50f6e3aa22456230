#include "cli/parallel_rows.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/table_writer.h"

namespace velorn::cli {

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

// The address space the process maps now, from /proc; 0 when unknown.
std::size_t addressSpaceInUse() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  return read ? pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// What a new thread's stack reserves.
std::size_t threadStackBytes() {
  std::size_t size = 8u << 20;
  pthread_attr_t attributes;
  if (::pthread_getattr_default_np(&attributes) == 0) {
    ::pthread_attr_getstacksize(&attributes, &size);
    ::pthread_attr_destroy(&attributes);
  }
  return size + (64u << 10);  // the guard page and the thread's own data
}

}  // namespace

unsigned ThreadsWithinLimits(unsigned wanted, std::size_t bytesPerThread) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  constexpr std::size_t kArena = 64u << 20;  // what glibc reserves per arena on 64 bits
  const std::size_t used = addressSpaceInUse();
  const auto cap = static_cast<std::size_t>(limit.rlim_cur);
  if (used >= cap) return 0;
  const std::size_t room = (cap - used) / 2;
  // The writer's stack too, and a spare arena's worth for the first thread.
  const std::size_t perThread = threadStackBytes() + bytesPerThread + (1u << 20);
  const std::size_t affordable =
      room > threadStackBytes() ? (room - threadStackBytes()) / perThread : 0;
  const auto threads = static_cast<unsigned>(std::min<std::size_t>(wanted, affordable));
  // Threads beyond the arenas there is room for share them (a lock, not a
  // failure).
  const std::size_t left = room - std::min(room, threads * perThread + threadStackBytes());
  const std::size_t arenas = std::clamp<std::size_t>(left / kArena, 1, std::max(1u, threads));
  ::mallopt(M_ARENA_MAX, static_cast<int>(arenas));
  return threads;
}

namespace {

void writeOut(std::FILE* out, std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    throw std::runtime_error(OutputErrorText(errno));
  }
}

struct Job {
  ChunkBytes chunk;
  ChunkPlace place;
  RowBuffer out;
  std::size_t rows = 0;
  std::exception_ptr error;
  bool taken = false;
  bool done = false;
};

// The chunks in flight, in input order, and the storage of those written,
// for the reader to fill again: the run allocates for the chunks in flight
// once, however long the input.
class JobQueue {
 public:
  explicit JobQueue(std::size_t limit) : limit_(limit) {}

  // For the reader.
  bool full() {
    std::lock_guard lock(mutex_);
    return jobs_.size() >= limit_;
  }
  bool empty() {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
  }
  // Waits until there is room for one more job; false once writing stopped.
  bool waitForRoom() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return jobs_.size() < limit_ || stopped_; });
    return !stopped_;
  }
  // Waits until every job is written; false once writing stopped.
  bool waitUntilWritten() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return (jobs_.empty() && !writing_) || stopped_; });
    return !stopped_;
  }
  std::unique_ptr<Job> spare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return std::make_unique<Job>();
    std::unique_ptr<Job> job = std::move(spare_.back());
    spare_.pop_back();
    return job;
  }
  void giveBack(std::unique_ptr<Job> job) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(job));
  }
  // Gives the spare storage back to the system (before a long line).
  void dropSpares() {
    std::lock_guard lock(mutex_);
    spare_.clear();
  }
  void push(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    work_.notify_one();
  }
  // No more jobs come.
  void end() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    done_.notify_all();
  }
  // Writing failed: nothing more is written.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    done_.notify_all();
    room_.notify_all();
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
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    work_.notify_all();
  }

  // For the writer: the oldest job once it is done; nullptr once no more
  // jobs come or writing stopped.
  std::unique_ptr<Job> popDone() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return stopped_ || (jobs_.empty() ? ended_ : jobs_.front()->done); });
    if (stopped_ || jobs_.empty()) return nullptr;
    std::unique_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    writing_ = true;
    return job;
  }
  // The writer has written a job: its storage is spare, and there is room.
  void written(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex_);
      writing_ = false;
      spare_.push_back(std::move(job));
    }
    room_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::condition_variable room_;
  std::deque<std::unique_ptr<Job>> jobs_;
  std::vector<std::unique_ptr<Job>> spare_;
  std::size_t limit_;
  bool closed_ = false;
  bool ended_ = false;
  bool stopped_ = false;
  bool writing_ = false;  // a job taken by the writer is being written
};

// Threads that work the queue's jobs until it closes: as many as asked and
// as could be started, none when no thread can be.
class Workers {
 public:
  Workers(JobQueue& queue, const std::function<ChunkWork()>& makeWork)
      : queue_(queue), makeWork_(makeWork) {}
  // Starts threads until `count` run, or no more can be started.
  void growTo(std::size_t count) {
    while (!exhausted_ && threads_.size() < count) {
      try {
        threads_.emplace_back([this] { loop(makeWork_); });
      } catch (const std::system_error&) {
        exhausted_ = true;  // out of threads: go on with those running
      } catch (const std::bad_alloc&) {
        exhausted_ = true;
      }
    }
  }
  ~Workers() {
    queue_.close();
    for (std::thread& t : threads_) t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  std::size_t count() const { return threads_.size(); }

 private:
  void loop(const std::function<ChunkWork()>& makeWork) {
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
  }

  JobQueue& queue_;
  const std::function<ChunkWork()>& makeWork_;
  std::vector<std::thread> threads_;
  bool exhausted_ = false;
};

class Run {
 public:
  Run(ChunkReader& reader, bool records, const RunSettings& settings, std::FILE* out,
      const std::function<ChunkWork()>& makeWork)
      : reader_(reader),
        records_(records),
        settings_(settings),
        out_(out),
        makeWork_(makeWork),
        direct_(out) {}

  std::size_t go() {
    std::vector<std::unique_ptr<Job>> read;
    read.push_back(std::make_unique<Job>());
    if (!this->read(*read[0])) return 0;
    if (settings_.threads <= 1) return here(std::move(read));
    // Threads only pay when there is more than one chunk to share.
    read.push_back(std::make_unique<Job>());
    if (!this->read(*read[1])) {
      workHere(*read[0]);
      return rows_;
    }
    return onThreads(std::move(read));
  }

 private:
  // The reader: the next chunk and its place.
  bool read(Job& job) {
    if (!reader_.next(job.chunk, records_)) return false;
    job.place.first = chunks_++ == 0;
    job.place.firstLine = nextLine_;
    if (settings_.countLines) nextLine_ += CountLines(job.chunk);
    return true;
  }

  // A chunk worked in the calling thread, straight into the stream, once
  // every chunk before it is written.
  void workHere(Job& job) {
    if (!local_) local_ = makeWork_();
    ChunkPlace place = job.place;
    place.first = !wroteRows_;
    std::size_t rows = 0;
    try {
      rows = local_(job.chunk, place, direct_);
    } catch (...) {
      direct_.flush();
      throw;
    }
    direct_.flush();
    if (direct_.failed()) throw std::runtime_error(OutputErrorText(direct_.error()));
    rows_ += rows;
    if (rows > 0) wroteRows_ = true;
  }

  // The calling thread alone, from the chunks already read.
  std::size_t here(std::vector<std::unique_ptr<Job>> read) {
    for (auto& job : read) workHere(*job);
    Job& job = *read.front();
    while (this->read(job)) workHere(job);
    return rows_;
  }

  // The writer: one job's rows, in input order. A chunk's rows start with a
  // separator when rows came before, which it cannot know on a thread.
  void write(Job& job) {
    std::string_view bytes = job.out.view();
    if (!job.place.first && !wroteRows_ && bytes.size() >= settings_.separatorBytes) {
      bytes.remove_prefix(settings_.separatorBytes);
    }
    writeOut(out_, bytes);
    if (!bytes.empty()) wroteRows_ = true;
    if (job.error) std::rethrow_exception(job.error);
    rows_ += job.rows;
    job.out.clear();
    job.rows = 0;
    job.taken = job.done = false;
  }
  bool writeOne(JobQueue& queue) {
    std::unique_ptr<Job> job = queue.popDone();
    if (!job) return false;
    write(*job);
    queue.written(std::move(job));
    return true;
  }

  std::size_t onThreads(std::vector<std::unique_ptr<Job>> read) {
    // Two chunks in flight per worker, each with its rows: about eight
    // times its input for the widest rows.
    const std::size_t chunk = std::max(read[0]->chunk.capacity(), std::size_t{1} << 12);
    unsigned threads = ThreadsWithinLimits(settings_.threads, 2 * 9 * chunk);
    // A thread costs its start and its arena: each is started for a few
    // chunks' work, all at once when the input's size tells how many
    // chunks come, else as they are read.
    auto forChunks = [&](std::size_t chunks) {
      return std::min<std::size_t>(threads, std::max<std::size_t>(1, chunks / kChunksPerThread));
    };
    const std::size_t left = reader_.bytesLeft();
    if (left > 0) {
      threads = static_cast<unsigned>(
          forChunks(chunks_ + left / std::max<std::size_t>(read[0]->chunk.size(), 1)));
    }
    JobQueue queue(2 * static_cast<std::size_t>(std::max(threads, 1u)));
    Workers workers(queue, makeWork_);
    workers.growTo(left > 0 ? threads : forChunks(chunks_));
    if (workers.count() == 0) return here(std::move(read));

    std::exception_ptr writeError;
    std::thread writer;
    try {
      writer = std::thread([&] {
        try {
          while (writeOne(queue)) {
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
    // Ends the writer however this thread leaves: after the last job when
    // all went well, at once otherwise.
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
    std::exception_ptr readError;
    {
      WriterEnd end{queue, writer};
      auto submit = [&](std::unique_ptr<Job> job) {
        if (job->chunk.size() > kInlineChunk) {
          // A long line: its memory, not the spare chunks', as on one thread.
          if (ownWriter) {
            if (!queue.waitUntilWritten()) return false;
          } else {
            while (!queue.empty()) writeOne(queue);
          }
          queue.dropSpares();
          workHere(*job);
          job->chunk.release();
          queue.giveBack(std::move(job));
          return true;
        }
        if (ownWriter) {
          if (!queue.waitForRoom()) return false;
        } else {
          while (queue.full()) writeOne(queue);
        }
        queue.push(std::move(job));
        return true;
      };
      bool going = submit(std::move(read[0])) && submit(std::move(read[1]));
      while (going) {
        std::unique_ptr<Job> job = queue.spare();
        try {
          if (!this->read(*job)) break;
        } catch (...) {
          // The rows before a failed read are written, as on one thread.
          readError = std::current_exception();
          break;
        }
        going = submit(std::move(job));
        if (workers.count() < threads) workers.growTo(forChunks(chunks_));
      }
      if (!ownWriter) {
        while (!queue.empty()) writeOne(queue);
      }
      end.ok = true;
    }
    if (writeError) std::rethrow_exception(writeError);
    if (readError) std::rethrow_exception(readError);
    return rows_;
  }

  static constexpr std::size_t kInlineChunk = 1 << 22;
  static constexpr std::size_t kChunksPerThread = 4;  // bytes: a chunk this big is a long line

  ChunkReader& reader_;
  bool records_;
  const RunSettings& settings_;
  std::FILE* out_;
  const std::function<ChunkWork()>& makeWork_;
  std::size_t chunks_ = 0;
  std::size_t nextLine_ = 1;
  // Rows written, and whether any bytes of rows were: by the writer, or by
  // the calling thread once the writer has nothing left.
  std::size_t rows_ = 0;
  bool wroteRows_ = false;
  ChunkWork local_;  // the calling thread's own state, made when first needed
  RowBuffer direct_;
};

}  // namespace

std::size_t RunChunks(ChunkReader& reader, bool records, const RunSettings& settings,
                      std::FILE* out, const std::function<ChunkWork()>& makeWork) {
  return Run(reader, records, settings, out, makeWork).go();
}

}  // namespace velorn::cli
