// velorn-calc tm, hairpin, dimer and check end to end: the built program, its
// arguments, input and output. Tm figures are primer3 oligotm's (see
// thermo_peer_test.cpp for the cross-check itself).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/table_writer.h"
#include "cli/thermo_commands.h"
#include "core/numbers.h"
#include "core/thermo/structure.h"
#include "files.h"
#include "temp_dir.h"

namespace {

// One finished run of velorn-calc. The status is the program's own exit code, or -1 when it did
// not exit normally, for instance when a signal ended it, so a crash can never equal an expected 0
// or 1.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs velorn-calc with shell-quoted arguments and the given standard input.
Result run(const std::string& args, const std::string& input = "") {
  // Each call has a directory of its own, so nothing that an earlier run wrote can be read back as
  // this run's output.
  velorn::testing::TempDir dir;
  velorn::testing::WriteBytes(dir / "in", input);
  // The arguments go into the shell line as they are: spaces separate them, and a caller must
  // quote whatever the shell would interpret. Standard input is always redirected from the file,
  // so a command that reads it meets the end of the file and cannot wait on a terminal.
  const std::string command = std::string(VELORN_CALC) + " " + args + " < " +
                              (dir / "in").string() + " > " + (dir / "out").string() + " 2> " +
                              (dir / "err").string();
  // std::system returns a wait status, not an exit code, so it has to go through WIFEXITED and
  // WEXITSTATUS before a test can compare it.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, velorn::testing::ReadBytes(dir / "out"),
          velorn::testing::ReadBytes(dir / "err")};
}

