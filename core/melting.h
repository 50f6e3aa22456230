#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velorn {

// Nearest-neighbour step parameters of Breslauer et al. (1986), PNAS 83:3746,
// as positive magnitudes: enthalpy in kcal/mol, entropy in cal/(K mol).
struct NearestNeighbourStep {
  double enthalpy;
  double entropy;
};

// Indexed [BaseIndex(first) - 1][BaseIndex(second) - 1] for the step 5'-XY-3'.
inline constexpr NearestNeighbourStep NearestNeighbourTable[4][4] = {
    {{9.1, 24.0}, {6.5, 17.3}, {7.8, 20.8}, {8.6, 23.9}},    // AA AC AG AT
    {{5.8, 12.9}, {11.0, 26.6}, {11.9, 27.8}, {7.8, 20.8}},  // CA CC CG CT
    {{5.6, 13.5}, {11.1, 26.7}, {11.0, 26.6}, {6.5, 17.3}},  // GA GC GG GT
    {{6.0, 16.9}, {5.6, 13.5}, {5.8, 12.9}, {9.1, 24.0}},    // TA TC TG TT
};

// Rychlik et al. (1990), NAR 18:6409: the formula's constants.
inline constexpr double kGasConstant = 1.987;       // cal/(K mol)
inline constexpr double kInitiationEntropy = 10.8;  // cal/(K mol), added to the sum
inline constexpr double kKelvinToCelsius = 273.15;  // K
inline constexpr double kSaltOffset = 49.8;         // 16.6 x log10(1000), in degrees
inline constexpr double kSaltSlope = 16.6;          // degrees per decade of salt (mM)

// A, C, G, T (either case) give 1 to 4; every other byte 0.
int BaseIndex(char letter);

// Tm in degrees Celsius of a plain sequence (A, C, G, T only, at least 2
// letters), with salt and primer concentrations in mol/l:
//   Tm = -1000 H / (R ln(primer/4) - S) - 273.15 - 49.8 + 16.6 log10(1000 salt)
// H and S the step sums (S including the 10.8 initiation term). Not clamped.
double NearestNeighbourTm(std::string_view sequence, double salt, double primer);

// State of one range search: the variant being built and the extremes met so far.
struct RangeSearch {
  std::string prefix;
  double minimum = 1000.0;
  std::string minimumSequence;
  double maximum = -1000.0;
  std::string maximumSequence;
};

// Visits every plain variant of `sequence` (IUPAC letters only) in
// lexicographic order (A < C < G < T at each position) and keeps in `state` the
// first variant with the lowest and the first with the highest Tm, starting
// from the state's current prefix. Cost: the number of variants.
void ExpandDegenerate(RangeSearch& state, std::string_view sequence, double salt, double primer);

// Number of plain variants of an IUPAC sequence, saturating at UINT64_MAX.
std::uint64_t VariantCount(std::string_view sequence);

// Variant counts up to this are enumerated; above it the exact search is
// used. On a 20-mer the two cost the same (about 1 us) up to 4 variants; the
// search stays there for any count, and grows only linearly with the length
// (bench_core: BM_RangeByVariants*).
inline constexpr std::uint64_t kEnumerationLimit = 4;

// Whether a range is defined for an IUPAC sequence of at least 2 letters:
// the denominator S - R ln(primer/4) of the Tm formula is positive for every
// variant, so that a higher H/S ratio always means a higher Tm. It fails only
// for primer concentrations of about 10^5 mol/l and more; then neither
// search gives a range. Linear in the length.
bool RangeIsDefined(std::string_view sequence, double salt, double primer);

// The variants of lowest and highest Tm, found exactly without enumeration
// (Dinkelbach's fractional programming over a 4-state dynamic programme, cost
// linear in the length). Empty when the range is not defined.
struct TmExtremes {
  std::string minimumSequence;
  std::string maximumSequence;
};
std::optional<TmExtremes> ExactTmExtremes(std::string_view sequence, double salt, double primer);

// Shown when the range has no value: no variant's Tm lies within the
// search's (-1000, 1000) start bounds, or the range is not defined.
inline constexpr std::string_view kRangeOutOfBounds = "out of range";

// The text for the Tm field. `sequence` holds IUPAC letters only, at least 2;
// salt and primer in mol/l, both > 0. A plain sequence gives its Tm with two
// decimals; a degenerate one "not determined", or, when the user asked for it,
// "min - max" over all variants.
std::string MeltingText(std::string_view sequence, double salt, double primer,
                        bool tmDeterminationRequested);
// The same text by enumeration alone, whatever the number of variants.
std::string MeltingTextByEnumeration(std::string_view sequence, double salt, double primer);
// The same text by the exact search alone.
std::string MeltingTextByExactSearch(std::string_view sequence, double salt, double primer);

}  // namespace velorn
