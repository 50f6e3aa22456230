#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/row_buffer.h"

namespace velorn::cli {

// The TSV row of the oligo command (name, seq_iupac, rev, mw, mec, len, gc,
// gcgchecksum, melt) in one pass over the typed text, written straight into
// the output. It gives the bytes AnalyseOligo gives the page: every sum and
// the Tm take the same double operations in the same order, and degenerate
// ranges go to MeltingText. AnalyseOligo stays the reference; a test holds
// the two together.
class OligoRowKernel {
 public:
  // sel in mM and amorces in nM as typed; both must read greater than 0
  // (the command refuses the run otherwise).
  OligoRowKernel(std::string_view sel, std::string_view amorces, bool tmDeterminationRequested);

  // Appends the row of one typed sequence. A long sequence is converted in
  // place in `typed`, and its row is written in pieces (the buffer may write
  // itself out between them), so it needs no copy of its own size.
  void row(RowBuffer& out, std::string_view name, std::span<char> typed);

  // Typed texts longer than this take the in-place path.
  static constexpr std::size_t kLongSequence = 1 << 16;

 private:
  static std::size_t letters(char* to, std::span<char> typed);
  void longRow(RowBuffer& out, std::span<char> typed);
  char* plainTm(char* p, double enthalpy, double entropy) const;

  double salt_;         // mol/l
  double primer_;       // mol/l
  double entropyTerm_;  // R ln(primer / 4)
  double saltTerm_;     // 16.6 log10(1000 salt)
  bool range_;
  std::string letters_;  // the letters of a short row
};

}  // namespace velorn::cli
