// The tasks (generic, check_primers, pick_primer_list), the checks of a
// record before any design, the explain strings and the two small formulas.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include "core/design/design_internal.h"
#include "core/thermo/duplex.h"
#include "core/thermo/nn_tables.h"

namespace velorn::design {
namespace {

using detail::Context;
using detail::Reject;

// A zero count is left out, so an explain string lists only the reasons that occurred.
void Part(std::string& out, const char* name, int count) {
  if (count == 0) return;
  out += ", ";
  out += name;
  out += ' ';
  out += std::to_string(count);
}

// An interval of length 0 passes, even one that starts right at the end; Design asks for at least
// one base itself where the included region needs it.
bool Beyond(const Interval& r, int length) {
  return r.start < 0 || r.length < 0 || r.start + r.length > length;
}

// The checks primer3 makes of the settings; the first failure in its words.
std::string CheckSettings(const Settings& s) {
  const auto sizes = [](const OligoSettings& o, const char* prefix) -> std::string {
    const std::string p = prefix;
    if (o.minSize < 1) return p + "_MIN_SIZE must be >= 1";
    if (o.maxSize > 35) return p + "_MAX_SIZE exceeds built-in maximum of 35";
    if (o.optSize < o.minSize) return p + "_{OPT,DEFAULT}_SIZE < " + p + "_MIN_SIZE";
    if (o.optSize > o.maxSize) return p + "_{OPT,DEFAULT}_SIZE > " + p + "_MAX_SIZE";
    if (o.minTm > o.maxTm) return p + "_MIN_TM > " + p + "_MAX_TM";
    if (o.minGc > o.maxGc || o.minGc < 0 || o.maxGc > 100) return p + "_MIN_GC > " + p + "_MAX_GC";
    return {};
  };
  std::string e = sizes(s.primer, "PRIMER");
  if (!e.empty()) return e;
  if (s.pickInternal) {
    e = sizes(s.internal, "PRIMER_INTERNAL");
    if (!e.empty()) return e;
  }
  if (s.numReturn < 0) return "PRIMER_NUM_RETURN < 0";
  // Design later calls front() on this list, so an empty one has to be refused here.
  if (s.productSizes.empty()) return "Empty value for PRIMER_PRODUCT_SIZE_RANGE";
  for (const SizeRange& r : s.productSizes) {
    if (r.min < 0 || r.max < r.min) return "Illegal element in PRIMER_PRODUCT_SIZE_RANGE";
  }
  // Both sets of conditions are checked even when no internal oligo is wanted, because Design
  // builds the Tm constants of both.
  for (const OligoSettings* o : {&s.primer, &s.internal}) {
    const std::string c = thermo::CheckConditions(o->conditions);
    if (!c.empty()) return c;
  }
  // A pair penalty that weighs an internal oligo nobody asked for would
  // silently rank the pairs by nothing; primer3 refuses it in these words.
  if (s.pairWeights.internalPenalty != 0 && !s.pickInternal) {
    return "Internal oligo quality is part of objective function while internal oligo choice "
           "is not required";
  }
  return {};
}

// The template's bases: A C G T N in either case (other codes become N with
// PRIMER_LIBERAL_BASE).
bool ReadTemplate(const std::string& in, bool liberal, std::string& upper) {
  // The result has the input's length, so the record's positions hold for it too. After a false
  // return it is only partly filled. Blanks, digits and signs fail even with `liberal`, which
  // turns only letters into N.
  upper.resize(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(in[i])));
    if (c == 'A' || c == 'C' || c == 'G' || c == 'T' || c == 'N') {
      upper[i] = c;
    } else if (liberal && std::isalpha(static_cast<unsigned char>(c))) {
      upper[i] = 'N';
    } else {
      return false;
    }
  }
  return true;
}

