// Hairpins by thermodynamic alignment: a Zuker-style dynamic programme over
// the base pairs of one strand (Untergasser et al. 2012, Nucleic Acids Res.
// 40:e115) whose choices follow primer3's ntthal under StructureRank::tm.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "core/thermo/structure.h"
#include "core/thermo/structure_bounds.h"
#include "core/thermo/structure_drawing.h"
#include "core/thermo/structure_energy.h"

namespace velorn::thermo {

namespace {

using namespace structure;
using namespace tables;

// The special hairpin loops by their bases as a number in base 4 (closing
// pair included); -1 where the loop has no bonus.
struct SpecialLoopIndex {
  std::array<signed char, 1 << 10> triloop;
  std::array<signed char, 1 << 12> tetraloop;
  SpecialLoopIndex() {
    triloop.fill(-1);
    tetraloop.fill(-1);
    const auto key = [](const char* bases) {
      int k = 0;
      for (; *bases; ++bases) k = k * 4 + NnBaseIndex(*bases);
      return k;
    };
    for (std::size_t k = 0; k < kTriloopCount; ++k)
      triloop[key(kTriloops[k].bases)] = static_cast<signed char>(k);
    for (std::size_t k = 0; k < kTetraloopCount; ++k)
      tetraloop[key(kTetraloops[k].bases)] = static_cast<signed char>(k);
  }
};

const SpecialLoopIndex& SpecialLoops() {
  static const SpecialLoopIndex index;
  return index;
}

// The terms a loop takes from one of its closing pairs, x.y, and the bases
// beside it inside the loop (x1 after x, y1 before y), by the four codes
// (0..4) as one index: the values of MismatchStack, LoopMismatch and
// TerminalMismatch, looked up once a pair and without their range tests.
struct PairTerms {
  Energy mismatch, loopMismatch, terminalMismatch;
};
struct PairTermTable {
  std::array<PairTerms, 625> terms;
  PairTermTable() {
    for (int x = 0; x < 5; ++x)
      for (int x1 = 0; x1 < 5; ++x1)
        for (int y = 0; y < 5; ++y)
          for (int y1 = 0; y1 < 5; ++y1)
            terms[Index(x, x1, y, y1)] = {MismatchStack(x, x1, y, y1), LoopMismatch(x, x1, y, y1),
                                          TerminalMismatch(x, x1, y, y1)};
  }
  static int Index(int x, int x1, int y, int y1) { return ((x * 5 + x1) * 5 + y) * 5 + y1; }
};

// TerminalAt(x, y) of a pair that forms (x + y == 3), by x alone: the
// penalty where x is A or T.
constexpr Energy kAtPenalty{kTerminalAtH, kTerminalAtS};
constexpr Energy kNoPenalty{0, 0};
constexpr std::array<Energy, 4> kPairAt{kAtPenalty, kNoPenalty, kNoPenalty, kAtPenalty};
inline const Energy& PairAt(int x) {
  return kPairAt[x];
}

const PairTermTable& PairTermsByCodes() {
  static const PairTermTable table;
  return table;
}

// What lets the search leave most internal loops unvisited. A loop with at
// least one unpaired base on each side and more than one on one of them
// (l1, l2 >= 1, not 1x1) has no enthalpy of its own, so the free energy at T
// of an inner pair's structure v closed by such a loop is
//   (v + m) (T) + o (T) - T (s(l1 + l2) + asymmetry),
// m and o the loop-mismatch terms of the inner and the outer pair. With o at
// its lowest over every pair (oFloor) and the loop's entropy at its highest
// (kMaxEntropy, a 1x2 loop), that is at least
//   f(T) = (v + m) (T) + oFloor (T) + kMaxEntropyT,
// which rises with T wherever v + m has entropy below -(kMaxEntropy +
// highest o entropy). Then f above zero at a grid point T0 (with a margin far
// beyond rounding) shows that no such loop from that inner pair beats a best
// so far of Tm T >= T0: its free energy at T is positive and its entropy
// negative.
struct GenericLoopBound {
  static constexpr int kPoints = TmLoopBounds::kPoints;
  static constexpr double kStep = TmLoopBounds::kStep;
  // Live at every grid interval: no bound applies.
  static constexpr int kAlways = kPoints;
  double oFloor[kPoints];
  double highestO = -kInf;  // entropy
  double maxEntropy = -kInf;
  GenericLoopBound() {
    for (double& g : oFloor) g = kInf;
    for (int x = 0; x < 256; ++x) {
      const double h = kLoopMismatchH[x >> 6][(x >> 4) & 3][(x >> 2) & 3][x & 3];
      const double es = kLoopMismatchS[x >> 6][(x >> 4) & 3][(x >> 2) & 3][x & 3];
      if (!std::isfinite(h) || !std::isfinite(es)) continue;
      for (int t = 0; t < kPoints; ++t) oFloor[t] = std::min(oFloor[t], h - t * kStep * es);
      highestO = std::max(highestO, es);
    }
    for (int l1 = 1; l1 <= kMaxLoop; ++l1)
      for (int l2 = 1; l1 + l2 <= kMaxLoop; ++l2)
        if (l1 > 1 || l2 > 1)
          maxEntropy =
              std::max(maxEntropy, kInternalLoopS[l1 + l2] + kAsymmetryS * std::abs(l1 - l2));
    chordSlope = (oFloor[kChordTo] - oFloor[kChordFrom]) / ((kChordTo - kChordFrom) * kStep);
    chordAt0 = oFloor[kChordFrom] - kChordFrom * kStep * chordSlope;
  }
  // The first grid point from which no generic loop closed on the inner
  // structure c (its v + m) can beat a best so far: the pair is live below it.
  int From(Energy c) const {
    const double slope = c.s + maxEntropy;
    if (!(slope + highestO < -1e-6)) return kAlways;
    const auto above = [&](int t) { return c.h - t * kStep * slope + oFloor[t] > 1e-6; };
    // Start where f with oFloor's chord over kChordFrom..kChordTo (below
    // oFloor there) crosses zero, then walk to the first grid point above.
    const double root = (c.h + chordAt0) / (slope - chordSlope);
    int t = root > 0 ? static_cast<int>(std::min(root / kStep + 1, double{kPoints - 1})) : 0;
    if (above(t)) {
      while (t > 0 && above(t - 1)) --t;
      return t;
    }
    while (++t < kPoints)
      if (above(t)) return t;
    return kAlways;
  }
  // oFloor's chord from kChordFrom to kChordTo (grid points), as its value
  // at 0 K and its slope.
  static constexpr int kChordFrom = 5, kChordTo = 25;
  double chordSlope = 0, chordAt0 = 0;
};

const GenericLoopBound& GenericBound() {
  static const GenericLoopBound bound;
  return bound;
}

// Tm (K) of a partial structure, unimolecular: how the peer ranks the inner
// choices of a hairpin pair. Both signs occur (a bulge next to a triloop can
// have positive dH and dS), and the ratio is taken as it is.
double UnimolecularTm(Energy e) {
  return e.h / e.s;
}

struct HairpinSearch {
  int n = 0;
  int stride = 0;         // n + 2
  std::vector<int> a;     // 5'->3', 4 at both ends
  std::vector<Energy> v;  // best structure closed by pair i.j, at i * stride + j
  std::vector<Back> back;
  // A valid pair as the inner pair of a loop: its structure and the terms
  // it brings to any loop that it closes on the inside, taken once.
  struct Inner {
    Energy v;
    Energy mismatch;      // MismatchStack of a 1x1 loop
    Energy loopMismatch;  // LoopMismatch of a larger internal loop
    Energy terminalAt;    // of a bulge longer than one
    int j = 0;
  };
  std::vector<Inner> columns;  // per row, the valid cells, ascending j
  std::vector<int> columnCount;
  // Per cell i.j that can pair: where its Inner lies in columns, -1 when it
  // forms no structure.
  std::vector<int> cellAt;
  // Per row, the valid cells that can close a generic internal loop on the
  // inside (their loop mismatch term is allowed), with what such a loop
  // takes from them, added two columns late: while column j is filled a row
  // holds exactly those left of column j - 1. `from` is
  // GenericLoopBound::From of each.
  struct Generic {
    Energy v, loopMismatch;  // the cell's
    int j;
    int from;
  };
  std::vector<Generic> generic;
  std::vector<int> genericCount;
  // Bit ii of live[p - kLowPoint]: row ii holds a generic cell live while
  // the best so far lies at grid point p or above it (for p from kLowPoint
  // to kHighPoint; from the last on, the mask of kHighPoint, which holds
  // them all); anyGeneric: rows with any generic cell, for a best below
  // kLowPoint or none.
  static constexpr int kLowPoint = 10, kHighPoint = 16;  // 200 K, 320 K
  std::array<std::uint64_t, kHighPoint - kLowPoint + 1> live{};
  std::uint64_t anyGeneric = 0;
  std::uint64_t LiveRows(int point) const {
    return point < kLowPoint ? anyGeneric : live[std::min(point, kHighPoint) - kLowPoint];
  }
  const GenericLoopBound* genericBound = &GenericBound();
  std::vector<short> rows;  // per column, the i of valid cells, ascending
  // Beside rows: the free energy at the asked temperature of the cell's
  // structure with its terminal A-T term, as a stem of the exterior loop.
  std::vector<double> rowsStemG;
  std::vector<int> rowCount;
  // The positions of each base, ascending: a column's pairs are those of
  // its base's complement, and no other cell is visited.
  std::array<std::vector<short>, 4> positions;
  // Best exterior structure of bases 1..k, and how it was reached: the
  // prefix it extends (eFrom) and the stem eStem..eEnd it adds (eStem 0:
  // base k unpaired).
  std::vector<Energy> e;
  std::vector<int> eFrom, eStem, eEnd;
  double kelvin = 0;
  const PairTermTable* terms = &PairTermsByCodes();
  // StructureRank::dg: the salt entropy each pair after a stem's first adds.
  double salt = 0;
  // False: nothing is skipped and every pair takes its candidates in order
  // (the full scan that every skip must agree with).
  bool skip = true;

