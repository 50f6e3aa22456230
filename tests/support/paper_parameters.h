#pragma once

#include <string>

#include "temp_dir.h"

namespace velorn::testing {

// Debian's primer3 parameter folder.
inline constexpr const char* kPrimer3Parameters = "/etc/primer3_config";

// A copy of primer3's parameter folder with the entries the papers give
// otherwise (three internal-mismatch enthalpies, see
// tools/make_structure_tables.py, and the tetraloop entropies' unit), so that
// ntthal (-path) and primer3_core (PRIMER_THERMODYNAMIC_PARAMETERS_PATH) and
// we share one model and every case can be compared.
class PaperParameters {
 public:
  PaperParameters();
  // The folder with its trailing slash, as primer3's tools want it.
  std::string path() const { return (dir_ / "").string(); }

 private:
  TempDir dir_;
};

}  // namespace velorn::testing
