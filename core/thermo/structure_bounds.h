#pragma once

// Lower bounds on loop free energies that let the structure searches skip
// loops that cannot win (internal to core/thermo). Built on first use.
#include "core/thermo/structure_energy.h"

namespace velorn::thermo::structure {

// Lowest free energy at kRankKelvin that a loop of l1 by l2 unpaired bases
// can have, whatever its bases: lets the search skip loops that cannot win.
struct LoopBounds {
  double dg[kMaxLoop + 1][kMaxLoop + 1];
  double row[kMaxLoop + 1];  // lowest over l2, for a given l1
  LoopBounds();
};

// Lower bounds that let the hairpin search skip inner loops that cannot win
// by Tm. A candidate of negative entropy beats the best so far, of Tm T > 0,
// only if its free energy at T is negative; for each loop size this holds the
// lowest free energy any loop of that size can have at a grid of
// temperatures (a linear function's minimum over an interval lies at an end,
// so the lower of the two grid points around T bounds it) and its highest
// entropy (to know that the candidate's entropy is negative).
struct TmLoopBounds {
  static constexpr int kPoints = 51;
  static constexpr double kStep = 20.0;  // K; grid 0..1000 K
  double maxS[kMaxLoop + 1][kMaxLoop + 1];
  // Laid out by grid interval, as the search reads them: the lower of the two
  // points around T, less 1e-6. The last interval, kNone, holds -kInf: with
  // it the test never skips (no bound applies).
  static constexpr int kNone = kPoints - 1;
  double below[kPoints][kMaxLoop + 1][kMaxLoop + 1];
  TmLoopBounds();
  static bool OnGrid(double kelvin) { return kelvin >= 0 && kelvin < (kPoints - 1) * kStep; }
  static int Point(double kelvin) { return static_cast<int>(kelvin / kStep); }
};

// The lowest free energy a stem's outer end can add in the exterior loop (a
// dangling end, a terminal mismatch or nothing) at any temperature from
// kLowest to kHighest, less 1e-6: lets the hairpin search pass over stems
// that cannot make a favourable structure.
struct ExteriorEndBound {
  static constexpr double kLowest = 273.15, kHighest = 373.15;  // K
  double dg = 0;
  ExteriorEndBound();
};

const ExteriorEndBound& HairpinExteriorEndBound();

// The hairpin Hairpin() finds, found with no bound skipping anything and each
// pair's candidates taken in order: what every skip and every other order of
// the search must agree with, bit for bit.
Structure HairpinByFullScan(std::string_view bases, const Conditions& conditions,
                            StructureRank rank = StructureRank::tm);
const LoopBounds& DimerLoopBounds();
const TmLoopBounds& HairpinLoopBounds();

}  // namespace velorn::thermo::structure