  Energy& V(int i, int j) { return v[i * stride + j]; }
  Back& BackAt(int i, int j) { return back[i * stride + j]; }

  // byTm: also the generic lists, which only the tm rank keeps.
  void Prepare(std::string_view bases, bool byTm) {
    n = static_cast<int>(bases.size());
    stride = n + 2;
    Codes(bases, a);
    const std::size_t cells = static_cast<std::size_t>(stride) * stride;
    // Grown to the longest input seen, never cleared: every cell read is
    // written first.
    if (v.size() < cells) {
      v.resize(cells);
      back.resize(cells);
      columns.resize(cells);
      rows.resize(cells);
      rowsStemG.resize(cells);
      cellAt.resize(cells);
      generic.resize(cells);
    }
    columnCount.assign(stride, 0);
    if (byTm) {
      genericCount.assign(stride, 0);
      live.fill(0);
      anyGeneric = 0;
    }
    rowCount.assign(stride, 0);
    e.assign(stride, {});
    eFrom.assign(stride, 0);
    eStem.assign(stride, 0);
    eEnd.assign(stride, 0);
    for (auto& list : positions) list.clear();
    for (int k = 1; k <= n; ++k)
      if (a[k] < 4) positions[a[k]].push_back(static_cast<short>(k));
  }

