/*
 * Computes the dimers of every pair in a primer list and ranks them. Only the half with column >=
 * row is stored and computed, the self-dimers on its diagonal included. computeRow fills one row
 * through ComputeDimerCell, so different rows can run on different threads without a lock; worst()
 * must wait until they are done.
 */
#include "ui/primer_check/dimer_matrix.h"

#include <algorithm>
#include <utility>

#include "core/thermo/duplex.h"
#include "ui/primer_check/primer_analysis.h"

namespace velorn::primer_check {

// Infinity stands for "no structure": worst() drops such cells, and any real dG is lower. With
// -6.2 anywhere and -4.1 anchored the result is -6.2.
double DimerCell::worstDg() const {
  double dg = std::numeric_limits<double>::infinity();
  if (computed && any.found) dg = std::min(dg, any.dg);
  if (computed && end.found) dg = std::min(dg, end.dg);
  return dg;
}

DimerCell ComputeDimerCell(const std::string& first, const std::string& second,
                           const thermo::Conditions& conditions) {
  DimerCell cell;
  if (first.empty() || second.empty() || first.size() > thermo::kMaxStructureLength ||
      second.size() > thermo::kMaxStructureLength || !thermo::CheckConditions(conditions).empty()) {
    return cell;
  }
  cell.computed = true;
  cell.any = thermo::Dimer(first, second, conditions, thermo::DimerMode::any);
  const thermo::Structure end1 = thermo::Dimer(first, second, conditions, thermo::DimerMode::end1);
  // Two equal sequences have the same 3' end, so one calculation is enough. This also holds for
  // two primers of different names but the same bases.
  if (&first == &second || first == second) {
    cell.end = end1;
    cell.endStrand = end1.found ? 1 : 0;
  } else {
    const thermo::Structure end2 =
        thermo::Dimer(first, second, conditions, thermo::DimerMode::end2);
    // A tie goes to the first strand: -3.0 against -4.5 takes strand 2, but -3.0 against -3.0
    // takes strand 1.
    const bool secondWins = end2.found && (!end1.found || end2.dg < end1.dg);
    cell.end = secondWins ? end2 : end1;
    cell.endStrand = cell.end.found ? (secondWins ? 2 : 1) : 0;
  }
  // Taken over the joined bases, so the longer primer weighs more.
  const double gc = thermo::GcFraction(first + second);
  ShiftStructureTm(cell.any, gc, conditions);
  ShiftStructureTm(cell.end, gc, conditions);
  return cell;
}

void DimerMatrix::computeRow(std::size_t row, const std::vector<std::string>& bases,
                             const thermo::Conditions& conditions, const std::atomic<bool>& stop) {
  // The flag is checked before each cell, so a cell already begun is finished. Relaxed order is
  // enough, since the flag announces no other data.
  for (std::size_t column = row; column < size_ && !stop.load(std::memory_order_relaxed);
       ++column) {
    at(row, column) = ComputeDimerCell(bases[row], bases[column], conditions);
  }
}

std::vector<DimerMatrix::Pair> DimerMatrix::worst(std::size_t count) const {
  std::vector<Pair> pairs;
  for (std::size_t row = 0; row < size_; ++row) {
    for (std::size_t column = row; column < size_; ++column) {
      const double dg = at(row, column).worstDg();
      if (dg < std::numeric_limits<double>::infinity()) pairs.push_back({row, column, dg});
    }
  }
  // Capped at the pairs there are, or partial_sort would be given a middle past the end.
  const std::size_t kept = std::min(count, pairs.size());
  std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(kept), pairs.end(),
                    [](const Pair& a, const Pair& b) { return a.dg < b.dg; });
  pairs.resize(kept);
  return pairs;
}

}  // namespace velorn::primer_check
