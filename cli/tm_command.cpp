// velorn-calc tm: the duplex Tm of each sequence with its complement.
#include <CLI/CLI.hpp>

#include "cli/thermo_commands.h"
#include "core/numbers.h"
#include "core/thermo/duplex.h"

namespace velorn::cli {
namespace {

constexpr std::size_t kShortestDuplex = 2;

const std::vector<std::string> kTmColumns = {"name", "seq", "len", "tm", "dh", "ds", "dg"};

}  // namespace

CLI::App* AddTmCommand(CLI::App& app, TmOptions& options) {
  CLI::App* command = app.add_subcommand(
      "tm",
      "Duplex Tm of each SEQUENCE with its complement (nearest-neighbour model), else of each "
      "line of standard input (or FASTA record). Columns: name seq len tm dh ds dg (tm in "
      "degrees C, dh kcal/mol, ds cal/(K mol), dg kcal/mol at --temp).");
  AddConditionOptions(*command, options);
  command
      ->add_option_function<std::string>(
          "--table",
          [&options](const std::string& name) {
            if (!thermo::ParseNnTable(name, options.table)) {
              throw CLI::ValidationError("--table",
                                         "'" + name + "' is not santalucia or breslauer");
            }
          },
          "Nearest-neighbour table: SantaLucia 1998 or Breslauer 1986")
      ->option_text("santalucia|breslauer=santalucia");
  command
      ->add_option_function<std::string>(
          "--salt-correction",
          [&options](const std::string& name) {
            if (!thermo::ParseSaltCorrection(name, options.correction)) {
              throw CLI::ValidationError(
                  "--salt-correction", "'" + name + "' is not santalucia, schildkraut or owczarzy");
            }
          },
          "Salt correction: SantaLucia 1998, Schildkraut & Lifson 1965 or Owczarzy 2004 (with "
          "Mg2+: Owczarzy 2008 eq. 16)")
      ->option_text("santalucia|schildkraut|owczarzy=santalucia");
  command->add_option("SEQUENCE", options.sequences, "Sequences (A, C, G, T, U)");
  return command;
}

bool TmRow(const TmOptions& options, const InputRecord& record, std::vector<std::string>& fields,
           std::string& error) {
  // Every field is rewritten in place: a stream of rows does not allocate.
  fields.resize(kTmColumns.size());
  std::string& bases = fields[1];
  if (!ReadBases(record.text, kShortestDuplex, std::string::npos, bases, error)) return false;
  const thermo::DuplexResult r =
      thermo::DuplexTm(bases, options.conditions, options.table, options.correction);
  fields[0].assign(record.name);
  for (std::size_t i = 2; i < fields.size(); ++i) fields[i].clear();
  AppendInteger(fields[2], bases.size());
  AppendFixed(fields[3], r.tm, 2);
  AppendFixed(fields[4], r.dh, 2);
  AppendFixed(fields[5], r.ds, 2);
  AppendFixed(fields[6], r.dg, 2);
  return true;
}

int RunTm(const TmOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  if (!ConditionsUsable(options, err)) return 1;
  const TableLayout layout =
      ThermoTableLayout(options, kTmColumns,
                        ",\"table\":\"" + std::string(thermo::NnTableName(options.table)) +
                            "\",\"salt_correction\":\"" +
                            std::string(thermo::SaltCorrectionName(options.correction)) + "\"");
  return RunRows(options.sequences, inputFd, out, err, layout,
                 [&options](const InputRecord& record, std::vector<std::string>& fields,
                            std::string& error) { return TmRow(options, record, fields, error); });
}

}  // namespace velorn::cli
