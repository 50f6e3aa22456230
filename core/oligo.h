#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velorn {

// Fields of the Oligo analysis page, by their control names.
enum class OligoField { seq, sel, amorces, seq_iupac, gcgchecksum, melt, mw, mec, len, gc, rev };

std::string_view OligoFieldName(OligoField field);

// The only way the analysis reaches the Oligo page.
class OligoPage {
 public:
  virtual ~OligoPage() = default;
  // Text of seq, sel or amorces; the view stays valid until the next call on the page.
  virtual std::string_view getText(OligoField field) = 0;
  // Replaces the text of one of the output fields.
  virtual void setText(OligoField field, std::string_view text) = 0;
  // Shows or hides the "Tm determination" button (Button5).
  virtual void setTmButtonVisible(bool visible) = 0;
  // A modal message with one OK button; returns once it is closed.
  virtual void showMessage(std::string_view text) = 0;
};

// Per-letter properties: weight in g/mol, extinction increment in
// 1000 l/(mol cm), expected GC fraction, complement letter. The values are
// constants as tabulated, not derived from the plain bases.
struct OligoLetter {
  char letter;
  double weight;
  double extinction;
  double gcWeight;
  char complement;
};

inline constexpr std::array<OligoLetter, 15> OligoLetterTable = {{
    {'A', 313.21, 15.4, 0, 'T'},
    {'B', 307.53, 9.27, 0.67, 'V'},
    {'C', 289.19, 7.3, 1, 'G'},
    {'D', 315.5, 11.97, 0.33, 'H'},
    {'G', 329.21, 11.7, 1, 'C'},
    {'H', 302.2, 10.5, 0.33, 'D'},
    {'K', 316.7, 10.25, 0.5, 'M'},
    {'M', 301.2, 11.35, 0.5, 'K'},
    {'N', 308.95, 10.8, 0.5, 'N'},
    {'R', 321.21, 13.55, 0.5, 'Y'},
    {'S', 309.2, 9.5, 1, 'S'},
    {'T', 304.2, 8.8, 0, 'A'},
    {'V', 310.54, 11.47, 0.67, 'B'},
    {'W', 308.7, 12.1, 0, 'W'},
    {'Y', 296.7, 8.05, 0.5, 'R'},
}};

// The row of an IUPAC letter, or nullptr for any other byte.
const OligoLetter* FindOligoLetter(char letter);

inline constexpr std::string_view kBadSalt = "Bad salt concentration!";
inline constexpr std::string_view kBadPrimer = "Bad primer concentration!";

// One complete analysis of the page: reads seq, sel (mM) and amorces (nM),
// writes seq_iupac and gcgchecksum, reports unusable concentrations, shows or
// hides the Tm button, then writes melt, mw, mec, len, gc and rev. Keeps
// nothing between runs.
void AnalyseOligo(OligoPage& page, bool tmDeterminationRequested);

}  // namespace velorn
