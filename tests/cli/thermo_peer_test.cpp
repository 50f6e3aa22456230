// Cross-checks of the duplex Tm against independent tools, where installed:
// primer3's oligotm for the tables and salt corrections, Biopython's
// chem_correction for DMSO and formamide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/thermo/duplex.h"
#include "files.h"
#include "peers.h"
#include "temp_dir.h"

namespace {

using velorn::testing::CaptureCommand;
using velorn::testing::ProgramInstalled;
using velorn::thermo::Conditions;
using velorn::thermo::DuplexTm;
using velorn::thermo::NnTable;
using velorn::thermo::SaltCorrection;

constexpr const char* kPython = "/usr/bin/python3";

// One random case; the concentrations are kept as the text both sides read.
struct Case {
  std::string bases;
  int table;       // oligotm -tp
  int correction;  // oligotm -sc
  std::string mv, dv, dntp, dna;
  Conditions conditions() const {
    Conditions c;
    c.monovalent = std::stod(mv);
    c.divalent = std::stod(dv);
    c.dntp = std::stod(dntp);
    c.dna = std::stod(dna);
    return c;
  }
  NnTable nnTable() const { return table == 0 ? NnTable::breslauer1986 : NnTable::santalucia1998; }
  SaltCorrection saltCorrection() const {
    return correction == 0   ? SaltCorrection::schildkraut
           : correction == 1 ? SaltCorrection::santalucia
                             : SaltCorrection::owczarzy;
  }
};

std::string text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", value);
  return buffer;
}

std::string randomBases(std::mt19937& random, int length) {
  std::string s;
  for (int k = 0; k < length; ++k) s.push_back("ACGT"[random() % 4]);
  return s;
}

std::string reverseComplement(const std::string& s) {
  std::string r;
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    r.push_back(*it == 'A' ? 'T' : *it == 'C' ? 'G' : *it == 'G' ? 'C' : 'A');
  }
  return r;
}

// Lengths 2 to 36 (oligotm's range), a fifth self-complementary; no cations,
// some Mg2+ without dNTP, dNTP above Mg2+, strands from 0.5 nM to 0.1 mM.
Case randomCase(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  Case c;
  const int length = 2 + static_cast<int>(random() % 35);
  if (unit(random) < 0.2) {
    const std::string half = randomBases(random, std::max(1, length / 2));
    c.bases = half + reverseComplement(half);
  } else {
    c.bases = randomBases(random, length);
  }
  c.table = static_cast<int>(random() % 2);
  c.correction = static_cast<int>(random() % 3);
  c.dna = text(0.5 * std::pow(10, 5.3 * unit(random)));
  do {
    c.mv = unit(random) < 0.2 ? "0" : text(std::pow(10, 3 * unit(random)));
    c.dv = unit(random) < 0.3 ? "0" : text(20 * unit(random));
    c.dntp = unit(random) < 0.4 ? "0" : text(5 * unit(random));
  } while (c.conditions().monovalent == 0 && c.conditions().divalent <= c.conditions().dntp);
  return c;
}

std::string oligotmCommand(const Case& c) {
  return "oligotm -tp " + std::to_string(c.table) + " -sc " + std::to_string(c.correction) +
         " -mv " + c.mv + " -dv " + c.dv + " -n " + c.dntp + " -d " + c.dna + " " + c.bases;
}

// Runs the commands in four shells at once; one output line per command.
std::vector<std::string> runAll(const std::vector<std::string>& commands) {
  velorn::testing::TempDir dir;
  constexpr int kShells = 4;
  std::string all;
  for (int part = 0; part < kShells; ++part) {
    std::ofstream script(dir / ("part" + std::to_string(part) + ".sh"));
    for (std::size_t i = part; i < commands.size(); i += kShells) {
      script << commands[i] << " 2>&1 | head -n 1 || echo failed\n";
    }
    all += "sh " + (dir / ("part" + std::to_string(part) + ".sh")).string() + " > " +
           (dir / ("out" + std::to_string(part))).string() + " & ";
  }
  std::system((all + "wait").c_str());
  std::vector<std::vector<std::string>> parts(kShells);
  for (int part = 0; part < kShells; ++part) {
    std::istringstream lines(velorn::testing::ReadBytes(dir / ("out" + std::to_string(part))));
    for (std::string line; std::getline(lines, line);) parts[part].push_back(line);
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const auto& p = parts[i % kShells];
    out.push_back(i / kShells < p.size() ? p[i / kShells] : "missing");
  }
  return out;
}

