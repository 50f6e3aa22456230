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

void PrepareScan(Context& context);
// A scanned candidate's figures and checks from the running sums (the same
// checks as Evaluate); `longestRun` measured by the scan.
Reject EvaluateInScan(const Context& context, Oligo& oligo, int longestRun);
// The Tm of a candidate from the running sums (thermo::DuplexTm's formula).
double WindowTm(const Context& context, const Oligo& oligo);

// Fills the oligo's sequence and figures from its kind, start and length and
// checks it in primer3's order; the penalty is set when it passes.
Reject Evaluate(const Context& context, Oligo& oligo, bool checkPlace = true);
// The oligo's bases 5'->3', upper case (a view into the context).
std::string_view OligoBases(const Context& context, const Oligo& oligo);
// Oligo::sequence in the template's case (only returned oligos need it).
void FillSequence(const Context& context, Oligo& oligo);
TmConstants MakeTmConstants(const Settings& settings, const thermo::Conditions& conditions);
// The secondary-structure checks and penalty terms of an oligo that passed
// Evaluate with context.lazy set (nothing to do when already complete).
Reject Complete(const Context& context, Oligo& oligo);
Reject Structures(const Context& context, Oligo& oligo, bool all);
inline constexpr unsigned char kAnyDone = 1, kEndDone = 2, kHairpinDone = 4, kMisprimingDone = 8;
inline constexpr unsigned char kAllDone = kAnyDone | kEndDone | kHairpinDone | kMisprimingDone;

// Template mispriming (mispriming.cpp). Whether the record asks for it at
// all: the thermodynamic template alignment with a limit or a weight.
bool MisprimingWanted(const Settings& settings);
bool PairMisprimingWanted(const Settings& settings);
// The oligo's second-site figures (a primer's only; marks it done), then its
// limit and penalty term, when wanted now (`all`, or its weight is not 0).
Reject CheckMispriming(const Context& context, Oligo& oligo, bool all);
// Both primers at second sites on one strand each, the higher of the two
// ways round (the oligos' figures must be computed).
double PairMispriming(const Oligo& left, const Oligo& right);

// Every candidate of `kind` the task allows, counted into `counts`; returns
// the acceptable ones sorted by penalty (ties keep the scan order).
std::vector<Oligo> ScanOligos(const Context& context, OligoKind kind, OligoCounts& counts);

// Tm-based penalty term shared by oligos and pairs: how far `value` (a
// structure's Tm) comes to `tm` - 5.
double StructureTerm(double weight, double value, double tm);

// A penalty for ordering: sums of the same terms in another order differ in
// the last bits, where primer3's come out equal; penalties that agree to
// 1e-9 count as a tie.
inline long long PenaltyKey(double penalty) {
  return std::llround(penalty * 1e9);
}

// Picks up to numReturn pairs from the sorted lists.
void PickPairs(const Context& context, std::vector<Oligo>& lefts, std::vector<Oligo>& rights,
               std::vector<Oligo>& internals, Result& result);

std::string ReverseComplementKeepCase(std::string_view bases);

}  // namespace velorn::design::detail
