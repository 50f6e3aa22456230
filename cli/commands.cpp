#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "cli/line_reader.h"
#include "cli/pages.h"
#include "core/numbers.h"
#include "core/oligo.h"
#include "core/revcomp.h"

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

// Splits at line breaks (CR LF, CR or LF); a break at the very end starts no
// further line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string readAll(int fd) {
  std::string text;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0) {
      return text;
    } else if (errno != EINTR) {
      throw std::runtime_error(std::string("read error: ") + std::strerror(errno));
    }
  }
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
    std::string text;
    if (!options.length) {
      Input input(options.file, inputFd);
      text = readAll(input.fd());
    }
    TableWriter table(out, options.format, kProbeColumns);
    if (options.length) {
      // Typed into the page in its tab order: GC% after length would not
      // change the result, the Tm is recomputed after each.
      ProbeRecord page = freshProbePage(options);
      page.typeGc(*options.gc);
      page.typeLength(*options.length);
      writeProbe(page, table, "");
      table.finish();
      return 0;
    }
    if (text.empty() || text.front() != '>') {
      ProbeRecord page = freshProbePage(options);
      page.paste(splitLines(text));
      writeProbe(page, table, "");
      table.finish();
      return 0;
    }
    const std::vector<std::string_view> lines = splitLines(text);
    std::size_t i = 0;
    while (i < lines.size()) {
      const std::string_view header = lines[i++];
      std::vector<std::string_view> record;
      while (i < lines.size() && (lines[i].empty() || lines[i].front() != '>')) {
        record.push_back(lines[i++]);
      }
      ProbeRecord page = freshProbePage(options);
      page.paste(std::move(record));
      writeProbe(page, table, header.substr(1));
    }
    table.finish();
    return 0;
  } catch (const std::exception& e) {
    report(err, e.what());
    return kFailure;
  }
}

int RunRevcomp(const std::string& file, int inputFd, std::FILE* out, std::FILE* err) {
  try {
    Input input(file, inputFd);
    // The order of the lines is reversed too, so every line is needed first.
    std::vector<std::string> lines;
    LineReader reader(input.fd());
    for (std::string_view line; reader.next(line);) lines.emplace_back(line);
    std::string buffer;
    for (const std::string& line : ReverseComplement(lines)) {
      buffer += line;
      buffer.push_back('\n');
      if (buffer.size() >= (1 << 16)) {
        if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) {
          throw std::runtime_error("cannot write the output");
        }
        buffer.clear();
      }
    }
    if ((!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) ||
        std::fflush(out) != 0) {
      throw std::runtime_error("cannot write the output");
    }
    return 0;
  } catch (const std::exception& e) {
    report(err, e.what());
    return kFailure;
  }
}

}  // namespace velorn::cli
