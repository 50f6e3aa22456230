/*
 * Turns a primer's letters and the chosen conditions into the figures of one primer, and two such
 * results into the figures of a pair. ComputePrimer cuts off the 5' tail, then works from plain
 * counts through melting temperatures to structures; at the first step that cannot be done it sets
 * a problem text and returns, so figures already filled in stay. ComputePair takes the bases and
 * Tm of two finished results rather than sequences. StructuresByStability orders the structures of
 * one result for drawing and hands out pointers into it. No state is kept between calls.
 */
#include "ui/primer_check/primer_analysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <variant>

#include "core/melting.h"
#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/thermo/primer_properties.h"

namespace velorn::primer_check {
namespace {

constexpr double kMillimolar = 1e-3;  // mol/l per mM
constexpr double kNanomolar = 1e-9;   // mol/l per nM

bool isGc(char base) {
  return base == 'G' || base == 'C';
}

int countGc(std::string_view bases) {
  int count = 0;
  for (char base : bases) count += isGc(base) ? 1 : 0;
  return count;
}

}  // namespace

// Doubles are compared exactly, so the smallest change counts as a different setting and costs a
// new computation at worst. A field added to the conditions or settings must be added here too, or
// the window's cached pair figures would be reused although that field has changed.
bool operator==(const ThermoSettings& a, const ThermoSettings& b) {
  const thermo::Conditions& x = a.conditions;
  const thermo::Conditions& y = b.conditions;
  return x.monovalent == y.monovalent && x.divalent == y.divalent && x.dntp == y.dntp &&
         x.dna == y.dna && x.dmso == y.dmso && x.dmsoFactor == y.dmsoFactor &&
         x.formamide == y.formamide && x.temperature == y.temperature &&
         a.saltCorrection == b.saltCorrection && a.table == b.table;
}

// The smaller of n and 2 (or 5) keeps the start of substr inside a short primer: with 3 letters
// both counts begin at or after position 0. An end of ATGCC has 2 in the last two and 3 in the
// last five and passes; AGGCC has 4 in the last five and fails. An empty text passes.
ClampCheck CheckThreePrimeClamp(std::string_view bases) {
  ClampCheck check;
  const std::size_t n = bases.size();
  check.gcInLastTwo = countGc(bases.substr(n - std::min<std::size_t>(n, 2)));
  check.gcInLastFive = countGc(bases.substr(n - std::min<std::size_t>(n, 5)));
  check.ok = n == 0 || (check.gcInLastTwo > 0 && check.gcInLastFive <= 3);
  return check;
}

// Adds to the Tm in place, so it must run once per structure: a second call would shift it twice.
// A structure that was not found keeps its Tm as it is.
void ShiftStructureTm(thermo::Structure& structure, double gcFraction,
                      const thermo::Conditions& conditions) {
  if (structure.found) structure.tm += thermo::AdditiveShift(gcFraction, conditions);
}

double OligoPageSalt(const thermo::Conditions& conditions) {
  return conditions.monovalent * kMillimolar;
}

double OligoPagePrimer(const thermo::Conditions& conditions) {
  return conditions.dna * kNanomolar;
}

// "ccgGAATTC" gives 3. "ccgg" runs to the end without an upper-case letter and gives 0, so an all
// lower-case primer counts as annealing in full. The cast is needed because islower and isupper
// are undefined for negative char values.
std::size_t TailLength(std::string_view sequence) {
  std::size_t tail = 0;
  while (tail < sequence.size() && std::islower(static_cast<unsigned char>(sequence[tail]))) ++tail;
  const bool tailed = tail > 0 && tail < sequence.size() &&
                      std::isupper(static_cast<unsigned char>(sequence[tail]));
  return tailed ? tail : 0;
}

PrimerFigures ComputePrimer(std::string_view sequence, const ThermoSettings& settings) {
  PrimerFigures figures;
  const std::size_t tail = TailLength(sequence);
  const std::string_view whole = sequence;
  sequence.remove_prefix(tail);
  figures.tailLength = static_cast<int>(tail);
  auto read = thermo::ReadPlainSequence(sequence);
  if (const auto* error = std::get_if<thermo::SequenceError>(&read)) {
    figures.problem = error->message;
    return figures;
  }
  figures.bases = std::get<thermo::PlainSequence>(read).bases;
  // This view points into figures.bases, which must not change while the steps below use it.
  const std::string_view bases = figures.bases;
  // The length counts the tail, the GC share does not: "ccgGAATTC" has length 3 + 6 = 9, but its
  // GC is 2 of 6, about 33.3 %.
  figures.length = static_cast<int>(bases.size() + tail);
  figures.gcPercent = 100.0 * countGc(bases) / static_cast<double>(bases.size());
  figures.clamp = CheckThreePrimeClamp(bases);
  figures.longestRun = thermo::LongestRun(bases);
  figures.dinucleotideRepeats = thermo::DinucleotideRepeats(bases);
  if (bases.size() >= 2) figures.endStability = thermo::EndStability(bases);

  // Checked after the figures that need no conditions, so a row with impossible conditions still
  // shows its length, GC, clamp, repeats and end stability.
  const std::string badConditions = thermo::CheckConditions(settings.conditions);
  if (!badConditions.empty()) {
    figures.problem = "Conditions: " + badConditions;
    return figures;
  }
  if (bases.size() < 2) {
    figures.problem = "Too short: a duplex needs at least 2 bases.";
    return figures;
  }
  figures.tm =
      thermo::DuplexTm(bases, settings.conditions, settings.table, settings.saltCorrection).tm;
  figures.boundPercent =
      100 * thermo::PrimerFractionBound(bases, settings.conditions, settings.table,
                                        settings.saltCorrection, settings.conditions.temperature);
  // The whole oligo is read afresh, tail first. If the tail holds a letter that cannot be read,
  // wholeTm stays empty and no problem is set, since the annealing part is still good.
  if (tail > 0) {
    auto wholeRead = thermo::ReadPlainSequence(whole);
    if (const auto* plain = std::get_if<thermo::PlainSequence>(&wholeRead)) {
      figures.wholeTm = thermo::DuplexTm(plain->bases, settings.conditions, settings.table,
                                         settings.saltCorrection)
                            .tm;
    }
  }
  // 50 mM becomes 0.05 mol/l here. The tail plays no part in this figure.
  const double salt = OligoPageSalt(settings.conditions);
  // The 1986 model has no salt term for a zero salt concentration.
  if (salt > 0) {
    figures.oligoPageTm = NearestNeighbourTm(bases, salt, OligoPagePrimer(settings.conditions));
  }
  // The limit is on the annealing part, so a long tail does not count towards it. The melting
  // temperatures above are already set when this returns.
  if (bases.size() > thermo::kMaxStructureLength) {
    figures.problem = "Longer than " + std::to_string(thermo::kMaxStructureLength) +
                      " bases: no hairpin or dimer is computed.";
    return figures;
  }
  figures.hairpin = thermo::Hairpin(bases, settings.conditions);
  figures.selfAny = thermo::Dimer(bases, bases, settings.conditions, thermo::DimerMode::any);
  // Both strands are the same primer, so anchoring at the first one's 3' end covers the second as
  // well; ComputePair has to try both ends.
  figures.selfEnd = thermo::Dimer(bases, bases, settings.conditions, thermo::DimerMode::end1);
  const double gc = thermo::GcFraction(bases);
  for (auto* structure : {&figures.hairpin, &figures.selfAny, &figures.selfEnd}) {
    ShiftStructureTm(**structure, gc, settings.conditions);
  }
  return figures;
}

// The Tm difference is set before the checks, so it can be there even when a problem keeps the
// dimers from being computed.
PairFigures ComputePair(const PrimerFigures& first, const PrimerFigures& second,
                        const ThermoSettings& settings) {
  PairFigures pair;
  if (first.tm && second.tm) pair.tmDifference = std::fabs(*first.tm - *second.tm);
  if (first.bases.empty() || second.bases.empty()) {
    pair.problem = "A primer of the pair cannot be read.";
    return pair;
  }
  // Bases can be filled in under bad conditions too, because ComputePrimer stores them before its
  // own check; the conditions are therefore checked again.
  const std::string badConditions = thermo::CheckConditions(settings.conditions);
  if (!badConditions.empty()) {
    pair.problem = "Conditions: " + badConditions;
    return pair;
  }
  if (first.bases.size() > thermo::kMaxStructureLength ||
      second.bases.size() > thermo::kMaxStructureLength) {
    pair.problem = "A primer is longer than " + std::to_string(thermo::kMaxStructureLength) +
                   " bases: no dimer is computed.";
    return pair;
  }
  pair.heteroAny =
      thermo::Dimer(first.bases, second.bases, settings.conditions, thermo::DimerMode::any);
  const thermo::Structure end1 =
      thermo::Dimer(first.bases, second.bases, settings.conditions, thermo::DimerMode::end1);
  const thermo::Structure end2 =
      thermo::Dimer(first.bases, second.bases, settings.conditions, thermo::DimerMode::end2);
  // Lower dG is more stable: with -6.2 for the first end and -7.5 for the second, the second wins.
  // A tie goes to the first. When neither is found, the first, empty result is kept and the strand
  // is 0.
  const bool secondWins = end2.found && (!end1.found || end2.dg < end1.dg);
  pair.heteroEnd = secondWins ? end2 : end1;
  // Joining the strands weighs the GC share by length: 10 of 20 and 18 of 30 give 28 of 50, 0.56,
  // not the mean 0.55.
  const double gc = thermo::GcFraction(first.bases + second.bases);
  ShiftStructureTm(*pair.heteroAny, gc, settings.conditions);
  ShiftStructureTm(*pair.heteroEnd, gc, settings.conditions);
  pair.heteroEndStrand = pair.heteroEnd->found ? (secondWins ? 2 : 1) : 0;
  return pair;
}

// The pointers lead into `figures`, which must outlive the returned list and keep its structures
// unchanged.
std::vector<NamedStructure> StructuresByStability(const PrimerFigures& figures) {
  std::vector<NamedStructure> shown;
  if (figures.hairpin) shown.push_back({&*figures.hairpin, "Hairpin"});
  if (figures.selfAny) shown.push_back({&*figures.selfAny, "Self-dimer"});
  if (figures.selfEnd &&
      (!figures.selfAny || figures.selfEnd->drawing != figures.selfAny->drawing)) {
    shown.push_back({&*figures.selfEnd, "3' self-dimer"});
  }
  // Structures found come before those not found. Two that were not found compare as equal, which
  // a valid sort order requires, and the stable sort leaves them in the order they were added
  // above.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const NamedStructure& a, const NamedStructure& b) {
                     if (a.structure->found != b.structure->found) return a.structure->found;
                     return a.structure->found && a.structure->dg < b.structure->dg;
                   });
  return shown;
}

}  // namespace velorn::primer_check
