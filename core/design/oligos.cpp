// Candidate oligos: the scan over 3' ends and lengths, the filters in
// primer3's order and the oligo penalty of primer3's manual ("How primer3
// calculates the penalty value").
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "core/design/design_internal.h"
#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/thermo/nn_tables.h"
#include "core/thermo/structure.h"
#include "core/units.h"

namespace velorn::design::detail {
namespace {

// SantaLucia (1998) initiation and symmetry in tenths (core/thermo/nn_tables.h).
constexpr long long kInitGcDh10 = 1, kInitGcDs10 = -28, kInitAtDh10 = 23, kInitAtDs10 = 41;
constexpr long long kSymmetryDs10 = -14;

bool IsGc(char base) {
  return base == 'G' || base == 'C';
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

void Count(OligoCounts& c, Reject reason) {
  switch (reason) {
    case Reject::none:
      ++c.ok;
      break;
    case Reject::excluded:
      ++c.excluded;
      break;
    case Reject::ns:
      ++c.ns;
      break;
    case Reject::gc:
      ++c.gc;
      break;
    case Reject::gcClamp:
      ++c.gcClamp;
      break;
    case Reject::endGc:
      ++c.endGc;
      break;
    case Reject::polyX:
      ++c.polyX;
      break;
    case Reject::lowTm:
      ++c.lowTm;
      break;
    case Reject::highTm:
      ++c.highTm;
      break;
    case Reject::endStability:
      ++c.endStability;
      break;
    case Reject::selfAny:
      ++c.selfAny;
      break;
    case Reject::selfEnd:
      ++c.selfEnd;
      break;
    case Reject::hairpin:
      ++c.hairpin;
      break;
    case Reject::mispriming:
      ++c.mispriming;
      break;
  }
}

double StructureTerm(double weight, double value, double tm) {
  if (weight == 0) return 0;
  const double limit = tm - 5;
  if (limit <= value) return weight * (value - (limit - 1));
  return weight * (1 / (limit + 1 - value));
}

std::string ReverseComplementKeepCase(std::string_view bases) {
  std::string out(bases.rbegin(), bases.rend());
  for (char& c : out) {
    switch (c) {
      case 'A':
        c = 'T';
        break;
      case 'T':
        c = 'A';
        break;
      case 'C':
        c = 'G';
        break;
      case 'G':
        c = 'C';
        break;
      case 'a':
        c = 't';
        break;
      case 't':
        c = 'a';
        break;
      case 'c':
        c = 'g';
        break;
      case 'g':
        c = 'c';
        break;
      default:
        break;  // N and other codes stay
    }
  }
  return out;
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
  bool clamp = true;  // the GC clamp holds
  int endGc = 0;      // G and C among the last five 3' bases
};

// primer3's checks in its order; `tm` gives the Tm when the cheap ones pass.
template <class TmOf>
Reject Check(const Context& ctx, Oligo& o, const Figures& f, bool checkPlace, TmOf&& tmOf) {
  const Settings& s = ctx.settings;
  const bool internal = o.kind == OligoKind::internal;
  const OligoSettings& os = internal ? s.internal : s.primer;
  if (checkPlace) {
    const auto& regions = internal ? ctx.request.internalExcluded : ctx.request.excluded;
    for (const Interval& r : regions) {
      if (Overlaps(o.start, o.length, r)) return Reject::excluded;
    }
  }
  o.ns = f.ns;
  if (o.ns > os.maxNs) return Reject::ns;
  o.gc = f.known ? 100.0 * f.gc / f.known : 0.0;
  if (o.gc < os.minGc || o.gc > os.maxGc) return Reject::gc;
  if (!internal) {
    if (!f.clamp) return Reject::gcClamp;
    if (f.endGc > s.maxEndGc) return Reject::endGc;
  }
  if (f.longestRun > os.maxPolyX) return Reject::polyX;
  if (o.ns > 0) return Reject::ns;  // the thermodynamics need plain bases

  o.tm = tmOf();
  if (o.tm < os.minTm) return Reject::lowTm;
  if (o.tm > os.maxTm) return Reject::highTm;
  if (!internal) {
    const std::string_view bases = OligoBases(ctx, o);
    o.endStability =
        EndStability(bases.substr(bases.size() >= 5 ? bases.size() - 5 : 0), s.tmTable);
    if (o.endStability > s.maxEndStability) return Reject::endStability;
  }
  const OligoSettings::Weights& w = os.weights;
  double p = Above(w.tmGt, o.tm, os.optTm) + Below(w.tmLt, o.tm, os.optTm);
  p += Above(w.gcGt, o.gc, os.optGc) + Below(w.gcLt, o.gc, os.optGc);
  p += Above(w.sizeGt, o.length, os.optSize) + Below(w.sizeLt, o.length, os.optSize);
  if (!internal) p += w.endStability * o.endStability;
  p += w.numNs * o.ns;
  o.penalty = p;
  o.complete = false;
  o.done = 0;
  return Structures(ctx, o, !ctx.lazy);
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
  return Check(ctx, o, f, checkPlace, [&] { return OligoTm(ctx, bases, o.kind); });
}

Reject EvaluateInScan(const Context& ctx, Oligo& o, int longestRun) {
  const int from = o.start, to = o.start + o.length;
  const std::vector<int>& gc = ctx.gcPrefix;
  const std::vector<int>& ns = ctx.nPrefix;
  Figures f;
  f.ns = ns[to] - ns[from];
  f.gc = gc[to] - gc[from];
  f.known = o.length - f.ns;
  // The 3' end: the template's last bases for a left primer or internal
  // oligo, its first ones (complemented, G/C either way) for a right primer.
  const int clamp = ctx.settings.gcClamp;
  if (o.kind == OligoKind::right) {
    f.clamp = o.length >= clamp && gc[from + clamp] - gc[from] == clamp;
    const int five = std::min(5, o.length);
    f.endGc = gc[from + five] - gc[from];
  } else {
    f.clamp = o.length >= clamp && gc[to] - gc[to - clamp] == clamp;
    const int five = std::min(5, o.length);
    f.endGc = gc[to] - gc[to - five];
  }
  f.longestRun = longestRun;
  return Check(ctx, o, f, true, [&] { return WindowTm(ctx, o); });
}

double WindowTm(const Context& ctx, const Oligo& o) {
  const TmConstants& k = o.kind == OligoKind::internal ? ctx.internalTm : ctx.primerTm;
  if (!k.fast || ctx.stackDh.empty() ||
      static_cast<std::size_t>(o.length) >= k.saltEntropy.size()) {
    return OligoTm(ctx, OligoBases(ctx, o), o.kind);
  }
  // The duplex is the same on either strand: its stacks, summed exactly in
  // tenths, and its two terminal pairs.
  const int from = o.start, last = o.start + o.length - 1;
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
  if (o.length % 2 == 0 && endsPair) {
    symmetric = thermo::IsSelfComplementary(std::string_view(ctx.upper).substr(from, o.length));
    if (symmetric) ds += kSymmetryDs10;
  }
  const OligoSettings& os =
      o.kind == OligoKind::internal ? ctx.settings.internal : ctx.settings.primer;
  const double sumDh = static_cast<double>(dh) / 10;
  const double sumDs = static_cast<double>(ds) / 10 + k.saltEntropy[o.length];
  const double tm =
      1000 * sumDh / (sumDs + (symmetric ? k.gasSymmetric : k.gas)) - units::kZeroCelsius;
  const int gc = ctx.gcPrefix[last + 1] - ctx.gcPrefix[from];
  return tm + thermo::AdditiveShift(static_cast<double>(gc) / o.length, os.conditions);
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
  for (std::size_t i = 1; i < n; ++i) {
    const int a = thermo::NnBaseIndex(t[i - 1]), b = thermo::NnBaseIndex(t[i]);
    long long dh = 0, ds = 0;
    if (a < 4 && b < 4) {
      const thermo::NnStep& st = thermo::kSantaLucia1998Steps[4 * a + b];
      dh = std::llround(st.dh * 10);
      ds = std::llround(st.ds * 10);
    }
    ctx.stackDh[i] = ctx.stackDh[i - 1] + dh;
    ctx.stackDs[i] = ctx.stackDs[i - 1] + ds;
  }
}

Reject Complete(const Context& ctx, Oligo& o) {
  return Structures(ctx, o, true);
}

// The three secondary structures in primer3's order of checks. Without
// `all`, only those whose penalty weight is not 0 (the penalty needs them
// now); the others wait for the pair search.
Reject Structures(const Context& ctx, Oligo& o, bool all) {
  if (o.complete) return Reject::none;
  const bool internal = o.kind == OligoKind::internal;
  const OligoSettings& os = internal ? ctx.settings.internal : ctx.settings.primer;
  const OligoSettings::Weights& w = os.weights;
  const std::string_view bases = OligoBases(ctx, o);
  const auto plain = [&] { return bases; };
  if (!(o.done & kAnyDone) && (all || w.selfAnyTh != 0)) {
    o.selfAny = StructureTm(thermo::Dimer(plain(), plain(), os.conditions, thermo::DimerMode::any));
    if (o.selfAny > os.maxSelfAnyTh) return Reject::selfAny;
    o.penalty += StructureTerm(w.selfAnyTh, o.selfAny, o.tm);
    o.done |= kAnyDone;
  }
  if (!(o.done & kEndDone) && (all || w.selfEndTh != 0)) {
    o.selfEnd =
        StructureTm(thermo::Dimer(plain(), plain(), os.conditions, thermo::DimerMode::end1));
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

std::vector<Oligo> ScanOligos(const Context& ctx, OligoKind kind, OligoCounts& counts) {
  const Settings& s = ctx.settings;
  const OligoSettings& os = kind == OligoKind::internal ? s.internal : s.primer;
  std::vector<Oligo> found;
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
  for (int end3 = lo; end3 <= hi; ++end3) {
    int run = 0;    // the longest run of one base in the candidate so far
    int grown = 0;  // bases the run has been measured over
    for (int length = os.minSize; length <= os.maxSize; ++length) {
      Oligo o;
      o.kind = kind;
      o.length = length;
      if (kind == OligoKind::right) {
        o.start = end3;
        const int end5 = end3 + length - 1;
        if (end3 < rightStartMin || end5 > hi) break;
        if (end5 < rightEndMin) continue;
      } else {
        o.start = end3 - length + 1;
        if (o.start < lo) break;
        if (kind == OligoKind::left && (end3 > leftEndMax)) break;
        if (kind == OligoKind::left && o.start > leftStartMax) continue;
      }
      // Lengthening adds a base at the 5' end: the run starting there (left,
      // internal) or ending there (right), cut to the candidate.
      for (; grown < length; ++grown) {
        const int at = kind == OligoKind::right ? end3 + grown : end3 - grown;
        const int along = kind == OligoKind::right ? ctx.runBackward[at] : ctx.runForward[at];
        run = std::max(run, std::min(along, grown + 1));
      }
      ++counts.considered;
      const Reject reason = EvaluateInScan(ctx, o, run);
      Count(counts, reason);
      if (reason == Reject::none) {
        found.push_back(std::move(o));
      } else if (StopsLengthening(reason)) {
        break;
      }
    }
  }
  // Equal penalties: the oligo starting further along the template first,
  // of either kind (as primer3 orders them: the pair search meets them in
  // this order, and its counts show it).
  struct Rank {
    long long key;
    int place;  // start, negated: a further start comes first
    int length;
    std::uint32_t index;
  };
  std::vector<Rank> ranks(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Oligo& o = found[i];
    ranks[i] = {PenaltyKey(o.penalty), -o.start, o.length, static_cast<std::uint32_t>(i)};
  }
  std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.place != b.place) return a.place < b.place;
    return a.length < b.length;
  });
  // The order applied in place, cycle by cycle: a second list would double
  // the peak memory of a long template.
  std::vector<bool> placed(found.size(), false);
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (placed[i]) continue;
    Oligo first = std::move(found[i]);
    std::size_t at = i;
    for (std::size_t from = ranks[at].index; from != i; from = ranks[at].index) {
      found[at] = std::move(found[from]);
      placed[at] = true;
      at = from;
    }
    found[at] = std::move(first);
    placed[at] = true;
  }
  return found;
}

}  // namespace velorn::design::detail
