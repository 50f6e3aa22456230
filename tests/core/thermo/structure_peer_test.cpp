// Cross-check of the secondary-structure search against primer3's ntthal,
// where it is installed: thousands of random and designed hairpins and dimers
// (stems with loops, partial complements, self-dimers, 8 to 60 letters) under
// two sets of conditions, each mode in one `ntthal -i` process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/thermo/structure.h"
#include "files.h"
#include "paper_parameters.h"
#include "peers.h"
#include "temp_dir.h"

namespace velorn::thermo {
namespace {

using velorn::testing::CaptureCommand;

constexpr const char* kPeerParameters = velorn::testing::kPrimer3Parameters;
using velorn::testing::PaperParameters;

// Both parts are needed: the program, and primer3's parameter directory, without which there is
// nothing to run the comparison from.
bool NtthalInstalled() {
  return velorn::testing::ProgramInstalled("ntthal") &&
         std::filesystem::is_directory(kPeerParameters);
}

struct PeerValue {
  double dg;  // kcal/mol
  double tm;  // C
};

// Source of the test sequences. The random members all draw from the one engine, so an added,
// removed or reordered draw changes every case after it, and kKnownDifferences names its cases by
// their letters.
class Cases {
 public:
  explicit Cases(unsigned seed) : random_(seed) {}

  std::string Random(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s.push_back("ACGT"[base_(random_)]);
    return s;
  }
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  // Reverses a copy, then complements it in place: AACG becomes GCAA and then CGTT. Letters other
  // than A, C and G turn into A, so the input must be plain upper-case ACGT.
  static std::string ReverseComplement(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
    return r;
  }
  std::string Mutate(std::string s, int edits) {
    // The length is tested before each edit, so deletions stop at four letters and the string
    // never becomes empty, which the position drawn below relies on.
    for (int k = 0; k < edits && s.size() > 4; ++k) {
      const std::size_t at = Uniform(0, static_cast<int>(s.size()) - 1);
      // One edit in five inserts, one deletes and three substitute. An insertion goes in front of
      // an existing letter, never after the last one, and a substitution may draw the letter
      // already there, so the result has at most this many changes.
      switch (Uniform(0, 4)) {
        case 0:
          s.insert(s.begin() + at, "ACGT"[base_(random_)]);
          break;
        case 1:
          s.erase(s.begin() + at);
          break;
        default:
          s[at] = "ACGT"[base_(random_)];
      }
    }
    return s;
  }
  // Brings a sequence into 8 to kMaxStructureLength letters: a long one loses its tail, a short
  // one gets random letters at its end. It is static, so the generator for those letters comes in
  // as an argument.
  static std::string Fit(std::string s, Cases& self) {
    if (s.size() > kMaxStructureLength) s.resize(kMaxStructureLength);
    if (s.size() < 8) s += self.Random(8 - static_cast<int>(s.size()));
    return s;
  }

  // Three in ten are plain random sequences; the others are a stem, a loop and the stem's reverse
  // complement between random flanks, with up to three edits. The smallest design has 3 + 3 + 3 =
  // 9 letters, and three deletions leave 6, which is why the result goes through Fit.
  std::string Hairpin() {
    if (Uniform(0, 9) < 3) return Random(Uniform(8, 60));
    const std::string stem = Random(Uniform(3, 12));
    return Fit(Mutate(Random(Uniform(0, 10)) + stem + Random(Uniform(3, 14)) +
                          ReverseComplement(stem) + Random(Uniform(0, 10)),
                      Uniform(0, 3)),
               *this);
  }
  // Of twenty equally likely kinds, five give two unrelated strands, four a random strand with
  // itself, one a palindrome, one a palindrome with flanks, and nine a strand with an edited
  // complement of its core.
  std::pair<std::string, std::string> Dimer() {
    const int kind = Uniform(0, 19);
    if (kind < 5) return {Random(Uniform(8, 60)), Random(Uniform(8, 60))};
    if (kind < 9) {
      const std::string s = Random(Uniform(8, 40));
      return {s, s};
    }
    if (kind < 10) {
      const std::string half = Random(Uniform(4, 20));
      // A half followed by its reverse complement is its own reverse complement: AACG gives
      // AACGCGTT. Two copies can therefore pair over their whole length.
      const std::string s = half + ReverseComplement(half);
      return {s, s};
    }
    if (kind < 11) {
      const std::string half = Random(Uniform(4, 15));
      const std::string s = Fit(
          Random(Uniform(0, 6)) + half + ReverseComplement(half) + Random(Uniform(0, 6)), *this);
      return {s, s};
    }
    const std::string core = Random(Uniform(4, 25));
    // Both strands have their own random flanks, so the paired cores lie at different offsets. The
    // edits to the second core put mismatches and bulges into the helix.
    return {Fit(Random(Uniform(0, 15)) + core + Random(Uniform(0, 15)), *this),
            Fit(Random(Uniform(0, 15)) + Mutate(ReverseComplement(core), Uniform(0, 3)) +
                    Random(Uniform(0, 15)),
                *this)};
  }

