#include "ui/primer_check/primer_flags.h"

#include "core/numbers.h"

namespace velorn::primer_check {
namespace {

// "°C" as UTF-8; the window's texts are UTF-8, unlike the Oligo page's documents.
constexpr const char* kDegrees =
    "\xC2\xB0"
    "C";

void flagStable(std::vector<PrimerFlag>& flags, FlagKind kind, const char* word, const char* what,
                const std::optional<thermo::Structure>& structure, double temperature) {
  if (!structure || !structure->found || !(structure->tm > temperature)) return;
  flags.push_back({kind, word,
                   std::string(what) + " Tm " + FormatFixed(structure->tm, 2) + " " + kDegrees +
                       " is above the annealing temperature " + FormatFixed(temperature, 2) + " " +
                       kDegrees + ": it is stable when the primer should anneal."});
}

}  // namespace

std::vector<PrimerFlag> FlagsOf(const PrimerFigures& figures, double temperature) {
  std::vector<PrimerFlag> flags;
  if (figures.gcPercent && (*figures.gcPercent < kGcLow || *figures.gcPercent > kGcHigh)) {
    flags.push_back({FlagKind::gcContent, "GC",
                     "GC " + FormatFixed(*figures.gcPercent, 2) + " % is outside " +
                         FormatFixed(kGcLow, 0) + "\xE2\x80\x93" + FormatFixed(kGcHigh, 0) +
                         " %."});
  }
  flagStable(flags, FlagKind::hairpin, "hairpin", "Hairpin", figures.hairpin, temperature);
  flagStable(flags, FlagKind::selfDimer, "self-dimer", "Self-dimer", figures.selfAny, temperature);
  flagStable(flags, FlagKind::selfEnd, "3' self-dimer", "3' self-dimer", figures.selfEnd,
             temperature);
  if (!figures.bases.empty() && !figures.clamp.ok) {
    std::string reason;
    if (figures.clamp.gcInLastTwo == 0) {
      reason = "The 3' end has no G or C among its last two bases";
    } else {
      reason = "The 3' end has " + std::to_string(figures.clamp.gcInLastFive) +
               " G or C among its last five bases (more than three)";
    }
    flags.push_back({FlagKind::clamp, "3' end", reason + "."});
  }
  return flags;
}

}  // namespace velorn::primer_check
