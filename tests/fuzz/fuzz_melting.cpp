// The exact range search against plain enumeration, on oligos with few enough
// variants to enumerate, at salt and primer concentrations from the input.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/iupac.h"
#include "core/melting.h"
#include "fuzz_support.h"

using namespace velorn;
using namespace velorn::fuzz;

namespace {

// A concentration in mol/l from two bytes: 10^-12 up to `highestDecade`.
double Concentration(std::uint8_t a, std::uint8_t b, double highestDecade) {
  const double share = (a * 256 + b) / 65535.0;
  return std::pow(10.0, -12 + share * (highestDecade + 12));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const double salt = Concentration(data[0], data[1], 1);
  // Up to 1 mol/l of primer, already far past any laboratory's: the exact
  // search's domain ends near 10^5 mol/l, a known limit dealt with on its own.
  const double primer = Concentration(data[2], data[3], 0);
  std::string sequence;
  for (std::size_t i = 4; i < size && sequence.size() < 60; ++i) {
    sequence.push_back(IupacCodes[data[i] % IupacCodes.size()]);
  }
  if (VariantCount(sequence) > 4096) return 0;
  const std::string exact = MeltingTextByExactSearch(sequence, salt, primer);
  const std::string enumerated = MeltingTextByEnumeration(sequence, salt, primer);
  if (exact != enumerated) {
    std::fprintf(stderr, "%s salt %.17g primer %.17g: exact '%s', enumeration '%s'\n",
                 sequence.c_str(), salt, primer, exact.c_str(), enumerated.c_str());
    Fail("exact search and enumeration disagree");
  }
  return 0;
}
