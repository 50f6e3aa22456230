// Hairpins by thermodynamic alignment: a Zuker-style dynamic programme over
// the base pairs of one strand (Untergasser et al. 2012, Nucleic Acids Res.
// 40:e115) whose choices follow primer3's ntthal under StructureRank::tm.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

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

  Energy& V(int i, int j) { return v[i * stride + j]; }
  Back& BackAt(int i, int j) { return back[i * stride + j]; }

  void Prepare(std::string_view bases) {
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
    }
    columnCount.assign(stride, 0);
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

  void Keep(int i, int j, Energy best, Back from) {
    V(i, j) = best;
    BackAt(i, j) = from;
    if (best.Valid()) {
      const PairTerms& inner = terms->terms[PairTermTable::Index(a[j], a[j + 1], a[i], a[i - 1])];
      columns[i * stride + columnCount[i]++] = {best, inner.mismatch, inner.loopMismatch,
                                                PairAt(a[i]), j};
      const Energy at = PairAt(a[j]);
      rowsStemG[j * stride + rowCount[j]] = best.h - kelvin * best.s + (at.h - kelvin * at.s);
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
    ForEachPair([&](const int i, const int j) {
      // Most pairs of a short sequence span too few bases for any loop
      // inside them to pass the size limit: their scan needs no test of it.
      if (j - i - 2 - (kMinHairpinLoop + 1) <= kMaxLoop)
        PairByTm<true>(i, j, bounds);
      else
        PairByTm<false>(i, j, bounds);
    });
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
          t = innerTm > 0 && TmLoopBounds::OnGrid(innerTm) ? TmLoopBounds::Point(innerTm)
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
    const int t = TmLoopBounds::OnGrid(kelvin) ? TmLoopBounds::Point(kelvin) : TmLoopBounds::kNone;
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
    Keep(i, j, best, from);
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
    const bool byTm = rank == StructureRank::tm;
    // Under tm a structure is taken only when its free energy at the asked
    // temperature is negative. Its stem's, its outer end's and its prefix's
    // add up to it, so a stem whose own free energy with the lowest of the
    // other two stays positive cannot be taken: such stems are passed over.
    // endFloor bounds the outer end's, prefixFloor every prefix's so far.
    const double endFloor =
        byTm && kelvin >= ExteriorEndBound::kLowest && kelvin <= ExteriorEndBound::kHighest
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
        if (byTm) {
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
        if (!byTm && prefix > 0 && !(e[prefix].h == 0 && e[prefix].s == 0)) take(m, end, 0, extra);
      };
      // Stems m..k: bare, or with a 5' dangling base m-1.
      // Stems are tried from the innermost m out (ties keep the first).
      for (int r = rowCount[k] - 1; r >= 0; --r) {
        if (hopeless(k * stride + r)) continue;
        const int m = rows[k * stride + r];
        consider(m, k, m - 1, {0, 0});
        if (m >= 2) consider(m, k, m - 2, Dangle5(a[k], a[m], a[m - 1]));
      }
      // Stems m..k-1 with base k dangling at the 3' end, or a terminal
      // mismatch of m-1 and k.
      for (int r = k > 1 ? rowCount[k - 1] - 1 : -1; r >= 0; --r) {
        if (hopeless((k - 1) * stride + r)) continue;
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
    for (int k = n; k > 0; k = eFrom[k]) {
      if (eStem[k] == 0) continue;
      std::vector<std::pair<int, int>> stem;
      for (int i = eStem[k], j = eEnd[k]; i > 0;) {
        stem.emplace_back(i, j);
        const Back b = BackAt(i, j);
        i = b.i;
        j = b.j;
      }
      r.pairs.insert(r.pairs.begin(), stem.begin(), stem.end());
    }
    return r;
  }
};

HairpinSearch& Workspace() {
  static thread_local std::unique_ptr<HairpinSearch> search;
  if (!search) search = std::make_unique<HairpinSearch>();
  return *search;
}

}  // namespace

Structure Hairpin(std::string_view bases, const Conditions& conditions, StructureRank rank) {
  if (bases.empty() || bases.size() > kMaxStructureLength) return {};
  HairpinSearch& search = Workspace();
  search.Prepare(bases);
  search.kelvin = conditions.temperature - kAbsoluteZero;
  const double saltPerStack = SaltEntropyPerStack(conditions);
  search.salt = rank == StructureRank::dg ? saltPerStack : 0;
  if (rank == StructureRank::tm)
    search.FillPairsByTm();
  else
    search.FillPairsByDg();
  search.FillExterior(rank);
  const Result r = search.Best();
  if (r.pairs.empty()) return {};
  // The salt term counts the paired bases other than the last base of the
  // sequence, as the peer does (under dg the search added it already).
  int paired = 0;
  for (const auto& [i, j] : r.pairs) paired += (i < search.n) + (j < search.n);
  Structure out =
      Finish(r, saltPerStack, rank == StructureRank::dg ? 0 : paired / 2 - 1, 0, search.kelvin);
  out.drawing = DrawHairpin(bases, r.pairs);
  out.pairs = r.pairs;
  out.start1 = r.pairs.front().first;
  out.end1 = r.pairs.back().first;
  for (const auto& [i, j] : r.pairs) {
    out.start1 = std::min(out.start1, i);
    out.end1 = std::max(out.end1, j);
  }
  return out;
}

}  // namespace velorn::thermo
