/*
 * Works out, from the energy tables alone, how favourable a loop or an outer helix end could be at
 * best, so that a search can drop candidates before working them out exactly. Each constructor
 * scans its tables once and keeps the lowest values, and the three accessors at the end hand out
 * one shared object each. A bound must never lie above a real energy, or a skip could change the
 * structure found. Terms are therefore either taken at their most favourable or left out where
 * they only cost.
 */
#include "core/thermo/structure_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velorn::thermo::structure {

using namespace tables;

LoopBounds::LoopBounds() {
  const auto g = [](double h, double s) {
    // Combinations that are not allowed become kInf, so they never lower a minimum.
    return std::isfinite(h) && std::isfinite(s) ? h - kRankKelvin * s : kInf;
  };
  double stack = kInf, mismatch = kInf, loopMismatch = kInf;
  for (int x = 0; x < 256; ++x) {
    // The counter's four base-4 digits are the base codes: x = 27 gives a, b, c, d = 0, 1, 2, 3.
    const int a = x >> 6, b = (x >> 4) & 3, c = (x >> 2) & 3, d = x & 3;
    stack = std::min(stack, g(kStackH[a][b][c][d], kStackS[a][b][c][d]));
    mismatch = std::min(mismatch, g(kMismatchStackH[a][b][c][d], kMismatchStackS[a][b][c][d]));
    loopMismatch =
        std::min(loopMismatch, g(kLoopMismatchH[a][b][c][d], kLoopMismatchS[a][b][c][d]));
  }
  for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
    for (int l2 = 0; l1 + l2 <= kMaxLoop; ++l2) {
      const int n = l1 + l2;
      // Sizes with l1 + l2 above kMaxLoop are never filled in, so callers must not read them.
      double& bound = dg[l1][l2];
      if (n == 0)
        bound = stack;
      else if (l1 == 0 || l2 == 0)
        bound = g(kBulgeLoopH[n], kBulgeLoopS[n]) + (n == 1 ? stack : 0.0);
      else if (l1 == 1 && l2 == 1)
        bound = 2 * mismatch;
      else
        bound = g(kInternalLoopH[n], kInternalLoopS[n]) + 2 * loopMismatch -
                kRankKelvin * kAsymmetryS * std::abs(l1 - l2);
      // Terminal A-T penalties are unfavourable, so leaving them out keeps
      // this a lower bound.
      bound = std::min(bound, kInf) - 1e-6;
    }
  }
  // DimerSearch::Fill uses this to drop a whole earlier row at once, under StructureRank::tm only,
  // as these bounds hold at kRankKelvin alone.
  for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
    row[l1] = kInf;
    for (int l2 = 0; l1 + l2 <= kMaxLoop; ++l2) row[l1] = std::min(row[l1], dg[l1][l2]);
  }
}

