// Candidate oligos: the scan over 3' ends and lengths, the filters in
// primer3's order and the oligo penalty of primer3's manual ("How primer3
// calculates the penalty value").
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "core/design/design_internal.h"
#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/thermo/nn_tables.h"
#include "core/thermo/structure.h"
#include "core/units.h"

namespace velorn::design::detail {

thread_local bool tGeneralScan = false;

namespace {

// SantaLucia (1998) initiation and symmetry in tenths (core/thermo/nn_tables.h).
constexpr long long kInitGcDh10 = 1, kInitGcDs10 = -28, kInitAtDh10 = 23, kInitAtDs10 = 41;
constexpr long long kSymmetryDs10 = -14;

bool IsGc(char base) {
  return base == 'G' || base == 'C';
}

// The Watson-Crick partner of a plain base; 0 for any other code.
char Complement(char base) {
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

bool Overlaps(int start, int length, const Interval& region) {
  return start <= region.start + region.length - 1 && region.start <= start + length - 1;
}

int LongestRun(std::string_view bases) {
  int best = 0, run = 0;
  char last = 0;
  for (char c : bases) {
    run = (c == last) ? run + 1 : 1;
    last = c;
    best = std::max(best, run);
  }
  return best;
}

// The Tm of a structure as primer3 prints it: 0 when none forms or it melts below 0 C.
double StructureTm(const thermo::Structure& s) {
  return s.found ? std::max(0.0, s.tm) : 0.0;
}

double Above(double weight, double value, double opt) {
  return value > opt ? weight * (value - opt) : 0.0;
}
double Below(double weight, double value, double opt) {
  return value < opt ? weight * (opt - value) : 0.0;
}

}  // namespace

bool StopsLengthening(Reject reason) {
  switch (reason) {
    case Reject::excluded:
    case Reject::ns:
    case Reject::gcClamp:
    case Reject::endGc:
    case Reject::polyX:
    case Reject::endStability:
      return true;
    case Reject::selfAny:
      // Not shared by a longer candidate, but primer3 stops there too when
      // the self-dimer is computed at the scan (a weight needs it): its
      // counts show it.
      return true;
    default:
      return false;
  }
}

namespace {

// Where each failure is counted (none: ok).
int OligoCounts::*CountOf(Reject reason) {
  switch (reason) {
    case Reject::none:
      return &OligoCounts::ok;
    case Reject::excluded:
      return &OligoCounts::excluded;
    case Reject::ns:
      return &OligoCounts::ns;
    case Reject::gc:
      return &OligoCounts::gc;
    case Reject::gcClamp:
      return &OligoCounts::gcClamp;
    case Reject::endGc:
      return &OligoCounts::endGc;
    case Reject::polyX:
      return &OligoCounts::polyX;
    case Reject::lowTm:
      return &OligoCounts::lowTm;
    case Reject::highTm:
      return &OligoCounts::highTm;
    case Reject::endStability:
      return &OligoCounts::endStability;
    case Reject::selfAny:
      return &OligoCounts::selfAny;
    case Reject::selfEnd:
      return &OligoCounts::selfEnd;
    case Reject::hairpin:
      return &OligoCounts::hairpin;
    case Reject::mispriming:
      return &OligoCounts::mispriming;
  }
  return &OligoCounts::ok;
}

}  // namespace

void Count(OligoCounts& c, Reject reason) {
  ++(c.*CountOf(reason));
}

double StructureTerm(double weight, double value, double tm) {
  if (weight == 0) return 0;
  const double limit = tm - 5;
  if (limit <= value) return weight * (value - (limit - 1));
  return weight * (1 / (limit + 1 - value));
}

std::string ReverseComplementKeepCase(std::string_view bases) {
  // By table: a switch on random bases guesses wrong most of the time.
  static const std::array<char, 256> kComplement = [] {
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) table[c] = static_cast<char>(c);
    table['A'] = 'T';
    table['T'] = 'A';
    table['C'] = 'G';
    table['G'] = 'C';
    table['a'] = 't';
    table['t'] = 'a';
    table['c'] = 'g';
    table['g'] = 'c';
    return table;
  }();  // N and other codes stay
  std::string out(bases.rbegin(), bases.rend());
  for (char& c : out) c = kComplement[static_cast<unsigned char>(c)];
  return out;
}

std::string_view OligoBases(const Context& ctx, const Candidate& c) {
  if (c.kind == OligoKind::right) {
    return std::string_view(ctx.reverse).substr(ctx.reverse.size() - c.start - c.length, c.length);
  }
  return std::string_view(ctx.upper).substr(c.start, c.length);
}

std::string_view OligoBases(const Context& ctx, const Oligo& o) {
  if (o.kind == OligoKind::right) {
    return std::string_view(ctx.reverse).substr(ctx.reverse.size() - o.start - o.length, o.length);
  }
  return std::string_view(ctx.upper).substr(o.start, o.length);
}

void FillSequence(const Context& ctx, Oligo& o) {
  const std::string_view given = std::string_view(ctx.request.templ).substr(o.start, o.length);
  o.sequence = o.kind == OligoKind::right ? ReverseComplementKeepCase(given) : std::string(given);
}

double OligoTm(const Context& ctx, std::string_view bases, OligoKind kind) {
  const Settings& s = ctx.settings;
  const OligoSettings& os = kind == OligoKind::internal ? s.internal : s.primer;
  const TmConstants& k = kind == OligoKind::internal ? ctx.internalTm : ctx.primerTm;
  if (!k.fast || bases.size() >= k.saltEntropy.size()) {
    return thermo::DuplexTm(bases, os.conditions, s.tmTable, s.saltCorrection).tm;
  }
  // thermo::DuplexTm for the SantaLucia table and salt correction, term by
  // term in its order, with the logarithms taken once per record.
  double dh = 0, ds = 0;
  int gc = 0;
  for (std::size_t i = 0; i + 1 < bases.size(); ++i) {
    const thermo::NnStep& st = thermo::kSantaLucia1998Steps[4 * thermo::NnBaseIndex(bases[i]) +
                                                            thermo::NnBaseIndex(bases[i + 1])];
    dh += st.dh;
    ds += st.ds;
  }
  for (char c : bases) gc += IsGc(c) ? 1 : 0;
  for (char end : {bases.front(), bases.back()}) {
    const thermo::NnStep& init =
        IsGc(end) ? thermo::kSantaLucia1998TerminalGC : thermo::kSantaLucia1998TerminalAT;
    dh += init.dh;
    ds += init.ds;
  }
  const bool symmetric = thermo::IsSelfComplementary(bases);
  if (symmetric) {
    dh += thermo::kSantaLucia1998Symmetry.dh;
    ds += thermo::kSantaLucia1998Symmetry.ds;
  }
  ds += k.saltEntropy[bases.size()];
  const double tm = 1000 * dh / (ds + (symmetric ? k.gasSymmetric : k.gas)) - units::kZeroCelsius;
  return tm + thermo::AdditiveShift(static_cast<double>(gc) / static_cast<double>(bases.size()),
                                    os.conditions);
}

TmConstants MakeTmConstants(const Settings& s, const thermo::Conditions& c) {
  TmConstants k;
  k.fast = s.tmTable == thermo::NnTable::santalucia1998 &&
           s.saltCorrection == thermo::SaltCorrection::santalucia;
  k.additives = c.dmso != 0 || c.formamide != 0;
  const double equivalent = thermo::MonovalentEquivalent(c);
  k.saltEntropy.assign(64, 0.0);
  for (std::size_t n = 2; n < k.saltEntropy.size(); ++n) {
    k.saltEntropy[n] = thermo::SantaLuciaSaltEntropy(n, equivalent);
  }
  const double strands = c.dna * 1e-9;
  k.gas = units::kGasConstantRounded * std::log(strands / 4);
  k.gasSymmetric = units::kGasConstantRounded * std::log(strands);
  return k;
}

namespace {

// What the filters read of a candidate, gathered by the plain reading of its
// bases (Evaluate) or from the template's running sums (the scan).
struct Figures {
  int ns = 0, gc = 0, known = 0, longestRun = 0;
  double gcPercent = 0;  // 100 gc / known (GcPercent)
  bool clamp = true;     // the GC clamp holds
  int endGc = 0;         // G and C among the last five 3' bases
};

// 100 g / k for every count the sizes allow (the same division, done once,
// by the compiler: a table filled at start-up cost every command of the
// program 40,000 instructions, most of them zeroing it).
struct GcPercents {
  static constexpr int kMax = 64;
  double table[kMax + 1][kMax + 1] = {};
  constexpr GcPercents() {
    for (int k = 1; k <= kMax; ++k) {
      for (int g = 0; g <= k; ++g) table[k][g] = 100.0 * g / k;
    }
  }
};
constexpr GcPercents kGcPercents;

double GcPercent(int gc, int known) {
  if (known <= 0) return 0.0;
  if (known <= GcPercents::kMax && gc <= known) return kGcPercents.table[known][gc];
  return 100.0 * gc / known;
}

// What the checks of one kind read, copied once so the scan's loop keeps
// them in registers.
struct CheckLimits {
  const std::vector<Interval>* regions = nullptr;
  int maxNs = 0, maxEndGc = 0, maxPolyX = 0;
  double minGc = 0, maxGc = 0, minTm = 0, maxTm = 0, maxEndStability = 0;
  double optTm = 0, optGc = 0;
  int optSize = 0;
  OligoSettings::Weights weights;
};

CheckLimits LimitsOf(const Context& ctx, bool internal) {
  const Settings& s = ctx.settings;
  const OligoSettings& os = internal ? s.internal : s.primer;
  CheckLimits l;
  l.regions = internal ? &ctx.request.internalExcluded : &ctx.request.excluded;
  l.maxNs = os.maxNs;
  l.maxEndGc = s.maxEndGc;
  l.maxPolyX = os.maxPolyX;
  l.minGc = os.minGc;
  l.maxGc = os.maxGc;
  l.minTm = os.minTm;
  l.maxTm = os.maxTm;
  l.maxEndStability = s.maxEndStability;
  l.optTm = os.optTm;
  l.optGc = os.optGc;
  l.optSize = os.optSize;
  l.weights = os.weights;
  return l;
}

// primer3's checks in its order up to the secondary structures, and the
// penalty without them. `tmOf` gives the Tm and `endOf` the 3' stability
// when the cheaper checks pass. `O` is an Oligo or a Candidate.
template <class O, class TmOf, class EndOf>
Reject CheckFigures(O& o, bool internal, const Figures& f, bool checkPlace, const CheckLimits& l,
                    TmOf&& tmOf, EndOf&& endOf) {
  if (checkPlace) {
    for (const Interval& r : *l.regions) {
      if (Overlaps(o.start, o.length, r)) return Reject::excluded;
    }
  }
  o.ns = f.ns;
  if (o.ns > l.maxNs) return Reject::ns;
  o.gc = f.gcPercent;
  if (o.gc < l.minGc || o.gc > l.maxGc) return Reject::gc;
  if (!internal) {
    if (!f.clamp) return Reject::gcClamp;
    if (f.endGc > l.maxEndGc) return Reject::endGc;
  }
  if (f.longestRun > l.maxPolyX) return Reject::polyX;
  if (o.ns > 0) return Reject::ns;  // the thermodynamics need plain bases

  o.tm = tmOf();
  if (o.tm < l.minTm) return Reject::lowTm;
  if (o.tm > l.maxTm) return Reject::highTm;
  if (!internal) {
    o.endStability = endOf();
    if (o.endStability > l.maxEndStability) return Reject::endStability;
  }
  const OligoSettings::Weights& w = l.weights;
  double p = Above(w.tmGt, o.tm, l.optTm) + Below(w.tmLt, o.tm, l.optTm);
  p += Above(w.gcGt, o.gc, l.optGc) + Below(w.gcLt, o.gc, l.optGc);
  p += Above(w.sizeGt, o.length, l.optSize) + Below(w.sizeLt, o.length, l.optSize);
  if (!internal) p += w.endStability * o.endStability;
  p += w.numNs * o.ns;
  o.penalty = p;
  o.complete = false;
  o.done = 0;
  return Reject::none;
}

// EndStability of every pentamer of plain bases, by table, computed once.
struct PentamerStabilities {
  std::array<double, 1024> santaLucia{}, breslauer{};
  PentamerStabilities() {
    for (std::size_t code = 0; code < 1024; ++code) {
      char bases[5];
      for (int i = 0; i < 5; ++i) bases[i] = "ACGT"[(code >> (2 * (4 - i))) & 3];
      const std::string_view pentamer(bases, 5);
      santaLucia[code] = EndStability(pentamer, thermo::NnTable::santalucia1998);
      breslauer[code] = EndStability(pentamer, thermo::NnTable::breslauer1986);
    }
  }
};

const PentamerStabilities& Pentamers() {
  static const PentamerStabilities kPentamers;
  return kPentamers;
}

double EndStabilityOf(const Context& ctx, std::string_view bases) {
  const std::string_view tail = bases.substr(bases.size() >= 5 ? bases.size() - 5 : 0);
  const thermo::NnTable table = ctx.settings.tmTable;
  std::size_t code = 0;
  bool plain = tail.size() == 5 && (table == thermo::NnTable::santalucia1998 ||
                                    table == thermo::NnTable::breslauer1986);
  for (std::size_t i = 0; plain && i < 5; ++i) {
    const int b = thermo::NnBaseIndex(tail[i]);
    plain = b < 4;
    code = code * 4 + static_cast<std::size_t>(b & 3);
  }
  if (!plain) return EndStability(tail, table);
  return table == thermo::NnTable::santalucia1998 ? Pentamers().santaLucia[code]
                                                  : Pentamers().breslauer[code];
}

// The code of five plain bases as EndStabilityOf reads them (base 4, the
// first base highest).
std::size_t PentamerCode(std::string_view five) {
  static constexpr std::array<unsigned char, 256> kIndex = [] {
    std::array<unsigned char, 256> index{};
    index['C'] = 1;
    index['G'] = 2;
    index['T'] = 3;
    return index;
  }();
  std::size_t code = 0;
  for (char c : five) code = code * 4 + kIndex[static_cast<unsigned char>(c)];
  return code;
}

}  // namespace

Reject Evaluate(const Context& ctx, Oligo& o, bool checkPlace) {
  const std::string_view bases = OligoBases(ctx, o);
  Figures f;
  f.ns = static_cast<int>(std::count(bases.begin(), bases.end(), 'N'));
  for (char c : bases) {
    if (c == 'A' || c == 'T' || IsGc(c)) ++f.known;
    if (IsGc(c)) ++f.gc;
  }
  const int clamp = ctx.settings.gcClamp;
  f.clamp = static_cast<int>(bases.size()) >= clamp;
  for (int i = 0; f.clamp && i < clamp; ++i) f.clamp = IsGc(bases[bases.size() - 1 - i]);
  const std::string_view end5 = bases.substr(bases.size() >= 5 ? bases.size() - 5 : 0);
  f.endGc = static_cast<int>(std::count_if(end5.begin(), end5.end(), IsGc));
  f.longestRun = LongestRun(bases);
  f.gcPercent = GcPercent(f.gc, f.known);
  const bool internal = o.kind == OligoKind::internal;
  const Reject cheap = CheckFigures(
      o, internal, f, checkPlace, LimitsOf(ctx, internal),
      [&] { return OligoTm(ctx, bases, o.kind); }, [&] { return EndStabilityOf(ctx, bases); });
  if (cheap != Reject::none) return cheap;
  return Structures(ctx, o, !ctx.lazy);
}

double WindowTm(const Context& ctx, const Oligo& o) {
  return WindowTm(ctx, o.kind, o.start, o.length);
}

namespace {

// What the scan's Tm reads, gathered once per scan: the running stack sums,
// each base's terminal-pair terms, the self-complementary stretches, and the
// Tm limits for the shortcut below.
struct TmTables {
  const long long* stackDh = nullptr;
  const long long* stackDs = nullptr;
  const int* endDh = nullptr;  // the terminal pair's terms of the base, tenths
  const int* endDs = nullptr;
  // symmetricAt[c]: base pairs around the point before c that read as their
  // own reverse complement (an even window centred there is
  // self-complementary when its half is no longer).
  const int* symmetricAt = nullptr;
  bool limits = false;                  // the shortcut applies (finite limits above 0 K)
  double low = 0, high = 0;             // the limits in kelvin, widened by kMargin
  const double* denominator = nullptr;  // salt + gas by [2 * length + symmetric]
};

// WindowTm's arithmetic for the scan's common case (the SantaLucia table and
// salt correction, no DMSO or formamide), inlined into the loop. Most
// candidates fail the Tm limits by far: the Tm in kelvin is num / den with
// den < 0, so products decide those without the divisions and the result is
// an infinity on the failing side; candidates within a billionth (relative)
// of a limit, and all that pass, get the exact figure.
constexpr double kMargin = 1e-9;  // relative; rounding is below 1e-14

inline double PlainWindowTm(const TmTables& t, const TmConstants& k, int start, int length) {
  const int from = start, last = start + length - 1;
  const long long dh = t.stackDh[last] - t.stackDh[from] + t.endDh[from] + t.endDh[last];
  const bool symmetric = length % 2 == 0 && t.symmetricAt[from + length / 2] >= length / 2;
  const long long ds = t.stackDs[last] - t.stackDs[from] + t.endDs[from] + t.endDs[last] +
                       (symmetric ? kSymmetryDs10 : 0);
  if (t.limits) {
    const double num = 100.0 * static_cast<double>(dh);
    const double den = 0.1 * static_cast<double>(ds) + t.denominator[2 * length + symmetric];
    if (den < 0) {
      if (num > t.low * den) return -HUGE_VAL;
      if (num < t.high * den) return HUGE_VAL;
    }
  }
  const double gas = symmetric ? k.gasSymmetric : k.gas;
  const double sumDh = static_cast<double>(dh) / 10;
  const double sumDs = static_cast<double>(ds) / 10 + k.saltEntropy[length];
  return 1000 * sumDh / (sumDs + gas) - units::kZeroCelsius;
}

}  // namespace

double WindowTm(const Context& ctx, OligoKind kind, int start, int length) {
  const TmConstants& k = kind == OligoKind::internal ? ctx.internalTm : ctx.primerTm;
  if (!k.fast || ctx.stackDh.empty() || static_cast<std::size_t>(length) >= k.saltEntropy.size()) {
    Oligo o;
    o.kind = kind;
    o.start = start;
    o.length = length;
    return OligoTm(ctx, OligoBases(ctx, o), kind);
  }
  // The duplex is the same on either strand: its stacks, summed exactly in
  // tenths, and its two terminal pairs.
  const int from = start, last = start + length - 1;
  long long dh = ctx.stackDh[last] - ctx.stackDh[from];
  long long ds = ctx.stackDs[last] - ctx.stackDs[from];
  for (char end : {ctx.upper[from], ctx.upper[last]}) {
    dh += IsGc(end) ? kInitGcDh10 : kInitAtDh10;
    ds += IsGc(end) ? kInitGcDs10 : kInitAtDs10;
  }
  bool symmetric = false;
  const char first = ctx.upper[from], lastBase = ctx.upper[last];
  const bool endsPair = (first == 'A' && lastBase == 'T') || (first == 'T' && lastBase == 'A') ||
                        (first == 'C' && lastBase == 'G') || (first == 'G' && lastBase == 'C');
  if (length % 2 == 0 && endsPair) {
    symmetric = thermo::IsSelfComplementary(std::string_view(ctx.upper).substr(from, length));
    if (symmetric) ds += kSymmetryDs10;
  }
  const double sumDh = static_cast<double>(dh) / 10;
  const double sumDs = static_cast<double>(ds) / 10 + k.saltEntropy[length];
  const double tm =
      1000 * sumDh / (sumDs + (symmetric ? k.gasSymmetric : k.gas)) - units::kZeroCelsius;
  // Without DMSO or formamide the shift is a signed zero: adding it changes nothing.
  if (!k.additives) return tm;
  const OligoSettings& os =
      kind == OligoKind::internal ? ctx.settings.internal : ctx.settings.primer;
  const int gc = ctx.gcPrefix[last + 1] - ctx.gcPrefix[from];
  return tm + thermo::AdditiveShift(static_cast<double>(gc) / length, os.conditions);
}

void PrepareScan(Context& ctx) {
  const std::string& t = ctx.upper;
  const std::size_t n = t.size();
  ctx.gcPrefix.assign(n + 1, 0);
  ctx.nPrefix.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    ctx.gcPrefix[i + 1] = ctx.gcPrefix[i] + (IsGc(t[i]) ? 1 : 0);
    ctx.nPrefix[i + 1] = ctx.nPrefix[i] + (t[i] == 'N' ? 1 : 0);
  }
  ctx.runForward.assign(n, 1);
  ctx.runBackward.assign(n, 1);
  for (std::size_t i = 1; i < n; ++i) {
    if (t[i] == t[i - 1]) ctx.runBackward[i] = ctx.runBackward[i - 1] + 1;
  }
  for (std::size_t i = n - 1; n > 0 && i-- > 0;) {
    if (t[i] == t[i + 1]) ctx.runForward[i] = ctx.runForward[i + 1] + 1;
  }
  // Stack sums in tenths of kcal/mol and cal/(K mol) (the table's own
  // resolution, so sums are exact): stackDh[i] sums the stacks before base i.
  ctx.stackDh.assign(n, 0);
  ctx.stackDs.assign(n, 0);
  struct Tenths {
    std::array<long long, 16> dh{}, ds{};
    Tenths() {
      for (std::size_t k = 0; k < 16; ++k) {
        dh[k] = std::llround(thermo::kSantaLucia1998Steps[k].dh * 10);
        ds[k] = std::llround(thermo::kSantaLucia1998Steps[k].ds * 10);
      }
    }
  };
  static const Tenths kTenths;
  for (std::size_t i = 1; i < n; ++i) {
    const int a = thermo::NnBaseIndex(t[i - 1]), b = thermo::NnBaseIndex(t[i]);
    const bool plain = a < 4 && b < 4;
    const std::size_t k = plain ? static_cast<std::size_t>(4 * a + b) : 0;
    ctx.stackDh[i] = ctx.stackDh[i - 1] + (plain ? kTenths.dh[k] : 0);
    ctx.stackDs[i] = ctx.stackDs[i - 1] + (plain ? kTenths.ds[k] : 0);
  }
}

