#include "core/oligo.h"

#include <algorithm>
#include <string>

#include "core/iupac.h"
#include "core/melting.h"
#include "core/numbers.h"

namespace velorn {
namespace {

constexpr std::array<const OligoLetter*, 256> makeLetterIndex() {
  std::array<const OligoLetter*, 256> index{};
  for (const OligoLetter& row : OligoLetterTable)
    index[static_cast<unsigned char>(row.letter)] = &row;
  return index;
}
constexpr auto kLetterIndex = makeLetterIndex();

constexpr double kMillimolar = 0.001;  // mol/l per mM
constexpr double kNanomolar = 1e-9;    // mol/l per nM

}  // namespace

std::string_view OligoFieldName(OligoField field) {
  static constexpr std::string_view kNames[] = {
      "seq", "sel", "amorces", "seq_iupac", "gcgchecksum", "melt", "mw", "mec", "len", "gc", "rev"};
  return kNames[static_cast<int>(field)];
}

const OligoLetter* FindOligoLetter(char letter) {
  return kLetterIndex[static_cast<unsigned char>(letter)];
}

void AnalyseOligo(OligoPage& page, bool tmDeterminationRequested) {
  // The plain pipeline, step by step: the command line's row kernel is
  // checked against it.

  // Upper-case a to z only, and drop the blanks.
  std::string typed;
  for (char c : page.getText(OligoField::seq)) {
    if (c != ' ') typed.push_back(UpperAscii(c));
  }

  // Grouped IUPAC text (a blank after every third letter); shown with G as g.
  const std::string grouped = ConvertToIupac(typed);
  std::string display = grouped;
  for (char& c : display) {
    if (c == 'G') c = 'g';
  }
  std::string letters;
  for (char c : grouped) {
    if (c != ' ') letters.push_back(c);
  }
  page.setText(OligoField::seq_iupac, display);

  double weightSum = 0;
  double extinctionSum = 0;
  double gcSum = 0;
  bool degenerate = false;
  std::string reverse;
  for (char c : letters) {
    const OligoLetter& row = *FindOligoLetter(c);
    weightSum += row.weight;
    extinctionSum += row.extinction;
    gcSum += row.gcWeight;
    reverse.push_back(row.complement);
    degenerate = degenerate || BaseIndex(c) == 0;
  }
  std::reverse(reverse.begin(), reverse.end());

  page.setText(OligoField::gcgchecksum, GcgChecksum(letters));

  const double salt = ReadNumber(page.getText(OligoField::sel));
  if (!(salt > 0)) page.showMessage(kBadSalt);
  const double primer = ReadNumber(page.getText(OligoField::amorces));
  if (!(primer > 0)) page.showMessage(kBadPrimer);

  page.setTmButtonVisible(degenerate);

  if (letters.size() > 1 && salt > 0 && primer > 0) {
    page.setText(OligoField::melt, MeltingText(letters, salt * kMillimolar, primer * kNanomolar,
                                               tmDeterminationRequested));
  } else {
    page.setText(OligoField::melt, "");
  }

  const std::size_t count = letters.size();
  page.setText(OligoField::mw, FormatFixed(weightSum, 2));
  page.setText(OligoField::mec, FormatFixed(extinctionSum * 1000, 0));
  page.setText(OligoField::len, FormatInteger(count));
  const double gcPercent = count > 0 ? gcSum / static_cast<double>(count) * 100 : 0.0;
  page.setText(OligoField::gc, FormatFixed(gcPercent, 1));
  page.setText(OligoField::rev, reverse);
}

}  // namespace velorn
