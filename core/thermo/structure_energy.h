#pragma once

// The energy model of the secondary-structure search (internal to
// core/thermo): nearest-neighbour terms of SantaLucia & Hicks (2004) Annu.
// Rev. Biophys. Biomol. Struct. 33:415 (stacks, mismatches, loops, special
// hairpin loops) and the dangling ends of Bommarito et al. (2000) Nucleic
// Acids Res. 28:1929, on bases coded A=0 C=1 G=2 T=3 (NnBaseIndex; 4: no
// base). Enthalpies in cal/mol, entropies in cal/(K mol).
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "core/thermo/conditions.h"
#include "core/thermo/nn_tables.h"
#include "core/thermo/structure.h"
#include "core/thermo/structure_tables.h"
#include "core/units.h"

namespace velorn::thermo::structure {

using tables::kInf;
using tables::kMaxLoop;

// The hairpin and dimer model computes with R to five digits, as ntthal.
inline constexpr double kGasConstant = units::kGasConstantPrecise;
inline constexpr double kAbsoluteZero = -units::kZeroCelsius;
// Helix initiation, SantaLucia & Hicks 2004 Table 1.
inline constexpr double kInitH = 200.0;
inline constexpr double kInitS = -5.7;
// Terminal A-T pair penalty, SantaLucia & Hicks 2004 Table 1.
inline constexpr double kTerminalAtH = 2200.0;
inline constexpr double kTerminalAtS = 6.9;
// Internal loop asymmetry, 0.3 kcal/mol per unpaired base of difference at
// 37 C, entropic (SantaLucia & Hicks 2004 Table 4).
inline constexpr double kAsymmetryS = -300.0 / 310.15;
inline constexpr int kMinHairpinLoop = 3;
// With StructureRank::tm, partial structures are ranked by their free energy
// at 37 C, whatever the temperature asked for (that only changes the reported
// dG), as the peer does; helix ends whose extra term would be unfavourable at
// 37 C are left bare.
inline constexpr double kRankKelvin = 310.15;

struct Energy {
  double h = kInf;  // cal/mol; infinite: not allowed
  double s = 0;     // cal/(K mol)
  bool Valid() const { return std::isfinite(h) && std::isfinite(s); }
};
inline Energy operator+(Energy a, Energy b) {
  return {a.h + b.h, a.s + b.s};
}

// Free energy at `kelvin`; infinite when not allowed.
inline double FreeEnergy(Energy e, double kelvin) {
  return e.Valid() ? e.h - kelvin * e.s : kInf;
}

// Codes are 0..4, so a sum of 3 holds two bases (4 is never one of them).
inline bool Pairs(int x, int y) {
  return x + y == 3;
}

inline Energy TerminalAt(int x, int y) {
  return (x == 0 || x == 3) && Pairs(x, y) ? Energy{kTerminalAtH, kTerminalAtS} : Energy{0, 0};
}

inline Energy Table4(const double (&h)[4][4][4][4], const double (&s)[4][4][4][4], int a, int b,
                     int c, int d) {
  if (a > 3 || b > 3 || c > 3 || d > 3) return {};
  return {h[a][b][c][d], s[a][b][c][d]};
}
// 5'-ab-3'/3'-cd-5'.
inline Energy Stack(int a, int b, int c, int d) {
  return Table4(tables::kStackH, tables::kStackS, a, b, c, d);
}
inline Energy MismatchStack(int a, int b, int c, int d) {
  return Table4(tables::kMismatchStackH, tables::kMismatchStackS, a, b, c, d);
}
inline Energy TerminalMismatch(int a, int b, int c, int d) {
  return Table4(tables::kTerminalMismatchH, tables::kTerminalMismatchS, a, b, c, d);
}
inline Energy LoopMismatch(int a, int b, int c, int d) {
  return Table4(tables::kLoopMismatchH, tables::kLoopMismatchS, a, b, c, d);
}
inline Energy Dangle3(int a, int c, int b) {
  if (a > 3 || b > 3 || c > 3) return {};
  return {tables::kDangle3H[a][c][b], tables::kDangle3S[a][c][b]};
}
inline Energy Dangle5(int a, int c, int d) {
  if (a > 3 || c > 3 || d > 3) return {};
  return {tables::kDangle5H[a][c][d], tables::kDangle5S[a][c][d]};
}
inline Energy InternalLoop(int n) {
  return {tables::kInternalLoopH[n], tables::kInternalLoopS[n]};
}
inline Energy BulgeLoop(int n) {
  return {tables::kBulgeLoopH[n], tables::kBulgeLoopS[n]};
}

// The salt term of one stack: SantaLucia 1998 at the monovalent equivalent of
// von Ahsen et al. 2001, as for a duplex.
double SaltEntropyPerStack(const Conditions& conditions);

// How partial structures are compared: by free energy at `kelvin`, and helix
// ends by Tm (StructureRank::tm; `rc` the concentration term of that Tm) or by
// free energy too (StructureRank::dg). `salt` is the salt entropy a loop adds
// with its pair under StructureRank::dg (0 under tm, where the salt term is
// added once at the end, as the peer does).
struct Ranking {
  StructureRank rank = StructureRank::tm;
  double kelvin = kRankKelvin;
  double rc = 0;
  double salt = 0;
};
Ranking MakeRanking(StructureRank rank, const Conditions& conditions, double rc);

// The end of a helix at pair x.y: given the pair and the neighbours beyond
// it, x3 after x on x's strand (its 3' side) and y5 before y on y's strand
// (its 5' side), the best of a terminal mismatch, one or two dangling ends or
// a bare end, with the terminal A-T penalty. Base code 4 means no neighbour.
Energy HelixEnd(int x, int y, int x3, int y5, const Ranking& ranking);

// Energy of the loop between the outer pair (top ao, bottom bo) and the inner
// pair (ai, bi), where l1 top and l2 bottom bases are unpaired. The
// neighbours: ao1 after ao, bo1 after bo (towards the loop), ai1 before ai,
// bi1 before bi (towards the loop).
// Inline: the dimer search calls it in its innermost loop.
inline Energy Loop(int l1, int l2, int ao, int ao1, int bo, int bo1, int ai, int ai1, int bi,
                   int bi1) {
  const int n = l1 + l2;
  if (n > kMaxLoop) return {};
  if (n == 0) return Stack(ao, ai, bo, bi);
  if (l1 == 0 || l2 == 0) {
    const Energy loop = BulgeLoop(n);
    if (n == 1) return loop + Stack(ao, ai, bo, bi);
    return loop + TerminalAt(ao, bo) + TerminalAt(ai, bi);
  }
  if (l1 == 1 && l2 == 1) return MismatchStack(ao, ao1, bo, bo1) + MismatchStack(bi, bi1, ai, ai1);
  Energy e = InternalLoop(n) + LoopMismatch(ao, ao1, bo, bo1) + LoopMismatch(bi, bi1, ai, ai1);
  e.s += kAsymmetryS * std::abs(l1 - l2);
  return e;
}

// Codes of `bases` at 1..size, 4 at 0 and size+1.
void Codes(std::string_view bases, std::vector<int>& codes);
std::string Reversed(std::string_view s);

struct Back {
  short i = -1, j = -1;  // previous pair; -1: helix starts here
};

// A structure found, before its figures are worked out.
struct Result {
  Energy energy;                           // with the salt terms the search added
  std::vector<std::pair<int, int>> pairs;  // 1-based, in order
};

// The figures of `r` with `saltStacks` salt terms of `saltPerStack`, rc the
// concentration term of the Tm, at `kelvin`.
Structure Finish(const Result& r, double saltPerStack, int saltStacks, double rc, double kelvin);

}  // namespace velorn::thermo::structure