Candidate ToCandidate(const Oligo& o) {
  Candidate c;
  c.kind = o.kind;
  c.start = o.start;
  c.length = o.length;
  c.ns = o.ns;
  c.complete = o.complete;
  c.done = o.done;
  c.gc = o.gc;
  c.tm = o.tm;
  c.endStability = o.endStability;
  c.penalty = o.penalty;
  c.selfAny = o.selfAny;
  c.selfEnd = o.selfEnd;
  c.hairpin = o.hairpin;
  c.templateMispriming = o.templateMispriming;
  c.misprimingSite = o.misprimingSite;
  c.misprimingOther = o.misprimingOther;
  return c;
}

Oligo ToOligo(const Candidate& c) {
  Oligo o;
  o.kind = c.kind;
  o.start = c.start;
  o.length = c.length;
  o.ns = c.ns;
  o.complete = c.complete;
  o.done = c.done;
  o.gc = c.gc;
  o.tm = c.tm;
  o.endStability = c.endStability;
  o.penalty = c.penalty;
  o.selfAny = c.selfAny;
  o.selfEnd = c.selfEnd;
  o.hairpin = c.hairpin;
  o.templateMispriming = c.templateMispriming;
  o.misprimingSite = c.misprimingSite;
  o.misprimingOther = c.misprimingOther;
  return o;
}

