// velorn-calc design against primer3_core (Debian's 2.6.1) as a black box:
// the example record it ships, byte for byte, and a fixed set of random
// design tasks compared pair by pair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "paper_parameters.h"
#include "temp_dir.h"

namespace {

using velorn::testing::CaptureCommand;
using velorn::testing::PaperParameters;
using velorn::testing::ProgramInstalled;
using velorn::testing::TempDir;
using velorn::testing::WriteBytes;

const char kExample[] = "/usr/share/doc/primer3/examples/example";

bool PeersRequired() {
  const char* v = std::getenv("VELORN_REQUIRE_PEERS");
  return v && std::string(v) == "1";
}

#define SKIP_WITHOUT_PRIMER3()                                               \
  do {                                                                       \
    if (!ProgramInstalled("primer3_core")) {                                 \
      if (PeersRequired()) FAIL() << "primer3_core is required but missing"; \
      GTEST_SKIP() << "primer3_core (package primer3) is not installed";     \
    }                                                                        \
  } while (false)

using Record = std::map<std::string, std::string>;

std::vector<Record> Records(const std::string& out) {
  std::vector<Record> records(1);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line == "=") {
      records.emplace_back();
    } else if (const std::size_t eq = line.find('='); eq != std::string::npos) {
      records.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  records.pop_back();
  return records;
}

TEST(DesignPeer, TheExampleRecordGivesPrimer3CoresBytes) {
  SKIP_WITHOUT_PRIMER3();
  if (!velorn::testing::ReadBytes(kExample).size()) GTEST_SKIP() << kExample << " is missing";
  const std::string theirs = CaptureCommand(std::string("primer3_core < ") + kExample);
  const std::string ours = CaptureCommand(std::string(VELORN_CALC) + " design " + kExample);
  ASSERT_NE(theirs.find("PRIMER_PAIR_NUM_RETURNED=5"), std::string::npos);
  EXPECT_EQ(ours, theirs);
}

// Templates of 400-5,000 random bases with targets, excluded regions, size
// ranges, internal oligos, other Tm, GC, salt and DNA settings, Tm formulas
// and salt corrections, and the GC, structure, Tm-difference and product-size
// weights; every varied
// PRIMER_ tag is written in every record, so none leaks into the next.
std::string RandomTasks(unsigned seed, int count, int maxLength, bool structureWeights) {
  std::mt19937 random(seed);
  const auto uniform = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const auto chance = [&](double p) {
    return std::uniform_real_distribution<double>(0, 1)(random) < p;
  };
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int length = uniform(400, maxLength);
    std::string templ;
    for (int k = 0; k < length; ++k) templ.push_back("ACGT"[uniform(0, 3)]);
    text += "SEQUENCE_ID=t" + std::to_string(i) + "\nSEQUENCE_TEMPLATE=" + templ +
            "\nPRIMER_EXPLAIN_FLAG=1\n";
    if (chance(0.5)) {
      text += "SEQUENCE_TARGET=" + std::to_string(uniform(50, length - 100)) + "," +
              std::to_string(uniform(1, 40)) + "\n";
    }
    if (chance(0.3)) {
      text += "SEQUENCE_EXCLUDED_REGION=" + std::to_string(uniform(0, length - 60)) + "," +
              std::to_string(uniform(5, 50)) + "\n";
    }
    const int low = uniform(60, 200);
    text += chance(0.3) ? "PRIMER_PRODUCT_SIZE_RANGE=" + std::to_string(low) + "-" +
                              std::to_string(low + uniform(20, 300)) + "\n"
                        : "PRIMER_PRODUCT_SIZE_RANGE=100-300\n";
    text += chance(0.2) ? "PRIMER_PICK_INTERNAL_OLIGO=1\n" : "PRIMER_PICK_INTERNAL_OLIGO=0\n";
    text += "PRIMER_OPT_TM=" + std::string(chance(0.3) ? (chance(0.5) ? "58" : "62") : "60") + "\n";
    text +=
        "PRIMER_SALT_MONOVALENT=" + std::string(chance(0.3) ? (chance(0.5) ? "20" : "100") : "50") +
        "\n";
    text +=
        chance(0.3)
            ? "PRIMER_OPT_GC_PERCENT=50\nPRIMER_WT_GC_PERCENT_LT=0.5\nPRIMER_WT_GC_PERCENT_GT=0.5\n"
            : "PRIMER_WT_GC_PERCENT_LT=0\nPRIMER_WT_GC_PERCENT_GT=0\n";
    text += chance(0.2) ? "PRIMER_GC_CLAMP=1\n" : "PRIMER_GC_CLAMP=0\n";
    const bool magnesium = chance(0.15);
    text += magnesium ? "PRIMER_SALT_DIVALENT=2.5\nPRIMER_DNTP_CONC=0.8\n"
                      : "PRIMER_SALT_DIVALENT=1.5\nPRIMER_DNTP_CONC=0.6\n";
    const auto either = [&](const char* tag, const char* rare, const char* usual) {
      text += std::string(tag) + "=" + (chance(0.15) ? rare : usual) + "\n";
    };
    either("PRIMER_DNA_CONC", "250", "50");
    either("PRIMER_MIN_GC", "40", "20");
    either("PRIMER_MAX_TM", "65", "63");
    text += std::string("PRIMER_WT_HAIRPIN_TH=") + (structureWeights && chance(0.3) ? "0.1" : "0") +
            "\n";
    text += std::string("PRIMER_WT_SELF_ANY_TH=") +
            (structureWeights && chance(0.3) ? "0.1" : "0") + "\n";
    text += std::string("PRIMER_WT_SELF_END_TH=") +
            (structureWeights && chance(0.3) ? "0.1" : "0") + "\n";
    either("PRIMER_PAIR_WT_COMPL_ANY_TH", "0.1", "0");
    either("PRIMER_PAIR_WT_COMPL_END_TH", "0.1", "0");
    either("PRIMER_PAIR_WT_DIFF_TM", "0.5", "0");
    text += chance(0.15) ? "PRIMER_PRODUCT_OPT_SIZE=150\nPRIMER_PAIR_WT_PRODUCT_SIZE_LT=0.01\n"
                           "PRIMER_PAIR_WT_PRODUCT_SIZE_GT=0.01\n"
                         : "PRIMER_PRODUCT_OPT_SIZE=0\nPRIMER_PAIR_WT_PRODUCT_SIZE_LT=0\n"
                           "PRIMER_PAIR_WT_PRODUCT_SIZE_GT=0\n";
    text += chance(0.1) ? "PRIMER_SALT_CORRECTIONS=2\n" : "PRIMER_SALT_CORRECTIONS=1\n";
    text += chance(0.05) ? "PRIMER_TM_FORMULA=0\n" : "PRIMER_TM_FORMULA=1\n";
    text += "=\n";
  }
  return text;
}

