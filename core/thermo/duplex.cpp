#include "core/thermo/duplex.h"

#include <cmath>

#include "core/thermo/corrections.h"
#include "core/thermo/nn_tables.h"
#include "core/units.h"

namespace velorn::thermo {
namespace {

using units::kGasConstantPrecise;
using units::kGasConstantRounded;
using units::kNanomolar;
using units::kZeroCelsius;

constexpr char complementOf(char base) {
  switch (base) {
    case 'A':
      return 'T';
    case 'C':
      return 'G';
    case 'G':
      return 'C';
    case 'T':
      return 'A';
    default:
      return 0;
  }
}

bool isStrongPair(char base) {
  return base == 'C' || base == 'G';
}

// Stacks plus initiation (and symmetry), at 1 M NaCl.
NnStep stackSums(std::string_view bases, NnTable table, bool selfComplementary) {
  const std::array<NnStep, 16>& steps =
      table == NnTable::santalucia1998 ? kSantaLucia1998Steps : kBreslauer1986Steps;
  NnStep sum{0, 0};
  for (std::size_t i = 0; i + 1 < bases.size(); ++i) {
    const NnStep& s = steps[4 * NnBaseIndex(bases[i]) + NnBaseIndex(bases[i + 1])];
    sum.dh += s.dh;
    sum.ds += s.ds;
  }
  if (table == NnTable::breslauer1986) {
    sum.dh += kBreslauer1986Initiation.dh;
    sum.ds += kBreslauer1986Initiation.ds;
    return sum;
  }
  for (char end : {bases.front(), bases.back()}) {
    const NnStep& init = isStrongPair(end) ? kSantaLucia1998TerminalGC : kSantaLucia1998TerminalAT;
    sum.dh += init.dh;
    sum.ds += init.ds;
  }
  if (selfComplementary) {
    sum.dh += kSantaLucia1998Symmetry.dh;
    sum.ds += kSantaLucia1998Symmetry.ds;
  }
  return sum;
}

}  // namespace

double GcFraction(std::string_view bases) {
  std::size_t gc = 0;
  for (char b : bases) gc += isStrongPair(b) ? 1 : 0;
  return static_cast<double>(gc) / static_cast<double>(bases.size());
}

bool IsSelfComplementary(std::string_view bases) {
  const std::size_t n = bases.size();
  if (n % 2 != 0) return false;
  for (std::size_t i = 0; i < n / 2; ++i) {
    if (complementOf(bases[i]) != bases[n - 1 - i]) return false;
  }
  return true;
}

DuplexResult DuplexTm(std::string_view bases, const Conditions& conditions, NnTable table,
                      SaltCorrection correction) {
  const bool symmetric = IsSelfComplementary(bases);
  const NnStep sums = stackSums(bases, table, symmetric);
  const double strands = conditions.dna * kNanomolar;
  // A self-complementary strand pairs with itself: all strands can pair,
  // against a quarter for two equal strands of a non-self-complementary duplex.
  const double effective = symmetric ? strands : strands / 4;
  const double equivalent = MonovalentEquivalent(conditions);
  const double fGc = GcFraction(bases);

  DuplexResult r{};
  r.dh = sums.dh;
  r.ds = sums.ds;
  switch (correction) {
    case SaltCorrection::schildkraut:
      // The 1965 correction as primer3 up to release 1.1.0 applied it: C/4
      // whatever the sequence.
      r.tm = 1000 * r.dh / (r.ds + kGasConstantRounded * std::log(strands / 4)) - kZeroCelsius +
             SchildkrautShift(equivalent);
      break;
    case SaltCorrection::santalucia:
      r.ds += SantaLuciaSaltEntropy(bases.size(), equivalent);
      r.tm = 1000 * r.dh / (r.ds + kGasConstantRounded * std::log(effective)) - kZeroCelsius;
      break;
    case SaltCorrection::owczarzy: {
      const double oneMolar = 1000 * r.dh / (r.ds + kGasConstantPrecise * std::log(effective));
      r.tm =
          1 / (1 / oneMolar + OwczarzyInverseShift(fGc, bases.size(), conditions)) - kZeroCelsius;
      break;
    }
  }
  r.tm += AdditiveShift(fGc, conditions);
  r.dg = r.dh - (conditions.temperature + kZeroCelsius) * r.ds / 1000;
  return r;
}

}  // namespace velorn::thermo
