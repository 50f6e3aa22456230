#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velorn {

// Fields of the Probe analysis page used by the analysis, by their control names.
enum class ProbeField { ssc, fa, melt_long, gcgchecksum_long, gc_long, len_long };

std::string_view ProbeFieldName(ProbeField field);

// The only way the analysis reaches the Probe page.
class ProbePage {
 public:
  virtual ~ProbePage() = default;
  // Lines of the sequence memo (Memo1), without their line breaks.
  virtual std::size_t lineCount() = 0;
  virtual std::string_view getLine(std::size_t index) = 0;
  // Text of ssc or fa; the view stays valid until the next call on the page.
  virtual std::string_view getText(ProbeField field) = 0;
  // Replaces the text of melt_long, gcgchecksum_long, gc_long or len_long.
  // When the text changes, the field's change handler runs before this returns
  // (for gc_long and len_long: GcFieldChanged and LengthFieldChanged).
  virtual void setText(ProbeField field, std::string_view text) = 0;
};

// What the page remembers of the probe: written by the analysis and by the
// two editable result fields, read by ProbeTm.
struct ProbeState {
  double gcPercent = 0;
  std::size_t length = 0;  // IUPAC letters; any size
};

// Empirical Tm of a long DNA duplex, after Meinkoth and Wahl (1984), Anal.
// Biochem. 138:267, with formamide at 0.6 degrees per percent:
//   Tm = 16.6 log10(SSC x 3.9 / 20) + 81.5 + 0.41 GC% - 0.6 formamide% - 500 / length
// Reads ssc and fa, writes melt_long with 2 decimals. A length of 0 or an SSC
// strength that is not positive (no sodium, no logarithm) gives 0.
void ProbeTm(ProbePage& page, ProbeState& state);

// Counts the IUPAC letters of the memo (either case), their expected GC
// fraction and checksum, stores length and GC% in the state, then writes
// gcgchecksum_long, melt_long, gc_long (1 decimal) and len_long in that order.
void AnalyseProbe(ProbePage& page, ProbeState& state);

// What the analysis gathers from the sequence, fed its text in order in
// pieces of any size: line breaks count for nothing, so a stream needs no
// lines and no copy. The GC weights are added one by one, in order.
struct ProbeSums {
  double gcWeight = 0;
  std::size_t length = 0;       // IUPAC letters
  std::uint64_t checksum = 0;   // before the modulus
  unsigned checksumWeight = 0;  // letters so far, modulo 57
  void add(std::string_view text);
};
// The rest of AnalyseProbe once the sums are complete: stores length and
// GC% and writes the four fields in the same order.
void FinishProbeAnalysis(ProbePage& page, ProbeState& state, const ProbeSums& sums);

// The change handlers of the two editable result fields: each stores the
// value read back from its field and recomputes the Tm. gc_long is read with
// the number reader, len_long as a decimal count.
void GcFieldChanged(ProbePage& page, ProbeState& state, std::string_view gcText);
void LengthFieldChanged(ProbePage& page, ProbeState& state, std::string_view lengthText);

// SSC strength to salt in mol/l (value / 20 x 3.9) and back (salt / 3.9 x 20).
double SaltFromSsc(double value);
double SscFromSalt(double salt);

// The text one conversion field gets when the other one is typed into: the
// converted value with 3 decimals.
std::string SaltTextFromSscText(std::string_view sscText);
std::string SscTextFromSaltText(std::string_view saltText);

}  // namespace velorn
