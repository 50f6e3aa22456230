#include "core/oligo.h"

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

constexpr std::array<bool, 256> makeAmbiguous() {
  std::array<bool, 256> table{};
  for (char c : std::string_view("MRSVWYHKDBN")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr auto kIsAmbiguous = makeAmbiguous();

constexpr double kMillimolar = 0.001;  // mol/l per mM
constexpr double kNanomolar = 1e-9;    // mol/l per nM

// Working storage of one run, kept per thread so a stream of analyses does not
// allocate; nothing in it carries meaning from one run to the next.
struct Scratch {
  std::string typed;
  std::string grouped;
  std::string display;
  std::string cleaned;
  std::string reverse;
  std::string number;
};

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
  // A page may run an event loop inside showMessage; a nested run gets its own storage.
  thread_local Scratch shared;
  thread_local bool sharedInUse = false;
  Scratch own;
  const bool nested = sharedInUse;
  Scratch& s = nested ? own : shared;
  sharedInUse = true;
  struct Release {
    bool nested;
    ~Release() {
      if (!nested) sharedInUse = false;
    }
  } release{nested};

  // Upper-case a to z only, and drop the blanks. The loops below write
  // through plain pointers so the compiler need not reload the strings.
  const std::string_view raw = page.getText(OligoField::seq);
  s.typed.resize(raw.size());
  char* typed = s.typed.data();
  std::size_t kept = 0;
  for (char c : raw) {
    typed[kept] = UpperAscii(c);
    kept += c != ' ';
  }
  s.typed.resize(kept);

  s.grouped.clear();
  AppendIupac(s.grouped, s.typed);

  // Written without branches on the letters: on real sequences their order is
  // random, and mispredicted branches would cost more than the rest of the run.
  bool degenerate = false;
  const std::size_t groupedSize = s.grouped.size();
  s.display.resize(groupedSize);
  s.cleaned.resize(groupedSize);
  const char* grouped = s.grouped.data();
  char* display = s.display.data();
  char* cleaned = s.cleaned.data();
  std::size_t count = 0;
  for (std::size_t i = 0; i < groupedSize; ++i) {
    const char c = grouped[i];
    display[i] = static_cast<char>(c + (c == 'G') * ('g' - 'G'));
    cleaned[count] = c;
    count += c != ' ';
    degenerate |= kIsAmbiguous[static_cast<unsigned char>(c)];
  }
  s.cleaned.resize(count);
  page.setText(OligoField::seq_iupac, s.display);

  double weightSum = 0;
  double extinctionSum = 0;
  double gcSum = 0;
  s.reverse.resize(count);
  char* reverse = s.reverse.data();
  for (std::size_t i = 0; i < count; ++i) {
    const OligoLetter& row = *kLetterIndex[static_cast<unsigned char>(cleaned[i])];
    weightSum += row.weight;
    extinctionSum += row.extinction;
    gcSum += row.gcWeight;
    reverse[count - 1 - i] = row.complement;
  }

  s.number.clear();
  AppendInteger(s.number, GcgChecksumValue(s.cleaned));
  page.setText(OligoField::gcgchecksum, s.number);

  const double salt = ReadNumber(page.getText(OligoField::sel));
  if (!(salt > 0)) page.showMessage(kBadSalt);
  const double primer = ReadNumber(page.getText(OligoField::amorces));
  if (!(primer > 0)) page.showMessage(kBadPrimer);

  page.setTmButtonVisible(degenerate);

  if (count > 1 && salt > 0 && primer > 0) {
    page.setText(OligoField::melt, MeltingText(s.cleaned, salt * kMillimolar, primer * kNanomolar,
                                               tmDeterminationRequested));
  } else {
    page.setText(OligoField::melt, "");
  }

  s.number.clear();
  AppendFixed(s.number, weightSum, 2);
  page.setText(OligoField::mw, s.number);
  s.number.clear();
  AppendFixed(s.number, extinctionSum * 1000, 0);
  page.setText(OligoField::mec, s.number);
  s.number.clear();
  AppendInteger(s.number, count);
  page.setText(OligoField::len, s.number);
  const double gcPercent = count > 0 ? gcSum / static_cast<double>(count) * 100 : 0.0;
  s.number.clear();
  AppendFixed(s.number, gcPercent, 1);
  page.setText(OligoField::gc, s.number);
  page.setText(OligoField::rev, s.reverse);
}

}  // namespace velorn