  // Calls pair(i, j) for every i.j that can pair and close a hairpin loop,
  // column by column and each column from its top, so that every inner pair
  // of i.j (ii > i, jj < j) has its structure and row ii holds exactly its
  // cells left of column j.
  template <class Pair>
  void ForEachPair(Pair&& pair) {
    for (int j = kMinHairpinLoop + 2; j <= n; ++j) {
      if (a[j] > 3) continue;
      for (const short i : positions[3 - a[j]]) {
        if (i + kMinHairpinLoop >= j) break;
        pair(i, j);
      }
    }
  }

  // Bases i.. i+length-1 as a number in base 4.
  int Key(int i, int length) const {
    int key = 0;
    for (int k = 0; k < length; ++k) key = key * 4 + a[i + k];
    return key;
  }

  // `outer`: the terms of i.j with the bases inside it.
  Energy HairpinLoop(int i, int j, const PairTerms& outer) const {
    const int loop = j - i - 1;
    if (loop < kMinHairpinLoop) return {};
    // Loops longer than the table take its last entry, as the peer does.
    const int size = std::min(loop, kMaxLoop);
    Energy loopEnergy{kHairpinLoopH[size], kHairpinLoopS[size]};
    if (loop == 3) {
      loopEnergy = loopEnergy + PairAt(a[i]);
      const int k = SpecialLoops().triloop[Key(i, 5)];
      if (k >= 0) loopEnergy = loopEnergy + Energy{kTriloops[k].h, kTriloops[k].s};
    } else {
      loopEnergy = loopEnergy + outer.terminalMismatch;
      // The bonus as published (primer3 2.6.1 reads its entropies 1000
      // times too large, so that such a loop outranks any other and spoils
      // the pairs around it).
      const int k = loop == 4 ? SpecialLoops().tetraloop[Key(i, 6)] : -1;
      if (k >= 0) loopEnergy = loopEnergy + Energy{kTetraloops[k].h, kTetraloops[k].s};
    }
    return loopEnergy;
  }

  // The loop closed by i.j on the outside and by the valid pair `cell` at
  // ii.jj on the inside: Loop() with the terms of both pairs taken
  // beforehand, added in the same order so that every figure stays the same.
  Energy LoopTo(int i, int j, int ii, int jj, const Inner& cell, const PairTerms& outer) const {
    const int l1 = ii - i - 1, l2 = j - jj - 1, size = l1 + l2;
    Energy loop;
    if (size == 0) {
      loop = Stack(a[i], a[ii], a[j], a[jj]);
    } else if (l1 == 0 || l2 == 0) {
      const Energy bulge = BulgeLoop(size);
      loop = size == 1 ? bulge + Stack(a[i], a[ii], a[j], a[jj])
                       : bulge + PairAt(a[i]) + cell.terminalAt;
    } else if (l1 == 1 && l2 == 1) {
      loop = outer.mismatch + cell.mismatch;
    } else {
      loop = InternalLoop(size) + outer.loopMismatch + cell.loopMismatch;
      loop.s += kAsymmetryS * std::abs(l1 - l2);
    }
    return loop;
  }