TmLoopBounds::TmLoopBounds() {
  // Lowest free energy at each grid point, per loop size.
  std::vector<std::array<std::array<double, kPoints>, kMaxLoop + 1>> dg(kMaxLoop + 1);
  // Lowest h - T s and highest s over the finite entries of a table.
  struct Range {
    double dg[kPoints];
    double s = -kInf;
  };
  const auto range = [](const double(&h)[4][4][4][4], const double(&es)[4][4][4][4]) {
    Range r;
    for (double& g : r.dg) g = kInf;
    for (int x = 0; x < 256; ++x) {
      const double hh = h[x >> 6][(x >> 4) & 3][(x >> 2) & 3][x & 3];
      const double ss = es[x >> 6][(x >> 4) & 3][(x >> 2) & 3][x & 3];
      if (!std::isfinite(hh) || !std::isfinite(ss)) continue;
      for (int t = 0; t < kPoints; ++t) r.dg[t] = std::min(r.dg[t], hh - t * kStep * ss);
      r.s = std::max(r.s, ss);
    }
    return r;
  };
  const Range stack = range(kStackH, kStackS);
  const Range mismatch = range(kMismatchStackH, kMismatchStackS);
  const Range loopMismatch = range(kLoopMismatchH, kLoopMismatchS);
  for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
    for (int l2 = 0; l1 + l2 <= kMaxLoop; ++l2) {
      const int n = l1 + l2;
      double* g = dg[l1][l2].data();
      double& s = maxS[l1][l2];
      for (int t = 0; t < kPoints; ++t) {
        const double kelvin = t * kStep;
        if (n == 0) {
          g[t] = stack.dg[t];
          s = stack.s;
        } else if (l1 == 0 || l2 == 0) {
          const double loop = kBulgeLoopH[n] - kelvin * kBulgeLoopS[n];
          if (n == 1) {
            g[t] = loop + stack.dg[t];
            s = kBulgeLoopS[n] + stack.s;
          } else {
            // Terminal A-T penalties on none, one or both pairs.
            const double at = kTerminalAtH - kelvin * kTerminalAtS;
            // The A-T term can change sign with temperature, so neither leaving it out nor
            // counting it twice is lowest everywhere.
            g[t] = loop + std::min({0.0, at, 2 * at});
            s = kBulgeLoopS[n] + 2 * kTerminalAtS;
          }
        } else if (l1 == 1 && l2 == 1) {
          g[t] = 2 * mismatch.dg[t];
          s = 2 * mismatch.s;
        } else {
          const double asymmetry = kAsymmetryS * std::abs(l1 - l2);
          g[t] =
              kInternalLoopH[n] - kelvin * (kInternalLoopS[n] + asymmetry) + 2 * loopMismatch.dg[t];
          s = kInternalLoopS[n] + asymmetry + 2 * loopMismatch.s;
        }
        // An infinite table entry times 0 K gives NaN, which would slip through later comparisons;
        // kInf marks the size as impossible instead.
        if (!std::isfinite(g[t])) g[t] = kInf;
      }
      // An infinite highest entropy never passes as negative, so it cannot justify a skip.
      if (!std::isfinite(s)) s = kInf;
    }
  }
  // At 310.15 K, Point gives 15 and the bound is the lower of the values at 300 and 320 K. This
  // also holds for long bulges: a minimum of linear functions is concave, so its lowest value is
  // still at an end.
  for (int t = 0; t + 1 < kPoints; ++t) {
    for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
      for (int l2 = 0; l1 + l2 <= kMaxLoop; ++l2)
        below[t][l1][l2] = std::min(dg[l1][l2][t], dg[l1][l2][t + 1]) - 1e-6;
    }
  }
  for (auto& l1Row : below[kNone])
    for (double& bound : l1Row) bound = -kInf;
}

// dg starts at 0, the bare end, so the bound is never positive.
ExteriorEndBound::ExteriorEndBound() {
  // A linear function's lowest value over an interval lies at an end.
  const auto add = [this](double h, double s) {
    if (std::isfinite(h) && std::isfinite(s))
      dg = std::min({dg, h - kLowest * s, h - kHighest * s});
  };
  for (int x = 0; x < 256; ++x)
    add(kTerminalMismatchH[x >> 6][(x >> 4) & 3][(x >> 2) & 3][x & 3],
        kTerminalMismatchS[x >> 6][(x >> 4) & 3][(x >> 2) & 3][x & 3]);
  for (int x = 0; x < 64; ++x) {
    add(kDangle3H[x >> 4][(x >> 2) & 3][x & 3], kDangle3S[x >> 4][(x >> 2) & 3][x & 3]);
    add(kDangle5H[x >> 4][(x >> 2) & 3][x & 3], kDangle5S[x >> 4][(x >> 2) & 3][x & 3]);
  }
  dg -= 1e-6;
}

// A local static is built once, on the first call, even when several threads arrive together, and
// is only read afterwards.
const ExteriorEndBound& HairpinExteriorEndBound() {
  static const ExteriorEndBound bound;
  return bound;
}

const LoopBounds& DimerLoopBounds() {
  static const LoopBounds bounds;
  return bounds;
}

const TmLoopBounds& HairpinLoopBounds() {
  static const TmLoopBounds bounds;
  return bounds;
}

}  // namespace velorn::thermo::structure
