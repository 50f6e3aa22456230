#include "cli/oligo_kernel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "core/iupac.h"
#include "core/melting.h"
#include "core/numbers.h"
#include "core/oligo.h"

namespace velorn::cli {
namespace {

constexpr double kMillimolar = 0.001;  // mol/l per mM
constexpr double kNanomolar = 1e-9;    // mol/l per nM

// Everything one typed byte contributes, indexed by the byte as typed (a to
// z read as A to Z). A byte that is no IUPAC letter adds 0.0 to every sum,
// which leaves a double unchanged, so the loop needs no branch per byte.
struct Letter {
  double weight = 0;
  double extinction = 0;
  double gcWeight = 0;
  char letter = 0;   // upper case, also the checksum code; 0 for other bytes
  char display = 0;  // G shown as g
  char complement = 0;
  // Where the steps of kStepTerms start: `step` is 2 x (1..4) for A C G T,
  // 0 for the ambiguity letters; `stepRow` 5 x that, for the next letter.
  std::uint8_t step = 0;
  std::uint8_t stepRow = 0;
  std::uint8_t flags = 2;  // 1: an ambiguity letter, 2: not an upper-case IUPAC letter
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
      e.weight = row.weight;
      e.extinction = row.extinction;
      e.gcWeight = row.gcWeight;
      e.letter = upper;
      e.display = upper == 'G' ? 'g' : upper;
      e.complement = row.complement;
      const int base = upper == 'A'   ? 1
                       : upper == 'C' ? 2
                       : upper == 'G' ? 3
                       : upper == 'T' ? 4
                                      : 0;
      e.step = static_cast<std::uint8_t>(2 * base);
      e.stepRow = static_cast<std::uint8_t>(10 * base);
      const int unclean = byte != static_cast<unsigned char>(upper);
      e.flags = static_cast<std::uint8_t>((base == 0 ? 1 : 0) | unclean << 1);
    }
  }
  return table;
}
constexpr auto kLetters = makeLetters();

// The step table with a zero row and column 0: a step from or to a byte that
// is no plain base adds 0.0.
struct Steps {
  double enthalpy[5][5]{};
  double entropy[5][5]{};
};
constexpr Steps makeSteps() {
  Steps t;
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) {
      t.enthalpy[x + 1][y + 1] = NearestNeighbourTable[x][y].enthalpy;
      t.entropy[x + 1][y + 1] = NearestNeighbourTable[x][y].entropy;
    }
  }
  return t;
}
constexpr Steps kSteps = makeSteps();

// The same steps as one flat array of enthalpy, entropy pairs, the pair of
// first x then y at 2 (5 x + y): Letter's stepRow of x plus step of y.
constexpr std::array<double, 50> makeStepTerms() {
  std::array<double, 50> terms{};
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      terms[static_cast<std::size_t>(2 * (5 * x + y))] = kSteps.enthalpy[x][y];
      terms[static_cast<std::size_t>(2 * (5 * x + y) + 1)] = kSteps.entropy[x][y];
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

constexpr int groupBit(char upper) {
  return upper == 'A' ? 1 : upper == 'C' ? 2 : upper == 'G' ? 4 : upper == 'T' ? 8 : 0;
}

// The running values of one row, added to letter by letter in the order of
// the page's pipeline.
struct Sums {
  double weight = 0;
  double extinction = 0;
  double gcWeight = 0;
  double enthalpy = 0;
  double entropy = 0;
  std::size_t count = 0;
  std::uint64_t checksum = 0;
  unsigned checksumWeight = 0;  // 1..57 once a letter was met
  unsigned previous = 0;        // stepRow of the previous letter
  bool degenerate = false;

  void add(const Letter& e) {
    weight += e.weight;
    extinction += e.extinction;
    gcWeight += e.gcWeight;
    enthalpy += kStepTerms[previous + e.step];
    entropy += kStepTerms[previous + e.step + 1];
    const bool isLetter = e.letter != 0;
    previous = isLetter ? e.stepRow : previous;
    count += isLetter;
    checksumWeight += isLetter;
    checksumWeight = checksumWeight == 58 ? 1 : checksumWeight;
    checksum += std::uint64_t{checksumWeight} * static_cast<unsigned char>(e.letter);
    degenerate |= (e.flags & 1) != 0;
  }
};

// The grouping rule of the conversion at a "(": the letter its group stands
// for, 0 when the group vanishes, or -1 when no ")" follows (then no later
// "(" can have one either). `next` is moved past the group.
int group(const char* text, std::size_t size, std::size_t& next) {
  int mask = 0;
  std::size_t j = next;
  while (j < size && text[j] != ')') mask |= groupBit(UpperAscii(text[j++]));
  if (j == size) return -1;
  next = j + 1;
  return mask == 0 ? 0 : static_cast<unsigned char>(IupacCodes[static_cast<std::size_t>(mask - 1)]);
}

char* writeName(char* p, std::string_view name) {
  // A tab or line break inside the name would shift the columns.
  for (char c : name) *p++ = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  return p;
}

char* writeText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Room for the numbers and the Tm text of one row.
constexpr std::size_t kNumbersRoom = 8 * kMaxFixedLength + 64;

}  // namespace

