// Dimers by thermodynamic alignment: Bommarito et al. (2000) as extended in
// Untergasser et al. (2012) Nucleic Acids Res. 40:e115, a dynamic programme
// over the base pairs of the two strands whose choices follow primer3's
// ntthal under StructureRank::tm.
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

// Free energies of the loop terms that depend on the loop's size alone, at
// the ranking temperature, with the salt term a loop adds.
struct SizeTerms {
  double kelvin = -1, salt = 0;
  double internal[kMaxLoop + 1][kMaxLoop + 1];
  double bulge[kMaxLoop + 1];
  // Lowest internal[l1][l2] over the far columns (l2 >= 1, or l2 >= 2 for
  // l1 = 1), and lowest bulge of two and more.
  double lowestFar[kMaxLoop + 1];
  double lowestFarBulge;
  void Set(double k, double s) {
    if (k == kelvin && s == salt) return;
    kelvin = k;
    salt = s;
    const double saltG = -k * s;
    for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
      for (int l2 = 0; l2 <= kMaxLoop; ++l2) {
        internal[l1][l2] =
            l1 + l2 <= kMaxLoop && l1 + l2 >= 2
                ? FreeEnergy(InternalLoop(l1 + l2), k) - k * kAsymmetryS * std::abs(l1 - l2) + saltG
                : kInf;
      }
    }
    for (int n = 0; n <= kMaxLoop; ++n)
      bulge[n] = n >= 1 ? FreeEnergy(BulgeLoop(n), k) + saltG : kInf;
    for (int l1 = 0; l1 <= kMaxLoop; ++l1) {
      lowestFar[l1] = kInf;
      for (int l2 = l1 == 1 ? 2 : 1; l1 + l2 <= kMaxLoop; ++l2)
        lowestFar[l1] = std::min(lowestFar[l1], internal[l1][l2]);
    }
    lowestFarBulge = kInf;
    for (int n = 2; n <= kMaxLoop; ++n) lowestFarBulge = std::min(lowestFarBulge, bulge[n]);
  }
};

// Every helix end (HelixEnd) and the free energies of the loop terms, for
// one ranking: taken from tables instead of worked out per pair.
struct EndTables {
  StructureRank rank = StructureRank::tm;
  double kelvin = -1, rc = 0, salt = 0;
  Energy end[5][5][5][5];                               // [x][y][x3][y5]
  double stack[256], mismatch[256], loopMismatch[256];  // free energies, kInf: not allowed
  double at[4][4];
  double lowestEnd = kInf;  // lowest free energy of any end
  void Set(const Ranking& r) {
    if (r.rank == rank && r.kelvin == kelvin && r.rc == rc && r.salt == salt) return;
    rank = r.rank;
    kelvin = r.kelvin;
    rc = r.rc;
    salt = r.salt;
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 5; ++y)
        for (int x3 = 0; x3 < 5; ++x3)
          for (int y5 = 0; y5 < 5; ++y5) end[x][y][x3][y5] = HelixEnd(x, y, x3, y5, r);
    lowestEnd = kInf;
    for (const auto& ys : end)
      for (const auto& x3s : ys)
        for (const auto& y5s : x3s)
          for (const Energy& e : y5s) lowestEnd = std::min(lowestEnd, FreeEnergy(e, kelvin));
    for (int q = 0; q < 256; ++q) {
      const int a = q >> 6, b = (q >> 4) & 3, c = (q >> 2) & 3, d = q & 3;
      stack[q] = FreeEnergy(Stack(a, b, c, d), kelvin);
      mismatch[q] = FreeEnergy(MismatchStack(a, b, c, d), kelvin);
      loopMismatch[q] = FreeEnergy(LoopMismatch(a, b, c, d), kelvin);
    }
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) at[x][y] = FreeEnergy(TerminalAt(x, y), kelvin);
  }
};

// Index of 5'-ab-3'/3'-cd-5' in EndTables' 256-entry tables; 4 (no base)
// gives kInf through a caller's check.
inline int Key(int a, int b, int c, int d) {
  return (a << 6) | (b << 4) | (c << 2) | d;
}

// Free energies (cal/mol) closer than this count as equal when deciding
// whether the other order of the strands can differ.
constexpr double kTie = 1e-6;

