/*
 * Analyses the short sequence typed on a page and writes its properties back through OligoPage.
 * The upper-cased input without blanks is converted to grouped IUPAC text, and one pass over its
 * letters gathers weight, extinction, GC share and the reverse complement from table rows. The
 * concentrations affect only the melting text, so a bad one brings a message while the other
 * results are still written. Nothing is kept between calls.
 */
#include "core/oligo.h"

#include <string>

#include "core/iupac.h"
#include "core/melting.h"
#include "core/numbers.h"

namespace velorn {
namespace {

// Bytes without a table row keep the nullptr they start with; the pointers stay good because
// OligoLetterTable has static storage.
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
  const std::string_view raw = page.getText(OligoField::seq);
  std::string typed;
  typed.reserve(raw.size());
  for (char c : raw) {
    if (c != ' ') typed.push_back(UpperAscii(c));
  }

  // Grouped IUPAC text (a blank after every third letter), shown with G as
  // g, and its letters alone.
  std::string shown = ConvertToIupac(typed);
  std::string letters;
  letters.reserve(shown.size());
  // The letter is copied before G turns to g: the other order would put g into letters, and g has
  // no table row.
  for (char& c : shown) {
    if (c != ' ') letters.push_back(c);
    if (c == 'G') c = 'g';
  }
  page.setText(OligoField::seq_iupac, shown);

  double weightSum = 0;
  double extinctionSum = 0;
  double gcSum = 0;
  bool degenerate = false;
  std::string reverse(letters.size(), ' ');
  std::size_t last = letters.size();
  for (char c : letters) {
    // Dereferenced without a check, so letters may hold nothing but letters of OligoLetterTable.
    const OligoLetter& row = *FindOligoLetter(c);
    weightSum += row.weight;
    extinctionSum += row.extinction;
    gcSum += row.gcWeight;
    // Filling from the end gives the reverse in the same pass: AAC yields GTT.
    reverse[--last] = row.complement;
    degenerate = degenerate || BaseIndex(c) == 0;
  }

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
  // ACGN sums to 0 + 1 + 1 + 0.5 = 2.5 over 4 letters, hence 62.5 percent.
  const double gcPercent = count > 0 ? gcSum / static_cast<double>(count) * 100 : 0.0;
  page.setText(OligoField::gc, FormatFixed(gcPercent, 1));
  page.setText(OligoField::rev, reverse);
}

}  // namespace velorn