// Splits a table into rows of fields with the header as row 0, so the first record is row 1. Empty
// fields are kept, which the tests of missing structures depend on: "\tACGT\t\t\t" gives five
// fields, of which only the second has text.
std::vector<std::vector<std::string>> tsvRows(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each tab ends one field, and the search resumes just after it. Two tabs in a row therefore
    // give an empty field and leave the later columns in their places.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    // The last field has no tab behind it. It is pushed even when empty, so a row has one field
    // more than it has tabs.
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

const std::string kTmHeader = "name\tseq\tlen\ttm\tdh\tds\tdg\ttm_min\ttm_max\n";
const std::string kDimerHeader =
    "name\tseq1\tseq2\tdg\ttm\tstructure\tstart1\tend1\tstart2\tend2\n";
// The leading tab is the empty name of a record given as an argument or as a plain line. A FASTA
// record puts its name before the tab instead, so its row is written out in full where it is
// needed.
const std::string kDefaultRow =
    "\tAGCTTGCATGCCTGCAGGTC\t20\t63.73\t-158.20\t-433.45\t-23.77\t63.73\t63.73\n";

// The whole output is compared as text, so rounding, column order and line ends are all fixed
// here. For a sequence without ambiguity letters tm_min and tm_max repeat tm, which is why the
// same figure stands three times in each row.
TEST(VelornCalcTm, RowsFromArgumentsLinesAndFasta) {
  struct Case {
    const char* name;
    std::string args;
    std::string input;
    std::string rows;
  };
  const Case cases[] = {
      // oligotm -tp 1 -sc 1 -mv 50 -dv 1.5 -n 0.6 -d 50: 63.728145 and 18.867527.
      {"defaults, self-complementary", "tm AGCTTGCATGCCTGCAGGTC acgtacgt", "",
       kDefaultRow + "\tACGTACGT\t8\t18.87\t-57.40\t-163.16\t-6.80\t18.87\t18.87\n"},
      {"lines: blanks dropped, U read as T, blank lines skipped", "tm",
       "agct tgca tgcc tgca ggtc\r\n\n  \nACGUACGU\n",
       kDefaultRow + "\tACGTACGT\t8\t18.87\t-57.40\t-163.16\t-6.80\t18.87\t18.87\n"},
      {"fasta records joined over lines", "tm",
       ">p1 first\nAGCTTGCATG\nCCTGCAGGTC\n>p2\nACGT\nACGT",
       "p1 first\tAGCTTGCATGCCTGCAGGTC\t20\t63.73\t-158.20\t-433.45\t-23.77\t63.73\t63.73\n"
       "p2\tACGTACGT\t8\t18.87\t-57.40\t-163.16\t-6.80\t18.87\t18.87\n"},
      // oligotm -tp 1 -sc 1 -mv 100 -dv 0 -d 250: 63.545874; dG at 60 degrees.
      {"conditions and temperature", "tm --mv 100 --dv 0 --dna 250 --temp 60 AGCTTGCATGCCTGCAGGTC",
       "", "\tAGCTTGCATGCCTGCAGGTC\t20\t63.55\t-158.20\t-436.90\t-12.65\t63.55\t63.55\n"},
      // Owczarzy et al. (2008) eq. 16 with the length term (oligotm -tp 0 -sc 2,
      // which drops it, prints 20.238317): 17.771831, less 2 x 0.6 for DMSO
      // and (0.453 x 0.5 - 2.88) x 0.5 for formamide.
      {"table, correction, additives",
       "tm --table breslauer --salt-correction owczarzy --dmso 2 --formamide 0.5 ACGTACGT", "",
       "\tACGTACGT\t8\t15.25\t-55.80\t-152.50\t-8.50\t15.25\t15.25\n"},
      // The paper's eq. 16 gives 63.257974; primer3 2.6.1 printed 62.123401.
      {"owczarzy, Mg2+ alone: eq. 16 with its length term",
       "tm --salt-correction owczarzy --mv 0 --dv 1.5 --dntp 0 AAGGCGAGTCAGGCTCAGTG", "",
       "\tAAGGCGAGTCAGGCTCAGTG\t20\t63.26\t-157.60\t-421.20\t-26.96\t63.26\t63.26\n"},
      // oligotm -tp 1 -sc 0 -mv 20 -dv 3 -n 3 -d 50: 32.731478, all Mg2+ bound by dNTP.
      {"schildkraut, dNTP binds all Mg2+",
       "tm --salt-correction schildkraut --mv 20 --dv 3 --dntp 3 GATCACAGTCTACACTGC", "",
       "\tGATCACAGTCTACACTGC\t18\t32.73\t-139.60\t-381.70\t-21.22\t32.73\t32.73\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args, c.input);
    // A failing run shows its error text here, which usually explains the differing output that
    // the next check reports.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kTmHeader + c.rows);
    EXPECT_EQ(r.err, "");
  }
}

TEST(VelornCalcTm, CsvAndJsonCarryTheConditions) {
  const Result csv = run("tm --format csv", ">a, \"b\"\nACGTACGT\n");
  // The name holds a comma and quotes. CSV has to wrap such a field in quotes and double the inner
  // ones, so a, "b" becomes "a, ""b""".
  EXPECT_EQ(csv.out,
            "name,seq,len,tm,dh,ds,dg,tm_min,tm_max\n\"a, "
            "\"\"b\"\"\",ACGTACGT,8,18.87,-57.40,-163.16,-6.80,18.87,"
            "18.87\n");
  // The figures of a row are JSON strings, formatted as in the table, while the conditions are
  // JSON numbers. Three options are given and the others show their defaults, so the object names
  // every condition that led to the Tm.
  const Result json = run("tm --format json --mv 0 --dv 3 --salt-correction owczarzy ACGTACGT");
  EXPECT_EQ(
      json.out,
      "[\n{\"name\":\"\",\"seq\":\"ACGTACGT\",\"len\":\"8\",\"tm\":\"22.59\",\"dh\":\"-57.40\","
      "\"ds\":\"-158.50\",\"dg\":\"-8.24\",\"tm_min\":\"22.59\",\"tm_max\":\"22.59\","
      "\"conditions\":{\"mv\":0,\"dv\":3,\"dntp\":0.6,"
      "\"dna\":50,\"dmso\":0,\"dmso_factor\":0.6,\"formamide\":0,\"temp\":37},"
      "\"table\":\"santalucia\",\"salt_correction\":\"owczarzy\"}\n]\n");
  // No records is a valid input, not an error. JSON must still be a complete, empty array, and TSV
  // must still have its header.
  EXPECT_EQ(run("tm --format json", "").out, "[]\n");
  EXPECT_EQ(run("tm", "").out, kTmHeader);
}

TEST(VelornCalcThermo, HelpShowsEveryDefault) {
  for (const char* command : {"tm", "hairpin", "dimer", "check"}) {
    SCOPED_TRACE(command);
    const Result help = run(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0);
    // The space at the end of each numeric entry closes the number. Without it "--mv FLOAT=50"
    // would also be found in a help text that says 500.
    for (const char* shown :
         {"--mv FLOAT=50 ", "--dv FLOAT=1.5 ", "--dntp FLOAT=0.6 ", "--dna FLOAT=50 ",
          "--dmso FLOAT=0 ", "--dmso-factor FLOAT=0.6 ", "--formamide FLOAT=0 ", "--temp FLOAT=37 ",
          "--format tsv|csv|json=tsv"}) {
      EXPECT_NE(help.out.find(shown), std::string::npos) << shown << " in\n" << help.out;
    }
  }
  // The nearest-neighbour table is looked for in these two commands alone, and the salt correction
  // and the dimer mode below in one command each.
  for (const char* command : {"tm", "check"}) {
    EXPECT_NE(run(std::string(command) + " --help")
                  .out.find("--table santalucia|santalucia2004|breslauer=santalucia"),
              std::string::npos)
        << command;
  }
  EXPECT_NE(
      run("tm --help").out.find("--salt-correction santalucia|schildkraut|owczarzy=santalucia"),
      std::string::npos);
  EXPECT_NE(run("dimer --help").out.find("--mode any|end1|end2=any"), std::string::npos);
}

// Two rules meet in these cases. Sequences read from standard input are handled as a stream, so
// the header and the rows before the bad record stay in the output. Sequences given as arguments
// are all checked first, so one bad argument leaves the output empty even when a good one stands
// before it.
TEST(VelornCalcThermo, BadInputStopsAtTheLineWithOneMessage) {
  struct Case {
    const char* name;
    std::string args;
    std::string input;
    std::string out;  // what was written before the bad record
    std::string message;
  };
  const std::string hairpinHeader = "name\tseq\tdg\ttm\tstructure\n";
  // One base over the limit of 60, so the cases below test the boundary itself.
  const std::string sixtyOne(61, 'A');
  const Case cases[] = {
      {"not a letter on line 3: rows before it stay", "tm", "AGCTTGCATGCCTGCAGGTC\n\nACGXT\nACGT\n",
       kTmHeader + kDefaultRow,
       "velorn-calc: line 3: 'X' at position 4 is not a base (A, C, G, T, U or an IUPAC "
       "ambiguity letter)\n"},
      {"degenerate letter for a hairpin", "hairpin", "ACGT\nACGNT\n",
       hairpinHeader + "\tACGT\t\t\t\n",
       "velorn-calc: line 2: 'N' at position 4 is a degenerate base; only A, C, G, T and U can "
       "be used\n"},
      {"not a base in an argument: nothing written", "tm ACGT AC-GT", "", "",
       "velorn-calc: argument 2: '-' at position 3 is not a base (A, C, G, T, U or an IUPAC "
       "ambiguity letter)\n"},
      {"too degenerate: nothing written", "tm ACGT NNNNNNNNNNN", "", "",
       "velorn-calc: argument 2: too degenerate: 4194304 plain sequences; a Tm range is "
       "computed for at most 1048576\n"},
      {"one base is no duplex", "tm A", "", "",
       "velorn-calc: argument 1: a duplex needs at least 2 bases, this has 1\n"},
      {"empty fasta record", "tm", ">one\nACGT\n>two\n>three\nACGT\n",
       kTmHeader + "one\tACGT\t4\t-46.51\t-22.80\t-67.20\t-1.96\t-46.51\t-46.51\n",
       "velorn-calc: record 'two' (line 3): the sequence has no bases\n"},
      {"too long for a hairpin", "hairpin", "ACGT\n" + sixtyOne + "\n",
       hairpinHeader + "\tACGT\t\t\t\n",
       "velorn-calc: line 2: 61 bases: hairpins and dimers are computed for at most 60\n"},
      {"too long for a check", "check " + sixtyOne, "", "",
       "velorn-calc: argument 1: 61 bases: hairpins and dimers are computed for at most 60\n"},
      {"dimer line without a tab", "dimer", "ACGT ACGT\n", kDimerHeader,
       "velorn-calc: line 1: expected two sequences separated by one tab\n"},
      {"dimer of two sequences over 60 bases", "dimer",
       "ACGT\tACGT\n" + sixtyOne + "\t" + sixtyOne + "\n",
       kDimerHeader + "\tACGT\tACGT\t-2.36\t-43.55\t5'-ACGT-3' / 3'-TGCA-5'\t1\t4\t1\t4\n",
       "velorn-calc: line 2: 61 and 61 bases: a dimer pairs a sequence of at most 60 bases with "
       "one "
       "of up to 10,000\n"},
      {"dimer template over 10,000 bases", "dimer ACGT " + std::string(10001, 'A'), "", "",
       "velorn-calc: argument 1: second sequence: 10001 bases: hairpins and dimers are computed "
       "for at most 10000\n"},
      {"dimer second sequence", "dimer ACGT ACGU-", "", "",
       "velorn-calc: argument 1: second sequence: '-' at position 5 is not a base (A, C, G, T or "
       "U)\n"},
      {"negative concentration", "tm --dna -5 ACGT", "", "",
       "velorn-calc: --dna: -5 nM is outside 0.001 to 1000000 nM\n"},
      {"no cations at all", "hairpin --mv 0 --dv 0.5 --dntp 0.6 ACGT", "", "",
       "velorn-calc: no cations: with no monovalent ions and no Mg2+ left free of dNTP the salt "
       "correction is infinite\n"},
      {"zero strands", "check --dna 0 ACGT", "", "",
       "velorn-calc: --dna: 0 nM is outside 0.001 to 1000000 nM\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args, c.input);
    // Status, output and message are all compared exactly. A change of wording or of the moment
    // the header is written shows up here.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.message);
  }
  // A JSON array cut short by bad input stays unclosed: no reader takes it
  // for the whole result.
  const Result json = run("tm --format json", "ACGT\nACGX\n");
  EXPECT_EQ(json.status, 1);
  // These 20 characters run from the opening bracket to the quote before the first sequence: the
  // good record was written before the bad one stopped the run.
  EXPECT_EQ(json.out.substr(0, 20), "[\n{\"name\":\"\",\"seq\":\"");
  // A finished array ends in a bracket and a newline, as the CSV and JSON test shows. The last
  // byte being a brace proves that neither followed.
  EXPECT_EQ(json.out.back(), '}');
  // These arguments are wrong in themselves, whatever the sequences are: an unknown choice, a
  // missing second sequence, a word for a number. Only a nonzero status and some message are
  // required, so the exact code and wording stay free.
  for (const char* args :
       {"tm --table turner ACGT", "tm --salt-correction owczarzy2008 ACGT",
        "dimer --mode end3 ACGT ACGT", "dimer ACGT", "tm --format xml ACGT", "tm --mv abc ACGT"}) {
    SCOPED_TRACE(args);
    const Result r = run(args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
  }
}

TEST(VelornCalcThermo, AFullDiskIsAnErrorNotASilentCut) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string many;
  // Each line is 21 bytes, so this is 210,000 bytes of input, and the rows are longer still. That
  // much cannot wait in an ordinary output buffer until the end, so writes fail while the command
  // is still running.
  for (int i = 0; i < 10000; ++i) many += "ACGTACGTACGTACGTACGT\n";
  for (const char* args : {"tm", "check"}) {
    SCOPED_TRACE(args);
    velorn::testing::TempDir dir;
    velorn::testing::WriteBytes(dir / "in", many);
    // The run helper cannot serve here because it sends the output to a file. Every write to
    // /dev/full fails with "No space left on device", the text expected below.
    const std::string command = std::string(VELORN_CALC) + " " + args + " < " +
                                (dir / "in").string() + " > /dev/full 2> " + (dir / "err").string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_EQ(velorn::testing::ReadBytes(dir / "err"),
              "velorn-calc: cannot write the output: No space left on device\n");
  }
}

TEST(VelornCalcStructures, ColumnsAndNoStructure) {
  const Result hairpin = run("hairpin GGGAAAACCCTTTTGGGTTTTCCC AAAAAAAAAA");
  ASSERT_EQ(hairpin.status, 0) << hairpin.err;
  const auto rows = tsvRows(hairpin.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "seq", "dg", "tm", "structure"}));
  EXPECT_EQ(rows[1][1], "GGGAAAACCCTTTTGGGTTTTCCC");
  // Only a bound is checked, enough to show that a stable fold was found and printed as a number.
  // The exact figures are compared with the library in the next test.
  EXPECT_LT(std::stod(rows[1][2]), -5.0);
  EXPECT_NE(rows[1][4], "");
  // No base pairs with another A: no structure, and the figures stay empty.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"", "AAAAAAAAAA", "", "", ""}));

  // The second sequence is the reverse complement of the first, in lower case. It has to come out
  // in upper case and pair along its whole length, hence positions 1 to 20 on both strands.
  const Result dimer = run("dimer", "AGCTTGCATGCCTGCAGGTC\tgacctgcaggcatgcaagct\nAAAA\tAAAA\n");
  ASSERT_EQ(dimer.status, 0) << dimer.err;
  const auto pairs = tsvRows(dimer.out);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], (std::vector<std::string>{"name", "seq1", "seq2", "dg", "tm", "structure",
                                                "start1", "end1", "start2", "end2"}));
  EXPECT_EQ(pairs[1][2], "GACCTGCAGGCATGCAAGCT");
  EXPECT_LT(std::stod(pairs[1][3]), -20.0);
  // Columns 6 to 9 are start1, end1, start2 and end2. They count from 1 and include both ends, so
  // 20 bases give 1 and 20.
  EXPECT_EQ(std::vector<std::string>(pairs[1].begin() + 6, pairs[1].end()),
            (std::vector<std::string>{"1", "20", "1", "20"}));
  EXPECT_EQ(pairs[2], (std::vector<std::string>{"", "AAAA", "AAAA", "", "", "", "", "", "", ""}));
}