// Scalar sums of free energies decide whether a loop can win; within this
// margin of the best, the loop is worked out exactly, in the order of terms
// that fixes every figure, so that the pruning never changes a choice.
constexpr double kMargin = 1e-6;

// The dynamic programme of one order of the strands: a (first, 5'->3') down
// the rows, c (second, 3'->5') along the columns, codes 4 at both ends.
struct DimerSearch {
  int n1 = 0, n2 = 0;
  std::vector<int> a, c;
  Ranking ranking;
  SizeTerms size;
  EndTables ends;

  // A pair i.j (j = its column) that pairs, with the best helix ending in it
  // and the free energies it brings to a loop whose outer pair it is: plain,
  // with the loop's first mismatch on its side (1x1 and longer internal
  // loops) or with its terminal A-T term (bulges longer than one).
  struct Cell {
    Energy d;
    double g, gMismatch, gLoopMismatch, gAt;
    int j;
    Back back;           // previous pair: its row and its index in that row
    bool tied;           // two ways to this pair came within kTie
    double lowestSoFar;  // lowest g of the row's cells up to this one
  };
  std::vector<Cell> cells;    // row i's cells at rowStart[i], ascending j
  std::vector<int> rowStart;  // size n1 + 2
  std::vector<int> rowCount;
  std::vector<double> rowLowest;  // lowest g of a row
  // Per base code of the first strand (4: none), the columns that pair with
  // it, ascending, and at j how many of them lie in columns 1..j. A row has
  // one cell in each column that pairs with its base, so the second is also
  // how many of the row's cells lie in columns 1..j.
  std::array<std::vector<int>, 5> pairing;
  std::array<std::vector<int>, 5> pairingUpTo;
  // Per row and block of kBlock columns, the lowest gLoopMismatch and gAt of
  // its cells: bound the loops to a window of the row.
  static constexpr int kBlock = 32;
  int blocks = 0;
  std::vector<double> blockLowestLoop, blockLowestAt;

  Energy LeftEnd(int i, int j) const { return ends.end[c[j]][a[i]][c[j - 1]][a[i - 1]]; }
  Energy RightEnd(int i, int j) const { return ends.end[a[i]][c[j]][a[i + 1]][c[j + 1]]; }
  // Free energy of a 256-entry table's term, kInf where a base is missing.
  static double G(const double* table, int a, int b, int c, int d) {
    return (a | b | c | d) > 3 ? kInf : table[Key(a, b, c, d)];
  }

  void Prepare(std::string_view first, std::string_view secondReversed) {
    n1 = static_cast<int>(first.size());
    n2 = static_cast<int>(secondReversed.size());
    Codes(first, a);
    Codes(secondReversed, c);
    size.Set(ranking.kelvin, ranking.salt);
    ends.Set(ranking);
    // Room for every pair of each row: the bases of c that pair with a[i].
    int count[4] = {0, 0, 0, 0};
    for (std::vector<int>& columns : pairing) columns.clear();
    for (std::vector<int>& upTo : pairingUpTo) upTo.assign(n2 + 2, 0);
    for (int j = 1; j <= n2; ++j) {
      ++count[3 - c[j]];
      pairing[3 - c[j]].push_back(j);
      for (int x = 0; x < 4; ++x) pairingUpTo[x][j] = count[x];
    }
    for (int x = 0; x < 4; ++x) pairingUpTo[x][n2 + 1] = count[x];
    rowStart.assign(n1 + 2, 0);
    rowCount.assign(n1 + 2, 0);
    rowLowest.assign(n1 + 2, kInf);
    blocks = (n2 + 1) / kBlock + 1;
    blockLowestLoop.assign(static_cast<std::size_t>(n1 + 2) * blocks, kInf);
    blockLowestAt.assign(static_cast<std::size_t>(n1 + 2) * blocks, kInf);
    int total = 0;
    for (int i = 1; i <= n1; ++i) {
      rowStart[i] = total;
      total += count[a[i]];
    }
    if (cells.size() < static_cast<std::size_t>(total)) cells.resize(total);
  }

  // Whether Best found the one structure of lowest free energy, no other
  // within kTie and none left out: the other order of the strands then
  // finds the same (the search is exact and its terms are the same read from
  // either strand). Two structures that tie end in one pair or in two; in
  // one, the way back from it meets a pair where two ways came within kTie
  // of each other (Cell::tied).
  bool unique = false;