struct Agreement {
  int tasks = 0, sameBest = 0, sameAll = 0;
  int sameExplain = 0;  // the left, right, internal and pair counts
  std::vector<std::string> differing;
  std::vector<std::string> explainDiffering;  // task and line
  std::vector<std::string> explained;         // by the Owczarzy 2008 length term
};

Agreement CompareTasks(const std::string& tasks, int count) {
  TempDir dir;
  WriteBytes(dir / "tasks.txt", tasks);
  const std::string input = (dir / "tasks.txt").string();
  // primer3_core given the papers' parameters, as we compute: the same
  // model on both sides, so that every differing task is a search
  // difference (primer3 2.6.1's own tables differ from the papers in the
  // tetraloop entropies and three mismatch enthalpies).
  const PaperParameters parameters;
  WriteBytes(dir / "paper.txt",
             "PRIMER_THERMODYNAMIC_PARAMETERS_PATH=" + parameters.path() + "\n" + tasks);
  const auto theirs = Records(CaptureCommand("primer3_core < " + (dir / "paper.txt").string()));
  const auto ours = Records(CaptureCommand(std::string(VELORN_CALC) + " design " + input));
  Agreement a;
  EXPECT_EQ(theirs.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < theirs.size() && i < ours.size(); ++i) {
    // A pair: its primers' places and its penalty as printed.
    const auto pairs = [](const Record& r) {
      std::vector<std::string> out;
      const int n = std::atoi(
          r.count("PRIMER_PAIR_NUM_RETURNED") ? r.at("PRIMER_PAIR_NUM_RETURNED").c_str() : "0");
      for (int j = 0; j < n; ++j) {
        const std::string k = "_" + std::to_string(j);
        const auto get = [&](const std::string& tag) { return r.count(tag) ? r.at(tag) : ""; };
        // The second-site figures are empty unless the task asks for them.
        out.push_back(get("PRIMER_LEFT" + k) + " " + get("PRIMER_RIGHT" + k) + " " +
                      get("PRIMER_INTERNAL" + k) + " " + get("PRIMER_PAIR" + k + "_PENALTY") + " " +
                      get("PRIMER_LEFT" + k + "_TEMPLATE_MISPRIMING_TH") + " " +
                      get("PRIMER_RIGHT" + k + "_TEMPLATE_MISPRIMING_TH") + " " +
                      get("PRIMER_PAIR" + k + "_TEMPLATE_MISPRIMING_TH"));
      }
      return out;
    };
    const auto t = pairs(theirs[i]), o = pairs(ours[i]);
    // primer3 2.6.1's Owczarzy 2008 Mg2+ equation drops the paper's length
    // term (its integer 1/(2(N-1)) is 0); we compute the paper's, so the Tm
    // differs wherever that equation applies: the owczarzy correction with
    // free Mg2+ weighing, sqrt([Mg2+] - [dNTP]) / [Na+] >= 0.22 (mol/l).
    // Such tasks are named apart and left out of the counts.
    const auto number = [&](const char* tag, double otherwise) {
      return theirs[i].count(tag) ? std::atof(theirs[i].at(tag).c_str()) : otherwise;
    };
    const double freeMg = number("PRIMER_SALT_DIVALENT", 1.5) - number("PRIMER_DNTP_CONC", 0.6);
    const bool owczarzy2008 =
        number("PRIMER_SALT_CORRECTIONS", 1) == 2 && freeMg > 0 &&
        std::sqrt(freeMg / 1000) / (number("PRIMER_SALT_MONOVALENT", 50) / 1000) >= 0.22;
    if (owczarzy2008) {
      if (t != o) a.explained.push_back("t" + std::to_string(i));
      continue;
    }
    ++a.tasks;
    bool explainSame = true;
    for (const char* tag : {"PRIMER_LEFT_EXPLAIN", "PRIMER_RIGHT_EXPLAIN", "PRIMER_PAIR_EXPLAIN",
                            "PRIMER_INTERNAL_EXPLAIN"}) {
      const auto get = [&](const Record& r) { return r.count(tag) ? r.at(tag) : "(none)"; };
      if (get(theirs[i]) == get(ours[i])) continue;
      const std::string line = theirs[i].at("SEQUENCE_ID") + " " + tag + ": primer3_core \"" +
                               get(theirs[i]) + "\", ours \"" + get(ours[i]) + "\"";
      a.explainDiffering.push_back(line);
      explainSame = false;
    }
    if (explainSame) ++a.sameExplain;
    const bool best = !t.empty() && !o.empty() ? t[0] == o[0] : t.empty() == o.empty();
    if (best) ++a.sameBest;
    if (t == o) {
      ++a.sameAll;
    } else {
      a.differing.push_back("t" + std::to_string(i) + (best ? " (later pairs)" : " (best pair)"));
    }
  }
  return a;
}