// A given oligo checked where it sits on the template (or -1 when absent).
void CheckGiven(Context& ctx, OligoKind kind, const std::string& given, OligoCounts& counts,
                std::vector<detail::Candidate>& out) {
  if (given.empty()) return;
  std::string g = given;
  for (char& c : g) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A right primer is given 5'->3' on the other strand, so the template holds its reverse
  // complement: AACG is looked for as CGTT.
  const std::string site = kind == OligoKind::right ? detail::ReverseComplementKeepCase(g) : g;
  ++counts.considered;
  // The first occurrence counts, so an oligo that matches in several places is judged at the
  // lowest one.
  const std::size_t at = ctx.upper.find(site);
  if (at == std::string::npos) {
    ++counts.notInTemplate;
    return;
  }
  Oligo o;
  o.kind = kind;
  o.start = static_cast<int>(at);
  o.length = static_cast<int>(site.size());
  Reject reason = detail::Evaluate(ctx, o);
  // With ctx.lazy set, Evaluate can pass an oligo whose structures are still open. Completing it
  // here gives Count the final reason, and a given oligo enters the pair search fully checked. An
  // oligo that has already failed keeps its first reason.
  if (reason == Reject::none) reason = detail::Complete(ctx, o);
  detail::Count(counts, reason);
  if (reason == Reject::none) out.push_back(detail::ToCandidate(o));
}

}  // namespace

// The parts have a fixed output order, which is not the order of the checks in Reject: the poly-x
// count, for one, is tested before the structures but written after them. The first and last
// figures are written even when zero, so an empty search reads "considered 0, ok 0".
std::string ExplainText(const OligoCounts& c) {
  std::string out = "considered " + std::to_string(c.considered);
  Part(out, "not in template", c.notInTemplate);
  Part(out, "too many Ns", c.ns);
  Part(out, "overlap target", c.target);
  Part(out, "overlap excluded region", c.excluded);
  Part(out, "GC content failed", c.gc);
  Part(out, "GC clamp failed", c.gcClamp);
  Part(out, "low tm", c.lowTm);
  Part(out, "high tm", c.highTm);
  Part(out, "high any compl", c.selfAny);
  Part(out, "high end compl", c.selfEnd);
  Part(out, "high hairpin stability", c.hairpin);
  Part(out, "long poly-x seq", c.polyX);
  Part(out, "high 3' stability", c.endStability);
  Part(out, "high template mispriming score", c.mispriming);
  out += ", ok " + std::to_string(c.ok);
  return out;
}

std::string ExplainText(const PairCounts& c) {
  std::string out = "considered " + std::to_string(c.considered);
  Part(out, "unacceptable product size", c.productSize);
  Part(out, "tm diff too large", c.diffTm);
  Part(out, "high any compl", c.complAny);
  Part(out, "high end compl", c.complEnd);
  Part(out, "bad product Tm", c.productTm);
  Part(out, "high template mispriming score", c.mispriming);
  Part(out, "no internal oligo", c.noInternal);
  out += ", ok " + std::to_string(c.ok);
  return out;
}

// Adds up the stacks of neighbouring bases and flips the sign, so a more stable end gives a larger
// figure. GGGGG with the SantaLucia table has four stacks of -1.84 and two G ends of 0.98, which
// makes -5.40 and returns 5.40.
double EndStability(std::string_view pentamer, thermo::NnTable table) {
  // Free energies at 37 C, kcal/mol, indexed [4 * first + second] (A C G T).
  // SantaLucia J (1998) PNAS 95:1460, Table 2, dG37 column.
  static constexpr std::array<double, 16> kSantaLucia = {-1.00, -1.44, -1.28, -0.88, -1.45, -1.84,
                                                         -2.17, -1.28, -1.30, -2.24, -1.84, -1.44,
                                                         -0.58, -1.30, -1.45, -1.00};
  static constexpr double kInitGc = 0.98, kInitAt = 1.03;  // same table, per terminal pair
  // Breslauer KJ et al. (1986) PNAS 83:3746, Table 1, dG25 column (no initiation, as primer3).
  static constexpr std::array<double, 16> kBreslauer = {-1.9, -1.3, -1.6, -1.5, -1.9, -3.1,
                                                        -3.6, -1.6, -1.6, -3.1, -3.1, -1.3,
                                                        -0.9, -1.6, -1.9, -1.9};
  const bool santaLucia = table == thermo::NnTable::santalucia1998;
  double dg = 0;
  for (std::size_t i = 0; i + 1 < pentamer.size(); ++i) {
    const int a = thermo::NnBaseIndex(pentamer[i]), b = thermo::NnBaseIndex(pentamer[i + 1]);
    // A stack with a base other than A, C, G or T adds nothing; its index would fall outside the
    // table's rows.
    if (a > 3 || b > 3) continue;
    dg += (santaLucia ? kSantaLucia : kBreslauer)[4 * a + b];
  }
  // front() and back() need at least one base. An end that is neither G nor C, N included, takes
  // the A-T figure.
  if (santaLucia && !pentamer.empty()) {
    for (char end : {pentamer.front(), pentamer.back()}) {
      dg += (end == 'G' || end == 'C') ? kInitGc : kInitAt;
    }
  }
  return -dg;
}

