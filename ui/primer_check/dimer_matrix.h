#pragma once

// Every pair of a primer list, all against all, for a multiplex or qPCR set:
// the dimer anywhere and the more stable 3'-anchored one of each pair (the
// self-dimers on the diagonal), as the Pair panel computes them for two.
// Standard library only: worker threads compute rows of it.

#include <atomic>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/thermo/conditions.h"
#include "core/thermo/structure.h"

namespace velorn::primer_check {

struct DimerCell {
  bool computed = false;  // false: a primer of the pair cannot be read or is too long
  thermo::Structure any;
  thermo::Structure end;  // anchored at a 3' end: the more stable of the two ends
  int endStrand = 0;      // whose 3' end: 1 (the row's primer), 2 (the column's), 0 none
  // The worse (lower) dG of the two structures, kcal/mol; +inf when neither forms.
  double worstDg() const;
};

// The dimers of `first` and `second` (plain bases, empty when unreadable);
// `self` for a primer with itself (one 3' end to anchor). Structure Tm are
// shifted by DMSO and formamide as in the table.
DimerCell ComputeDimerCell(const std::string& first, const std::string& second,
                           const thermo::Conditions& conditions);

class DimerMatrix {
 public:
  explicit DimerMatrix(std::size_t size = 0) : size_(size), cells_(size * (size + 1) / 2) {}
  std::size_t size() const { return size_; }
  // Either order of the pair gives the same cell.
  const DimerCell& at(std::size_t row, std::size_t column) const {
    return cells_[index(row, column)];
  }
  DimerCell& at(std::size_t row, std::size_t column) { return cells_[index(row, column)]; }

  // Computes row `row` (the cells of columns row..size-1) unless `stop`
  // becomes true meanwhile.
  void computeRow(std::size_t row, const std::vector<std::string>& bases,
                  const thermo::Conditions& conditions, const std::atomic<bool>& stop);

  struct Pair {
    std::size_t first, second;
    double dg;
  };
  // The `count` pairs of lowest worstDg that form a structure, most stable first.
  std::vector<Pair> worst(std::size_t count) const;

 private:
  std::size_t index(std::size_t row, std::size_t column) const {
    if (row > column) std::swap(row, column);
    return row * size_ - row * (row - 1) / 2 + (column - row);
  }

  std::size_t size_;
  std::vector<DimerCell> cells_;
};

}  // namespace velorn::primer_check
