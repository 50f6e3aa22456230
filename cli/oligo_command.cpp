// velorn-calc oligo: one row per sequence, in input order, on as many
// threads as asked; TSV rows come from the one-pass kernel, CSV and JSON rows
// from the page's own pipeline.
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/oligo_kernel.h"
#include "cli/pages.h"
#include "cli/parallel_rows.h"
#include "core/numbers.h"
#include "core/oligo.h"

namespace velorn::cli {
namespace {

constexpr int kFailure = 1;

void report(std::FILE* err, const std::string& text) {
  std::fprintf(err, "velorn-calc: %s\n", text.c_str());
}

const std::vector<std::string> kOligoColumns = {"name", "seq_iupac", "rev",         "mw",  "mec",
                                                "len",  "gc",        "gcgchecksum", "melt"};

// Writes the rows of one thread: through the kernel for TSV, through the
// page record and the formatter otherwise.
class OligoRows {
 public:
  explicit OligoRows(const OligoOptions& options)
      : formatter_(options.format, kOligoColumns),
        page_(options.salt, options.primer),
        range_(options.range) {
    if (options.format == Format::tsv) {
      kernel_ = std::make_unique<OligoRowKernel>(options.salt, options.primer, options.range);
    }
  }

  void row(RowBuffer& out, std::string_view name, std::span<char> typed, bool first) {
    if (kernel_) {
      kernel_->row(out, name, typed);
      return;
    }
    using F = OligoField;
    page_.setSequence(std::string_view(typed.data(), typed.size()));
    AnalyseOligo(page_, range_);
    text_.clear();
    formatter_.row(text_,
                   {name, page_.field(F::seq_iupac), page_.field(F::rev), page_.field(F::mw),
                    page_.field(F::mec), page_.field(F::len), page_.field(F::gc),
                    page_.field(F::gcgchecksum), page_.field(F::melt)},
                   first);
    out.append(text_);
  }

  std::size_t chunk(std::span<char> chunk, bool records, bool first, RowBuffer& out) {
    std::size_t rows = 0;
    auto one = [&](std::string_view name, std::span<char> typed) {
      row(out, name, typed, first && rows == 0);
      ++rows;
      out.flushIfFull();
    };
    if (records) {
      ForEachRecord(chunk, one);
    } else {
      ForEachLine(chunk, [&](std::span<char> line) { one({}, line); });
    }
    return rows;
  }

 private:
  RowFormatter formatter_;
  OligoRecord page_;
  bool range_;
  std::unique_ptr<OligoRowKernel> kernel_;
  std::string text_;
};

void writeText(std::FILE* out, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    throw std::runtime_error("cannot write the output");
  }
}

}  // namespace

int RunOligo(const OligoOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  // The page would show these once per keystroke; here they stop the run.
  if (!(ReadNumber(options.salt) > 0)) {
    report(err, std::string(kBadSalt));
    return kFailure;
  }
  if (!(ReadNumber(options.primer) > 0)) {
    report(err, std::string(kBadPrimer));
    return kFailure;
  }
  try {
    const RowFormatter formatter(options.format, kOligoColumns);
    std::string text;
    formatter.header(text);
    writeText(out, text);
    std::size_t rows = 0;
    if (!options.sequences.empty()) {
      OligoRows rowsOf(options);
      RowBuffer buffer(out);
      std::string typed;
      for (const std::string& s : options.sequences) {
        typed = s;
        rowsOf.row(buffer, {}, typed, rows == 0);
        ++rows;
        buffer.flushIfFull();
      }
      buffer.flush();
      if (buffer.failed()) throw std::runtime_error("cannot write the output");
    } else {
      ChunkReader reader(inputFd, options.chunkBytes);
      const bool records = reader.peek() == '>';
      rows = RunChunks(reader, records, options.threads, out, [&options, records]() -> ChunkWork {
        auto state = std::make_shared<OligoRows>(options);
        return [state, records](std::span<char> chunk, bool first, RowBuffer& buffer) {
          return state->chunk(chunk, records, first, buffer);
        };
      });
    }
    text.clear();
    formatter.end(text, rows);
    writeText(out, text);
    if (std::fflush(out) != 0 || std::ferror(out))
      throw std::runtime_error("cannot write the output");
    return 0;
  } catch (const std::exception& e) {
    report(err, e.what());
    return kFailure;
  }
}

}  // namespace velorn::cli
