// The pair search. Left and right primers come sorted by penalty; for each
// product size range in turn, and until enough pairs are returned, one round
// finds the best pair not yet returned: right primers in order, left primers
// in order under each, both loops stopping once the sum of the two primer
// penalties (a lower bound of any pair penalty) passes the best pair of the
// round. A pair is evaluated once per range and remembered, so the counts
// say how many distinct pairs were looked at (as primer3's do).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "core/design/design_internal.h"
#include "core/thermo/structure.h"

namespace velorn::design::detail {
namespace {

double StructureTm(const thermo::Structure& s) {
  return s.found ? std::max(0.0, s.tm) : 0.0;
}

struct Entry {
  bool ok = false;
  Pair pair;
};

class Search {
 public:
  Search(const Context& ctx, std::vector<Oligo>& lefts, std::vector<Oligo>& rights,
         std::vector<Oligo>& internals, Result& result)
      : ctx_(ctx),
        s_(ctx.settings),
        lefts_(lefts),
        rights_(rights),
        internals_(internals),
        result_(result) {}

  void run() {
    for (const SizeRange& range : s_.productSizes) {
      cache_.clear();
      seen_.assign(rights_.size(), 0);
      while (static_cast<int>(result_.pairs.size()) < s_.numReturn) {
        const Entry* best = round(range);
        if (!best) break;
        used_.insert(key(best->pair.left, best->pair.right));
        append(best->pair);
      }
      if (static_cast<int>(result_.pairs.size()) >= s_.numReturn) break;
    }
  }

