#include "core/thermo/corrections.h"

#include <algorithm>
#include <cmath>

#include "core/thermo/duplex.h"

namespace velorn::thermo {

using units::kMillimolar;

double FreeDivalent(const Conditions& conditions) {
  return std::max(0.0, conditions.divalent - conditions.dntp);
}

double MonovalentEquivalent(const Conditions& conditions) {
  const double free = FreeDivalent(conditions);
  if (free <= 0) return conditions.monovalent;
  return conditions.monovalent + kVonAhsenDivalentFactor * std::sqrt(free);
}

double SchildkrautShift(double monovalentEquivalentMm) {
  return kSchildkrautSlope * std::log10(monovalentEquivalentMm * kMillimolar);
}

double SantaLuciaSaltEntropy(std::size_t length, double monovalentEquivalentMm) {
  return kSantaLuciaSaltEntropy * static_cast<double>(length - 1) *
         std::log(monovalentEquivalentMm * kMillimolar);
}

double OwczarzyInverseShift(double gcFraction, const Conditions& conditions) {
  const double monovalent = conditions.monovalent * kMillimolar;
  const double divalent = FreeDivalent(conditions) * kMillimolar;
  // R = sqrt([Mg2+]) / [Mon+]; without monovalent ions Mg2+ alone decides.
  const bool monovalentDecides =
      divalent <= 0 ||
      (monovalent > 0 && std::sqrt(divalent) / monovalent < kOwczarzyRatioMonovalent);
  if (monovalentDecides) {
    const double l = std::log(monovalent);
    return (kOwczarzy2004GcSlope * gcFraction + kOwczarzy2004Offset) * l +
           kOwczarzy2004Square * l * l;
  }
  double a = kOwczarzy2008A;
  double d = kOwczarzy2008D;
  if (monovalent > 0 && std::sqrt(divalent) / monovalent < kOwczarzyRatioDivalent) {
    // Monovalent ions compete with Mg2+ for the duplex.
    const double lm = std::log(monovalent);
    a = kOwczarzy2008A * (0.843 - 0.352 * std::sqrt(monovalent) * lm);
    d = kOwczarzy2008D * (1.279 - 4.03e-3 * lm - 8.03e-3 * lm * lm);
  }
  const double l = std::log(divalent);
  return a + kOwczarzy2008B * l + gcFraction * (kOwczarzy2008C + d * l);
}

double AdditiveShift(double gcFraction, const Conditions& conditions) {
  return -conditions.dmsoFactor * conditions.dmso +
         (kBlakeDelcourtGcSlope * gcFraction + kBlakeDelcourtOffset) * conditions.formamide;
}

}  // namespace velorn::thermo
