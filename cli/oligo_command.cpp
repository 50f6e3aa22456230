// velorn-calc oligo: one row per sequence, in input order, on as many
// threads as asked; every row's fields come from the one-pass kernel, which
// writes TSV rows straight out and gives CSV and JSON rows their fields.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/format_option.h"
#include "cli/oligo_kernel.h"
#include "cli/parallel_rows.h"
#include "cli/row_pairs.h"
#include "cli/table_writer.h"
#include "core/numbers.h"
#include "core/oligo.h"

namespace velorn::cli {
namespace {

constexpr int kFailure = 1;

const std::vector<std::string> kOligoColumns = {"name", "seq_iupac", "rev",         "mw",  "mec",
                                                "len",  "gc",        "gcgchecksum", "melt"};

// Writes the rows of one thread: the kernel's rows as they are for TSV, its
// fields through the formatter otherwise.
class OligoRows {
 public:
  explicit OligoRows(const OligoOptions& options)
      : options_(options), kernel_(options.salt, options.primer, options.range) {}

  // The rows of a chunk of input lines or FASTA records; TSV rows two at a
  // time (the kernel sums two rows side by side).
  std::size_t chunk(std::span<char> chunk, bool records, bool first, RowBuffer& out) {
    std::size_t rows = 0;
    auto typedRows = [&](auto&& row) {
      auto counted = [&](std::string_view name, std::span<char> typed) {
        row(name, typed);
        ++rows;
      };
      if (records) {
        ForEachRecord(chunk, 1, [&](std::string_view name, std::span<char> typed, std::size_t) {
          counted(name, typed);
        });
      } else {
        ForEachLine(chunk, [&](std::span<char> line) { counted({}, line); });
      }
    };
    if (options_.format != Format::tsv) {
      each(first, out, typedRows);
      return rows;
    }
    struct Typed {
      std::string_view name;
      std::span<char> text;
    };
    InPairs<Typed>(
        [&](auto&& visit) {
          typedRows([&](std::string_view name, std::span<char> text) { visit({name, text}); });
        },
        [&](const Typed& a, const Typed& b) {
          kernel_.rows(out, a.name, a.text, b.name, b.text);
          out.flushIfFull();
        },
        [&](const Typed& last) {
          kernel_.row(out, last.name, last.text);
          out.flushIfFull();
        });
    return rows;
  }

  // One row per argument, each as typed.
  std::size_t arguments(const std::vector<std::string>& typed, RowBuffer& out) {
    each(true, out, [&](auto&& row) {
      std::string copy;
      for (const std::string& s : typed) {
        copy = s;
        row({}, copy);
      }
    });
    return typed.size();
  }

 private:
  // Calls `rows(row)` with a row writer for this run's format.
  template <class Rows>
  void each(bool first, RowBuffer& out, Rows&& rows) {
    if (options_.format == Format::tsv) {
      rows([&](std::string_view name, std::span<char> typed) {
        kernel_.row(out, name, typed);
        out.flushIfFull();
      });
      return;
    }
    text_.clear();
    TableWriter table(text_, options_.format, kOligoColumns, !first);
    rows([&](std::string_view name, std::span<char> typed) {
      // The kernel's row with no name: the eight fields after the first tab,
      // none of which holds a tab or a line break.
      fields_.clear();
      kernel_.row(fields_, {}, typed);
      std::string_view rest = fields_.view();
      rest.remove_prefix(1);
      rest.remove_suffix(1);
      std::array<std::string_view, 8> f;
      for (std::string_view& field : f) {
        const std::size_t tab = std::min(rest.find('\t'), rest.size());
        field = rest.substr(0, tab);
        rest.remove_prefix(std::min(tab + 1, rest.size()));
      }
      table.row({name, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    });
    table.finish();
    out.append(text_);
  }

  const OligoOptions& options_;
  OligoRowKernel kernel_;
  RowBuffer fields_;  // one row of the kernel's, unbound
  std::string text_;
};

}  // namespace

CLI::App* AddOligoCommand(CLI::App& app, OligoOptions& oligo) {
  CLI::App* command = app.add_subcommand(
      "oligo",
      "Analyse oligonucleotides: one row per SEQUENCE argument, else per line of standard "
      "input (or per FASTA record when the input starts with '>').");
  command->add_option("--salt", oligo.salt, "Salt concentration in mM")->capture_default_str();
  command->add_option("--primer", oligo.primer, "Primer concentration in nM")
      ->capture_default_str();
  command->add_flag("--range", oligo.range, "Give the lowest and highest Tm of degenerate oligos");
  AddFormatOption(*command, oligo.format);
  command->add_option("SEQUENCE", oligo.sequences, "Sequences as typed");
  oligo.threads = DefaultThreads();
  command
      ->add_option("--threads", oligo.threads,
                   "Threads to compute rows on; rows keep the input order (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  return command;
}

int RunOligo(const OligoOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  // The page would show these once per keystroke; here they stop the run.
  if (!(ReadNumber(options.salt) > 0)) {
    Report(err, kBadSalt);
    return kFailure;
  }
  if (!(ReadNumber(options.primer) > 0)) {
    Report(err, kBadPrimer);
    return kFailure;
  }
  try {
    std::optional<ChunkReader> reader;
    bool records = false;
    if (options.sequences.empty()) {
      // The first read comes before the header row, so that an input that
      // cannot be read (a directory) gives its error alone.
      reader.emplace(inputFd, ChunkSize{options.chunkBytes});
      records = reader->peek() == '>';
    }
    TableWriter table(out, options.format, kOligoColumns);
    table.flushNow();  // the header, before rows written past the table
    std::size_t rows = 0;
    if (!reader) {
      OligoRows rowsOf(options);
      RowBuffer buffer(out);
      rows = rowsOf.arguments(options.sequences, buffer);
      buffer.flush();
      if (buffer.failed()) throw std::runtime_error(OutputErrorText(buffer.error()));
    } else {
      RunSettings settings;
      settings.threads = options.threads;
      settings.countLines = false;
      settings.separatorBytes = TableWriter::SeparatorBytes(options.format);
      rows = RunChunks(*reader, records, settings, out, [&options, records]() -> ChunkWork {
        auto state = std::make_shared<OligoRows>(options);
        return [state, records](std::span<char> chunk, const ChunkPlace& place, RowBuffer& buffer) {
          return state->chunk(chunk, records, place.first, buffer);
        };
      });
    }
    table.countRows(rows);
    table.finish();
    return 0;
  } catch (const std::exception& e) {
    Report(err, FailureText(e));
    return kFailure;
  }
}

}  // namespace velorn::cli