// primer3 2.6.1's known fault (mended in its later releases): its Owczarzy
// (2008) Mg2+ equation computes eq. 16's 1 / (2 (N - 1)) in integers, so the
// length term is lost wherever that equation applies. The rule, from the
// paper: the owczarzy correction, Mg2+ left free of dNTP, and
// sqrt([Mg2+]) / [Mon+] >= 0.22 (or no monovalent ions at all). Every other
// case is compared with oligotm's figure as it is.
bool oligotmDropsTheLengthTerm(const Case& c) {
  const Conditions s = c.conditions();
  const double mg = std::max(0.0, s.divalent - s.dntp) / 1000, mon = s.monovalent / 1000;
  return c.correction == 2 && mg > 0 && (mon == 0 || std::sqrt(mg) / mon >= 0.22);
}

// For those cases, the term oligotm leaves out, in 1/K: Owczarzy et al.
// (2008) eq. 16 (e + f ln[Mg2+] + g ln^2[Mg2+]) / (2 (N - 1)), g by eq. 20
// for 0.22 <= R < 6.
double owczarzyLengthTerm(const Case& c) {
  const Conditions s = c.conditions();
  const double mg = (s.divalent - s.dntp) / 1000, mon = s.monovalent / 1000;
  double g = 8.31e-5;
  if (mon > 0 && std::sqrt(mg) / mon < 6) {
    const double l = std::log(mon);
    g *= 0.486 - 0.258 * l + 5.25e-3 * l * l * l;
  }
  const double l = std::log(mg);
  return (-4.82e-4 + 5.25e-4 * l + g * l * l) / (2.0 * (static_cast<double>(c.bases.size()) - 1));
}

// Where the peer's six printed decimals cannot tell the second decimal.
bool nearRoundingTie(double value) {
  const double hundredths = value * 100;
  return std::abs(hundredths - std::floor(hundredths) - 0.5) < 2e-4;  // within 2e-6 degrees
}

TEST(ThermoPeers, TmEqualsOligotmOverTheWholeRangeOfConditions) {
  VELORN_REQUIRE_PEER(ProgramInstalled("oligotm"), "primer3 is not installed");
  std::mt19937 random(1998);
  std::vector<Case> cases;
  for (int i = 0; i < 4000; ++i) cases.push_back(randomCase(random));
  std::vector<std::string> commands;
  for (const Case& c : cases) commands.push_back(oligotmCommand(c));
  const std::vector<std::string> theirs = runAll(commands);

  int compared = 0, selfComplementary = 0, ties = 0, lengthTerm = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(commands[i] + " printed " + theirs[i]);
    double peer = 0;
    ASSERT_NO_THROW(peer = std::stod(theirs[i]));
    const double ours = DuplexTm(c.bases, c.conditions(), c.nnTable(), c.saltCorrection()).tm;
    if (oligotmDropsTheLengthTerm(c)) {
      // Not oligotm's figure, but that figure with the paper's term put back.
      const double mended = 1 / (1 / (peer + 273.15) + owczarzyLengthTerm(c)) - 273.15;
      EXPECT_NEAR(ours, mended, 1e-5);
      ++lengthTerm;
      continue;
    }
    // oligotm prints six decimals.
    EXPECT_NEAR(ours, peer, 1e-6);
    if (nearRoundingTie(peer)) {
      ++ties;
    } else {
      EXPECT_EQ(velorn::FormatFixed(ours, 2), velorn::FormatFixed(peer, 2));
    }
    ++compared;
    selfComplementary += velorn::thermo::IsSelfComplementary(c.bases) ? 1 : 0;
  }
  EXPECT_EQ(compared + lengthTerm, 4000);
  EXPECT_GT(compared, 3000);
  EXPECT_GT(lengthTerm, 300);
  EXPECT_GT(selfComplementary, 500);
  EXPECT_LT(ties, 10);
  std::printf(
      "%d cases equal to oligotm, %d self-complementary, %d at a rounding tie of the peer's "
      "print; %d with the Owczarzy Mg2+ equation equal to oligotm's with eq. 16's length term\n",
      compared, selfComplementary, ties, lengthTerm);
}

