// Secondary structures by thermodynamic alignment.
//
// Model: nearest-neighbour free energies of SantaLucia & Hicks (2004) Annu.
// Rev. Biophys. Biomol. Struct. 33:415 (stacks, mismatches, loops, special
// hairpin loops) with the dangling ends of Bommarito et al. (2000) Nucleic
// Acids Res. 28:1929. Search: the thermodynamic alignment of Bommarito as
// extended in Untergasser et al. (2012) Nucleic Acids Res. 40:e115: a dynamic
// programme over base pairs (Zuker-style for hairpins) whose choices follow
// primer3's ntthal, worked out by comparing with it: melting temperature
// where it ranks by Tm, free energy at 37 C where it ranks by that.
#include "core/thermo/structure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/thermo/structure_tables.h"
#include "core/units.h"

namespace velorn::thermo {

namespace {

using namespace tables;

// The hairpin and dimer model computes with R to five digits, as ntthal.
constexpr double kGasConstant = units::kGasConstantPrecise;
constexpr double kAbsoluteZero = -units::kZeroCelsius;
// Helix initiation, SantaLucia & Hicks 2004 Table 1 (cal/mol, cal/(K mol)).
constexpr double kInitH = 200.0;
constexpr double kInitS = -5.7;
// Terminal A-T pair penalty, SantaLucia & Hicks 2004 Table 1.
constexpr double kTerminalAtH = 2200.0;
constexpr double kTerminalAtS = 6.9;
// Internal loop asymmetry, 0.3 kcal/mol per unpaired base of difference at
// 37 C, entropic (SantaLucia & Hicks 2004 Table 4).
constexpr double kAsymmetryS = -300.0 / 310.15;
constexpr int kMinHairpinLoop = 3;
// Partial structures are ranked by their free energy at 37 C, whatever the
// temperature asked for (that only changes the reported dG), as the peer does;
// helix ends whose extra term would be unfavourable at 37 C are left bare.
constexpr double kRankKelvin = 310.15;
constexpr double kEndCheckKelvin = kRankKelvin;
constexpr int kN = 62;  // kMaxStructureLength + 2 (sentinels at both ends)

struct Energy {
  double h = kInf;  // cal/mol; infinite: not allowed
  double s = 0;     // cal/(K mol)
  bool valid() const { return std::isfinite(h) && std::isfinite(s); }
};
Energy operator+(Energy a, Energy b) {
  return {a.h + b.h, a.s + b.s};
}

int Code(char base) {
  switch (base) {
    case 'A':
      return 0;
    case 'C':
      return 1;
    case 'G':
      return 2;
    case 'T':
      return 3;
    default:
      return 4;
  }
}

bool Pairs(int x, int y) {
  return x < 4 && y < 4 && x + y == 3;
}

Energy TerminalAt(int x, int y) {
  return (x == 0 || x == 3) && Pairs(x, y) ? Energy{kTerminalAtH, kTerminalAtS} : Energy{0, 0};
}

Energy Table4(const double (&h)[4][4][4][4], const double (&s)[4][4][4][4], int a, int b, int c,
              int d) {
  if (a > 3 || b > 3 || c > 3 || d > 3) return {};
  return {h[a][b][c][d], s[a][b][c][d]};
}

Energy Stack(int a, int b, int c, int d) {
  return Table4(kStackH, kStackS, a, b, c, d);
}
Energy MismatchStack(int a, int b, int c, int d) {
  return Table4(kMismatchStackH, kMismatchStackS, a, b, c, d);
}
Energy TerminalMismatch(int a, int b, int c, int d) {
  return Table4(kTerminalMismatchH, kTerminalMismatchS, a, b, c, d);
}
Energy LoopMismatch(int a, int b, int c, int d) {
  return Table4(kLoopMismatchH, kLoopMismatchS, a, b, c, d);
}
Energy Dangle3(int a, int c, int b) {
  if (a > 3 || b > 3 || c > 3) return {};
  return {kDangle3H[a][c][b], kDangle3S[a][c][b]};
}
Energy Dangle5(int a, int c, int d) {
  if (a > 3 || c > 3 || d > 3) return {};
  return {kDangle5H[a][c][d], kDangle5S[a][c][d]};
}

// The salt term of one stack: SantaLucia 1998 at the monovalent equivalent of
// von Ahsen et al. 2001, as for a duplex.
double SaltEntropyPerStack(const Conditions& c) {
  return SantaLuciaSaltEntropy(2, MonovalentEquivalent(c));
}

// Rank of a partial structure: the lower its free energy at kRankKelvin,
// the higher.
double Rank(Energy e) {
  return e.valid() ? -(e.h - kRankKelvin * e.s) : -kInf;
}

// Melting temperature (K) of a helix end, to choose among its terms.
double EndTm(Energy e, double rc) {
  return (e.h + kInitH) / (e.s + kInitS + rc);
}

bool Better(Energy candidate, Energy current) {
  return candidate.valid() && Rank(candidate) > Rank(current);
}

// The end of a helix at pair x.y: x on the strand read 5'->3' away from the
// helix ... Given the pair (x over y) and the neighbours beyond it, x3 after x
// on x's strand (3' side) and y5 beyond y on y's strand (its 5' side), the best
// of a terminal mismatch, one or two dangling ends or a bare end, with the
// terminal A-T penalty. Base code 4 means no neighbour.
Energy HelixEnd(int x, int y, int x3, int y5, double rc) {
  const Energy at = TerminalAt(x, y);
  Energy best = at;
  auto consider = [&](Energy e) {
    if (!e.valid()) return;
    Energy total = e + at;
    if (total.h - kEndCheckKelvin * total.s >= 0) return;
    if (EndTm(total, rc) > EndTm(best, rc)) best = total;
  };
  // Inside a helix (the neighbours pair with each other) there is no end.
  if (Pairs(x3, y5)) return best;
  // With both neighbours present, a terminal mismatch or two dangling ends;
  // otherwise the one dangling end there is.
  if (x3 < 4 && y5 < 4) {
    consider(TerminalMismatch(x, x3, y, y5));
    consider(Dangle3(x, y, x3) + Dangle5(x, y, y5));
  } else if (x3 < 4) {
    consider(Dangle3(x, y, x3));
  } else if (y5 < 4) {
    consider(Dangle5(x, y, y5));
  }
  return best;
}

// Energy of the loop between the outer pair (top a_o, bottom b_o) and the
// inner pair (a_i, b_i), where l1 top and l2 bottom bases are unpaired. The
// neighbours: a_o1 after a_o, b_o1 after b_o (towards the loop), a_i1 before
// a_i, b_i1 before b_i (towards the loop).
Energy Loop(int l1, int l2, int ao, int ao1, int bo, int bo1, int ai, int ai1, int bi, int bi1) {
  const int n = l1 + l2;
  if (n > kMaxLoop) return {};
  if (n == 0) return Stack(ao, ai, bo, bi);
  if (l1 == 0 || l2 == 0) {
    const Energy loop{kBulgeLoopH[n], kBulgeLoopS[n]};
    if (n == 1) return loop + Stack(ao, ai, bo, bi);
    return loop + TerminalAt(ao, bo) + TerminalAt(ai, bi);
  }
  if (l1 == 1 && l2 == 1) return MismatchStack(ao, ao1, bo, bo1) + MismatchStack(bi, bi1, ai, ai1);
  Energy e = Energy{kInternalLoopH[n], kInternalLoopS[n]} + LoopMismatch(ao, ao1, bo, bo1) +
             LoopMismatch(bi, bi1, ai, ai1);
  e.s += kAsymmetryS * std::abs(l1 - l2);
  return e;
}

// Lowest free energy at kRankKelvin that a loop of l1 by l2 unpaired bases
// can have, whatever its bases: lets the search skip loops that cannot win.
struct LoopBounds {
  double dg[kMaxLoop + 1][kMaxLoop + 1];
  double row[kMaxLoop + 1];  // lowest over l2, for a given l1
  LoopBounds() {
    const auto g = [](double h, double s) {
      return std::isfinite(h) && std::isfinite(s) ? h - kRankKelvin * s : kInf;
    };
    double stack = kInf, mismatch = kInf, loopMismatch = kInf;
    for (int x = 0; x < 256; ++x) {
      const int a = x >> 6, b = (x >> 4) & 3, c = (x >> 2) & 3, d = x & 3;
      stack = std::min(stack, g(kStackH[a][b][c][d], kStackS[a][b][c][d]));
      mismatch = std::min(mismatch, g(kMismatchStackH[a][b][c][d], kMismatchStackS[a][b][c][d]));
      loopMismatch =
          std::min(loopMismatch, g(kLoopMismatchH[a][b][c][d], kLoopMismatchS[a][b][c][d]));
    }
    for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
      for (int l2 = 0; l1 + l2 <= kMaxLoop; ++l2) {
        const int n = l1 + l2;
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
    for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
      row[l1] = kInf;
      for (int l2 = 0; l1 + l2 <= kMaxLoop; ++l2) row[l1] = std::min(row[l1], dg[l1][l2]);
    }
  }
};
const LoopBounds kLoopBounds;

double FreeEnergy37(Energy e) {
  return e.valid() ? e.h - kRankKelvin * e.s : kInf;
}

struct Back {
  short i = -1, j = -1;  // previous pair; -1: helix starts here
};

struct Result {
  Energy energy;
  std::vector<std::pair<int, int>> pairs;  // 1-based, in order
};

Structure Finish(const Result& r, double saltPerStack, int saltStacks, double rc, double kelvin) {
  Structure out;
  out.found = true;
  const double ds = r.energy.s + saltPerStack * saltStacks;
  out.dh = r.energy.h / 1000.0;
  out.ds = ds;
  out.dg = (r.energy.h - kelvin * ds) / 1000.0;
  out.tm = r.energy.h / (ds + rc) + kAbsoluteZero;
  return out;
}

// ---- dimers ------------------------------------------------------------

struct DimerSearch {
  int n1 = 0, n2 = 0;
  std::array<int, kN> a{}, c{};  // a: first 5'->3'; c: second 3'->5'; 4 at both ends
  Energy d[kN][kN];
  Back back[kN][kN];
  double rc = 0, kelvin = 0;