Reject CheckMispriming(const Context& ctx, Candidate& c, bool all) {
  if (c.done & kMisprimingDone) return Reject::none;
  Oligo o = ToOligo(c);
  const Reject reason = CheckMispriming(ctx, o, all);
  c = ToCandidate(o);
  return reason;
}

double PairMispriming(const Candidate& left, const Candidate& right) {
  return PairMispriming(ToOligo(left), ToOligo(right));
}

Reject Complete(const Context& ctx, Oligo& o) {
  return Structures(ctx, o, true);
}

Reject Complete(const Context& ctx, Candidate& c) {
  return Structures(ctx, c, true);
}

Reject Structures(const Context& ctx, Oligo& o, bool all) {
  if (o.complete) return Reject::none;
  Candidate c = ToCandidate(o);
  const Reject reason = Structures(ctx, c, all);
  const std::string sequence = std::move(o.sequence);
  o = ToOligo(c);
  o.sequence = sequence;
  return reason;
}

// The three secondary structures in primer3's order of checks. Without
// `all`, only those whose penalty weight is not 0 (the penalty needs them
// now); the others wait for the pair search.
Reject Structures(const Context& ctx, Candidate& o, bool all) {
  if (o.complete) return Reject::none;
  const bool internal = o.kind == OligoKind::internal;
  const OligoSettings& os = internal ? ctx.settings.internal : ctx.settings.primer;
  const OligoSettings::Weights& w = os.weights;
  const std::string_view bases = OligoBases(ctx, o);
  const auto plain = [&] { return bases; };
  // When both self-dimers are due now, one search gives the two.
  std::optional<thermo::SelfDimers> both;
  const bool anyDue = !(o.done & kAnyDone) && (all || w.selfAnyTh != 0);
  const bool endDue = !(o.done & kEndDone) && (all || w.selfEndTh != 0);
  if (anyDue && endDue) both = thermo::SelfDimer(bases, os.conditions);
  if (anyDue) {
    o.selfAny = StructureTm(
        both ? both->any : thermo::Dimer(plain(), plain(), os.conditions, thermo::DimerMode::any));
    if (o.selfAny > os.maxSelfAnyTh) return Reject::selfAny;
    o.penalty += StructureTerm(w.selfAnyTh, o.selfAny, o.tm);
    o.done |= kAnyDone;
  }
  if (endDue) {
    o.selfEnd = StructureTm(
        both ? both->end : thermo::Dimer(plain(), plain(), os.conditions, thermo::DimerMode::end1));
    if (o.selfEnd > os.maxSelfEndTh) return Reject::selfEnd;
    // primer3's manual writes this term's second branch with the
    // any-position figure, a slip: primer3_core uses the 3' one, as here.
    o.penalty += StructureTerm(w.selfEndTh, o.selfEnd, o.tm);
    o.done |= kEndDone;
  }
  if (!(o.done & kHairpinDone) && (all || w.hairpinTh != 0)) {
    o.hairpin = StructureTm(thermo::Hairpin(plain(), os.conditions));
    if (o.hairpin > os.maxHairpinTh) return Reject::hairpin;
    o.penalty += StructureTerm(w.hairpinTh, o.hairpin, o.tm);
    o.done |= kHairpinDone;
  }
  if (const Reject r = CheckMispriming(ctx, o, all); r != Reject::none) return r;
  o.complete = o.done == kAllDone;
  return Reject::none;
}