OligoRowKernel::OligoRowKernel(std::string_view sel, std::string_view amorces,
                               bool tmDeterminationRequested)
    : range_(tmDeterminationRequested) {
  const double salt = ReadNumber(sel);
  const double primer = ReadNumber(amorces);
  if (!(salt > 0) || !(primer > 0)) throw std::invalid_argument("concentrations must be > 0");
  // The products and logarithms of the page's pipeline and NearestNeighbourTm.
  salt_ = salt * kMillimolar;
  primer_ = primer * kNanomolar;
  entropyTerm_ = kGasConstant * std::log(primer_ / 4);
  saltTerm_ = kSaltSlope * std::log10(1000 * salt_);
}

char* OligoRowKernel::plainTm(char* p, double enthalpy, double entropy) const {
  // NearestNeighbourTm's formula, term by term.
  entropy += kInitiationEntropy;
  const double tm =
      (-1000 * enthalpy) / (entropyTerm_ - entropy) - kKelvinToCelsius - kSaltOffset + saltTerm_;
  return WriteFixedInline<2>(p, tm);
}

std::size_t OligoRowKernel::letters(char* to, std::span<char> typed) {
  // Upper-cased IUPAC letters only, groups replaced by their letter; no
  // branch per byte but at "(".
  const std::size_t n = typed.size();
  const char* text = typed.data();
  std::size_t kept = 0;
  bool closerAhead = true;
  for (std::size_t i = 0; i < n;) {
    auto c = static_cast<unsigned char>(text[i++]);
    if (c == '(') [[unlikely]] {
      if (closerAhead) {
        const int letter = group(text, n, i);
        if (letter == 0) continue;
        if (letter < 0) {
          closerAhead = false;
        } else {
          c = static_cast<unsigned char>(letter);
        }
      }
    }
    const char letter = kUpperLetter[c];
    to[kept] = letter;
    kept += letter != 0;
  }
  return kept;
}

void OligoRowKernel::row(RowBuffer& out, std::string_view name, std::span<char> typed) {
  const std::size_t n = typed.size();
  if (n > kLongSequence) {
    char* p = out.reserve(name.size() + 1);
    p = writeName(p, name);
    *p++ = '\t';
    out.commit(p);
    longRow(out, typed);
    return;
  }
  char* p = out.reserve(name.size() + 2 * n + n / 3 + 8 + kNumbersRoom);
  p = writeName(p, name);
  *p++ = '\t';
  // Most typed texts are upper-case IUPAC letters already (no group, blank
  // or lower case): the first pass takes them as their own letters, and only
  // when a byte says otherwise are the letters made and the pass run again.
  const char* letters = typed.data();
  std::size_t count = n;
  double weight, extinction, gcWeight, enthalpy, entropy;
  std::uint64_t checksum;
  unsigned ambiguous;
  for (;;) {
    // Display text (count letters and a blank after every third), a tab,
    // then the reverse complement: both written in this one pass.
    char* display = p;
    char* reverse = p + count + count / 3 + 1 + count;  // written from its end
    weight = extinction = gcWeight = enthalpy = entropy = 0;
    std::size_t previousRow = 0;
    checksum = 0;
    unsigned flags = 0;
    auto add = [&](std::size_t i) -> unsigned {
      const Letter& e = kLetters[static_cast<unsigned char>(letters[i])];
      weight += e.weight;
      extinction += e.extinction;
      gcWeight += e.gcWeight;
      const double* step = &kStepTerms[previousRow + e.step];
      enthalpy += step[0];
      entropy += step[1];
      previousRow = e.stepRow;
      flags |= e.flags;
      *display++ = e.display;
      *--reverse = e.complement;
      return static_cast<unsigned char>(e.letter);
    };
    // Three letters and a blank at a time; the checksum weights run 1..57,
    // a multiple of three, so they restart only between triplets. The
    // triplet's w c0 + (w + 1) c1 + (w + 2) c2 as w (c0 + c1 + c2) + c1 + 2 c2.
    std::size_t i = 0;
    unsigned checksumWeight = 1;
    for (; i + 3 <= count; i += 3) {
      const unsigned c0 = add(i);
      const unsigned c1 = add(i + 1);
      const unsigned c2 = add(i + 2);
      checksum += std::uint64_t{checksumWeight} * (c0 + c1 + c2) + c1 + 2 * c2;
      *display++ = ' ';
      checksumWeight = checksumWeight == 55 ? 1 : checksumWeight + 3;
    }
    for (; i < count; ++i) checksum += std::uint64_t{checksumWeight++} * add(i);
    ambiguous = flags & 1;
    if ((flags & 2) == 0) break;
    if (letters_.size() < n) letters_.resize(n);
    count = this->letters(letters_.data(), typed);
    letters = letters_.data();
  }
  const std::size_t displaySize = count + count / 3;
  p += displaySize;
  *p++ = '\t';
  p += count;
  *p++ = '\t';
  p = WriteFixedInline<2, false>(p, weight);
  *p++ = '\t';
  p = WriteFixedInline<0, false>(p, extinction * 1000);
  *p++ = '\t';
  p = WriteIntegerInline(p, count);
  *p++ = '\t';
  const double gcPercent = count > 0 ? gcWeight / static_cast<double>(count) * 100 : 0.0;
  p = WriteFixedInline<1, false>(p, gcPercent);
  *p++ = '\t';
  p = WriteIntegerInline(p, checksum % 10000);
  *p++ = '\t';
  if (count > 1 && ambiguous != 0) [[unlikely]] {
    if (!range_) {
      p = writeText(p, "not determined");
    } else {
      out.commit(p);
      out.append(MeltingText(std::string_view(letters, count), salt_, primer_, true));
      p = out.reserve(1);
    }
  } else if (count > 1) {
    p = plainTm(p, enthalpy, entropy);
  }
  *p++ = '\n';
  out.commit(p);
}

