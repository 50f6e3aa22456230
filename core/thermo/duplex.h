#pragma once

#include <string_view>

#include "core/thermo/conditions.h"

namespace velorn::thermo {

// Two-state melting of a perfectly matched duplex of `bases` (A, C, G, T, at
// least 2) with its complement.
struct DuplexResult {
  double tm;  // degrees Celsius, all corrections applied
  double dh;  // kcal/mol, sum with initiation (and symmetry)
  double ds;  // cal/(K mol), sum with initiation, symmetry and salt entropy term
              // where the salt correction is an entropy term
  double dg;  // kcal/mol at conditions.temperature: dh - (T + 273.15) ds / 1000
};

// Tm as primer3's oligotm computes it for the same table and salt correction
// (core/thermo/nn_tables.h and corrections.h give the sources); DMSO and
// formamide corrections applied last:
//   Tm -= dmsoFactor * dmso;  Tm += (0.453 fGC - 2.88) * formamide.
// With the santalucia and owczarzy corrections a self-complementary duplex
// counts the whole strand concentration, any other a quarter of it;
// schildkraut takes a quarter always, as primer3 does. Any length from 2 (primer3's oligotm
// switches to a GC formula above 36 bases; this does not). Preconditions:
// CheckConditions(conditions) is empty, bases are plain.
DuplexResult DuplexTm(std::string_view bases, const Conditions& conditions,
                      NnTable table = NnTable::santalucia1998,
                      SaltCorrection correction = SaltCorrection::santalucia);

// Monovalent-equivalent concentration in mM of von Ahsen et al. (2001):
// monovalent + 120 sqrt(max(0, divalent - dntp)).
double MonovalentEquivalent(const Conditions& conditions);

// True when `bases` equals its own reverse complement.
bool IsSelfComplementary(std::string_view bases);

// Fraction of G and C among `bases` (plain, not empty), 0 to 1.
double GcFraction(std::string_view bases);

}  // namespace velorn::thermo
