#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/row_buffer.h"

namespace velorn::cli {

// The TSV row of the oligo command (name, seq_iupac, rev, mw, mec, len, gc,
// gcgchecksum, melt) in one pass over the typed text, written straight into
// the output. It gives the bytes AnalyseOligo gives the page: the Tm's sums
// take the same double operations in the same order (the step table, the
// formula and the group rule come from core/oligo_rules.h); the other sums
// too, except in a row of one piece of plain bases, where exact counts give
// the same printed digits (oligo_kernel.cpp says why); degenerate ranges go
// to MeltingText. AnalyseOligo is the plain reference; a test holds the two
// together.
class OligoRowKernel {
 public:
  // sel in mM and amorces in nM as typed; both must read greater than 0
  // (the command refuses the run otherwise).
  OligoRowKernel(std::string_view sel, std::string_view amorces, bool tmDeterminationRequested);

  // Appends the row of one typed sequence. A text that is not upper-case
  // IUPAC letters already is converted to its letters in place in `typed`
  // (so it needs no copy of its own size); a row of more than kPiece letters
  // is written in pieces, and the buffer may write itself out between them.
  void row(RowBuffer& out, std::string_view name, std::span<char> typed);

  // Letters per piece: a multiple of 57 (the checksum's weight cycle) and so
  // of 3 (the display's triplets), so every piece starts afresh on both.
  static constexpr std::size_t kPiece = 57 * 1149;

 private:
  double salt_;         // mol/l
  double primer_;       // mol/l
  double entropyTerm_;  // R ln(primer / 4)
  double saltTerm_;     // 16.6 log10(1000 salt)
  bool range_;
};

}  // namespace velorn::cli
