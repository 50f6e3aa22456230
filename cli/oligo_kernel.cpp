#include "cli/oligo_kernel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/iupac.h"
#include "core/melting.h"
#include "core/numbers.h"
#include "core/oligo.h"
#include "core/oligo_rules.h"

namespace velorn::cli {
namespace {

constexpr double kMillimolar = 0.001;  // mol/l per mM
constexpr double kNanomolar = 1e-9;    // mol/l per nM

// Everything one typed byte contributes, indexed by the byte as typed (a to
// z read as A to Z, so that a first pass can run before it is known whether
// the text needs converting). A byte that is no IUPAC letter adds 0.0 to
// every sum, which leaves a double unchanged.
struct Letter {
  // weight and extinction side by side, added as one pair of doubles: each
  // lane is the same addition as a scalar one.
  alignas(16) double weightExtinction[2] = {0, 0};
  double gcWeight = 0;
  char display = 0;  // G shown as g
  char complement = 0;
  // Where the steps of kStepTerms start: `step` is 2 x (1..4) for A C G T,
  // 0 for the ambiguity letters; `stepRow` 5 x that, for the next letter.
  std::uint8_t step = 0;
  std::uint8_t stepRow = 0;
  std::uint8_t flags = kUnclean;

  static constexpr std::uint8_t kAmbiguous = 1;
  static constexpr std::uint8_t kUnclean = 2;  // not an upper-case IUPAC letter
};
// 32 bytes: a typed byte finds its entry with one shift.
static_assert(sizeof(Letter) == 32);

constexpr std::array<Letter, 256> makeLetters() {
  std::array<Letter, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char upper = UpperAscii(static_cast<char>(byte));
    for (const OligoLetter& row : OligoLetterTable) {
      if (row.letter != upper) continue;
      Letter& e = table[static_cast<std::size_t>(byte)];
      e.weightExtinction[0] = row.weight;
      e.weightExtinction[1] = row.extinction;
      e.gcWeight = row.gcWeight;
      e.display = upper == 'G' ? 'g' : upper;
      e.complement = row.complement;
      const int base = upper == 'A'   ? 1
                       : upper == 'C' ? 2
                       : upper == 'G' ? 3
                       : upper == 'T' ? 4
                                      : 0;
      e.step = static_cast<std::uint8_t>(2 * base);
      e.stepRow = static_cast<std::uint8_t>(10 * base);
      const bool unclean = byte != static_cast<unsigned char>(upper);
      e.flags = static_cast<std::uint8_t>((base == 0 ? Letter::kAmbiguous : 0) |
                                          (unclean ? Letter::kUnclean : 0));
    }
  }
  return table;
}
constexpr auto kLetters = makeLetters();

// The complement of each upper-case IUPAC letter, for the reverse pass of a
// long row.
constexpr std::array<char, 256> makeComplements() {
  std::array<char, 256> table{};
  for (const OligoLetter& row : OligoLetterTable) {
    table[static_cast<unsigned char>(row.letter)] = row.complement;
  }
  return table;
}
constexpr auto kComplement = makeComplements();

// The letters a complement changes, each with what it adds to the byte.
struct ComplementShift {
  char letter;
  char shift;
};
constexpr auto kComplementShifts = [] {
  std::array<ComplementShift, 12> shifts{};
  std::size_t k = 0;
  for (const OligoLetter& row : OligoLetterTable) {
    if (row.complement != row.letter) {
      shifts[k++] = {row.letter, static_cast<char>(row.complement - row.letter)};
    }
  }
  return shifts;
}();
static_assert(kComplementShifts.back().letter != 0, "every changed letter has its shift");

// The complements of the `count` upper-case IUPAC letters before `end`, last
// first, at `out`; returns the end. With SSE2 sixteen at a time: each letter
// that changes is found by a compare and shifted to its complement, then the
// sixteen reversed; the rest one by one.
char* writeReverseComplement(char* out, const char* end, std::size_t count) {
#if defined(__SSE2__)
  for (; count >= 16; count -= 16, end -= 16, out += 16) {
    const __m128i letters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    __m128i complements = letters;
    for (const ComplementShift& c : kComplementShifts) {
      const __m128i hit = _mm_cmpeq_epi8(letters, _mm_set1_epi8(c.letter));
      complements = _mm_add_epi8(complements, _mm_and_si128(hit, _mm_set1_epi8(c.shift)));
    }
    // Reversed: the four words, the two halves of each, the two bytes of each half.
    __m128i reversed = _mm_shuffle_epi32(complements, 0x1b);
    reversed = _mm_shufflehi_epi16(_mm_shufflelo_epi16(reversed, 0xb1), 0xb1);
    reversed = _mm_or_si128(_mm_slli_epi16(reversed, 8), _mm_srli_epi16(reversed, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), reversed);
  }
#endif
  for (; count > 0; --count) *out++ = kComplement[static_cast<unsigned char>(*--end)];
  return out;
}

// The padded steps as one flat array of enthalpy, entropy pairs, the pair of
// first x then y at 2 (5 x + y): Letter's stepRow of x plus step of y.
struct alignas(16) StepTerms {
  double values[50];
  constexpr double& operator[](std::size_t i) { return values[i]; }
  constexpr const double& operator[](std::size_t i) const { return values[i]; }
};
constexpr StepTerms makeStepTerms() {
  StepTerms terms{};
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      terms[static_cast<std::size_t>(2 * (5 * x + y))] = oligo_rules::kPaddedSteps.enthalpy[x][y];
      terms[static_cast<std::size_t>(2 * (5 * x + y) + 1)] =
          oligo_rules::kPaddedSteps.entropy[x][y];
    }
  }
  return terms;
}
constexpr auto kStepTerms = makeStepTerms();