  // kByTm: also cellAt and rowsStemG, which only the tm rank reads.
  template <bool kByTm = true>
  void Keep(int i, int j, Energy best, Back from) {
    V(i, j) = best;
    BackAt(i, j) = from;
    if (kByTm) cellAt[i * stride + j] = -1;
    if (best.Valid()) {
      const PairTerms& inner = terms->terms[PairTermTable::Index(a[j], a[j + 1], a[i], a[i - 1])];
      if (kByTm) cellAt[i * stride + j] = i * stride + columnCount[i];
      columns[i * stride + columnCount[i]++] = {best, inner.mismatch, inner.loopMismatch,
                                                PairAt(a[i]), j};
      if (kByTm) {
        const Energy at = PairAt(a[j]);
        rowsStemG[j * stride + rowCount[j]] = best.h - kelvin * best.s + (at.h - kelvin * at.s);
      }
      rows[j * stride + rowCount[j]++] = static_cast<short>(i);
    }
  }

  // Each pair i.j closes either its hairpin loop or a stack, bulge or
  // internal loop on an inner pair. As the peer does, the inner choices are
  // ranked by their Tm and the best of them is then kept over the hairpin
  // loop only when its free energy at 37 C is lower. Both rules matter: a
  // bulge to a pair that closes a triloop can have positive dH and dS, win
  // among the inner choices by its meaningless ratio, and then lose to the
  // hairpin loop, so that the pair keeps a larger loop (GGGTTCAAACAACCC).
  void FillPairsByTm() {
    const TmLoopBounds& bounds = HairpinLoopBounds();
    if (!skip) {
      ForEachPair([&](const int i, const int j) {
        if (j - i - 2 - (kMinHairpinLoop + 1) <= kMaxLoop)
          PairByTm<true>(i, j, bounds);
        else
          PairByTm<false>(i, j, bounds);
      });
      return;
    }
    for (int j = kMinHairpinLoop + 2; j <= n; ++j) {
      AddGenericColumn(j - 2);
      if (a[j] > 3) continue;
      for (const short i : positions[3 - a[j]]) {
        if (i + kMinHairpinLoop >= j) break;
        // Most pairs of a short sequence span too few bases for any loop
        // inside them to pass the size limit: their scan needs no test of it.
        const bool fits = j - i - 2 - (kMinHairpinLoop + 1) <= kMaxLoop;
        if (fits ? PairByTmInOrderOfPromise<true>(i, j, bounds)
                 : PairByTmInOrderOfPromise<false>(i, j, bounds))
          continue;
        // A candidate of no Tm (0/0): only the scan in order ranks it as the
        // peer does.
        if (fits)
          PairByTm<true>(i, j, bounds);
        else
          PairByTm<false>(i, j, bounds);
      }
    }
  }

  // The cells of column c join their rows' generic lists and the live masks.
  void AddGenericColumn(int c) {
    if (c < 1) return;
    for (int r = 0; r < rowCount[c]; ++r) {
      const int ii = rows[c * stride + r];
      const int at = cellAt[ii * stride + c];
      const Inner& cell = columns[at];
      if (!cell.loopMismatch.Valid()) continue;
      const int from = genericBound->From(cell.v + cell.loopMismatch);
      generic[ii * stride + genericCount[ii]++] = {cell.v, cell.loopMismatch, c, from};
      const std::uint64_t bit = std::uint64_t{1} << ii;
      anyGeneric |= bit;
      for (int p = std::min(from - 1, int{kHighPoint}); p >= kLowPoint; --p)
        live[p - kLowPoint] |= bit;
    }
  }

