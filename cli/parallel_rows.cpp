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
#include <optional>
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
  std::span<char> view;  // the chunk's lines, in `chunk`
  ChunkPlace place;
  std::size_t lines = 0;  // the chunk's lines, when counted
  bool counted = true;    // `lines` is known
  bool placed = true;     // place.firstLine is known
  RowBuffer out;
  std::size_t rows = 0;
  std::exception_ptr error;
  bool done = false;
  std::size_t owner = 0;    // the thread that read it last, whose cache holds its rows
  std::size_t inBytes = 0;  // the chunk's size, kept once its storage went back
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
    if (job.inBytes > 0) {
      outPerIn_.store(job.out.size() / job.inBytes + 1, std::memory_order_relaxed);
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
// for the threads to fill again: the run allocates for the chunks in flight
// once, however long the input. The thread that finishes the oldest job
// writes it, and every finished one after it, so no thread wakes per chunk
// to write; a thread that found no room to read sleeps until a job is
// written.
class JobQueue {
 public:
  JobQueue(std::size_t limit, Writer& writer)
      : limit_(limit), resume_(limit - 1), writer_(writer) {}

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
  // A spare job, one `owner` read before when there is one (its memory is
  // likely still in that thread's cache), else any.
  std::unique_ptr<Job> spare(std::size_t owner = 0) {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return std::make_unique<Job>();
    auto mine =
        std::find_if(spare_.rbegin(), spare_.rend(),
                     [owner](const std::unique_ptr<Job>& job) { return job->owner == owner; });
    auto at = mine != spare_.rend() ? std::prev(mine.base()) : std::prev(spare_.end());
    std::unique_ptr<Job> job = std::move(*at);
    spare_.erase(at);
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
  // A job read before the workers started, for the first of them to take.
  void push(std::unique_ptr<Job> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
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
    order_.notify_all();
  }
  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

  // For the thread that holds the read lock: a job pushed before the
  // workers started and not yet taken, or nullptr.
  Job* takeWaiting() {
    std::lock_guard lock(mutex_);
    if (stopped_ || taken_ >= jobs_.size()) return nullptr;
    return jobs_[taken_++].get();
  }
  // A job its reader works itself (after every waiting one is taken).
  Job* pushTaken(std::unique_ptr<Job> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ++taken_;
    return jobs_.back().get();
  }
  // A worker has done a job: when no one is writing, it writes the oldest
  // jobs for as long as they are done.
  void finished(Job* job) {
    std::unique_lock lock(mutex_);
    job->done = true;
    if (writing_) return;  // the thread writing sees it when it gets there
    writing_ = true;
    writeDone(lock);
  }

  // The first line's number of the first job pushed.
  void setFirstLine(std::size_t line) {
    std::lock_guard lock(mutex_);
    frontLine_ = line;
  }
  // The number of lines of `job`, counted on its thread: it gets its first
  // line's number once every job before it has counted theirs. Waits for
  // that; false when writing stopped meanwhile.
  bool place(Job* job, std::size_t lines) {
    std::unique_lock lock(mutex_);
    job->lines = lines;
    job->counted = true;
    std::size_t line = frontLine_;
    bool moved = false;
    for (const std::unique_ptr<Job>& each : jobs_) {
      if (!each->placed) {
        if (!each->counted) break;
        each->place.firstLine = line;
        each->placed = moved = true;
      }
      line = each->place.firstLine + each->lines;
    }
    if (moved && orderWaits_ > 0) order_.notify_all();
    waitInOrder(lock, [job] { return job->placed; });
    return !stopped_;
  }
  // Works `job`, in the queue, straight into the stream once every job
  // before it is written, as the writer, then writes the finished jobs
  // after it. False when writing stopped (then too when `work` threw).
  bool writeThrough(Job* job, const std::function<void()>& work) {
    std::unique_lock lock(mutex_);
    waitInOrder(lock, [&] { return !writing_ && jobs_.front().get() == job; });
    if (stopped_) return false;
    writing_ = true;
    lock.unlock();
    std::exception_ptr error;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    std::unique_ptr<Job> done = std::move(jobs_.front());
    jobs_.pop_front();
    --taken_;
    frontLine_ = done->place.firstLine + done->lines;
    spare_.push_back(std::move(done));
    if (error) {
      if (!error_) error_ = error;
      stopped_ = true;
      writing_ = false;
      lock.unlock();
      room_.notify_all();
      order_.notify_all();
      return false;
    }
    writeDone(lock);
    return true;
  }

 private:
  // Waits until `ready` or writing stopped.
  template <class Ready>
  void waitInOrder(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (ready() || stopped_) return;
    ++orderWaits_;
    order_.wait(lock, [&] { return ready() || stopped_; });
    --orderWaits_;
  }

  // As the writer (writing_ set, the lock held): the oldest jobs for as
  // long as they are done.
  void writeDone(std::unique_lock<std::mutex>& lock) {
    while (!stopped_ && !jobs_.empty() && jobs_.front()->done) {
      std::unique_ptr<Job> next = std::move(jobs_.front());
      jobs_.pop_front();
      --taken_;
      frontLine_ = next->place.firstLine + next->lines;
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
        order_.notify_all();
        return;
      }
      lock.lock();
      spare_.push_back(std::move(next));
      if (readerWaits_ && jobs_.size() <= resume_) room_.notify_one();
    }
    writing_ = false;
    if (readerWaits_ && jobs_.empty()) room_.notify_one();
    // A job to be written through may now be the oldest.
    if (orderWaits_ > 0) order_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable room_;
  std::condition_variable order_;  // a job placed, the oldest written, or a stop
  std::deque<std::unique_ptr<Job>> jobs_;
  std::vector<std::unique_ptr<Job>> spare_;
  std::size_t limit_;
  std::size_t resume_;
  Writer& writer_;
  std::exception_ptr error_;
  std::size_t taken_ = 0;  // the jobs from the front a worker has taken
  bool readerWaits_ = false;
  bool stopped_ = false;
  bool writing_ = false;       // a worker is writing the oldest jobs
  std::size_t frontLine_ = 1;  // the first line of the oldest job once placed
  int orderWaits_ = 0;         // threads waiting on order_
};

// Threads started to run `crew` (each with its own work state, or the
// error making it threw) until it returns; joined when this ends.
class Workers {
 public:
  // Runs on thread `index` (from 1: the calling thread is 0).
  using Crew =
      std::function<void(ChunkWork& work, const std::exception_ptr& setupError, std::size_t index)>;
  Workers(const std::function<ChunkWork()>& makeWork, Crew crew)
      : makeWork_(makeWork), crew_(std::move(crew)) {}
  // Starts threads until `count` run, or no more can be started.
  void growTo(std::size_t count) {
    while (!exhausted_ && threads_.size() < count) {
      try {
        threads_.emplace_back([this, index = threads_.size() + 1] { loop(index); });
      } catch (const std::system_error&) {
        exhausted_ = true;  // out of threads: go on with those running
      } catch (const std::bad_alloc&) {
        exhausted_ = true;
      }
    }
  }
  ~Workers() { join(); }
  void join() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  std::size_t count() const { return threads_.size(); }

 private:
  void loop(std::size_t index) {
    ChunkWork work;
    std::exception_ptr setupError;
    try {
      work = makeWork_();
    } catch (...) {
      setupError = std::current_exception();
    }
    crew_(work, setupError, index);
  }

  const std::function<ChunkWork()>& makeWork_;
  Crew crew_;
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
    job.view = job.chunk;
    job.place.first = chunks_++ == 0;
    job.place.firstLine = nextLine_;
    job.lines = settings_.countLines ? CountLines(job.view) : 0;
    job.counted = job.placed = true;
    nextLine_ += job.lines;
    return true;
  }

  // A chunk worked in the calling thread, straight into the stream, once
  // every chunk before it is written.
  void workHere(Job& job) {
    if (!local_) local_ = makeWork_();
    workHere(job, local_);
  }
  void workHere(Job& job, ChunkWork& work) {
    ChunkPlace place = job.place;
    place.first = !writer_.wroteRows();
    std::size_t rows = 0;
    try {
      rows = work(job.view, place, direct_);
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

  // The chunks already `read` and the rest of the input on at most `wanted`
  // threads, the calling thread one of them, and at most
  // `forChunks(chunks read)`. Each thread reads its next chunk itself, under
  // the read lock, and works it: the input arrives in the cache of the core
  // that works it, and no thread only reads. `chunk`: the capacity a chunk
  // takes.
  std::size_t onThreads(std::vector<std::unique_ptr<Job>> read, unsigned wanted, std::size_t chunk,
                        const std::function<std::size_t(std::size_t)>& forChunks) {
    chunk = std::max(chunk, std::size_t{1} << 12);
    // The chunks in flight, with their rows (about eight times the input for
    // the widest), hold about kFlightBytes a thread: two chunks of the
    // largest kind, more of small ones, so that a thread slow on the oldest
    // chunk stops the others later. A thread reads only when it is free:
    // beyond the chunk each one works, the room is for finished chunks that
    // wait for the oldest, and the memory a run touches grows with how many
    // do, so that room is kept small. On a long file (many chunks a thread
    // to come) more room lets the others go on while the oldest chunk's
    // thread is preempted on a busy machine, for a few megabytes at most.
    const bool longRun = reader_.bytesLeft() / chunk >= kLongRunChunks * wanted;
    const std::size_t perThread = std::max<std::size_t>(
        std::clamp<std::size_t>(kFlightBytes / (9 * chunk), 2, 8), longRun ? kLongRunRoom + 1 : 0);
    const unsigned threads = ThreadsWithinLimits(wanted, perThread * 9 * chunk);
    if (threads == 0) {
      if (read.empty()) {
        read.push_back(std::make_unique<Job>());
        if (!this->read(*read.front())) return writer_.rows();
      }
      return here(std::move(read));
    }
    // Threads beside the calling one.
    auto others = [&](std::size_t chunks) {
      return std::min<std::size_t>(threads, forChunks(chunks)) - 1;
    };
    // From a regular file every thread cuts its own chunk out of the
    // rest, by offsets; only the next block's number is taken in turn.
    files_ = reader_.takeRest(records_);
    JobQueue queue((perThread - 1) * threads + 2, writer_);
    queue.setFirstLine(read.empty() ? nextLine_ : read.front()->place.firstLine);
    for (auto& job : read) queue.push(std::move(job));
    Crew crew{queue, 8 * chunk, threads, others};
    Workers workers(makeWork_,
                    [this, &crew](ChunkWork& work, const std::exception_ptr& setup,
                                  std::size_t index) { this->crew(crew, work, setup, index); });
    crew.workers = &workers;
    {
      std::lock_guard lock(readLock_);
      workers.growTo(others(chunks_));
    }
    std::exception_ptr setupError;
    try {
      if (!local_) local_ = makeWork_();
    } catch (...) {
      setupError = std::current_exception();
    }
    this->crew(crew, local_, setupError, 0);
    // Every thread has left the read lock with the input over: none starts
    // another thread. Joined, every job is written unless writing stopped.
    workers.join();
    if (std::exception_ptr error = queue.error()) std::rethrow_exception(error);
    if (readError_) std::rethrow_exception(readError_);
    return writer_.rows();
  }

  // What the threads of onThreads share; the read lock guards `workers`.
  struct Crew {
    JobQueue& queue;
    std::size_t reserveCap;  // of the room reserved ahead for a job's rows
    unsigned threads;
    const std::function<std::size_t(std::size_t)>& others;
    Workers* workers = nullptr;
  };

  // One thread of onThreads: reads a chunk, works it, and writes the oldest
  // finished ones when no other thread does, until the input is over or
  // writing stopped.
  void crew(Crew& crew, ChunkWork& work, const std::exception_ptr& setupError, std::size_t index) {
    // The thread's input storage: each chunk is read into it and worked
    // from it, so the same memory, warm in this core's cache, takes the
    // next chunk (a job waiting to be written needs only its rows).
    ChunkBytes input;
    while (Job* job = nextJob(crew, work, setupError, index, input)) {
      job->inBytes = job->view.size();
      // A job that holds no line (its block lay inside a longer one), or
      // that could not be read, is only written.
      if (!job->view.empty() && !job->error) {
        try {
          if (setupError) std::rethrow_exception(setupError);
          // Until a job's rows tell the ratio, the most a job may reserve:
          // the pages nobody writes cost nothing, and a buffer that grew by
          // doubling cost a map, a copy and an unmap on every step, each
          // taking the process's memory map lock from the other threads.
          const std::size_t ratio = writer_.outPerIn();
          job->out.reserve(ratio > 0 ? std::min(job->view.size() * ratio, crew.reserveCap)
                                     : crew.reserveCap);
          job->rows = work(job->view, job->place, job->out);
        } catch (...) {
          job->error = std::current_exception();
        }
      }
      job->chunk.swap(input);
      job->view = {};
      crew.queue.finished(job);
    }
  }

  // Under the read lock: a job read before the threads started, or the
  // next chunk read into a spare job, in the queue in input order; nullptr
  // once the input is over or writing stopped. A chunk far larger than its
  // target (a long line) is worked here, straight into the stream, once
  // every chunk before it is written, as on one thread.
  Job* nextJob(Crew& crew, ChunkWork& work, const std::exception_ptr& setupError, std::size_t index,
               ChunkBytes& input) {
    std::unique_lock lock(readLock_);
    if (over_) return nullptr;
    if (Job* job = crew.queue.takeWaiting()) return job;
    if (files_) return cutJob(crew, work, setupError, index, input, lock);
    for (;;) {
      if (!crew.queue.waitForRoom()) break;
      std::unique_ptr<Job> job = crew.queue.spare(index);
      job->owner = index;
      job->chunk.swap(input);
      try {
        if (!this->read(*job)) {
          crew.queue.giveBack(std::move(job));
          break;
        }
      } catch (...) {
        // The rows before a failed read are written, as on one thread.
        readError_ = std::current_exception();
        crew.queue.giveBack(std::move(job));
        break;
      }
      if (crew.workers->count() + 1 < crew.threads) crew.workers->growTo(crew.others(chunks_));
      if (job->chunk.size() <= kInlineChunk) return crew.queue.pushTaken(std::move(job));
      // A long line: its memory, not the spare chunks', as on one thread.
      if (!crew.queue.waitUntilWritten()) break;
      crew.queue.dropSpares();
      try {
        if (setupError) std::rethrow_exception(setupError);
        workHere(*job, work);
      } catch (...) {
        crew.queue.stop(std::current_exception());
        break;
      }
      job->chunk.release();
      crew.queue.giveBack(std::move(job));
    }
    over_ = true;
    return nullptr;
  }

  // The next block of the file, cut by this thread: under the read lock
  // (`lock`, released on return) it takes the block's number and the job's
  // place in the queue, then reads and cuts its chunk alone, and counts its
  // lines for the error messages (the first line's number waits for the
  // jobs before). A long line is worked straight into the stream once every
  // job before it is written.
  Job* cutJob(Crew& crew, ChunkWork& work, const std::exception_ptr& setupError, std::size_t index,
              ChunkBytes& input, std::unique_lock<std::mutex>& lock) {
    for (;;) {
      if (over_ || !files_->holds(nextBlock_) || !crew.queue.waitForRoom()) break;
      std::unique_ptr<Job> taken = crew.queue.spare(index);
      taken->owner = index;
      taken->chunk.swap(input);
      taken->view = {};
      taken->error = nullptr;
      taken->place.first = chunks_++ == 0;
      taken->place.firstLine = 1;
      taken->lines = 0;
      taken->counted = taken->placed = !settings_.countLines;
      const std::size_t block = nextBlock_++;
      if (crew.workers->count() + 1 < crew.threads) crew.workers->growTo(crew.others(chunks_));
      Job* job = crew.queue.pushTaken(std::move(taken));
      lock.unlock();
      try {
        job->view = files_->read(block, job->chunk);
      } catch (...) {
        // Written after the rows before it, as on one thread.
        job->error = std::current_exception();
      }
      if (settings_.countLines && !crew.queue.place(job, job->error ? 0 : CountLines(job->view))) {
        job->view = {};
      }
      // Returned without the read lock: the thread waiting under it for
      // room needs this job worked.
      if (job->error) over_ = true;
      if (job->error || job->view.size() <= kInlineChunk) return job;
      // A long line, in the memory of the thread that read it (kept by the
      // thread: the job goes back to the spares once written).
      job->chunk.swap(input);
      const bool wrote = crew.queue.writeThrough(job, [&] {
        if (setupError) std::rethrow_exception(setupError);
        workHere(*job, work);
      });
      input.release();
      lock.lock();
      if (!wrote) break;
    }
    over_ = true;
    return nullptr;
  }

  static constexpr std::size_t kInlineChunk = 1 << 22;  // bytes: a chunk this big is a long line
  static constexpr std::size_t kChunksPerThread = 4;
  // A file of this many chunks a thread or more gets kLongRunRoom chunks a
  // thread in flight beside the one each works (measured, oligo on 10 M
  // rows, 8 threads, 7 other busy cores: busy 51-56 % of the wall time with
  // one, 63-84 % with four).
  static constexpr std::size_t kLongRunChunks = 64;
  static constexpr std::size_t kLongRunRoom = 4;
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
  ChunkWork local_;   // the calling thread's own state, made when first needed
  RowBuffer direct_;  // under the read lock once threads run
  // With threads: the input is read, and chunks_, nextLine_ and over_
  // change, under this lock.
  std::mutex readLock_;
  std::atomic<bool> over_ = false;   // the input is over, or writing stopped
  std::optional<FileChunks> files_;  // the rest of a regular file, for threads to cut
  std::size_t nextBlock_ = 0;        // of files_, under the read lock
  std::exception_ptr readError_;
};

}  // namespace

std::size_t RunChunks(ChunkReader& reader, bool records, const RunSettings& settings,
                      std::FILE* out, const std::function<ChunkWork()>& makeWork) {
  return Run(reader, records, settings, out, makeWork).go();
}

}  // namespace velorn::cli