// The upper-case IUPAC letter of a byte as typed, 0 for any other byte.
constexpr std::array<char, 256> makeUpperLetters() {
  std::array<char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char upper = UpperAscii(static_cast<char>(byte));
    if (IupacCodes.find(upper) != std::string_view::npos)
      table[static_cast<std::size_t>(byte)] = upper;
  }
  return table;
}
constexpr auto kUpperLetter = makeUpperLetters();

// Two doubles added lane by lane (GCC and Clang vectors: one SSE2 addition
// on x86-64, two scalar ones elsewhere).
using Pair = double __attribute__((vector_size(16)));
[[gnu::always_inline]] inline Pair loadPair(const double* aligned) {
  Pair pair;
  std::memcpy(&pair, __builtin_assume_aligned(aligned, 16), sizeof pair);
  return pair;
}

// The checksum's weight of each letter of a piece: 1 to 57, again and again.
constexpr auto kChecksumWeights = [] {
  std::array<std::uint8_t, OligoRowKernel::kPiece> weights{};
  for (std::size_t i = 0; i < weights.size(); ++i)
    weights[i] = static_cast<std::uint8_t>(i % 57 + 1);
  return weights;
}();

// The checksum's sum of a piece of upper-case IUPAC letters, weight times
// letter, apart from the chain of the letters' other sums: with SSE2
// sixteen, then eight, then four letters at a time (pairs of 16-bit products
// added into 32 bits), the last three one by one. At most 65,493 x 57 x 'Y':
// within 31 bits.
std::uint32_t weightedLetters(const char* text, std::size_t n) {
  const std::uint8_t* weights = kChecksumWeights.data();
  std::size_t k = 0;
  std::uint32_t sum = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes = zero;
  const auto addLow = [&](__m128i letters, __m128i weight) {
    lanes = _mm_add_epi32(
        lanes, _mm_madd_epi16(_mm_unpacklo_epi8(letters, zero), _mm_unpacklo_epi8(weight, zero)));
  };
  for (; k + 16 <= n; k += 16) {
    const __m128i letters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
    const __m128i weight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
    addLow(letters, weight);
    lanes = _mm_add_epi32(
        lanes, _mm_madd_epi16(_mm_unpackhi_epi8(letters, zero), _mm_unpackhi_epi8(weight, zero)));
  }
  if (k + 8 <= n) {
    addLow(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + k)),
           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + k)));
    k += 8;
  }
  if (k + 4 <= n) {
    std::int32_t letters = 0, weight = 0;
    std::memcpy(&letters, text + k, 4);
    std::memcpy(&weight, weights + k, 4);
    addLow(_mm_cvtsi32_si128(letters), _mm_cvtsi32_si128(weight));
    k += 4;
  }
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4e));
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0xb1));
  sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(lanes));
  // At most three letters left.
  if (k < n) sum += std::uint32_t{weights[k]} * static_cast<unsigned char>(text[k]);
  if (k + 1 < n) sum += std::uint32_t{weights[k + 1]} * static_cast<unsigned char>(text[k + 1]);
  if (k + 2 < n) sum += std::uint32_t{weights[k + 2]} * static_cast<unsigned char>(text[k + 2]);
