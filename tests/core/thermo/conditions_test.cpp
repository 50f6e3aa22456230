/*
 * Checks how solution conditions, typed sequences and option names are validated. Usable
 * conditions give an empty text and unusable ones a message; reading a sequence gives a variant
 * with either the cleaned bases or an error; parsing a name returns a bool and passes the value
 * out through its second argument. Messages are compared word for word, so rewording one means
 * changing its row here.
 */
#include "core/thermo/conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velorn::thermo {
namespace {

TEST(CheckConditions, NamesTheFirstUnusableValue) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(Conditions&);
    const char* message;  // empty: usable
  };
  // A row changes only the fields it sets, and the rest keep their defaults. That is why "Mg2+
  // alone" passes while "all Mg2+ bound by dNTP" fails: the default Mg2+ exceeds the default dNTP
  // but not 2 mM. Zero is accepted for one kind of cation as long as the other is left, but never
  // for the strands, and infinity gets the same wording as NaN.
  const Case cases[] = {
      {"defaults", [](Conditions&) {}, ""},
      {"Mg2+ alone", [](Conditions& c) { c.monovalent = 0; }, ""},
      {"monovalent alone", [](Conditions& c) { c.divalent = c.dntp = 0; }, ""},
      {"below zero Celsius", [](Conditions& c) { c.temperature = -20; }, ""},
      {"negative monovalent", [](Conditions& c) { c.monovalent = -5; },
       "the monovalent cation concentration cannot be negative (-5 mM)"},
      {"negative Mg2+", [](Conditions& c) { c.divalent = -0.5; },
       "the Mg2+ concentration cannot be negative (-0.5 mM)"},
      {"negative dNTP", [](Conditions& c) { c.dntp = -1; },
       "the dNTP concentration cannot be negative (-1 mM)"},
      {"no strands", [](Conditions& c) { c.dna = 0; },
       "the strand concentration must be above 0 nM"},
      {"negative DMSO", [](Conditions& c) { c.dmso = -2; },
       "the DMSO concentration cannot be negative (-2%)"},
      {"more DMSO than liquid", [](Conditions& c) { c.dmso = 120; },
       "the DMSO concentration cannot exceed 100% (120%)"},
      {"negative formamide", [](Conditions& c) { c.formamide = -1; },
       "the formamide concentration cannot be negative (-1 mol/l)"},
      {"below absolute zero", [](Conditions& c) { c.temperature = -300; },
       "the temperature is below absolute zero (-300 degrees C)"},
      {"not a number", [](Conditions& c) { c.dna = std::nan(""); },
       "the strand concentration is not a number"},
      {"infinite", [](Conditions& c) { c.monovalent = std::numeric_limits<double>::infinity(); },
       "the monovalent cation concentration is not a number"},
      {"no cations at all", [](Conditions& c) { c.monovalent = c.divalent = c.dntp = 0; },
       "no cations: with no monovalent ions and no Mg2+ left free of dNTP the salt correction is "
       "infinite"},
      {"all Mg2+ bound by dNTP", [](Conditions& c) { c.monovalent = 0, c.dntp = 2; },
       "no cations: with no monovalent ions and no Mg2+ left free of dNTP the salt correction is "
       "infinite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each row keeps one row's change from reaching the next.
    Conditions conditions;
    c.change(conditions);
    EXPECT_EQ(CheckConditions(conditions), c.message);
  }
}

TEST(ReadPlainSequence, AcceptsBasesOfEitherCaseDropsBlanksReadsUAsT) {
  // Blanks are dropped wherever they stand, line ends included, and U is stored as T, so "uUaC"
  // gives "TTAC".
  const std::pair<const char*, const char*> cases[] = {
      {"acgt", "ACGT"}, {" AC gt\t\r\n", "ACGT"}, {"uUaC", "TTAC"}, {"G", "G"}};
  for (auto [typed, bases] : cases) {
    const auto read = ReadPlainSequence(typed);
    // ASSERT rather than EXPECT, since std::get on the wrong alternative would throw.
    ASSERT_TRUE(std::holds_alternative<PlainSequence>(read)) << typed;
    EXPECT_EQ(std::get<PlainSequence>(read).bases, bases);
  }
}

TEST(ReadPlainSequence, NamesTheLetterAndItsPositionInTheTypedText) {
  struct Case {
    const char* typed;
    char letter;
    // Counted from 1 over the text as typed, blanks included: the N of "AC GTN" is at 6 although
    // it is the fifth letter. With no letter to blame, both this and the letter are 0.
    std::size_t position;
    const char* message;
  };
  // Codes that stand for several bases, such as N and r, get a different message from characters
  // that are no base at all. The letter is reported in the case it was typed, and the non-ASCII
  // byte is shown in hex.
  const Case cases[] = {
      {"AC GTN", 'N', 6,
       "'N' at position 6 is a degenerate base; only A, C, G, T and U can be used"},
      {"acgr", 'r', 4, "'r' at position 4 is a degenerate base; only A, C, G, T and U can be used"},
      {"AC-GT", '-', 3, "'-' at position 3 is not a base (A, C, G, T or U)"},
      {"ACX", 'X', 3, "'X' at position 3 is not a base (A, C, G, T or U)"},
      {"A\xE9", '\xE9', 2, "byte 0xE9 at position 2 is not a base (A, C, G, T or U)"},
      {"", 0, 0, "the sequence has no bases"},
      {" \t ", 0, 0, "the sequence has no bases"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto read = ReadPlainSequence(c.typed);
    ASSERT_TRUE(std::holds_alternative<SequenceError>(read));
    const SequenceError& e = std::get<SequenceError>(read);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.letter, c.letter);
    EXPECT_EQ(e.position, c.position);
  }
}

TEST(Names, ParseWhatTheyWrite) {
  for (NnTable t : {NnTable::santalucia1998, NnTable::breslauer1986}) {
    // Starts as the other table, so a parse that reports success without writing its result fails
    // below.
    NnTable back = t == NnTable::santalucia1998 ? NnTable::breslauer1986 : NnTable::santalucia1998;
    ASSERT_TRUE(ParseNnTable(NnTableName(t), back));
    EXPECT_EQ(back, t);
  }
  for (SaltCorrection s :
       {SaltCorrection::santalucia, SaltCorrection::schildkraut, SaltCorrection::owczarzy}) {
    SaltCorrection back = SaltCorrection::santalucia;
    ASSERT_TRUE(ParseSaltCorrection(SaltCorrectionName(s), back));
    EXPECT_EQ(back, s);
  }
  EXPECT_EQ(NnTableName(NnTable::breslauer1986), "breslauer");
  EXPECT_EQ(SaltCorrectionName(SaltCorrection::owczarzy), "owczarzy");
  // Refused text must leave the caller's value alone, which the checks after the failed parses
  // confirm. A known name with more text behind it, such as "owczarzy2008", is refused as well.
  NnTable table = NnTable::breslauer1986;
  EXPECT_FALSE(ParseNnTable("SantaLucia", table));
  EXPECT_FALSE(ParseNnTable("", table));
  EXPECT_EQ(table, NnTable::breslauer1986);
  SaltCorrection correction = SaltCorrection::owczarzy;
  EXPECT_FALSE(ParseSaltCorrection("owczarzy2008", correction));
  EXPECT_EQ(correction, SaltCorrection::owczarzy);
}

}  // namespace
}  // namespace velorn::thermo