 private:
  std::mt19937 random_;
  std::uniform_int_distribution<int> base_{0, 3};
};

// ntthal -i prints one Tm a line with -r (0 where nothing forms) and, without
// it, the thermodynamic line of each structure found (the "no structure"
// notices go to standard error).
std::vector<std::optional<PeerValue>> RunNtthal(const std::string& arguments,
                                                const std::filesystem::path& input) {
  // Built on the first call and shared by all later ones, so a skipped test does not set it up.
  static const PaperParameters parameters;
  const std::string command = "ntthal -path " + parameters.path() + " -i ";
  // Two runs over the same input are needed: this one yields a number for every line and so keeps
  // the positions, the full one yields dG and Tm but leaves out the lines without a structure.
  const std::string quiet =
      CaptureCommand(command + "-r " + arguments + " < " + input.string() + " 2>/dev/null");
  const std::string full =
      CaptureCommand(command + arguments + " < " + input.string() + " 2>/dev/null");
  // The dG captured here is in cal/mol and is divided by 1000 below; the Tm is taken as printed.
  const std::regex line(R"(dG = (\S+)\s+t = (\S+))");
  std::vector<PeerValue> found;
  for (auto it = std::sregex_iterator(full.begin(), full.end(), line); it != std::sregex_iterator();
       ++it)
    found.push_back({std::stod((*it)[1]) / 1000.0, std::stod((*it)[2])});
  std::vector<std::optional<PeerValue>> values;
  std::istringstream tms(quiet);
  std::size_t next = 0;
  // Merges the two outputs in input order. A Tm of 0 gives an empty value and uses up no
  // structure: Tms 0, 52, 0, 48 with two structures give empty, first, empty, second. Reading ends
  // at the first word that is not a number, and the callers' size checks catch the shortfall.
  for (double tm; tms >> tm;) {
    if (tm == 0.0 || next >= found.size())
      values.emplace_back();
    else
      values.emplace_back(found[next++]);
  }
  return values;
}

struct Tally {
  int cases = 0, twoDecimals = 0, withinHalf = 0;
  std::string worst;
  // Below any real difference, so the first case is recorded as the worst even when it agrees
  // exactly.
  double worstDiff = -1;
  std::vector<std::string> different;  // the cases not equal to two decimals
};

double Round2(double v) {
  return std::round(v * 100.0) / 100.0;
}

void Compare(const std::string& text, const std::optional<PeerValue>& theirs, const Structure& ours,
             Tally& tally) {
  ++tally.cases;
  double diff = 0;
  bool equal = false;
  // Finding nothing on both sides counts as agreement. When only one side finds a structure, the
  // huge difference keeps the case out of both counts and makes it the worst.
  if (!theirs || !ours.found) {
    equal = !theirs && !ours.found;
    diff = equal ? 0 : 1e9;
  } else {
    // The larger of the two gaps, in kcal/mol for dG and in degrees for Tm, is used as one plain
    // number. Values of -5.004 and -5.006 round to -5.00 and -5.01, yet their gap of 0.002 still
    // passes.
    diff = std::max(std::abs(theirs->dg - ours.dg), std::abs(theirs->tm - ours.tm));
    // Two decimals, allowing for ntthal's own six-digit printing at a
    // rounding edge.
    equal = (Round2(theirs->dg) == Round2(ours.dg) && Round2(theirs->tm) == Round2(ours.tm)) ||
            diff < 0.0101;
  }
  tally.twoDecimals += equal;
  if (!equal) tally.different.push_back(text);
  tally.withinHalf += diff <= 0.5;
  if (diff > tally.worstDiff) {
    tally.worstDiff = diff;
    tally.worst = text;
  }
}

// The same solution in two forms, for our functions and for ntthal's command line; the two must
// describe equal values.
struct PeerConditions {
  Conditions conditions;
  std::string arguments;
};

std::vector<PeerConditions> ConditionSets() {
  std::vector<PeerConditions> sets;
  for (auto [mv, dv, dntp, dna, t] :
       {std::array<double, 5>{50, 1.5, 0.6, 50, 37}, std::array<double, 5>{20, 10, 0, 250, 25},
        std::array<double, 5>{100, 3, 0.8, 1000, 60}}) {
    Conditions c;
    c.monovalent = mv;
    c.divalent = dv;
    c.dntp = dntp;
    c.dna = dna;
    c.temperature = t;
    char arguments[160];
    // This text also ends each case name, so changing its format or the numbers of a set means
    // changing the entries of kKnownDifferences that contain it.
    std::snprintf(arguments, sizeof arguments, "-mv %g -dv %g -n %g -d %g -t %g", mv, dv, dntp, dna,
                  t);
    sets.push_back({c, arguments});
  }
  return sets;
}

// With three condition sets this makes 1200 hairpins, and 1200 dimers for each mode.
constexpr int kCasesPerSet = 400;

// The cases of these sets where we differ from ntthal, each with the reason.
// Every other case must agree to two decimals: one wrong table entry or loop
// rule shows as a new name here.
struct KnownDifference {
  const char* text;  // as Compare() names the case
  const char* reason;
};
const KnownDifference kKnownDifferences[] = {
    {"CATCGTCCCTGCAGGCGATCGTCTGTCTTTCTGGTCCTTCT,CGTAGCACCATAAAGACAGACGATCGCATGCGTATGCGT -mv 50 "
     "-dv 1.5 -n 0.6 -d 50 -t 37",
     "END2: we keep the two pairs AG/TC in front of a one-base bulge at the anchored helix's far "
     "end (dG -17.79, Tm 47.62); ntthal starts the helix after the bulge (-18.04, 48.13)"},
};

void ExpectOnlyKnownDifferences(const Tally& tally) {
  for (const std::string& text : tally.different) {
    bool known = false;
    for (const KnownDifference& d : kKnownDifferences) known = known || text == d.text;
    EXPECT_TRUE(known) << "differs from ntthal: " << text;
  }
}

TEST(StructurePeer, HairpinsAgreeWithNtthal) {
  VELORN_REQUIRE_PEER(NtthalInstalled(), "primer3's ntthal is not installed");
  // Declared outside the loop, so each condition set continues the random sequence and gets new
  // cases.
  Cases cases(2026);
  Tally tally;
  for (const PeerConditions& set : ConditionSets()) {
    velorn::testing::TempDir dir;
    std::vector<std::string> inputs;
    {
      // The inner block closes the file before ntthal reads it; otherwise the last lines could
      // still be in the buffer.
      std::ofstream file(dir / "in.txt");
      for (int k = 0; k < kCasesPerSet; ++k) {
        inputs.push_back(cases.Hairpin());
        file << inputs.back() << '\n';
      }
    }
    const auto theirs = RunNtthal("-a HAIRPIN " + set.arguments, dir / "in.txt");
    // Results are matched to inputs by index alone, so a differing count has to end the test here.
    ASSERT_EQ(theirs.size(), inputs.size());
    for (std::size_t k = 0; k < inputs.size(); ++k)
      Compare(inputs[k] + " " + set.arguments, theirs[k], Hairpin(inputs[k], set.conditions),
              tally);
  }
  // The shares are only printed. Passing depends on the list of known differences.
  const double equal = double(tally.twoDecimals) / tally.cases;
  const double near = double(tally.withinHalf) / tally.cases;
  std::printf("hairpins: %d cases, %.1f%% equal to two decimals, %.1f%% within 0.5; worst %s\n",
              tally.cases, 100 * equal, 100 * near, tally.worst.c_str());
  ExpectOnlyKnownDifferences(tally);
}

TEST(StructurePeer, DimersAgreeWithNtthalInEveryMode) {
  VELORN_REQUIRE_PEER(NtthalInstalled(), "primer3's ntthal is not installed");
  for (auto [mode, flag] : {std::pair{DimerMode::any, "ANY"}, std::pair{DimerMode::end1, "END1"},
                            std::pair{DimerMode::end2, "END2"}}) {
    // The seed depends on the mode, so the modes are not run on one common list of pairs.
    Cases cases(7 + static_cast<unsigned>(mode));
    Tally tally;
    for (const PeerConditions& set : ConditionSets()) {
      velorn::testing::TempDir dir;
      std::vector<std::pair<std::string, std::string>> inputs;
      {
        std::ofstream file(dir / "in.txt");
        for (int k = 0; k < kCasesPerSet; ++k) {
          inputs.push_back(cases.Dimer());
          file << inputs.back().first << ',' << inputs.back().second << '\n';
        }
      }
      const auto theirs =
          RunNtthal(std::string("-a ") + flag + " " + set.arguments, dir / "in.txt");
      ASSERT_EQ(theirs.size(), inputs.size());
      for (std::size_t k = 0; k < inputs.size(); ++k)
        Compare(inputs[k].first + "," + inputs[k].second + " " + set.arguments, theirs[k],
                Dimer(inputs[k].first, inputs[k].second, set.conditions, mode), tally);
    }
    const double equal = double(tally.twoDecimals) / tally.cases;
    const double near = double(tally.withinHalf) / tally.cases;
    std::printf("dimers %s: %d cases, %.1f%% equal to two decimals, %.1f%% within 0.5; worst %s\n",
                flag, tally.cases, 100 * equal, 100 * near, tally.worst.c_str());
    SCOPED_TRACE(flag);
    ExpectOnlyKnownDifferences(tally);
  }
}

}  // namespace
}  // namespace velorn::thermo