  Energy LeftEnd(int i, int j) const { return HelixEnd(c[j], a[i], c[j - 1], a[i - 1], rc); }
  Energy RightEnd(int i, int j) const { return HelixEnd(a[i], c[j], a[i + 1], c[j + 1], rc); }

  double g[kN][kN];       // FreeEnergy37 of d
  short columns[kN][kN];  // per row, the j of valid cells, ascending
  int columnCount[kN];
  double rowLowest[kN];  // lowest g of the row so far

  void Fill() {
    for (int i = 1; i <= n1; ++i) {
      columnCount[i] = 0;
      rowLowest[i] = kInf;
      for (int j = 1; j <= n2; ++j) {
        d[i][j] = {};
        back[i][j] = {};
        g[i][j] = kInf;
        if (!Pairs(a[i], c[j])) continue;
        Energy best = LeftEnd(i, j);
        double bestG = FreeEnergy37(best);
        Back from{};
        // Earlier pairs in the order: nearest row first, within a row the
        // nearest column first (ties keep the first found).
        for (int ii = i - 1; ii >= 1 && i - ii - 1 <= kMaxLoop; --ii) {
          const int l1 = i - ii - 1;
          if (rowLowest[ii] + kLoopBounds.row[l1] > bestG) continue;
          const int lowest = j - 1 - (kMaxLoop - l1);
          for (int k = columnCount[ii] - 1; k >= 0; --k) {
            const int jj = columns[ii][k];
            if (jj > j - 1) continue;
            if (jj < lowest) break;
            const int l2 = j - jj - 1;
            if (g[ii][jj] + kLoopBounds.dg[l1][l2] > bestG) continue;
            const Energy e =
                Loop(l1, l2, a[ii], a[ii + 1], c[jj], c[jj + 1], a[i], a[i - 1], c[j], c[j - 1]);
            if (!e.valid()) continue;
            const Energy total = d[ii][jj] + e;
            if (Better(total, best)) {
              best = total;
              bestG = FreeEnergy37(best);
              from = {static_cast<short>(ii), static_cast<short>(jj)};
            }
          }
        }
        d[i][j] = best;
        back[i][j] = from;
        g[i][j] = bestG;
        if (best.valid()) {
          columns[i][columnCount[i]++] = static_cast<short>(j);
          rowLowest[i] = std::min(rowLowest[i], bestG);
        }
      }
    }
  }