  void Fill() {
    const double k = ranking.kelvin;
    const Energy salt{0, ranking.salt};
    const bool addSalt = ranking.salt != 0;
    const double saltG = -k * ranking.salt;
    const LoopBounds& bounds = DimerLoopBounds();
    const bool rowBounds = ranking.rank == StructureRank::tm;
    // No helix end is less favourable than a bare one with its terminal A-T
    // term: rows that cannot beat that for any column are left out.
    const double worstStart = std::max(0.0, FreeEnergy(TerminalAt(0, 3), k)) + kMargin;
    for (int i = 1; i <= n1; ++i) {
      Cell* row = cells.data() + rowStart[i];
      // The earlier rows a loop can come from, nearest first.
      int active[kMaxLoop + 1];
      // Per active row: its cells, how many lie up to each column, and the
      // lowest loop term from it (-kInf where no bound applies: never
      // above bestG).
      const Cell* activeCells[kMaxLoop + 1];
      const int* activeUpTo[kMaxLoop + 1];
      double activeBound[kMaxLoop + 1];
      int activeCount = 0;
      for (int ii = i - 1; ii >= 1 && i - ii - 1 <= kMaxLoop; --ii) {
        if (rowCount[ii] == 0) continue;
        if (rowBounds && rowLowest[ii] + bounds.row[i - ii - 1] > worstStart) continue;
        activeCells[activeCount] = cells.data() + rowStart[ii];
        activeUpTo[activeCount] = pairingUpTo[a[ii]].data();
        activeBound[activeCount] = rowBounds ? bounds.row[i - ii - 1] : -kInf;
        active[activeCount++] = ii;
      }
      // The row's count and lowest g, in locals while it is filled.
      int count = rowCount[i];
      double lowestG = rowLowest[i];
      for (const int j : pairing[a[i]]) {
        Energy best = LeftEnd(i, j);
        double bestG = FreeEnergy(best, k);
        Back from{};
        bool cellTied = false;
        // This pair's side of the loops it closes on the inside.
        const double cMismatch = G(ends.mismatch, c[j], c[j - 1], a[i], a[i - 1]);
        const double cLoopMismatch = G(ends.loopMismatch, c[j], c[j - 1], a[i], a[i - 1]);
        const double cAt = ends.at[a[i]][c[j]];
        // Earlier pairs in the order: nearest row first, within a row the
        // nearest column first (ties keep the first found).
        for (int r = 0; r < activeCount; ++r) {
          // No cell before the column that a loop can take beyond the best so
          // far, or none at all.
          const int next = activeUpTo[r][j - 1];
          if (next == 0) continue;
          const Cell* prev = activeCells[r];
          if (prev[next - 1].lowestSoFar + activeBound[r] > bestG) continue;
          const int ii = active[r];
          const int l1 = i - ii - 1;
          const int lowest = j - 1 - (kMaxLoop - l1);
          // The loops to the far columns of the window (internal loops, or
          // bulges of two and more on the other strand) are bounded by the
          // lowest terms of the columns' blocks; when they cannot win, only
          // the near columns are read.
          int scanLowest = lowest;
          {
            const std::size_t at = static_cast<std::size_t>(ii) * blocks;
            const double* block = l1 == 0 ? &blockLowestAt[at] : &blockLowestLoop[at];
            const double far =
                std::min(block[std::max(lowest, 0) / kBlock], block[(j - 1) / kBlock]) +
                (l1 == 0 ? size.lowestFarBulge + cAt : size.lowestFar[l1] + cLoopMismatch);
            if (!(far <= bestG + kMargin)) scanLowest = std::max(lowest, l1 >= 2 ? j - 1 : j - 2);
          }
          // The row's cells in columns scanLowest..j - 1, nearest first.
          const int stop = scanLowest > 1 ? activeUpTo[r][scanLowest - 1] : 0;
          for (int m = next - 1; m >= stop; --m) {
            const Cell& p = prev[m];
            const int jj = p.j;
            const int l2 = j - jj - 1;
            double g;
            if (l1 == 0 && l2 == 0)
              g = p.g + ends.stack[Key(a[ii], a[i], c[jj], c[j])] + saltG;
            else if (l1 == 0 || l2 == 0)
              g = l1 + l2 == 1 ? p.g + size.bulge[1] + ends.stack[Key(a[ii], a[i], c[jj], c[j])]
                               : p.gAt + size.bulge[l1 + l2] + cAt;
            else if (l1 == 1 && l2 == 1)
              g = p.gMismatch + cMismatch + saltG;
            else
              g = p.gLoopMismatch + size.internal[l1][l2] + cLoopMismatch;
            if (!(g <= bestG + kMargin)) continue;
            Energy e =
                Loop(l1, l2, a[ii], a[ii + 1], c[jj], c[jj + 1], a[i], a[i - 1], c[j], c[j - 1]);
            if (!e.Valid()) continue;
            if (addSalt) e = e + salt;
            const Energy total = p.d + e;
            const double totalG = FreeEnergy(total, k);
            cellTied = cellTied || std::abs(totalG - bestG) <= kTie;
            if (totalG < bestG) {
              best = total;
              bestG = totalG;
              from = {static_cast<short>(ii), static_cast<short>(m)};
            }
          }
        }
        Cell& cell = row[count++];
        cell.d = best;
        cell.g = bestG;
        // Sums of free energies: they only decide which loops are worked
        // out exactly.
        cell.gMismatch = bestG + G(ends.mismatch, a[i], a[i + 1], c[j], c[j + 1]);
        cell.gLoopMismatch = bestG + G(ends.loopMismatch, a[i], a[i + 1], c[j], c[j + 1]);
        cell.gAt = bestG + ends.at[a[i]][c[j]];
        cell.j = j;
        cell.back = from;
        cell.tied = cellTied;
        lowestG = std::min(lowestG, bestG);
        cell.lowestSoFar = lowestG;
        const std::size_t block = static_cast<std::size_t>(i) * blocks + j / kBlock;
        blockLowestLoop[block] = std::min(blockLowestLoop[block], cell.gLoopMismatch);
        blockLowestAt[block] = std::min(blockLowestAt[block], cell.gAt);
      }
      rowCount[i] = count;
      rowLowest[i] = lowestG;
    }
  }

