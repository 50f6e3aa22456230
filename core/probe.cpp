#include "core/probe.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/iupac.h"
#include "core/numbers.h"
#include "core/oligo.h"

namespace velorn {
namespace {

constexpr std::array<double, 256> makeGcWeights() {
  std::array<double, 256> table{};
  for (const OligoLetter& row : OligoLetterTable) {
    table[static_cast<unsigned char>(row.letter)] = row.gcWeight;
    table[static_cast<unsigned char>(row.letter + 32)] = row.gcWeight;  // lower case
  }
  return table;
}
constexpr auto kGcWeight = makeGcWeights();

// 0 for GC weight 0, 1 for weight 1, 2 for the fractional ones.
constexpr std::array<std::uint8_t, 256> makeGcClasses() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < 256; ++i) {
    table[i] = kGcWeight[i] == 0 ? 0 : kGcWeight[i] == 1 ? 1 : 2;
  }
  return table;
}
constexpr auto kGcClass = makeGcClasses();

// The checksum code of an IUPAC letter of either case (its upper-case code),
// 0 for every other byte, U included: it is no IUPAC letter and so no letter
// of the probe.
constexpr std::array<std::uint8_t, 256> makeLetterCodes() {
  std::array<std::uint8_t, 256> table{};
  for (const OligoLetter& row : OligoLetterTable) {
    table[static_cast<unsigned char>(row.letter)] = static_cast<std::uint8_t>(row.letter);
    table[static_cast<unsigned char>(row.letter + 32)] = static_cast<std::uint8_t>(row.letter);
  }
  return table;
}
constexpr auto kLetterCode = makeLetterCodes();

constexpr double kTmIntercept = 81.5;    // degrees
constexpr double kGcSlope = 0.41;        // degrees per GC percent
constexpr double kFormamideSlope = 0.6;  // degrees per formamide percent
constexpr double kLengthTerm = 500;      // degrees x bases
constexpr double kSaltSlope = 16.6;      // degrees per decade of Na+

}  // namespace

std::string_view ProbeFieldName(ProbeField field) {
  static constexpr std::string_view kNames[] = {
      "ssc", "fa", "melt_long", "gcgchecksum_long", "gc_long", "len_long"};
  return kNames[static_cast<int>(field)];
}

double ProbeGcWeight(char c) {
  return kGcWeight[static_cast<unsigned char>(c)];
}

void ProbeTm(ProbePage& page, ProbeState& state) {
  const double ssc = ReadNumber(page.getText(ProbeField::ssc));
  const double formamide = ReadNumber(page.getText(ProbeField::fa));
  double tm = 0;
  if (state.length != 0 && ssc > 0) {
    tm = kSaltSlope * std::log10(ssc * 3.9 / 20) + kTmIntercept + kGcSlope * state.gcPercent -
         kFormamideSlope * formamide - kLengthTerm / static_cast<double>(state.length);
  }
  page.setText(ProbeField::melt_long, FormatFixed(tm, 2));
}

void ProbeSums::add(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  // While every weight so far was 0 or 1, the sum is a whole number and
  // adding a block's ones at once gives the very double that adding them one
  // by one would: most DNA takes this road.
  constexpr std::size_t kBlock = 4096;
  while (i < n) {
    const std::size_t end = std::min(n, i + kBlock);
    unsigned ones = 0;
    unsigned others = 0;
    std::size_t letters = 0;
    for (std::size_t j = i; j < end; ++j) {
      ones += kGcClass[p[j]] == 1;
      others += kGcClass[p[j]] == 2;
    }
    if (others == 0 && gcWeight < 0x1p52 && gcWeight == std::floor(gcWeight)) {
      gcWeight += ones;
    } else {
      for (std::size_t j = i; j < end; ++j) gcWeight += kGcWeight[p[j]];
    }
    unsigned w = checksumWeight;
    std::uint64_t sum = 0;
    for (std::size_t j = i; j < end; ++j) {
      const unsigned code = kLetterCode[p[j]];
      const unsigned isLetter = code != 0;
      letters += isLetter;
      w += isLetter;
      w = w == 58 ? 1 : w;
      sum += w * code;
    }
    checksumWeight = w;
    checksum += sum;
    length += letters;
    i = end;
  }
}

void FinishProbeAnalysis(ProbePage& page, ProbeState& state, const ProbeSums& sums) {
  state.length = sums.length;
  page.setText(ProbeField::gcgchecksum_long, FormatInteger(sums.checksum % 10000));
  state.gcPercent =
      state.length > 0 ? sums.gcWeight / static_cast<double>(state.length) * 100 : 0.0;
  ProbeTm(page, state);
  page.setText(ProbeField::gc_long, FormatFixed(state.gcPercent, 1));
  page.setText(ProbeField::len_long, FormatInteger(state.length));
}

void AnalyseProbe(ProbePage& page, ProbeState& state) {
  ProbeSums sums;
  state.length = 0;
  const std::size_t lines = page.lineCount();
  for (std::size_t index = 0; index < lines; ++index) sums.add(page.getLine(index));
  FinishProbeAnalysis(page, state, sums);
}

void GcFieldChanged(ProbePage& page, ProbeState& state, std::string_view gcText) {
  state.gcPercent = ReadNumber(gcText);
  ProbeTm(page, state);
}

void LengthFieldChanged(ProbePage& page, ProbeState& state, std::string_view lengthText) {
  state.length = ReadCount(lengthText);
  ProbeTm(page, state);
}

double SaltFromSsc(double value) {
  return value / 20 * 3.9;
}
double SscFromSalt(double salt) {
  return salt / 3.9 * 20;
}

std::string SaltTextFromSscText(std::string_view sscText) {
  return FormatFixed(SaltFromSsc(ReadNumber(sscText)), 3);
}

std::string SscTextFromSaltText(std::string_view saltText) {
  return FormatFixed(SscFromSalt(ReadNumber(saltText)), 3);
}

}  // namespace velorn