  // The pair i.j as PairByTm ranks it, with the candidates taken in another
  // order: those most likely to win first (the stack, the 1x1 loop and the
  // one-base bulges, then longer bulges), then generic internal loops only
  // from rows that hold a cell live at the best Tm so far (GenericLoopBound).
  // Every candidate left out has a Tm below the best so far, and ties go to
  // the one PairByTm meets first (lower row, then outer column), so the
  // choice is the same; each loop is added up as LoopTo does. False, with
  // nothing kept, when a candidate's Tm is not a number: PairByTm must rank
  // it.
  template <bool kEveryLoopFits>
  bool PairByTmInOrderOfPromise(const int i, const int j, const TmLoopBounds& bounds) {
    const PairTerms& outer = terms->terms[PairTermTable::Index(a[i], a[i + 1], a[j], a[j - 1])];
    // Too short to hold an inner pair: the hairpin loop.
    if (j - i < kMinHairpinLoop + 3) {
      Keep(i, j, HairpinLoop(i, j, outer), {});
      return true;
    }
    Energy inner;
    double innerTm = -kInf;
    int t = TmLoopBounds::kNone;  // grid interval of innerTm
    int point = -1;               // grid point at or below innerTm, -1: none
    int bestKey = std::numeric_limits<int>::max();
    bool noNumber = false;
    // Candidates are offered with the order in which PairByTm meets ii.jj.
    const auto offer = [&](int ii, int jj, const Energy& total) {
      const double tm = UnimolecularTm(total);
      if (tm <= innerTm) {
        if (!(tm == innerTm && ii * 128 - jj < bestKey)) return;
      } else if (tm != tm) {
        noNumber = true;
        return;
      }
      {
        inner = total;
        innerTm = tm;
        bestKey = ii * 128 - jj;
        t = innerTm > 0 && TmLoopBounds::OnGrid(innerTm) ? TmLoopBounds::Point(innerTm)
                                                         : TmLoopBounds::kNone;
        point = !(innerTm > 0)                  ? -1
                : TmLoopBounds::OnGrid(innerTm) ? t
                                                : GenericLoopBound::kPoints - 1;
      }
    };
    // The structure of ii.jj when it forms one.
    const auto cellOf = [&](int ii, int jj) -> const Inner* {
      if (!Pairs(a[ii], a[jj]) || jj - ii - 1 < kMinHairpinLoop) return nullptr;
      const int at = cellAt[ii * stride + jj];
      return at < 0 ? nullptr : &columns[at];
    };
    // A loop of l1 by l2 that cannot beat the best so far (see PairByTm).
    const auto hopeless = [&](const Inner& cell, int l1, int l2) {
      return cell.v.h - innerTm * cell.v.s + bounds.below[t][l1][l2] > 0 &&
             cell.v.s + bounds.maxS[l1][l2] < 0;
    };
    // Stack(a[i], a[ii], a[j], a[jj]) of two pairs that form.
    const auto stack = [&](int ii, int jj) {
      return Energy{kStackH[a[i]][a[ii]][a[j]][a[jj]], kStackS[a[i]][a[ii]][a[j]][a[jj]]};
    };
    if (const Inner* c = cellOf(i + 1, j - 1)) offer(i + 1, j - 1, c->v + stack(i + 1, j - 1));
    if (const Inner* c = cellOf(i + 2, j - 2)) {
      const Energy loop = outer.mismatch + c->mismatch;
      if (loop.Valid()) offer(i + 2, j - 2, c->v + loop);
    }
    const Energy bulge1 = BulgeLoop(1);
    if (const Inner* c = cellOf(i + 1, j - 2))
      offer(i + 1, j - 2, c->v + (bulge1 + stack(i + 1, j - 2)));
    if (const Inner* c = cellOf(i + 2, j - 1))
      offer(i + 2, j - 1, c->v + (bulge1 + stack(i + 2, j - 1)));
    // Longer bulges: row i + 1 left of column j - 2, and column j - 1 below
    // row i + 2, within the loop size limit.
    const Energy outerAt = PairAt(a[i]);
    {
      const Inner* row = &columns[(i + 1) * stride];
      for (int k = columnCount[i + 1] - 1; k >= 0; --k) {
        const Inner& cell = row[k];
        const int l2 = j - cell.j - 1;
        if (l2 < 2) continue;
        if (!kEveryLoopFits && l2 > kMaxLoop) break;
        if (hopeless(cell, 0, l2)) continue;
        offer(i + 1, cell.j, cell.v + (BulgeLoop(l2) + outerAt + cell.terminalAt));
      }
      const int c = j - 1;
      for (int r = rowCount[c] - 1; r >= 0; --r) {
        const int ii = rows[c * stride + r];
        const int l1 = ii - i - 1;
        if (l1 < 2) break;
        if (!kEveryLoopFits && l1 > kMaxLoop) continue;
        const Inner& cell = columns[cellAt[ii * stride + c]];
        if (hopeless(cell, l1, 0)) continue;
        offer(ii, c, cell.v + (BulgeLoop(l1) + outerAt + cell.terminalAt));
      }
    }
    // Generic internal loops: none where the outer pair's loop mismatch is
    // not allowed.
    if (outer.loopMismatch.Valid()) {
      std::uint64_t candidates = LiveRows(point) & (~std::uint64_t{0} << (i + 2));
      if (!kEveryLoopFits && i + 1 + kMaxLoop < 63)
        candidates &= (std::uint64_t{2} << (i + 1 + kMaxLoop)) - 1;
      while (candidates) {
        const int ii = std::countr_zero(candidates);
        candidates &= candidates - 1;
        const int l1 = ii - i - 1;
        const Generic* list = &generic[ii * stride];
        for (int k = genericCount[ii] - 1; k >= 0; --k) {
          const Generic& cell = list[k];
          if (cell.from <= point) continue;
          const int jj = cell.j;
          const int l2 = j - jj - 1;
          if (!kEveryLoopFits && l1 + l2 > kMaxLoop) break;
          if (l1 == 1 && l2 == 1) continue;
          Energy loop = InternalLoop(l1 + l2) + outer.loopMismatch + cell.loopMismatch;
          loop.s += kAsymmetryS * std::abs(l1 - l2);
          const int before = point;
          offer(ii, jj, cell.v + loop);
          if (point != before) candidates &= LiveRows(point);
        }
      }
    }
    if (noNumber) return false;
    const Energy hairpin = HairpinLoop(i, j, outer);
    const bool neverStable = inner.h > 0 && inner.s < 0;
    Back from{};
    if (!inner.Valid() ||
        (hairpin.Valid() &&
         (neverStable || FreeEnergy(hairpin, kRankKelvin) <= FreeEnergy(inner, kRankKelvin)))) {
      inner = hairpin;
    } else {
      from = {static_cast<short>(bestKey / 128 + 1), static_cast<short>(128 - bestKey % 128)};
    }
    Keep(i, j, inner, from);
    return true;
  }