  Result Best(DimerMode mode) const {
    Result r;
    double bestRank = -kInf;
    int bi = 0, bj = 0;
    for (int i = 1; i <= n1; ++i) {
      if (mode == DimerMode::end1 && i != n1) continue;
      for (int j = 1; j <= n2; ++j) {
        if (!d[i][j].valid()) continue;
        const Energy total = d[i][j] + RightEnd(i, j);
        if (mode == DimerMode::any && !(total.h < 0 && total.s < 0)) continue;
        const double rank = Rank(total);
        if (rank > bestRank) {
          bestRank = rank;
          bi = i;
          bj = j;
          r.energy = total;
        }
      }
    }
    // Anchored and no pair at the anchor: the peer then reports the pair of
    // the two first positions when they pair; follow it so the two agree.
    if (bi == 0 && mode == DimerMode::end1 && d[1][1].valid()) {
      bi = bj = 1;
      r.energy = d[1][1] + RightEnd(1, 1);
    }
    if (bi == 0) return r;
    r.energy.h += kInitH;
    r.energy.s += kInitS;
    for (int i = bi, j = bj; i > 0;) {
      r.pairs.emplace_back(i, j);
      const Back b = back[i][j];
      i = b.i;
      j = b.j;
    }
    std::reverse(r.pairs.begin(), r.pairs.end());
    return r;
  }
};

// Drawing of an alignment: top and bottom strands as columns. Each column
// holds a base (or blank) of each strand and whether the two are paired.
struct Column {
  char top = ' ', bottom = ' ';
  bool paired = false;
};

std::vector<std::string> DrawColumns(const std::vector<Column>& columns) {
  std::vector<std::string> lines(4);
  for (const Column& col : columns) {
    lines[0].push_back(col.paired ? ' ' : col.top);
    lines[1].push_back(col.paired ? col.top : ' ');
    lines[2].push_back(col.paired ? col.bottom : ' ');
    lines[3].push_back(col.paired ? ' ' : col.bottom);
  }
  return lines;
}

// Aligns two runs of unpaired bases side by side, right-aligned before the
// first pair, left-aligned elsewhere.
void AppendGap(std::vector<Column>& columns, std::string_view top, std::string_view bottom,
               bool rightAlign) {
  const std::size_t width = std::max(top.size(), bottom.size());
  for (std::size_t k = 0; k < width; ++k) {
    Column col;
    const std::size_t t = rightAlign ? k + top.size() : k + width;
    const std::size_t b = rightAlign ? k + bottom.size() : k + width;
    if (t >= width && t - width < top.size()) col.top = top[t - width];
    if (b >= width && b - width < bottom.size()) col.bottom = bottom[b - width];
    columns.push_back(col);
  }
}

std::string Reversed(std::string_view s) {
  return std::string(s.rbegin(), s.rend());
}

std::vector<std::string> DrawDimer(std::string_view first, std::string_view secondReversed,
                                   const std::vector<std::pair<int, int>>& pairs) {
  std::vector<Column> columns;
  const auto top = [&](int from, int to) { return first.substr(from - 1, to - from + 1); };
  const auto bottom = [&](int from, int to) {
    return secondReversed.substr(from - 1, to - from + 1);
  };
  AppendGap(columns, top(1, pairs.front().first - 1), bottom(1, pairs.front().second - 1), true);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto [i, j] = pairs[k];
    if (k > 0) {
      const auto [pi, pj] = pairs[k - 1];
      AppendGap(columns, top(pi + 1, i - 1), bottom(pj + 1, j - 1), false);
    }
    columns.push_back({first[i - 1], secondReversed[j - 1], true});
  }
  const auto [li, lj] = pairs.back();
  AppendGap(columns, top(li + 1, static_cast<int>(first.size())),
            bottom(lj + 1, static_cast<int>(secondReversed.size())), false);
  return DrawColumns(columns);
}

// ---- hairpins -----------------------------------------------------------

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
      for (; *bases; ++bases) k = k * 4 + Code(*bases);
      return k;
    };
    for (std::size_t k = 0; k < kTriloopCount; ++k)
      triloop[key(kTriloops[k].bases)] = static_cast<signed char>(k);
    for (std::size_t k = 0; k < kTetraloopCount; ++k)
      tetraloop[key(kTetraloops[k].bases)] = static_cast<signed char>(k);
  }
};
const SpecialLoopIndex kSpecialLoops;

