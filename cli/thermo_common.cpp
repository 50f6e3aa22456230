// What the tm, hairpin, dimer and check commands share beyond their options.
#include "cli/thermo_commands.h"
#include "core/numbers.h"

namespace velorn::cli {

bool ReadBases(std::string_view typed, std::size_t minimum, std::size_t maximum, std::string& bases,
               std::string& error) {
  thermo::SequenceError bad;
  if (!thermo::ReadPlainSequence(typed, bases, bad)) {
    error = std::move(bad.message);
    return false;
  }
  if (bases.size() < minimum) {
    error = "a duplex needs at least " + FormatInteger(minimum) + " bases, this has " +
            FormatInteger(bases.size());
    return false;
  }
  if (bases.size() > maximum) {
    error = FormatInteger(bases.size()) + " bases: hairpins and dimers are computed for at most " +
            FormatInteger(maximum);
    return false;
  }
  return true;
}

void AppendStructureFigures(const thermo::Structure& structure, std::vector<std::string>& fields) {
  fields.push_back(structure.found ? TwoDecimals(structure.dg) : std::string());
  fields.push_back(structure.found ? TwoDecimals(structure.tm) : std::string());
}

std::string StructureText(const thermo::Structure& structure, Format format) {
  if (!structure.found) return {};
  if (format != Format::json) return thermo::StructureOneLine(structure);
  std::string lines;
  for (std::size_t i = 0; i < structure.drawing.size(); ++i) {
    if (i > 0) lines.push_back('\n');
    lines += structure.drawing[i];
  }
  return lines;
}

bool ConditionsUsable(const ThermoOptions& options, std::FILE* err) {
  const std::string bad = thermo::CheckConditions(options.conditions);
  if (bad.empty()) return true;
  std::fprintf(err, "velorn-calc: %s\n", bad.c_str());
  return false;
}

TableLayout ThermoTableLayout(const ThermoOptions& options, std::vector<std::string> columns,
                              const std::string& jsonMembers, std::size_t jsonLinesColumn) {
  TableLayout layout;
  layout.threads = options.threads;
  layout.format = options.format;
  layout.columns = std::move(columns);
  layout.jsonRowMembers = ConditionsJson(options.conditions) + jsonMembers;
  layout.jsonLinesColumn = jsonLinesColumn;
  return layout;
}

}  // namespace velorn::cli
