#pragma once

// Primer design on a template: candidates, filters, penalties, pairs and the
// counts that explain them, as primer3 (release 2.6.1, its manual) describes
// them. Files: design.h (this: the settings, the task, the result),
// oligos.cpp (candidate scan, filters, oligo penalty), pairs.cpp (the pair
// search), mispriming.cpp (second sites on the template), design.cpp (tasks and explain strings),
// end_stability.cpp (the 3' pentamer stability). Thermodynamics come from core/thermo only.

#include <string>
#include <vector>

#include "core/thermo/conditions.h"

namespace velorn::design {

enum class Task { generic, checkPrimers, pickPrimerList };

// What an oligo of one kind (PCR primer or internal oligo) must be, and the
// weights of its penalty. Units as primer3's tags: sizes in bases, Tm in
// degrees C, GC in percent, concentrations as core/thermo's Conditions.
struct OligoSettings {
  int minSize = 18, optSize = 20, maxSize = 27;
  double minTm = 57, optTm = 60, maxTm = 63;
  double minGc = 20, optGc = 50, maxGc = 80;
  int maxPolyX = 5;
  int maxNs = 0;
  double maxSelfAnyTh = 47, maxSelfEndTh = 47, maxHairpinTh = 47;
  thermo::Conditions conditions;  // primer3: 50 mM, 1.5 mM Mg, 0.6 mM dNTP, 50 nM
  struct Weights {
    double tmGt = 1, tmLt = 1, sizeGt = 1, sizeLt = 1, gcGt = 0, gcLt = 0;
    double selfAnyTh = 0, selfEndTh = 0, hairpinTh = 0, templateMisprimingTh = 0;
    double endStability = 0, numNs = 0;
  } weights;
};

struct Interval {
  int start = 0;   // 0-based, in the template
  int length = 0;  // bases
};

struct SizeRange {
  int min = 100, max = 300;
};

// Every setting of a design (primer3's PRIMER_* tags); defaults are
// primer3 2.6.1's.
struct Settings {
  Task task = Task::generic;
  bool pickLeft = true, pickRight = true, pickInternal = false;
  int numReturn = 5;
  std::vector<SizeRange> productSizes = {SizeRange{}};
  int productOptSize = 0;
  double productMinTm = -1000000.0, productOptTm = 0, productMaxTm = 1000000.0;
  OligoSettings primer;
  // Internal oligos: primer3's defaults have no Mg2+ and no dNTP.
  OligoSettings internal = [] {
    OligoSettings o;
    o.conditions.divalent = 0;
    o.conditions.dntp = 0;
    return o;
  }();
  int gcClamp = 0;
  int maxEndGc = 5;
  double maxEndStability = 100;  // kcal/mol
  double pairMaxDiffTm = 100;
  double pairMaxComplAnyTh = 47, pairMaxComplEndTh = 47;
  thermo::NnTable tmTable = thermo::NnTable::santalucia1998;
  thermo::SaltCorrection saltCorrection = thermo::SaltCorrection::santalucia;
  bool templateAlignment = false;       // PRIMER_THERMODYNAMIC_TEMPLATE_ALIGNMENT
  double maxTemplateMisprimingTh = -1;  // negative: not checked
  double pairMaxTemplateMisprimingTh = -1;
  double outsidePenalty = 0;  // per base from the 3' end to the single target
  double insidePenalty = -1;  // per base of overlap with the single target (-1: not allowed)
  struct PairWeights {
    double primerPenalty = 1, internalPenalty = 0, diffTm = 0;
    double complAnyTh = 0, complEndTh = 0, templateMisprimingTh = 0;
    double productSizeLt = 0, productSizeGt = 0, productTmLt = 0, productTmGt = 0;
    double positionPenalty = 1;
  } pairWeights;
  // The Result's counts as primer3 reports them. Without, the internal
  // oligos' structure counts may come out lower: a pair's internal oligo is
  // then found with fewer of them checked (the same oligo).
  bool explain = false;
  int firstBaseIndex = 0;
  bool liberalBase = false;
};

// One record's sequence and the places on it (primer3's SEQUENCE_* tags),
// positions already 0-based.
struct Request {
  std::string id;
  std::string templ;  // as given (case kept for the output)
  std::vector<Interval> targets;
  std::vector<Interval> excluded;
  std::vector<Interval> internalExcluded;
  bool hasIncluded = false;
  Interval included;
  std::string leftPrimer, rightPrimer, internalOligo;  // given oligos, 5'->3'
};

enum class OligoKind { left, right, internal };

struct Oligo {
  OligoKind kind = OligoKind::left;
  int start = 0;  // lowest template index covered
  int length = 0;
  std::string sequence;  // 5'->3' of the oligo (right: reverse complement), template's case
  double tm = 0, gc = 0;
  double selfAny = 0, selfEnd = 0, hairpin = 0;  // Tm of the structure, 0 when below 0
  double endStability = 0;                       // kcal/mol, positive
  double templateMispriming = -1;                // Tm at a second site; -1: not computed
  // Its two parts (Tm, 0 when none): elsewhere on the strand the oligo binds
  // at its own site, and anywhere on the other strand (pairs add them up).
  double misprimingSite = 0, misprimingOther = 0;
  int ns = 0;
  double penalty = 0;
  bool complete = true;     // false: some structures are not computed yet (design internal)
  unsigned char done = 15;  // which structures are computed (design internal)
  // primer3's position: start for left and internal, the 5' end for right.
  int position() const { return kind == OligoKind::right ? start + length - 1 : start; }
};

struct Pair {
  int left = -1, right = -1, internal = -1;  // indices into Result's lists
  double penalty = 0;
  double complAny = 0, complEnd = 0;
  int productSize = 0;
  double productTm = 0;
  double templateMispriming = -1;  // both primers at second sites; -1: not computed
};

// The counts primer3 reports in its *_EXPLAIN tags. Categories are exclusive
// except `considered`.
struct OligoCounts {
  int considered = 0, ns = 0, target = 0, excluded = 0, gc = 0, gcClamp = 0, endGc = 0;
  int lowTm = 0, highTm = 0, selfAny = 0, selfEnd = 0, hairpin = 0, polyX = 0;
  int endStability = 0, mispriming = 0, notInTemplate = 0, ok = 0;
};
struct PairCounts {
  int considered = 0, productSize = 0, diffTm = 0, complAny = 0, complEnd = 0, mispriming = 0;
  int noInternal = 0, productTm = 0, ok = 0;
};

struct Result {
  std::vector<std::string> errors;           // PRIMER_ERROR parts, joined by "; "
  std::vector<std::string> warnings;         // PRIMER_WARNING parts
  std::vector<Oligo> left, right, internal;  // returned oligos (pairs point into them)
  std::vector<Pair> pairs;
  bool pairsWanted = false;  // a pair search ran (PRIMER_PAIR_* output)
  OligoCounts leftCounts, rightCounts, internalCounts;
  PairCounts pairCounts;
};

// Designs primers for `request`. Never throws for bad input: the problems go
// to Result::errors in primer3's words. Time grows with the template length
// times the number of primer sizes (every candidate gets a Tm, and those that
// pass the cheap filters a hairpin and two self-dimers).
Result Design(const Settings& settings, const Request& request);

// "considered 195, low tm 122, high tm 6, ok 67" as primer3 writes it.
std::string ExplainText(const OligoCounts& counts);
std::string ExplainText(const PairCounts& counts);

// dG of disrupting the 3' pentamer's duplex (kcal/mol, positive = stable),
// from the nearest-neighbour free energies at 37 C of `table` (SantaLucia
// 1998 with initiation; Breslauer 1986 without), no salt correction.
double EndStability(std::string_view pentamer, thermo::NnTable table);

// Tm of a PCR product (Bolton & McCarthy as primer3's manual gives it):
// 81.5 + 16.6 log10([Na+] M) + 0.41 %GC - 600 / length, with [Na+] the
// monovalent equivalent of von Ahsen et al. (2001).
double ProductTm(std::string_view bases, const thermo::Conditions& conditions);

}  // namespace velorn::design
