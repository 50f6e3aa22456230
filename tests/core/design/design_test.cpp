// The design's formulas and counts against the figures primer3's manual
// prints, and the search on a template small enough to follow by hand.
#include "core/design/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/design/design_internal.h"
#include "core/thermo/duplex.h"
#include "core/thermo/structure.h"

namespace {

using velorn::design::Design;
using velorn::design::EndStability;
using velorn::design::ExplainText;
using velorn::design::OligoCounts;
using velorn::design::PairCounts;
using velorn::design::Request;
using velorn::design::Result;
using velorn::design::Settings;
using velorn::thermo::NnTable;

// primer3's manual, PRIMER_MAX_END_STABILITY: the most stable and the most
// labile pentamers of each table.
TEST(EndStability, TheManualsPentamers) {
  struct Row {
    const char* pentamer;
    NnTable table;
    double dg;
  };
  for (const Row& row :
       {Row{"GCGCG", NnTable::santalucia1998, 6.86}, Row{"TATAT", NnTable::santalucia1998, 0.86},
        Row{"GCGCG", NnTable::breslauer1986, 13.4}, Row{"TATAC", NnTable::breslauer1986, 4.6}}) {
    EXPECT_NEAR(EndStability(row.pentamer, row.table), row.dg, 1e-9) << row.pentamer;
  }
}

TEST(ExplainText, CountsInPrimer3sOrderAndOnlyWhenNotZero) {
  OligoCounts o;
  o.considered = 195;
  o.lowTm = 122;
  o.highTm = 6;
  o.ok = 67;
  EXPECT_EQ(ExplainText(o), "considered 195, low tm 122, high tm 6, ok 67");
  o.excluded = 3;
  o.polyX = 2;
  o.endGc = 9;  // primer3 counts these under "considered" only
  EXPECT_EQ(ExplainText(o),
            "considered 195, overlap excluded region 3, low tm 122, high tm 6, long poly-x seq 2, "
            "ok 67");
  PairCounts p;
  p.considered = 7;
  p.productSize = 2;
  p.ok = 5;
  EXPECT_EQ(ExplainText(p), "considered 7, unacceptable product size 2, ok 5");
}

// primer3's example record (its documentation directory).
Request ExampleRequest() {
  Request r;
  r.id = "example";
  r.templ =
      "tattggtgaagcctcaggtagtgcagaatatgaaacttcaggatccagtgggcatgctactggtagtgctgccggccttacaggcattat"
      "ggtggcaaagtcgacagagttta";
  return r;
}
Settings ExampleSettings() {
  Settings s;
  s.primer.minSize = 18;
  s.primer.maxSize = 22;
  s.productSizes = {{75, 150}};
  s.explain = true;
  return s;
}

TEST(Design, TheExampleRecordsBestPairAndCounts) {
  const Result r = Design(ExampleSettings(), ExampleRequest());
  ASSERT_TRUE(r.errors.empty());
  ASSERT_EQ(r.pairs.size(), 5u);
  // Penalty = |Tm - 60| of each primer (the default weights), summed.
  EXPECT_EQ(r.left[0].start, 5);
  EXPECT_EQ(r.right[0].position(), 108);
  EXPECT_EQ(r.left[0].sequence, "gtgaagcctcaggtagtgca");
  EXPECT_EQ(r.right[0].sequence, "ctctgtcgactttgccacca");
  EXPECT_NEAR(r.left[0].penalty, std::abs(r.left[0].tm - 60), 1e-12);
  EXPECT_NEAR(r.pairs[0].penalty, r.left[0].penalty + r.right[0].penalty, 1e-12);
  EXPECT_EQ(r.pairs[0].productSize, 104);
  // Left starts 0..38 (room for the shortest product), five sizes each.
  EXPECT_EQ(r.leftCounts.considered, 195);
  EXPECT_EQ(r.rightCounts.considered, 195);
  // The two best left primers by penalty pair first with too short products.
  EXPECT_EQ(ExplainText(r.pairCounts), "considered 7, unacceptable product size 2, ok 5");
  for (std::size_t i = 1; i < r.pairs.size(); ++i) {
    EXPECT_LE(r.pairs[i - 1].penalty, r.pairs[i].penalty);
  }
}

TEST(Design, BadRecordsGetPrimer3sWords) {
  struct Row {
    const char* name;
    void (*edit)(Settings&, Request&);
    const char* error;
  };
  const Row rows[] = {
      {"letter", [](Settings&, Request& r) { r.templ[10] = 'X'; },
       "Unrecognized base in input sequence"},
      {"no template", [](Settings&, Request& r) { r.templ.clear(); }, "Missing SEQUENCE tag"},
      {"sizes", [](Settings& s, Request&) { s.primer.minSize = 30; },
       "PRIMER_{OPT,DEFAULT}_SIZE < PRIMER_MIN_SIZE"},
      {"target",
       [](Settings&, Request& r) {
         r.targets = {{100, 40}};
       },
       "TARGET beyond end of sequence"},
      {"excluded",
       [](Settings&, Request& r) {
         r.excluded = {{-1, 4}};
       },
       "EXCLUDED_REGION beyond end of sequence"},
      {"short",
       [](Settings& s, Request&) {
         s.productSizes = {{200, 300}};
       },
       "SEQUENCE_INCLUDED_REGION length < min PRIMER_PRODUCT_SIZE_RANGE"},
  };
  for (const Row& row : rows) {
    Settings s = ExampleSettings();
    Request r = ExampleRequest();
    row.edit(s, r);
    const Result result = Design(s, r);
    ASSERT_EQ(result.errors.size(), 1u) << row.name;
    EXPECT_EQ(result.errors[0], row.error) << row.name;
    EXPECT_TRUE(result.pairs.empty()) << row.name;
  }
}

TEST(Design, PrimersStayOffExcludedRegionsAndFlankTargets) {
  Settings s = ExampleSettings();
  Request r = ExampleRequest();
  r.excluded = {{0, 10}};
  r.targets = {{60, 5}};
  const Result result = Design(s, r);
  ASSERT_FALSE(result.pairs.empty());
  for (std::size_t i = 0; i < result.pairs.size(); ++i) {
    EXPECT_GE(result.left[i].start, 10);
    EXPECT_LT(result.left[i].start + result.left[i].length - 1, 60);
    EXPECT_GT(result.right[i].start, 64);
  }
}

}  // namespace