// Tm (K) of a partial structure, unimolecular: how the peer ranks the inner
// choices of a hairpin pair. Both signs occur (a bulge next to a triloop can
// have positive dH and dS), and the ratio is taken as it is.
double UnimolecularTm(Energy e) {
  return e.h / e.s;
}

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
  // points around T, less 1e-6.
  double below[kPoints - 1][kMaxLoop + 1][kMaxLoop + 1];
  TmLoopBounds() {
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
              g[t] = loop + std::min({0.0, at, 2 * at});
              s = kBulgeLoopS[n] + 2 * kTerminalAtS;
            }
          } else if (l1 == 1 && l2 == 1) {
            g[t] = 2 * mismatch.dg[t];
            s = 2 * mismatch.s;
          } else {
            const double asymmetry = kAsymmetryS * std::abs(l1 - l2);
            g[t] = kInternalLoopH[n] - kelvin * (kInternalLoopS[n] + asymmetry) +
                   2 * loopMismatch.dg[t];
            s = kInternalLoopS[n] + asymmetry + 2 * loopMismatch.s;
          }
          if (!std::isfinite(g[t])) g[t] = kInf;
        }
        if (!std::isfinite(s)) s = kInf;
      }
    }
    for (int t = 0; t + 1 < kPoints; ++t) {
      for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
        for (int l2 = 0; l1 + l2 <= kMaxLoop; ++l2)
          below[t][l1][l2] = std::min(dg[l1][l2][t], dg[l1][l2][t + 1]) - 1e-6;
      }
    }
  }
  static bool OnGrid(double kelvin) { return kelvin >= 0 && kelvin < (kPoints - 1) * kStep; }
  static int Point(double kelvin) { return static_cast<int>(kelvin / kStep); }
};
const TmLoopBounds kTmLoopBounds;

