#pragma once

// Units and physical constants, one definition each. Concentrations are typed
// in mM (cations, dNTP) and nM (strands) and the formulas take mol/l;
// temperatures are typed in degrees Celsius and the formulas take kelvin.

namespace velorn::units {

inline constexpr double kMillimolar = 1e-3;  // mol/l per mM
inline constexpr double kNanomolar = 1e-9;   // mol/l per nM

// 0 degrees Celsius in kelvin (the kelvin's definition, SI Brochure 9th ed.
// 2019): T(K) = T(degrees C) + 273.15.
inline constexpr double kZeroCelsius = 273.15;  // K

// The gas constant R in cal/(K mol). Two values are in use, and each model
// keeps the one its published figures were computed with, so that they can be
// reproduced to the last printed digit:
//
// R rounded to four digits, as SantaLucia J (1998) PNAS 95:1460 and Rychlik W
// et al. (1990) NAR 18:6409 compute with: the duplex Tm with the santalucia and
// schildkraut salt corrections, and the 1986 model of the Oligo page.
inline constexpr double kGasConstantRounded = 1.987;  // cal/(K mol)
//
// R to five digits, 8.314 J/(K mol) / 4.184 J/cal (CODATA 2018: 8.314462618,
// giving 1.98720): the duplex Tm with the Owczarzy et al. (2004, 2008) salt
// correction and the hairpin and dimer model, as primer3's oligotm and ntthal
// compute them.
inline constexpr double kGasConstantPrecise = 1.9872;  // cal/(K mol)

}  // namespace velorn::units