namespace {

// The scan's Tm from running sums against thermo::DuplexTm on every window
// of a random template (both strands, both kinds of conditions).
TEST(Design, TheScansFiguresAgreeWithThePlainOnes) {
  std::mt19937 random(7);
  std::string templ;
  for (int i = 0; i < 600; ++i) templ.push_back("ACGT"[random() % 4]);
  templ += "GAATTC";  // a self-complementary stretch
  Settings s;
  s.explain = true;
  s.task = velorn::design::Task::pickPrimerList;
  s.numReturn = 100000;
  s.primer.minTm = 0;
  s.primer.maxTm = 100;
  s.primer.minGc = 0;
  s.primer.maxGc = 100;
  s.primer.maxPolyX = 100;
  s.primer.maxSelfAnyTh = s.primer.maxSelfEndTh = s.primer.maxHairpinTh = 1000;
  s.primer.minSize = 6;
  s.primer.maxSize = 30;
  Request r;
  r.templ = templ;
  const Result result = Design(s, r);
  ASSERT_GT(result.left.size(), 5000u);
  for (const auto* list : {&result.left, &result.right}) {
    for (const velorn::design::Oligo& o : *list) {
      const double plain = velorn::thermo::DuplexTm(o.sequence, s.primer.conditions).tm;
      ASSERT_NEAR(o.tm, plain, 1e-9) << o.sequence;
      ASSERT_NEAR(o.gc, 100 * velorn::thermo::GcFraction(o.sequence), 1e-9) << o.sequence;
    }
  }
}

// A target in the middle of a long template: almost every pair has the
// wrong size, and the search must still end quickly with primer3's counts.
TEST(Design, ATargetFarFromMostPrimersStillEnds) {
  std::mt19937 random(11);
  Request r;
  for (int i = 0; i < 60000; ++i) r.templ.push_back("ACGT"[random() % 4]);
  r.targets = {{30000, 20}};
  Settings s;
  s.explain = true;
  const Result result = Design(s, r);
  ASSERT_EQ(result.pairs.size(), 5u);
  for (std::size_t i = 0; i < result.pairs.size(); ++i) {
    EXPECT_LT(result.left[i].start + result.left[i].length - 1, 30000);
    EXPECT_GT(result.right[i].start, 30019);
  }
  EXPECT_GT(result.pairCounts.productSize, 1000);
  EXPECT_EQ(result.pairCounts.considered, result.pairCounts.productSize + result.pairCounts.ok);
}

std::string ReverseComplement(const std::string& s) {
  std::string out(s.rbegin(), s.rend());
  for (char& c : out) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
  return out;
}

// The best left primer of a random template binds it a second time where
// its complement is planted: on the other strand, 10,000 bases on, across
// the end of the stretch one dimer search takes. Its figure is at least that
// duplex's Tm (the 3'-anchored dimer with the site alone); a limit below the
// figure rejects the primer, counted, and the pair loses it.
TEST(Design, ASecondSiteOfThePrimerIsFoundAndItsLimitRejectsIt) {
  std::mt19937 random(5);
  Request r;
  for (int i = 0; i < 20000; ++i) r.templ.push_back("ACGT"[random() % 4]);
  r.hasIncluded = true;
  r.included = {0, 600};
  Settings s;
  const Result plain = Design(s, r);
  ASSERT_FALSE(plain.pairs.empty());
  const velorn::design::Oligo& left = plain.left[0];
  EXPECT_LT(left.templateMispriming, 0);  // not asked for
  const std::string primer = left.sequence;
  const std::string site = ReverseComplement(primer.substr(primer.size() - 18));
  r.templ.replace(9995, site.size(), site);

  s.templateAlignment = true;
  s.maxTemplateMisprimingTh = 100;
  s.pairMaxTemplateMisprimingTh = 200;
  const Result seen = Design(s, r);
  ASSERT_FALSE(seen.pairs.empty());
  ASSERT_EQ(seen.left[0].sequence, primer);
  const velorn::thermo::Structure planted =
      velorn::thermo::Dimer(primer, site, s.primer.conditions, velorn::thermo::DimerMode::end1);
  ASSERT_TRUE(planted.found);
  EXPECT_GT(planted.tm, 30);
  EXPECT_GE(seen.left[0].templateMispriming, planted.tm - 1e-9);
  EXPECT_GE(seen.pairs[0].templateMispriming, seen.left[0].templateMispriming);

  s.maxTemplateMisprimingTh = planted.tm - 1;
  s.explain = true;
  const Result limited = Design(s, r);
  EXPECT_GE(limited.leftCounts.mispriming, 1);
  for (const velorn::design::Oligo& o : limited.left) {
    EXPECT_NE(o.sequence, primer);
    EXPECT_LE(o.templateMispriming, s.maxTemplateMisprimingTh);
  }
}

}  // namespace