  // The helix to report: its energy with the initiation term and its pairs
  // (index in a, index in c).
  Result Best(DimerMode mode) {
    Result r;
    const double k = ranking.kelvin;
    const bool byDg = ranking.rank == StructureRank::dg;
    double bestG = kInf;
    double lowest = kInf, second = kInf;  // over every cell, none left out
    int bi = 0, bm = -1;
    // No cell's structure has a free energy below its own with the most
    // favourable end (and the initiation under dg): a cell that cannot come
    // below both the second lowest and the best so far changes nothing.
    const double endBound =
        ends.lowestEnd + (byDg ? FreeEnergy({kInitH, kInitS}, k) : 0.0) - kMargin;
    for (int i = mode == DimerMode::end1 ? n1 : 1; i <= n1; ++i) {
      for (int m = 0; m < rowCount[i]; ++m) {
        const Cell& cell = cells[rowStart[i] + m];
        const double bound = cell.g + endBound;
        if (bound > second && bound > bestG) continue;
        Energy total = cell.d + RightEnd(i, cell.j);
        const bool leftOut = mode == DimerMode::any && !(total.h < 0 && total.s < 0);
        if (byDg) total = total + Energy{kInitH, kInitS};
        const double g = FreeEnergy(total, k);
        if (g < lowest) {
          second = lowest;
          lowest = g;
        } else if (g < second) {
          second = g;
        }
        if (leftOut) continue;
        if (g < bestG) {
          bestG = g;
          bi = i;
          bm = m;
          r.energy = total;
        }
      }
    }
    // Anchored and no pair at the anchor: the peer then reports the pair of
    // the two first positions when they pair; follow it so the two agree.
    if (bi == 0 && mode == DimerMode::end1 && rowCount[1] > 0 && cells[rowStart[1]].j == 1 &&
        !byDg) {
      bi = 1;
      bm = 0;
      r.energy = cells[rowStart[1]].d + RightEnd(1, 1);
    }
    unique = lowest == kInf || (bi != 0 && bestG == lowest && second > lowest + kTie &&
                                std::abs(r.energy.h) > kTie && std::abs(r.energy.s) > kTie);
    if (bi == 0) return r;
    // Under dg, nothing forms unless the dimer is favourable.
    if (byDg && !(bestG < 0)) return r;
    if (!byDg) {
      r.energy.h += kInitH;
      r.energy.s += kInitS;
    }
    for (int i = bi, m = bm; i > 0;) {
      const Cell& cell = cells[rowStart[i] + m];
      unique = unique && !cell.tied;
      r.pairs.emplace_back(i, cell.j);
      i = cell.back.i;
      m = cell.back.j;
    }
    std::reverse(r.pairs.begin(), r.pairs.end());
    return r;
  }
};