TEST(VelornCalcStructures, TheConditionsReachTheSearch) {
  // Each value set here differs from its default and is repeated in the options below. An option
  // that the command dropped on the way to the search would change the figures. The two lists must
  // be changed together.
  velorn::thermo::Conditions c;
  c.monovalent = 30;
  c.divalent = 2;
  c.dntp = 0.8;
  c.dna = 200;
  c.temperature = 45;
  const std::string options = " --mv 30 --dv 2 --dntp 0.8 --dna 200 --temp 45 ";
  // Formats a library result as the command prints it: two decimals, or two empty fields when
  // nothing was found. Comparing text avoids a tolerance for the rounding.
  auto figures = [](const velorn::thermo::Structure& s) {
    return std::vector<std::string>{s.found ? velorn::FormatFixed(s.dg, 2) : "",
                                    s.found ? velorn::FormatFixed(s.tm, 2) : ""};
  };
  const std::string first = "GGGAAAACCCTTTTGGGTTTTCCC", second = "AGCTTGCATGCCTGCAGGTCAAA";
  const auto hairpin = tsvRows(run("hairpin" + options + first).out);
  ASSERT_EQ(hairpin.size(), 2u);
  // Columns 2 and 3 of a hairpin row are dg and tm. A dimer row has a second sequence before them,
  // so there they are columns 3 and 4.
  EXPECT_EQ(std::vector<std::string>(hairpin[1].begin() + 2, hairpin[1].begin() + 4),
            figures(velorn::thermo::Hairpin(first, c)));
  const std::pair<const char*, velorn::thermo::DimerMode> modes[] = {
      {"any", velorn::thermo::DimerMode::any},
      {"end1", velorn::thermo::DimerMode::end1},
      {"end2", velorn::thermo::DimerMode::end2}};
  // All three modes run on the same pair, and each is compared with the library called in that
  // mode, so a name bound to the wrong mode fails wherever the modes give different figures.
  for (auto [name, mode] : modes) {
    SCOPED_TRACE(name);
    const auto dimer =
        tsvRows(run("dimer --mode " + std::string(name) + options + first + " " + second).out);
    ASSERT_EQ(dimer.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(dimer[1].begin() + 3, dimer[1].begin() + 5),
              figures(velorn::thermo::Dimer(first, second, c, mode)));
  }
}