#else
  for (; k < n; ++k) sum += std::uint32_t{weights[k]} * static_cast<unsigned char>(text[k]);
#endif
  return sum;
}

// The running values of one row, added to letter by letter in the order of
// the page's pipeline.
struct Sums {
  Pair weightExtinction = {0, 0};
  double gcWeight = 0;
  Pair enthalpyEntropy = {0, 0};
  std::uint64_t checksum = 0;
  std::size_t previous = 0;  // stepRow of the last letter
  unsigned flags = 0;        // Letter flags of every byte met
};

// Adds the letters of one piece (which starts on a checksum weight of 1) to
// the sums and writes their display text at `display`, a blank after every
// third letter; with Reverse, also their complements backwards from
// `reverse`. Returns the end of the display text. No branch per letter.
template <bool Reverse>
[[gnu::always_inline]] inline char* addPiece(const char* letters, std::size_t count, Sums& sums,
                                             char* display, char* reverse) {
  // Locals, so the compiler keeps them in registers.
  Pair weightExtinction = sums.weightExtinction;
  double gcWeight = sums.gcWeight;
  Pair enthalpyEntropy = sums.enthalpyEntropy;
  std::size_t previous = sums.previous;
  unsigned flags = sums.flags;
  std::uint64_t checksum = sums.checksum;
  auto add = [&](std::size_t i) {
    const Letter& e = kLetters[static_cast<unsigned char>(letters[i])];
    weightExtinction += loadPair(e.weightExtinction);
    gcWeight += e.gcWeight;
    enthalpyEntropy += loadPair(&kStepTerms[previous + e.step]);
    previous = e.stepRow;
    flags |= e.flags;
    *display++ = e.display;
    if constexpr (Reverse) *--reverse = e.complement;
  };
  // Three letters and a blank at a time.
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    add(i);
    add(i + 1);
    add(i + 2);
    *display++ = ' ';
  }
  for (; i < count; ++i) add(i);
  // The checksum apart, from the bytes themselves: they are the letters
  // when the piece is clean (an unclean one is converted and run again).
  if ((flags & Letter::kUnclean) == 0) checksum += weightedLetters(letters, count);
  sums = {weightExtinction, gcWeight, enthalpyEntropy, checksum, previous, flags};
  return display;
}

// Converts typed text in place to its upper-case IUPAC letters, groups
// replaced by their letter; returns how many. A letter is written no further
// on than the byte it comes from, so nothing unread is overwritten.
std::size_t convertInPlace(char* text, std::size_t size) {
  std::size_t kept = 0;
  bool closerAhead = true;
  for (std::size_t i = 0; i < size;) {
    auto c = static_cast<unsigned char>(text[i++]);
    if (c == '(' && closerAhead) [[unlikely]] {
      const int letter = oligo_rules::GroupLetter<true>(text, size, i);
      if (letter == 0) continue;
      if (letter == oligo_rules::kNoCloser) {
        closerAhead = false;
      } else {
        c = static_cast<unsigned char>(letter);
      }
    }
    const char letter = kUpperLetter[c];
    text[kept] = letter;
    kept += letter != 0;
  }
  return kept;
}

