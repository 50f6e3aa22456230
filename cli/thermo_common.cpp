// What the tm, hairpin, dimer and check commands share beyond their options.
#include "cli/thermo_commands.h"
#include "core/numbers.h"

#include <algorithm>

namespace velorn::cli {
namespace {

constexpr ChunkSize kStructureChunk{.bytes = 4096, .rows = 16};

}  // namespace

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
  // The option's own range first, so that the message names it; then what
  // only the values together rule out (no cations at all).
  std::string bad = options.conditionError;
  if (bad.empty()) bad = ConditionsOutsideRanges(options.conditions);
  if (bad.empty()) bad = thermo::CheckConditions(options.conditions);
  if (bad.empty()) return true;
  Report(err, bad);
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
  // A row that searches secondary structures costs about a thousand times
  // a duplex row: chunks of a few rows, so that a few thousand primers
  // still make work for every thread.
  const bool searchesStructures = std::any_of(
      layout.columns.begin(), layout.columns.end(),
      [](const std::string& column) { return column == "structure" || column == "hairpin_dg"; });
  if (searchesStructures) layout.chunk = kStructureChunk;
  // hairpin and dimer rows have a "tm" of their own: the structure's.
  const bool rowIsAStructure =
      std::find(layout.columns.begin(), layout.columns.end(), "structure") != layout.columns.end();
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    const std::string& column = layout.columns[i];
    const auto endsWith = [&column](std::string_view end) {
      return column.size() >= end.size() &&
             column.compare(column.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith("tm") || endsWith("dg") || column == "dh" || column == "ds" || column == "gc") {
      layout.figureColumns.push_back(i);
    }
    // The duplex Tm, which the additives shift by degrees; a structure's Tm
    // is its own search's figure.
    if (column == "tm" && !rowIsAStructure) layout.temperatureColumns.push_back(i);
  }
  return layout;
}

}  // namespace velorn::cli