namespace {

// The pair search walks the first left primers under each right primer one
// by one and then jumps between those that can pair with it; the jump must
// visit and count exactly as the plain walk. Templates of short repeats make
// many primers fail their hairpin or dimer check when the search reaches
// them, in the middle of a walk.
TEST(Design, TheSearchsJumpCountsAsThePlainWalk) {
  namespace detail = velorn::design::detail;
  std::mt19937 random(2027);
  // Short inverted repeats give hairpins and self-dimers.
  const char* const pieces[] = {"A", "C", "G", "T", "GCGC", "CCTAGG", "GGATCC", "AATT", "ATGC"};
  int tasks = 0, jumped = 0;
  for (int task = 0; task < 24; ++task) {
    Request r;
    const int length = 1500 + static_cast<int>(random() % 2500);
    while (static_cast<int>(r.templ.size()) < length) r.templ += pieces[random() % 9];
    Settings s;
    s.explain = true;
    s.pickInternal = task % 3 == 0;
    s.gcClamp = static_cast<int>(task % 2);
    s.primer.minTm = 54;
    s.primer.maxTm = 64;
    s.primer.optTm = 58;
    s.numReturn = 3 + task % 4;
    if (task % 4 == 1) s.productSizes = {{75, 150}, {150, 250}, {250, 500}};
    if (task % 5 == 2) r.targets = {{length / 2, 20}};
    const auto run = [&](int linear) {
      detail::tLinearLefts = linear;
      Result result = Design(s, r);
      detail::tLinearLefts = 0;
      return result;
    };
    const Result plain = run(1 << 30);
    ++tasks;
    jumped += plain.leftCounts.ok > 64 ? 1 : 0;
    for (const int linear : {1, 2, 3, 5, 8, 13, 21, 34, 64}) {
      const Result jump = run(linear);
      SCOPED_TRACE("task " + std::to_string(task) + ", walk " + std::to_string(linear));
      EXPECT_EQ(ExplainText(jump.pairCounts), ExplainText(plain.pairCounts));
      EXPECT_EQ(ExplainText(jump.leftCounts), ExplainText(plain.leftCounts));
      EXPECT_EQ(ExplainText(jump.rightCounts), ExplainText(plain.rightCounts));
      EXPECT_EQ(ExplainText(jump.internalCounts), ExplainText(plain.internalCounts));
      ASSERT_EQ(jump.pairs.size(), plain.pairs.size());
      for (std::size_t i = 0; i < plain.pairs.size(); ++i) {
        EXPECT_EQ(jump.left[i].start, plain.left[i].start);
        EXPECT_EQ(jump.left[i].length, plain.left[i].length);
        EXPECT_EQ(jump.right[i].start, plain.right[i].start);
        EXPECT_EQ(jump.right[i].length, plain.right[i].length);
        EXPECT_EQ(jump.pairs[i].penalty, plain.pairs[i].penalty);
      }
    }
  }
  EXPECT_GT(jumped, tasks / 2);  // most tasks have lists long enough to jump
}

// The primer scan's loop for the common case (plain bases, the SantaLucia
// table and salt correction, no structure due at the scan) against the
// general loop: every candidate's count and every returned pair, figure
// for figure, on templates and settings that reach each of its checks
// (excluded regions and targets at the ends, the GC clamp and end GC on
// primers shorter and longer than their tail, long runs, GC and Tm limits
// near and far, 3' stability limits, every penalty weight it adds).
TEST(Design, ThePrimerScansCommonLoopCountsAndRanksAsTheGeneralOne) {
  namespace detail = velorn::design::detail;
  std::mt19937 random(2031);
  const auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo + 1)); };
  const char* const pieces[] = {"A", "C", "G", "T", "AAAAAA", "GGGGG", "GCGC", "CCTAGG", "ATAT"};
  for (int task = 0; task < 80; ++task) {
    Request r;
    const int length = pick(150, 2500);
    while (static_cast<int>(r.templ.size()) < length) r.templ += pieces[random() % 9];
    r.templ.resize(static_cast<std::size_t>(length));
    Settings s;
    s.explain = true;
    s.numReturn = 40;
    s.primer.minSize = task % 4 == 0 ? pick(3, 6) : 18;
    s.primer.maxSize = std::min(35, s.primer.minSize + pick(0, 12));
    s.primer.optSize = pick(s.primer.minSize, s.primer.maxSize);
    s.gcClamp = pick(0, 3);
    s.maxEndGc = pick(1, 5);
    s.primer.maxPolyX = pick(2, 6);
    s.primer.minGc = pick(0, 40);
    s.primer.maxGc = pick(55, 100);
    if (task % 3 == 1) {
      s.primer.minTm = -20 + pick(0, 60);
      s.primer.maxTm = s.primer.minTm + pick(0, 40);
    }
    s.primer.optTm = (s.primer.minTm + s.primer.maxTm) / 2 + 0.37;
    s.maxEndStability = task % 5 == 0 ? 3 + pick(0, 40) / 10.0 : 100;  // pentamers: 0.86-6.86
    s.primer.weights.gcGt = pick(0, 2) * 0.5;
    s.primer.weights.gcLt = pick(0, 2) * 0.25;
    s.primer.weights.sizeGt = pick(0, 2);
    s.primer.weights.endStability = pick(0, 1) * 0.2;
    s.productSizes = {{pick(40, 120), pick(150, 400)}};
    if (task % 2 == 0) r.targets = {{pick(0, length - 30), pick(1, 30)}};
    if (task % 3 == 0) r.excluded = {{pick(0, length - 20), pick(0, 40)}, {0, pick(0, 5)}};
    if (task % 7 == 3) {
      r.hasIncluded = true;
      r.included = {pick(0, length / 4), length / 2};
    }
    const auto run = [&](bool general) {
      detail::tGeneralScan = general;
      Result result = Design(s, r);
      detail::tGeneralScan = false;
      return result;
    };
    const Result general = run(true), common = run(false);
    SCOPED_TRACE("task " + std::to_string(task));
    EXPECT_EQ(common.errors, general.errors);
    EXPECT_EQ(ExplainText(common.leftCounts), ExplainText(general.leftCounts));
    EXPECT_EQ(ExplainText(common.rightCounts), ExplainText(general.rightCounts));
    EXPECT_EQ(ExplainText(common.pairCounts), ExplainText(general.pairCounts));
    ASSERT_EQ(common.pairs.size(), general.pairs.size());
    for (std::size_t i = 0; i < general.pairs.size(); ++i) {
      for (const auto list : {&Result::left, &Result::right}) {
        const velorn::design::Oligo& a = (common.*list)[i];
        const velorn::design::Oligo& b = (general.*list)[i];
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(a.length, b.length);
        EXPECT_EQ(a.tm, b.tm);
        EXPECT_EQ(a.gc, b.gc);
        EXPECT_EQ(a.endStability, b.endStability);
        EXPECT_EQ(a.penalty, b.penalty);
      }
      EXPECT_EQ(common.pairs[i].penalty, general.pairs[i].penalty);
    }
  }
}

}  // namespace