TEST(VelornCalcStructures, JsonGivesTheAlignedLines) {
  const Result json = run("hairpin --format json --temp 25 GGGAAAACCCTTTTGGGTTTTCCC AAAA");
  ASSERT_EQ(json.status, 0) << json.err;
  // The drawing: four lines of equal length, as strings of one array.
  const std::size_t at = json.out.find("\"structure\":[\"");
  ASSERT_NE(at, std::string::npos) << json.out;
  // The first closing bracket after the key ends the array, which holds as long as the drawing
  // itself contains none.
  const std::size_t end = json.out.find("]", at);
  // The key with its colon and bracket is 13 characters, so the slice starts at the quote that
  // opens the first string.
  const std::string lines = json.out.substr(at + 13, end - at - 13);
  // Four strings have two quotes each, which makes 8.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '"'), 8) << lines;
  EXPECT_NE(
      json.out.find(
          "\"forms\":false,\"structure\":[],\"conditions\":{\"mv\":50,\"dv\":1.5,\"dntp\":0.6,"
          "\"dna\":50,\"dmso\":0,\"dmso_factor\":0.6,\"formamide\":0,\"temp\":25},"
          "\"rank\":\"tm\"}"),
      std::string::npos)
      << json.out;
  // The first sequence does form at these conditions. The flag and the drawing stand side by side,
  // so a reader need not infer from an empty array that nothing forms.
  EXPECT_NE(json.out.find("\"forms\":true,\"structure\":[\""), std::string::npos) << json.out;
  const Result dimer = run("dimer --format json --mode end2 ACGTACGT ACGTACGT");
  EXPECT_NE(dimer.out.find(",\"mode\":\"end2\",\"rank\":\"tm\"}"), std::string::npos) << dimer.out;
}