struct HairpinSearch {
  int n = 0;
  std::array<int, kN> a{};  // 5'->3', 4 at both ends
  Energy v[kN][kN];         // best structure closed by pair i.j
  Back back[kN][kN];
  // A valid pair as the inner pair of a loop: its structure and the terms
  // it brings to any loop that it closes on the inside, taken once.
  struct Inner {
    Energy v;
    Energy mismatch;      // MismatchStack of a 1x1 loop
    Energy loopMismatch;  // LoopMismatch of a larger internal loop
    Energy terminalAt;    // of a bulge longer than one
    int j = 0;
  };
  Inner columns[kN][kN];  // per row, the valid cells, ascending j
  int columnCount[kN];
  short rows[kN][kN];  // per column, the i of valid cells
  int rowCount[kN];
  // Best exterior structure of bases 1..k, and how it was reached: the
  // prefix it extends (eFrom) and the stem eStem..eEnd it adds (eStem 0:
  // base k unpaired).
  Energy e[kN];
  int eFrom[kN]{}, eStem[kN]{}, eEnd[kN]{};
  double kelvin = 0;

  // Bases i.. i+length-1 as a number in base 4.
  int Key(int i, int length) const {
    int key = 0;
    for (int k = 0; k < length; ++k) key = key * 4 + a[i + k];
    return key;
  }

  Energy HairpinLoop(int i, int j) const {
    const int loop = j - i - 1;
    if (loop < kMinHairpinLoop) return {};
    // Loops longer than the table take its last entry, as the peer does.
    const int size = std::min(loop, kMaxLoop);
    Energy loopEnergy{kHairpinLoopH[size], kHairpinLoopS[size]};
    if (loop == 3) {
      loopEnergy = loopEnergy + TerminalAt(a[i], a[j]);
      const int k = kSpecialLoops.triloop[Key(i, 5)];
      if (k >= 0) loopEnergy = loopEnergy + Energy{kTriloops[k].h, kTriloops[k].s};
    } else {
      loopEnergy = loopEnergy + TerminalMismatch(a[i], a[i + 1], a[j], a[j - 1]);
      const int k = loop == 4 ? kSpecialLoops.tetraloop[Key(i, 6)] : -1;
      // The bonus as published (primer3 2.6.1 reads its entropies 1000
      // times too large, so that such a loop outranks any other and spoils
      // the pairs around it).
      if (k >= 0) loopEnergy = loopEnergy + Energy{kTetraloops[k].h, kTetraloops[k].s};
    }
    return loopEnergy;
  }

