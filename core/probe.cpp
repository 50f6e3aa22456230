#include "core/probe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

// What a byte brings: the checksum code of an IUPAC letter of either case
// (its upper-case code; 0 for every other byte, U included, which is no
// letter of the probe), and its GC class: 0 for weight 0, 1 for weight 1,
// 2 for the fractional ones.
struct ProbeByte {
  std::uint8_t code;
  std::uint8_t gcClass;
};
constexpr std::array<ProbeByte, 256> makeProbeBytes() {
  std::array<ProbeByte, 256> table{};
  for (std::size_t i = 0; i < 256; ++i) {
    table[i].gcClass = kGcWeight[i] == 0 ? 0 : kGcWeight[i] == 1 ? 1 : 2;
  }
  for (const OligoLetter& row : OligoLetterTable) {
    table[static_cast<unsigned char>(row.letter)].code = static_cast<std::uint8_t>(row.letter);
    table[static_cast<unsigned char>(row.letter + 32)].code = static_cast<std::uint8_t>(row.letter);
  }
  return table;
}
constexpr auto kProbeBytes = makeProbeBytes();

constexpr std::size_t kProbeBlock = 4096;

// The checksum weights 1..57 repeated, long enough for a block after any of
// the 57 places in the cycle.
constexpr std::array<std::uint32_t, kProbeBlock + 57> makeChecksumWeights() {
  std::array<std::uint32_t, kProbeBlock + 57> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint32_t>(i % 57 + 1);
  return table;
}
constexpr auto kChecksumWeights = makeChecksumWeights();

// Whether a block holds only A, C, G, T (either case) and LF: the common
// text of a sequence file, which needs no table per byte.
// `ones` gets the number of C and G (either case) on the way.
bool plainLines(const unsigned char* block, std::size_t size, unsigned& ones) {
  unsigned other = 0;
  unsigned gc = 0;
  for (std::size_t j = 0; j < size; ++j) {
    const unsigned c = block[j] | 0x20u;
    const bool strong = c == 'c' || c == 'g';
    gc += strong;
    other += !(strong || c == 'a' || c == 't' || block[j] == '\n');
  }
  ones = gc;
  return other == 0;
}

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
  // Per block: the letters' codes gathered, then the checksum as a dot
  // product with the cycling weights (no chain from byte to byte), and the
  // GC weights. While every weight so far was 0 or 1, the sum is a whole
  // number and adding a block's ones at once gives the very double that
  // adding them one by one would: most DNA takes this road.
  std::uint8_t codes[kProbeBlock];
  for (std::size_t i = 0; i < n; i += kProbeBlock) {
    const std::size_t size = std::min(n - i, kProbeBlock);
    const unsigned char* block = p + i;
    std::size_t letters = 0;
    unsigned ones = 0;
    unsigned others = 0;
    std::uint32_t sum = 0;  // below 4096 x 57 x 89 < 2^32
    if (plainLines(block, size, ones)) {
      // Lines of A, C, G and T of either case only: each line's letters
      // are their own codes once upper-cased; no byte needs a table.
      std::size_t at = 0;
      while (at < size) {
        const void* found = std::memchr(block + at, '\n', size - at);
        const std::size_t end =
            found == nullptr
                ? size
                : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - block);
        const std::uint32_t* weights = kChecksumWeights.data() + (checksumWeight + letters) % 57;
        const unsigned char* line = block + at;
        for (std::size_t j = 0; j < end - at; ++j)
          sum += weights[j] * std::uint32_t(line[j] & 0xDF);
        letters += end - at;
        at = end + 1;
      }
    } else {
      ones = 0;
      for (std::size_t j = 0; j < size; ++j) {
        const ProbeByte b = kProbeBytes[block[j]];
        codes[letters] = b.code;
        letters += b.code != 0;
        ones += b.gcClass == 1;
        others += b.gcClass == 2;
      }
      const std::uint32_t* weights = kChecksumWeights.data() + checksumWeight;  // next weight first
      for (std::size_t j = 0; j < letters; ++j) sum += weights[j] * std::uint32_t{codes[j]};
    }
    checksum += sum;
    checksumWeight = static_cast<unsigned>((checksumWeight + letters) % 57);
    length += letters;
    if (others == 0 && gcWeight < 0x1p52 && gcWeight == std::floor(gcWeight)) {
      gcWeight += ones;
    } else {
      for (std::size_t j = 0; j < size; ++j) gcWeight += kGcWeight[block[j]];
    }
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
