// velorn-calc dimer: the most stable dimer of two sequences.
#include <CLI/CLI.hpp>

#include "cli/thermo_commands.h"

namespace velorn::cli {
namespace {

const std::vector<std::string> kDimerColumns = {"name", "seq1", "seq2", "dg", "tm", "structure"};

}  // namespace

CLI::App* AddDimerCommand(CLI::App& app, DimerOptions& options) {
  CLI::App* command = app.add_subcommand(
      "dimer",
      "Most stable dimer of SEQ1 and SEQ2 (at most 60 bases each; the same sequence twice for a "
      "self-dimer), else of each line of standard input holding SEQ1 TAB SEQ2. Columns: name "
      "seq1 seq2 dg tm structure (dg kcal/mol at --temp, tm degrees C; both empty when no dimer "
      "forms).");
  AddConditionOptions(*command, options);
  command
      ->add_option_function<std::string>(
          "--mode",
          [&options](const std::string& name) {
            if (!thermo::ParseDimerMode(name, options.mode)) {
              throw CLI::ValidationError("--mode", "'" + name + "' is not any, end1 or end2");
            }
          },
          "any: anywhere; end1, end2: anchored at the 3' end of SEQ1, SEQ2")
      ->option_text("any|end1|end2=any");
  command->add_option("SEQ1 SEQ2", options.sequences, "The two sequences (A, C, G, T, U)")
      ->expected(2);
  return command;
}

bool DimerRow(const DimerOptions& options, const InputRecord& record,
              std::vector<std::string>& fields, std::string& error) {
  const std::size_t tab = record.text.find('\t');
  if (tab == std::string_view::npos || record.text.find('\t', tab + 1) != std::string_view::npos) {
    error = "expected two sequences separated by one tab";
    return false;
  }
  std::string first, second;
  if (!ReadBases(record.text.substr(0, tab), 1, thermo::kMaxStructureLength, first, error)) {
    error = "first sequence: " + error;
    return false;
  }
  if (!ReadBases(record.text.substr(tab + 1), 1, thermo::kMaxStructureLength, second, error)) {
    error = "second sequence: " + error;
    return false;
  }
  const thermo::Structure dimer = thermo::Dimer(first, second, options.conditions, options.mode);
  fields.clear();
  fields.emplace_back(record.name);
  fields.push_back(std::move(first));
  fields.push_back(std::move(second));
  AppendStructureFigures(dimer, fields);
  fields.push_back(StructureText(dimer, options.format));
  return true;
}

int RunDimer(const DimerOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  if (!ConditionsUsable(options, err)) return 1;
  if (!options.sequences.empty() && options.sequences.size() != 2) {
    std::fprintf(err, "velorn-calc: dimer takes two sequences, SEQ1 and SEQ2\n");
    return 1;
  }
  const TableLayout layout = ThermoTableLayout(
      options, kDimerColumns,
      ",\"mode\":\"" + std::string(thermo::DimerModeName(options.mode)) + "\"", 5);
  // The two arguments make one record, as a line of the input would.
  std::vector<std::string> pair;
  if (!options.sequences.empty())
    pair.push_back(options.sequences[0] + '\t' + options.sequences[1]);
  return RunRows(
      pair, inputFd, out, err, layout,
      [&options](const InputRecord& record, std::vector<std::string>& fields, std::string& error) {
        return DimerRow(options, record, fields, error);
      });
}

}  // namespace velorn::cli