  // Each pair i.j closes either its hairpin loop or a stack, bulge or
  // internal loop on an inner pair. As the peer does, the inner choices are
  // ranked by their Tm and the best of them is then kept over the hairpin
  // loop only when its free energy at 37 C is lower. Both rules matter: a
  // bulge to a pair that closes a triloop can have positive dH and dS, win
  // among the inner choices by its meaningless ratio, and then lose to the
  // hairpin loop, so that the pair keeps a larger loop (GGGTTCAAACAACCC).
  void FillPairs() {
    for (int i = 1; i <= n; ++i) {
      columnCount[i] = 0;
      rowCount[i] = 0;
    }
    for (int span = kMinHairpinLoop + 1; span < n; ++span) {
      for (int i = 1; i + span <= n; ++i) {
        const int j = i + span;
        v[i][j] = {};
        back[i][j] = {};
        if (!Pairs(a[i], a[j])) continue;
        Energy inner;
        double innerTm = -kInf;
        bool haveInner = false;  // inner is valid
        int t = -1;              // grid interval of innerTm; -1: no bound applies
        Back from{};
        // Terms of the loops closed by i.j on the outside (see Loop).
        const Energy outerMismatch = MismatchStack(a[i], a[i + 1], a[j], a[j - 1]);
        const Energy outerLoopMismatch = LoopMismatch(a[i], a[i + 1], a[j], a[j - 1]);
        const Energy outerAt = TerminalAt(a[i], a[j]);
        // An inner pair ii.jj needs jj - ii > kMinHairpinLoop and jj < j.
        const int lastRow = std::min(j - kMinHairpinLoop - 2, i + 1 + kMaxLoop);
        for (int ii = i + 1; ii <= lastRow; ++ii) {
          const int l1 = ii - i - 1;
          if (columnCount[ii] == 0) continue;
          const int lowest = std::max(ii + kMinHairpinLoop + 1, j - 1 - (kMaxLoop - l1));
          for (int k = columnCount[ii] - 1; k >= 0; --k) {
            const Inner& cell = columns[ii][k];
            const int jj = cell.j;
            if (jj > j - 1) continue;
            if (jj < lowest) break;
            const int l2 = j - jj - 1;
            // Skip a loop that cannot beat the best so far (see TmLoopBounds).
            if (t >= 0 && cell.v.s + kTmLoopBounds.maxS[l1][l2] < 0 &&
                cell.v.h - innerTm * cell.v.s + kTmLoopBounds.below[t][l1][l2] > 0)
              continue;
            // Loop() with the terms of both pairs taken beforehand, added in
            // the same order so that every figure stays the same.
            const int size = l1 + l2;
            Energy loop;
            if (size == 0) {
              loop = Stack(a[i], a[ii], a[j], a[jj]);
            } else if (l1 == 0 || l2 == 0) {
              const Energy bulge{kBulgeLoopH[size], kBulgeLoopS[size]};
              loop = size == 1 ? bulge + Stack(a[i], a[ii], a[j], a[jj])
                               : bulge + outerAt + cell.terminalAt;
            } else if (l1 == 1 && l2 == 1) {
              loop = outerMismatch + cell.mismatch;
            } else {
              loop = Energy{kInternalLoopH[size], kInternalLoopS[size]} + outerLoopMismatch +
                     cell.loopMismatch;
              loop.s += kAsymmetryS * std::abs(l1 - l2);
            }
            if (!loop.valid()) continue;
            const Energy total = cell.v + loop;
            const double tm = UnimolecularTm(total);
            if (!haveInner || tm > innerTm) {
              haveInner = true;
              inner = total;
              innerTm = tm;
              t = innerTm > 0 && TmLoopBounds::OnGrid(innerTm) ? TmLoopBounds::Point(innerTm) : -1;
              from = {static_cast<short>(ii), static_cast<short>(jj)};
            }
          }
        }
        const Energy hairpin = HairpinLoop(i, j);
        // An inner choice unfavourable at every temperature (dH > 0 > dS)
        // also gives way to the hairpin loop, even when its free energy at
        // 37 C is the lower one (a mismatch before a triloop, AGACCGGTACAG).
        const bool neverStable = inner.h > 0 && inner.s < 0;
        if (!inner.valid() || (hairpin.valid() && (neverStable || Rank(hairpin) >= Rank(inner)))) {
          inner = hairpin;
          from = {};
        }
        v[i][j] = inner;
        back[i][j] = from;
        if (inner.valid()) {
          columns[i][columnCount[i]++] = {inner, MismatchStack(a[j], a[j + 1], a[i], a[i - 1]),
                                          LoopMismatch(a[j], a[j + 1], a[i], a[i - 1]),
                                          TerminalAt(a[i], a[j]), j};
          rows[j][rowCount[j]++] = static_cast<short>(i);
        }
      }
    }
  }