 private:
  static std::uint64_t key(int l, int r) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(l)) << 32) |
           static_cast<std::uint32_t>(r);
  }

  // Lower penalty first; on a tie the pair whose left primer starts further
  // along, then whose right primer ends sooner (primer3's choice).
  bool Better(const Pair& a, const Pair& b) const {
    const long long pa = PenaltyKey(a.penalty), pb = PenaltyKey(b.penalty);
    if (pa != pb) return pa < pb;
    const int la = lefts_[a.left].start, lb = lefts_[b.left].start;
    if (la != lb) return la > lb;
    const Oligo& ra = rights_[a.right];
    const Oligo& rb = rights_[b.right];
    if (ra.start != rb.start) return ra.start < rb.start;
    if (lefts_[a.left].length != lefts_[b.left].length) {
      return lefts_[a.left].length < lefts_[b.left].length;
    }
    return ra.length < rb.length;
  }

  // Whether the product size and the order of the primers allow the pair.
  static bool placed(const Oligo& L, const Oligo& R, const SizeRange& range) {
    const int size = R.start + R.length - L.start;
    return size >= range.min && size <= range.max && R.start > L.start;
  }

  const Entry* round(const SizeRange& range) {
    const Entry* best = nullptr;
    const double w = s_.pairWeights.primerPenalty;
    // The loops stop where the two primers' penalties alone pass the best
    // pair as PenaltyKey compares them: w (l + r) 1e9 >= key + 0.5.
    double stop = 0;
    const auto beyond = [&](double sum) { return best && w * sum * 1e9 >= stop; };
    for (int r = 0; r < static_cast<int>(rights_.size()); ++r) {
      if (deadRight_[r]) continue;
      const Oligo& R = rights_[r];
      if (beyond(R.penalty + lefts_[0].penalty)) break;
      int& seen = seen_[r];
      for (int l = 0; l < static_cast<int>(lefts_.size()); ++l) {
        if (deadLeft_[l]) continue;
        if (deadRight_[r]) break;
        if (beyond(R.penalty + lefts_[l].penalty)) break;
        // A pair of the wrong size is counted the first time a round reaches
        // it and never stored.
        if (!placed(lefts_[l], R, range)) {
          if (l >= seen) {
            ++result_.pairCounts.considered;
            ++result_.pairCounts.productSize;
          }
          seen = std::max(seen, l + 1);
          continue;
        }
        seen = std::max(seen, l + 1);
        const std::uint64_t k = key(l, r);
        if (used_.count(k)) continue;
        auto it = cache_.find(k);
        if (it == cache_.end()) it = cache_.emplace(k, evaluate(l, r)).first;
        const Entry& e = it->second;
        if (e.ok && (!best || Better(e.pair, best->pair))) {
          best = &e;
          stop = static_cast<double>(PenaltyKey(best->pair.penalty)) + 0.5;
        }
      }
    }
    return best;
  }

  // Completes a lazily checked oligo; false (and counted) when it fails now.
  bool alive(std::vector<Oligo>& list, std::vector<char>& dead, int i, OligoCounts& counts) {
    if (dead[i]) return false;
    const Reject reason = Complete(ctx_, list[i]);
    if (reason == Reject::none) return true;
    dead[i] = 1;
    --counts.ok;
    Count(counts, reason);
    return false;
  }

  Entry evaluate(int li, int ri) {
    PairCounts& c = result_.pairCounts;
    Entry e;
    Pair& p = e.pair;
    p.left = li;
    p.right = ri;
    const Oligo& L = lefts_[li];
    const Oligo& R = rights_[ri];
    p.productSize = R.start + R.length - L.start;
    // (The size is checked first, by the search.) A pair whose primer fails
    // its deferred checks is not counted at all (primer3's counts).
    if (!alive(lefts_, deadLeft_, li, result_.leftCounts) ||
        !alive(rights_, deadRight_, ri, result_.rightCounts)) {
      return e;
    }
    ++c.considered;
    if (!ctx_.request.targets.empty()) {
      bool flanks = false;
      for (const Interval& t : ctx_.request.targets) {
        if (L.start + L.length - 1 < t.start && R.start > t.start + t.length - 1) flanks = true;
      }
      if (!flanks) {
        ++c.productSize;  // counted with the sizes: the pair cannot amplify a target
        return e;
      }
    }
    if (std::fabs(L.tm - R.tm) > s_.pairMaxDiffTm) {
      ++c.diffTm;
      return e;
    }
    const thermo::Conditions& cond = s_.primer.conditions;
    const std::string_view l = OligoBases(ctx_, L), r = OligoBases(ctx_, R);
    p.complAny = StructureTm(thermo::Dimer(l, r, cond, thermo::DimerMode::any));
    if (p.complAny > s_.pairMaxComplAnyTh) {
      ++c.complAny;
      return e;
    }
    // The 3' ends of either primer, on the oligos and on their complements.
    const std::string lc = ReverseComplementKeepCase(l),
                      rc = ReverseComplementKeepCase(r);  // plain bases
    p.complEnd = std::max({StructureTm(thermo::Dimer(l, r, cond, thermo::DimerMode::end1)),
                           StructureTm(thermo::Dimer(l, r, cond, thermo::DimerMode::end2)),
                           StructureTm(thermo::Dimer(lc, rc, cond, thermo::DimerMode::end1)),
                           StructureTm(thermo::Dimer(lc, rc, cond, thermo::DimerMode::end2))});
    if (p.complEnd > s_.pairMaxComplEndTh) {
      ++c.complEnd;
      return e;
    }
    const std::string_view product =
        std::string_view(ctx_.upper).substr(L.start, static_cast<std::size_t>(p.productSize));
    p.productTm = ProductTm(product, cond);
    if (p.productTm < s_.productMinTm || p.productTm > s_.productMaxTm) {
      ++c.productTm;
      return e;
    }
    if (s_.pickInternal) {
      for (int i = 0; i < static_cast<int>(internals_.size()); ++i) {
        const Oligo& I = internals_[i];
        const bool inside = I.start > L.start + L.length - 1 && I.start + I.length - 1 < R.start;
        if (inside && alive(internals_, deadInternal_, i, result_.internalCounts)) {
          p.internal = i;
          break;
        }
      }
      if (p.internal < 0) {
        ++c.noInternal;
        return e;
      }
    }
    const Settings::PairWeights& w = s_.pairWeights;
    double pen = w.primerPenalty * (L.penalty + R.penalty);
    if (p.internal >= 0) pen += w.internalPenalty * internals_[p.internal].penalty;
    if (s_.productOptTm != 0) {
      if (p.productTm > s_.productOptTm) pen += w.productTmGt * (p.productTm - s_.productOptTm);
      if (p.productTm < s_.productOptTm) pen += w.productTmLt * (s_.productOptTm - p.productTm);
    }
    if (s_.productOptSize > 0) {
      if (p.productSize > s_.productOptSize)
        pen += w.productSizeGt * (p.productSize - s_.productOptSize);
      if (p.productSize < s_.productOptSize)
        pen += w.productSizeLt * (s_.productOptSize - p.productSize);
    }
    pen += w.diffTm * std::fabs(L.tm - R.tm);
    const double minTm = std::min(L.tm, R.tm);
    pen += StructureTerm(w.complAnyTh, p.complAny, minTm);
    pen += StructureTerm(w.complEndTh, p.complEnd, minTm);
    p.penalty = pen;
    ++c.ok;
    e.ok = true;
    return e;
  }

  void append(const Pair& chosen) {
    Pair out = chosen;
    const int i = static_cast<int>(result_.pairs.size());
    result_.left.push_back(lefts_[chosen.left]);
    result_.right.push_back(rights_[chosen.right]);
    out.left = i;
    out.right = i;
    if (chosen.internal >= 0) {
      result_.internal.push_back(internals_[chosen.internal]);
      out.internal = static_cast<int>(result_.internal.size()) - 1;
    }
    result_.pairs.push_back(out);
  }

  const Context& ctx_;
  const Settings& s_;
  std::vector<Oligo>& lefts_;
  std::vector<Oligo>& rights_;
  std::vector<Oligo>& internals_;
  std::vector<char> deadLeft_ = std::vector<char>(lefts_.size(), 0);
  std::vector<char> deadRight_ = std::vector<char>(rights_.size(), 0);
  std::vector<char> deadInternal_ = std::vector<char>(internals_.size(), 0);
  Result& result_;
  std::unordered_map<std::uint64_t, Entry> cache_;
  std::unordered_set<std::uint64_t> used_;
  std::vector<int> seen_;  // per right primer: lefts before this were reached in this range  //
                           // pairs already returned
};

}  // namespace

void PickPairs(const Context& ctx, std::vector<Oligo>& lefts, std::vector<Oligo>& rights,
               std::vector<Oligo>& internals, Result& result) {
  if (lefts.empty() || rights.empty()) return;
  Search(ctx, lefts, rights, internals, result).run();
}

}  // namespace velorn::design::detail
