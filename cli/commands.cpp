#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "cli/pages.h"
#include "cli/probe_stream.h"
#include "cli/revcomp_stream.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/oligo.h"

namespace velorn::cli {
namespace {

constexpr int kFailure = 1;

void report(std::FILE* err, const std::string& text) {
  std::fprintf(err, "velorn-calc: %s\n", text.c_str());
}

// An input file, or the given descriptor when the name is empty or "-".
class Input {
 public:
  Input(const std::string& file, int fallback) : fd_(fallback) {
    if (file.empty() || file == "-") return;
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      throw std::runtime_error("Cannot open file " + file + ": " + std::strerror(errno));
    }
    owned_ = true;
    // A directory opens but cannot be read: say so now rather than at the first read.
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(fd_);
      throw std::runtime_error("Cannot open file " + file + ": " + std::strerror(EISDIR));
    }
  }
  ~Input() {
    if (owned_) ::close(fd_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_ = false;
};

const std::vector<std::string> kProbeColumns = {"name", "len_long", "gc_long", "gcgchecksum_long",
                                                "melt_long"};

void writeProbe(ProbeRecord& page, TableWriter& table, std::string_view name) {
  using P = ProbeField;
  table.row({name, page.field(P::len_long), page.field(P::gc_long), page.field(P::gcgchecksum_long),
             page.field(P::melt_long)});
}

ProbeRecord freshProbePage(const ProbeOptions& options) {
  ProbeRecord page;
  if (options.salt) page.typeSalt(*options.salt);
  if (options.ssc) page.typeSsc(*options.ssc);
  page.typeFormamide(options.formamide);
  return page;
}

}  // namespace

int RunProbe(const ProbeOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  const double salt =
      options.salt ? ReadNumber(*options.salt) : ReadNumber(options.ssc.value_or("1"));
  if (!(salt > 0)) {
    report(err, std::string(kBadSalt));
    return kFailure;
  }
  if (options.length.has_value() != options.gc.has_value()) {
    report(err, "--length and --gc go together");
    return kFailure;
  }
  try {
    if (options.length) {
      TableWriter table(out, options.format, kProbeColumns);
      // Typed into the page in its tab order: GC% after length would not
      // change the result, the Tm is recomputed after each.
      ProbeRecord page = freshProbePage(options);
      page.typeGc(*options.gc);
      page.typeLength(*options.length);
      writeProbe(page, table, "");
      table.finish();
      return 0;
    }
    Input input(options.file, inputFd);
    // The header waits for the first record, read before it, so that an input
    // that cannot be read (a directory) gives its error alone.
    std::optional<TableWriter> table;
    StreamProbeRecords(input.fd(), [&](std::string_view name, const ProbeSums& sums) {
      if (!table) table.emplace(out, options.format, kProbeColumns);
      ProbeRecord page = freshProbePage(options);
      page.analyse(sums);
      writeProbe(page, *table, name);
    });
    if (!table) table.emplace(out, options.format, kProbeColumns);
    table->finish();
    return 0;
  } catch (const std::exception& e) {
    report(err, FailureText(e));
    return kFailure;
  }
}

int RunRevcomp(const std::string& file, int inputFd, std::FILE* out, std::FILE* err) {
  try {
    Input input(file, inputFd);
    StreamReverseComplement(input.fd(), out);
    return 0;
  } catch (const std::exception& e) {
    report(err, FailureText(e));
    return kFailure;
  }
}

}  // namespace velorn::cli