Agreement Compare(unsigned seed, int count, int maxLength, bool structureWeights) {
  return CompareTasks(RandomTasks(seed, count, maxLength, structureWeights), count);
}

// Tasks with the thermodynamic template alignment on templates of random
// bases with second sites planted: copies of stretches of the template
// itself (10-25 bases, on either strand, a few bases changed) put elsewhere
// on it. Limits on the primers and the pair are varied; weights (which make
// primer3_core align every candidate, a minute a task) only on short
// templates and three primer sizes.
std::string MisprimingTasks(unsigned seed, int count) {
  std::mt19937 random(seed);
  const auto uniform = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const auto complement = [](std::string s) {
    std::string out(s.rbegin(), s.rend());
    for (char& c : out) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
    return out;
  };
  std::string text;
  for (int i = 0; i < count; ++i) {
    const bool weighted = i % 12 == 11;
    const int limit = uniform(0, 3);  // none, primers, pair, both
    // primer3_core aligns more primers, and more slowly, where a pair limit
    // or a weight applies: those tasks get the shorter templates.
    const int length = weighted ? uniform(400, 420) : uniform(400, limit & 2 ? 1500 : 5000);
    std::string templ;
    for (int k = 0; k < length; ++k) templ.push_back("ACGT"[uniform(0, 3)]);
    for (int planted = uniform(3, 6 + length / 100); planted > 0; --planted) {
      const int size = uniform(10, 25);
      std::string piece = templ.substr(static_cast<std::size_t>(uniform(0, length - size)),
                                       static_cast<std::size_t>(size));
      if (uniform(0, 1)) piece = complement(piece);
      for (char& c : piece) {
        if (uniform(0, 19) == 0) c = "ACGT"[uniform(0, 3)];
      }
      templ.replace(static_cast<std::size_t>(uniform(0, length - size)),
                    static_cast<std::size_t>(size), piece);
    }
    text += "SEQUENCE_ID=m" + std::to_string(i) + "\nSEQUENCE_TEMPLATE=" + templ +
            "\nPRIMER_EXPLAIN_FLAG=1\n";
    text += weighted ? "PRIMER_MIN_SIZE=19\nPRIMER_MAX_SIZE=21\n"
                     : "PRIMER_MIN_SIZE=18\nPRIMER_MAX_SIZE=27\n";
    if (uniform(0, 1)) {
      text += "SEQUENCE_TARGET=" + std::to_string(uniform(50, length - 100)) + "," +
              std::to_string(uniform(1, 40)) + "\n";
    }
    text += "PRIMER_THERMODYNAMIC_TEMPLATE_ALIGNMENT=1\n";
    text += "PRIMER_MAX_TEMPLATE_MISPRIMING_TH=" +
            std::string(limit & 1 ? std::to_string(uniform(30, 50)) : "-1") + "\n";
    // A pair limit stays when a pair weight is given: primer3_core rejects
    // every pair for a negative one then (its manual: negative, no check).
    const bool pairWeight = weighted && uniform(0, 1);
    text += "PRIMER_PAIR_MAX_TEMPLATE_MISPRIMING_TH=" +
            std::string(limit & 2 || pairWeight ? std::to_string(uniform(50, 80)) : "-1") + "\n";
    text += std::string("PRIMER_WT_TEMPLATE_MISPRIMING_TH=") + (weighted ? "0.1" : "0") + "\n";
    text +=
        std::string("PRIMER_PAIR_WT_TEMPLATE_MISPRIMING_TH=") + (pairWeight ? "0.05" : "0") + "\n";
    text += "PRIMER_SALT_MONOVALENT=" + std::string(uniform(0, 3) ? "50" : "100") + "\n";
    text += "PRIMER_DNA_CONC=" + std::string(uniform(0, 3) ? "50" : "250") + "\n";
    text += "=\n";
  }
  return text;
}

