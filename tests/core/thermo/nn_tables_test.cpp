// Every duplex parameter against the papers, entry by entry, written here in
// the papers' own notation: a changed entry in nn_tables.h or corrections.h
// fails a named row.
#include "core/thermo/nn_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "core/thermo/corrections.h"
#include "core/units.h"

namespace velorn::thermo {
namespace {

// One row of a printed table. The free energy test uses the same shape, with dG in dh and 0 in ds.
struct Stack {
  const char* step;  // "XY/X'Y'": 5'-XY-3' over 3'-X'Y'-5'
  double dh;         // kcal/mol
  double ds;         // cal/(K mol)
};

// The step 5'-XY-3' and its reverse complement hold the same entry.
void expectStacks(const std::array<NnStep, 16>& table, const Stack (&stacks)[10]) {
  // Whatever is not A, C or G falls through to A, which is right for T alone; the rows use no
  // other letters.
  auto complement = [](char b) { return b == 'A' ? 'T' : b == 'C' ? 'G' : b == 'G' ? 'C' : 'A'; };
  // One bit for each of the sixteen table slots, set when a row has checked that slot.
  int seen = 0;
  for (const Stack& s : stacks) {
    SCOPED_TRACE(s.step);
    // Only the first two letters are read. The half after the slash is there for the reader, and
    // the other strand's step is derived from these two.
    const char x = s.step[0], y = s.step[1];
    // A slot is 4 times the first base plus the second, with A, C, G, T as 0 to 3. CA is 4 x 1 + 0
    // = 4; on the other strand it reads TG, 4 x 3 + 2 = 14, so both slots must hold the CA/GT
    // values.
    const int forward = 4 * NnBaseIndex(x) + NnBaseIndex(y);
    const int reverse = 4 * NnBaseIndex(complement(y)) + NnBaseIndex(complement(x));
    // AT, TA, CG and GC are their own reverse complements, so for them both indices name one slot,
    // which is simply checked twice.
    for (int index : {forward, reverse}) {
      EXPECT_EQ(table[index].dh, s.dh);
      EXPECT_EQ(table[index].ds, s.ds);
    }
    seen |= (1 << forward) | (1 << reverse);
  }
  // Four stacks fill one slot each and the other six fill two: 4 + 12 = 16. There is no slack, so
  // a stack listed twice leaves some bit clear.
  EXPECT_EQ(seen, 0xFFFF) << "ten stacks cover the sixteen steps";
}

TEST(NnTables, SantaLucia1998Table2) {
  // SantaLucia (1998) PNAS 95:1460, Table 2, unified parameters.
  const Stack stacks[10] = {{"AA/TT", -7.9, -22.2}, {"AT/TA", -7.2, -20.4},  {"TA/AT", -7.2, -21.3},
                            {"CA/GT", -8.5, -22.7}, {"GT/CA", -8.4, -22.4},  {"CT/GA", -7.8, -21.0},
                            {"GA/CT", -8.2, -22.2}, {"CG/GC", -10.6, -27.2}, {"GC/CG", -9.8, -24.4},
                            {"GG/CC", -8.0, -19.9}};
  expectStacks(kSantaLucia1998Steps, stacks);
  // One terminal entry is added for each end of the duplex, chosen by its closing pair. CGTTGA has
  // a G.C and an A.T end: its five stacks sum to -43.6 kcal/mol, and 0.1 + 2.3 brings dH to -41.2.
  EXPECT_EQ(kSantaLucia1998TerminalGC.dh, 0.1);
  EXPECT_EQ(kSantaLucia1998TerminalGC.ds, -2.8);
  EXPECT_EQ(kSantaLucia1998TerminalAT.dh, 2.3);
  EXPECT_EQ(kSantaLucia1998TerminalAT.ds, 4.1);
  // Applied only to self-complementary sequences, and purely an entropy term.
  EXPECT_EQ(kSantaLucia1998Symmetry.dh, 0.0);
  EXPECT_EQ(kSantaLucia1998Symmetry.ds, -1.4);
}

TEST(NnTables, SantaLucia1998Table2FreeEnergies) {
  // The same table's dG37 column (kcal/mol), checked as dh.
  const Stack stacks[10] = {{"AA/TT", -1.00, 0}, {"AT/TA", -0.88, 0}, {"TA/AT", -0.58, 0},
                            {"CA/GT", -1.45, 0}, {"GT/CA", -1.44, 0}, {"CT/GA", -1.28, 0},
                            {"GA/CT", -1.30, 0}, {"CG/GC", -2.17, 0}, {"GC/CG", -2.24, 0},
                            {"GG/CC", -1.84, 0}};
  std::array<NnStep, 16> asSteps{};
  // Wrapping each free energy as a step with zero entropy lets expectStacks check this table too;
  // the zeros match those in the rows above.
  for (std::size_t i = 0; i < 16; ++i) asSteps[i] = {kSantaLucia1998Dg37Steps[i], 0};
  expectStacks(asSteps, stacks);
  // These close the sum as the dH and dS terms do: CGTTGA has stacks of -7.36, and 0.98 + 1.03
  // gives -5.35 kcal/mol.
  EXPECT_EQ(kSantaLucia1998Dg37TerminalGC, 0.98);
  EXPECT_EQ(kSantaLucia1998Dg37TerminalAT, 1.03);
  // Agrees with the symmetry entropy of -1.4 at 37 degrees C: 310.15 x 1.4 / 1000 = 0.434.
  EXPECT_EQ(kSantaLucia1998Dg37Symmetry, 0.43);
}

// Of the ten stacks only AA/TT differs from the 1998 values. The end terms are built differently,
// so the two sets must not be mixed: initiation counts once per duplex, and only A.T ends add to
// it. ACGTACGT has stacks of -62.0, and 0.2 + 2 x 2.2 gives -57.4 kcal/mol.
TEST(NnTables, SantaLuciaHicks2004Table1) {
  // SantaLucia & Hicks (2004) Annu Rev Biophys Biomol Struct 33:415, Table 1.
  const Stack stacks[10] = {{"AA/TT", -7.6, -21.3}, {"AT/TA", -7.2, -20.4},  {"TA/AT", -7.2, -21.3},
                            {"CA/GT", -8.5, -22.7}, {"GT/CA", -8.4, -22.4},  {"CT/GA", -7.8, -21.0},
                            {"GA/CT", -8.2, -22.2}, {"CG/GC", -10.6, -27.2}, {"GC/CG", -9.8, -24.4},
                            {"GG/CC", -8.0, -19.9}};
  expectStacks(kSantaLuciaHicks2004Steps, stacks);
  EXPECT_EQ(kSantaLuciaHicks2004Initiation.dh, 0.2);
  EXPECT_EQ(kSantaLuciaHicks2004Initiation.ds, -5.7);
  EXPECT_EQ(kSantaLuciaHicks2004TerminalAT.dh, 2.2);
  EXPECT_EQ(kSantaLuciaHicks2004TerminalAT.ds, 6.9);
  EXPECT_EQ(kSantaLuciaHicks2004Symmetry.dh, 0.0);
  EXPECT_EQ(kSantaLuciaHicks2004Symmetry.ds, -1.4);
}

TEST(NnTables, Breslauer1986Table1) {
  // Breslauer et al. (1986) PNAS 83:3746, Table 1, with Rychlik's (1990) flat
  // initiation entropy.
  const Stack stacks[10] = {{"AA/TT", -9.1, -24.0},  {"AT/TA", -8.6, -23.9},
                            {"TA/AT", -6.0, -16.9},  {"CA/GT", -5.8, -12.9},
                            {"GT/CA", -6.5, -17.3},  {"CT/GA", -7.8, -20.8},
                            {"GA/CT", -5.6, -13.5},  {"CG/GC", -11.9, -27.8},
                            {"GC/CG", -11.1, -26.7}, {"GG/CC", -11.0, -26.6}};
  expectStacks(kBreslauer1986Steps, stacks);
  // The only term added to the stacks with this table, whatever the end pairs; it shifts the
  // entropy alone.
  EXPECT_EQ(kBreslauer1986Initiation.dh, 0.0);
  EXPECT_EQ(kBreslauer1986Initiation.ds, -10.8);
}

TEST(NnTables, SaltAndAdditiveCorrections) {
  struct Constant {
    const char* source;
    double value;
    double paper;
  };
  // The ratio R is the square root of free Mg2+ over monovalent ions, both in mol/l, and picks the
  // Owczarzy equation. With 5 mM monovalent and 10 mM Mg2+ it is 0.1 / 0.005 = 20, above 6. The
  // two gas constants are not interchangeable: at 50 nM strands ln(C/4) is about -18.2, so
  // swapping them moves the entropy by 0.0036 cal/(K mol), which a Tm compared to 1e-6 degrees
  // would show.
  const Constant constants[] = {
      {"von Ahsen 2001: 120 sqrt([Mg2+] - [dNTP])", kVonAhsenDivalentFactor, 120},
      {"Schildkraut & Lifson 1965: 16.6 log10[Na+]", kSchildkrautSlope, 16.6},
      {"SantaLucia 1998: 0.368 (N - 1) ln[Na+]", kSantaLuciaSaltEntropy, 0.368},
      {"Owczarzy 2004: 4.29e-5 fGC", kOwczarzy2004GcSlope, 4.29e-5},
      {"Owczarzy 2004: -3.95e-5", kOwczarzy2004Offset, -3.95e-5},
      {"Owczarzy 2004: 9.40e-6 ln^2", kOwczarzy2004Square, 9.40e-6},
      {"Owczarzy 2008: R below 0.22", kOwczarzyRatioMonovalent, 0.22},
      {"Owczarzy 2008: R from 6", kOwczarzyRatioDivalent, 6.0},
      {"Owczarzy 2008 eq. 16: a", kOwczarzy2008Eq16A, 3.92e-5},
      {"Owczarzy 2008 eq. 16: b", kOwczarzy2008Eq16B, -9.11e-6},
      {"Owczarzy 2008 eq. 16: c", kOwczarzy2008Eq16C, 6.26e-5},
      {"Owczarzy 2008 eq. 16: d", kOwczarzy2008Eq16D, 1.42e-5},
      {"Owczarzy 2008 eq. 16: e", kOwczarzy2008Eq16E, -4.82e-4},
      {"Owczarzy 2008 eq. 16: f", kOwczarzy2008Eq16F, 5.25e-4},
      {"Owczarzy 2008 eq. 16: g", kOwczarzy2008Eq16G, 8.31e-5},
      {"Owczarzy 2008 eq. 18: 0.843", kOwczarzy2008Eq18Offset, 0.843},
      {"Owczarzy 2008 eq. 18: -0.352", kOwczarzy2008Eq18Slope, -0.352},
      {"Owczarzy 2008 eq. 19: 1.279", kOwczarzy2008Eq19Offset, 1.279},
      {"Owczarzy 2008 eq. 19: -4.03e-3", kOwczarzy2008Eq19Linear, -4.03e-3},
      {"Owczarzy 2008 eq. 19: -8.03e-3", kOwczarzy2008Eq19Square, -8.03e-3},
      {"Owczarzy 2008 eq. 20: 0.486", kOwczarzy2008Eq20Offset, 0.486},
      {"Owczarzy 2008 eq. 20: -0.258", kOwczarzy2008Eq20Linear, -0.258},
      {"Owczarzy 2008 eq. 20: 5.25e-3", kOwczarzy2008Eq20Cube, 5.25e-3},
      {"Blake & Delcourt 1996: 0.453 fGC", kBlakeDelcourtGcSlope, 0.453},
      {"Blake & Delcourt 1996: -2.88", kBlakeDelcourtOffset, -2.88},
      {"0 degrees C in K", units::kZeroCelsius, 273.15},
      {"R, SantaLucia 1998 and Rychlik 1990", units::kGasConstantRounded, 1.987},
      {"R, Owczarzy 2004 and 2008", units::kGasConstantPrecise, 1.9872},
      {"mol/l per mM", units::kMillimolar, 1e-3},
      {"mol/l per nM", units::kNanomolar, 1e-9},
  };
  // Exact comparison works because equal decimal literals give equal doubles.
  for (const Constant& c : constants) EXPECT_EQ(c.value, c.paper) << c.source;
}

}  // namespace
}  // namespace velorn::thermo
