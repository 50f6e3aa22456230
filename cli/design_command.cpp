// velorn-calc design: primer3_core's Boulder-IO in and out, or a table.
#include "cli/design_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/design/design.h"
#include "io/boulder_io.h"

namespace velorn::cli {
namespace {

// The whole input: records are small, and the persisting tags make each
// record depend on all before it.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[1 << 16];
  while (true) {
    // A read may return less than was asked for, on a pipe above all, so only a return of 0 ends
    // the input.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any byte arrived; nothing is lost by trying again.
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("cannot read the input: ") + std::strerror(errno));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// One record with all that its design needs and yields. After the jobs are built, a thread touches
// only the job whose index it has claimed, so the jobs need no lock.
struct Job {
  io::BoulderRecord record;
  design::Settings settings;  // as they stand at this record
  io::BoulderTask task;
  design::Result result;
};

std::string TableField(const std::string& s) {
  return s;
}

}  // namespace

CLI::App* AddDesignCommand(CLI::App& app, DesignOptions& options) {
  CLI::App* command = app.add_subcommand(
      "design",
      "Design PCR primers (and internal oligos) on templates given as Boulder-IO records "
      "(TAG=VALUE lines, each record ended by a line '='), as primer3_core reads them; writes "
      "primer3_core's output records (--format boulder) or one row per returned pair. "
      "PRIMER_* tags persist to later records, SEQUENCE_* tags hold for their record; a tag "
      "that is not supported is named in PRIMER_WARNING. A record with bad input gets one "
      "PRIMER_ERROR line and the run goes on; the exit status is 1 if any record failed. Time "
      "and memory grow with the template length times the number of primer sizes: a 1 MB "
      "template with the default sizes takes about 3 s and 1.2 GB on one core.");
  command->add_option("FILE", options.file, "Boulder-IO file (default: standard input)");
  command->add_option("--format", options.format, "Output: boulder, tsv or json")
      ->check(CLI::IsMember({"boulder", "tsv", "json"}, CLI::ignore_case))
      ->capture_default_str();
  command
      ->add_option("--threads", options.threads,
                   "Threads to design records on; the output keeps the input order")
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  return command;
}

// Works in three stages: read and apply all records in order, design them in parallel, then write
// in input order from the calling thread. The output is written only after every design is done.
int RunDesign(const DesignOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  try {
    int fd = inputFd;
    bool owned = false;
    // With no file name or "-", the caller's descriptor is read and stays open; only one opened
    // here is closed here.
    if (!options.file.empty() && options.file != "-") {
      fd = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        throw std::runtime_error("Cannot open file " + options.file + ": " + std::strerror(errno));
      }
      owned = true;
    }
    std::string text;
    try {
      text = ReadAll(fd);
    } catch (...) {
      // The descriptor has no owning object, so it is closed by hand before the error goes on to
      // the outer handler.
      if (owned) ::close(fd);
      throw;
    }
    if (owned) ::close(fd);

    // Tags apply in order (they persist), the designs run in any order.
    std::vector<Job> jobs;
    // Carries the persisting tags from one record to the next, which is why this loop can't be
    // split among threads.
    io::BoulderState state;
    for (io::BoulderRecord& record : io::ReadBoulderRecords(text)) {
      Job job;
      // Must come before the move below, which leaves the record without its contents.
      job.task = io::ApplyBoulderRecord(record, state);
      // A copy, since the next record may change the shared state before this job is designed.
      job.settings = state.settings;
      job.record = std::move(record);
      jobs.push_back(std::move(job));
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      // The atomic increment hands each index to exactly one thread. With 3 jobs and 2 threads,
      // one may take 0 and 2 while the other takes 1; each stops when its index reaches 3.
      for (std::size_t i = next++; i < jobs.size(); i = next++) {
        Job& j = jobs[i];
        // A record whose tags were rejected is not designed; its result stays default constructed
        // and the errors are reported below.
        if (j.task.errors.empty()) j.result = design::Design(j.settings, j.task.request);
      }
    };
    // No more threads than jobs, but at least one: 8 threads asked for 3 jobs give 3, and an empty
    // input gives 1, which finds nothing to do.
    const unsigned threads =
        std::max(1u, std::min<unsigned>(options.threads, static_cast<unsigned>(jobs.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    // The calling thread works too, so the pool starts one thread fewer than the count.
    work();
    // Results may be read only after the joins, which also make the other threads' writes visible
    // here.
    for (std::thread& t : pool) t.join();

    bool failed = false;
    // The option check ignores case but leaves the text as typed, so "JSON" has to be lowered
    // before the comparisons.
    const std::string format = [&] {
      std::string f = options.format;
      for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return f;
    }();
    std::string output;
    if (format == "boulder") {
      for (const Job& j : jobs) {
        // A failed record is still written, with its errors passed to the formatter, and only
        // marks the exit status.
        if (!j.task.errors.empty() || !j.result.errors.empty()) failed = true;
        output += io::FormatBoulderOutput(j.record, j.settings, j.task, j.result);
      }
      // Bytes may sit in the stream's buffer after fwrite succeeds, so a full disk may show up
      // only at the flush.
      if (std::fwrite(output.data(), 1, output.size(), out) != output.size() ||
          std::fflush(out) != 0) {
        throw std::runtime_error(OutputErrorText(errno));
      }
    } else {
      const Format f = format == "json" ? Format::json : Format::tsv;
      TableWriter table(out, f,
                        {"id",
                         "rank",
                         "penalty",
                         "left_pos",
                         "left_len",
                         "left_seq",
                         "left_tm",
                         "left_gc",
                         "right_pos",
                         "right_len",
                         "right_seq",
                         "right_tm",
                         "right_gc",
                         "internal_pos",
                         "internal_len",
                         "internal_seq",
                         "internal_tm",
                         "left_hairpin_th",
                         "left_self_any_th",
                         "left_self_end_th",
                         "right_hairpin_th",
                         "right_self_any_th",
                         "right_self_end_th",
                         "compl_any_th",
                         "compl_end_th",
                         "product_size",
                         "error"});
      const auto fixed = [](double v, int d) {
        char b[64];
        std::snprintf(b, sizeof b, "%.*f", d, v);
        return std::string(b);
      };
      for (const Job& j : jobs) {
        // Errors from reading the tags come first, then those from the design; either kind
        // replaces the record's pairs with a single row.
        std::vector<std::string> errors = j.task.errors;
        errors.insert(errors.end(), j.result.errors.begin(), j.result.errors.end());
        const int base = j.settings.firstBaseIndex;
        if (!errors.empty()) {
          failed = true;
          std::string joined;
          for (const auto& e : errors) joined += (joined.empty() ? "" : "; ") + e;
          // As many cells as there are columns: the id is the first, index 0, and the error the
          // last, index 26. The rest stay empty.
          std::vector<std::string> row(27);
          row[0] = j.task.request.id;
          row[26] = joined;
          table.row(row);
          continue;
        }
        // The rank is the pair's index, so it starts at 0. A record with neither pairs nor errors
        // adds no row.
        for (std::size_t i = 0; i < j.result.pairs.size(); ++i) {
          const design::Pair& p = j.result.pairs[i];
          // A pair holds indices into the result's oligo lists, not the oligos themselves.
          const design::Oligo& l = j.result.left[static_cast<std::size_t>(p.left)];
          const design::Oligo& r = j.result.right[static_cast<std::size_t>(p.right)];
          std::vector<std::string> row;
          row.push_back(TableField(j.task.request.id));
          row.push_back(std::to_string(i));
          row.push_back(fixed(p.penalty, 6));
          // Shifts the position to the record's own numbering: with firstBaseIndex 1, position 20
          // prints as 21.
          row.push_back(std::to_string(l.position() + base));
          row.push_back(std::to_string(l.length));
          row.push_back(l.sequence);
          row.push_back(fixed(l.tm, 3));
          row.push_back(fixed(l.gc, 3));
          row.push_back(std::to_string(r.position() + base));
          row.push_back(std::to_string(r.length));
          row.push_back(r.sequence);
          row.push_back(fixed(r.tm, 3));
          row.push_back(fixed(r.gc, 3));
          if (p.internal >= 0) {
            const design::Oligo& in = j.result.internal[static_cast<std::size_t>(p.internal)];
            row.push_back(std::to_string(in.position() + base));
            row.push_back(std::to_string(in.length));
            row.push_back(in.sequence);
            row.push_back(fixed(in.tm, 3));
          } else {
            // A negative index means no internal oligo; four empty cells keep the later columns
            // under their headings.
            row.insert(row.end(), 4, std::string());
          }
          row.push_back(fixed(l.hairpin, 2));
          row.push_back(fixed(l.selfAny, 2));
          row.push_back(fixed(l.selfEnd, 2));
          row.push_back(fixed(r.hairpin, 2));
          row.push_back(fixed(r.selfAny, 2));
          row.push_back(fixed(r.selfEnd, 2));
          row.push_back(fixed(p.complAny, 2));
          row.push_back(fixed(p.complEnd, 2));
          row.push_back(std::to_string(p.productSize));
          // The error cell, empty for a returned pair.
          row.emplace_back();
          table.row(row);
        }
      }
      table.finish();
    }
    return failed ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(err, "velorn-calc: %s\n", FailureText(e).c_str());
    return 1;
  }
}

}  // namespace velorn::cli