DimerSearch& Workspace() {
  // Grown to the longest input seen on this thread, never cleared.
  static thread_local std::unique_ptr<DimerSearch> search;
  if (!search) search = std::make_unique<DimerSearch>();
  return *search;
}

bool Allowed(std::string_view first, std::string_view second) {
  if (first.empty() || second.empty()) return false;
  const std::size_t shorter = std::min(first.size(), second.size());
  const std::size_t longer = std::max(first.size(), second.size());
  return shorter <= kMaxStructureLength && longer <= kMaxTemplateLength;
}

// The concentration term of a dimer's Tm: R ln(C/4), C the total strand
// concentration; R ln(C) when the two strands are one self-complementary
// sequence (SantaLucia 1998).
double ConcentrationTerm(std::string_view first, std::string_view second,
                         const Conditions& conditions) {
  bool selfComplementary = first == second;
  for (std::size_t k = 0, n = first.size(); selfComplementary && k < n; ++k)
    selfComplementary = Pairs(NnBaseIndex(first[k]), NnBaseIndex(second[n - 1 - k]));
  const double strands = conditions.dna * units::kNanomolar;
  return kGasConstant * std::log(selfComplementary ? strands : strands / 4.0);
}

// One order: `first` on top. Pairs of the result are (index in first, index
// in second reversed).
struct Found {
  Result result;
  Structure figures;
};

Found Figures(const Result& r, const Conditions& conditions, const Ranking& ranking, double rc) {
  Found f{r, {}};
  if (r.pairs.empty()) return f;
  const int stacks = static_cast<int>(r.pairs.size()) - 1;
  // Under dg the search added the salt term with each pair.
  f.figures = Finish(r, SaltEntropyPerStack(conditions), ranking.salt != 0 ? 0 : stacks, rc,
                     conditions.temperature - kAbsoluteZero);
  return f;
}

void SetPositions(Structure& out, const std::vector<std::pair<int, int>>& pairs, int n2) {
  // pairs: (index in first, index in second reversed).
  out.start1 = pairs.front().first;
  out.end1 = pairs.back().first;
  out.start2 = n2 + 1 - pairs.back().second;
  out.end2 = n2 + 1 - pairs.front().second;
}

Structure Report(const Found& f, std::string_view first, std::string_view secondReversed) {
  Structure out = f.figures;
  const int n2 = static_cast<int>(secondReversed.size());
  out.drawing = DrawDimer(first, secondReversed, f.result.pairs);
  for (const auto& [i, j] : f.result.pairs) out.pairs.emplace_back(i, n2 + 1 - j);
  SetPositions(out, f.result.pairs, n2);
  return out;
}

// Whether `candidate` is the more stable; equal figures that differ only in
// the rounding of their sums are a tie, which `current` wins.
bool MoreStable(const Structure& candidate, const Structure& current, StructureRank rank) {
  constexpr double kEqual = 1e-9;
  if (!candidate.found) return false;
  if (!current.found) return true;
  return rank == StructureRank::tm ? candidate.tm > current.tm + kEqual
                                   : candidate.dg < current.dg - kEqual;
}

// The other order's pairs (index in second, index in first reversed) in this
// order's frame (index in first, index in second reversed).
void InFirstFrame(Found& other, std::size_t firstSize, std::size_t secondSize) {
  const int n1 = static_cast<int>(firstSize), n2 = static_cast<int>(secondSize);
  for (auto& [i, j] : other.result.pairs) {
    const int inFirst = n1 + 1 - j, inSecondReversed = n2 + 1 - i;
    i = inFirst;
    j = inSecondReversed;
  }
  std::reverse(other.result.pairs.begin(), other.result.pairs.end());
}

}  // namespace