// The left, right, internal and pair counts of PRIMER_*_EXPLAIN equal on
// every task.
void ExpectTheSameCounts(const Agreement& a) {
  std::string lines;
  for (const std::string& d : a.explainDiffering) lines += "\n  " + d;
  std::printf("explain counts: %d of %d tasks the same\n", a.sameExplain, a.tasks);
  EXPECT_EQ(a.sameExplain, a.tasks) << lines;
}

// Every differing task is named in the output (and the test's "differing"
// property) so that a change of agreement can be looked at task by task.
TEST(DesignPeer, RandomTasksPickTheSamePairsAndPenalties) {
  SKIP_WITHOUT_PRIMER3();
  // primer3_core takes seconds for a task whose structure weights make it
  // compute every candidate's structures, so those tasks get short templates.
  Agreement a = Compare(20, 100, 5000, false);
  const Agreement weighted = Compare(21, 12, 1000, true);
  a.tasks += weighted.tasks;
  a.sameBest += weighted.sameBest;
  a.sameAll += weighted.sameAll;
  for (const std::string& d : weighted.differing) a.differing.push_back("weighted " + d);
  for (const std::string& d : weighted.explained) a.explained.push_back("weighted " + d);
  a.sameExplain += weighted.sameExplain;
  for (const std::string& d : weighted.explainDiffering) {
    a.explainDiffering.push_back("weighted " + d);
  }
  ExpectTheSameCounts(a);
  std::string names;
  for (const std::string& d : a.differing) names += " " + d;
  names += "; differing by the Owczarzy 2008 length term:";
  for (const std::string& d : a.explained) names += " " + d;
  RecordProperty("differing", names);
  std::printf("design vs primer3_core: %d tasks, same best pair %d, every pair %d;%s\n", a.tasks,
              a.sameBest, a.sameAll, names.c_str());
  EXPECT_GE(a.sameBest * 100, 99 * a.tasks);
  EXPECT_GE(a.sameAll * 100, 95 * a.tasks);
}

