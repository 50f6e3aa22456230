#include "core/probe.h"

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

void AnalyseProbe(ProbePage& page, ProbeState& state) {
  double gcSum = 0;
  state.length = 0;
  std::string letters;
  const std::size_t lines = page.lineCount();
  for (std::size_t index = 0; index < lines; ++index) {
    for (char c : page.getLine(index)) {
      const char upper = UpperAscii(c);
      if (IsIupacLetter(upper)) {
        ++state.length;
        letters.push_back(upper);
      }
      gcSum += kGcWeight[static_cast<unsigned char>(c)];
    }
  }
  page.setText(ProbeField::gcgchecksum_long, GcgChecksum(letters));
  state.gcPercent = state.length > 0 ? gcSum / static_cast<double>(state.length) * 100 : 0.0;
  ProbeTm(page, state);
  page.setText(ProbeField::gc_long, FormatFixed(state.gcPercent, 1));
  page.setText(ProbeField::len_long, FormatInteger(state.length));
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