// Rows of plain bases only, as typed in upper case, the common case: cheaper
// per letter, with the same text. The Tm's step sums are added in order as
// always; the weight, extinction and GC sums come from the count of each
// base, as exact integers (hundredths). The page adds them as doubles, letter
// by letter: for at most kPiece letters its sums lie within 2e-4 of the exact
// ones, far from the 0.005 that would change a printed digit (and the GC sum
// of plain bases is a count either way), so both print the same.
struct alignas(8) PlainBase {
  std::uint16_t rowOffset = 0;    // bytes into kStepTerms of this base's row
  std::uint8_t columnOffset = 0;  // bytes into a row of this base's column
  char display = 0;
  char complement = 0;
};
// 8 bytes: a typed byte finds its entry by a scaled index alone.
static_assert(sizeof(PlainBase) == 8);
constexpr const char kPlainLetters[] = "ACGT";
constexpr std::array<PlainBase, 256> makePlainBases() {
  std::array<PlainBase, 256> table{};
  for (int code = 1; code <= 4; ++code) {
    const char letter = kPlainLetters[code - 1];
    PlainBase& b = table[static_cast<unsigned char>(letter)];
    b.rowOffset = static_cast<std::uint16_t>(16 * 5 * code);
    b.columnOffset = static_cast<std::uint8_t>(16 * code);
    b.display = letter == 'G' ? 'g' : letter;
    b.complement = kLetters[static_cast<unsigned char>(letter)].complement;
  }
  return table;
}
constexpr auto kPlainBases = makePlainBases();

// 1 in the 16-bit field of the counts of A, C, G or T; 0 for other bytes.
constexpr std::array<std::uint64_t, 256> makeCountUnits() {
  std::array<std::uint64_t, 256> table{};
  for (std::size_t code = 0; code < 4; ++code) {
    table[static_cast<unsigned char>(kPlainLetters[code])] = std::uint64_t{1} << (16 * code);
  }
  return table;
}
constexpr auto kCountUnits = makeCountUnits();

// A letter's weight and extinction in hundredths, exactly.
constexpr std::int64_t hundredths(double value) {
  return static_cast<std::int64_t>(value * 100 + 0.5);
}

// Per plain base A, C, G, T: weight and extinction in hundredths, whether G or C.
struct PlainBaseFigures {
  std::int64_t weight[4];
  std::int64_t extinction[4];
  std::int64_t gc[4];
};
constexpr PlainBaseFigures makePlainBaseFigures() {
  PlainBaseFigures f{};
  for (std::size_t i = 0; i < 4; ++i) {
    for (const OligoLetter& row : OligoLetterTable) {
      if (row.letter != kPlainLetters[i]) continue;
      f.weight[i] = hundredths(row.weight);
      f.extinction[i] = hundredths(row.extinction);
      f.gc[i] = row.gcWeight == 1 ? 1 : 0;
    }
  }
  return f;
}
constexpr PlainBaseFigures kPlainBaseFigures = makePlainBaseFigures();

// One row of plain bases being summed: its letters, where its display text
// goes and where its reverse complement ends, and its running sums.
struct PlainLane {
  const char* text;
  char* display;
  char* reverse;
  Pair enthalpyEntropy = {0, 0};
  std::uint64_t counts = 0;  // A, C, G, T in 16-bit fields, lowest first
  std::size_t previous = 0;  // rowOffset of the last base, 0 before the first

