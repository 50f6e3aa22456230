#pragma once

#include <cstddef>

#include "core/thermo/conditions.h"
#include "core/units.h"

// Corrections of a duplex Tm for the solution: cations (monovalent, Mg2+ bound
// by dNTP) and the additives DMSO and formamide. Concentrations as in
// Conditions: cations and dNTP in mM, formamide in mol/l, DMSO in percent.

namespace velorn::thermo {

// Units and the gas constant: core/units.h (the santalucia and schildkraut
// corrections compute with units::kGasConstantRounded, owczarzy with
// units::kGasConstantPrecise).

// von Ahsen N, Wittwer CT, Schütz E (2001) Oligonucleotide melting temperatures
// under PCR conditions: nearest-neighbor corrections for Mg2+, deoxynucleotide
// triphosphate, and dimethyl sulfoxide concentrations with comparison to
// alternative empirical formulas. Clin Chem 47:1956-1961: dNTP binds Mg2+ one
// to one, and the free Mg2+ weighs as monovalent ions
//   [Mon+]eq = [Mon+] + 120 sqrt([Mg2+] - [dNTP])      (mM)
inline constexpr double kVonAhsenDivalentFactor = 120;  // mM^(1/2)

// Mg2+ left free of dNTP, in mM: 0 when dNTP is at or above the Mg2+.
double FreeDivalent(const Conditions& conditions);

// Schildkraut C, Lifson S (1965) Dependence of the melting temperature of DNA
// on salt concentration. Biopolymers 3:195-208: degrees per decade of
// [Na+] in mol/l, added to the Tm at 1 M.
inline constexpr double kSchildkrautSlope = 16.6;        // K
double SchildkrautShift(double monovalentEquivalentMm);  // 16.6 log10([Na+]eq / 1 M), K

// SantaLucia (1998), PNAS 95:1460: the entropy of a duplex of N base
// pairs at [Na+] (mol/l), dS = dS(1 M) + 0.368 (N - 1) ln[Na+].
inline constexpr double kSantaLuciaSaltEntropy = 0.368;  // cal/(K mol) per phosphate pair
double SantaLuciaSaltEntropy(std::size_t length, double monovalentEquivalentMm);  // cal/(K mol)
// The same from ln([Na+]eq / 1 M), for many lengths in one solution.
inline double SantaLuciaSaltEntropyFromLog(std::size_t length, double lnMonovalentMolar) {
  return kSantaLuciaSaltEntropy * static_cast<double>(length - 1) * lnMonovalentMolar;
}

// Owczarzy R, You Y, Moreira BG, Manthey JA, Huang L, Behlke MA, Walder JA
// (2004) Effects of sodium ions on DNA duplex oligomers: improved predictions
// of melting temperatures. Biochemistry 43:3537-3554 ([Mon+] in mol/l):
//   1/Tm = 1/Tm(1 M) + (4.29 fGC - 3.95) 1e-5 ln[Mon+] + 9.40e-6 ln^2[Mon+]
inline constexpr double kOwczarzy2004GcSlope = 4.29e-5;  // 1/K
inline constexpr double kOwczarzy2004Offset = -3.95e-5;  // 1/K
inline constexpr double kOwczarzy2004Square = 9.40e-6;   // 1/K
//
// Owczarzy R, Moreira BG, You Y, Behlke MA, Walder JA (2008) Predicting
// stability of DNA duplexes in solutions containing magnesium and monovalent
// cations. Biochemistry 47:5336-5353. With R = sqrt([Mg2+]) / [Mon+]
// (mol/l), the Mg2+ equation (eq. 16) applies where Mg2+ weighs:
//   1/Tm = 1/Tm(1 M) + a + b ln[Mg2+] + fGC (c + d ln[Mg2+])
//          + (e + f ln[Mg2+] + g ln^2[Mg2+]) / (2 (N - 1))
// N the number of base pairs; for 0.22 <= R < 6 monovalent ions compete and
// a, d and g take their mixed-salt forms (eqs. 18-20); below 0.22 the 2004
// equation with [Mon+] alone.
inline constexpr double kOwczarzyRatioMonovalent = 0.22;  // below: monovalent ions decide
inline constexpr double kOwczarzyRatioDivalent = 6.0;     // from here: Mg2+ alone decides
inline constexpr double kOwczarzy2008Eq16A = 3.92e-5;     // 1/K
inline constexpr double kOwczarzy2008Eq16B = -9.11e-6;    // 1/K
inline constexpr double kOwczarzy2008Eq16C = 6.26e-5;     // 1/K
inline constexpr double kOwczarzy2008Eq16D = 1.42e-5;     // 1/K
inline constexpr double kOwczarzy2008Eq16E = -4.82e-4;    // 1/K
inline constexpr double kOwczarzy2008Eq16F = 5.25e-4;     // 1/K
inline constexpr double kOwczarzy2008Eq16G = 8.31e-5;     // 1/K
// eq. 18: a = A (0.843 - 0.352 sqrt[Mon+] ln[Mon+])
inline constexpr double kOwczarzy2008Eq18Offset = 0.843;
inline constexpr double kOwczarzy2008Eq18Slope = -0.352;
// eq. 19: d = D (1.279 - 4.03e-3 ln[Mon+] - 8.03e-3 ln^2[Mon+])
inline constexpr double kOwczarzy2008Eq19Offset = 1.279;
inline constexpr double kOwczarzy2008Eq19Linear = -4.03e-3;
inline constexpr double kOwczarzy2008Eq19Square = -8.03e-3;
// eq. 20: g = G (0.486 - 0.258 ln[Mon+] + 5.25e-3 ln^3[Mon+])
inline constexpr double kOwczarzy2008Eq20Offset = 0.486;
inline constexpr double kOwczarzy2008Eq20Linear = -0.258;
inline constexpr double kOwczarzy2008Eq20Cube = 5.25e-3;
//
// Free Mg2+ is von Ahsen's difference [Mg2+] - [dNTP] (not the paper's binding
// constant), as primer3 takes it. primer3 2.6.1 computes 1 / (2 (N - 1)) in
// integers, which drops eq. 16's length term (1.13 K for the 20-mer
// AAGGCGAGTCAGGCTCAGTG in 1.5 mM Mg2+ alone); this keeps the term.
//
// The term added to 1/Tm(1 M), in 1/K, for a duplex of `basePairs` (at least
// 2) base pairs of GC fraction `gcFraction`.
double OwczarzyInverseShift(double gcFraction, std::size_t basePairs, const Conditions& conditions);

// DMSO lowers the Tm by conditions.dmsoFactor degrees per percent (0.6 by
// default; von Ahsen et al. 2001 measured 0.75, others 0.5 to 0.675).
// Blake RD, Delcourt SG (1996) Thermodynamic effects of formamide on DNA
// stability. NAR 24:2095-2103: formamide in mol/l shifts it by
//   (0.453 fGC - 2.88) [formamide]
inline constexpr double kBlakeDelcourtGcSlope = 0.453;                  // K per (mol/l)
inline constexpr double kBlakeDelcourtOffset = -2.88;                   // K per (mol/l)
double AdditiveShift(double gcFraction, const Conditions& conditions);  // K

}  // namespace velorn::thermo
