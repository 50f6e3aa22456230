#include "core/thermo/structure_energy.h"

#include <algorithm>

#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"

namespace velorn::thermo::structure {

double SaltEntropyPerStack(const Conditions& conditions) {
  return SantaLuciaSaltEntropy(2, MonovalentEquivalent(conditions));
}

Ranking MakeRanking(StructureRank rank, const Conditions& conditions, double rc) {
  Ranking r;
  r.rank = rank;
  r.rc = rc;
  if (rank == StructureRank::dg) {
    r.kelvin = conditions.temperature - kAbsoluteZero;
    r.salt = SaltEntropyPerStack(conditions);
  }
  return r;
}

namespace {

// Melting temperature (K) of a helix end, to choose among its terms.
double EndTm(Energy e, double rc) {
  return (e.h + kInitH) / (e.s + kInitS + rc);
}

}  // namespace

Energy HelixEnd(int x, int y, int x3, int y5, const Ranking& ranking) {
  const Energy at = TerminalAt(x, y);
  Energy best = at;
  const bool byTm = ranking.rank == StructureRank::tm;
  auto consider = [&](Energy e) {
    if (!e.Valid()) return;
    Energy total = e + at;
    if (byTm) {
      if (total.h - ranking.kelvin * total.s >= 0) return;
      if (EndTm(total, ranking.rc) > EndTm(best, ranking.rc)) best = total;
    } else if (FreeEnergy(total, ranking.kelvin) < FreeEnergy(best, ranking.kelvin)) {
      best = total;
    }
  };
  // Inside a helix (the neighbours pair with each other) there is no end.
  if (Pairs(x3, y5)) return best;
  // With both neighbours present, a terminal mismatch or two dangling ends;
  // otherwise the one dangling end there is.
  if (x3 < 4 && y5 < 4) {
    consider(TerminalMismatch(x, x3, y, y5));
    consider(Dangle3(x, y, x3) + Dangle5(x, y, y5));
  } else if (x3 < 4) {
    consider(Dangle3(x, y, x3));
  } else if (y5 < 4) {
    consider(Dangle5(x, y, y5));
  }
  return best;
}

void Codes(std::string_view bases, std::vector<int>& codes) {
  codes.assign(bases.size() + 2, 4);
  for (std::size_t k = 0; k < bases.size(); ++k) codes[k + 1] = NnBaseIndex(bases[k]);
}

std::string Reversed(std::string_view s) {
  return std::string(s.rbegin(), s.rend());
}

Structure Finish(const Result& r, double saltPerStack, int saltStacks, double rc, double kelvin) {
  Structure out;
  out.found = true;
  const double ds = r.energy.s + saltPerStack * saltStacks;
  out.dh = r.energy.h / 1000.0;
  out.ds = ds;
  out.dg = (r.energy.h - kelvin * ds) / 1000.0;
  out.tm = r.energy.h / (ds + rc) + kAbsoluteZero;
  return out;
}

}  // namespace velorn::thermo::structure
