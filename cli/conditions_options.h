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
  // The first condition typed that is not a decimal number, as a message
  // naming its option; empty when every one read.
  std::string conditionError;
};

// Adds --mv, --dv, --dntp, --dna, --dmso, --dmso-factor, --formamide, --temp,
// --format and --threads to `command`, each with its default and, for the
// conditions, its valid range shown in --help. A condition reads as a
// decimal number (digits, a point, an exponent: no hexadecimal, no inf or
// nan, nothing before or after); one that does not is kept in
// conditionError.
void AddConditionOptions(CLI::App& command, ThermoOptions& options);

// Empty when every condition lies in its range, else one message naming
// the first option outside it: "--dna: 1e+308 nM is outside 0.001 to
// 1000000 nM". The ranges are what a solution can physically hold (no more
// salt than water dissolves, formamide up to the neat liquid, DMSO up to
// 100 %, strands from 1 pM to 1 mM, dG between freezing and boiling water).
std::string ConditionsOutsideRanges(const thermo::Conditions& conditions);

// "\"conditions\":{\"mv\":50,...,\"temp\":37}" for JSON rows: the values the
// row was computed with, as JSON numbers.
std::string ConditionsJson(const thermo::Conditions& conditions);

// A number as the tables show it: two decimals.
std::string TwoDecimals(double value);

}  // namespace velorn::cli