namespace velorn::thermo {
namespace {

// A primer against a long template: a near-complementary site (the
// primer's reverse complement with up to two changed bases) planted in a
// random template of 100 to 10,000 bases. The reported structure lies on the
// planted site and its figures are ntthal's (the higher Tm of its two
// orders, as we report).
TEST(StructurePeer, PrimerAgainstATemplateFindsThePlantedSite) {
  if (!NtthalInstalled()) GTEST_SKIP() << "primer3's ntthal is not installed";
  Cases cases(99);
  struct Planted {
    std::string primer, templateBases;
    int start;  // 1-based first base of the site on the template
  };
  std::vector<Planted> planted;
  for (int length : {100, 300, 1000, 3000, 10000}) {
    // Six cases for each of the three shorter lengths and two for each of the longer ones, 22 in
    // all.
    for (int k = 0; k < (length < 3000 ? 6 : 2); ++k) {
      const std::string primer = cases.Random(cases.Uniform(18, 30));
      std::string site = Cases::ReverseComplement(primer);
      // The cases cycle through zero, one and two changes. Two may fall on the same base, and an A
      // hit twice goes to C and back to A.
      for (int edits = k % 3; edits > 0; --edits) {
        // Changes away from the ends, so that the site keeps its span.
        const std::size_t at = cases.Uniform(3, static_cast<int>(site.size()) - 4);
        site[at] = site[at] == 'A' ? 'C' : 'A';
      }
      std::string templateBases = cases.Random(length);
      // The last possible start lets the site end on the template's last base: for 100 and 30
      // bases it is 71, and 71 + 29 = 100.
      const int start = cases.Uniform(1, length - static_cast<int>(site.size()) + 1);
      templateBases.replace(start - 1, site.size(), site);
      planted.push_back({primer, templateBases, start});
    }
  }
  const PeerConditions set = ConditionSets().front();
  velorn::testing::TempDir dir;
  {
    // Each pair is written in both orders, since ntthal's figures can depend on which strand comes
    // first.
    std::ofstream ab(dir / "ab.txt"), ba(dir / "ba.txt");
    for (const Planted& p : planted) {
      ab << p.primer << ',' << p.templateBases << '\n';
      ba << p.templateBases << ',' << p.primer << '\n';
    }
  }
  const auto first = RunNtthal("-a ANY " + set.arguments, dir / "ab.txt");
  const auto second = RunNtthal("-a ANY " + set.arguments, dir / "ba.txt");
  ASSERT_EQ(first.size(), planted.size());
  ASSERT_EQ(second.size(), planted.size());
  for (std::size_t k = 0; k < planted.size(); ++k) {
    const Planted& p = planted[k];
    SCOPED_TRACE(p.primer + " at " + std::to_string(p.start) + " of " +
                 std::to_string(p.templateBases.size()));
    const Structure s = Dimer(p.primer, p.templateBases, set.conditions);
    ASSERT_TRUE(s.found);
    const int end = p.start + static_cast<int>(p.primer.size()) - 1;
    // The structure may be shorter than the site, but it must lie inside it and span more than
    // half the primer's length, so a short chance match does not pass.
    EXPECT_GE(s.start2, p.start);
    EXPECT_LE(s.end2, end);
    EXPECT_GE(s.end2 - s.start2, static_cast<int>(p.primer.size()) / 2);
    // Both values are dereferenced next, so an order without a structure must stop the test first.
    ASSERT_TRUE(first[k] && second[k]);
    const PeerValue& theirs = first[k]->tm >= second[k]->tm ? *first[k] : *second[k];
    EXPECT_NEAR(s.dg, theirs.dg, 0.0101);
    EXPECT_NEAR(s.tm, theirs.tm, 0.0101);
  }
}

}  // namespace
}  // namespace velorn::thermo
