#pragma once

// Internal to the Oligo page's analysis (core/oligo.cpp, core/melting.cpp,
// core/iupac.cpp) and the command line's oligo row kernel
// (cli/oligo_kernel.cpp): the facts both must apply alike, written once. Not
// for other callers; the public contracts are in oligo.h, melting.h and
// iupac.h.

#include <cmath>
#include <cstddef>

#include "core/iupac.h"
#include "core/melting.h"

namespace velorn::oligo_rules {

// Breslauer's step table padded with a zero row and column for index 0
// (BaseIndex of a byte that is no plain base), so such a step adds 0.0, which
// leaves a sum unchanged: a loop needs no branch per letter.
struct PaddedSteps {
  double enthalpy[5][5]{};  // kcal/mol
  double entropy[5][5]{};   // cal/(K mol)
};
constexpr PaddedSteps makePaddedSteps() {
  PaddedSteps t;
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) {
      t.enthalpy[x + 1][y + 1] = NearestNeighbourTable[x][y].enthalpy;
      t.entropy[x + 1][y + 1] = NearestNeighbourTable[x][y].entropy;
    }
  }
  return t;
}
inline constexpr PaddedSteps kPaddedSteps = makePaddedSteps();

// The terms of the Tm formula that depend on the concentrations alone.
struct TmTerms {
  double entropyTerm;  // R ln(primer / 4), cal/(K mol)
  double saltTerm;     // 16.6 log10(1000 salt), degrees
};
// salt and primer in mol/l.
inline TmTerms TmTermsFor(double salt, double primer) {
  return {kGasConstant * std::log(primer / 4), kSaltSlope * std::log10(1000 * salt)};
}

// Rychlik's formula (melting.h) on the step sums, initiation not yet added:
// the same double operations in the same order for every caller, so every
// caller gets the same double.
inline double TmFromStepSums(double enthalpy, double stepEntropy, const TmTerms& terms) {
  const double entropy = stepEntropy + kInitiationEntropy;
  return (-1000 * enthalpy) / (terms.entropyTerm - entropy) - kKelvinToCelsius - kSaltOffset +
         terms.saltTerm;
}

// The group rule of the conversion to IUPAC letters: a "(" followed later by
// a ")" stands for the one letter of the plain bases (A, C, G, T) between
// them, or for nothing when there is none; a "(" with no ")" after it is an
// ordinary byte. `FoldCase` reads a to z as A to Z inside the group.
constexpr int GroupBit(char upper) {
  return upper == 'A' ? 1 : upper == 'C' ? 2 : upper == 'G' ? 4 : upper == 'T' ? 8 : 0;
}
inline constexpr int kNoCloser = -1;
// At the byte after a "(" at `next` in text[0, size): the letter of its group
// (its code, 0 when the group vanishes) with `next` moved past the ")", or
// kNoCloser with `next` unchanged; then no later "(" has a ")" either.
template <bool FoldCase>
int GroupLetter(const char* text, std::size_t size, std::size_t& next) {
  int mask = 0;
  std::size_t j = next;
  while (j < size && text[j] != ')') {
    mask |= GroupBit(FoldCase ? UpperAscii(text[j]) : text[j]);
    ++j;
  }
  if (j == size) return kNoCloser;
  next = j + 1;
  return mask == 0 ? 0 : static_cast<unsigned char>(IupacCodes[static_cast<std::size_t>(mask - 1)]);
}

}  // namespace velorn::oligo_rules