  // Letter i's step terms and counts added to the sums; its figures.
  [[gnu::always_inline]] const PlainBase& sum(std::size_t i) {
    const auto* steps = reinterpret_cast<const char*>(&kStepTerms[0]);
    const auto c = static_cast<unsigned char>(text[i]);
    const PlainBase& b = kPlainBases[c];
    enthalpyEntropy += loadPair(reinterpret_cast<const double*>(steps + previous + b.columnOffset));
    previous = b.rowOffset;
    counts += kCountUnits[c];
    return b;
  }
  [[gnu::always_inline]] void add(std::size_t i) {
    const PlainBase& b = sum(i);
    *display++ = b.display;
    *--reverse = b.complement;
  }
  // One letter's sums, its display byte and its complement shifted into
  // the words that hold them.
  [[gnu::always_inline]] void addTo(std::size_t i, std::uint64_t& shown, int shownShift,
                                    std::uint64_t& complements, int complementShift) {
    const PlainBase& b = sum(i);
    shown |= std::uint64_t{static_cast<unsigned char>(b.display)} << shownShift;
    complements |= std::uint64_t{static_cast<unsigned char>(b.complement)} << complementShift;
  }
  // Six letters, their display with its two blanks in one eight-byte store
  // and their complements in another. Byte stores would cost more than the
  // letters' sums. The reverse's store covers the two bytes before its six,
  // which later letters' complements overwrite, or the tab before the
  // reverse and the display's last blank (stored after it).
  [[gnu::always_inline]] void addSix(std::size_t i) {
    std::uint64_t shown = std::uint64_t{' '} << 24 | std::uint64_t{' '} << 56;
    std::uint64_t complements = 0;
    addTo(i, shown, 0, complements, 56);
    addTo(i + 1, shown, 8, complements, 48);
    addTo(i + 2, shown, 16, complements, 40);
    addTo(i + 3, shown, 32, complements, 32);
    addTo(i + 4, shown, 40, complements, 24);
    addTo(i + 5, shown, 48, complements, 16);
    reverse -= 6;
    std::memcpy(reverse - 2, &complements, 8);
    std::memcpy(display, &shown, 8);
    display += 8;
  }
  // Three letters in the same way, by four-byte stores.
  [[gnu::always_inline]] void addThree(std::size_t i) {
    std::uint64_t shown = std::uint64_t{' '} << 24;
    std::uint64_t complements = 0;
    addTo(i, shown, 0, complements, 24);
    addTo(i + 1, shown, 8, complements, 16);
    addTo(i + 2, shown, 16, complements, 8);
    reverse -= 3;
    const auto reverseWord = static_cast<std::uint32_t>(complements);
    const auto shownWord = static_cast<std::uint32_t>(shown);
    std::memcpy(reverse - 1, &reverseWord, 4);
    std::memcpy(display, &shownWord, 4);
    display += 4;
  }
  // The letters from `i` (a multiple of 6) to `n`.
  [[gnu::always_inline]] void addRest(std::size_t i, std::size_t n) {
    for (; i + 6 <= n; i += 6) addSix(i);
    if (i + 3 <= n) {
      addThree(i);
      i += 3;
    }
    for (; i < n; ++i) add(i);
  }
  // Whether every byte of the n was a plain base: any other counts for none.
  [[gnu::always_inline]] bool allPlain(std::size_t n) const {
    const std::uint64_t total =
        (counts & 0xffff) + (counts >> 16 & 0xffff) + (counts >> 32 & 0xffff) + (counts >> 48);
    return total == n;
  }
};

// The printed figures of a row of plain bases.
struct PlainFigures {
  std::int64_t weight = 0;      // hundredths
  std::int64_t extinction = 0;  // hundredths
  std::int64_t gc = 0;
  std::uint64_t checksum = 0;
  double tm = 0;  // for rows of more than one letter
};

[[gnu::always_inline]] inline PlainFigures plainFigures(const PlainLane& lane, std::size_t n,
                                                        const oligo_rules::TmTerms& terms) {
  PlainFigures f;
  for (std::size_t base = 0; base < 4; ++base) {
    const auto bases = static_cast<std::int64_t>(lane.counts >> (16 * base) & 0xffff);
    f.weight += bases * kPlainBaseFigures.weight[base];
    f.extinction += bases * kPlainBaseFigures.extinction[base];
    f.gc += bases * kPlainBaseFigures.gc[base];
  }
  f.checksum = weightedLetters(lane.text, n);
  f.tm = oligo_rules::TmFromStepSums(lane.enthalpyEntropy[0], lane.enthalpyEntropy[1], terms);
  return f;
}

char* writeName(char* p, std::string_view name) {
  // A tab or line break inside the name would shift the columns.
  for (char c : name) *p++ = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  return p;
}

// Room for the numbers and the Tm text of one row.
constexpr std::size_t kNumbersRoom = 8 * kMaxFixedLength + 64;

// Room for a whole row of `count` letters past the name: display, tab,
// reverse, numbers.
constexpr std::size_t rowRoom(std::size_t count) {
  return 2 * count + count / 3 + 8 + kNumbersRoom;
}

// The columns from len to gcgchecksum, each after a tab, and the tab before melt.
[[gnu::always_inline]] inline char* writeCounts(char* p, std::size_t count, double gcWeight,
                                                std::uint64_t checksum) {
  *p++ = '\t';
  p = WriteIntegerInline(p, count);
  *p++ = '\t';
  const double gcPercent = count > 0 ? gcWeight / static_cast<double>(count) * 100 : 0.0;
  p = WriteFixedInline<1, false>(p, gcPercent);
  *p++ = '\t';
  p = WriteIntegerInline(p, checksum % 10000);
  *p++ = '\t';
  return p;
}