namespace {

// A candidate under test in the scan: what CheckFigures reads and writes,
// left without initial values.
struct Trial {
  int start, length, ns;
  bool complete;
  unsigned char done;
  double gc, tm, penalty;
  double endStability = 0;  // set for primers only
};

// A candidate that passed the scan's checks with no structure computed yet:
// what its Candidate needs beyond the kind, kept small because the list
// is sorted by penalty before the Candidates are written in that order.
struct Passed {
  double gc, tm, endStability, penalty;
  std::int32_t start;
  std::uint16_t length, ns;
};

// A candidate that passed the checks before the structures. emplace_back
// of one makes the Candidate in its place in the list (the conversion's
// result initialises it directly): every field given, no zeroing first and
// no copy through the stack.
struct FreshCandidate {
  OligoKind kind;
  int start, length, ns;
  double gc, tm, endStability, penalty;
  operator Candidate() const {  // implicit: emplace_back converts
    return Candidate{.kind = kind,
                     .start = start,
                     .length = length,
                     .ns = ns,
                     .complete = false,
                     .done = 0,
                     .gc = gc,
                     .tm = tm,
                     .endStability = endStability,
                     .penalty = penalty,
                     .selfAny = 0,
                     .selfEnd = 0,
                     .hairpin = 0,
                     .templateMispriming = -1,
                     .misprimingSite = 0,
                     .misprimingOther = 0};
  }
};

[[gnu::always_inline]] inline Candidate& AddFresh(std::vector<Candidate>& list, OligoKind kind,
                                                  int start, int length, int ns, double gc,
                                                  double tm, double endStability, double penalty) {
  return list.emplace_back(FreshCandidate{kind, start, length, ns, gc, tm, endStability, penalty});
}

// A growable array of plain records that leaves what it reserves
// untouched (no zeroing: the pages are written once, by the scan).
template <class T>
class RawList {
 public:
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  void clear() { size_ = 0; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  // Room for `more` records past the end; write them, then end() them.
  T* room(std::size_t more) {
    if (size_ + more > capacity_) grow(size_ + more);
    return data_.get() + size_;
  }
  void end(const T* at) { size_ = static_cast<std::size_t>(at - data_.get()); }
  void push_back(const T& record) {
    T* at = room(1);
    *at = record;
    end(at + 1);
  }

 private:
  void grow(std::size_t n);
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

// A candidate's place in the sort: its penalty key above the list's lowest.
struct SortItem {
  std::uint64_t key;
  std::uint32_t index;
};

// Buffers of one thread's scans and designs, kept between records so that a
// long run does not allocate and fault in fresh pages for every list.
struct ScanBuffers {
  CandidateLists lists;
  std::vector<Candidate> found;  // when structures are checked at the scan
  RawList<Passed> passed;        // otherwise
  std::vector<SortItem> items, spare;
  std::vector<std::uint64_t> packed, packedSpare;
  std::vector<std::uint32_t> order, startSlots;
  std::vector<long long> keys;
  std::vector<int> endDh, endDs, symmetricAt, runEnds;
  std::vector<double> denominator;
  std::vector<double> headDh, tailDh, headDs, tailDs;  // the primer scan's folded sums
  // Whether the tables of the template above (endDh to symmetricAt, and
  // the folded sums) are made for this design's template (ListsLease resets).
  bool templateTables = false, foldedSums = false;
  std::array<std::uint64_t, GcPercents::kMax + 1> gcOk{};
  std::array<double, GcPercents::kMax + 1> sizeTerm{};
  std::array<double, (GcPercents::kMax + 1) * (GcPercents::kMax + 1)> gcTerm{};
};
thread_local ScanBuffers tBuffers;

// Lists longer than this are let go after the design (one huge template
// does not hold its memory for the rest of the run).
constexpr std::size_t kKeptCandidates = std::size_t{1} << 18;

// Buffers grow in powers of two from this many entries: a run of records
// of many lengths then grows each a few times only (every growth faults in
// its pages afresh).
constexpr std::size_t kFirstRoom = std::size_t{1} << 16;

template <class T>
void Room(std::vector<T>& v, std::size_t n) {
  if (v.capacity() < n) v.reserve(std::bit_ceil(std::max(n, kFirstRoom)));
}

template <class T>
void RawList<T>::grow(std::size_t n) {
  const std::size_t capacity = std::bit_ceil(std::max(n, kFirstRoom));
  std::unique_ptr<T[]> fresh = std::make_unique_for_overwrite<T[]>(capacity);
  std::copy(data_.get(), data_.get() + size_, fresh.get());
  data_ = std::move(fresh);
  capacity_ = capacity;
}

bool Oversized(const ScanBuffers& b) {
  return b.found.capacity() > kKeptCandidates || b.passed.capacity() > kKeptCandidates ||
         b.lists.left.capacity() > kKeptCandidates || b.lists.right.capacity() > kKeptCandidates ||
         b.lists.internal.capacity() > kKeptCandidates;
}

std::string_view BasesAt(const Context& ctx, OligoKind kind, int start, int length) {
  if (kind == OligoKind::right) {
    return std::string_view(ctx.reverse).substr(ctx.reverse.size() - start - length, length);
  }
  return std::string_view(ctx.upper).substr(start, length);
}

int BitWidth(std::uint64_t v) {
  int bits = 0;
  for (; v != 0; v >>= 1) ++bits;
  return bits;
}

// Least significant digit first, 11 bits a pass: stable, so items with one
// key keep the order they come in.
void RadixSort(std::vector<SortItem>& items, std::vector<SortItem>& spare, int bits) {
  constexpr int kDigit = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
  Room(spare, items.size());
  spare.resize(items.size());
  std::array<std::uint32_t, kBuckets> count;
  for (int shift = 0; shift < bits; shift += kDigit) {
    count.fill(0);
    for (const SortItem& it : items) ++count[(it.key >> shift) & (kBuckets - 1)];
    std::uint32_t sum = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (const SortItem& it : items) spare[count[(it.key >> shift) & (kBuckets - 1)]++] = it;
    items.swap(spare);
  }
}

// The same sort for keys packed above their indices in one word: bits
// [low, low + bits) are the key, taken in `kPasses` digits of at most 12
// bits. The counts of every digit come from one reading (made as the items
// are placed, `Count`); the last pass writes the indices alone, in order.
constexpr int kMaxDigit = 12;
using DigitCounts = std::array<std::uint32_t, std::size_t{1} << kMaxDigit>;

struct PackedDigits {
  int passes = 0, digit = 0, low = 0;
  std::uint64_t mask = 0;
  PackedDigits(int low_, int bits) : low(low_) {
    passes = (bits + kMaxDigit - 1) / kMaxDigit;
    digit = passes > 0 ? (bits + passes - 1) / passes : 0;
    mask = (std::uint64_t{1} << digit) - 1;
  }
};

template <int kPasses>
void PackedRadix(std::uint64_t* items, std::uint64_t* spare, std::uint32_t* order, std::size_t n,
                 const PackedDigits& digits, std::uint64_t indexMask) {
  // Locals, so that the counts' stores cannot alias them.
  const std::uint64_t mask = digits.mask;
  std::array<int, kPasses> shift;
  for (int p = 0; p < kPasses; ++p) shift[p] = digits.low + p * digits.digit;
  std::array<DigitCounts, kPasses> count;
  const std::size_t buckets = static_cast<std::size_t>(mask) + 1;
  for (int p = 0; p < kPasses; ++p) std::fill_n(count[p].begin(), buckets, 0);
  [&]<std::size_t... kP>(std::index_sequence<kP...>) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t it = items[i];
      (++count[kP][(it >> shift[kP]) & mask], ...);
    }
  }
  (std::make_index_sequence<kPasses>{});
  for (int p = 0; p < kPasses; ++p) {
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < buckets; ++k) {
      const std::uint32_t here = count[p][k];
      count[p][k] = sum;
      sum += here;
    }
  }
  for (int p = 0; p < kPasses; ++p) {
    const int by = shift[p];
    std::uint32_t* const at = count[p].data();
    if (p + 1 == kPasses) {
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t it = items[i];
        order[at[(it >> by) & mask]++] = static_cast<std::uint32_t>(it & indexMask);
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t it = items[i];
        spare[at[(it >> by) & mask]++] = it;
      }
      std::swap(items, spare);
    }
  }
}