// Short templates with internal oligos where the way primer3 walks them
// shows: no internal weights (every penalty equal, so the order of the walk
// picks the oligo), low structure limits (many fail on the way and are
// counted), other size ranges and numbers of pairs.
std::string InternalOligoTasks(unsigned seed, int count) {
  std::mt19937 random(seed);
  const auto uniform = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int length = uniform(400, 700);
    std::string templ;
    for (int k = 0; k < length; ++k) templ.push_back("ACGT"[uniform(0, 3)]);
    text += "SEQUENCE_ID=i" + std::to_string(i) + "\nSEQUENCE_TEMPLATE=" + templ +
            "\nPRIMER_EXPLAIN_FLAG=1\nPRIMER_PICK_INTERNAL_OLIGO=1\n";
    const int weights = i % 4 == 0 || i % 4 == 1 ? 0 : 1;
    for (const char* tag : {"TM_GT", "TM_LT", "SIZE_GT", "SIZE_LT"}) {
      text += std::string("PRIMER_INTERNAL_WT_") + tag + "=" + std::to_string(weights) + "\n";
    }
    text += i % 4 == 1 ? "PRIMER_INTERNAL_MIN_TM=0\nPRIMER_INTERNAL_MAX_TM=100\n"
                       : "PRIMER_INTERNAL_MIN_TM=57\nPRIMER_INTERNAL_MAX_TM=63\n";
    text += "PRIMER_INTERNAL_MAX_HAIRPIN_TH=" + std::to_string(uniform(30, 47)) + "\n";
    text += "PRIMER_INTERNAL_MAX_SELF_ANY_TH=" + std::to_string(uniform(35, 47)) + "\n";
    text += i % 3 == 2 ? "PRIMER_INTERNAL_MIN_SIZE=15\nPRIMER_INTERNAL_OPT_SIZE=22\n"
                         "PRIMER_INTERNAL_MAX_SIZE=30\n"
                       : "PRIMER_INTERNAL_MIN_SIZE=18\nPRIMER_INTERNAL_OPT_SIZE=20\n"
                         "PRIMER_INTERNAL_MAX_SIZE=27\n";
    text += "PRIMER_NUM_RETURN=" + std::to_string(uniform(1, 3) * 3 - 2) + "\n";
    text += "=\n";
  }
  return text;
}

// Which internal oligo each pair gets and the internal counts, on the tasks
// above: every pair and every explain line the same.
TEST(DesignPeer, InternalOligosAreTheOnesPrimer3MeetsFirst) {
  SKIP_WITHOUT_PRIMER3();
  const int count = 24;
  const Agreement a = CompareTasks(InternalOligoTasks(23, count), count);
  std::string names;
  for (const std::string& d : a.differing) names += " " + d;
  RecordProperty("differing", names);
  std::printf("internal oligos vs primer3_core: %d tasks, every pair the same %d;%s\n", a.tasks,
              a.sameAll, names.c_str());
  EXPECT_EQ(a.tasks, count);
  ExpectTheSameCounts(a);
  EXPECT_EQ(a.sameAll, a.tasks);
}

// The same comparison with the second-site figures of every returned primer
// and pair compared as printed.
TEST(DesignPeer, TemplateMisprimingGivesTheSamePairsAndFigures) {
  SKIP_WITHOUT_PRIMER3();
  const int count = 24;
  const Agreement a = CompareTasks(MisprimingTasks(22, count), count);
  std::string names;
  for (const std::string& d : a.differing) names += " " + d;
  RecordProperty("differing", names);
  std::printf("mispriming vs primer3_core: %d tasks, same best pair %d, every pair %d;%s\n",
              a.tasks, a.sameBest, a.sameAll, names.c_str());
  EXPECT_EQ(a.tasks, count);
  ExpectTheSameCounts(a);
  EXPECT_GE(a.sameBest * 100, 99 * a.tasks);
  EXPECT_GE(a.sameAll * 100, 95 * a.tasks);
}

}  // namespace
