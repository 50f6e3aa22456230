// velorn-calc hairpin: the most stable hairpin of each sequence.
#include <CLI/CLI.hpp>

#include "cli/thermo_commands.h"

namespace velorn::cli {
namespace {

const std::vector<std::string> kHairpinColumns = {"name", "seq", "dg", "tm", "structure"};

}  // namespace

CLI::App* AddHairpinCommand(CLI::App& app, ThermoOptions& options) {
  CLI::App* command = app.add_subcommand(
      "hairpin",
      "Most stable hairpin of each SEQUENCE (at most 60 bases), else of each line of standard "
      "input (or FASTA record). Columns: name seq dg tm structure (dg kcal/mol at --temp, tm "
      "degrees C; both empty when no hairpin forms).");
  AddConditionOptions(*command, options);
  command->add_option("SEQUENCE", options.sequences, "Sequences (A, C, G, T, U)");
  return command;
}

bool HairpinRow(const ThermoOptions& options, const InputRecord& record,
                std::vector<std::string>& fields, std::string& error) {
  std::string bases;
  if (!ReadBases(record.text, 1, thermo::kMaxStructureLength, bases, error)) return false;
  const thermo::Structure hairpin = thermo::Hairpin(bases, options.conditions);
  fields.clear();
  fields.emplace_back(record.name);
  fields.push_back(std::move(bases));
  AppendStructureFigures(hairpin, fields);
  fields.push_back(StructureText(hairpin, options.format));
  return true;
}

int RunHairpin(const ThermoOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  if (!ConditionsUsable(options, err)) return 1;
  const TableLayout layout = ThermoTableLayout(options, kHairpinColumns, {}, 4);
  return RunRows(
      options.sequences, inputFd, out, err, layout,
      [&options](const InputRecord& record, std::vector<std::string>& fields, std::string& error) {
        return HairpinRow(options, record, fields, error);
      });
}

}  // namespace velorn::cli