// Sorts `items` (key above `indexBits` of index, in placement order) by
// key, stably, and writes the indices in that order.
void SortPacked(std::vector<std::uint64_t>& items, std::vector<std::uint64_t>& spare,
                std::vector<std::uint32_t>& order, int indexBits, int keyBits) {
  const std::size_t n = items.size();
  const std::uint64_t indexMask = (std::uint64_t{1} << indexBits) - 1;
  const PackedDigits d(indexBits, keyBits);
  Room(spare, n);
  spare.resize(n);
  std::uint64_t* const a = items.data();
  std::uint64_t* const b = spare.data();
  std::uint32_t* const o = order.data();
  switch (d.passes) {
    case 0:
      for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint32_t>(a[i] & indexMask);
      break;
    case 1:
      PackedRadix<1>(a, b, o, n, d, indexMask);
      break;
    case 2:
      PackedRadix<2>(a, b, o, n, d, indexMask);
      break;
    case 3:
      PackedRadix<3>(a, b, o, n, d, indexMask);
      break;
    case 4:
      PackedRadix<4>(a, b, o, n, d, indexMask);
      break;
    case 5:
      PackedRadix<5>(a, b, o, n, d, indexMask);
      break;
    default:  // a key of 61 to 63 bits
      PackedRadix<6>(a, b, o, n, d, indexMask);
      break;
  }
}

// The indices of `found` in list order: lower penalty first; equal
// penalties: the oligo starting further along the template first, of either
// kind (as primer3 orders them: the pair search meets them in this order,
// and its counts show it), then the shorter one. The list is put in that
// order of places by start (the scan finds one start's lengths shortest
// first), then sorted by penalty, stably. `List` holds Candidates or
// Passed records.
template <class List>
void SortOrder(ScanBuffers& b, const List& found, std::size_t count) {
  Room(b.order, count);
  b.order.resize(count);
  if (count == 0) return;
  long long lo = PenaltyKey(found[0].penalty), hi = lo;
  Room(b.keys, count);
  b.keys.resize(count);
  int firstStart = found[0].start, lastStart = found[0].start;
  for (std::size_t i = 0; i < count; ++i) {
    b.keys[i] = PenaltyKey(found[i].penalty);
    lo = std::min(lo, b.keys[i]);
    hi = std::max(hi, b.keys[i]);
    firstStart = std::min(firstStart, static_cast<int>(found[i].start));
    lastStart = std::max(lastStart, static_cast<int>(found[i].start));
  }
  // By start, the furthest first; one start keeps the scan's order.
  std::vector<std::uint32_t>& at = b.startSlots;
  at.assign(static_cast<std::size_t>(lastStart - firstStart) + 2, 0);
  for (std::size_t i = 0; i < count; ++i) ++at[lastStart - found[i].start + 1];
  for (std::size_t k = 1; k < at.size(); ++k) at[k] += at[k - 1];
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  const int indexBits = std::max(1, BitWidth(count - 1));
  const int keyBits = BitWidth(span);
  if (keyBits + indexBits <= 64) {
    // The key above the index in one word: half the bytes to move.
    Room(b.packed, count);
    b.packed.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t key =
          static_cast<std::uint64_t>(b.keys[i]) - static_cast<std::uint64_t>(lo);
      b.packed[at[lastStart - found[i].start]++] = (key << indexBits) | i;
    }
    SortPacked(b.packed, b.packedSpare, b.order, indexBits, keyBits);
    return;
  }
  const auto item = [&](std::size_t i) {
    return SortItem{static_cast<std::uint64_t>(b.keys[i]) - static_cast<std::uint64_t>(lo),
                    static_cast<std::uint32_t>(i)};
  };
  Room(b.items, count);
  b.items.resize(count);
  for (std::size_t i = 0; i < count; ++i) b.items[at[lastStart - found[i].start]++] = item(i);
  RadixSort(b.items, b.spare, keyBits);
  for (std::size_t i = 0; i < count; ++i) b.order[i] = b.items[i].index;
}

}  // namespace

ListsLease::ListsLease() : lists_(tBuffers.lists) {
  tBuffers.templateTables = tBuffers.foldedSums = false;
  lists_.left.clear();
  lists_.right.clear();
  lists_.internal.clear();
}

ListsLease::~ListsLease() {
  tBuffers.templateTables = tBuffers.foldedSums = false;
  lists_.left.clear();
  lists_.right.clear();
  lists_.internal.clear();
  if (Oversized(tBuffers)) tBuffers = ScanBuffers{};
}

