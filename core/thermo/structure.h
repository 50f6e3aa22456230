#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/thermo/conditions.h"

namespace velorn::thermo {

// Longest sequence a hairpin or dimer is computed for (as primer3's ntthal).
inline constexpr std::size_t kMaxStructureLength = 60;

enum class DimerMode {
  any,   // anywhere
  end1,  // anchored at the 3' end of the first sequence
  end2,  // anchored at the 3' end of the second sequence
};
std::string_view DimerModeName(DimerMode mode);  // "any", "end1", "end2"
bool ParseDimerMode(std::string_view name, DimerMode& mode);

// The most stable secondary structure found by thermodynamic alignment
// (SantaLucia & Hicks 2004 parameters; search as primer3's ntthal: dimer
// helices ranked by their free energy at 37 C and their ends by Tm; hairpin
// pairs choose among inner loops by Tm, then against the hairpin loop by free
// energy at 37 C, and the exterior keeps the structure of highest Tm).
struct Structure {
  bool found = false;  // false: no structure forms (dg, tm, drawing empty)
  double dh = 0;       // kcal/mol
  double ds = 0;       // cal/(K mol), with the salt entropy term
  double dg = 0;       // kcal/mol at conditions.temperature: dh - T ds
  double tm = 0;       // degrees Celsius: dh / (ds + R ln(C/4)) for a dimer
                       // (R ln C for a self-complementary self-dimer), dh / ds
                       // for a hairpin
  // Aligned drawing, four lines of equal length in a monospace font:
  // unpaired bases of strand 1, paired bases of strand 1, paired bases of
  // strand 2, unpaired bases of strand 2 (strand 2 written 3' to 5'; for a
  // hairpin both strands are the one sequence, the loop at the right; for
  // DimerMode::end2 strand 1 is the second sequence, as ntthal draws it).
  std::vector<std::string> drawing;
  // The paired bases, 1-based, outside in: for a hairpin (5' base, 3' base);
  // for a dimer (base of strand 1, base of strand 2), each counted from its
  // own 5' end, strand 1 being the drawing's.
  std::vector<std::pair<int, int>> pairs;
};

// One line a terminal can show: the two strands of the drawing, paired bases
// in capitals, unpaired ones in small letters, gaps as dots, e.g.
// "5'-aaaaaGGGAAACCC-3' / 3'-.....CCCTTTGGG-5'"; empty when no structure forms.
std::string StructureOneLine(const Structure& structure);

// The most stable hairpin of `bases` (plain, 1..kMaxStructureLength).
// Preconditions: CheckConditions(conditions) is empty.
Structure Hairpin(std::string_view bases, const Conditions& conditions);

// The most stable dimer of `first` and `second` (plain, each
// 1..kMaxStructureLength); a self-dimer passes the same sequence twice.
Structure Dimer(std::string_view first, std::string_view second, const Conditions& conditions,
                DimerMode mode = DimerMode::any);

}  // namespace velorn::thermo
