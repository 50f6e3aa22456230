#pragma once

// Nearest-neighbour parameters of the secondary-structure search (internal to
// core/thermo). Enthalpies in cal/mol, entropies in cal/(K mol); kInf marks a
// combination the model does not allow. Bases index A=0 C=1 G=2 T=3. The
// values and their papers are listed in structure_tables.cpp.
#include <cstddef>
#include <limits>

namespace velorn::thermo::tables {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

extern const double kStackH[4][4][4][4], kStackS[4][4][4][4];
extern const double kMismatchStackH[4][4][4][4], kMismatchStackS[4][4][4][4];
extern const double kTerminalMismatchH[4][4][4][4], kTerminalMismatchS[4][4][4][4];
extern const double kLoopMismatchH[4][4][4][4], kLoopMismatchS[4][4][4][4];
extern const double kDangle3H[4][4][4], kDangle3S[4][4][4];
extern const double kDangle5H[4][4][4], kDangle5S[4][4][4];
// Index: number of unpaired bases in the loop, 1..30.
inline constexpr int kMaxLoop = 30;
extern const double kInternalLoopH[31], kInternalLoopS[31];
extern const double kBulgeLoopH[31], kBulgeLoopS[31];
extern const double kHairpinLoopH[31], kHairpinLoopS[31];

// A hairpin loop with its closing pair, 5' to 3', and its bonus.
struct SpecialLoop {
  const char* bases;
  double h;
  double s;
};
extern const SpecialLoop kTriloops[];
extern const std::size_t kTriloopCount;
extern const SpecialLoop kTetraloops[];
extern const std::size_t kTetraloopCount;

}  // namespace velorn::thermo::tables
