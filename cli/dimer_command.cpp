// velorn-calc dimer: the dimer of two sequences that --rank picks, or of a
// primer and a template.
#include <CLI/CLI.hpp>

#include "cli/thermo_commands.h"
#include "core/numbers.h"

namespace velorn::cli {

CLI::App* AddDimerCommand(CLI::App& app, DimerOptions& options) {
  CLI::App* command = app.add_subcommand(
      "dimer",
      "Dimer of SEQ1 and SEQ2 (at most 60 bases each, or one of them up to 10,000 as a template "
      "for the other; the same sequence twice for a self-dimer), else of each line of standard "
      "input holding SEQ1 TAB SEQ2: of the two orders of the strands, the structure of highest "
      "Tm (--rank tm, as primer3's ntthal finds it in either order) or of lowest dG at --temp "
      "(--rank dg). The cost grows with the product of the lengths: a 25-mer against 10,000 "
      "bases takes about 15 ms. Columns: name seq1 seq2 dg tm structure start1 end1 start2 end2 "
      "(dg kcal/mol at --temp, tm degrees C, then the first and last paired base on SEQ1 and on "
      "SEQ2, 1-based; all empty when no dimer forms; JSON adds forms, false when the Tm is "
      "below 0 C).");
  AddConditionOptions(*command, options);
  command
      ->add_option_function<std::string>(
          "--mode",
          [&options](const std::string& name) {
            // The parser writes the mode straight into the options; a name it refuses stops the
            // command line from parsing.
            if (!thermo::ParseDimerMode(name, options.mode)) {
              throw CLI::ValidationError("--mode", "'" + name + "' is not any, end1 or end2");
            }
          },
          "any: anywhere; end1, end2: anchored at the 3' end of SEQ1, SEQ2")
      ->option_text("any|end1|end2=any");
  // Registered by the same function as for hairpin, so --rank reads alike in both commands.
  AddRankOption(*command, options.rank);
  // One option that takes both values, so a single sequence is refused while parsing. With none
  // given, the pairs come from the input.
  command->add_option("SEQ1 SEQ2", options.sequences, "The two sequences (A, C, G, T, U)")
      ->expected(2);
  return command;
}

namespace {

void AppendPosition(int position, std::vector<std::string>& fields) {
  // Base numbers start at 1, so 0 or less stands for no position and gives an empty cell.
  fields.push_back(position > 0 ? std::to_string(position) : std::string());
}

}  // namespace

// Checks the record fully before computing, and leaves the fields untouched when it returns false.
// The order in which it appends cells must match the columns listed in RunDimer.
bool DimerRow(const DimerOptions& options, const InputRecord& record,
              std::vector<std::string>& fields, std::string& error) {
  const std::size_t tab = record.text.find('\t');
  // Exactly one tab: "ACGT" has none and "ACGT, tab, ACGT, tab" has two, and both are refused.
  if (tab == std::string_view::npos || record.text.find('\t', tab + 1) != std::string_view::npos) {
    error = "expected two sequences separated by one tab";
    return false;
  }
  std::string first, second;
  if (!ReadBases(record.text.substr(0, tab), 1, thermo::kMaxTemplateLength, first, error)) {
    // ReadBases has put its reason in the error; the prefix tells which of the two sequences it
    // concerns.
    error = "first sequence: " + error;
    return false;
  }
  if (!ReadBases(record.text.substr(tab + 1), 1, thermo::kMaxTemplateLength, second, error)) {
    error = "second sequence: " + error;
    return false;
  }
  // Either sequence may be the long one, so the row fails only when both exceed the short limit:
  // 25 and 10,000 bases pass, 61 and 61 do not.
  if (first.size() > thermo::kMaxStructureLength && second.size() > thermo::kMaxStructureLength) {
    error = FormatInteger(first.size()) + " and " + FormatInteger(second.size()) +
            " bases: a dimer pairs a sequence of at most 60 bases with one of up to 10,000";
    return false;
  }
  const thermo::Structure dimer =
      thermo::Dimer(first, second, options.conditions, options.mode, options.rank);
  fields.clear();
  fields.emplace_back(record.name);
  // Moved only now, since the computation above still reads both strings.
  fields.push_back(std::move(first));
  fields.push_back(std::move(second));
  AppendStructureFigures(dimer, fields);
  // This cell exists in JSON only, as does its column, and lies between tm and structure.
  if (options.format == Format::json) fields.emplace_back(thermo::Forms(dimer) ? "true" : "false");
  fields.push_back(StructureText(dimer, options.format));
  for (int position : {dimer.start1, dimer.end1, dimer.start2, dimer.end2})
    AppendPosition(position, fields);
  return true;
}

int RunDimer(const DimerOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  // Checked before any input is read, so bad conditions give one message instead of one for each
  // row.
  if (!ConditionsUsable(options, err)) return 1;
  if (!options.sequences.empty() && options.sequences.size() != 2) {
    std::fprintf(err, "velorn-calc: dimer takes two sequences, SEQ1 and SEQ2\n");
    return 1;
  }
  const bool json = options.format == Format::json;
  std::vector<std::string> columns = {"name",      "seq1",   "seq2", "dg",     "tm",
                                      "structure", "start1", "end1", "start2", "end2"};
  // Index 5 is where structure stood, so forms goes in before it and structure moves to 6. The
  // layout's structure index and the literal column below must follow any change to this list.
  if (json) columns.insert(columns.begin() + 5, "forms");
  TableLayout layout = ThermoTableLayout(
      options, columns,
      ",\"mode\":\"" + std::string(thermo::DimerModeName(options.mode)) + "\",\"rank\":\"" +
          std::string(thermo::StructureRankName(options.rank)) + "\"",
      json ? 6 : 5);
  if (json) layout.jsonLiteralColumn = 5;
  // The two arguments make one record, as a line of the input would.
  std::vector<std::string> pair;
  // Joining with a tab sends the arguments through the same checks as input lines. An argument
  // that itself holds a tab is refused there as a third field.
  if (!options.sequences.empty())
    pair.push_back(options.sequences[0] + '\t' + options.sequences[1]);
  return RunRows(
      pair, inputFd, out, err, layout,
      [&options](const InputRecord& record, std::vector<std::string>& fields, std::string& error) {
        return DimerRow(options, record, fields, error);
      });
}

}  // namespace velorn::cli