  // The exterior loop, 5' to 3': each prefix keeps its structure of highest
  // Tm, and a stem always extends the best structure of the bases before it
  // (the peer never drops an earlier stem to let a later one stand alone).
  // A stem's outer end is bare, or takes the unpaired base before it (5'
  // dangling end), after it (3' dangling end) or both (terminal mismatch); a
  // base dangles on one stem only. A structure that is not favourable at the
  // asked temperature, salt aside, is not taken (as the peer: that is its
  // "no structure" too).
  void FillExterior() {
    e[0] = {0, 0};
    for (int k = 1; k <= n; ++k) {
      e[k] = e[k - 1];
      eFrom[k] = k - 1;
      eStem[k] = 0;
      eEnd[k] = 0;
      const auto consider = [&](int m, int end, int prefix, Energy extra) {
        // m.end comes from rows[], which holds valid pairs only.
        if (!extra.valid()) return;
        const Energy candidate = e[prefix] + v[m][end] + extra + TerminalAt(a[end], a[m]);
        if (!(candidate.h < 0 && candidate.s < 0)) return;
        if (candidate.h - kelvin * candidate.s >= 0) return;
        const bool empty = e[k].h == 0 && e[k].s == 0;
        if (empty || UnimolecularTm(candidate) > UnimolecularTm(e[k])) {
          e[k] = candidate;
          eFrom[k] = prefix;
          eStem[k] = m;
          eEnd[k] = end;
        }
      };
      // Stems m..k: bare, or with a 5' dangling base m-1.
      for (int r = 0; r < rowCount[k]; ++r) {
        const int m = rows[k][r];
        consider(m, k, m - 1, {0, 0});
        if (m >= 2) consider(m, k, m - 2, Dangle5(a[k], a[m], a[m - 1]));
      }
      // Stems m..k-1 with base k dangling at the 3' end, or a terminal
      // mismatch of m-1 and k.
      for (int r = 0; k > 1 && r < rowCount[k - 1]; ++r) {
        const int m = rows[k - 1][r];
        consider(m, k - 1, m - 1, Dangle3(a[k - 1], a[m], a[k]));
        if (m >= 2) consider(m, k - 1, m - 2, TerminalMismatch(a[k - 1], a[k], a[m], a[m - 1]));
      }
    }
  }

  Result Best() const {
    Result r;
    if (e[n].h == 0 && e[n].s == 0) return r;
    r.energy = e[n];
    for (int k = n; k > 0; k = eFrom[k]) {
      if (eStem[k] == 0) continue;
      std::vector<std::pair<int, int>> stem;
      for (int i = eStem[k], j = eEnd[k]; i > 0;) {
        stem.emplace_back(i, j);
        const Back b = back[i][j];
        i = b.i;
        j = b.j;
      }
      r.pairs.insert(r.pairs.begin(), stem.begin(), stem.end());
    }
    return r;
  }
};

// One stem of a hairpin as columns: the bases from..to (1-based) with the
// stem's pairs outside in; bases before the stem on top, right-aligned, and
// bases after it, to `to`, below; the loop at the right.
void AppendHairpinStem(std::vector<Column>& columns, std::string_view s,
                       const std::vector<std::pair<int, int>>& stem, int from, int to) {
  const std::string rev = Reversed(s);
  const int n = static_cast<int>(s.size());
  const auto top = [&](int lo, int hi) { return s.substr(lo - 1, std::max(0, hi - lo + 1)); };
  // Bottom strand read from the 3' end: position p is rev[n - p].
  const auto bottom = [&](int hi, int lo) {
    return std::string_view(rev).substr(n - hi, std::max(0, hi - lo + 1));
  };
  AppendGap(columns, top(from, stem.front().first - 1), bottom(to, stem.front().second + 1), true);
  for (std::size_t k = 0; k < stem.size(); ++k) {
    const auto [i, j] = stem[k];
    if (k > 0) {
      const auto [pi, pj] = stem[k - 1];
      AppendGap(columns, top(pi + 1, i - 1), bottom(pj - 1, j + 1), false);
    }
    columns.push_back({s[i - 1], s[j - 1], true});
  }
  const auto [li, lj] = stem.back();
  const int loop = lj - li - 1;
  const int upper = (loop + 1) / 2;
  AppendGap(columns, top(li + 1, li + upper), bottom(lj - 1, li + upper + 1), false);
}