// Check must not drift from the commands it combines, so its fields are compared as text with
// theirs under the same conditions, none of them a default. The sequence of twenty A has no
// structure and covers the empty fields.
TEST(VelornCalcCheck, OneRowAgreesWithTheSeparateCommands) {
  const std::string conditions = " --mv 30 --dv 2 --dntp 0.8 --dna 200 --temp 45 ";
  for (const char* seq : {"AGCTTGCATGCCTGCAGGTC", "GGGAAAACCCTTTTGGGTTTTCCC", "ACGTACGTTTAC",
                          "AAAAAAAAAAAAAAAAAAAA"}) {
    SCOPED_TRACE(seq);
    const auto check = tsvRows(run("check" + conditions + seq).out);
    ASSERT_EQ(check.size(), 2u);
    EXPECT_EQ(check[0], (std::vector<std::string>{
                            "name", "seq", "len", "gc", "tm", "hairpin_dg", "hairpin_tm",
                            "self_any_dg", "self_any_tm", "self_end_dg", "self_end_tm", "tm_min",
                            "tm_max", "end_stability", "ext260", "nmol_per_od", "ug_per_od"}));
    const auto tm = tsvRows(run("tm" + conditions + seq).out);
    const auto hairpin = tsvRows(run("hairpin" + conditions + seq).out);
    const std::string self = std::string(" ") + seq + " " + seq;
    const auto any = tsvRows(run("dimer" + conditions + self).out);
    const auto end = tsvRows(run("dimer --mode end1" + conditions + self).out);
    const std::vector<std::string>& row = check[1];
    // A structure whose Tm is below 0 C forms at no temperature a sample
    // sees: check leaves it empty where hairpin and dimer print ntthal's figures.
    auto formed = [](const std::string& dg, const std::string& celsius) {
      const bool forms = !celsius.empty() && std::stod(celsius) >= 0;
      return std::vector<std::string>{forms ? dg : "", forms ? celsius : ""};
    };
    EXPECT_EQ(row[2], tm[1][2]);
    EXPECT_EQ(row[4], tm[1][3]);
    EXPECT_EQ((std::vector<std::string>{row[5], row[6]}), formed(hairpin[1][2], hairpin[1][3]));
    EXPECT_EQ((std::vector<std::string>{row[7], row[8]}), formed(any[1][3], any[1][4]));
    // The self_end columns are the dimer of the sequence with itself in mode end1, and self_any is
    // the same pair in the default mode.
    EXPECT_EQ((std::vector<std::string>{row[9], row[10]}), formed(end[1][3], end[1][4]));
    // A sequence without ambiguity letters stands for itself alone, so both ends of its range are
    // its own Tm.
    EXPECT_EQ(row[11], tm[1][3]);
    EXPECT_EQ(row[12], tm[1][3]);
  }
  // Four of the six bases are G or C: 4 / 6 = 66.67 percent.
  EXPECT_EQ(tsvRows(run("check ACGTGG").out)[1][3], "66.67");
}

}  // namespace