void OligoRowKernel::longRow(RowBuffer& out, std::span<char> typed) {
  // The letters replace the typed text from its start: a letter is written
  // no further on than the byte it comes from.
  const std::size_t n = typed.size();
  char* text = typed.data();
  Sums sums;
  bool closerAhead = true;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n;) {
    auto c = static_cast<unsigned char>(text[i++]);
    if (c == '(' && closerAhead) [[unlikely]] {
      const int letter = group(text, n, i);
      if (letter == 0) continue;
      if (letter < 0) {
        closerAhead = false;
      } else {
        c = static_cast<unsigned char>(letter);
      }
    }
    const Letter& e = kLetters[c];
    text[kept] = e.letter;
    kept += e.letter != 0;
    sums.add(e);
  }
  const std::string_view letters(text, kept);

  constexpr std::size_t kPiece = RowBuffer::kBlock;  // letters per piece
  for (std::size_t at = 0; at < kept; at += kPiece) {
    const std::size_t end = std::min(kept, at + kPiece);
    char* p = out.reserve(kPiece + kPiece / 3 + 1);
    for (std::size_t i = at; i < end; ++i) {
      *p++ = kLetters[static_cast<unsigned char>(letters[i])].display;
      if (i % 3 == 2) *p++ = ' ';
    }
    out.commit(p);
    out.flushIfFull();
  }
  char* p = out.reserve(1);
  *p++ = '\t';
  out.commit(p);
  for (std::size_t done = 0; done < kept; done += kPiece) {
    const std::size_t end = std::min(kept, done + kPiece);
    p = out.reserve(kPiece);
    for (std::size_t i = done; i < end; ++i) {
      *p++ = kLetters[static_cast<unsigned char>(letters[kept - 1 - i])].complement;
    }
    out.commit(p);
    out.flushIfFull();
  }
  p = out.reserve(kNumbersRoom);
  *p++ = '\t';
  p = WriteFixed(p, sums.weight, 2);
  *p++ = '\t';
  p = WriteFixed(p, sums.extinction * 1000, 0);
  *p++ = '\t';
  p = WriteIntegerInline(p, sums.count);
  *p++ = '\t';
  const double gcPercent =
      sums.count > 0 ? sums.gcWeight / static_cast<double>(sums.count) * 100 : 0.0;
  p = WriteFixedInline<1, false>(p, gcPercent);
  *p++ = '\t';
  p = WriteIntegerInline(p, sums.checksum % 10000);
  *p++ = '\t';
  if (sums.count > 1 && sums.degenerate) {
    if (!range_) {
      p = writeText(p, "not determined");
    } else {
      out.commit(p);
      out.append(MeltingText(letters, salt_, primer_, true));
      p = out.reserve(1);
    }
  } else if (sums.count > 1) {
    p = plainTm(p, sums.enthalpy, sums.entropy);
  }
  *p++ = '\n';
  out.commit(p);
  out.flushIfFull();
}

}  // namespace velorn::cli
