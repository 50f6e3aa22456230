#pragma once

// Shared by the design's own files only (not a public header).

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/design.h"

namespace velorn::design::detail {

// Why a candidate fails, in the order primer3 checks (the first failure is
// the one counted).
enum class Reject {
  none,
  excluded,
  ns,
  gc,
  gcClamp,
  endGc,
  polyX,
  lowTm,
  highTm,
  endStability,
  selfAny,
  selfEnd,
  hairpin,
  mispriming,
};

// A failure that every longer candidate with the same 3' end shares, so the
// scan stops lengthening there (primer3's counts rely on it).
bool StopsLengthening(Reject reason);

void Count(OligoCounts& counts, Reject reason);

// What the Tm of every candidate of one kind shares: the salt entropy by
// length and the strand-concentration terms (thermo::DuplexTm's figures).
struct TmConstants {
  bool fast = false;                 // SantaLucia table and salt correction
  bool additives = true;             // DMSO or formamide shift the Tm
  std::vector<double> saltEntropy;   // by length, cal/(K mol)
  double gas = 0, gasSymmetric = 0;  // R ln(C/4), R ln C
};

// The template once upper-cased, and the record's places.
struct Context {
  const Settings& settings;
  const Request& request;
  std::string upper;                    // the template, upper case
  int regionStart = 0, regionEnd = -1;  // included region, inclusive
  int minProduct = 0, maxProduct = 0;
  // The secondary structures wait until the pair search reaches a primer (as
  // primer3 does when no penalty weight needs them), so most candidates never
  // get them.
  bool lazy = false;
  std::string reverse;  // the template's reverse complement (right primers read from it)
  TmConstants primerTm, internalTm;
  // Running sums over the template for the scan (PrepareScan).
  std::vector<int> gcPrefix, nPrefix;        // G+C and N before each index
  std::vector<int> runForward, runBackward;  // run of one base from / up to each index
  std::vector<long long> stackDh, stackDs;   // SantaLucia stacks before each index, tenths
};

inline constexpr unsigned char kAnyDone = 1, kEndDone = 2, kHairpinDone = 4, kMisprimingDone = 8;
inline constexpr unsigned char kAllDone = kAnyDone | kEndDone | kHairpinDone | kMisprimingDone;

// A candidate oligo as the scan and the pair search keep it: an Oligo
// without its sequence (only returned oligos get one), so the lists of a
// long template stay small.
struct Candidate {
  OligoKind kind = OligoKind::left;
  int start = 0, length = 0, ns = 0;
  bool complete = true;           // false: some structures are not computed yet
  unsigned char done = kAllDone;  // which structures are computed (kAnyDone...)
  double gc = 0, tm = 0, endStability = 0, penalty = 0;
  double selfAny = 0, selfEnd = 0, hairpin = 0;
  double templateMispriming = -1;
  double misprimingSite = 0, misprimingOther = 0;  // Oligo's parts of templateMispriming
};
Candidate ToCandidate(const Oligo& oligo);
// The oligo of a candidate, its sequence not yet filled (FillSequence).
Oligo ToOligo(const Candidate& candidate);

// The candidate lists of one design. They belong to the thread and are
// reused by its next design, so that a run of records does not allocate and
// fault in fresh pages for every list; a lease empties them and lets go of
// the memory of a very long template when the design ends.
struct CandidateLists {
  std::vector<Candidate> left, right, internal;
};
class ListsLease {
 public:
  ListsLease();
  ~ListsLease();
  ListsLease(const ListsLease&) = delete;
  ListsLease& operator=(const ListsLease&) = delete;
  CandidateLists& lists() { return lists_; }

 private:
  CandidateLists& lists_;
};

void PrepareScan(Context& context);
// The Tm of a candidate from the running sums (thermo::DuplexTm's formula).
double WindowTm(const Context& context, const Oligo& oligo);
double WindowTm(const Context& context, OligoKind kind, int start, int length);

// Fills the oligo's sequence and figures from its kind, start and length and
// checks it in primer3's order; the penalty is set when it passes.
Reject Evaluate(const Context& context, Oligo& oligo, bool checkPlace = true);
// The oligo's bases 5'->3', upper case (a view into the context).
std::string_view OligoBases(const Context& context, const Oligo& oligo);
std::string_view OligoBases(const Context& context, const Candidate& candidate);
// Oligo::sequence in the template's case (only returned oligos need it).
void FillSequence(const Context& context, Oligo& oligo);
TmConstants MakeTmConstants(const Settings& settings, const thermo::Conditions& conditions);
// The secondary-structure checks and penalty terms of an oligo that passed
// Evaluate with context.lazy set (nothing to do when already complete).
Reject Complete(const Context& context, Oligo& oligo);
Reject Complete(const Context& context, Candidate& candidate);
Reject Structures(const Context& context, Oligo& oligo, bool all);
Reject Structures(const Context& context, Candidate& candidate, bool all);

// Template mispriming (mispriming.cpp). Whether the record asks for it at
// all: the thermodynamic template alignment with a limit or a weight.
bool MisprimingWanted(const Settings& settings);
bool PairMisprimingWanted(const Settings& settings);
// The oligo's second-site figures (a primer's only; marks it done), then its
// limit and penalty term, when wanted now (`all`, or its weight is not 0).
Reject CheckMispriming(const Context& context, Oligo& oligo, bool all);
Reject CheckMispriming(const Context& context, Candidate& candidate, bool all);
// Both primers at second sites on one strand each, the higher of the two
// ways round (the oligos' figures must be computed).
double PairMispriming(const Oligo& left, const Oligo& right);
double PairMispriming(const Candidate& left, const Candidate& right);

// Every candidate of `kind` the task allows, counted into `counts`; `out`
// gets the acceptable ones sorted by penalty (ties: primer3's order).
void ScanOligos(const Context& context, OligoKind kind, OligoCounts& counts,
                std::vector<Candidate>& out);

// Tm-based penalty term shared by oligos and pairs: how far `value` (a
// structure's Tm) comes to `tm` - 5.
double StructureTerm(double weight, double value, double tm);

// A penalty for ordering: sums of the same terms in another order differ in
// the last bits, where primer3's come out equal; penalties that agree to
// 1e-9 count as a tie.
inline long long PenaltyKey(double penalty) {
  // std::llround without the library call: the truncation is exact below
  // 2^53, so is the remainder, and halves round away from zero.
  const double v = penalty * 1e9;
  if (!(std::fabs(v) < 4e15)) return std::llround(v);
  long long t = static_cast<long long>(v);
  const double rest = v - static_cast<double>(t);
  if (rest >= 0.5) ++t;
  if (rest <= -0.5) --t;
  return t;
}

// How many left primers the pair search takes one by one under a right
// primer before it jumps between those within reach (0: its own choice).
// Tests set it to hold the jump to the plain loop's visits and counts.
extern thread_local int tLinearLefts;

// When set, every scan takes the general loop (ScanOligos' common-case loop
// for left and right primers is not used). Tests hold the two to each other.
extern thread_local bool tGeneralScan;

// Picks up to numReturn pairs from the sorted lists.
void PickPairs(const Context& context, std::vector<Candidate>& lefts,
               std::vector<Candidate>& rights, std::vector<Candidate>& internals, Result& result);

std::string ReverseComplementKeepCase(std::string_view bases);

}  // namespace velorn::design::detail
