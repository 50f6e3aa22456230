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

thread_local int tLinearLefts = 0;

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
  Search(const Context& ctx, std::vector<Candidate>& lefts, std::vector<Candidate>& rights,
         std::vector<Candidate>& internals, Result& result)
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
    const Candidate& ra = rights_[a.right];
    const Candidate& rb = rights_[b.right];
    if (ra.start != rb.start) return ra.start < rb.start;
    if (lefts_[a.left].length != lefts_[b.left].length) {
      return lefts_[a.left].length < lefts_[b.left].length;
    }
    return ra.length < rb.length;
  }

  // Whether the product size and the order of the primers allow the pair.
  static bool placed(const Candidate& L, const Candidate& R, const SizeRange& range) {
    const int size = R.start + R.length - L.start;
    return size >= range.min && size <= range.max && R.start > L.start;
  }

  const Entry* round(const SizeRange& range) {
    Round round{nullptr, 0};
    const double w = s_.pairWeights.primerPenalty;
    for (int r = 0; r < static_cast<int>(rights_.size()); ++r) {
      if (deadRight_[r]) continue;
      const Candidate& R = rights_[r];
      if (beyond(round, w, R.penalty + lefts_[0].penalty)) break;
      int& seen = seen_[r];
      const int n = static_cast<int>(lefts_.size());
      // Left primers in order; past the first few, jump between those that
      // can pair with this right primer (the same visits, the same counts).
      int l = 0;
      for (; l < n && l < linearLefts_; ++l) {
        if (deadLeft_[l]) continue;
        if (deadRight_[r]) break;
        if (beyond(round, w, R.penalty + lefts_[l].penalty)) break;
        if (!placed(lefts_[l], R, range)) {
          if (l >= seen) countWrongSize(1);
          seen = std::max(seen, l + 1);
          continue;
        }
        seen = std::max(seen, l + 1);
        visit(l, r, round);
      }
      if (l == linearLefts_ && l < n && !deadRight_[r]) jump(r, l, range, round, w);
    }
    return round.best;
  }

  struct Round {
    const Entry* best;
    double stop;  // w (l + r) 1e9 from here on passes the best pair (PenaltyKey + 0.5)
  };
  static constexpr int kLinearLefts = 64;
  const int linearLefts_ = tLinearLefts > 0 ? tLinearLefts : kLinearLefts;

  static bool beyond(const Round& round, double w, double sum) {
    return round.best && w * sum * 1e9 >= round.stop;
  }

  void countWrongSize(int pairs) {
    result_.pairCounts.considered += pairs;
    result_.pairCounts.productSize += pairs;
  }

  // A pair in the right places: evaluated once (remembered), the round's
  // best updated.
  void visit(int l, int r, Round& round) {
    const std::uint64_t k = key(l, r);
    if (used_.count(k)) return;
    auto it = cache_.find(k);
    if (it == cache_.end()) it = cache_.emplace(k, evaluate(l, r)).first;
    const Entry& e = it->second;
    if (e.ok && (!round.best || Better(e.pair, round.best->pair))) {
      round.best = &e;
      round.stop = static_cast<double>(PenaltyKey(e.pair.penalty)) + 0.5;
    }
  }

  // The inner loop from left `from` on, visiting only the left primers whose
  // start gives a product in the range; the others up to where the loop
  // would stop are counted as it counts them.
  void jump(int r, int from, const SizeRange& range, Round& round, double w) {
    const Candidate& R = rights_[r];
    const int n = static_cast<int>(lefts_.size());
    int& seen = seen_[r];
    const int end5 = R.start + R.length - 1;
    const int lo = std::max(0, end5 - range.max + 1);
    const int hi = std::min(R.start - 1, end5 - range.min + 1);
    std::vector<int>& in = scratch_;
    in.clear();
    for (int at = lo; at <= hi; ++at) {
      const std::size_t a = static_cast<std::size_t>(at);
      for (int k = startsFrom_[a]; k < startsFrom_[a + 1]; ++k) {
        const int l = byStart_[static_cast<std::size_t>(k)];
        if (l >= from) in.push_back(l);
      }
    }
    std::sort(in.begin(), in.end());
    // The first left from `x` on where the loop stops (penalties ascend).
    const auto stopFrom = [&](int x) {
      if (!round.best) return n;
      int a = x, b = n;
      while (a < b) {
        const int m = a + (b - a) / 2;
        if (beyond(round, w, R.penalty + lefts_[m].penalty)) {
          b = m;
        } else {
          a = m + 1;
        }
      }
      // Penalties with one key may stand out of order by less than 1e-9:
      // the loop stops at the first one that passes, so look through the
      // group before the found place.
      if (a > x) {
        const long long group = PenaltyKey(lefts_[a - 1].penalty);
        int g = a - 1;
        while (g > x && PenaltyKey(lefts_[g - 1].penalty) == group) --g;
        for (; g < a; ++g) {
          if (beyond(round, w, R.penalty + lefts_[g].penalty)) return g;
        }
      }
      return a;
    };
    // Lefts in [x, y) all of the wrong size: the living ones not yet counted.
    const auto wrong = [&](int x, int y) {
      x = std::max(x, seen);
      if (y > x) countWrongSize(y - x - dead_.count(x, y));
    };
    int cursor = from;
    for (int v : in) {
      const int stop = stopFrom(cursor);
      if (v >= stop) {
        wrong(cursor, stop);
        seen = std::max(seen, stop);
        return;
      }
      wrong(cursor, v);
      seen = std::max(seen, v);
      cursor = v + 1;
      if (deadLeft_[v]) continue;
      seen = std::max(seen, v + 1);
      visit(v, r, round);
      if (deadRight_[r]) return;
    }
    const int stop = stopFrom(cursor);
    wrong(cursor, stop);
    seen = std::max(seen, stop);
  }

  // Dead left primers by index, for counting the living ones in a range.
  struct Fenwick {
    std::vector<int> tree;
    explicit Fenwick(std::size_t n) : tree(n + 1, 0) {}
    void add(int i) {
      for (++i; i < static_cast<int>(tree.size()); i += i & -i) ++tree[i];
    }
    int prefix(int i) const {  // marks in [0, i)
      int sum = 0;
      for (; i > 0; i -= i & -i) sum += tree[i];
      return sum;
    }
    int count(int a, int b) const { return prefix(b) - prefix(a); }
  };

  // Completes a lazily checked oligo; false (and counted) when it fails now.
  bool alive(std::vector<Candidate>& list, std::vector<char>& dead, int i, OligoCounts& counts,
             bool structuresOnly = false) {
    if (dead[i]) return false;
    Candidate& o = list[i];
    const bool wait = structuresOnly && !(o.done & kMisprimingDone);
    if (wait) o.done |= kMisprimingDone;
    const Reject reason = Complete(ctx_, o);
    if (wait) {
      o.done &= static_cast<unsigned char>(~kMisprimingDone);
      o.complete = false;
    }
    if (reason == Reject::none) return true;
    dead[i] = 1;
    if (&dead == &deadLeft_) dead_.add(i);
    --counts.ok;
    Count(counts, reason);
    return false;
  }

  // The internal oligo of a pair: the lowest penalty between its primers,
  // of equal penalties the first met walking by place (see internalsByEnd_).
  // primer3 walks them so, keeping the best so far, and completes only an
  // oligo that would beat it; its counts show that walk. Without counts to
  // report the same oligo is found in penalty order, which completes fewer.
  int chooseInternal(const Candidate& L, const Candidate& R) {
    const int leftEnd = L.start + L.length - 1, lastEnd = R.start - 1;
    if (lastEnd <= leftEnd) return -1;
    return s_.explain ? walkByPlace(leftEnd, lastEnd) : walkByPenalty(leftEnd, lastEnd);
  }

  int walkByPlace(int leftEnd, int lastEnd) {
    if (internalsFrom_.empty()) return -1;
    const int n = static_cast<int>(ctx_.upper.size());
    const int first = internalsFrom_[static_cast<std::size_t>(n - 1 - lastEnd)];
    const int last = internalsFrom_[static_cast<std::size_t>(n - 1 - leftEnd)];
    int best = -1;
    long long bestKey = 0;
    for (int k = first; k < last; ++k) {
      const int i = internalsByEnd_[static_cast<std::size_t>(k)];
      const Candidate& I = internals_[i];
      if (I.start <= leftEnd) continue;
      const long long key = PenaltyKey(I.penalty);
      if (best >= 0 && key >= bestKey) continue;
      if (alive(internals_, deadInternal_, i, result_.internalCounts)) {
        best = i;
        bestKey = key;
      }
    }
    return best;
  }

  // The list is in penalty order: the first acceptable oligo between the
  // primers has the lowest penalty; those of its penalty after it are
  // weighed by place.
  int walkByPenalty(int leftEnd, int lastEnd) {
    int best = -1;
    long long bestKey = 0;
    for (int i = 0; i < static_cast<int>(internals_.size()); ++i) {
      const Candidate& I = internals_[i];
      if (best >= 0 && PenaltyKey(I.penalty) != bestKey) break;
      if (I.start <= leftEnd || I.start + I.length - 1 > lastEnd) continue;
      if (!alive(internals_, deadInternal_, i, result_.internalCounts)) continue;
      const Candidate* B = best >= 0 ? &internals_[best] : nullptr;
      const int end = I.start + I.length;
      if (!B || end > B->start + B->length ||
          (end == B->start + B->length && I.length < B->length)) {
        best = i;
        bestKey = PenaltyKey(I.penalty);
      }
    }
    return best;
  }

  Entry evaluate(int li, int ri) {
    PairCounts& c = result_.pairCounts;
    Entry e;
    Pair& p = e.pair;
    p.left = li;
    p.right = ri;
    const Candidate& L = lefts_[li];
    const Candidate& R = rights_[ri];
    p.productSize = R.start + R.length - L.start;
    // (The size is checked first, by the search.) A pair whose primer fails
    // its deferred checks is not counted at all (primer3's counts). The
    // structures of both primers come before the mispriming of either, as
    // primer3's counts show.
    if (!alive(lefts_, deadLeft_, li, result_.leftCounts, true) ||
        !alive(rights_, deadRight_, ri, result_.rightCounts, true) ||
        !alive(lefts_, deadLeft_, li, result_.leftCounts) ||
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
    // The two searches of the pair give its three dimers at once.
    const thermo::PairDimers lr = thermo::PairDimer(l, r, cond);
    p.complAny = StructureTm(lr.any);
    if (p.complAny > s_.pairMaxComplAnyTh) {
      ++c.complAny;
      return e;
    }
    // The 3' ends of either primer, on the oligos and on their complements.
    const std::string lc = ReverseComplementKeepCase(l),
                      rc = ReverseComplementKeepCase(r);  // plain bases
    p.complEnd = std::max({StructureTm(lr.end1), StructureTm(lr.end2),
                           StructureTm(thermo::Dimer(lc, rc, cond, thermo::DimerMode::end1)),
                           StructureTm(thermo::Dimer(lc, rc, cond, thermo::DimerMode::end2))});
    if (p.complEnd > s_.pairMaxComplEndTh) {
      ++c.complEnd;
      return e;
    }
    const bool mispriming = PairMisprimingWanted(s_);
    if (mispriming) {
      p.templateMispriming = PairMispriming(L, R);
      if (s_.pairMaxTemplateMisprimingTh >= 0 &&
          p.templateMispriming > s_.pairMaxTemplateMisprimingTh) {
        ++c.mispriming;
        return e;
      }
    }
    const std::string_view product =
        std::string_view(ctx_.upper).substr(L.start, static_cast<std::size_t>(p.productSize));
    p.productTm = ProductTm(product, cond);
    if (p.productTm < s_.productMinTm || p.productTm > s_.productMaxTm) {
      ++c.productTm;
      return e;
    }
    if (s_.pickInternal) {
      p.internal = chooseInternal(L, R);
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
    if (mispriming) pen += StructureTerm(w.templateMisprimingTh, p.templateMispriming, minTm);
    p.penalty = pen;
    ++c.ok;
    e.ok = true;
    return e;
  }

  void append(const Pair& chosen) {
    Pair out = chosen;
    const int i = static_cast<int>(result_.pairs.size());
    result_.left.push_back(ToOligo(lefts_[chosen.left]));
    result_.right.push_back(ToOligo(rights_[chosen.right]));
    out.left = i;
    out.right = i;
    if (chosen.internal >= 0) {
      result_.internal.push_back(ToOligo(internals_[chosen.internal]));
      out.internal = static_cast<int>(result_.internal.size()) - 1;
    }
    result_.pairs.push_back(out);
  }

  const Context& ctx_;
  const Settings& s_;
  std::vector<Candidate>& lefts_;
  std::vector<Candidate>& rights_;
  std::vector<Candidate>& internals_;
  std::vector<char> deadLeft_ = std::vector<char>(lefts_.size(), 0);
  std::vector<char> deadRight_ = std::vector<char>(rights_.size(), 0);
  std::vector<char> deadInternal_ = std::vector<char>(internals_.size(), 0);
  Result& result_;
  std::unordered_map<std::uint64_t, Entry> cache_;
  std::unordered_set<std::uint64_t> used_;
  Fenwick dead_ = Fenwick(lefts_.size());
  // The left primers by start: byStart_[startsFrom_[s] .. startsFrom_[s + 1])
  // start at s, in list order.
  std::vector<int> startsFrom_ = [this] {
    std::vector<int> from(ctx_.upper.size() + 1, 0);
    for (const Candidate& l : lefts_) ++from[static_cast<std::size_t>(l.start) + 1];
    for (std::size_t i = 1; i < from.size(); ++i) from[i] += from[i - 1];
    return from;
  }();
  std::vector<int> byStart_ = [this] {
    std::vector<int> by(lefts_.size());
    std::vector<int> next(startsFrom_.begin(), startsFrom_.end() - 1);
    for (int l = 0; l < static_cast<int>(lefts_.size()); ++l) {
      by[static_cast<std::size_t>(next[static_cast<std::size_t>(lefts_[l].start)]++)] = l;
    }
    return by;
  }();
  // The internal oligos by place: the furthest 3' end first, the shortest
  // first at one end; internalsByEnd_[internalsFrom_[n - 1 - e] ..
  // internalsFrom_[n - e]) end at e (n the template's length).
  std::vector<int> internalsFrom_ = [this] {
    std::vector<int> from;
    if (!s_.pickInternal || !s_.explain || internals_.empty()) return from;
    const std::size_t n = ctx_.upper.size();
    from.assign(n + 1, 0);
    for (const Candidate& o : internals_) {
      ++from[n + 1 - static_cast<std::size_t>(o.start + o.length)];
    }
    for (std::size_t i = 1; i < from.size(); ++i) from[i] += from[i - 1];
    return from;
  }();
  std::vector<int> internalsByEnd_ = [this] {
    std::vector<int> by;
    if (internalsFrom_.empty()) return by;
    by.resize(internals_.size());
    const std::size_t n = ctx_.upper.size();
    std::vector<int> next(internalsFrom_.begin(), internalsFrom_.end() - 1);
    for (int i = 0; i < static_cast<int>(internals_.size()); ++i) {
      const Candidate& o = internals_[i];
      by[static_cast<std::size_t>(next[n - static_cast<std::size_t>(o.start + o.length)]++)] = i;
    }
    // One end holds a few lengths at most: put them shortest first.
    for (std::size_t b = 0; b + 1 < internalsFrom_.size(); ++b) {
      std::sort(by.begin() + internalsFrom_[b], by.begin() + internalsFrom_[b + 1],
                [this](int x, int y) { return internals_[x].length < internals_[y].length; });
    }
    return by;
  }();
  std::vector<int> scratch_;
  std::vector<int> seen_;  // per right primer: lefts before this were reached in this range  //
                           // pairs already returned
};

}  // namespace

void PickPairs(const Context& ctx, std::vector<Candidate>& lefts, std::vector<Candidate>& rights,
               std::vector<Candidate>& internals, Result& result) {
  if (lefts.empty() || rights.empty()) return;
  Search(ctx, lefts, rights, internals, result).run();
}

}  // namespace velorn::design::detail