  template <bool kEveryLoopFits>
  void PairByTm(const int i, const int j, const TmLoopBounds& bounds) {
    Energy inner;
    double innerTm = -kInf;
    bool haveInner = false;       // inner is valid
    int t = TmLoopBounds::kNone;  // grid interval of innerTm
    Back from{};
    // Terms of the loops closed by i.j on the outside (see Loop).
    const PairTerms& outer = terms->terms[PairTermTable::Index(a[i], a[i + 1], a[j], a[j - 1])];
    // An inner pair ii.jj needs jj - ii > kMinHairpinLoop and jj < j.
    const int lastRow = std::min(j - kMinHairpinLoop - 2, i + 1 + kMaxLoop);
    for (int ii = i + 1; ii <= lastRow; ++ii) {
      const int l1 = ii - i - 1;
      // Cells of row ii lie at ii + kMinHairpinLoop + 1 or beyond, so
      // only the loop's size limits the scan.
      const int lowest = j - 1 - (kMaxLoop - l1);
      const Inner* row = &columns[ii * stride];
      const double* maxS = bounds.maxS[l1];
      const double* below = bounds.below[t][l1];
      // Cells of row ii up to column j - 1, from the outermost in.
      for (int k = columnCount[ii] - 1; k >= 0; --k) {
        const Inner& cell = row[k];
        const int jj = cell.j;
        if (!kEveryLoopFits && jj < lowest) break;
        const int l2 = j - jj - 1;
        // Skip a loop that cannot beat the best so far (see TmLoopBounds;
        // below is -kInf, never skipping, while no bound applies).
        if (cell.v.h - innerTm * cell.v.s + below[l2] > 0 && cell.v.s + maxS[l2] < 0) continue;
        const Energy loop = LoopTo(i, j, ii, jj, cell, outer);
        if (!loop.Valid()) continue;
        const Energy total = cell.v + loop;
        const double tm = UnimolecularTm(total);
        if (!haveInner || tm > innerTm) {
          haveInner = true;
          inner = total;
          innerTm = tm;
          t = skip && innerTm > 0 && TmLoopBounds::OnGrid(innerTm) ? TmLoopBounds::Point(innerTm)
                                                                   : TmLoopBounds::kNone;
          below = bounds.below[t][l1];
          from = {static_cast<short>(ii), static_cast<short>(jj)};
        }
      }
    }
    const Energy hairpin = HairpinLoop(i, j, outer);
    // An inner choice unfavourable at every temperature (dH > 0 > dS)
    // also gives way to the hairpin loop, even when its free energy at
    // 37 C is the lower one (a mismatch before a triloop, AGACCGGTACAG).
    const bool neverStable = inner.h > 0 && inner.s < 0;
    if (!inner.Valid() ||
        (hairpin.Valid() &&
         (neverStable || FreeEnergy(hairpin, kRankKelvin) <= FreeEnergy(inner, kRankKelvin)))) {
      inner = hairpin;
      from = {};
    }
    Keep(i, j, inner, from);
  }

  // StructureRank::dg: each pair keeps the loop of lowest free energy at the
  // asked temperature, salt term included.
  void FillPairsByDg() {
    const TmLoopBounds& bounds = HairpinLoopBounds();
    // The lowest free energy a loop can have at the asked temperature (the
    // grid interval around it; -kInf, never skipping, off the grid).
    const int t =
        skip && TmLoopBounds::OnGrid(kelvin) ? TmLoopBounds::Point(kelvin) : TmLoopBounds::kNone;
    ForEachPair([&](const int i, const int j) {
      if (j - i - 2 - (kMinHairpinLoop + 1) <= kMaxLoop)
        PairByDg<true>(i, j, bounds.below[t]);
      else
        PairByDg<false>(i, j, bounds.below[t]);
    });
  }

