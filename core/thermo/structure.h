#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/thermo/conditions.h"

namespace velorn::thermo {

// Longest sequence a hairpin or dimer is computed for (as primer3's ntthal).
inline constexpr std::size_t kMaxStructureLength = 60;
// A dimer may pair one sequence of up to kMaxStructureLength bases with a
// template of up to kMaxTemplateLength (as ntthal). The cost grows as the
// product of the two lengths: a 25-mer against 10,000 bases takes about 15 ms
// (bench/bench_structure.cpp).
inline constexpr std::size_t kMaxTemplateLength = 10000;

enum class DimerMode {
  any,   // anywhere
  end1,  // anchored at the 3' end of the first sequence
  end2,  // anchored at the 3' end of the second sequence
};
std::string_view DimerModeName(DimerMode mode);  // "any", "end1", "end2"
bool ParseDimerMode(std::string_view name, DimerMode& mode);

// Which structure is reported when several can form.
enum class StructureRank {
  // The structure of highest Tm, found as primer3's ntthal finds it (its
  // figures to the last digit): dimer helices ranked by their free energy at
  // 37 C and their ends by Tm; hairpin pairs choose among inner loops by Tm,
  // then against the hairpin loop by free energy at 37 C, and the exterior
  // keeps the structure of highest Tm.
  tm,
  // The structure of lowest free energy at conditions.temperature (the
  // minimum-free-energy structure of web calculators); none when no
  // structure has a free energy below 0 there.
  dg,
};
std::string_view StructureRankName(StructureRank rank);  // "tm", "dg"
bool ParseStructureRank(std::string_view name, StructureRank& rank);

// A secondary structure found by thermodynamic alignment (SantaLucia & Hicks
// 2004 parameters, the dangling ends of Bommarito et al. 2000).
struct Structure {
  bool found = false;  // false: no structure (dg, tm, drawing, positions empty)
  double dh = 0;       // kcal/mol
  double ds = 0;       // cal/(K mol), with the salt entropy term
  double dg = 0;       // kcal/mol at conditions.temperature: dh - T ds
  double tm = 0;       // degrees Celsius: dh / (ds + R ln(C/4)) for a dimer
                       // (R ln C for a self-complementary self-dimer), dh / ds
                       // for a hairpin
  // Aligned drawing, four lines of equal length in a monospace font:
  // unpaired bases of strand 1, paired bases of strand 1, paired bases of
  // strand 2, unpaired bases of strand 2 (strand 2 written 3' to 5'; for a
  // hairpin both strands are the one sequence, each stem drawn as a hairpin
  // of its own with its loop at the right, stems side by side 5' to 3'; for
  // DimerMode::end2 strand 1 is the second sequence, as ntthal draws it).
  std::vector<std::string> drawing;
  // The paired bases, 1-based, outside in: for a hairpin (5' base, 3' base);
  // for a dimer (base of strand 1, base of strand 2), each counted from its
  // own 5' end, strand 1 being the drawing's.
  std::vector<std::pair<int, int>> pairs;
  // The paired part, 1-based and inclusive, on the first and the second
  // sequence as passed (for a hairpin both are the one sequence: its 5' arm's
  // first base to its 3' arm's last); 0 when no structure forms.
  int start1 = 0, end1 = 0, start2 = 0, end2 = 0;
};

// False when a structure's Tm is below 0 C: it forms at no temperature a
// sample sees, whatever its figures.
bool Forms(const Structure& structure);

// One line a terminal can show: the two strands of the drawing, paired bases
// in capitals, unpaired ones in small letters, gaps as dots, e.g.
// "5'-aaaaaGGGAAACCC-3' / 3'-.....CCCTTTGGG-5'"; empty when no structure forms.
std::string StructureOneLine(const Structure& structure);

// The hairpin of `bases` (plain, 1..kMaxStructureLength) that `rank` picks.
// Preconditions: CheckConditions(conditions) is empty.
Structure Hairpin(std::string_view bases, const Conditions& conditions,
                  StructureRank rank = StructureRank::tm);

// The dimer of `first` and `second` that `rank` picks (plain; each
// 1..kMaxStructureLength, or one of them up to kMaxTemplateLength); a
// self-dimer passes the same sequence twice. The search reads one strand in
// one direction, so two orders of the strands can end in different
// structures: in DimerMode::any both are searched and the more stable
// reported (higher Tm, or lower dG for StructureRank::dg; the first order on
// a tie). For a primer against a template, the positions say where on the
// template the structure lies.
Structure Dimer(std::string_view first, std::string_view second, const Conditions& conditions,
                DimerMode mode = DimerMode::any, StructureRank rank = StructureRank::tm);

// The two self-dimers of `bases` from one search: anywhere and anchored at
// the 3' end (each equal to Dimer(bases, bases, conditions, mode, rank)).
struct SelfDimers {
  Structure any, end;
};
SelfDimers SelfDimer(std::string_view bases, const Conditions& conditions,
                     StructureRank rank = StructureRank::tm);

// The three dimers of two sequences from the two searches (one for each
// strand on top) that they share: each equal to Dimer(first, second,
// conditions, mode, rank) for its mode.
struct PairDimers {
  Structure any, end1, end2;
};
PairDimers PairDimer(std::string_view first, std::string_view second, const Conditions& conditions,
                     StructureRank rank = StructureRank::tm);

}  // namespace velorn::thermo