Structure Dimer(std::string_view first, std::string_view second, const Conditions& conditions,
                DimerMode mode, StructureRank rank) {
  // Anchored at the second sequence's 3' end: the same search with the roles
  // swapped (the drawing then shows the second sequence on top, as the peer;
  // the positions stay those of the sequences as passed).
  if (mode == DimerMode::end2) {
    Structure out = Dimer(second, first, conditions, DimerMode::end1, rank);
    std::swap(out.start1, out.start2);
    std::swap(out.end1, out.end2);
    return out;
  }
  if (!Allowed(first, second)) return {};
  DimerSearch& search = Workspace();
  const double rc = ConcentrationTerm(first, second, conditions);
  search.ranking = MakeRanking(rank, conditions, rc);
  const std::string secondReversed = Reversed(second);
  search.Prepare(first, secondReversed);
  search.Fill();
  const Found one = Figures(search.Best(mode), conditions, search.ranking, rc);
  Structure out = one.result.pairs.empty() ? Structure{} : Report(one, first, secondReversed);
  // The other order can differ only where this one's choice was not the one
  // structure of lowest free energy.
  if (mode != DimerMode::any || first == second || search.unique) return out;
  // The other order, reported in this one's frame.
  const std::string firstReversed = Reversed(first);
  search.Prepare(second, firstReversed);
  search.Fill();
  Found other = Figures(search.Best(mode), conditions, search.ranking, rc);
  if (!MoreStable(other.figures, out, rank)) return out;
  InFirstFrame(other, first.size(), second.size());
  return Report(other, first, secondReversed);
}

SelfDimers SelfDimer(std::string_view bases, const Conditions& conditions, StructureRank rank) {
  SelfDimers out;
  if (!Allowed(bases, bases) || bases.size() > kMaxStructureLength) return out;
  DimerSearch& search = Workspace();
  const double rc = ConcentrationTerm(bases, bases, conditions);
  search.ranking = MakeRanking(rank, conditions, rc);
  const std::string reversed = Reversed(bases);
  search.Prepare(bases, reversed);
  search.Fill();
  for (auto [mode, structure] :
       {std::pair{DimerMode::any, &out.any}, std::pair{DimerMode::end1, &out.end}}) {
    const Found f = Figures(search.Best(mode), conditions, search.ranking, rc);
    if (!f.result.pairs.empty()) *structure = Report(f, bases, reversed);
  }
  return out;
}

PairDimers PairDimer(std::string_view first, std::string_view second, const Conditions& conditions,
                     StructureRank rank) {
  PairDimers out;
  if (!Allowed(first, second)) return out;
  DimerSearch& search = Workspace();
  // Symmetric in the two sequences, so one term serves both searches.
  const double rc = ConcentrationTerm(first, second, conditions);
  search.ranking = MakeRanking(rank, conditions, rc);
  const std::string secondReversed = Reversed(second);
  search.Prepare(first, secondReversed);
  search.Fill();
  const Found any = Figures(search.Best(DimerMode::any), conditions, search.ranking, rc);
  if (!any.result.pairs.empty()) out.any = Report(any, first, secondReversed);
  const Found end1 = Figures(search.Best(DimerMode::end1), conditions, search.ranking, rc);
  if (!end1.result.pairs.empty()) out.end1 = Report(end1, first, secondReversed);
  const bool unique = search.unique;
  // The second on top: its 3'-anchored dimer, and the other order of `any`,
  // taken as Dimer takes it.
  const std::string firstReversed = Reversed(first);
  search.Prepare(second, firstReversed);
  search.Fill();
  const Found end2 = Figures(search.Best(DimerMode::end1), conditions, search.ranking, rc);
  if (!end2.result.pairs.empty()) {
    out.end2 = Report(end2, second, firstReversed);
    std::swap(out.end2.start1, out.end2.start2);
    std::swap(out.end2.end1, out.end2.end2);
  }
  if (first == second || unique) return out;
  Found other = Figures(search.Best(DimerMode::any), conditions, search.ranking, rc);
  if (!MoreStable(other.figures, out.any, rank)) return out;
  InFirstFrame(other, first.size(), second.size());
  out.any = Report(other, first, secondReversed);
  return out;
}

}  // namespace velorn::thermo
