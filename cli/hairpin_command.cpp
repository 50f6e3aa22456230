// velorn-calc hairpin: the hairpin of each sequence that --rank picks.
#include <CLI/CLI.hpp>

#include "cli/thermo_commands.h"

namespace velorn::cli {

// Used by the dimer command as well. The callback holds a reference to the rank, which must live
// until the command line is parsed. When the option is absent the rank keeps the value it came
// with.
void AddRankOption(CLI::App& command, thermo::StructureRank& rank) {
  command
      .add_option_function<std::string>(
          "--rank",
          [&rank](const std::string& name) {
            if (!thermo::ParseStructureRank(name, rank)) {
              throw CLI::ValidationError("--rank", "'" + name + "' is not tm or dg");
            }
          },
          "Which structure: tm, the one of highest Tm (primer3's choice); dg, the one of lowest "
          "dG at --temp (none when no structure has dG below 0)")
      ->option_text("tm|dg=tm");
}

CLI::App* AddHairpinCommand(CLI::App& app, HairpinOptions& options) {
  CLI::App* command = app.add_subcommand(
      "hairpin",
      "Hairpin of each SEQUENCE (at most 60 bases), else of each line of standard input (or "
      "FASTA record): the structure of highest Tm (--rank tm, as primer3's ntthal) or of lowest "
      "dG at --temp (--rank dg). Columns: name seq dg tm structure (dg kcal/mol at --temp, tm "
      "degrees C; both empty when no hairpin forms; JSON adds forms, false when the Tm is below "
      "0 C).");
  AddConditionOptions(*command, options);
  AddRankOption(*command, options.rank);
  command->add_option("SEQUENCE", options.sequences, "Sequences (A, C, G, T, U)");
  return command;
}

// Fills one row, or returns false with the reason in the error and the fields untouched. The cells
// go in the order of the columns in RunHairpin.
bool HairpinRow(const HairpinOptions& options, const InputRecord& record,
                std::vector<std::string>& fields, std::string& error) {
  std::string bases;
  // Here the short limit applies to the whole sequence, as there is no template; an empty one is
  // refused too.
  if (!ReadBases(record.text, 1, thermo::kMaxStructureLength, bases, error)) return false;
  const thermo::Structure hairpin = thermo::Hairpin(bases, options.conditions, options.rank);
  fields.clear();
  fields.emplace_back(record.name);
  // The bases as ReadBases returned them, not the raw input text; moved after their last use.
  fields.push_back(std::move(bases));
  AppendStructureFigures(hairpin, fields);
  if (options.format == Format::json)
    fields.emplace_back(thermo::Forms(hairpin) ? "true" : "false");
  fields.push_back(StructureText(hairpin, options.format));
  return true;
}

int RunHairpin(const HairpinOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  if (!ConditionsUsable(options, err)) return 1;
  const bool json = options.format == Format::json;
  std::vector<std::string> columns = {"name", "seq", "dg", "tm", "structure"};
  // Without forms, structure is at index 4; inserting there pushes it to 5. The index given to the
  // layout and the literal column follow from this, so all three change together.
  if (json) columns.insert(columns.begin() + 4, "forms");
  TableLayout layout = ThermoTableLayout(
      options, columns,
      ",\"rank\":\"" + std::string(thermo::StructureRankName(options.rank)) + "\"", json ? 5 : 4);
  if (json) layout.jsonLiteralColumn = 4;
  // Sequences given as arguments are the rows; with none, the rows are read from the input.
  return RunRows(
      options.sequences, inputFd, out, err, layout,
      [&options](const InputRecord& record, std::vector<std::string>& fields, std::string& error) {
        return HairpinRow(options, record, fields, error);
      });
}

}  // namespace velorn::cli
