/*
 * Turns the ion and additive concentrations of a solution into terms that correct a duplex Tm.
 * Free Mg2+ takes one of two routes: folded into a monovalent equivalent for the Schildkraut and
 * SantaLucia terms, or kept apart for the Owczarzy term. The results differ in kind (degrees, an
 * entropy, an addition to 1/Tm), so DuplexModel applies each at a different step.
 */
#include "core/thermo/corrections.h"

#include <algorithm>
#include <cmath>

#include "core/thermo/duplex.h"

namespace velorn::thermo {

using units::kMillimolar;

double FreeDivalent(const Conditions& conditions) {
  return std::max(0.0, conditions.divalent - conditions.dntp);
}

// The default conditions leave 1.5 - 0.6 = 0.9 mM free, giving 50 + 120 sqrt(0.9), about 163.8 mM.
double MonovalentEquivalent(const Conditions& conditions) {
  const double free = FreeDivalent(conditions);
  if (free <= 0) return conditions.monovalent;
  return conditions.monovalent + kVonAhsenDivalentFactor * std::sqrt(free);
}

double SchildkrautShift(double monovalentEquivalentMm) {
  return kSchildkrautSlope * std::log10(monovalentEquivalentMm * kMillimolar);
}

double SantaLuciaSaltEntropy(std::size_t length, double monovalentEquivalentMm) {
  return SantaLuciaSaltEntropyFromLog(length, std::log(monovalentEquivalentMm * kMillimolar));
}

double OwczarzyInverseShift(double gcFraction, std::size_t basePairs,
                            const Conditions& conditions) {
  const double monovalent = conditions.monovalent * kMillimolar;
  const double divalent = FreeDivalent(conditions) * kMillimolar;
  // R = sqrt([Mg2+]) / [Mon+]; without monovalent ions Mg2+ alone decides.
  const bool monovalentDecides =
      divalent <= 0 ||
      (monovalent > 0 && std::sqrt(divalent) / monovalent < kOwczarzyRatioMonovalent);
  if (monovalentDecides) {
    const double l = std::log(monovalent);
    // At 1 mol/l the logarithm is 0 and the shift vanishes.
    return (kOwczarzy2004GcSlope * gcFraction + kOwczarzy2004Offset) * l +
           kOwczarzy2004Square * l * l;
  }
  double a = kOwczarzy2008Eq16A;
  double d = kOwczarzy2008Eq16D;
  double g = kOwczarzy2008Eq16G;
  // The defaults land here: sqrt(0.0009) / 0.05 = 0.6. Testing monovalent first keeps zero out of
  // the division and the logarithm.
  if (monovalent > 0 && std::sqrt(divalent) / monovalent < kOwczarzyRatioDivalent) {
    const double lm = std::log(monovalent);
    a = kOwczarzy2008Eq16A *
        (kOwczarzy2008Eq18Offset + kOwczarzy2008Eq18Slope * std::sqrt(monovalent) * lm);
    d = kOwczarzy2008Eq16D * (kOwczarzy2008Eq19Offset + kOwczarzy2008Eq19Linear * lm +
                              kOwczarzy2008Eq19Square * lm * lm);
    g = kOwczarzy2008Eq16G * (kOwczarzy2008Eq20Offset + kOwczarzy2008Eq20Linear * lm +
                              kOwczarzy2008Eq20Cube * lm * lm * lm);
  }
  const double l = std::log(divalent);
  // basePairs is unsigned: 1 would divide by zero and 0 would wrap round.
  const double lengthTerm = (kOwczarzy2008Eq16E + kOwczarzy2008Eq16F * l + g * l * l) /
                            (2.0 * static_cast<double>(basePairs - 1));
  return a + kOwczarzy2008Eq16B * l + gcFraction * (kOwczarzy2008Eq16C + d * l) + lengthTerm;
}

// GC content acts through formamide alone: at fGC 0.5, 5 % DMSO (factor 0.6) and 1 mol/l formamide
// give -3 - 2.65 = -5.65 K.
double AdditiveShift(double gcFraction, const Conditions& conditions) {
  return -conditions.dmsoFactor * conditions.dmso +
         (kBlakeDelcourtGcSlope * gcFraction + kBlakeDelcourtOffset) * conditions.formamide;
}

}  // namespace velorn::thermo