namespace {

// Each of the design's internal oligos from one run, by place.
struct Placed {
  int start, length;
  double penalty;
};
std::vector<Placed> Internals(const Result& r) {
  std::vector<Placed> out;
  for (const velorn::design::Oligo& o : r.internal) out.push_back({o.start, o.length, o.penalty});
  return out;
}

// A pair's internal oligo: primer3 walks those between the primers by place,
// the furthest 3' end first and the shortest first at one end, keeping the
// best so far; only an oligo that would beat it has its structures checked,
// and counted when they fail. The walk is followed here on the lists of a
// run that picks internal oligos alone: the acceptable ones, and those that
// pass every check but the structures (their limits lifted). One pair of
// given primers, so that one walk makes the counts. Without weights every
// penalty is equal and the first acceptable oligo met is the pair's.
TEST(Design, APairsInternalOligoIsTheBestMetWalkingByPlace) {
  namespace detail = velorn::design::detail;
  std::mt19937 random(2031);
  int walks = 0, failuresMet = 0;
  for (int task = 0; task < 10; ++task) {
    SCOPED_TRACE("task " + std::to_string(task));
    Request r;
    for (int i = 0; i < 500; ++i) r.templ.push_back("ACGT"[random() % 4]);
    Settings s;
    s.numReturn = 1;
    s.explain = true;
    s.pickInternal = true;
    s.internal.maxHairpinTh = 30 + task % 3 * 5;  // many fail
    s.internal.maxSelfAnyTh = 40;
    if (task % 2 == 0) {
      s.internal.weights.tmGt = s.internal.weights.tmLt = 0;
      s.internal.weights.sizeGt = s.internal.weights.sizeLt = 0;
    }
    if (task % 4 == 0) {  // every length passes: the shortest at an end is met first
      s.internal.minTm = 0;
      s.internal.maxTm = 100;
    }
    const Result first = Design(s, r);
    if (first.pairs.empty()) continue;
    r.leftPrimer = first.left[0].sequence;
    r.rightPrimer = first.right[0].sequence;
    const int leftEnd = first.left[0].start + first.left[0].length - 1;
    const int rightStart = first.right[0].start;

    Settings alone = s;
    alone.pickLeft = alone.pickRight = false;
    alone.numReturn = 1 << 20;
    Request region = r;
    region.leftPrimer.clear();
    region.rightPrimer.clear();
    const auto between = [&](std::vector<Placed> list) {
      std::erase_if(list, [&](const Placed& o) {
        return o.start <= leftEnd || o.start + o.length - 1 >= rightStart;
      });
      std::sort(list.begin(), list.end(), [](const Placed& a, const Placed& b) {
        if (a.start + a.length != b.start + b.length)
          return a.start + a.length > b.start + b.length;
        return a.length < b.length;
      });
      return list;
    };
    const std::vector<Placed> acceptable = between(Internals(Design(alone, region)));
    alone.internal.maxHairpinTh = alone.internal.maxSelfAnyTh = alone.internal.maxSelfEndTh = 1e6;
    const std::vector<Placed> cheap = between(Internals(Design(alone, region)));
    ASSERT_FALSE(acceptable.empty());
    ASSERT_GT(cheap.size(), acceptable.size());

    // The walk: the best so far and the failures met on the way.
    const auto isAcceptable = [&](const Placed& o) {
      return std::any_of(acceptable.begin(), acceptable.end(), [&](const Placed& a) {
        return a.start == o.start && a.length == o.length;
      });
    };
    const Placed* best = nullptr;
    int failures = 0;
    for (const Placed& o : cheap) {
      if (best && detail::PenaltyKey(o.penalty) >= detail::PenaltyKey(best->penalty)) continue;
      if (isAcceptable(o)) {
        best = &o;
      } else {
        ++failures;
      }
    }
    ASSERT_NE(best, nullptr);

    const Result pair = Design(s, r);
    ASSERT_EQ(pair.pairs.size(), 1u);
    ASSERT_EQ(pair.internal.size(), 1u);
    EXPECT_EQ(pair.internal[0].start, best->start);
    EXPECT_EQ(pair.internal[0].length, best->length);
    const OligoCounts& c = pair.internalCounts;
    EXPECT_EQ(c.selfAny + c.selfEnd + c.hairpin, failures) << ExplainText(c);
    ++walks;
    failuresMet += failures > 0 ? 1 : 0;
  }
  EXPECT_GE(walks, 8);
  EXPECT_GE(failuresMet, walks / 2);  // most walks meet failing oligos
}

}  // namespace

