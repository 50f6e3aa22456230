#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "cli/row_buffer.h"
#include "core/oligo_rules.h"

namespace velorn::cli {

class OligoLengthTexts;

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
  ~OligoRowKernel();
  OligoRowKernel(OligoRowKernel&&) noexcept;

  // Appends the row of one typed sequence. A text that is not upper-case
  // IUPAC letters already is converted to its letters in place in `typed`
  // (so it needs no copy of its own size); a row of more than kPiece letters
  // is written in pieces, and the buffer may write itself out between them.
  void row(RowBuffer& out, std::string_view name, std::span<char> typed);

  // The rows of two typed sequences, the same bytes as row(a) then row(b):
  // two rows of plain bases are summed side by side, so that each one's
  // chain of dependent additions runs beside the other's instead of after
  // it; any other pair, one row after the other.
  void rows(RowBuffer& out, std::string_view nameA, std::span<char> typedA, std::string_view nameB,
            std::span<char> typedB);

  // Letters per piece: a multiple of 57 (the checksum's weight cycle) and so
  // of 3 (the display's triplets), so every piece starts afresh on both.
  static constexpr std::size_t kPiece = 57 * 1149;

 private:
  // Rows of at most this many letters are summed side by side in rows().
  static constexpr std::size_t kPairLetters = 512;

  // The row of a text that is not plain bases as typed, or too long for
  // one piece, from `p`, where the name and its tab end (room for the whole
  // row reserved there when it fits in one piece, else the name committed).
  void unplainRow(RowBuffer& out, char* p, std::span<char> typed);
  oligo_rules::TmTerms terms() const { return {entropyTerm_, saltTerm_}; }
  OligoLengthTexts& lengthTexts();

  // The texts of the len and gc columns of short rows, made when first needed.
  std::unique_ptr<OligoLengthTexts> lengthTexts_;

  double salt_;         // mol/l
  double primer_;       // mol/l
  double entropyTerm_;  // R ln(primer / 4)
  double saltTerm_;     // 16.6 log10(1000 salt)
  bool range_;
  // The second row's display text and reverse in rows(), with 16 bytes to
  // spare for a copy sixteen at a time.
  std::array<char, 2 * kPairLetters + kPairLetters / 3 + 1 + 16> scratch_{};
};

}  // namespace velorn::cli
