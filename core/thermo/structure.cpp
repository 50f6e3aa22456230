// Secondary structures by thermodynamic alignment.
//
// Model: nearest-neighbour free energies of SantaLucia & Hicks (2004) Annu.
// Rev. Biophys. Biomol. Struct. 33:415 (stacks, mismatches, loops, special
// hairpin loops) with the dangling ends of Bommarito et al. (2000) Nucleic
// Acids Res. 28:1929. Search: the thermodynamic alignment of Bommarito as
// extended in Untergasser et al. (2012) Nucleic Acids Res. 40:e115: a dynamic
// programme over base pairs (Zuker-style for hairpins) that keeps, for every
// pair, the partial structure of highest melting temperature rather than of
// lowest free energy, so that the answer is the structure that melts last.
#include "core/thermo/structure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/thermo/structure_tables.h"

namespace velorn::thermo {

namespace {

using namespace tables;

constexpr double kGasConstant = 1.9872;  // cal/(K mol)
constexpr double kAbsoluteZero = -273.15;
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

double SaltEntropyPerStack(const Conditions& c) {
  // von Ahsen et al. 2001 monovalent equivalent; SantaLucia 1998 entropy term.
  const double mv = c.monovalent + 120.0 * std::sqrt(std::max(0.0, c.divalent - c.dntp));
  return 0.368 * std::log(mv / 1000.0);
}

// Melting temperature (K) used to rank partial structures.
double gKelvin = 310.15;
bool gByDg = true;
int gEndRule = 1;
double RankTm(Energy e, double rc) {
  if (!e.valid()) return -kInf;
  if (gByDg) return -(e.h - gKelvin * e.s);
  return (e.h + kInitH) / (e.s + kInitS + rc);
}

double EndTm(Energy e, double rc) {
  return (e.h + kInitH) / (e.s + kInitS + rc);
}

bool Better(Energy candidate, Energy current, double rc) {
  return candidate.valid() && RankTm(candidate, rc) > RankTm(current, rc);
}

// The end of a helix at pair x.y: x on the strand read 5'->3' away from the
// helix ... Given the pair (x over y) and the neighbours beyond it, x3 after x
// on x's strand (3' side) and y5 beyond y on y's strand (its 5' side), the best
// of a terminal mismatch, one or two dangling ends or a bare end, with the
// terminal A-T penalty. Base code 4 means no neighbour.
Energy HelixEnd(int x, int y, int x3, int y5, double rc, double kelvin) {
  const Energy at = TerminalAt(x, y);
  Energy best = at;
  auto consider = [&](Energy e) {
    if (!e.valid()) return;
    Energy total = e + at;
    if (total.h - kelvin * total.s >= 0) return;
    if (EndTm(total, rc) > EndTm(best, rc)) best = total;
  };
  if (gEndRule == 1 && Pairs(x3, y5)) return best;
  if (x3 < 4 && y5 < 4) consider(TerminalMismatch(x, x3, y, y5));
  if (x3 < 4 && y5 < 4) consider(Dangle3(x, y, x3) + Dangle5(x, y, y5));
  if (x3 < 4) consider(Dangle3(x, y, x3));
  if (y5 < 4) consider(Dangle5(x, y, y5));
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

  Energy LeftEnd(int i, int j) const {
    return HelixEnd(c[j], a[i], c[j - 1], a[i - 1], rc, kelvin);
  }
  Energy RightEnd(int i, int j) const {
    return HelixEnd(a[i], c[j], a[i + 1], c[j + 1], rc, kelvin);
  }

  void Fill() {
    for (int i = 1; i <= n1; ++i) {
      for (int j = 1; j <= n2; ++j) {
        d[i][j] = {};
        back[i][j] = {};
        if (!Pairs(a[i], c[j])) continue;
        Energy best = LeftEnd(i, j);
        Back from{};
        for (int ii = i - 1; ii >= 1 && i - ii - 1 <= kMaxLoop; --ii) {
          const int l1 = i - ii - 1;
          for (int jj = j - 1; jj >= 1 && l1 + j - jj - 1 <= kMaxLoop; --jj) {
            if (!d[ii][jj].valid()) continue;
            const int l2 = j - jj - 1;
            const Energy e =
                Loop(l1, l2, a[ii], a[ii + 1], c[jj], c[jj + 1], a[i], a[i - 1], c[j], c[j - 1]);
            if (!e.valid()) continue;
            const Energy total = d[ii][jj] + e;
            if (Better(total, best, rc)) {
              best = total;
              from = {static_cast<short>(ii), static_cast<short>(jj)};
            }
          }
        }
        d[i][j] = best;
        back[i][j] = from;
        if (std::getenv("SDEBUG"))
          std::fprintf(stderr, "fill %d %d: %.0f/%.2f from %d,%d\n", i, j, best.h, best.s, from.i,
                       from.j);
      }
    }
  }

  Result Best(DimerMode mode) const {
    Result r;
    double bestTm = -kInf;
    int bi = 0, bj = 0;
    for (int i = 1; i <= n1; ++i) {
      if (mode == DimerMode::end1 && i != n1) continue;
      for (int j = 1; j <= n2; ++j) {
        if (!d[i][j].valid()) continue;
        const Energy total = d[i][j] + RightEnd(i, j);
        if (!(total.h < 0 && total.s < 0)) continue;
        const double t = -(total.h - kelvin * total.s);
        if (std::getenv("SDEBUG"))
          std::fprintf(stderr, "cell %d %d: d=%.0f/%.2f right=%.0f/%.2f back=%d,%d dg=%.1f\n", i, j,
                       d[i][j].h, d[i][j].s, RightEnd(i, j).h, RightEnd(i, j).s, back[i][j].i,
                       back[i][j].j, -t);
        if (t > bestTm) {
          bestTm = t;
          bi = i;
          bj = j;
          r.energy = total;
        }
      }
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

struct HairpinSearch {
  int n = 0;
  std::array<int, kN> a{};  // 5'->3', 4 at both ends
  std::string_view bases;
  Energy v[kN][kN];  // best structure closed by pair i.j
  Back back[kN][kN];
  Energy e[kN];  // best exterior structure of bases 1..k
  int eFrom[kN]{}, eStem[kN]{};
  double rc = 0, kelvin = 0;

  Energy HairpinLoop(int i, int j) const {
    const int loop = j - i - 1;
    if (loop < kMinHairpinLoop || loop > kMaxLoop) return {};
    Energy loopEnergy{kHairpinLoopH[loop], kHairpinLoopS[loop]};
    if (loop == 3) {
      loopEnergy = loopEnergy + TerminalAt(a[i], a[j]);
      const std::string_view key = bases.substr(i - 1, 5);
      for (std::size_t k = 0; k < kTriloopCount; ++k)
        if (key == kTriloops[k].bases)
          loopEnergy = loopEnergy + Energy{kTriloops[k].h, kTriloops[k].s};
    } else {
      loopEnergy = loopEnergy + TerminalMismatch(a[i], a[i + 1], a[j], a[j - 1]);
      if (loop == 4) {
        const std::string_view key = bases.substr(i - 1, 6);
        for (std::size_t k = 0; k < kTetraloopCount; ++k)
          if (key == kTetraloops[k].bases)
            loopEnergy = loopEnergy + Energy{kTetraloops[k].h, kTetraloops[k].s};
      }
    }
    return loopEnergy;
  }

  void Fill() {
    for (int span = kMinHairpinLoop + 1; span < n; ++span) {
      for (int i = 1; i + span <= n; ++i) {
        const int j = i + span;
        v[i][j] = {};
        back[i][j] = {};
        if (!Pairs(a[i], a[j])) continue;
        Energy best = HairpinLoop(i, j);
        Back from{};
        for (int ii = i + 1; ii < j && ii - i - 1 <= kMaxLoop; ++ii) {
          const int l1 = ii - i - 1;
          for (int jj = j - 1; jj > ii + kMinHairpinLoop && l1 + j - jj - 1 <= kMaxLoop; --jj) {
            if (!v[ii][jj].valid()) continue;
            const int l2 = j - jj - 1;
            const Energy loop =
                Loop(l1, l2, a[i], a[i + 1], a[j], a[j - 1], a[ii], a[ii - 1], a[jj], a[jj + 1]);
            if (!loop.valid()) continue;
            const Energy total = v[ii][jj] + loop;
            if (Better(total, best, rc)) {
              best = total;
              from = {static_cast<short>(ii), static_cast<short>(jj)};
            }
          }
        }
        v[i][j] = best;
        back[i][j] = from;
      }
    }
    e[0] = {0, 0};
    for (int k = 1; k <= n; ++k) {
      e[k] = e[k - 1];
      eFrom[k] = k - 1;
      eStem[k] = 0;
      for (int m = 1; m + kMinHairpinLoop + 1 <= k; ++m) {
        if (!v[m][k].valid()) continue;
        const Energy stem = v[m][k] + HelixEnd(a[k], a[m], a[k + 1], a[m - 1], rc, kelvin);
        Energy withPrefix = e[m - 1] + stem;
        const bool prefixEmpty = e[m - 1].h == 0 && e[m - 1].s == 0;
        Energy candidate =
            prefixEmpty || RankTm(stem, rc) > RankTm(withPrefix, rc) ? stem : withPrefix;
        if (!(candidate.h < 0 && candidate.s < 0)) continue;
        const bool current = e[k].h == 0 && e[k].s == 0;
        if (current || RankTm(candidate, rc) > RankTm(e[k], rc)) {
          e[k] = candidate;
          eFrom[k] = candidate.h == stem.h && candidate.s == stem.s ? -m : m - 1;
          eStem[k] = m;
        }
      }
    }
  }

  Result Best() const {
    Result r;
    if (e[n].h == 0 && e[n].s == 0) return r;
    r.energy = e[n];
    for (int k = n; k > 0;) {
      if (eStem[k] == 0) {
        --k;
        continue;
      }
      const int m = eStem[k];
      std::vector<std::pair<int, int>> stem;
      for (int i = m, j = k; i > 0;) {
        stem.emplace_back(i, j);
        const Back b = back[i][j];
        i = b.i;
        j = b.j;
      }
      r.pairs.insert(r.pairs.begin(), stem.begin(), stem.end());
      if (eFrom[k] < 0) break;
      k = eFrom[k];
    }
    return r;
  }
};

std::vector<std::string> DrawHairpin(std::string_view s,
                                     const std::vector<std::pair<int, int>>& pairs) {
  // Pairs of the outermost stem, outside in; further stems are drawn as
  // unpaired bases of the tails.
  std::vector<std::pair<int, int>> stem;
  for (const auto& p : pairs) {
    if (!stem.empty() && (p.first < stem.back().first || p.second > stem.back().second)) continue;
    if (!stem.empty() && p.first > stem.back().second) continue;
    stem.push_back(p);
  }
  const std::string rev = Reversed(s);
  const int n = static_cast<int>(s.size());
  const auto top = [&](int from, int to) { return s.substr(from - 1, std::max(0, to - from + 1)); };
  // Bottom strand read from the 3' end: position p is rev[n - p].
  const auto bottom = [&](int hi, int lo) {
    return std::string_view(rev).substr(n - hi, std::max(0, hi - lo + 1));
  };
  std::vector<Column> columns;
  AppendGap(columns, top(1, stem.front().first - 1), bottom(n, stem.front().second + 1), true);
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
  if (mode == DimerMode::end2) return Dimer(second, first, conditions, DimerMode::end1);
  static thread_local DimerSearch search;
  search.n1 = static_cast<int>(first.size());
  search.n2 = static_cast<int>(second.size());
  Bases(first, search.a);
  const std::string secondReversed = Reversed(second);
  Bases(secondReversed, search.c);
  search.kelvin = conditions.temperature - kAbsoluteZero;
  gKelvin = search.kelvin;
  const bool symmetric = first == std::string_view(secondReversed) && false;
  const double strands = conditions.dna * 1e-9;
  search.rc = kGasConstant * std::log(symmetric ? strands : strands / 4.0);
  search.Fill();
  const Result r = search.Best(mode);
  if (r.pairs.empty()) return {};
  Structure out = Finish(r, SaltEntropyPerStack(conditions), static_cast<int>(r.pairs.size()) - 1,
                         search.rc, search.kelvin);
  out.drawing = DrawDimer(first, secondReversed, r.pairs);
  return out;
}

Structure Hairpin(std::string_view bases, const Conditions& conditions) {
  static thread_local HairpinSearch search;
  search.n = static_cast<int>(bases.size());
  Bases(bases, search.a);
  search.bases = bases;
  search.kelvin = conditions.temperature - kAbsoluteZero;
  gKelvin = search.kelvin;
  search.rc = 0;
  search.Fill();
  const Result r = search.Best();
  if (r.pairs.empty()) return {};
  // The salt term counts the paired bases other than the last base of the
  // sequence, as the peer does.
  int paired = 0;
  for (const auto& [i, j] : r.pairs) paired += (i < search.n) + (j < search.n);
  Structure out = Finish(r, SaltEntropyPerStack(conditions), paired / 2 - 1, 0, search.kelvin);
  out.drawing = DrawHairpin(bases, r.pairs);
  return out;
}

}  // namespace velorn::thermo