namespace {

// The scan of left or right primers in the common case: plain bases only,
// the SantaLucia table and salt correction without DMSO or formamide, and
// no structure due at the scan. The same checks in the same order as
// CheckFigures, with what one 3' end shares worked out once for it: which
// lengths the places allow, the first length that meets an excluded
// region, the GC clamp and end GC, the nearest long run. The sums that
// give a window's enthalpy and entropy are folded per index (one read for
// the fixed end, one for the moving one). What remains per candidate: its
// G+C count, a run test and the Tm decision.
struct PrimerScan {
  int lo = 0, hi = -1, minSize = 0, maxSize = -1, n = 0;
  int leftStartMax = 0, leftEndMax = 0, rightStartMin = 0, rightEndMin = 0;
  const std::vector<Interval>* regions = nullptr;
  const int* gc = nullptr;      // G+C before each index
  const int* runEnd = nullptr;  // ScanOligos' nearest ends of long runs
  int limit = 0, clamp = 0, tail = 5, maxEndGc = 0;
  // A window [from, last] has enthalpy head[from] + tail[last] and entropy
  // likewise (tenths, exact in a double), less the symmetry term.
  const double *headDh = nullptr, *tailDh = nullptr, *headDs = nullptr, *tailDs = nullptr;
  const int* symmetricAt = nullptr;
  const double* denominator = nullptr;
  bool limits = false;
  double low = 0, high = 0;
  const TmConstants* tm = nullptr;
  double minTm = 0, maxTm = 0, maxEndStability = 0;
  // By length: which G+C counts pass the GC limits (bit g), and the
  // penalty terms of the size and of each G+C count.
  const std::uint64_t* gcOk = nullptr;
  const double* sizeTerm = nullptr;
  const double* gcTerm = nullptr;  // [length * kGcRow + g]
  double tmGt = 0, tmLt = 0, optTm = 0, endWeight = 0, nsTerm = 0;
  const double* pentamers = nullptr;  // 3' stability by pentamer code (SantaLucia)
};
constexpr int kGcRow = GcPercents::kMax + 1;

struct ScanTally {
  std::array<int, 32> reasons{};  // by Reject
  int considered = 0;
  std::size_t kept = 0;
};

template <bool kRight>
void ScanPrimers(const Context& ctx, const PrimerScan& scan, RawList<Passed>& passed,
                 ScanTally& tally) {
  // A copy the loop's stores cannot alias, so its fields stay in registers.
  const PrimerScan u = scan;
  constexpr OligoKind kind = kRight ? OligoKind::right : OligoKind::left;
  const auto& percents = kGcPercents.table;
  int considered = 0, excluded = 0, gcFailed = 0, clampFailed = 0, endGcFailed = 0;
  int polyFailed = 0, lowTm = 0, highTm = 0, endFailed = 0, ok = 0;
  const int* const gcp = u.gc;
  for (int end3 = u.lo; end3 <= u.hi; ++end3) {
    int minLen = 0, maxLen = 0;
    if constexpr (kRight) {
      if (end3 < u.rightStartMin) continue;
      maxLen = std::min(u.maxSize, u.hi - end3 + 1);
      minLen = std::max(u.minSize, u.rightEndMin - end3 + 1);
    } else {
      if (end3 > u.leftEndMax) break;
      maxLen = std::min(u.maxSize, end3 - u.lo + 1);
      minLen = std::max(u.minSize, end3 - u.leftStartMax + 1);
    }
    if (minLen > maxLen) continue;
    // The first length that meets an excluded region (it stops the
    // lengthening, counted once).
    int excludedFrom = std::numeric_limits<int>::max();
    for (const Interval& r : *u.regions) {
      const int first = r.start, last = r.start + r.length - 1;
      if (kRight ? end3 <= last : first <= end3) {
        excludedFrom = std::min(excludedFrom, kRight ? first - end3 + 1 : end3 - last + 1);
      }
    }
    int upTo = maxLen;
    bool meetsExcluded = false;
    if (excludedFrom <= maxLen) {
      upTo = std::max(excludedFrom, minLen) - 1;
      meetsExcluded = true;
    }
    // The GC clamp and end GC of every length from the tail on.
    Reject tailReason = Reject::none;
    if (kRight ? end3 + u.tail <= u.n : end3 + 1 - u.tail >= 0) {
      const int a = kRight ? end3 : end3 + 1 - u.clamp, z = kRight ? end3 + u.clamp : end3 + 1;
      const int endGc = kRight ? gcp[end3 + 5] - gcp[end3] : gcp[end3 + 1] - gcp[end3 - 4];
      if (gcp[z] - gcp[a] != u.clamp) {
        tailReason = Reject::gcClamp;
      } else if (endGc > u.maxEndGc) {
        tailReason = Reject::endGc;
      }
    }
    // A long run lies in the window when its start is at or before
    // polyFrom (left), or its end is past polyTo (right).
    int polyFrom = 0, polyTo = 0;
    if constexpr (kRight) {
      const int firstEnd = end3 + u.limit;
      polyTo = firstEnd < u.n ? u.runEnd[firstEnd] : std::numeric_limits<int>::max();
    } else {
      polyFrom = u.runEnd[end3] - u.limit;
    }
    const int fixedGc = kRight ? gcp[end3] : gcp[end3 + 1];
    const double fixedDh = kRight ? u.headDh[end3] : u.tailDh[end3];
    const double fixedDs = kRight ? u.headDs[end3] : u.tailDs[end3];
    double endStability = 0;
    bool endKnown = false;
    bool stopped = false;
    Passed* put = passed.room(static_cast<std::size_t>(std::max(0, upTo - minLen + 1)));
    for (int length = minLen; length <= upTo; ++length) {
      const int start = kRight ? end3 : end3 - length + 1;
      const int last = start + length - 1;
      ++considered;
      const int g = kRight ? gcp[start + length] - fixedGc : fixedGc - gcp[start];
      if (!((u.gcOk[length] >> g) & 1)) {
        ++gcFailed;
        continue;
      }
      if (length >= u.tail) {
        if (tailReason != Reject::none) {
          ++(tailReason == Reject::gcClamp ? clampFailed : endGcFailed);
          stopped = true;
          break;
        }
      } else {
        const int five = std::min(5, length), to = start + length;
        const bool clampHolds =
            length >= u.clamp &&
            (kRight ? gcp[start + u.clamp] - gcp[start] : gcp[to] - gcp[to - u.clamp]) == u.clamp;
        const int endGc = kRight ? gcp[start + five] - gcp[start] : gcp[to] - gcp[to - five];
        if (!clampHolds) {
          ++clampFailed;
          stopped = true;
          break;
        }
        if (endGc > u.maxEndGc) {
          ++endGcFailed;
          stopped = true;
          break;
        }
      }
      if (kRight ? start + length > polyTo : start <= polyFrom) {
        ++polyFailed;
        stopped = true;
        break;
      }
      const double dh = kRight ? fixedDh + u.tailDh[last] : u.headDh[start] + fixedDh;
      const bool symmetric = length % 2 == 0 && u.symmetricAt[start + length / 2] >= length / 2;
      const double ds = (kRight ? fixedDs + u.tailDs[last] : u.headDs[start] + fixedDs) +
                        (symmetric ? static_cast<double>(kSymmetryDs10) : 0.0);
      if (u.limits) {
        const double num = 100.0 * dh;
        const double den = 0.1 * ds + u.denominator[2 * length + symmetric];
        if (den < 0) {
          if (num > u.low * den) {
            ++lowTm;
            continue;
          }
          if (num < u.high * den) {
            ++highTm;
            continue;
          }
        }
      }
      const double gas = symmetric ? u.tm->gasSymmetric : u.tm->gas;
      const double sumDh = dh / 10;
      const double sumDs = ds / 10 + u.tm->saltEntropy[length];
      const double tm = 1000 * sumDh / (sumDs + gas) - units::kZeroCelsius;
      if (tm < u.minTm) {
        ++lowTm;
        continue;
      }
      if (tm > u.maxTm) {
        ++highTm;
        continue;
      }
      double stability = 0;
      if (length < 5) {
        stability = EndStabilityOf(ctx, BasesAt(ctx, kind, start, length));
      } else {
        if (!endKnown) {
          // Plain bases and the SantaLucia table: EndStabilityOf's look-up.
          const std::string_view bases = BasesAt(ctx, kind, start, length);
          endStability = u.pentamers[PentamerCode(bases.substr(bases.size() - 5))];
          endKnown = true;
        }
        stability = endStability;
      }
      if (stability > u.maxEndStability) {
        ++endFailed;
        stopped = true;
        break;
      }
      // CheckFigures' penalty, term by term in its order.
      double p = Above(u.tmGt, tm, u.optTm) + Below(u.tmLt, tm, u.optTm);
      p += u.gcTerm[length * kGcRow + g];
      p += u.sizeTerm[length];
      p += u.endWeight * stability;
      p += u.nsTerm;
      *put++ = Passed{
          percents[length][g], tm, stability, p, start, static_cast<std::uint16_t>(length), 0};
      ++ok;
    }
    passed.end(put);
    if (!stopped && meetsExcluded) {
      ++considered;
      ++excluded;
    }
  }
  const auto add = [&](Reject reason, int count) {
    tally.reasons[static_cast<std::size_t>(reason)] += count;
  };
  add(Reject::excluded, excluded);
  add(Reject::gc, gcFailed);
  add(Reject::gcClamp, clampFailed);
  add(Reject::endGc, endGcFailed);
  add(Reject::polyX, polyFailed);
  add(Reject::lowTm, lowTm);
  add(Reject::highTm, highTm);
  add(Reject::endStability, endFailed);
  add(Reject::none, ok);
  tally.considered += considered;
  tally.kept += static_cast<std::size_t>(ok);
}

}  // namespace

