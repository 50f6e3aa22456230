#pragma once

#include <string>
#include <vector>

#include "cli/table_writer.h"
#include "core/thermo/conditions.h"

namespace CLI {
class App;
}

namespace velorn::cli {

// What the tm, hairpin, dimer and check commands share: the solution, the
// output format and the sequences given as arguments.
struct ThermoOptions {
  thermo::Conditions conditions;
  Format format = Format::tsv;
  std::vector<std::string> sequences;  // none: read the input
  unsigned threads = 1;                // for rows read from the input
};

// Adds --mv, --dv, --dntp, --dna, --dmso, --dmso-factor, --formamide, --temp,
// --format and --threads to `command`, each with its default shown in --help.
void AddConditionOptions(CLI::App& command, ThermoOptions& options);

// "\"conditions\":{\"mv\":50,...,\"temp\":37}" for JSON rows: the values the
// row was computed with, as JSON numbers.
std::string ConditionsJson(const thermo::Conditions& conditions);

// A number as the tables show it: two decimals.
std::string TwoDecimals(double value);

}  // namespace velorn::cli
