#include "core/iupac.h"

#include <array>
#include <cstdint>

#include "core/numbers.h"
#include "core/oligo_rules.h"

namespace velorn {
namespace {

constexpr std::array<std::uint8_t, 256> makeMaskTable() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < IupacCodes.size(); ++i) {
    table[static_cast<unsigned char>(IupacCodes[i])] = static_cast<std::uint8_t>(i + 1);
  }
  return table;
}
constexpr auto kMaskOf = makeMaskTable();

// The code of each checksum letter, 0 for every other byte.
constexpr std::array<std::uint8_t, 256> makeChecksumCodes() {
  std::array<std::uint8_t, 256> table{};
  for (char c : std::string_view("ABCDGHKMNRSTUVWY")) {
    table[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(c);
  }
  return table;
}
constexpr auto kChecksumCode = makeChecksumCodes();

}  // namespace

int IupacMask(char letter) {
  return kMaskOf[static_cast<unsigned char>(letter)];
}

void AppendIupac(std::string& out, std::string_view text) {
  // At most one letter per byte and a blank per three letters: write into
  // storage of that size, then cut it to what was written.
  const std::size_t start = out.size();
  out.resize(start + text.size() + text.size() / 3 + 1);
  char* const first = out.data() + start;
  char* p = first;
  int inTriplet = 0;
  auto emit = [&](char letter) {
    *p++ = letter;
    if (++inTriplet == 3) {
      *p++ = ' ';
      inTriplet = 0;
    }
  };
  // Once a "(" finds no ")" after it, no later "(" can either: remembering that
  // keeps texts like "((((..." linear.
  bool closerAhead = true;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(' && closerAhead) {
      std::size_t next = i + 1;
      const int letter = oligo_rules::GroupLetter<false>(text.data(), text.size(), next);
      if (letter != oligo_rules::kNoCloser) {
        if (letter != 0) emit(static_cast<char>(letter));
        i = next;
        continue;
      }
      closerAhead = false;
    }
    if (kMaskOf[static_cast<unsigned char>(c)] != 0) emit(c);
    ++i;
  }
  out.resize(start + static_cast<std::size_t>(p - first));
}

std::string ConvertToIupac(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 3 + 1);
  AppendIupac(out, text);
  return out;
}

unsigned GcgChecksumValue(std::string_view text) {
  // Each term is below 57 x 256 < 2^14, so a 64-bit sum cannot overflow
  // before 2^50 letters, far more than any text held in memory.
  constexpr std::uint64_t kModulus = 10000;
  std::uint64_t sum = 0;
  std::uint64_t weight = 0;
  for (char c : text) {
    weight = weight == 57 ? 1 : weight + 1;
    sum += weight * kChecksumCode[static_cast<unsigned char>(c)];
  }
  return static_cast<unsigned>(sum % kModulus);
}

std::string GcgChecksum(std::string_view text) {
  return FormatInteger(GcgChecksumValue(text));
}

}  // namespace velorn