// `bases` must not be empty, since its size is a divisor, and must be upper case, since only 'G'
// and 'C' are counted. With 200 bases, 50 % GC and an equivalent of 50 mM the terms are 81.5 -
// 21.6 + 20.5 - 3.0, about 77.4.
double ProductTm(std::string_view bases, const thermo::Conditions& conditions) {
  const double na = thermo::MonovalentEquivalent(conditions) / 1000.0;  // mol/l
  const double gc = 100.0 *
                    static_cast<double>(std::count_if(
                        bases.begin(), bases.end(), [](char c) { return c == 'G' || c == 'C'; })) /
                    static_cast<double>(bases.size());
  return 81.5 + 16.6 * std::log10(na) + 0.41 * gc - 600.0 / static_cast<double>(bases.size());
}

// Checks the settings, then the template, then the places on it, and only then builds the oligo
// lists, from which come either pairs or the best of each list. The first problem found ends the
// run with a single message and no oligos.
Result Design(const Settings& s, const Request& req) {
  Result result;
  const std::string bad = CheckSettings(s);
  if (!bad.empty()) {
    result.errors.push_back(bad);
    return result;
  }
  // The values follow the order of Context's members, so a member added there needs its place here
  // as well. Context holds references to `s` and `req`, not copies.
  Context ctx{s, req, {}, 0, -1, 0, 0, false, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  // Checking given primers accepts an empty template: each given oligo then simply counts as not
  // in the template.
  if (req.templ.empty() && s.task != Task::checkPrimers) {
    result.errors.push_back("Missing SEQUENCE tag");
    return result;
  }
  if (!ReadTemplate(req.templ, s.liberalBase, ctx.upper)) {
    result.errors.push_back("Unrecognized base in input sequence");
    return result;
  }
  const int n = static_cast<int>(ctx.upper.size());
  // The reverse strand and the running sums are derived from the template, so they wait until
  // ctx.upper has been filled.
  ctx.reverse = detail::ReverseComplementKeepCase(ctx.upper);
  ctx.primerTm = detail::MakeTmConstants(s, s.primer.conditions);
  ctx.internalTm = detail::MakeTmConstants(s, s.internal.conditions);
  detail::PrepareScan(ctx);
  ctx.regionStart = 0;
  ctx.regionEnd = n - 1;
  if (req.hasIncluded) {
    if (Beyond(req.included, n) || req.included.length < 1) {
      result.errors.push_back("Illegal value for SEQUENCE_INCLUDED_REGION");
      return result;
    }
    ctx.regionStart = req.included.start;
    // The end is inclusive: a region that starts at 10 with length 50 ends at 59.
    ctx.regionEnd = req.included.start + req.included.length - 1;
  }
  for (const Interval& t : req.targets) {
    if (Beyond(t, n)) {
      result.errors.push_back("TARGET beyond end of sequence");
      return result;
    }
  }
  for (const Interval& t : req.excluded) {
    if (Beyond(t, n)) {
      result.errors.push_back("EXCLUDED_REGION beyond end of sequence");
      return result;
    }
  }
  for (const Interval& t : req.internalExcluded) {
    if (Beyond(t, n)) {
      result.errors.push_back("INTERNAL_EXCLUDED_REGION beyond end of sequence");
      return result;
    }
  }
  // These two hold the outer span of all the ranges: 100-200 and 400-500 give 100 and 500. The gap
  // between ranges does not show in them.
  ctx.minProduct = s.productSizes.front().min;
  ctx.maxProduct = s.productSizes.front().max;
  for (const SizeRange& r : s.productSizes) {
    ctx.minProduct = std::min(ctx.minProduct, r.min);
    ctx.maxProduct = std::max(ctx.maxProduct, r.max);
  }
  const bool pairs = s.task == Task::generic && s.pickLeft && s.pickRight;
  // A region shorter than the smallest product cannot hold a pair, so the scan is spared. Oligos
  // picked without pairs have no such limit.
  if (pairs && ctx.regionEnd - ctx.regionStart + 1 < ctx.minProduct) {
    result.errors.push_back("SEQUENCE_INCLUDED_REGION length < min PRIMER_PRODUCT_SIZE_RANGE");
    return result;
  }

  // This has to be set before the lists are built. Without a pair search nothing later would
  // complete the scanned oligos, so their structures are then not put off.
  ctx.lazy = pairs;

  // The three references below point into the leased lists, so the lease must live until the
  // results have been copied out.
  detail::ListsLease lease;
  std::vector<detail::Candidate>& lefts = lease.lists().left;
  std::vector<detail::Candidate>& rights = lease.lists().right;
  std::vector<detail::Candidate>& internals = lease.lists().internal;
  // The pick flags play no part in this task: each oligo given is checked, and one left empty is
  // passed over with its counts at zero.
  if (s.task == Task::checkPrimers) {
    CheckGiven(ctx, OligoKind::left, req.leftPrimer, result.leftCounts, lefts);
    CheckGiven(ctx, OligoKind::right, req.rightPrimer, result.rightCounts, rights);
    CheckGiven(ctx, OligoKind::internal, req.internalOligo, result.internalCounts, internals);
  } else {
    // A given oligo takes the place of the scan for its kind, so that list ends up with one
    // candidate or none, while the other kinds may still be scanned.
    const auto pick = [&](OligoKind kind, const std::string& given, OligoCounts& counts,
                          std::vector<detail::Candidate>& out) {
      if (!given.empty()) {
        CheckGiven(ctx, kind, given, counts, out);
      } else {
        detail::ScanOligos(ctx, kind, counts, out);
      }
    };
    if (s.pickLeft) pick(OligoKind::left, req.leftPrimer, result.leftCounts, lefts);
    if (s.pickRight) pick(OligoKind::right, req.rightPrimer, result.rightCounts, rights);
    if (s.pickInternal) {
      pick(OligoKind::internal, req.internalOligo, result.internalCounts, internals);
    }
  }

  // Runs once the result's lists are final, because candidates carry no sequence and ToOligo
  // leaves it empty.
  const auto sequences = [&] {
    for (auto* list : {&result.left, &result.right, &result.internal}) {
      for (Oligo& o : *list) detail::FillSequence(ctx, o);
    }
  };
  if (pairs) {
    // Set whether or not a pair is found, so a search without success can be told from no search
    // at all.
    result.pairsWanted = true;
    detail::PickPairs(ctx, lefts, rights, internals, result);
    sequences();
    return result;
  }
  const auto keep = [&](const std::vector<detail::Candidate>& from, std::vector<Oligo>& to) {
    // Scanned lists arrive sorted by penalty, so the first entries are the best ones.
    // CheckSettings has refused a negative numReturn, which this cast would turn into a huge
    // count.
    const std::size_t count = std::min(from.size(), static_cast<std::size_t>(s.numReturn));
    for (std::size_t i = 0; i < count; ++i) to.push_back(detail::ToOligo(from[i]));
  };
  keep(lefts, result.left);
  keep(rights, result.right);
  keep(internals, result.internal);
  sequences();
  return result;
}

}  // namespace velorn::design
