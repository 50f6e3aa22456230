// velorn-calc check: the figures a primer designer looks at first, in one row.
#include <CLI/CLI.hpp>
#include <cmath>

#include "cli/thermo_commands.h"
#include "core/numbers.h"
#include "core/thermo/duplex.h"
#include "core/thermo/primer_properties.h"

namespace velorn::cli {
namespace {

// The columns after self_end_tm came later: scripts reading by position keep working.
std::vector<std::string> checkColumns(const CheckOptions& options) {
  // The order here is a contract with CheckRow, which fills fields by position: name is 0, tm is
  // 4, self_end_tm is 10, tm_min and tm_max are 11 and 12, end_stability is 13. A column added or
  // moved here needs the same change there, including the fixed indexes.
  std::vector<std::string> columns = {"name",        "seq",          "len",         "gc",
                                      "tm",          "hairpin_dg",   "hairpin_tm",  "self_any_dg",
                                      "self_any_tm", "self_end_dg",  "self_end_tm", "tm_min",
                                      "tm_max",      "end_stability"};
  // With an annealing temperature a row has 18 columns instead of 17, and the three amounts move
  // from 14-16 to 15-17.
  if (options.anneal) columns.emplace_back("bound");
  for (const char* amount : {"ext260", "nmol_per_od", "ug_per_od"}) columns.emplace_back(amount);
  return columns;
}

// dG and Tm with two decimals; both empty when no structure forms, or when
// its Tm is below 0 degrees C: such a structure forms at no temperature a
// sample sees.
void appendFormedFigures(const thermo::Structure& structure, std::vector<std::string>& fields) {
  // A Tm of exactly 0 still counts as formed. Two fields are pushed in either case, so a missing
  // structure leaves blanks and does not shift the later columns.
  const bool forms = structure.found && structure.tm >= 0;
  fields.push_back(forms ? TwoDecimals(structure.dg) : std::string());
  fields.push_back(forms ? TwoDecimals(structure.tm) : std::string());
}

}  // namespace

// Only declares the subcommand. CLI11 keeps references to the members of options and writes them
// during parsing, so options must outlive the parse.
CLI::App* AddCheckCommand(CLI::App& app, CheckOptions& options) {
  CLI::App* command = app.add_subcommand(
      "check",
      "Primer check of each SEQUENCE (2 to 60 bases), else of each line of standard input (or "
      "FASTA record): length, GC %, duplex Tm (the table chosen, santalucia salt correction), the "
      "hairpin of highest Tm, self-dimer anywhere and self-dimer at the 3' end, each as dG "
      "(kcal/mol at --temp) and Tm (degrees C), empty when none forms or its Tm is below 0 C; "
      "tm_min and tm_max, the Tm range of a degenerate primer (IUPAC letters; then the other "
      "figures are empty); end_stability, the dG at 37 C (kcal/mol) to melt the last five 3' "
      "bases (SantaLucia 1998, primer3's END_STABILITY); given an annealing temperature, bound: "
      "the percentage of primer bound to its perfect target there; last ext260, the single "
      "strand's extinction coefficient at 260 nm (l/(mol cm), nearest neighbours, Cantor et al. "
      "1970), and nmol_per_od and ug_per_od, the amounts in one OD260 unit.");
  AddConditionOptions(*command, options);
  AddDuplexModelOptions(*command, options);
  command
      ->add_option("--anneal", options.anneal,
                   "Annealing temperature in degrees C for the bound column (two-state "
                   "equilibrium at --dna, from dh and ds; DMSO and formamide do not enter)")
      ->check(CLI::Range(-273.15, 1000.0));
  command->add_option("SEQUENCE", options.sequences, "Sequences (A, C, G, T, U, IUPAC letters)");
  return command;
}

// Builds one row in column order. On false, fields is not a usable row: it still holds its earlier
// content if reading or the length check failed, and a partial row if the Tm range failed.
bool CheckRow(const CheckOptions& options, const thermo::DuplexModel& model,
              const InputRecord& record, std::vector<std::string>& fields, std::string& error) {
  std::string bases;
  if (!ReadDegenerateBases(record.text, bases, error)) return false;
  // The limit is tested before the degenerate branch, so it also applies to primers for which no
  // structure is computed.
  if (bases.size() > thermo::kMaxStructureLength) {
    error = FormatInteger(bases.size()) + " bases: hairpins and dimers are computed for at most " +
            FormatInteger(thermo::kMaxStructureLength);
    return false;
  }
  fields.clear();
  fields.emplace_back(record.name);
  fields.push_back(bases);
  fields.push_back(FormatInteger(bases.size()));
  if (!IsPlain(bases)) {
    // Three fields are set so far; growing to 13 leaves 3 to 10 (gc to self_end_tm) blank and
    // creates 11 and 12 for the range to be written into.
    fields.resize(11 + 2);
    if (!AppendTmRange(bases, model, fields[11], fields[12], error)) return false;
    // Pads with blanks to the full width, 17 or 18 columns, so degenerate and plain rows line up.
    fields.resize(checkColumns(options).size());
    return true;
  }
  const thermo::Conditions& c = options.conditions;
  // The whole result is kept, not just its Tm, because the bound fraction below is computed from
  // it too.
  const thermo::DuplexResult duplex = model.tm(bases);
  fields.push_back(TwoDecimals(100 * thermo::GcFraction(bases)));
  fields.push_back(TwoDecimals(duplex.tm));
  appendFormedFigures(thermo::Hairpin(bases, c), fields);
  // Both self-dimers from one search: the table does not depend on the mode.
  const thermo::SelfDimers self = thermo::SelfDimer(bases, c);
  appendFormedFigures(self.any, fields);
  appendFormedFigures(self.end, fields);
  // A plain sequence is its own single variant, so tm_min and tm_max both repeat the tm in field
  // 4.
  fields.push_back(fields[4]);
  fields.push_back(fields[4]);
  fields.push_back(TwoDecimals(thermo::EndStability(bases)));
  // This must be the same condition as in checkColumns, or the amounts land under the wrong
  // headings.
  if (options.anneal) {
    fields.push_back(
        TwoDecimals(100 * thermo::FractionBound(duplex, thermo::IsSelfComplementary(bases),
                                                *options.anneal, c)));
  }
  // The amounts the Primer check window shows: the coefficient is a whole
  // number of l/(mol cm) by construction.
  const thermo::OdAmounts od = thermo::AmountsPerOd260(bases);
  fields.push_back(FormatFixed(thermo::ExtinctionCoefficient260(bases), 0));
  fields.push_back(TwoDecimals(od.nmolPerOd));
  fields.push_back(TwoDecimals(od.microgramsPerOd));
  return true;
}

// Builds a model for this one row; for many rows, build it once and call the overload that takes
// it.
bool CheckRow(const CheckOptions& options, const InputRecord& record,
              std::vector<std::string>& fields, std::string& error) {
  const thermo::DuplexModel model(options.conditions, options.table, options.correction);
  return CheckRow(options, model, record, fields, error);
}

// Unusable conditions end the run with 1 before any input is read; otherwise the result is that of
// RunRows.
int RunCheck(const CheckOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  if (!ConditionsUsable(options, err)) return 1;
  const TableLayout layout =
      ThermoTableLayout(options, checkColumns(options),
                        ",\"table\":\"" + std::string(thermo::NnTableName(options.table)) + "\"");
  // One model serves every row, since conditions, table and correction are fixed for the run.
  const thermo::DuplexModel model(options.conditions, options.table, options.correction);
  return RunRows(options.sequences, inputFd, out, err, layout,
                 [&options, &model](const InputRecord& record, std::vector<std::string>& fields,
                                    std::string& error) {
                   return CheckRow(options, model, record, fields, error);
                 });
}

}  // namespace velorn::cli