namespace {

// Without counts to report the search finds a pair's internal oligo in
// penalty order, which completes fewer oligos than the walk by place the
// counts need; both must give every pair the same oligo. Tasks without
// internal weights make most penalties equal, where only the order of
// places decides.
TEST(Design, PairsGetTheSameInternalOligoWithAndWithoutCounts) {
  std::mt19937 random(2033);
  int ties = 0;
  for (int task = 0; task < 20; ++task) {
    SCOPED_TRACE("task " + std::to_string(task));
    Request r;
    const int length = 400 + static_cast<int>(random() % 1200);
    for (int i = 0; i < length; ++i) r.templ.push_back("ACGT"[random() % 4]);
    Settings s;
    s.pickInternal = true;
    s.numReturn = 1 + task % 10;
    s.internal.maxHairpinTh = 30 + task % 4 * 5;
    if (task % 5 == 3) s.productSizes = {{75, 150}, {150, 300}};
    if (task % 2 == 0) {
      s.internal.weights.tmGt = s.internal.weights.tmLt = 0;
      s.internal.weights.sizeGt = s.internal.weights.sizeLt = 0;
      ++ties;
    }
    if (task % 4 == 0) {
      s.internal.minTm = 0;
      s.internal.maxTm = 100;
    }
    s.explain = true;
    const Result counted = Design(s, r);
    s.explain = false;
    const Result plain = Design(s, r);
    ASSERT_EQ(plain.pairs.size(), counted.pairs.size());
    ASSERT_EQ(plain.internal.size(), counted.internal.size());
    for (std::size_t i = 0; i < plain.pairs.size(); ++i) {
      EXPECT_EQ(plain.left[i].start, counted.left[i].start);
      EXPECT_EQ(plain.right[i].start, counted.right[i].start);
      EXPECT_EQ(plain.internal[i].start, counted.internal[i].start) << "pair " << i;
      EXPECT_EQ(plain.internal[i].length, counted.internal[i].length) << "pair " << i;
      EXPECT_EQ(plain.pairs[i].penalty, counted.pairs[i].penalty);
    }
  }
  EXPECT_EQ(ties, 10);
}

}  // namespace
