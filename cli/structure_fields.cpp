/*
 * Turns a structure search's result into text fields for a table row, all of them empty when no
 * structure was found.
 */
#include "cli/thermo_commands.h"

namespace velorn::cli {

void AppendStructureFigures(const thermo::Structure& structure, std::vector<std::string>& fields) {
  // Two fields are pushed even without a structure, so later columns keep their positions.
  fields.push_back(structure.found ? TwoDecimals(structure.dg) : std::string());
  fields.push_back(structure.found ? TwoDecimals(structure.tm) : std::string());
}

std::string StructureText(const thermo::Structure& structure, Format format) {
  if (!structure.found) return {};
  if (format != Format::json) return thermo::StructureOneLine(structure);
  // Joined by LF because the JSON writer splits the column there into an array.
  std::string lines;
  for (const std::string& line : structure.drawing) {
    if (!lines.empty()) lines.push_back('\n');
    lines += line;
  }
  return lines;
}

}  // namespace velorn::cli