  template <bool kEveryLoopFits>
  void PairByDg(const int i, const int j, const double (&below)[kMaxLoop + 1][kMaxLoop + 1]) {
    const Energy saltTerm{0, salt};
    const double saltG = -kelvin * salt;
    const PairTerms& outer = terms->terms[PairTermTable::Index(a[i], a[i + 1], a[j], a[j - 1])];
    Energy best = HairpinLoop(i, j, outer);
    double bestG = FreeEnergy(best, kelvin);
    Back from{};
    const int lastRow = std::min(j - kMinHairpinLoop - 2, i + 1 + kMaxLoop);
    for (int ii = i + 1; ii <= lastRow; ++ii) {
      const int l1 = ii - i - 1;
      // Every cell of row ii lies at ii + kMinHairpinLoop + 1 or beyond.
      const int lowest = j - 1 - (kMaxLoop - l1);
      const Inner* row = &columns[ii * stride];
      const double* loopFloor = below[l1];
      // Cells of row ii up to column j - 1, from the outermost in.
      for (int k = columnCount[ii] - 1; k >= 0; --k) {
        const Inner& cell = row[k];
        const int jj = cell.j;
        if (!kEveryLoopFits && jj < lowest) break;
        // Skip a loop whose free energy cannot go below the best so far:
        // the cell's own, the lowest of any loop of its size (less 1e-6,
        // more than rounding can take off) and the salt term bound it.
        if (cell.v.h - kelvin * cell.v.s + loopFloor[j - jj - 1] + saltG >= bestG) continue;
        const Energy loop = LoopTo(i, j, ii, jj, cell, outer);
        if (!loop.Valid()) continue;
        const Energy total = cell.v + loop + saltTerm;
        const double g = FreeEnergy(total, kelvin);
        if (g < bestG) {
          best = total;
          bestG = g;
          from = {static_cast<short>(ii), static_cast<short>(jj)};
        }
      }
    }
    Keep<false>(i, j, best, from);
  }

  // The exterior loop, 5' to 3'. Under StructureRank::tm each prefix keeps
  // its structure of highest Tm, and a stem always extends the best
  // structure of the bases before it (the peer never drops an earlier stem to
  // let a later one stand alone); a structure that is not favourable at the
  // asked temperature, salt aside, is not taken (as the peer: that is its "no
  // structure" too). Under dg each prefix keeps its structure of lowest free
  // energy, salt included, and none that is not favourable. A stem's outer
  // end is bare, or takes the unpaired base before it (5' dangling end),
  // after it (3' dangling end) or both (terminal mismatch); a base dangles on
  // one stem only.
  void FillExterior(StructureRank rank) {
    if (rank == StructureRank::tm)
      FillExteriorBy<true>();
    else
      FillExteriorBy<false>();
  }