// Bytes from the start of a row's display text to the end of its reverse
// complement: the display with a blank after every third letter, a tab, the
// reverse.
constexpr std::size_t lettersSize(std::size_t count) {
  return 2 * count + count / 3 + 1;
}

// `size` bytes to `to` from `from`, sixteen at a time: up to 15 bytes past
// the end are read at `from` and written at `to`, both within room.
[[gnu::always_inline]] inline char* copyLetters(char* to, const char* from, std::size_t size) {
  for (std::size_t k = 0; k < size; k += 16) std::memcpy(to + k, from + k, 16);
  return to + size;
}

}  // namespace

// The len and gc columns of plain rows of up to kMost letters, each after
// its tab, as writeCounts writes them, kept by length: most inputs hold rows
// of a few lengths, and the gc column's division and rounding cost more
// than a look-up. Filled for a length when a row of it first comes.
class OligoLengthTexts {
 public:
  static constexpr std::size_t kMost = 64;

  // At `p`, with 16 bytes of room; returns the end.
  [[gnu::always_inline]] char* write(char* p, std::size_t n, std::size_t gc) {
    if (!filled_[n]) [[unlikely]]
      fill(n);
    // The text in the low bytes, its length in the highest, which the next
    // column overwrites.
    std::memcpy(p, &length_[n], 4);
    p += length_[n] >> 24;
    const std::uint64_t gcText = gc_[n][gc];
    std::memcpy(p, &gcText, 8);
    return p + (gcText >> 56);
  }

 private:
  void fill(std::size_t n) {
    char text[kMaxFixedLength + 32];
    char* end = writeCounts(text, n, 0, 0);  // "\t<n>\t"
    const auto lengthSize = static_cast<std::size_t>(std::find(text + 1, end, '\t') - text);
    std::uint32_t length = 0;
    std::memcpy(&length, text, lengthSize);
    length_[n] = length | static_cast<std::uint32_t>(lengthSize) << 24;
    for (std::size_t gc = 0; gc <= n; ++gc) {
      end = writeCounts(text, n, static_cast<double>(gc), 0);
      // "\t<gc>" from the tab after the length to the one after gc.
      char* from = text + lengthSize;
      const auto size = static_cast<std::size_t>(std::find(from + 1, end, '\t') - from);
      std::uint64_t gcText = 0;
      std::memcpy(&gcText, from, std::min<std::size_t>(size, 7));
      gc_[n][gc] = gcText | static_cast<std::uint64_t>(size) << 56;
    }
    filled_[n] = true;
  }

  // Only `filled_` is set at the start (the rest is written as it is
  // filled), so a run of a few rows does not clear 34 KB.
  std::array<bool, kMost + 1> filled_{};
  std::array<std::uint32_t, kMost + 1> length_;
  std::array<std::array<std::uint64_t, kMost + 1>, kMost + 1> gc_;
};
// Every text fits its word: "\t64" and "\t100.0".
static_assert(OligoLengthTexts::kMost < 100);

namespace {

// The rest of a row of plain bases after its reverse, which ends at `p`: the
// columns from mw on and the line end. Returns the end. The len and gc
// columns from `texts` where given (a row of at most kMost letters).
[[gnu::always_inline]] inline char* writePlainNumbers(char* p, std::size_t n, const PlainFigures& f,
                                                      OligoLengthTexts* texts) {
  *p++ = '\t';
  p = WriteScaledInline<2>(p, static_cast<std::uint64_t>(f.weight));
  *p++ = '\t';
  p = WriteIntegerInline(p, static_cast<std::uint64_t>(f.extinction) * 10);
  if (texts != nullptr) {
    p = texts->write(p, n, static_cast<std::size_t>(f.gc));
    *p++ = '\t';
    p += detail::WriteDigits(p, std::uint64_t{detail::kFourDigits[f.checksum % 10000]} << 32, 1);
    *p++ = '\t';
  } else {
    p = writeCounts(p, n, static_cast<double>(f.gc), f.checksum);
  }
  if (n > 1) p = WriteFixedInline<2>(p, f.tm);
  *p++ = '\n';
  return p;
}

}  // namespace

