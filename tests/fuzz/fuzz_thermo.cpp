// The thermodynamics on any input: the sequence reader on raw bytes, then the
// duplex Tm, the hairpin and the dimers of what it accepts (or of bases made
// from the bytes, to reach the searches more often), under conditions taken
// from the input. Checks what must hold whatever the figures: the free energy
// is the enthalpy less T times the entropy, every figure finite, no structure
// of an empty sequence, a drawing of four lines of one length whose pairs are
// the pairs reported, and a dimer the same whichever sequence comes first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/thermo/conditions.h"
#include "core/thermo/duplex.h"
#include "core/thermo/structure.h"
#include "fuzz_support.h"

using namespace velorn;
using namespace velorn::fuzz;
using namespace velorn::thermo;

namespace {

constexpr std::size_t kHeader = 7;

// Realistic to far-fetched solutions; some have no cations at all, which the
// checker refuses.
Conditions ConditionsFrom(const std::uint8_t* h) {
  Conditions c;
  c.monovalent = h[0] * 4.0;                     // 0 .. 1020 mM
  c.divalent = h[1] / 10.0;                      // 0 .. 25.5 mM
  c.dntp = h[2] / 20.0;                          // 0 .. 12.75 mM
  c.dna = std::pow(10.0, h[3] / 255.0 * 8 - 2);  // 0.01 nM .. 1 mM
  c.temperature = h[4] / 2.0 - 20;               // -20 .. 107.5 C
  c.dmso = h[5] & 15;                            // 0 .. 15 %
  c.formamide = (h[5] >> 4) / 10.0;              // 0 .. 1.5 mol/l
  return c;
}

bool Near(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

bool IsBase(char c) {
  return c == 'A' || c == 'C' || c == 'G' || c == 'T';
}

bool Complementary(char x, char y) {
  return (x == 'A' && y == 'T') || (x == 'T' && y == 'A') || (x == 'C' && y == 'G') ||
         (x == 'G' && y == 'C');
}

// The reader on raw bytes: both forms agree, the result is plain, an error
// names a byte of the input and its place.
void CheckReader(std::string_view typed) {
  const auto read = ReadPlainSequence(typed);
  std::string bases = "stale";
  SequenceError error;
  const bool ok = ReadPlainSequence(typed, bases, error);
  VELORN_FUZZ_CHECK(ok == std::holds_alternative<PlainSequence>(read));
  if (ok) {
    VELORN_FUZZ_CHECK(std::get<PlainSequence>(read).bases == bases);
    VELORN_FUZZ_CHECK(!bases.empty());
    std::size_t letters = 0;
    for (char c : typed) {
      const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
      letters += !blank;
    }
    VELORN_FUZZ_CHECK(bases.size() == letters);
    for (char c : bases) VELORN_FUZZ_CHECK(IsBase(c));
    return;
  }
  const SequenceError& e = std::get<SequenceError>(read);
  VELORN_FUZZ_CHECK(!e.message.empty());
  VELORN_FUZZ_CHECK(e.position == error.position && e.letter == error.letter);
  VELORN_FUZZ_CHECK(e.position <= typed.size());
  if (e.position > 0) VELORN_FUZZ_CHECK(typed[e.position - 1] == e.letter);
}

void CheckDuplex(const std::string& bases, const Conditions& c) {
  if (bases.size() < 2) return;
  for (NnTable table : {NnTable::santalucia1998, NnTable::breslauer1986}) {
    for (SaltCorrection correction :
         {SaltCorrection::santalucia, SaltCorrection::schildkraut, SaltCorrection::owczarzy}) {
      const DuplexResult r = DuplexTm(bases, c, table, correction);
      VELORN_FUZZ_CHECK(std::isfinite(r.tm) && std::isfinite(r.dh) && std::isfinite(r.ds) &&
                        std::isfinite(r.dg));
      VELORN_FUZZ_CHECK(Near(r.dg, r.dh - (c.temperature + 273.15) * r.ds / 1000));
    }
  }
}

// What holds for every structure; `top` and `bottom` are the sequences of
// the drawing's strands 1 and 2 (both the one sequence for a hairpin).
void CheckStructure(const Structure& s, const Conditions& c, std::string_view top,
                    std::string_view bottom, bool hairpin) {
  if (!s.found) {
    VELORN_FUZZ_CHECK(s.drawing.empty() && s.pairs.empty() && s.dg == 0 && s.tm == 0);
    VELORN_FUZZ_CHECK(StructureOneLine(s).empty());
    return;
  }
  VELORN_FUZZ_CHECK(std::isfinite(s.dh) && std::isfinite(s.ds) && std::isfinite(s.dg) &&
                    std::isfinite(s.tm));
  VELORN_FUZZ_CHECK(Near(s.dg, s.dh - (c.temperature + 273.15) * s.ds / 1000));
  VELORN_FUZZ_CHECK(!s.pairs.empty());
  for (const auto& [i, j] : s.pairs) {
    VELORN_FUZZ_CHECK(i >= 1 && j >= 1);
    VELORN_FUZZ_CHECK(static_cast<std::size_t>(i) <= top.size() &&
                      static_cast<std::size_t>(j) <= bottom.size());
    VELORN_FUZZ_CHECK(Complementary(top[i - 1], bottom[j - 1]));
    if (hairpin) VELORN_FUZZ_CHECK(j - i > 3);
  }
  VELORN_FUZZ_CHECK(s.drawing.size() == 4);
  const std::size_t width = s.drawing[0].size();
  for (const std::string& line : s.drawing) {
    VELORN_FUZZ_CHECK(line.size() == width);
    for (char ch : line) VELORN_FUZZ_CHECK(ch == ' ' || IsBase(ch));
  }
  // The two paired lines have their bases in the same columns, and each
  // such column is a pair.
  std::size_t pairedColumns = 0;
  for (std::size_t k = 0; k < width; ++k) {
    const char p1 = s.drawing[1][k], p2 = s.drawing[2][k];
    VELORN_FUZZ_CHECK((p1 == ' ') == (p2 == ' '));
    if (p1 == ' ') continue;
    VELORN_FUZZ_CHECK(Complementary(p1, p2));
    ++pairedColumns;
  }
  // A dimer draws every pair it counts; a hairpin at least one.
  if (hairpin)
    VELORN_FUZZ_CHECK(pairedColumns >= 1 && pairedColumns <= s.pairs.size());
  else
    VELORN_FUZZ_CHECK(pairedColumns == s.pairs.size());
  const std::string one = StructureOneLine(s);
  VELORN_FUZZ_CHECK(one.size() == 2 * width + 15);
}

bool SameFigures(const Structure& x, const Structure& y) {
  return x.found == y.found && Near(x.dh, y.dh) && Near(x.ds, y.ds) && Near(x.dg, y.dg) &&
         Near(x.tm, y.tm);
}

void Report(const char* what, const std::string& a, const std::string& b, const Structure& x,
            const Structure& y) {
  std::fprintf(stderr, "%s: %s / %s: dG %.17g / %.17g, Tm %.17g / %.17g, pairs %zu / %zu\n", what,
               a.c_str(), b.c_str(), x.dg, y.dg, x.tm, y.tm, x.pairs.size(), y.pairs.size());
}

void CheckStructures(const std::string& a, const std::string& b, const Conditions& c) {
  for (const std::string* s : {&a, &b}) {
    if (s->empty() || s->size() > kMaxStructureLength) continue;
    CheckStructure(Hairpin(*s, c), c, *s, *s, true);
  }
  VELORN_FUZZ_CHECK(!Hairpin("", c).found);
  for (DimerMode mode : {DimerMode::any, DimerMode::end1, DimerMode::end2}) {
    VELORN_FUZZ_CHECK(!Dimer("", b, c, mode).found);
    VELORN_FUZZ_CHECK(!Dimer(a, "", c, mode).found);
  }
  if (a.empty() || b.empty() || a.size() > kMaxStructureLength || b.size() > kMaxStructureLength)
    return;

  const Structure any = Dimer(a, b, c, DimerMode::any);
  const Structure anySwapped = Dimer(b, a, c, DimerMode::any);
  CheckStructure(any, c, a, b, false);
  CheckStructure(anySwapped, c, b, a, false);
  // Either order is the same duplex turned round: the same figures and as
  // many pairs. Not always the same pairs: where two structures cost exactly
  // the same (a bulge in the TT of ATGCATGCATGCATGC / ATGCATGCATTGCATG, a
  // helix sliding along a run of A, or AG/TC found at either of two places
  // of AAAAAAAAAAAAAAAAAAAAAAAAAAGACTCCA / ATAAAAAAAAAAAAGACTCCAATAACAACCAAT)
  // each order keeps the one its search meets first. VELORN_FUZZ_STRICT_DIMER
  // set asks for the same pairs too, to find such ties.
  static const bool strict = std::getenv("VELORN_FUZZ_STRICT_DIMER") != nullptr;
  std::vector<std::pair<int, int>> swapped;
  for (const auto& [i, j] : anySwapped.pairs) swapped.emplace_back(j, i);
  std::vector<std::pair<int, int>> pairs = any.pairs;
  std::sort(swapped.begin(), swapped.end());
  std::sort(pairs.begin(), pairs.end());
  // Two equal strands: the same call, its mirror image no other structure.
  const bool samePairs = a == b || (strict ? pairs == swapped : pairs.size() == swapped.size());
  if (!SameFigures(any, anySwapped) || !samePairs) {
    Report("dimer differs with the order", a, b, any, anySwapped);
    Fail("dimer differs with the order");
  }

  // Anchored at a 3' end: END1 of (a, b) is END2 of (b, a), drawing and all.
  const Structure end1 = Dimer(a, b, c, DimerMode::end1);
  const Structure end2 = Dimer(b, a, c, DimerMode::end2);
  CheckStructure(end1, c, a, b, false);
  CheckStructure(end2, c, a, b, false);
  if (!SameFigures(end1, end2) || end1.pairs != end2.pairs || end1.drawing != end2.drawing) {
    Report("END1 and swapped END2 differ", a, b, end1, end2);
    Fail("END1 and swapped END2 differ");
  }
  // An anchored dimer ends at the 3' base of its first strand; with no pair
  // there, the pair of the first base with the second strand's last stands
  // alone (as the peer reports it).
  if (end1.found) {
    const std::vector<std::pair<int, int>> fallback{{1, static_cast<int>(b.size())}};
    VELORN_FUZZ_CHECK(end1.pairs.back().first == static_cast<int>(a.size()) ||
                      end1.pairs == fallback);
  }
}

}  // namespace

// Layout: 7 header bytes (six of conditions, one of flags), then the text.
// Flag bit 0 set: the text is two raw sequences cut at the first NUL, read by
// the sequence reader; clear: every byte is a base (two bits each), the first
// half the first sequence (bit 1 moves the cut by one). Bit 2: the second
// sequence is the first (a self-dimer).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const Conditions c = ConditionsFrom(data);
  const std::uint8_t flags = data[6];
  const std::uint8_t* text = data + kHeader;
  const std::size_t textSize = size - kHeader;

  std::string a, b;
  if (flags & 1) {
    const std::vector<std::string> parts = Parts(text, textSize, 2);
    for (const std::string& part : parts) CheckReader(part);
    CheckReader(AsText(text, textSize));
    std::string* out[] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
      const auto read = ReadPlainSequence(parts[k]);
      if (const auto* plain = std::get_if<PlainSequence>(&read)) *out[k] = plain->bases;
    }
  } else {
    static constexpr char kBases[] = {'A', 'C', 'G', 'T'};
    const std::size_t used = std::min(textSize, 2 * kMaxStructureLength);
    const std::size_t half = used / 2 + (flags >> 1 & 1);
    for (std::size_t k = 0; k < used; ++k) (k < half ? a : b).push_back(kBases[text[k] & 3]);
  }
  if (flags & 4) b = a;  // a self-dimer

  if (!CheckConditions(c).empty()) return 0;
  CheckDuplex(a, c);
  CheckDuplex(b, c);
  CheckStructures(a, b, c);
  return 0;
}
