#pragma once

#include <array>

// Nearest-neighbour parameters of a perfectly matched DNA duplex, as the papers
// print them. Enthalpy in kcal/mol, entropy in cal/(K mol), both for 1 M NaCl.
// A step "XY" is 5'-XY-3' paired with 3'-X'Y'-5'; the sixteen steps are indexed
// [4 * base(X) + base(Y)] with A = 0, C = 1, G = 2, T = 3, so each of the ten
// distinct stacks appears with its reverse complement.

namespace velorn::thermo {

struct NnStep {
  double dh;  // kcal/mol
  double ds;  // cal/(K mol)
};

// A base's index in the step tables; 4 for any other byte.
constexpr int NnBaseIndex(char base) {
  switch (base) {
    case 'A':
      return 0;
    case 'C':
      return 1;
    case 'G':
      return 2;
    case 'T':
      return 3;
    default:
      return 4;
  }
}

// SantaLucia J (1998) A unified view of polymer, dumbbell, and
// oligonucleotide DNA nearest-neighbor thermodynamics. PNAS 95:1460-1465,
// Table 2 (unified parameters, 1 M NaCl).
inline constexpr std::array<NnStep, 16> kSantaLucia1998Steps = {{
    {-7.9, -22.2},   // AA/TT
    {-8.4, -22.4},   // AC = GT/CA
    {-7.8, -21.0},   // AG = CT/GA
    {-7.2, -20.4},   // AT/TA
    {-8.5, -22.7},   // CA/GT
    {-8.0, -19.9},   // CC = GG/CC
    {-10.6, -27.2},  // CG/GC
    {-7.8, -21.0},   // CT/GA
    {-8.2, -22.2},   // GA/CT
    {-9.8, -24.4},   // GC/CG
    {-8.0, -19.9},   // GG/CC
    {-8.4, -22.4},   // GT/CA
    {-7.2, -21.3},   // TA/AT
    {-8.2, -22.2},   // TC = GA/CT
    {-8.5, -22.7},   // TG = CA/GT
    {-7.9, -22.2},   // TT = AA/TT
}};
// Same paper, Table 2: initiation, counted once for each end of the duplex
// according to its terminal pair, and the symmetry term of a self-complementary
// duplex.
inline constexpr NnStep kSantaLucia1998TerminalGC = {0.1, -2.8};
inline constexpr NnStep kSantaLucia1998TerminalAT = {2.3, 4.1};
inline constexpr NnStep kSantaLucia1998Symmetry = {0.0, -1.4};

// Same paper, Table 2, the free energies at 37 C (kcal/mol), fitted on their
// own (not dH - T dS of the columns above): for the stability of a short
// stretch such as a primer's 3' end.
inline constexpr std::array<double, 16> kSantaLucia1998Dg37Steps = {{
    -1.00,  // AA/TT
    -1.44,  // AC = GT/CA
    -1.28,  // AG = CT/GA
    -0.88,  // AT/TA
    -1.45,  // CA/GT
    -1.84,  // CC = GG/CC
    -2.17,  // CG/GC
    -1.28,  // CT/GA
    -1.30,  // GA/CT
    -2.24,  // GC/CG
    -1.84,  // GG/CC
    -1.44,  // GT/CA
    -0.58,  // TA/AT
    -1.30,  // TC = GA/CT
    -1.45,  // TG = CA/GT
    -1.00,  // TT = AA/TT
}};
inline constexpr double kSantaLucia1998Dg37TerminalGC = 0.98;
inline constexpr double kSantaLucia1998Dg37TerminalAT = 1.03;
inline constexpr double kSantaLucia1998Dg37Symmetry = 0.43;

// SantaLucia J Jr, Hicks D (2004) The thermodynamics of DNA structural motifs.
// Annu Rev Biophys Biomol Struct 33:415-440, Table 1 (1 M NaCl): the same ten
// stacks as 1998 but AA/TT, one initiation for the duplex, a penalty for each
// terminal A·T pair, and the symmetry term.
inline constexpr std::array<NnStep, 16> kSantaLuciaHicks2004Steps = {{
    {-7.6, -21.3},   // AA/TT
    {-8.4, -22.4},   // AC = GT/CA
    {-7.8, -21.0},   // AG = CT/GA
    {-7.2, -20.4},   // AT/TA
    {-8.5, -22.7},   // CA/GT
    {-8.0, -19.9},   // CC = GG/CC
    {-10.6, -27.2},  // CG/GC
    {-7.8, -21.0},   // CT/GA
    {-8.2, -22.2},   // GA/CT
    {-9.8, -24.4},   // GC/CG
    {-8.0, -19.9},   // GG/CC
    {-8.4, -22.4},   // GT/CA
    {-7.2, -21.3},   // TA/AT
    {-8.2, -22.2},   // TC = GA/CT
    {-8.5, -22.7},   // TG = CA/GT
    {-7.6, -21.3},   // TT = AA/TT
}};
inline constexpr NnStep kSantaLuciaHicks2004Initiation = {0.2, -5.7};
inline constexpr NnStep kSantaLuciaHicks2004TerminalAT = {2.2, 6.9};
inline constexpr NnStep kSantaLuciaHicks2004Symmetry = {0.0, -1.4};

// Breslauer KJ, Frank R, Blöcker H, Marky LA (1986) Predicting DNA duplex
// stability from the base sequence. PNAS 83:3746-3750, Table 1 (1 M NaCl).
inline constexpr std::array<NnStep, 16> kBreslauer1986Steps = {{
    {-9.1, -24.0},   // AA/TT
    {-6.5, -17.3},   // AC = GT/CA
    {-7.8, -20.8},   // AG = CT/GA
    {-8.6, -23.9},   // AT/TA
    {-5.8, -12.9},   // CA/GT
    {-11.0, -26.6},  // CC = GG/CC
    {-11.9, -27.8},  // CG/GC
    {-7.8, -20.8},   // CT/GA
    {-5.6, -13.5},   // GA/CT
    {-11.1, -26.7},  // GC/CG
    {-11.0, -26.6},  // GG/CC
    {-6.5, -17.3},   // GT/CA
    {-6.0, -16.9},   // TA/AT
    {-5.6, -13.5},   // TC = GA/CT
    {-5.8, -12.9},   // TG = CA/GT
    {-9.1, -24.0},   // TT = AA/TT
}};
// Rychlik W, Spencer WJ, Rhoads RE (1990) Optimization of the annealing
// temperature for DNA amplification in vitro. NAR 18:6409-6412: one flat
// initiation entropy in place of Breslauer's own initiation free energy, with
// no symmetry term (primer3 up to release 1.1.0 used the table this way).
inline constexpr NnStep kBreslauer1986Initiation = {0.0, -10.8};

}  // namespace velorn::thermo