// Every stem the figures count, 5' to 3', each drawn as a hairpin of its own
// and separated by a blank column; the bases between two stems stand before
// the second, the 3' tail below the last.
std::vector<std::string> DrawHairpin(std::string_view s,
                                     const std::vector<std::pair<int, int>>& pairs) {
  std::vector<std::vector<std::pair<int, int>>> stems;
  for (const auto& p : pairs) {
    if (stems.empty() || p.first > stems.back().back().second) stems.emplace_back();
    stems.back().push_back(p);
  }
  std::vector<Column> columns;
  int from = 1;
  for (std::size_t k = 0; k < stems.size(); ++k) {
    if (k > 0) columns.push_back({});
    const bool last = k + 1 == stems.size();
    const int to = last ? static_cast<int>(s.size()) : stems[k].front().second;
    AppendHairpinStem(columns, s, stems[k], from, to);
    from = stems[k].front().second + 1;
  }
  return DrawColumns(columns);
}

std::string Bases(std::string_view bases, std::array<int, kN>& codes) {
  codes.fill(4);
  for (std::size_t k = 0; k < bases.size(); ++k) codes[k + 1] = Code(bases[k]);
  return std::string(bases);
}

}  // namespace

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

std::string StructureOneLine(const Structure& structure) {
  if (!structure.found || structure.drawing.size() != 4) return {};
  std::string top, bottom;
  const std::vector<std::string>& d = structure.drawing;
  for (std::size_t k = 0; k < d[0].size(); ++k) {
    const char t = d[1][k] != ' ' ? d[1][k] : d[0][k];
    const char b = d[2][k] != ' ' ? d[2][k] : d[3][k];
    const bool paired = d[1][k] != ' ';
    top.push_back(t == ' ' ? '.' : paired ? t : static_cast<char>(t - 'A' + 'a'));
    bottom.push_back(b == ' ' ? '.' : paired ? b : static_cast<char>(b - 'A' + 'a'));
  }
  return "5'-" + top + "-3' / 3'-" + bottom + "-5'";
}

Structure Dimer(std::string_view first, std::string_view second, const Conditions& conditions,
                DimerMode mode) {
  // Anchored at the second sequence's 3' end: the same search with the roles
  // swapped (the drawing then shows the second sequence on top, as the peer).
  if (mode == DimerMode::end2) return Dimer(second, first, conditions, DimerMode::end1);
  if (first.empty() || second.empty() || first.size() > kMaxStructureLength ||
      second.size() > kMaxStructureLength)
    return {};
  static thread_local DimerSearch search;
  search.n1 = static_cast<int>(first.size());
  search.n2 = static_cast<int>(second.size());
  Bases(first, search.a);
  const std::string secondReversed = Reversed(second);
  Bases(secondReversed, search.c);
  search.kelvin = conditions.temperature - kAbsoluteZero;
  // Two-state bimolecular term R ln(C/4), C the total strand concentration;
  // R ln(C) when the two strands are one self-complementary sequence
  // (SantaLucia 1998).
  bool selfComplementary = first == second;
  for (std::size_t k = 0; selfComplementary && k < first.size(); ++k)
    selfComplementary = Pairs(Code(first[k]), search.c[k + 1]);
  const double strands = conditions.dna * units::kNanomolar;
  search.rc = kGasConstant * std::log(selfComplementary ? strands : strands / 4.0);
  search.Fill();
  const Result r = search.Best(mode);
  if (r.pairs.empty()) return {};
  Structure out = Finish(r, SaltEntropyPerStack(conditions), static_cast<int>(r.pairs.size()) - 1,
                         search.rc, search.kelvin);
  out.drawing = DrawDimer(first, secondReversed, r.pairs);
  for (const auto& [i, j] : r.pairs) out.pairs.emplace_back(i, search.n2 + 1 - j);
  return out;
}

Structure Hairpin(std::string_view bases, const Conditions& conditions) {
  if (bases.empty() || bases.size() > kMaxStructureLength) return {};
  static thread_local HairpinSearch search;
  search.n = static_cast<int>(bases.size());
  Bases(bases, search.a);
  search.kelvin = conditions.temperature - kAbsoluteZero;
  search.FillPairs();
  search.FillExterior();
  const Result r = search.Best();
  if (r.pairs.empty()) return {};
  // The salt term counts the paired bases other than the last base of the
  // sequence, as the peer does.
  int paired = 0;
  for (const auto& [i, j] : r.pairs) paired += (i < search.n) + (j < search.n);
  Structure out = Finish(r, SaltEntropyPerStack(conditions), paired / 2 - 1, 0, search.kelvin);
  out.drawing = DrawHairpin(bases, r.pairs);
  out.pairs = r.pairs;
  return out;
}

}  // namespace velorn::thermo
