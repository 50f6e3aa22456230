// velorn-calc probe: the Probe page's analysis of a long probe, or of a
// probe given by its length and GC content.
#include <CLI/CLI.hpp>
#include <optional>

#include "cli/commands.h"
#include "cli/format_option.h"
#include "cli/input_file.h"
#include "cli/pages.h"
#include "cli/probe_stream.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/oligo.h"

namespace velorn::cli {
namespace {

constexpr int kFailure = 1;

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

CLI::App* AddProbeCommand(CLI::App& app, ProbeOptions& probe) {
  CLI::App* command = app.add_subcommand(
      "probe",
      "Analyse a long probe: the whole text of FILE (or standard input) is the sequence; "
      "FASTA input gives one row per record.");
  auto* ssc = command->add_option("--ssc", probe.ssc, "SSC strength (default 1)");
  command->add_option("--salt", probe.salt, "Salt concentration in mol/l")->excludes(ssc);
  command->add_option("--formamide", probe.formamide, "Formamide percentage");
  command->add_option("--length", probe.length, "Length of a probe given by its numbers");
  command->add_option("--gc", probe.gc, "GC percentage of a probe given by its numbers");
  AddFormatOption(*command, probe.format);
  command->add_option("FILE", probe.file, "Sequence file (default: standard input)");
  return command;
}

int RunProbe(const ProbeOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  const double salt =
      options.salt ? ReadNumber(*options.salt) : ReadNumber(options.ssc.value_or("1"));
  if (!(salt > 0)) {
    Report(err, kBadSalt);
    return kFailure;
  }
  if (options.length.has_value() != options.gc.has_value()) {
    Report(err, "--length and --gc go together");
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
    InputFile input(options.file, inputFd);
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
    Report(err, FailureText(e));
    return kFailure;
  }
}

}  // namespace velorn::cli
