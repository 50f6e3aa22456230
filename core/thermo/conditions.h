#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace velorn::thermo {

// The solution a duplex or a structure is computed in. One set of defaults for
// every command and window (peers disagree on theirs).
struct Conditions {
  double monovalent = 50.0;   // Na+ / K+ equivalent, mM
  double divalent = 1.5;      // Mg2+, mM
  double dntp = 0.6;          // total dNTP, mM
  double dna = 50.0;          // total strand concentration, nM
  double dmso = 0.0;          // percent (v/v)
  double dmsoFactor = 0.6;    // degrees Celsius per percent DMSO
  double formamide = 0.0;     // mol/l
  double temperature = 37.0;  // degrees Celsius, for dG of a duplex or a structure
};

// Nearest-neighbour table of the duplex Tm.
enum class NnTable { santalucia1998, breslauer1986, santaluciaHicks2004 };

// Salt correction of the duplex Tm.
enum class SaltCorrection { santalucia, schildkraut, owczarzy };

// Names as the command line and the settings write them: "santalucia",
// "breslauer", "santalucia2004"; "santalucia", "schildkraut", "owczarzy". Parse returns false for
// any other name.
std::string_view NnTableName(NnTable table);
bool ParseNnTable(std::string_view name, NnTable& table);
std::string_view SaltCorrectionName(SaltCorrection correction);
bool ParseSaltCorrection(std::string_view name, SaltCorrection& correction);

// Empty when the conditions can be used; otherwise one sentence naming the
// first bad value (a negative concentration, a zero strand concentration, no
// cations at all, a temperature below absolute zero).
std::string CheckConditions(const Conditions& conditions);

// A sequence of plain bases, upper case, ready for the thermodynamics.
struct PlainSequence {
  std::string bases;  // A, C, G, T only
};
// Why a typed sequence cannot be used: the offending letter and its 1-based
// position in the typed text (0 when the reason is not one letter).
struct SequenceError {
  std::string message;  // one sentence, e.g. "'N' at position 7 is not a base (A, C, G, T)"
  char letter = 0;
  std::size_t position = 0;
};
// Upper-cases, drops blanks (space, tab, CR, LF), accepts A C G T and U (as T);
// any other letter or byte is an error. An empty result is an error too.
std::variant<PlainSequence, SequenceError> ReadPlainSequence(std::string_view typed);
// The same, accepting the IUPAC ambiguity letters too (B D H K M N R S V W Y,
// upper-cased), for the commands that give a Tm range.
bool ReadIupacSequence(std::string_view typed, std::string& bases, SequenceError& error);
// The same into `bases` (replaced, its storage reused, so a stream of rows
// need not allocate); false with `error` set when the text cannot be used.
bool ReadPlainSequence(std::string_view typed, std::string& bases, SequenceError& error);

}  // namespace velorn::thermo