TEST(ThermoPeers, VelornCalcTmPrintsOligotmsFigures) {
  VELORN_REQUIRE_PEER(ProgramInstalled("oligotm"), "primer3 is not installed");
  // Through the options: one run of velorn-calc per set of conditions.
  std::mt19937 random(2004);
  for (int set = 0; set < 12; ++set) {
    Case conditions = randomCase(random);
    conditions.table = set % 2;
    conditions.correction = set % 3;
    std::vector<Case> cases;
    std::vector<std::string> commands;
    std::string input;
    for (int i = 0; i < 30; ++i) {
      Case c = conditions;
      c.bases = randomCase(random).bases;
      cases.push_back(c);
      commands.push_back(oligotmCommand(c));
      input += c.bases + "\n";
    }
    velorn::testing::TempDir dir;
    velorn::testing::WriteBytes(dir / "in.txt", input);
    const std::string args = std::string(" tm --table ") +
                             (conditions.table == 0 ? "breslauer" : "santalucia") +
                             " --salt-correction " +
                             (conditions.correction == 0   ? "schildkraut"
                              : conditions.correction == 1 ? "santalucia"
                                                           : "owczarzy") +
                             " --mv " + conditions.mv + " --dv " + conditions.dv + " --dntp " +
                             conditions.dntp + " --dna " + conditions.dna;
    std::istringstream table(
        CaptureCommand(std::string(VELORN_CALC) + args + " < " + (dir / "in.txt").string()));
    const std::vector<std::string> theirs = runAll(commands);
    std::string line;
    std::getline(table, line);  // header
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(commands[i] + " printed " + theirs[i] + "; velorn-calc" + args);
      ASSERT_TRUE(std::getline(table, line));
      std::vector<std::string> fields;
      std::istringstream row(line);
      for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
      ASSERT_EQ(fields.size(), 9u);
      EXPECT_EQ(fields[1], cases[i].bases);
      const double peer = std::stod(theirs[i]);
      if (!nearRoundingTie(peer) && !oligotmDropsTheLengthTerm(cases[i])) {
        EXPECT_EQ(fields[3], velorn::FormatFixed(peer, 2));
      }
    }
  }
}

TEST(ThermoPeers, DmsoAndFormamideEqualBiopythonsChemCorrection) {
  VELORN_REQUIRE_PEER(
      std::system((std::string(kPython) + " -c 'import Bio' > /dev/null 2>&1").c_str()) == 0,
      "Biopython is not installed (apt-get install python3-biopython)");
  // Biopython computes the whole Tm by its own code: SantaLucia 1998 table,
  // salt correction 5 (the santalucia entropy term with von Ahsen's Mg2+),
  // then chem_correction(fmdmethod=2).
  std::mt19937 random(1996);
  std::uniform_real_distribution<double> unit(0, 1);
  velorn::testing::TempDir dir;
  std::vector<Case> cases;
  std::vector<Conditions> solutions;
  {
    std::ofstream list(dir / "cases.txt");
    for (int i = 0; i < 2000; ++i) {
      Case c = randomCase(random);
      if (c.bases.size() < 6) c.bases += "GCAT";
      const std::string dmso = text(10 * unit(random)), factor = text(0.5 + 0.25 * unit(random)),
                        formamide = text(3 * unit(random));
      Conditions s = c.conditions();
      s.dmso = std::stod(dmso);
      s.dmsoFactor = std::stod(factor);
      s.formamide = std::stod(formamide);
      cases.push_back(c);
      solutions.push_back(s);
      list << c.bases << ' ' << c.mv << ' ' << c.dv << ' ' << c.dntp << ' ' << c.dna << ' ' << dmso
           << ' ' << factor << ' ' << formamide << '\n';
    }
  }
  velorn::testing::WriteBytes(dir / "peer.py", R"(import sys, warnings
warnings.filterwarnings("ignore")
from Bio.SeqUtils import MeltingTemp as mt
from Bio.Seq import Seq
for line in open(sys.argv[1]):
    s, mv, dv, n, d, dmso, factor, fmd = line.split()
    mv, dv, n, d, dmso, factor, fmd = map(float, (mv, dv, n, d, dmso, factor, fmd))
    selfcomp = s == str(Seq(s).reverse_complement())
    c1, c2 = (d, 0) if selfcomp else (d / 2, d / 2)
    tm = mt.Tm_NN(s, nn_table=mt.DNA_NN3, Na=mv, Mg=dv, dNTPs=n, dnac1=c1, dnac2=c2,
                  selfcomp=selfcomp, saltcorr=5)
    gc = 100.0 * sum(b in "GC" for b in s) / len(s)
    print(repr(mt.chem_correction(tm, DMSO=dmso, fmd=fmd, DMSOfactor=factor, fmdmethod=2, GC=gc)))
)");
  std::istringstream theirs(CaptureCommand(std::string(kPython) + " " + (dir / "peer.py").string() +
                                           " " + (dir / "cases.txt").string() + " 2>&1"));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Conditions& s = solutions[i];
    std::string line;
    ASSERT_TRUE(std::getline(theirs, line)) << "Biopython stopped at case " << i;
    SCOPED_TRACE(c.bases + " mv " + c.mv + " dv " + c.dv + " dntp " + c.dntp + " dna " + c.dna +
                 " dmso " + text(s.dmso) + " x " + text(s.dmsoFactor) + " formamide " +
                 text(s.formamide) + ": Biopython " + line);
    const double peer = std::stod(line);
    const double ours = DuplexTm(c.bases, s).tm;
    EXPECT_NEAR(ours, peer, 1e-9 * std::max(1.0, std::abs(peer)));
  }
}

