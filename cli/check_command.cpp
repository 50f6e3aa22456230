// velorn-calc check: the figures a primer designer looks at first, in one row.
#include <CLI/CLI.hpp>

#include "cli/thermo_commands.h"
#include "core/numbers.h"
#include "core/thermo/duplex.h"

namespace velorn::cli {
namespace {

const std::vector<std::string> kCheckColumns = {
    "name",       "seq",         "len",         "gc",          "tm",         "hairpin_dg",
    "hairpin_tm", "self_any_dg", "self_any_tm", "self_end_dg", "self_end_tm"};

}  // namespace

CLI::App* AddCheckCommand(CLI::App& app, ThermoOptions& options) {
  CLI::App* command = app.add_subcommand(
      "check",
      "Primer check of each SEQUENCE (2 to 60 bases), else of each line of standard input (or "
      "FASTA record): length, GC %, duplex Tm (SantaLucia 1998, santalucia salt correction), "
      "the most stable hairpin, self-dimer anywhere and self-dimer at the 3' end, each as dG "
      "(kcal/mol at --temp) and Tm (degrees C), empty when none forms.");
  AddConditionOptions(*command, options);
  command->add_option("SEQUENCE", options.sequences, "Sequences (A, C, G, T, U)");
  return command;
}

bool CheckRow(const ThermoOptions& options, const InputRecord& record,
              std::vector<std::string>& fields, std::string& error) {
  std::string bases;
  if (!ReadBases(record.text, 2, thermo::kMaxStructureLength, bases, error)) return false;
  const thermo::Conditions& c = options.conditions;
  const thermo::DuplexResult duplex = thermo::DuplexTm(bases, c);
  fields.clear();
  fields.emplace_back(record.name);
  fields.push_back(bases);
  fields.push_back(FormatInteger(bases.size()));
  fields.push_back(TwoDecimals(100 * thermo::GcFraction(bases)));
  fields.push_back(TwoDecimals(duplex.tm));
  AppendStructureFigures(thermo::Hairpin(bases, c), fields);
  AppendStructureFigures(thermo::Dimer(bases, bases, c, thermo::DimerMode::any), fields);
  AppendStructureFigures(thermo::Dimer(bases, bases, c, thermo::DimerMode::end1), fields);
  return true;
}

int RunCheck(const ThermoOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  if (!ConditionsUsable(options, err)) return 1;
  const TableLayout layout = ThermoTableLayout(options, kCheckColumns);
  return RunRows(
      options.sequences, inputFd, out, err, layout,
      [&options](const InputRecord& record, std::vector<std::string>& fields, std::string& error) {
        return CheckRow(options, record, fields, error);
      });
}

}  // namespace velorn::cli