void ScanOligos(const Context& ctx, OligoKind kind, OligoCounts& counts,
                std::vector<Candidate>& out) {
  const Settings& s = ctx.settings;
  const bool internal = kind == OligoKind::internal;
  const bool right = kind == OligoKind::right;
  const OligoSettings& os = internal ? s.internal : s.primer;
  ScanBuffers& b = tBuffers;
  // Room for every candidate up front (address space only; pages are
  // touched as candidates are kept), so growing never copies the list.
  std::vector<Candidate>& found = b.found;
  RawList<Passed>& passed = b.passed;
  found.clear();
  passed.clear();
  const std::size_t bound =
      static_cast<std::size_t>(std::max(0, ctx.regionEnd - ctx.regionStart + 1)) *
      static_cast<std::size_t>(std::max(0, os.maxSize - os.minSize + 1));
  const int lo = ctx.regionStart, hi = ctx.regionEnd;
  const bool pairs = s.task == Task::generic && s.pickLeft && s.pickRight;
  // Where a pair can still reach: a left primer starts early enough for the
  // shortest product, a right primer ends late enough; with targets a left
  // primer ends before the last target and a right one starts after the first.
  int leftStartMax = hi, rightEndMin = lo;
  int leftEndMax = hi, rightStartMin = lo;
  if (pairs) {
    leftStartMax = hi + 1 - ctx.minProduct;
    rightEndMin = lo + ctx.minProduct - 1;
  }
  if (!ctx.request.targets.empty() && s.task != Task::pickPrimerList) {
    int lastStart = -1, firstEnd = 1 << 30;
    for (const Interval& t : ctx.request.targets) {
      lastStart = std::max(lastStart, t.start);
      firstEnd = std::min(firstEnd, t.start + t.length - 1);
    }
    leftEndMax = std::min(leftEndMax, lastStart - 1);
    rightStartMin = std::max(rightStartMin, firstEnd + 1);
  }
  // The structures are checked at the scan only when the penalty needs them
  // (or nothing waits for a pair search).
  const OligoSettings::Weights& w = os.weights;
  const bool misprimingNow =
      !internal && MisprimingWanted(s) && s.primer.weights.templateMisprimingTh != 0;
  const bool structuresNow =
      !ctx.lazy || w.selfAnyTh != 0 || w.selfEndTh != 0 || w.hairpinTh != 0 || misprimingNow;
  if (structuresNow) {
    Room(found, std::min(bound, kKeptCandidates));
  } else {
    passed.room(std::min(bound, kKeptCandidates));
  }
  const std::vector<int>& gcAt = ctx.gcPrefix;
  const std::vector<int>& nAt = ctx.nPrefix;
  const int clamp = s.gcClamp;
  const int n = static_cast<int>(ctx.upper.size());
  const int limit = os.maxPolyX;
  const TmConstants& tmk = internal ? ctx.internalTm : ctx.primerTm;
  const bool plainTm = tmk.fast && !tmk.additives && !ctx.stackDh.empty();
  const int tmLengths = static_cast<int>(tmk.saltEntropy.size());
  TmTables tables;
  if (plainTm) {
    // The template's own tables, made once per design (every kind reads them).
    if (!b.templateTables) {
      const std::string& t = ctx.upper;
      b.endDh.resize(static_cast<std::size_t>(n));
      b.endDs.resize(static_cast<std::size_t>(n));
      b.symmetricAt.assign(static_cast<std::size_t>(n) + 1, 0);
      for (int i = 0; i < n; ++i) {
        b.endDh[i] = static_cast<int>(IsGc(t[i]) ? kInitGcDh10 : kInitAtDh10);
        b.endDs[i] = static_cast<int>(IsGc(t[i]) ? kInitGcDs10 : kInitAtDs10);
      }
      for (int c = 1; c < n; ++c) {
        int r = 0;
        while (c - 1 - r >= 0 && c + r < n && Complement(t[c - 1 - r]) != 0 &&
               Complement(t[c - 1 - r]) == t[c + r]) {
          ++r;
        }
        b.symmetricAt[c] = r;
      }
      b.templateTables = true;
    }
    b.denominator.resize(2 * static_cast<std::size_t>(tmLengths));
    for (int length = 0; length < tmLengths; ++length) {
      b.denominator[2 * length] = tmk.saltEntropy[length] + tmk.gas;
      b.denominator[2 * length + 1] = tmk.saltEntropy[length] + tmk.gasSymmetric;
    }
    tables.stackDh = ctx.stackDh.data();
    tables.stackDs = ctx.stackDs.data();
    tables.endDh = b.endDh.data();
    tables.endDs = b.endDs.data();
    tables.symmetricAt = b.symmetricAt.data();
    tables.denominator = b.denominator.data();
    const double low = os.minTm + units::kZeroCelsius, high = os.maxTm + units::kZeroCelsius;
    tables.limits = std::isfinite(low) && std::isfinite(high) && low > 0 && low <= high;
    tables.low = low * (1 - kMargin);
    tables.high = high * (1 + kMargin);
  }
  constexpr std::size_t kReasons = 32;
  static_assert(static_cast<std::size_t>(Reject::mispriming) < kReasons);
  std::array<int, kReasons> tally{};  // by Reject
  int considered = 0;
  std::size_t kept = 0;
  const CheckLimits checks = LimitsOf(ctx, internal);
  // Plain pointers: the loop's stores cannot then move what they point to.
  const int* const gcp = gcAt.data();
  const int* const np = nAt.data();
  const bool tableGc = os.maxSize <= GcPercents::kMax;
  const auto& gcTable = kGcPercents.table;
  const bool anyN = np[n] > 0;
  // Long runs by their ends: the nearest end of a run longer than the limit
  // at or before each index (left primers and internal oligos grow
  // leftwards) or at or after it (right primers grow rightwards).
  std::vector<int>& runEnds = b.runEnds;
  runEnds.resize(static_cast<std::size_t>(n));
  if (right) {
    for (int j = n - 1, next = std::numeric_limits<int>::max(); j >= 0; --j) {
      if (ctx.runBackward[j] > limit) next = j;
      runEnds[j] = next;
    }
  } else {
    for (int j = 0, last = -1; j < n; ++j) {
      if (ctx.runBackward[j] > limit) last = j;
      runEnds[j] = last;
    }
  }
  const int* const runEnd = runEnds.data();
  const bool fast = !tGeneralScan && !internal && plainTm && !anyN && !structuresNow &&
                    os.maxNs >= 0 && clamp >= 0 && limit >= 0 && limit <= (1 << 20) && tableGc &&
                    os.maxSize < tmLengths;
  if (fast) {
    PrimerScan u;
    u.lo = lo;
    u.hi = hi;
    u.minSize = os.minSize;
    u.maxSize = os.maxSize;
    u.n = n;
    u.leftStartMax = leftStartMax;
    u.leftEndMax = leftEndMax;
    u.rightStartMin = rightStartMin;
    u.rightEndMin = rightEndMin;
    u.regions = checks.regions;
    u.gc = gcp;
    u.runEnd = runEnd;
    u.limit = limit;
    u.clamp = clamp;
    u.tail = std::max(5, clamp);
    u.maxEndGc = checks.maxEndGc;
    if (!b.foldedSums) {
      const std::size_t size = static_cast<std::size_t>(n);
      b.headDh.resize(size);
      b.tailDh.resize(size);
      b.headDs.resize(size);
      b.tailDs.resize(size);
      for (std::size_t i = 0; i < size; ++i) {
        b.headDh[i] = static_cast<double>(b.endDh[i] - ctx.stackDh[i]);
        b.tailDh[i] = static_cast<double>(ctx.stackDh[i] + b.endDh[i]);
        b.headDs[i] = static_cast<double>(b.endDs[i] - ctx.stackDs[i]);
        b.tailDs[i] = static_cast<double>(ctx.stackDs[i] + b.endDs[i]);
      }
      b.foldedSums = true;
    }
    u.headDh = b.headDh.data();
    u.tailDh = b.tailDh.data();
    u.headDs = b.headDs.data();
    u.tailDs = b.tailDs.data();
    u.symmetricAt = tables.symmetricAt;
    u.denominator = tables.denominator;
    u.limits = tables.limits;
    u.low = tables.low;
    u.high = tables.high;
    u.tm = &tmk;
    u.minTm = checks.minTm;
    u.maxTm = checks.maxTm;
    u.maxEndStability = checks.maxEndStability;
    const OligoSettings::Weights& cw = checks.weights;
    for (int length = os.minSize; length <= os.maxSize; ++length) {
      std::uint64_t okBits = 0;
      for (int g = 0; g <= length; ++g) {
        const double gc = kGcPercents.table[length][g];
        if (!(gc < checks.minGc || gc > checks.maxGc)) okBits |= std::uint64_t{1} << g;
        b.gcTerm[static_cast<std::size_t>(length * kGcRow + g)] =
            Above(cw.gcGt, gc, checks.optGc) + Below(cw.gcLt, gc, checks.optGc);
      }
      b.gcOk[static_cast<std::size_t>(length)] = okBits;
      b.sizeTerm[static_cast<std::size_t>(length)] =
          Above(cw.sizeGt, length, checks.optSize) + Below(cw.sizeLt, length, checks.optSize);
    }
    u.gcOk = b.gcOk.data();
    u.gcTerm = b.gcTerm.data();
    u.sizeTerm = b.sizeTerm.data();
    u.tmGt = cw.tmGt;
    u.tmLt = cw.tmLt;
    u.optTm = checks.optTm;
    u.endWeight = cw.endStability;
    u.nsTerm = cw.numNs * 0;
    u.pentamers = Pentamers().santaLucia.data();
    ScanTally t;
    if (right) {
      ScanPrimers<true>(ctx, u, passed, t);
    } else {
      ScanPrimers<false>(ctx, u, passed, t);
    }
    for (std::size_t r = 0; r < t.reasons.size(); ++r) tally[r] += t.reasons[r];
    considered += t.considered;
    kept += t.kept;
  } else {
    // The 3' end's bases are the same for every length from `tail` on.
    const int tail = std::max(5, clamp);
    for (int end3 = lo; end3 <= hi; ++end3) {
      // The 3' pentamer is the same for every length from five on.
      double endStability = 0;
      bool endKnown = false;
      bool tailKnown = false;
      bool tailClamp = false;
      int tailGc = 0;
      if (right ? end3 + tail <= n : end3 + 1 - tail >= 0) {
        const int a = right ? end3 : end3 + 1 - clamp, z = right ? end3 + clamp : end3 + 1;
        tailClamp = gcp[z] - gcp[a] == clamp;
        tailGc = right ? gcp[end3 + 5] - gcp[end3] : gcp[end3 + 1] - gcp[end3 - 4];
        tailKnown = true;
      }
      for (int length = os.minSize; length <= os.maxSize; ++length) {
        int start = 0;
        if (right) {
          start = end3;
          const int end5 = end3 + length - 1;
          if (end3 < rightStartMin || end5 > hi) break;
          if (end5 < rightEndMin) continue;
        } else {
          start = end3 - length + 1;
          if (start < lo) break;
          if (!internal && end3 > leftEndMax) break;
          if (!internal && start > leftStartMax) continue;
        }
        ++considered;
        const int from = start, to = start + length;
        Figures f;
        f.ns = anyN ? np[to] - np[from] : 0;
        f.gc = gcp[to] - gcp[from];
        f.known = length - f.ns;
        f.gcPercent = tableGc ? gcTable[f.known][f.gc] : GcPercent(f.gc, f.known);
        // The 3' end: the template's last bases for a left primer or internal
        // oligo, its first ones (complemented, G/C either way) for a right primer.
        if (tailKnown && length >= tail) {
          f.clamp = tailClamp;
          f.endGc = tailGc;
        } else {
          const int five = std::min(5, length);
          if (right) {
            f.clamp = length >= clamp && gcp[from + clamp] - gcp[from] == clamp;
            f.endGc = gcp[from + five] - gcp[from];
          } else {
            f.clamp = length >= clamp && gcp[to] - gcp[to - clamp] == clamp;
            f.endGc = gcp[to] - gcp[to - five];
          }
        }
        // Only whether the longest run passes the limit is read: a run that
        // long ends at some j in [from + limit, to).
        const int firstEnd = std::max(from, from + limit);
        const bool longRun =
            firstEnd < to && (right ? runEnd[firstEnd] < to : runEnd[to - 1] >= firstEnd);
        f.longestRun = longRun ? limit + 1 : limit;
        // The figures go to a record without initial values (the checks set
        // what they read); only a candidate that passes becomes a Candidate.
        Trial o;
        o.start = start;
        o.length = length;
        Reject reason = CheckFigures(
            o, internal, f, true, checks,
            [&] {
              return plainTm && length < tmLengths ? PlainWindowTm(tables, tmk, start, length)
                                                   : WindowTm(ctx, kind, start, length);
            },
            [&] {
              if (length < 5) return EndStabilityOf(ctx, BasesAt(ctx, kind, start, length));
              if (!endKnown) {
                endStability = EndStabilityOf(ctx, BasesAt(ctx, kind, start, length));
                endKnown = true;
              }
              return endStability;
            });
        if (reason == Reject::none && !structuresNow) {
          passed.push_back(Passed{o.gc, o.tm, o.endStability, o.penalty, start,
                                  static_cast<std::uint16_t>(length),
                                  static_cast<std::uint16_t>(o.ns)});
          ++kept;
        } else if (reason == Reject::none) {
          // Made in its place at the end of the list, dropped again when a
          // structure checked now fails.
          Candidate& c =
              AddFresh(found, kind, start, length, o.ns, o.gc, o.tm, o.endStability, o.penalty);
          reason = Structures(ctx, c, !ctx.lazy);
          if (reason == Reject::none) {
            ++kept;
          } else {
            found.pop_back();
          }
        }
        ++tally[static_cast<std::size_t>(reason)];
        if (reason != Reject::none && StopsLengthening(reason)) {
          break;
        }
      }
    }
  }
  counts.considered += considered;
  for (std::size_t r = 0; r < tally.size(); ++r) {
    if (tally[r] != 0) counts.*CountOf(static_cast<Reject>(r)) += tally[r];
  }
  std::vector<std::uint32_t>& order = b.order;
  if (!structuresNow) {
    // Written in list order from the small records.
    SortOrder(b, passed, kept);
    out.clear();
    Room(out, kept);
    // The records are read in sorted order, far apart: ask for them ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < kept; ++i) {
      if (i + kAhead < kept) __builtin_prefetch(&passed[order[i + kAhead]]);
      const Passed& p = passed[order[i]];
      AddFresh(out, kind, p.start, p.length, p.ns, p.gc, p.tm, p.endStability, p.penalty);
    }
    return;
  }
  SortOrder(b, found, kept);
  // The order applied in place, cycle by cycle (a second list would double
  // the peak memory of a long template), then the list handed over.
  for (std::size_t i = 0; i < kept; ++i) {
    if (order[i] == i) continue;
    const Candidate first = found[i];
    std::size_t at = i;
    while (order[at] != i) {
      const std::size_t from = order[at];
      found[at] = found[from];
      order[at] = static_cast<std::uint32_t>(at);
      at = from;
    }
    found[at] = first;
    order[at] = static_cast<std::uint32_t>(at);
  }
  out.clear();
  out.swap(found);
}

}  // namespace velorn::design::detail
