// Names of the structure searches' choices, and what every structure shares.
// The searches: structure_hairpin.cpp, structure_dimer.cpp; their energy
// model: structure_energy.*; drawings: structure_drawing.*.
#include "core/thermo/structure.h"

namespace velorn::thermo {

std::string_view DimerModeName(DimerMode mode) {
  switch (mode) {
    case DimerMode::any:
      return "any";
    case DimerMode::end1:
      return "end1";
    case DimerMode::end2:
      return "end2";
  }
  return "any";
}

bool ParseDimerMode(std::string_view name, DimerMode& mode) {
  for (DimerMode m : {DimerMode::any, DimerMode::end1, DimerMode::end2}) {
    if (name == DimerModeName(m)) {
      mode = m;
      return true;
    }
  }
  return false;
}

std::string_view StructureRankName(StructureRank rank) {
  return rank == StructureRank::dg ? "dg" : "tm";
}

bool ParseStructureRank(std::string_view name, StructureRank& rank) {
  for (StructureRank r : {StructureRank::tm, StructureRank::dg}) {
    if (name == StructureRankName(r)) {
      rank = r;
      return true;
    }
  }
  return false;
}

bool Forms(const Structure& structure) {
  return structure.found && structure.tm >= 0;
}

}  // namespace velorn::thermo