TEST(ThermoPeers, CheckEndStabilityEqualsPrimer3Core) {
  if (!ProgramInstalled("primer3_core")) GTEST_SKIP() << "primer3 is not installed";
  // primer3_core's check_primers task, limits opened wide so that every
  // primer is returned with its END_STABILITY (4 decimals printed).
  std::mt19937 random(1998);
  std::string boulder, input;
  std::vector<std::string> primers;
  for (int i = 0; i < 300; ++i) {
    const std::string primer = randomBases(random, 18 + static_cast<int>(random() % 8));
    primers.push_back(primer);
    input += primer + "\n";
    boulder += "SEQUENCE_ID=p" + std::to_string(i) + "\nSEQUENCE_PRIMER=" + primer +
               "\nPRIMER_TASK=check_primers\nPRIMER_PICK_LEFT_PRIMER=1\n"
               "PRIMER_PICK_RIGHT_PRIMER=0\nPRIMER_MIN_TM=0\nPRIMER_MAX_TM=100\n"
               "PRIMER_MAX_END_STABILITY=100\nPRIMER_MIN_GC=0\nPRIMER_MAX_GC=100\n"
               "PRIMER_MAX_HAIRPIN_TH=100\nPRIMER_MAX_SELF_ANY_TH=100\n"
               "PRIMER_MAX_SELF_END_TH=100\nPRIMER_MAX_POLY_X=100\nPRIMER_MIN_SIZE=5\n"
               "PRIMER_MAX_SIZE=36\nPRIMER_MAX_NS_ACCEPTED=0\n=\n";
  }
  velorn::testing::TempDir dir;
  velorn::testing::WriteBytes(dir / "in.boulder", boulder);
  velorn::testing::WriteBytes(dir / "in.txt", input);
  std::istringstream theirs(
      CaptureCommand("primer3_core < " + (dir / "in.boulder").string() + " 2>&1"));
  std::vector<std::string> stability;
  for (std::string line; std::getline(theirs, line);) {
    const std::string key = "PRIMER_LEFT_0_END_STABILITY=";
    if (line.rfind(key, 0) == 0) stability.push_back(line.substr(key.size()));
    if (line == "PRIMER_LEFT_NUM_RETURNED=0") stability.push_back("none");
  }
  ASSERT_EQ(stability.size(), primers.size());
  std::istringstream ours(
      CaptureCommand(std::string(VELORN_CALC) + " check < " + (dir / "in.txt").string()));
  std::string line;
  std::getline(ours, line);  // header
  std::size_t steps = 0;
  for (std::size_t i = 0; i < primers.size(); ++i) {
    SCOPED_TRACE(primers[i] + ": primer3_core " + stability[i]);
    ASSERT_TRUE(std::getline(ours, line));
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 17u);  // the amounts follow end_stability
    ASSERT_NE(stability[i], "none");
    EXPECT_EQ(fields[13], velorn::FormatFixed(std::stod(stability[i]), 2));
    // Every one of the sixteen steps occurs in some primer's last five bases.
    const std::string end = primers[i].substr(primers[i].size() - 5);
    for (std::size_t k = 0; k + 1 < end.size(); ++k) {
      steps |= std::size_t{1} << (4 * std::string("ACGT").find(end[k]) +
                                  std::string("ACGT").find(end[k + 1]));
    }
  }
  EXPECT_EQ(steps, 0xFFFFu);
}

}  // namespace