OligoRowKernel::~OligoRowKernel() = default;
OligoRowKernel::OligoRowKernel(OligoRowKernel&&) noexcept = default;

OligoLengthTexts& OligoRowKernel::lengthTexts() {
  // Default-initialised: see OligoLengthTexts.
  if (!lengthTexts_) lengthTexts_.reset(new OligoLengthTexts);
  return *lengthTexts_;
}

OligoRowKernel::OligoRowKernel(std::string_view sel, std::string_view amorces,
                               bool tmDeterminationRequested)
    : range_(tmDeterminationRequested) {
  const double salt = ReadNumber(sel);
  const double primer = ReadNumber(amorces);
  if (!(salt > 0) || !(primer > 0)) throw std::invalid_argument("concentrations must be > 0");
  // The products and logarithms of the page's pipeline and NearestNeighbourTm.
  salt_ = salt * kMillimolar;
  primer_ = primer * kNanomolar;
  const oligo_rules::TmTerms terms = oligo_rules::TmTermsFor(salt_, primer_);
  entropyTerm_ = terms.entropyTerm;
  saltTerm_ = terms.saltTerm;
}

void OligoRowKernel::row(RowBuffer& out, std::string_view name, std::span<char> typed) {
  const std::size_t n = typed.size();
  // A short text gets its whole row's room at once, behind the name.
  const bool fits = n <= kPiece;
  char* p = out.reserve(name.size() + 1 + (fits ? rowRoom(n) : 0));
  p = writeName(p, name);
  *p++ = '\t';
  if (!fits) {
    out.commit(p);
  } else {
    // Most rows are plain bases as typed: the display and the reverse in
    // the same pass as the sums.
    PlainLane lane{typed.data(), p, p + lettersSize(n)};
    lane.addRest(0, n);
    if (lane.allPlain(n)) {
      p[n + n / 3] = '\t';
      out.commit(writePlainNumbers(p + lettersSize(n), n, plainFigures(lane, n, terms()),
                                   n <= OligoLengthTexts::kMost ? &lengthTexts() : nullptr));
      return;
    }
  }
  unplainRow(out, p, typed);
}

void OligoRowKernel::rows(RowBuffer& out, std::string_view nameA, std::span<char> typedA,
                          std::string_view nameB, std::span<char> typedB) {
  const std::size_t nA = typedA.size(), nB = typedB.size();
  if (nA > kPairLetters || nB > kPairLetters) {
    row(out, nameA, typedA);
    row(out, nameB, typedB);
    return;
  }
  // A's row in place; B's display and reverse in the scratch, until A's row
  // is written and B's place known. The two lanes' letters go in turn, so
  // that their chains of additions overlap.
  char* p = out.reserve(nameA.size() + 1 + rowRoom(nA) + nameB.size() + 1 + rowRoom(nB));
  p = writeName(p, nameA);
  *p++ = '\t';
  PlainLane a{typedA.data(), p, p + lettersSize(nA)};
  PlainLane b{typedB.data(), scratch_.data(), scratch_.data() + lettersSize(nB)};
  const std::size_t both = std::min(nA, nB) / 6 * 6;
  for (std::size_t i = 0; i < both; i += 6) {
    a.addSix(i);
    b.addSix(i);
  }
  a.addRest(both, nA);
  b.addRest(both, nB);
  const bool plainB = b.allPlain(nB);
  OligoLengthTexts& texts = lengthTexts();
  OligoLengthTexts* const textsA = nA <= OligoLengthTexts::kMost ? &texts : nullptr;
  OligoLengthTexts* const textsB = nB <= OligoLengthTexts::kMost ? &texts : nullptr;
  if (a.allPlain(nA)) {
    const PlainFigures figuresA = plainFigures(a, nA, terms());
    p[nA + nA / 3] = '\t';
    if (plainB) {
      const PlainFigures figuresB = plainFigures(b, nB, terms());
      p = writePlainNumbers(p + lettersSize(nA), nA, figuresA, textsA);
      p = writeName(p, nameB);
      *p++ = '\t';
      scratch_[nB + nB / 3] = '\t';
      p = copyLetters(p, scratch_.data(), lettersSize(nB));
      out.commit(writePlainNumbers(p, nB, figuresB, textsB));
      return;
    }
    out.commit(writePlainNumbers(p + lettersSize(nA), nA, figuresA, textsA));
  } else {
    unplainRow(out, p, typedA);
  }
  p = out.reserve(nameB.size() + 1 + rowRoom(nB));
  p = writeName(p, nameB);
  *p++ = '\t';
  if (!plainB) {
    unplainRow(out, p, typedB);
    return;
  }
  scratch_[nB + nB / 3] = '\t';
  p = copyLetters(p, scratch_.data(), lettersSize(nB));
  out.commit(writePlainNumbers(p, nB, plainFigures(b, nB, terms()), textsB));
}

