/*
 * Turns the figures of one primer into the flags shown beside it, and the same thresholds into a
 * legend text. FlagsOf goes through the rules in a fixed order and appends a flag for each one
 * broken; the three structure rules share flagStructure, which tests the melting temperature first
 * and the dG after it. An optional figure that is absent breaks no rule. Nothing is kept between
 * calls, so the legend matches the flags only when FlagLegend gets the same rules and annealing
 * temperature as FlagsOf.
 */
#include "ui/primer_check/primer_flags.h"

#include "core/numbers.h"

namespace velorn::primer_check {
namespace {

// "°C" as UTF-8; the window's texts are UTF-8, unlike the Oligo page's documents.
constexpr const char* kDegrees =
    "\xC2\xB0"
    "C";
// An en dash, for ranges such as 40–60.
constexpr const char* kDash = "\xE2\x80\x93";
// The minus sign U+2212, which signedFigure puts in place of the ASCII hyphen.
constexpr const char* kMinus = "\xE2\x88\x92";

std::string celsius(double value) {
  return FormatFixed(value, 2) + " " + kDegrees;
}

// Formats first and then swaps the sign, so -5 with one decimal becomes "−5.0" and a positive
// figure passes unchanged.
std::string signedFigure(double value, int decimals) {
  const std::string text = FormatFixed(value, decimals);
  return text.front() == '-' ? kMinus + text.substr(1) : text;
}

// Adds at most one flag for a structure: the dG rule is reached only when the Tm rule did not
// fire, so a 3' self-dimer that breaks both is reported by its Tm.
void flagStructure(std::vector<PrimerFlag>& flags, FlagKind kind, const char* word,
                   const char* what, const std::optional<thermo::Structure>& structure,
                   double temperature, const FlagRules& rules) {
  if (!structure || !structure->found) return;
  const double limit = temperature - rules.structureMargin;
  // With annealing at 60 and a margin of 10 the limit is 50: a Tm of 55 is flagged as "within 10
  // °C", 62 as "above", and exactly 50 not at all. A Tm equal to the annealing temperature still
  // reads "within".
  if (structure->tm > limit) {
    const std::string where = structure->tm > temperature
                                  ? "above the annealing temperature " + celsius(temperature)
                                  : "within " + FormatFixed(rules.structureMargin, 0) + " " +
                                        kDegrees + " of the annealing temperature " +
                                        celsius(temperature);
    flags.push_back({kind, word,
                     std::string(what) + " Tm " + celsius(structure->tm) + " is " + where +
                         ": it may form when the primer should anneal."});
    return;
  }
  // Only the 3'-anchored dimer has a dG limit, because only there can the paired ends be extended.
  // At the default of -5, a dG of -5.2 is flagged and -5 is not.
  if (kind == FlagKind::selfEnd && structure->dg < rules.endDimerDg) {
    flags.push_back({kind, word,
                     std::string(what) + " \xCE\x94G " + signedFigure(structure->dg, 2) +
                         " kcal/mol is below " + signedFigure(rules.endDimerDg, 1) +
                         " kcal/mol: the 3' ends may extend on each other."});
  }
}

}  // namespace

std::vector<PrimerFlag> FlagsOf(const PrimerFigures& figures, double temperature,
                                const FlagRules& rules) {
  std::vector<PrimerFlag> flags;
  // Both ends of the range are allowed: 40 and 60 pass under the defaults.
  if (figures.gcPercent &&
      (*figures.gcPercent < rules.gcLow || *figures.gcPercent > rules.gcHigh)) {
    flags.push_back({FlagKind::gcContent, "GC",
                     "GC " + FormatFixed(*figures.gcPercent, 2) + " % is outside " +
                         FormatFixed(rules.gcLow, 0) + kDash + FormatFixed(rules.gcHigh, 0) +
                         " %."});
  }
  // At 60 °C with the default rules, 59.9 is low, 60 to 70 passes and 70.1 is high.
  if (figures.tm && *figures.tm < temperature) {
    flags.push_back({FlagKind::primerTm, "Tm low",
                     "Tm " + celsius(*figures.tm) + " is below the annealing temperature " +
                         celsius(temperature) + "."});
  } else if (figures.tm && *figures.tm > temperature + rules.tmAboveAnnealing) {
    flags.push_back({FlagKind::primerTm, "Tm high",
                     "Tm " + celsius(*figures.tm) + " is more than " +
                         FormatFixed(rules.tmAboveAnnealing, 0) + " " + kDegrees +
                         " above the annealing temperature " + celsius(temperature) + "."});
  }
  flagStructure(flags, FlagKind::hairpin, "hairpin", "Hairpin", figures.hairpin, temperature,
                rules);
  flagStructure(flags, FlagKind::selfDimer, "self-dimer", "Self-dimer", figures.selfAny,
                temperature, rules);
  flagStructure(flags, FlagKind::selfEnd, "3' self-dimer", "3' self-dimer", figures.selfEnd,
                temperature, rules);
  // The rules below read the bases themselves. Without this test a row with no bases would be told
  // that its 3' end lacks G or C.
  if (!figures.bases.empty()) {
    // One clamp flag at most. With none in the last two, the last five hold three at most, so
    // under the default limit the two cases cannot meet; under a lower limit this one wins.
    if (figures.clamp.gcInLastTwo == 0) {
      flags.push_back(
          {FlagKind::clamp, "3' end", "The 3' end has no G or C among its last two bases."});
    } else if (figures.clamp.gcInLastFive > rules.clampMaxGc) {
      flags.push_back({FlagKind::clamp, "3' end",
                       "The 3' end has " + std::to_string(figures.clamp.gcInLastFive) +
                           " G or C among its last five bases (more than " +
                           std::to_string(rules.clampMaxGc) + ")."});
    }
    if (figures.longestRun >= rules.runLength) {
      flags.push_back({FlagKind::run, "run",
                       "A run of " + std::to_string(figures.longestRun) + " of one base (" +
                           std::to_string(rules.runLength) + " or more are flagged)."});
    }
    if (figures.dinucleotideRepeats >= rules.repeats) {
      flags.push_back({FlagKind::repeat, "repeat",
                       "A dinucleotide repeated " + std::to_string(figures.dinucleotideRepeats) +
                           " times (" + std::to_string(rules.repeats) + " or more are flagged)."});
    }
    // The rule is on the dG to form the duplex, the end stability's sign changed.
    if (figures.endStability && -*figures.endStability < rules.endStabilityDg) {
      // A stability of 9.5 is a dG of -9.5, which is below -9 and flagged; 9 itself is not. The
      // annealing temperature plays no part here.
      flags.push_back({FlagKind::endStability, "3' stable",
                       "The last five bases' \xCE\x94G " + signedFigure(-*figures.endStability, 2) +
                           " kcal/mol at 37 " + kDegrees + " (3' end stability " +
                           FormatFixed(*figures.endStability, 2) + ") is below " +
                           signedFigure(rules.endStabilityDg, 1) +
                           " kcal/mol: the 3' end may prime on its own."});
    }
  }
  return flags;
}

// Thresholds in degrees are rounded to whole numbers here, while FlagsOf compares them unrounded:
// at 62.4 °C the legend says 62–72. The pair difference is listed too, though FlagsOf sees a
// single primer and cannot test it.
std::string FlagLegend(const FlagRules& rules, double temperature) {
  const double low = temperature;
  const double high = temperature + rules.tmAboveAnnealing;
  return "Flagged: Tm outside " + FormatFixed(low, 0) + kDash + FormatFixed(high, 0) + " " +
         kDegrees + "; hairpin or dimer Tm above " +
         FormatFixed(temperature - rules.structureMargin, 0) + " " + kDegrees +
         ", 3' dimer \xCE\x94G below " + signedFigure(rules.endDimerDg, 1) +
         " kcal/mol; GC outside " + FormatFixed(rules.gcLow, 0) + kDash +
         FormatFixed(rules.gcHigh, 0) + " %; 3' end: more than " +
         std::to_string(rules.clampMaxGc) +
         " G/C in the last five or none in the last two; runs of " +
         std::to_string(rules.runLength) + "+, " + std::to_string(rules.repeats) +
         "+ dinucleotide repeats; last five bases' \xCE\x94G below " +
         signedFigure(rules.endStabilityDg, 1) + " kcal/mol (3' end stability above " +
         FormatFixed(-rules.endStabilityDg, 1) + "); a pair's Tm " +
         FormatFixed(rules.pairTmDifference, 0) + " " + kDegrees + " apart.";
}

}  // namespace velorn::primer_check
