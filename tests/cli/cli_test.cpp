// velorn-calc end to end: the built program, its arguments, input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <vector>

#include <fstream>
#include <sstream>
#include <string>

#include "files.h"
#include "sanitizers.h"
#include "temp_dir.h"

namespace {

// What one run left behind. `status` is the exit status; for a program that did not exit normally,
// run gives -1 and runDirect 128 plus the signal.
struct Result {
  int status;
  std::string out;
  std::string err;
};

using velorn::testing::ReadBytes;

// Runs velorn-calc with shell-quoted arguments and the given standard input.
Result run(const std::string& args, const std::string& input = "",
           const std::string& outTarget = "") {
  velorn::testing::TempDir dir;
  // The unnamed stream is closed at the end of this statement, so the input is on disk before the
  // program starts.
  std::ofstream(dir / "in", std::ios::binary) << input;
  // With a target such as /dev/full the output goes there and is not read back: `out` of the
  // result stays empty.
  const std::string out = outTarget.empty() ? (dir / "out").string() : outTarget;
  // The arguments are pasted in as they are, so quotes and $(...) in a test's text are worked out
  // by the shell.
  const std::string command = std::string(VELORN_CALC) + " " + args + " < " +
                              (dir / "in").string() + " > " + out + " 2> " + (dir / "err").string();
  // system returns a wait status, not an exit status, which is why the next line takes it apart.
  const int raw = std::system(command.c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, outTarget.empty() ? ReadBytes(out) : "",
           ReadBytes(dir / "err")};
  return r;
}

// Runs velorn-calc directly (no shell between), with standard input from
// `inputPath`, under the given limits, the file-size signal at its default
// action as a user's shell leaves it. `status` is the exit status, or 128 plus
// the signal that ended the program.
// A limit on processes is not enforced for root: the child then runs as
// nobody (its files are open by then).
struct Limits {
  // RLIM_INFINITY means no limit. For `processes` it also means that the child keeps its user and
  // its leak checking.
  rlim_t fileSize = RLIM_INFINITY;
  rlim_t addressSpace = RLIM_INFINITY;
  rlim_t processes = RLIM_INFINITY;
};
// Forks, sets the limits and the three standard streams in the child, then replaces the child with
// the program. Failures before the program starts have statuses of their own: 126 for a file that
// cannot be opened, 125 for a user or process limit that cannot be set, 127 for a failed exec.
Result runDirect(const std::vector<std::string>& args, const std::string& inputPath,
                 const Limits& limits = {}) {
  velorn::testing::TempDir dir;
  // Empties the stdio buffers, so that the child does not start with a copy of text the parent has
  // yet to write.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // An ignored signal stays ignored across exec, so the default action has to be put back here
    // for the test to mean anything.
    std::signal(SIGXFSZ, SIG_DFL);
    // Soft and hard limit are the same, so a program without privileges cannot raise its limit
    // again.
    const rlimit fileSize{limits.fileSize, limits.fileSize};
    const rlimit addressSpace{limits.addressSpace, limits.addressSpace};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    setrlimit(RLIMIT_AS, &addressSpace);
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (limits.processes != RLIM_INFINITY) {
      // The leak checker's own thread could not start either.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      // The group is changed first: once the user is no longer root, setgid would be refused.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
      const rlimit processes{limits.processes, limits.processes};
      if (setrlimit(RLIMIT_NPROC, &processes) != 0) _exit(125);
    }
    // execv wants pointers to non-const characters and a null pointer at the end. They point into
    // `args`, which lives until the exec.
    std::vector<char*> argv{const_cast<char*>(VELORN_CALC)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(VELORN_CALC, argv.data());
    // Reached only when execv fails. _exit ends the child at once, so that it neither returns into
    // the test runner as a second copy nor runs the exit handlers.
    _exit(127);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  // The sum follows the shell's convention: a program killed by signal 9 gives 137. The files are
  // read only after waitpid, when the child has finished writing.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), ReadBytes(dir / "out"),
          ReadBytes(dir / "err")};
}

// The default output is tab-separated and starts with this row, so the tests join it to the
// expected rows and compare the whole text.
const std::string kOligoHeader = "name\tseq_iupac\trev\tmw\tmec\tlen\tgc\tgcgchecksum\tmelt\n";
const std::string kProbeHeader = "name\tlen_long\tgc_long\tgcgchecksum_long\tmelt_long\n";

// Compares the whole output byte for byte. Sequences come from the arguments or, without any, from
// standard input, where a line is a row unless FASTA headers join the lines into records.
TEST(VelornCalcOligo, RowsFromArgumentsLinesAndFasta) {
  struct Case {
    const char* name;
    std::string args;
    std::string input;
    std::string rows;
  };
  // Some figures can be checked by hand. In ACRT the C counts whole and the R, A or G, counts
  // half: 1.5 of 4 is 37.5 % GC. Its reverse complement is AYGT. In the sequence column G is
  // written as g, and a blank follows each full group of three letters. An empty line or record
  // still gives a row, with zeros and an empty melt.
  const Case cases[] = {
      {"arguments", "oligo acgt 'ac(ag)t'", "",
       "\tACg T\tACGT\t1235.81\t43200\t4\t50.0\t748\t-60.20\n"
       "\tACR T\tAYGT\t1227.81\t45050\t4\t37.5\t781\tnot determined\n"},
      {"lines, blanks and all", "oligo", "a c g t\n\nAGCTTGCATGCCTGCAGGTC\r\n",
       "\tACg T\tACGT\t1235.81\t43200\t4\t50.0\t748\t-60.20\n"
       "\t\t\t0.00\t0\t0\t0.0\t0\t\n"
       "\tAgC TTg CAT gCC TgC Agg "
       "TC\tGACCTGCAGGCATGCAAGCT\t6171.03\t204200\t20\t60.0\t5138\t68.84\n"},
      {"concentrations", "oligo --salt 100 --primer 500 AGCTTGCATGCCTGCAGGTC", "",
       "\tAgC TTg CAT gCC TgC Agg "
       "TC\tGACCTGCAGGCATGCAAGCT\t6171.03\t204200\t20\t60.0\t5138\t75.00\n"},
      {"decimal commas", "oligo --salt 100,0 --primer 500,0 AGCTTGCATGCCTGCAGGTC", "",
       "\tAgC TTg CAT gCC TgC Agg "
       "TC\tGACCTGCAGGCATGCAAGCT\t6171.03\t204200\t20\t60.0\t5138\t75.00\n"},
      {"range", "oligo --range AGCTTNNNNGCCTGCAGGTC ACGR", "",
       "\tAgC TTN NNN gCC TgC Agg TC\tGACCTGCAGGCNNNNAAGCT\t6171.02\t204200\t20\t60.0\t5307\t58.92 "
       "- 74.99\n"
       "\tACg R\tYCGT\t1252.82\t47950\t4\t62.5\t740\t-60.28 - -40.11\n"},
      {"fasta records joined over lines", "oligo",
       ">first primer\nAGCTTGCATG\nCCTGCAGGTC\n>empty\n>last\nGC",
       "first primer\tAgC TTg CAT gCC TgC Agg "
       "TC\tGACCTGCAGGCATGCAAGCT\t6171.03\t204200\t20\t60.0\t5138\t68.84\n"
       "empty\t\t\t0.00\t0\t0\t0.0\t0\t\n"
       "last\tgC\tGC\t618.40\t19000\t2\t100.0\t205\t-137.21\n"},
      {"8-bit bytes are no error", "oligo", "ac\xE9\xFFgt\n",
       "\tACg T\tACGT\t1235.81\t43200\t4\t50.0\t748\t-60.20\n"},
      {"a tab in a name keeps the columns", "oligo", ">left\tright\r\nacgt\n",
       "left right\tACg T\tACGT\t1235.81\t43200\t4\t50.0\t748\t-60.20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kOligoHeader + c.rows);
    EXPECT_EQ(r.err, "");
  }
}

TEST(VelornCalcOligo, CsvAndJson) {
  // The argument wins over standard input: the record there gives no row, and the row for acg has
  // an empty name.
  const Result csv = run("oligo --format csv acg", ">n,\"1\"\nACG\n");
  EXPECT_EQ(csv.out,
            "name,seq_iupac,rev,mw,mec,len,gc,gcgchecksum,melt\n"
            ",\"ACg \",CGT,931.61,34400,3,66.7,412,-87.68\n");
  // With no sequence argument the record is read. Its name holds a comma and quotes, so it is put
  // in quotes and its own quotes are doubled. "ACg " is quoted for the blank at its end.
  const Result fasta = run("oligo --format csv", ">n,\"1\"\nACG\n");
  // Cuts off the header row, which the comparison above has covered.
  EXPECT_EQ(fasta.out.substr(fasta.out.find('\n') + 1),
            "\"n,\"\"1\"\"\",\"ACg \",CGT,931.61,34400,3,66.7,412,-87.68\n");
  // The byte E9 is an é in Windows-1252 and has to come out as the UTF-8 pair C3 A9. The figures
  // stay strings, with the digits of the table.
  const Result json = run("oligo --format json", ">caf\xE9 \"x\"\nacgt\n");
  EXPECT_EQ(json.out,
            "[\n{\"name\":\"caf\xC3\xA9 \\\"x\\\"\",\"seq_iupac\":\"ACg T\",\"rev\":\"ACGT\","
            "\"mw\":\"1235.81\",\"mec\":\"43200\",\"len\":\"4\",\"gc\":\"50.0\","
            "\"gcgchecksum\":\"748\",\"melt\":\"-60.20\"}\n]\n");
  // No input still gives valid JSON, an empty array.
  EXPECT_EQ(run("oligo --format json", "").out, "[]\n");
}

// Unlike oligo, probe joins the lines of plain input into one sequence, so three lines of 20
// letters make one row of length 60. Only FASTA headers give several rows.
TEST(VelornCalcProbe, AsPastedIntoAFreshPage) {
  struct Case {
    const char* name;
    std::string args;
    std::string input;
    std::string rows;
  };
  // 20 times GGA is 60 letters, 40 of them G: 66.7 % GC.
  std::string gga;
  for (int i = 0; i < 20; ++i) gga += "GGA";
  std::string acgt;
  // 15 times ACGT is 60 letters at 50 % GC, the same sequence as the three lines of the second
  // case, so both expect 9106 and 81.88.
  for (int i = 0; i < 15; ++i) acgt += "ACGT";
  // The cases build on that 81.88: 50 % formamide takes off 30.00, an SSC of 2 adds 5.00, and both
  // together give 56.88. A salt of 0.39 must give the same as an SSC of 2. With --length and --gc
  // there is no sequence, so the checksum is blank and the GC is echoed as typed, 40 and not 40.0.
  const Case cases[] = {
      {"rounded GC chain", "probe", gga + "\n", "\t60\t66.7\t4351\t88.73\n"},
      {"lines of a file", "probe",
       "ACGTACGTACGTACGTACGT\r\nACGTACGTACGTACGTACGT\r\nACGTACGTACGTACGTACGT\r\n",
       "\t60\t50.0\t"
       "9106"
       "\t81.88\n"},
      {"formamide", "probe --formamide 50", acgt, "\t60\t50.0\t9106\t51.88\n"},
      {"decimal commas", "probe --formamide 50,0 --ssc 2,0", acgt, "\t60\t50.0\t9106\t56.88\n"},
      {"ssc", "probe --ssc 2", acgt, "\t60\t50.0\t9106\t86.88\n"},
      {"salt converted to SSC with 3 decimals", "probe --salt 0.39", acgt,
       "\t60\t50.0\t9106\t86.88\n"},
      {"length and GC only", "probe --length 300 --gc 40 --formamide 20", "",
       "\t300\t40\t\t72.45\n"},
      {"empty input", "probe", "", "\t0\t0.0\t0\t0.00\n"},
      // Typed values are echoed: a tab or line break in them is a blank.
      {"a tab and a line break typed into --length and --gc",
       "probe --length \"$(printf '30\\t2')\" --gc \"$(printf '5\\n0')\"", "",
       "\t30 2\t5 0\t\t0.00\n"},
      {"fasta", "probe", ">one\nACGT\nACGT\n>two\n",
       "one\t8\t50.0\t2644\t27.71\ntwo\t0\t0.0\t0\t0.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The printf in one case is run by the shell, which puts a real tab and a real line break into
    // the option values.
    const Result r = run(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kProbeHeader + c.rows);
  }
}

TEST(VelornCalcRevcomp, LinesReversedAndComplemented) {
  // The text is reversed as a whole: the last line comes first, and TTTG becomes CAAA. CR LF ends
  // come out as LF.
  EXPECT_EQ(run("revcomp", "AACG\r\nTTTG\r\n").out, "CAAA\nCGTT\n");
  // An N stays N, other characters that are no base become a question mark, and the empty line
  // keeps its place in the middle.
  EXPECT_EQ(run("revcomp", "ac\n\nN-x").out, "??N\n\nGT\n");
  EXPECT_EQ(run("revcomp", "").out, "");
  velorn::testing::TempDir dir;
  // The sequence comes from a file named as an argument here, and its u is complemented to A.
  std::ofstream(dir / "seq.txt", std::ios::binary) << "acgu\n";
  EXPECT_EQ(run("revcomp " + (dir / "seq.txt").string()).out, "ACGT\n");
}

// A refused run must leave standard output empty, without even a header row, so that a script
// reading it does not take a part for a result.
TEST(VelornCalc, BadInputGetsOneClearMessage) {
  struct Case {
    const char* name;
    std::string args;
    std::string message;
  };
  // The message is compared whole, line end included, so a second line or a different wording
  // fails the test.
  const Case cases[] = {
      {"salt zero", "oligo --salt 0 acgt", "velorn-calc: Bad salt concentration!\n"},
      {"salt empty", "oligo --salt '' acgt", "velorn-calc: Bad salt concentration!\n"},
      {"primer negative", "oligo --primer -5 acgt", "velorn-calc: Bad primer concentration!\n"},
      {"probe salt", "probe --salt 0 --length 5 --gc 50", "velorn-calc: Bad salt concentration!\n"},
      {"probe ssc", "probe --ssc -1 --length 5 --gc 50", "velorn-calc: Bad salt concentration!\n"},
      {"length without gc", "probe --length 5", "velorn-calc: --length and --gc go together\n"},
      {"missing file", "revcomp /nonexistent/x.seq",
       "velorn-calc: Cannot open file /nonexistent/x.seq: No such file or directory\n"},
      {"directory", "probe /", "velorn-calc: Cannot open file /: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  // Usage errors: an unknown option, no command, an unknown format and an unknown command. Their
  // wording is left open; they need a failing status and some message.
  for (const char* args : {"oligo --bogus", "", "oligo --format xml acgt", "frobnicate"}) {
    SCOPED_TRACE(args);
    const Result r = run(args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err, "");
  }
}

TEST(VelornCalc, AFullDiskIsAnErrorNotASilentCut) {
  // On Linux each write to /dev/full fails with "No space left on device", which stands for a full
  // disk without filling one.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string many;
  // 10000 lines of 21 bytes. oligo and revcomp write a line for each, while probe joins them into
  // a single short row, so long and short outputs are both tried.
  for (int i = 0; i < 10000; ++i) many += "ACGTACGTACGTACGTACGT\n";
  for (const char* args : {"oligo", "revcomp", "probe"}) {
    SCOPED_TRACE(args);
    const Result r = run(args, many, "/dev/full");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "velorn-calc: cannot write the output: No space left on device\n");
  }
}

// Past the file-size limit, a write fails with EFBIG and is reported; the
// signal the limit sends by default would end the program without a word.
TEST(VelornCalc, OutputPastTheFileSizeLimitIsAnErrorNotASignal) {
  velorn::testing::TempDir dir;
  // Lines for oligo and revcomp, records for probe: far more output than the limit.
  std::string many;
  // The header before each sequence gives probe 10000 rows as well; without it the output would be
  // one row and stay under the limit.
  for (int i = 0; i < 10000; ++i) many += ">r\nACGTACGTACGTACGTACGT\n";
  std::ofstream(dir / "in", std::ios::binary) << many;
  for (const char* command : {"oligo", "revcomp", "probe"}) {
    SCOPED_TRACE(command);
    // 4096 bytes for any file the program writes. The message on standard error falls under the
    // same limit but is far shorter.
    const Result r = runDirect({command}, (dir / "in").string(), {.fileSize = 4096});
    EXPECT_EQ(r.status, 1) << "128 + " << SIGXFSZ << " is the signal";
    EXPECT_EQ(r.err, "velorn-calc: cannot write the output: File too large\n");
    // What was written before the failure may stay in the file, but not more than the limit.
    EXPECT_LE(r.out.size(), 4096u);
  }
}

TEST(VelornCalc, AnInputThatCannotBeReadGivesItsErrorAlone) {
  // A directory as standard input: no header row before the message.
  for (const char* command : {"oligo", "probe", "revcomp"}) {
    SCOPED_TRACE(command);
    // runDirect opens the path itself, and a directory can be opened for reading; it is the first
    // read that fails. That puts the error after the program's start, where a header could already
    // have been written.
    const Result r = runDirect({command}, "/");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velorn-calc: read error: Is a directory\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(VelornCalc, RunningOutOfMemorySaysSo) {
#ifdef VELORN_TEST_SANITIZER_SHADOW
  // Such a runtime reserves far more address space for its shadow memory than the limit below
  // allows.
  GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
#endif
  // /dev/zero is one line without end: a command that needs the whole line
  // grows until memory ends. (probe streams, so it would read for ever.)
  const std::vector<std::vector<std::string>> commands = {{"oligo", "--threads", "1"},
                                                          {"oligo", "--threads", "8"},
                                                          {"tm", "--threads", "8"},
                                                          {"revcomp"}};
  for (const std::vector<std::string>& args : commands) {
    // The third argument is the thread count; revcomp has none, hence the test of the size.
    SCOPED_TRACE(args.front() + " " + (args.size() > 2 ? args[2] : ""));
    // 256 shifted by 20 is 268435456 bytes, or 256 MB. The program has to end with status 1 and
    // its own message, not by a signal, with one thread as with eight.
    const Result r = runDirect(args, "/dev/zero", {.addressSpace = 256u << 20});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velorn-calc: Not enough memory\n");
  }
}

// Classic Mac text and a spreadsheet's "Mac" CSV end lines with a CR alone:
// each line is a row, as with LF or CR LF, and errors name the right line.
TEST(VelornCalc, ACarriageReturnAloneEndsALine) {
  // Three different sequences, so that rows in the wrong order or joined together change the
  // output.
  const std::string a = "AGCTTGCATGCCTGCAGGTC", b = "GATCACAGTCTACACTGCGA",
                    c = "TTGACCGGTAACCGGTTAAC";
  struct Case {
    const char* command;
    std::string lf;  // the same input with LF line ends
    std::string cr;
  };
  // Both texts of a case hold the same lines. They cover an empty line, a last line without an
  // end, CR LF mixed with CR, pairs split by a tab, and FASTA records of more than one line.
  const Case cases[] = {
      {"oligo", a + "\n" + b + "\n" + c + "\n", a + "\r" + b + "\r" + c + "\r"},
      {"tm", a + "\n" + b + "\n" + c, a + "\r" + b + "\r" + c},
      {"hairpin", a + "\n" + b + "\n\n" + c + "\n", a + "\r" + b + "\r\r" + c + "\r"},
      {"check", a + "\n" + b + "\n" + c + "\n", a + "\r\n" + b + "\r" + c + "\r"},
      {"dimer", a + "\t" + b + "\n" + b + "\t" + c + "\n",
       a + "\t" + b + "\r" + b + "\t" + c + "\r"},
      {"tm", ">x\n" + a + "\n" + b + "\n>y\n" + c + "\n",
       ">x\r" + a + "\r" + b + "\r>y\r" + c + "\r"},
  };
  for (const Case& k : cases) {
    // One thread and several, as the ends of lines must be found alike however the work is
    // divided.
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(k.command) + " on " + threads + " threads");
      const std::string args = std::string(k.command) + " --threads " + threads;
      const Result lf = run(args, k.lf);
      const Result cr = run(args, k.cr);
      EXPECT_EQ(lf.status, 0) << lf.err;
      EXPECT_EQ(cr.status, 0) << cr.err;
      EXPECT_EQ(cr.out, lf.out);
      // Equal outputs could still both be empty. A header and two rows, the least a case here
      // gives, make three line ends.
      EXPECT_GE(std::count(cr.out.begin(), cr.out.end(), '\n'), 3);
    }
  }
  const Result bad = run("tm", a + "\r" + b + "\rACGTX\r" + c + "\r");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "velorn-calc: line 3: 'X' at position 5 is not a base (A, C, G, T, U or an IUPAC "
            "ambiguity letter)\n");
}

// Under a limit on threads (systemd's TasksMax, a container's pids.max) or
// on address space (a batch system's h_vmem), the default thread count
// writes what one thread writes: fewer threads, or the calling thread alone.
TEST(VelornCalc, UnderTheMachinesLimitsTheDefaultWritesWhatOneThreadWrites) {
  velorn::testing::TempDir dir;
  std::string lines, primers;
  // 60 letters, changed by one place in each round of the loop below.
  std::string s = "AGCTTGCATGCCTGCAGGTCAGCTTGCATGCCTGCAGGTCAGCTTGCATGCCTGCAGGTC";
  for (int i = 0; i < 40000; ++i) {
    // Steps of 7 through 60 places reach each place once in 60 rounds, as 7 and 60 have no common
    // factor. Round 0 puts an A at place 0, round 1 a C at 7, round 2 a G at 14.
    s[static_cast<std::size_t>(i * 7) % s.size()] = "ACGT"[i % 4];
    // Lengths run from 18 to 24, so the rows differ in length as well as in letters.
    lines += s.substr(0, 18 + i % 7) + "\n";
    // The first 200 states of the sequence, at their full 60 letters, for check and hairpin.
    if (i < 200) primers += s + "\n";
  }
  velorn::testing::WriteBytes(dir / "lines", lines);
  velorn::testing::WriteBytes(dir / "primers", primers);
  struct Case {
    const char* command;
    std::string input;
  };
  const Case cases[] = {
      {"oligo", "lines"}, {"tm", "lines"}, {"check", "primers"}, {"hairpin", "primers"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string input = (dir / c.input).string();
    // The reference: one thread and no limits. The limited runs below are compared with this
    // output.
    const Result one = runDirect({c.command, "--threads", "1"}, input);
    // Stops the test here, since comparing with a failed reference would say nothing.
    ASSERT_EQ(one.status, 0) << one.err;
    {
      SCOPED_TRACE("one process: no thread can be started");
      // On Linux the limit counts threads too, and the program itself uses up the one allowed. The
      // eight threads asked for cannot start, so the calling thread has to do all the work.
      const Result limited = runDirect({c.command, "--threads", "8"}, input, {.processes = 1});
      // 125 is runDirect's own status from before the program starts, so it says nothing about
      // velorn-calc.
      ASSERT_NE(limited.status, 125) << "cannot set the limit";
      EXPECT_EQ(limited.status, 0) << limited.err;
      EXPECT_EQ(limited.err, "");
      // Compared inside EXPECT_TRUE so that a failure does not print two very long outputs.
      EXPECT_TRUE(limited.out == one.out);
    }
#ifndef VELORN_TEST_SANITIZER_SHADOW
    // Shifted by 20 below, these are bytes: 32 becomes 33554432.
    for (const rlim_t megabytes : {32, 64, 128, 256}) {
      SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
      const Limits limits{.addressSpace = megabytes << 20};
      // Shows whether the limit leaves room for the work at all. If one thread manages, the
      // default and 64 threads must manage too.
      const Result alone = runDirect({c.command, "--threads", "1"}, input, limits);
      if (alone.status != 0) continue;  // too little even for one thread
      for (const std::vector<std::string>& args :
           std::vector<std::vector<std::string>>{{c.command}, {c.command, "--threads", "64"}}) {
        const Result many = runDirect(args, input, limits);
        EXPECT_EQ(many.status, 0) << many.err;
        EXPECT_EQ(many.err, "");
        EXPECT_TRUE(many.out == one.out);
      }
    }
#endif
  }
}

// Every condition has a range, stated in --help; a value outside it, or not a
// decimal number, is refused with one message naming the option.
TEST(VelornCalcConditions, AbsurdValuesAreRefusedByName) {
  struct Case {
    const char* option;
    const char* value;
  };
  // Besides values out of range there are texts that a lenient reader would take: an empty one,
  // hexadecimal, inf and nan, a leading blank, and a number with its unit. The inner quotes are
  // for the shell, which passes on '' as an empty argument.
  const Case cases[] = {
      {"--dna", "1e308"},       {"--temp", "1e308"},   {"--dmso-factor", "1e308"},
      {"--formamide", "1e308"}, {"--dna", "1e-320"},   {"--mv", "''"},
      {"--mv", "0x10"},         {"--dv", "inf"},       {"--dntp", "nan"},
      {"--dmso", "101"},        {"--temp", "-300"},    {"--temp", "150"},
      {"--mv", "1e999"},        {"--dna", "0.0001"},   {"--dna", "' 50'"},
      {"--mv", "50mM"},         {"--formamide", "30"}, {"--dmso-factor", "-1"},
  };
  for (const char* command : {"tm", "hairpin", "check", "dimer"}) {
    for (const Case& c : cases) {
      // Two sequences, since dimer needs a pair; the other commands take them as two inputs.
      const std::string args =
          std::string(command) + " " + c.option + " " + c.value + " ACGTACGTAC ACGTACGTAC";
      SCOPED_TRACE(args);
      const Result r = run(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      // rfind from position 0 looks only at the start, so this asks whether the message begins
      // with the option's name.
      EXPECT_EQ(r.err.rfind(std::string("velorn-calc: ") + c.option + ": ", 0), 0u) << r.err;
      // One line end means one message, even though two sequences were given.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  const Result help = run("tm --help");
  // The help must state the same ranges the program enforces; the first entry also holds the
  // default of 50 for --mv.
  for (const char* range :
       {"--mv FLOAT=50 ", "0 to 5000 mM", "0 to 1000 mM", "0.001 to 1000000 nM", "0 to 100 %",
        "0 to 2 degrees C", "0 to 25 mol/l", "0 to 100 degrees C"}) {
    EXPECT_NE(help.out.find(range), std::string::npos) << range << " in\n" << help.out;
  }
}

// At the ends of every range no figure is INF, NaN or below absolute zero:
// a row that would print one stops the run with one message instead.
TEST(VelornCalcConditions, NoFigureIsInfiniteOrBelowAbsoluteZero) {
  // From the shortest duplex of two bases, over GCGCGC, which is its own reverse complement, to a
  // longer mixed sequence.
  const char* sequences = "AC GCGCGC ACGTACGTACGTAGCTAGCTAGCTAGCA";
  // Each set takes one or more conditions to an end of their range, alone or together, such as the
  // least salt with the hottest temperature and the least DNA.
  const std::vector<std::string> conditions = {"--mv 5000 --dv 1000 --dntp 0",
                                               "--mv 0 --dv 0.001 --dntp 0",
                                               "--mv 0.001 --dv 0 --dntp 0",
                                               "--dna 0.001",
                                               "--dna 1000000",
                                               "--dmso 100 --dmso-factor 2 --formamide 25",
                                               "--temp 0",
                                               "--temp 100 --dna 0.001 --mv 0.001 --dv 0",
                                               "--dmso 100 --dmso-factor 2 --temp 100"};
  for (const char* command : {"tm", "tm --salt-correction schildkraut", "tm --table breslauer",
                              "tm --salt-correction owczarzy", "hairpin", "check"}) {
    for (const std::string& solution : conditions) {
      const std::string args = std::string(command) + " " + solution + " " + sequences;
      SCOPED_TRACE(args);
      const Result r = run(args);
      // Refusing is allowed, but only with status 1 and a single message that blames the
      // conditions.
      if (r.status != 0) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("under these conditions"), std::string::npos) << r.err;
        continue;
      }
      std::istringstream lines(r.out);
      std::string line;
      std::getline(lines, line);
      // The column names of the first row, used below to tell figures from text by their position.
      std::vector<std::string> header;
      std::istringstream names(line);
      for (std::string field; std::getline(names, field, '\t');) header.push_back(field);
      while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        for (std::size_t i = 0; std::getline(fields, field, '\t'); ++i) {
          // Names, sequences and structures are text, and an empty field means no figure was
          // given. The rest has to be a number.
          if (i >= header.size() || header[i] == "name" || header[i] == "seq" ||
              header[i] == "structure" || field.empty()) {
            continue;
          }
          char* end = nullptr;
          const double value = std::strtod(field.c_str(), &end);
          // strtod also accepts "inf" and "nan", so reading the whole field is not enough and the
          // value must be finite as well.
          EXPECT_TRUE(*end == '\0' && std::isfinite(value)) << header[i] << " " << field;
          if (header[i] == "tm") {
            // Absolute zero in degrees C. Only the tm column is held to it, as energies may lie
            // anywhere below 0.
            EXPECT_GE(value, -273.15) << header[i];
          }
        }
      }
    }
  }
}

// One parser of --format for every command: any case, the same names.
TEST(VelornCalc, EveryCommandReadsTheFormatAlike) {
  // Each command line brings its own sequences or figures, so standard input can stay empty.
  const char* commands[] = {"oligo ACGTACGT",   "probe --length 30 --gc 50", "tm ACGTACGT",
                            "hairpin ACGTACGT", "dimer ACGTACGT ACGTACGT",   "check ACGTACGT"};
  for (const char* command : commands) {
    for (const char* format : {"json", "csv", "tsv"}) {
      std::string upper = format, mixed = format;
      // toupper is undefined for negative values, hence the detour over unsigned char.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Only the first letter is raised, giving "Json", "Csv" and "Tsv" beside the all-capital
      // forms.
      mixed[0] = upper[0];
      const std::string base = std::string(command) + " --format ";
      SCOPED_TRACE(base + format);
      // The lower-case run is the reference; the other spellings must give the same bytes, not
      // merely succeed.
      const Result lower = run(base + format);
      EXPECT_EQ(lower.status, 0) << lower.err;
      for (const std::string& typed : {upper, mixed}) {
        const Result other = run(base + typed);
        EXPECT_EQ(other.status, 0) << other.err;
        EXPECT_EQ(other.out, lower.out);
      }
    }
    const Result bad = run(std::string(command) + " --format xml");
    EXPECT_NE(bad.status, 0);
    // The message quotes the value as typed and lists the accepted names, in the same words for
    // each command.
    EXPECT_NE(bad.err.find("'xml' is not tsv, csv or json"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
  }
}

// CSV: a name or sequence a spreadsheet would run as a formula is written
// behind an apostrophe, as the Primer check export writes it; a negative
// figure stays a number.
TEST(VelornCalc, CsvGuardsTypedFormulasAndNotNegativeFigures) {
  // The names start with =, @ and -, and each gets an apostrophe. The melts -188.30 and "-60.28 -
  // -40.11" also start with a minus but are figures and stay bare. In the last name the apostrophe
  // goes inside the quotes that the comma calls for.
  const Result oligo =
      run("oligo --format csv --range", ">=1+2\nAC\n>@SUM(A1)\nACGR\n>-x, y\nAC\n");
  EXPECT_EQ(oligo.out,
            "name,seq_iupac,rev,mw,mec,len,gc,gcgchecksum,melt\n"
            "'=1+2,AC,GT,602.40,22700,2,50.0,199,-188.30\n"
            "'@SUM(A1),ACg R,YCGT,1252.82,47950,4,62.5,740,-60.28 - -40.11\n"
            "\"'-x, y\",AC,GT,602.40,22700,2,50.0,199,-188.30\n");
  // The name comes through standard input, so its quotes and bar never reach the shell. It has no
  // comma or double quote and is written unquoted behind its apostrophe.
  const Result tm = run("tm --format csv", ">+cmd|' /C calc'!A0\nACGTACGT\n");
  EXPECT_EQ(
      tm.out,
      "name,seq,len,tm,dh,ds,dg,tm_min,tm_max\n'+cmd|' /C calc'!A0,ACGTACGT,8,18.87,-57.40,-163.16,"
      "-6.80,18.87,18.87\n");
  const Result dimer = run("dimer --format csv", ">-d\nACGTACGT\tACGTACGT\n");
  // 22 characters are the name and the two sequences with their commas; the figures after them are
  // not looked at.
  EXPECT_EQ(dimer.out.substr(dimer.out.find('\n') + 1, 22), "'-d,ACGTACGT,ACGTACGT,");
}

TEST(VelornCalc, HelpAndVersion) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("oligo"), std::string::npos);
  EXPECT_NE(help.out.find("revcomp"), std::string::npos);
  const Result version = run("--version");
  EXPECT_EQ(version.status, 0);
  // Only the start is compared, so the test holds for any version number.
  EXPECT_EQ(version.out.rfind("velorn-calc ", 0), 0u);
}

// Nothing but sequences after the command's name: every option at its
// default, as the parser leaves it. "--" sends the same arguments through the
// parser: the rows, messages and status must be the same.
TEST(VelornCalc, SequencesAloneGiveWhatTheParserGives) {
  struct Case {
    const char* command;
    const char* sequences;
    std::string input;
  };
  // Good and bad input side by side: ambiguity letters, an X that is no base, a single letter,
  // FASTA records, empty lines. Cases without sequences read standard input instead.
  const Case cases[] = {
      {"tm", "AGCTTGCATGCCTGCAGGTC acgtacgt", ""},
      {"tm", "ACGTRYACGT", ""},
      {"tm", "ACGTXACGT", ""},
      {"tm", "A", ""},
      {"tm", "", "AGCTTGCATGCC\n>x\nACGT\n"},
      {"tm", "", ">p1\nAGCTTGCATG\nCCTGCAGGTC\n>p2\nACGTACGT\n"},
      {"hairpin", "GCTTTTGCGCGTGGAGACGA CCGCGTGTGGAGGGGTACGCGGTAA", ""},
      {"hairpin", "", "GCTTTTGCGCGTGGAGACGA\nACGTN\n"},
      {"check", "GCTTTTGCGCGTGGAGACGA ACGTNACGTACGT", ""},
      {"check", "", "AGCTTGCATGCCTGCAGGTC\n"},
      {"oligo", "AGCTTGCATGCCTGCAGGTC 'acg (tgc) nnA' G", ""},
      {"oligo", "", "ACGT\nacgu\n\nNNNN\n"},
      {"oligo", "", ">a b\nACGTACGT\nGG\n"},
  };
  for (const Case& c : cases) {
    // The blank belongs to the tail, so a case without sequences runs the bare command name, or
    // the name and "--" alone.
    const std::string tail = std::string(c.sequences).empty() ? "" : std::string(" ") + c.sequences;
    const Result alone = run(c.command + tail, c.input);
    // For the first case this is "tm -- AGCTTGCATGCCTGCAGGTC acgtacgt" against the same line
    // without the dashes.
    const Result parsed = run(std::string(c.command) + " --" + tail, c.input);
    SCOPED_TRACE(std::string(c.command) + tail);
    EXPECT_EQ(alone.status, parsed.status);
    EXPECT_EQ(alone.out, parsed.out);
    EXPECT_EQ(alone.err, parsed.err);
    // Two silent runs would be equal as well, so at least one of the streams must hold something.
    EXPECT_FALSE(alone.out.empty() && alone.err.empty());
  }
}

}  // namespace
