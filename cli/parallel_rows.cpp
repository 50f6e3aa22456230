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
#include <cstdint>
#include <cstdio>
#include <ctime>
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
  return kThreadsByWork;
}

unsigned CoresToRunOn() {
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
  bool done = false;
};

// Writes the jobs in input order, one at a time, and holds what the run
// learnt of its output.
class Writer {
 public:
  Writer(std::FILE* out, std::size_t separatorBytes) : out_(out), separatorBytes_(separatorBytes) {}

  // One job's rows. A chunk's rows start with a separator when rows came
  // before, which it cannot know on a thread. Throws what the job threw,
  // after its rows.
  void write(Job& job) {
    std::string_view bytes = job.out.view();
    if (!job.place.first && !wroteRows_ && bytes.size() >= separatorBytes_) {
      bytes.remove_prefix(separatorBytes_);
    }
    writeOut(out_, bytes);
    if (!bytes.empty()) wroteRows_ = true;
    if (job.error) std::rethrow_exception(job.error);
    rows_ += job.rows;
    if (job.chunk.size() > 0) {
      outPerIn_.store(job.out.size() / job.chunk.size() + 1, std::memory_order_relaxed);
    }
    job.out.clear();
    job.rows = 0;
    job.done = false;
  }
  // What the calling thread wrote straight into the stream.
  void wrote(std::size_t rows) {
    rows_ += rows;
    if (rows > 0) wroteRows_ = true;
  }
  bool wroteRows() const { return wroteRows_; }
  std::size_t rows() const { return rows_; }
  // About how many bytes of rows a byte of input makes (0: not known yet):
  // a job's rows get their room at once instead of growing into it.
  std::size_t outPerIn() const { return outPerIn_.load(std::memory_order_relaxed); }

 private:
  std::FILE* out_;
  std::size_t separatorBytes_;
  std::size_t rows_ = 0;
  bool wroteRows_ = false;
  std::atomic<std::size_t> outPerIn_{0};
};

// The chunks in flight, in input order, and the storage of those written,
// for the reader to fill again: the run allocates for the chunks in flight
// once, however long the input. The worker that finishes the oldest job
// writes it, and every finished one after it, so no thread wakes per chunk
// to write; the reader, once it found no room, sleeps until half the jobs
// are written.
class JobQueue {
 public:
  JobQueue(std::size_t limit, Writer& writer)
      : limit_(limit), resume_(limit / 2), writer_(writer) {}

  // For the reader. Waits for room for one more job; false once writing
  // stopped.
  bool waitForRoom() {
    std::unique_lock lock(mutex_);
    if (jobs_.size() < limit_ || stopped_) return !stopped_;
    readerWaits_ = true;
    room_.wait(lock, [&] { return jobs_.size() <= resume_ || stopped_; });
    readerWaits_ = false;
    return !stopped_;
  }
  // Waits until every job is written; false once writing stopped.
  bool waitUntilWritten() {
    std::unique_lock lock(mutex_);
    readerWaits_ = true;
    room_.wait(lock, [&] { return (jobs_.empty() && !writing_) || stopped_; });
    readerWaits_ = false;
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
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      wake = idleWorkers_ > 0;
    }
    if (wake) work_.notify_one();
  }
  // Stops writing: nothing more is written (a failed write, a job that
  // threw); the first error is kept.
  void stop(std::exception_ptr error) {
    {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = std::move(error);
      stopped_ = true;
    }
    room_.notify_all();
  }
  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

  // For a worker: the next job to work on, or nullptr once closed.
  Job* take() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (closed_ || stopped_) return nullptr;
      if (taken_ < jobs_.size()) return jobs_[taken_++].get();
      ++idleWorkers_;
      work_.wait(lock);
      --idleWorkers_;
    }
  }
  // A worker has done a job: when no one is writing, it writes the oldest
  // jobs for as long as they are done.
  void finished(Job* job) {
    std::unique_lock lock(mutex_);
    job->done = true;
    if (writing_) return;  // the thread writing sees it when it gets there
    writing_ = true;
    while (!stopped_ && !jobs_.empty() && jobs_.front()->done) {
      std::unique_ptr<Job> next = std::move(jobs_.front());
      jobs_.pop_front();
      --taken_;
      lock.unlock();
      try {
        writer_.write(*next);
      } catch (...) {
        // Stopped before another worker may take up the writing.
        lock.lock();
        if (!error_) error_ = std::current_exception();
        stopped_ = true;
        writing_ = false;
        spare_.push_back(std::move(next));
        lock.unlock();
        room_.notify_all();
        work_.notify_all();
        return;
      }
      lock.lock();
      spare_.push_back(std::move(next));
      if (readerWaits_ && jobs_.size() <= resume_) room_.notify_one();
    }
    writing_ = false;
    if (readerWaits_ && jobs_.empty()) room_.notify_one();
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
  std::condition_variable room_;
  std::deque<std::unique_ptr<Job>> jobs_;
  std::vector<std::unique_ptr<Job>> spare_;
  std::size_t limit_;
  std::size_t resume_;
  Writer& writer_;
  std::exception_ptr error_;
  std::size_t taken_ = 0;  // the jobs from the front a worker has taken
  std::size_t idleWorkers_ = 0;
  bool readerWaits_ = false;
  bool closed_ = false;
  bool stopped_ = false;
  bool writing_ = false;  // a worker is writing the oldest jobs
};

