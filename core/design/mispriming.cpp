// Template mispriming: how stably a primer binds the template somewhere
// other than its own site. The figure is the Tm of the most stable duplex
// anchored at the primer's 3' end (the end a polymerase extends), searched on
// the strand the primer binds with its own site cut out (the two stretches
// either side, each on its own), and on the whole other strand. A pair adds
// one primer's figure on one strand to the other's on the other strand and
// keeps the higher of the two sums.
#include <algorithm>
#include <string_view>

#include "core/design/design_internal.h"
#include "core/thermo/structure.h"

namespace velorn::design::detail {
namespace {

// A stretch longer than the dimer search takes is read in windows that
// overlap by more than any duplex of a primer can span on the template (at
// most 35 paired bases with loops of up to 30 between them).
constexpr std::size_t kWindow = thermo::kMaxTemplateLength;
constexpr std::size_t kOverlap = 1100;

double AnchoredTm(std::string_view primer, std::string_view stretch,
                  const thermo::Conditions& conditions) {
  double best = 0;
  for (std::size_t from = 0; from < stretch.size(); from += kWindow - kOverlap) {
    const thermo::Structure s =
        thermo::Dimer(primer, stretch.substr(from, kWindow), conditions, thermo::DimerMode::end1);
    if (s.found) best = std::max(best, s.tm);
    if (from + kWindow >= stretch.size()) break;
  }
  return best;
}

}  // namespace

bool MisprimingWanted(const Settings& s) {
  return s.templateAlignment &&
         (s.maxTemplateMisprimingTh >= 0 || s.primer.weights.templateMisprimingTh != 0 ||
          PairMisprimingWanted(s));
}

bool PairMisprimingWanted(const Settings& s) {
  return s.templateAlignment &&
         (s.pairMaxTemplateMisprimingTh >= 0 || s.pairWeights.templateMisprimingTh != 0);
}

Reject CheckMispriming(const Context& ctx, Oligo& o, bool all) {
  if (o.done & kMisprimingDone) return Reject::none;
  const Settings& s = ctx.settings;
  const double weight = s.primer.weights.templateMisprimingTh;
  if (o.kind == OligoKind::internal || !MisprimingWanted(s)) {
    o.done |= kMisprimingDone;
    return Reject::none;
  }
  if (!all && weight == 0) return Reject::none;
  // A left primer reads as the top strand, so it binds the reverse
  // complement; a right primer binds the top strand.
  const std::string_view primer = OligoBases(ctx, o);
  const std::string_view top = ctx.upper, bottom = ctx.reverse;
  const std::size_t n = top.size(), length = static_cast<std::size_t>(o.length);
  const bool left = o.kind == OligoKind::left;
  const std::string_view bound = left ? bottom : top, other = left ? top : bottom;
  const std::size_t site =
      left ? n - static_cast<std::size_t>(o.start) - length : static_cast<std::size_t>(o.start);
  const thermo::Conditions& c = s.primer.conditions;
  o.misprimingSite = std::max(AnchoredTm(primer, bound.substr(0, site), c),
                              AnchoredTm(primer, bound.substr(site + length), c));
  o.misprimingOther = AnchoredTm(primer, other, c);
  o.templateMispriming = std::max(o.misprimingSite, o.misprimingOther);
  if (s.maxTemplateMisprimingTh >= 0 && o.templateMispriming > s.maxTemplateMisprimingTh) {
    return Reject::mispriming;
  }
  o.penalty += StructureTerm(weight, o.templateMispriming, o.tm);
  o.done |= kMisprimingDone;
  return Reject::none;
}

double PairMispriming(const Oligo& left, const Oligo& right) {
  return std::max(left.misprimingSite + right.misprimingOther,
                  left.misprimingOther + right.misprimingSite);
}

}  // namespace velorn::design::detail