namespace {

TEST(VelornCalcCheck, TheNewColumns) {
  struct Case {
    const char* name;
    std::string args;
    std::vector<std::string> header;
    std::vector<std::string> row;
  };
  const std::vector<std::string> header = {
      "name",       "seq",           "len",         "gc",          "tm",          "hairpin_dg",
      "hairpin_tm", "self_any_dg",   "self_any_tm", "self_end_dg", "self_end_tm", "tm_min",
      "tm_max",     "end_stability", "ext260",      "nmol_per_od", "ug_per_od"};
  std::vector<std::string> withBound = header;
  // The bound column goes before the last three, between end_stability and ext260, and exists only
  // when --anneal is given. The amounts keep their distance from the end of the row, not from its
  // start.
  withBound.insert(withBound.end() - 3, "bound");
  // Each row is compared whole, so an empty field is as much a part of the expectation as a
  // figure. The degenerate primer keeps all 18 columns, although only its name, sequence, length
  // and range apply, and the name is empty.
  const Case cases[] = {
      // ntthal gives the self-dimers Tm -43.18 and below: they do not form.
      {"a structure below 0 C is empty",
       "check GAAGGTGAAGGTCGGAGTC",
       header,
       {"", "GAAGGTGAAGGTCGGAGTC", "19", "57.89", "57.18", "", "", "", "", "", "", "57.18", "57.18",
        "3.36", "197100", "5.07", "30.23"}},
      // primer3_core: END_STABILITY 3.8500; bound from mass action (50 at the Tm).
      {"end stability and bound",
       "check --anneal 63.728145 AGCTTGCATGCCTGCAGGTC",
       withBound,
       {"", "AGCTTGCATGCCTGCAGGTC", "20", "60.00", "63.73", "-1.82", "56.98", "-10.16", "32.81",
        "-7.71", "24.35", "63.73", "63.73", "3.85", "50.00", "181900", "5.50", "33.58"}},
      {"a degenerate primer gives its range alone",
       "check --anneal 60 AGCTTGCATGNCTGCRGGTC",
       withBound,
       {"", "AGCTTGCATGNCTGCRGGTC", "20", "", "", "", "", "", "", "", "", "60.96", "66.17", "", "",
        "", "", ""}},
      // End stability of ATTTT: -(-0.88 - 3 x 1.00 + 2 x 1.03).
      {"the 2004 table",
       "check --table santalucia2004 TTAAAATTTT",
       header,
       {"", "TTAAAATTTT", "10", "0.00", "7.04", "", "", "-4.82", "8.75", "-4.82", "8.75", "7.04",
        "7.04", "1.82", "99200", "10.08", "30.40"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = tsvRows(r.out);
    // The header and one record. This must hold before rows[1] is read, or a missing row would be
    // an access past the end.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], c.header);
    EXPECT_EQ(rows[1], c.row);
  }
  // The range equals the lowest and highest tm of the plain primers.
  const auto plain =
      tsvRows(run("tm AGCTTGCATGACTGCAGGTC AGCTTGCATGCCTGCAGGTC AGCTTGCATGGCTGCAGGTC "
                  "AGCTTGCATGTCTGCAGGTC AGCTTGCATGACTGCGGGTC AGCTTGCATGCCTGCGGGTC "
                  "AGCTTGCATGGCTGCGGGTC AGCTTGCATGTCTGCGGGTC")
                  .out);
  std::vector<double> tms;
  // Starts at 1 to skip the header, whose tm field is a word that std::stod would reject.
  for (std::size_t i = 1; i < plain.size(); ++i) tms.push_back(std::stod(plain[i][3]));
  EXPECT_EQ(velorn::FormatFixed(*std::min_element(tms.begin(), tms.end()), 2), "60.96");
  EXPECT_EQ(velorn::FormatFixed(*std::max_element(tms.begin(), tms.end()), 2), "66.17");
  EXPECT_NE(run("check --anneal abc ACGT").status, 0);
}

// The amounts by hand from Cantor, Warshaw & Shapiro (1970), l/(mol cm):
//   AA 27400 AC 21200 AG 25000 AT 22800 CA 21200 CC 14600 CG 18000 CT 15200
//   GA 25200 GC 17600 GG 21600 GT 20000 TA 23400 TC 16200 TG 19000 TT 16800
//   A 15400 C 7400 G 11500 T 8700
// and the mass 313.21 nA + 304.20 nT + 289.18 nC + 329.21 nG - 61.96 g/mol.
TEST(VelornCalcCheck, AmountsPerOdFromTheNearestNeighbours) {
  struct Case {
    const char* args;
    std::vector<std::string> amounts;  // ext260 nmol_per_od ug_per_od
  };
  // The neighbour sum counts every inner base twice, so each is subtracted once and the two end
  // bases are not. An ambiguity letter has no single absorbance or mass, so all three fields stay
  // empty.
  const Case cases[] = {
      // AC+CG+GT+TG+GG = 99800, less C+G+T+G = 39100: 60700; 10^6 / 60700 =
      // 16.47 nmol; mass 1832.26, 16.4745 nmol x 1832.26 = 30.19 ug.
      {"check ACGTGG", {"60700", "16.47", "30.19"}},
      // TT+TA+3 AA+AT+3 TT = 195600, less 4 T+4 A = 96400: 99200; 10.08 nmol;
      // mass 3016.08: 30.40 ug. U is read as T; bound comes before the amounts.
      {"check --anneal 20 uuaaaauuuu", {"99200", "10.08", "30.40"}},
      {"check ACGTNACGT", {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = tsvRows(r.out);
    ASSERT_EQ(rows.size(), 2u);
    // Guards the step back of three from the end on the next line.
    ASSERT_GE(rows[0].size(), 3u);
    // Counted from the end, the amounts are found alike with and without the bound column that
    // --anneal adds.
    EXPECT_EQ(std::vector<std::string>(rows[0].end() - 3, rows[0].end()),
              (std::vector<std::string>{"ext260", "nmol_per_od", "ug_per_od"}));
    ASSERT_EQ(rows[1].size(), rows[0].size());
    EXPECT_EQ(std::vector<std::string>(rows[1].end() - 3, rows[1].end()), c.amounts);
  }
}

}  // namespace

namespace {

// The rows RunTm writes for `input` read from a file, and the rows its fields
// give through the table writer one record at a time.
struct TmTables {
  std::string written;
  std::string fromFields;
};
// Calls the library in this process instead of the built program, so both tables come from the
// same options object. The records must be the ones that the input text contains, in the same
// order, or the two tables differ for a reason that lies in the test.
TmTables tmTables(const velorn::cli::TmOptions& options, const std::string& input,
                  const std::vector<velorn::cli::InputRecord>& records) {
  velorn::testing::TempDir dir;
  velorn::testing::WriteBytes(dir / "in", input);
  TmTables tables;
  {
    const int in = open((dir / "in").c_str(), O_RDONLY);
    std::FILE* out = std::fopen((dir / "out").c_str(), "wb");
    std::FILE* err = std::fopen((dir / "err").c_str(), "wb");
    EXPECT_EQ(velorn::cli::RunTm(options, in, out, err), 0);
    // Closing flushes what stdio still holds. The files are read back only afterwards, or their
    // last rows could be missing.
    std::fclose(out);
    std::fclose(err);
    close(in);
    EXPECT_EQ(velorn::testing::ReadBytes(dir / "err"), "");
  }
  tables.written = velorn::testing::ReadBytes(dir / "out");
  {
    std::FILE* out = std::fopen((dir / "expected").c_str(), "wb");
    // The reference path: the same columns in the same format, but every row goes through its
    // fields and none is written in place.
    velorn::cli::TableWriter table(
        out, velorn::cli::Format::tsv,
        {"name", "seq", "len", "tm", "dh", "ds", "dg", "tm_min", "tm_max"});
    std::vector<std::string> fields;
    std::string error;
    // One record after another on one thread, so this table also fixes the order that the threaded
    // run has to reproduce.
    for (const velorn::cli::InputRecord& record : records) {
      EXPECT_TRUE(velorn::cli::TmRow(options, record, fields, error)) << error;
      table.row(fields);
    }
    // The writer finishes before its stream is closed, as anything it still has to write needs the
    // open file.
    table.finish();
    std::fclose(out);
  }
  tables.fromFields = velorn::testing::ReadBytes(dir / "expected");
  return tables;
}

}  // namespace

// Plain rows are written in place, others from their fields: both give the
// bytes of the fields, under every table and correction, for lines and for
// FASTA records whose names hold tabs.
TEST(VelornCalcTm, RowsWrittenInPlaceAreTheBytesOfTheirFields) {
  // A fixed seed gives the same generator output on every run, so a failure can be repeated.
  std::mt19937 random(2024);
  // Chosen edges come before the random texts: the two-base minimum, one base repeated, 10,000
  // bases, lengths 16 and 17 side by side, and letters that must be changed, dropped or read as
  // ambiguous before a row can be written.
  std::vector<std::string> texts = {"AC",
                                    "GC",
                                    "ACGTACGT",
                                    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                                    "GCGCGCGCGCGCGCGCGC",
                                    std::string(10000, 'G'),
                                    "ACGTACGTACGTACGT",
                                    "ACGTACGTACGTACGTA",
                                    "acgtACGT",
                                    "ACGU",
                                    "ACGTN",
                                    "AC GT",
                                    "ACGTRY"};
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 2 to 41, never 1, since a single base is refused as no duplex and would
    // stop the whole run. Only texts of 4 or more get the odd byte below: if it is a space, which
    // is dropped, at least 3 bases remain.
    std::string text(2 + random() % 40, 'A');
    for (char& c : text) c = "ACGT"[random() % 4];
    // Now and then a byte that is read but not plain, anywhere, at both ends too.
    if (text.size() > 3 && random() % 8 == 0)
      text[random() % text.size()] = "acgtuUN "[random() % 8];
    texts.push_back(text);
  }
  std::string lines;
  std::string fasta;
  std::vector<velorn::cli::InputRecord> lineRecords;
  std::vector<velorn::cli::InputRecord> fastaRecords;
  std::vector<std::string> names;
  names.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    lines += texts[i] + "\n";
    // Every third name holds a tab, which would split a TSV row into one column too many if it
    // were copied as it is. Both paths have to treat it alike.
    names.push_back(i % 3 == 0 ? "p\t" + std::to_string(i) : "primer " + std::to_string(i));
    fasta += ">" + names[i] + "\n" + texts[i] + "\n";
  }
  // A second loop, begun when texts and names are complete. Should a record refer to these strings
  // instead of holding copies, a vector that still grew could move them away.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    velorn::cli::InputRecord record;
    record.text = texts[i];
    lineRecords.push_back(record);
    // The name is set after the line record was stored, so that one stays unnamed, like a plain
    // input line, and only the FASTA record carries it.
    record.name = names[i];
    fastaRecords.push_back(record);
  }
  struct Options {
    const char* name;
    velorn::thermo::NnTable table;
    velorn::thermo::SaltCorrection correction;
    velorn::thermo::Conditions conditions;
  };
  velorn::thermo::Conditions additives;
  additives.dmso = 10;
  additives.formamide = 1.5;
  additives.temperature = 60;
  velorn::thermo::Conditions magnesium;
  magnesium.monovalent = 0;
  magnesium.divalent = 10;
  // Each table meets one correction and each correction one table, three pairs and not all nine.
  // The conditions change too: additives with dG at 60 degrees, and Mg2+ without monovalent ions.
  const Options cases[] = {
      {"defaults",
       velorn::thermo::NnTable::santalucia1998,
       velorn::thermo::SaltCorrection::santalucia,
       {}},
      {"breslauer, schildkraut", velorn::thermo::NnTable::breslauer1986,
       velorn::thermo::SaltCorrection::schildkraut, additives},
      {"santalucia2004, owczarzy with Mg", velorn::thermo::NnTable::santaluciaHicks2004,
       velorn::thermo::SaltCorrection::owczarzy, magnesium},
  };
  for (const Options& c : cases) {
    SCOPED_TRACE(c.name);
    velorn::cli::TmOptions options;
    options.table = c.table;
    options.correction = c.correction;
    options.conditions = c.conditions;
    // The reference does not depend on the thread count, so equality for 1 and for 3 threads shows
    // that splitting the work changes neither the bytes nor the order.
    for (unsigned threads : {1u, 3u}) {
      options.threads = threads;
      const TmTables fromLines = tmTables(options, lines, lineRecords);
      EXPECT_EQ(fromLines.written, fromLines.fromFields);
      const TmTables fromFasta = tmTables(options, fasta, fastaRecords);
      EXPECT_EQ(fromFasta.written, fromFasta.fromFields);
    }
  }
}