// Threads that work the queue's jobs until it closes: as many as asked and
// as could be started, none when no thread can be.
class Workers {
 public:
  Workers(JobQueue& queue, Writer& writer, std::size_t reserveCap,
          const std::function<ChunkWork()>& makeWork)
      : queue_(queue), writer_(writer), reserveCap_(reserveCap), makeWork_(makeWork) {}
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
        if (const std::size_t ratio = writer_.outPerIn(); ratio > 0) {
          job->out.reserve(std::min(job->chunk.size() * ratio, reserveCap_));
        }
        job->rows = work(job->chunk, job->place, job->out);
      } catch (...) {
        job->error = std::current_exception();
      }
      queue_.finished(job);
    }
  }

  JobQueue& queue_;
  Writer& writer_;
  std::size_t reserveCap_;  // of the room reserved ahead for a job's rows
  const std::function<ChunkWork()>& makeWork_;
  std::vector<std::thread> threads_;
  bool exhausted_ = false;
};

// The CPU time this thread has used, in nanoseconds.
std::int64_t threadCpuNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class Run {
 public:
  Run(ChunkReader& reader, bool records, const RunSettings& settings, std::FILE* out,
      const std::function<ChunkWork()>& makeWork)
      : reader_(reader),
        records_(records),
        settings_(settings),
        makeWork_(makeWork),
        writer_(out, settings.separatorBytes),
        direct_(out) {}

  std::size_t go() {
    if (settings_.threads == kThreadsByWork) return byWork();
    std::vector<std::unique_ptr<Job>> read;
    read.push_back(std::make_unique<Job>());
    if (!this->read(*read[0])) return 0;
    if (settings_.threads <= 1) return here(std::move(read));
    // Threads only pay when there is more than one chunk to share.
    read.push_back(std::make_unique<Job>());
    if (!this->read(*read[1])) {
      workHere(*read[0]);
      return writer_.rows();
    }
    const std::size_t chunk = read[0]->chunk.capacity();
    const std::size_t chunkBytes = std::max<std::size_t>(read[0]->chunk.size(), 1);
    // Each thread is started for a few chunks' work, all at once when the
    // input's size tells how many chunks come, else as they are read.
    auto forChunks = [](std::size_t chunks) {
      return std::max<std::size_t>(1, chunks / kChunksPerThread);
    };
    const std::size_t left = reader_.bytesLeft();
    const std::size_t known = left > 0 ? forChunks(chunks_ + left / chunkBytes) : 0;
    // No more threads, nor chunks in flight for them, than the input's size
    // pays for.
    const auto wanted = static_cast<unsigned>(
        known > 0 ? std::min<std::size_t>(settings_.threads, known) : settings_.threads);
    return onThreads(std::move(read), wanted, chunk,
                     [&](std::size_t chunks) { return known > 0 ? known : forChunks(chunks); });
  }

 private:
  // The default: the calling thread works the chunks, timing them, until
  // the work left is worth more threads than one; then as many threads as
  // it is worth (each for kWorkPerThread of CPU time at least), up to every
  // core. A thread costs its start, its arena and the first touch of its
  // chunks' memory, and two threads on a busy machine each run slower than
  // one alone: on short work they lose.
  std::size_t byWork() {
    const unsigned cores = CoresToRunOn();
    // A regular file tells the work to come by its size; from a pipe, the
    // work seen so far is the guess of what comes.
    const bool sized = reader_.bytesLeft() > 0;
    auto job = std::make_unique<Job>();
    std::int64_t spent = 0;  // CPU time of the chunks worked here
    std::size_t bytes = 0;   // and their input
    while (this->read(*job)) {
      if (cores <= 1) {
        workHere(*job);
        continue;
      }
      const std::int64_t start = threadCpuNanoseconds();
      workHere(*job);
      spent += threadCpuNanoseconds() - start;
      bytes += job->chunk.size();
      auto worth = [&](double nanoseconds) {
        return static_cast<std::size_t>(std::min<double>(cores, nanoseconds / kWorkPerThread));
      };
      const double perChunk = static_cast<double>(spent) / static_cast<double>(chunks_);
      std::function<std::size_t(std::size_t)> forChunks;
      unsigned wanted = cores;
      if (sized) {
        const std::size_t left = reader_.bytesLeft();
        const double work =
            static_cast<double>(spent) / static_cast<double>(bytes) * static_cast<double>(left);
        if (worth(work) < 2) continue;
        wanted = static_cast<unsigned>(worth(work));
        forChunks = [wanted](std::size_t) { return wanted; };
      } else {
        // A pipe that brought this much is likely to bring several times
        // more: threads for four times the work seen, growing as it comes.
        if (worth(static_cast<double>(spent)) < 1) continue;
        forChunks = [&, perChunk](std::size_t chunks) {
          return std::max<std::size_t>(2,
                                       worth(kPipeAhead * perChunk * static_cast<double>(chunks)));
        };
      }
      return onThreads({}, wanted, job->chunk.capacity(), forChunks);
    }
    return writer_.rows();
  }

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
    place.first = !writer_.wroteRows();
    std::size_t rows = 0;
    try {
      rows = local_(job.chunk, place, direct_);
    } catch (...) {
      direct_.flush();
      throw;
    }
    direct_.flush();
    if (direct_.failed()) throw std::runtime_error(OutputErrorText(direct_.error()));
    writer_.wrote(rows);
  }

  // The calling thread alone, from the chunks already read.
  std::size_t here(std::vector<std::unique_ptr<Job>> read) {
    for (auto& job : read) workHere(*job);
    Job& job = *read.front();
    while (this->read(job)) workHere(job);
    return writer_.rows();
  }

  // The chunks already `read` and the rest of the input on worker threads,
  // at most `wanted` and `forChunks(chunks read)` of them, the calling
  // thread reading. `chunk`: the capacity a chunk takes.
  std::size_t onThreads(std::vector<std::unique_ptr<Job>> read, unsigned wanted, std::size_t chunk,
                        const std::function<std::size_t(std::size_t)>& forChunks) {
    chunk = std::max(chunk, std::size_t{1} << 12);
    // The chunks in flight, with their rows (about eight times the input for
    // the widest), hold about kFlightBytes a thread: two chunks of the
    // largest kind, more of small ones, so that a thread slow on the oldest
    // chunk stops the others later.
    const std::size_t perThread = std::clamp<std::size_t>(kFlightBytes / (9 * chunk), 2, 8);
    const unsigned threads = ThreadsWithinLimits(wanted, perThread * 9 * chunk);
    auto count = [&](std::size_t chunks) {
      return std::min<std::size_t>(threads, forChunks(chunks));
    };
    JobQueue queue(perThread * std::max<std::size_t>(threads, 1) + 2, writer_);
    Workers workers(queue, writer_, 8 * chunk, makeWork_);
    workers.growTo(count(chunks_));
    if (workers.count() == 0) {
      if (read.empty()) {
        read.push_back(std::make_unique<Job>());
        if (!this->read(*read.front())) return writer_.rows();
      }
      return here(std::move(read));
    }

    std::exception_ptr readError;
    auto submit = [&](std::unique_ptr<Job> job) {
      if (job->chunk.size() > kInlineChunk) {
        // A long line: its memory, not the spare chunks', as on one thread.
        if (!queue.waitUntilWritten()) return false;
        queue.dropSpares();
        workHere(*job);
        job->chunk.release();
        queue.giveBack(std::move(job));
        return true;
      }
      if (!queue.waitForRoom()) return false;
      queue.push(std::move(job));
      return true;
    };
    try {
      bool going = true;
      for (auto& job : read) {
        if (going) going = submit(std::move(job));
      }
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
        if (workers.count() < threads) workers.growTo(count(chunks_));
      }
      queue.waitUntilWritten();
    } catch (...) {
      // A long line's work threw in this thread: the workers stop first.
      queue.stop(nullptr);
      throw;
    }
    if (std::exception_ptr error = queue.error()) std::rethrow_exception(error);
    if (readError) std::rethrow_exception(readError);
    return writer_.rows();
  }

  static constexpr std::size_t kInlineChunk = 1 << 22;  // bytes: a chunk this big is a long line
  static constexpr std::size_t kChunksPerThread = 4;
  static constexpr std::size_t kFlightBytes = 2 * 9 * (std::size_t{1} << 17);
  static constexpr double kWorkPerThread = 40e6;  // nanoseconds of CPU time
  static constexpr double kPipeAhead = 4;

  ChunkReader& reader_;
  bool records_;
  const RunSettings& settings_;
  const std::function<ChunkWork()>& makeWork_;
  std::size_t chunks_ = 0;
  std::size_t nextLine_ = 1;
  // Rows written: by the worker writing the oldest jobs, or by the calling
  // thread once every job is written.
  Writer writer_;
  ChunkWork local_;  // the calling thread's own state, made when first needed
  RowBuffer direct_;
};

}  // namespace

std::size_t RunChunks(ChunkReader& reader, bool records, const RunSettings& settings,
                      std::FILE* out, const std::function<ChunkWork()>& makeWork) {
  return Run(reader, records, settings, out, makeWork).go();
}

}  // namespace velorn::cli