  template <bool kByTm>
  void FillExteriorBy() {
    // Under tm a structure is taken only when its free energy at the asked
    // temperature is negative. Its stem's, its outer end's and its prefix's
    // add up to it, so a stem whose own free energy with the lowest of the
    // other two stays positive cannot be taken: such stems are passed over.
    // endFloor bounds the outer end's, prefixFloor every prefix's so far.
    const double endFloor =
        skip && kByTm && kelvin >= ExteriorEndBound::kLowest && kelvin <= ExteriorEndBound::kHighest
            ? HairpinExteriorEndBound().dg
            : -kInf;
    double prefixFloor = 0;
    // The stem rows[at]: its free energy was taken when it was kept.
    const auto hopeless = [&](int at) { return rowsStemG[at] + endFloor + prefixFloor > 0; };
    e[0] = {0, 0};
    for (int k = 1; k <= n; ++k) {
      prefixFloor = std::min(prefixFloor, e[k - 1].h - kelvin * e[k - 1].s);
      e[k] = e[k - 1];
      eFrom[k] = k - 1;
      eStem[k] = 0;
      eEnd[k] = 0;
      const auto take = [&](int m, int end, int prefix, Energy extra) {
        Energy candidate = e[prefix] + V(m, end) + extra + PairAt(a[end]);
        if (kByTm) {
          if (!(candidate.h < 0 && candidate.s < 0)) return;
          if (candidate.h - kelvin * candidate.s >= 0) return;
          const bool empty = e[k].h == 0 && e[k].s == 0;
          if (!empty && !(UnimolecularTm(candidate) > UnimolecularTm(e[k]))) return;
        } else {
          // One salt term joins the stem to the structure before it (none
          // for the first stem), and one less where the stem ends at the 3'
          // base (the count Finish makes).
          const bool firstStem = e[prefix].h == 0 && e[prefix].s == 0;
          candidate.s += salt * ((firstStem ? 0 : 1) - (end == n ? 1 : 0));
          if (!(FreeEnergy(candidate, kelvin) < std::min(0.0, FreeEnergy(e[k], kelvin)))) return;
        }
        e[k] = candidate;
        eFrom[k] = prefix;
        eStem[k] = m;
        eEnd[k] = end;
      };
      const auto consider = [&](int m, int end, int prefix, Energy extra) {
        // m.end comes from rows, which holds valid pairs only.
        if (!extra.Valid()) return;
        take(m, end, prefix, extra);
        // Under dg the stem may also stand alone: joining it to the bases
        // before costs a salt term.
        if (!kByTm && prefix > 0 && !(e[prefix].h == 0 && e[prefix].s == 0)) take(m, end, 0, extra);
      };
      // Stems m..k: bare, or with a 5' dangling base m-1.
      // Stems are tried from the innermost m out (ties keep the first).
      for (int r = rowCount[k] - 1; r >= 0; --r) {
        if (kByTm && hopeless(k * stride + r)) continue;
        const int m = rows[k * stride + r];
        consider(m, k, m - 1, {0, 0});
        if (m >= 2) consider(m, k, m - 2, Dangle5(a[k], a[m], a[m - 1]));
      }
      // Stems m..k-1 with base k dangling at the 3' end, or a terminal
      // mismatch of m-1 and k.
      for (int r = k > 1 ? rowCount[k - 1] - 1 : -1; r >= 0; --r) {
        if (kByTm && hopeless((k - 1) * stride + r)) continue;
        const int m = rows[(k - 1) * stride + r];
        consider(m, k - 1, m - 1, Dangle3(a[k - 1], a[m], a[k]));
        if (m >= 2) consider(m, k - 1, m - 2, TerminalMismatch(a[k - 1], a[k], a[m], a[m - 1]));
      }
    }
  }

  Result Best() {
    Result r;
    if (e[n].h == 0 && e[n].s == 0) return r;
    r.energy = e[n];
    // The stems 3' to 5', then each one's pairs outside in, 5' to 3'.
    std::array<int, kMaxStructureLength + 1> stems;
    r.pairs.reserve(static_cast<std::size_t>(n / 2));
    int count = 0;
    for (int k = n; k > 0; k = eFrom[k])
      if (eStem[k] != 0) stems[count++] = k;
    while (count > 0) {
      const int k = stems[--count];
      for (int i = eStem[k], j = eEnd[k]; i > 0;) {
        r.pairs.emplace_back(i, j);
        const Back b = BackAt(i, j);
        i = b.i;
        j = b.j;
      }
    }
    return r;
  }
};

HairpinSearch& Workspace() {
  static thread_local std::unique_ptr<HairpinSearch> search;
  if (!search) search = std::make_unique<HairpinSearch>();
  return *search;
}

Structure Search(std::string_view bases, const Conditions& conditions, StructureRank rank,
                 bool skip) {
  if (bases.empty() || bases.size() > kMaxStructureLength) return {};
  HairpinSearch& search = Workspace();
  search.Prepare(bases, rank == StructureRank::tm);
  search.skip = skip;
  search.kelvin = conditions.temperature - kAbsoluteZero;
  const double saltPerStack = SaltEntropyPerStack(conditions);
  search.salt = rank == StructureRank::dg ? saltPerStack : 0;
  if (rank == StructureRank::tm)
    search.FillPairsByTm();
  else
    search.FillPairsByDg();
  search.FillExterior(rank);
  Result r = search.Best();
  if (r.pairs.empty()) return {};
  // The salt term counts the paired bases other than the last base of the
  // sequence, as the peer does (under dg the search added it already).
  int paired = 0;
  for (const auto& [i, j] : r.pairs) paired += (i < search.n) + (j < search.n);
  Structure out =
      Finish(r, saltPerStack, rank == StructureRank::dg ? 0 : paired / 2 - 1, 0, search.kelvin);
  out.drawing = DrawHairpin(bases, r.pairs);
  out.start1 = r.pairs.front().first;
  out.end1 = r.pairs.back().first;
  for (const auto& [i, j] : r.pairs) {
    out.start1 = std::min(out.start1, i);
    out.end1 = std::max(out.end1, j);
  }
  out.pairs = std::move(r.pairs);
  return out;
}

}  // namespace

Structure Hairpin(std::string_view bases, const Conditions& conditions, StructureRank rank) {
  return Search(bases, conditions, rank, true);
}

namespace structure {

Structure HairpinByFullScan(std::string_view bases, const Conditions& conditions,
                            StructureRank rank) {
  return Search(bases, conditions, rank, false);
}

}  // namespace structure

}  // namespace velorn::thermo