void OligoRowKernel::unplainRow(RowBuffer& out, char* p, std::span<char> typed) {
  const std::size_t n = typed.size();
  char* const text = typed.data();
  const bool fits = n <= kPiece;
  // The letters are taken as typed, piece by piece, and only when a piece
  // meets a byte that is no upper-case IUPAC letter (a group, blank or lower
  // case) is the rest converted in place and that piece run again. A row of
  // one piece writes its reverse complement in the same pass; a longer one
  // in a pass of its own, once its display is out.
  Sums sums;
  std::size_t count = n;  // letters, as far as is known
  bool converted = false;
  for (std::size_t at = 0;;) {
    const std::size_t end = std::min(count, at + kPiece);
    const Sums before = sums;
    if (at == 0 && end == count) {
      char* display = fits ? p : out.reserve(rowRoom(count));
      char* reverseEnd = display + count + count / 3 + 1 + count;
      char* displayEnd = addPiece<true>(text, count, sums, display, reverseEnd);
      if (!converted && (sums.flags & Letter::kUnclean) != 0) {
        sums = before;
        count = convertInPlace(text, count);
        converted = true;
        continue;
      }
      *displayEnd = '\t';
      p = reverseEnd;
      break;
    }
    char* piece = out.reserve(kPiece + kPiece / 3 + 1);
    char* pieceEnd = addPiece<false>(text + at, end - at, sums, piece, nullptr);
    if (!converted && (sums.flags & Letter::kUnclean) != 0) {
      sums = before;
      count = at + convertInPlace(text + at, count - at);
      converted = true;
      continue;
    }
    out.commit(pieceEnd);
    out.flushIfFull();
    at = end;
    if (at == count) {
      p = out.reserve(1);
      *p++ = '\t';
      out.commit(p);
      for (std::size_t done = 0; done < count; done += kPiece) {
        const std::size_t last = std::min(count, done + kPiece);
        p = out.reserve(kPiece);
        p = writeReverseComplement(p, text + (count - done), last - done);
        out.commit(p);
        out.flushIfFull();
      }
      p = out.reserve(kNumbersRoom);
      break;
    }
  }

  *p++ = '\t';
  p = WriteFixedInline<2, false>(p, sums.weightExtinction[0]);
  *p++ = '\t';
  p = WriteFixedInline<0, false>(p, sums.weightExtinction[1] * 1000);
  p = writeCounts(p, count, sums.gcWeight, sums.checksum);
  if (count > 1 && (sums.flags & Letter::kAmbiguous) != 0) [[unlikely]] {
    if (!range_) {
      constexpr std::string_view kNotDetermined = "not determined";
      std::memcpy(p, kNotDetermined.data(), kNotDetermined.size());
      p += kNotDetermined.size();
    } else {
      out.commit(p);
      out.append(MeltingText(std::string_view(text, count), salt_, primer_, true));
      p = out.reserve(1);
    }
  } else if (count > 1) {
    const double tm = oligo_rules::TmFromStepSums(sums.enthalpyEntropy[0], sums.enthalpyEntropy[1],
                                                  {entropyTerm_, saltTerm_});
    p = WriteFixedInline<2>(p, tm);
  }
  *p++ = '\n';
  out.commit(p);
}

}  // namespace velorn::cli
