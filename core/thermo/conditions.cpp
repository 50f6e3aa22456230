/*
 * Reads and checks the inputs of a duplex calculation: option names, reaction conditions and the
 * typed sequence. Names are matched against fixed spellings in both directions, CheckConditions
 * turns the first broken rule into a sentence, and the sequence readers share readSequence,
 * differing only in whether ambiguity letters pass. Failures come back as values (false, a message
 * or a SequenceError), and no state is kept between calls.
 */
#include "core/thermo/conditions.h"

#include <cmath>
#include <cstdio>

#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/units.h"

namespace velorn::thermo {
namespace {

// With %g the value keeps six significant digits and no trailing zeros, so 50.0 prints as 50.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool isDegenerate(char upper) {
  switch (upper) {
    case 'B':
    case 'D':
    case 'H':
    case 'K':
    case 'M':
    case 'N':
    case 'R':
    case 'S':
    case 'V':
    case 'W':
    case 'Y':
      return true;
    default:
      return false;
  }
}

// Printable bytes are quoted and the rest given in hex. Going through unsigned char keeps high
// bytes from turning negative where char is signed, so 0xE9 is shown with two digits.
std::string shownByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7f) return std::string("'") + c + "'";
  char text[16];
  std::snprintf(text, sizeof text, "byte 0x%02X", u);
  return text;
}

}  // namespace

std::string_view NnTableName(NnTable table) {
  switch (table) {
    case NnTable::breslauer1986:
      return "breslauer";
    case NnTable::santaluciaHicks2004:
      return "santalucia2004";
    case NnTable::santalucia1998:
      break;
  }
  // santalucia1998 leaves the switch to land here, as would a value outside the enumeration.
  return "santalucia";
}

// Matching is exact, case included, and an unknown name leaves table as it was.
bool ParseNnTable(std::string_view name, NnTable& table) {
  if (name == "santalucia") {
    table = NnTable::santalucia1998;
  } else if (name == "breslauer") {
    table = NnTable::breslauer1986;
  } else if (name == "santalucia2004") {
    table = NnTable::santaluciaHicks2004;
  } else {
    return false;
  }
  return true;
}

std::string_view SaltCorrectionName(SaltCorrection correction) {
  switch (correction) {
    case SaltCorrection::schildkraut:
      return "schildkraut";
    case SaltCorrection::owczarzy:
      return "owczarzy";
    case SaltCorrection::santalucia:
      break;
  }
  return "santalucia";
}

bool ParseSaltCorrection(std::string_view name, SaltCorrection& correction) {
  if (name == "santalucia") {
    correction = SaltCorrection::santalucia;
  } else if (name == "schildkraut") {
    correction = SaltCorrection::schildkraut;
  } else if (name == "owczarzy") {
    correction = SaltCorrection::owczarzy;
  } else {
    return false;
  }
  return true;
}

std::string CheckConditions(const Conditions& c) {
  struct Value {
    const char* what;
    double value;
    const char* unit;
    bool mayBeNegative;
  };
  const Value values[] = {
      {"monovalent cation concentration", c.monovalent, " mM", false},
      {"Mg2+ concentration", c.divalent, " mM", false},
      {"dNTP concentration", c.dntp, " mM", false},
      {"strand concentration", c.dna, " nM", false},
      {"DMSO concentration", c.dmso, "%", false},
      {"DMSO factor", c.dmsoFactor, " degrees per %", false},
      {"formamide concentration", c.formamide, " mol/l", false},
      {"temperature", c.temperature, " degrees C", true},
  };
  // This loop runs first because NaN compares false with everything and would slip through the
  // v.value < 0 test below.
  for (const Value& v : values) {
    if (!std::isfinite(v.value)) return std::string("the ") + v.what + " is not a number";
  }
  for (const Value& v : values) {
    if (v.value < 0 && !v.mayBeNegative) {
      return std::string("the ") + v.what + " cannot be negative (" + number(v.value) + v.unit +
             ")";
    }
  }
  // Negative values are already gone, so this catches exactly zero.
  if (c.dna <= 0) return "the strand concentration must be above 0 nM";
  if (c.dmso > 100) return "the DMSO concentration cannot exceed 100% (" + number(c.dmso) + "%)";
  if (c.temperature < -units::kZeroCelsius) {
    return "the temperature is below absolute zero (" + number(c.temperature) + " degrees C)";
  }
  // Comes last, so the equivalent is computed from finite values already checked for range; the
  // negated test also refuses a NaN result.
  if (!(MonovalentEquivalent(c) > 0)) {
    return "no cations: with no monovalent ions and no Mg2+ left free of dNTP the salt "
           "correction is infinite";
  }
  return {};
}

namespace {

// Empty text counts as not plain, so that it takes the slower path and gets its error there.
bool plainUpperCase(std::string_view typed) {
  for (char c : typed) {
    if (c != 'A' && c != 'C' && c != 'G' && c != 'T') return false;
  }
  return !typed.empty();
}

bool readSequence(std::string_view typed, bool degenerateAllowed, std::string& bases,
                  SequenceError& error) {
  // Most rows are typed as they are read: one copy.
  if (plainUpperCase(typed)) {
    bases.assign(typed);
    return true;
  }
  bases.clear();
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    switch (upper) {
      case 'A':
      case 'C':
      case 'G':
      case 'T':
        bases.push_back(upper);
        // Goes on with the for loop; only a break reaches the checks below the switch.
        continue;
      case 'U':
        bases.push_back('T');
        continue;
      default:
        break;
    }
    if (degenerateAllowed && isDegenerate(upper)) {
      bases.push_back(upper);
      continue;
    }
    error.letter = c;
    // Counts from 1 over the typed text, skipped blanks included: in AC GX the X is at position 5.
    // The bases read before it stay in the output.
    error.position = i + 1;
    error.message =
        shownByte(c) + " at position " + std::to_string(i + 1) +
        (degenerateAllowed     ? " is not a base (A, C, G, T, U or an IUPAC ambiguity letter)"
         : isDegenerate(upper) ? " is a degenerate base; only A, C, G, T and U can be used"
                               : " is not a base (A, C, G, T or U)");
    return false;
  }
  // Reached by empty text or blanks alone; position 0 tells this from a bad byte, whose position
  // is at least 1.
  if (bases.empty()) {
    error = SequenceError{"the sequence has no bases", 0, 0};
    return false;
  }
  return true;
}

}  // namespace

bool ReadPlainSequence(std::string_view typed, std::string& bases, SequenceError& error) {
  return readSequence(typed, false, bases, error);
}

bool ReadIupacSequence(std::string_view typed, std::string& bases, SequenceError& error) {
  return readSequence(typed, true, bases, error);
}

std::variant<PlainSequence, SequenceError> ReadPlainSequence(std::string_view typed) {
  PlainSequence plain;
  SequenceError error;
  if (!ReadPlainSequence(typed, plain.bases, error)) return error;
  return plain;
}

}  // namespace velorn::thermo
