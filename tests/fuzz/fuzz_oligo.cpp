// The IUPAC conversion and the whole oligo analysis over any typed text and
// concentrations: no crash, IUPAC letters only (grouped in threes by blanks),
// and the page shows the conversion of the upper-cased text and the checksum
// of its letters.
#include <cstdint>

#include "core/iupac.h"
#include "core/oligo.h"
#include "fuzz_support.h"
#include "recording_pages.h"

using namespace velorn;
using namespace velorn::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool requested = data[0] & 1;
  const std::vector<std::string> parts = Parts(data + 1, size - 1, 3);
  const std::string& typed = parts[2];
  if (typed.size() > 4096) return 0;  // the analysis is linear; long texts only slow the search

  const std::string iupac = ConvertToIupac(typed);
  for (char c : iupac) VELORN_FUZZ_CHECK(c == ' ' || IsIupacLetter(c));
  VELORN_FUZZ_CHECK(ConvertToIupac(iupac) == iupac);

  // The page upper-cases a to z first and shows G as g.
  std::string upper;
  for (char c : typed) upper.push_back(UpperAscii(c));
  const std::string grouped = ConvertToIupac(upper);
  std::string shown = grouped;
  for (char& c : shown) c = c == 'G' ? 'g' : c;
  testing::RecordingOligoPage page(typed, parts[0], parts[1]);
  AnalyseOligo(page, requested);
  VELORN_FUZZ_CHECK(page.text(OligoField::seq_iupac) == shown);
  std::string cleaned;
  for (char c : grouped) {
    if (c != ' ') cleaned.push_back(c);
  }
  VELORN_FUZZ_CHECK(page.text(OligoField::gcgchecksum) == GcgChecksum(cleaned));
  return 0;
}
