/*
 * Turns the loosely typed arguments of a Python call into checked core values. Conditions, names
 * and the annealing temperature are refused by throwing ValueError at once, while the functions
 * that read bases fill an InputError and return false, so that they can run on worker threads and
 * leave the raising to the caller. A sequence passes the core's reader first and the length limits
 * second; a caller that accepts degenerate letters then asks IsPlain and, if that says no,
 * WithinVariantBound.
 */
#include "python/arguments.h"

#include <charconv>
#include <cmath>

#include "core/numbers.h"

namespace velorn::python {
namespace {

// Each condition's keyword and the range velorn-calc accepts for its option
// (what a solution can physically hold), so that the module refuses what the
// command refuses.
struct ConditionRange {
  const char* keyword;
  // A pointer to member, so that the one loop in ResolveConditions can read each field of whatever
  // Conditions it is given.
  double thermo::Conditions::*value;
  const char* unit;
  double lowest;
  double highest;
};

constexpr ConditionRange kConditionRanges[] = {
    {"mv", &thermo::Conditions::monovalent, "mM", 0, 5000},
    {"dv", &thermo::Conditions::divalent, "mM", 0, 1000},
    {"dntp", &thermo::Conditions::dntp, "mM", 0, 1000},
    {"dna", &thermo::Conditions::dna, "nM", 0.001, 1e6},
    {"dmso", &thermo::Conditions::dmso, "%", 0, 100},
    {"dmso_factor", &thermo::Conditions::dmsoFactor, "degrees C", 0, 2},
    {"formamide", &thermo::Conditions::formamide, "mol/l", 0, 25},
    {"temp", &thermo::Conditions::temperature, "degrees C", 0, 100},
};

// Without an exponent, as a user types it: "1000000", "0.001".
std::string plainNumber(double value) {
  // Fixed notation can need over 300 characters, as the largest double has 309 digits before the
  // point. to_chars writes no terminating zero, so the string is built from the two pointers.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::string shortestNumber(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string outsideRange(const char* keyword, double value, const char* unit, double lowest,
                         double highest) {
  // Very small and very large values go out in shortest form, so 2e20 reads "2e+20" and not 21
  // digits. Zero and NaN fail the test too and print as "0" and "nan".
  const bool plainly = std::fabs(value) >= 1e-6 && std::fabs(value) < 1e15;
  return std::string(keyword) + ": " + (plainly ? plainNumber(value) : shortestNumber(value)) +
         " " + unit + " is outside " + plainNumber(lowest) + " to " + plainNumber(highest) + " " +
         unit;
}

// The 1-based position in `typed` of the letter that makes it `count` bases
// long (blanks are not bases).
std::size_t positionOfBase(std::string_view typed, std::size_t count) {
  // With "AC GT" and count 3 the blank is passed over, G is the third base and the result is 4.
  // Fewer than `count` bases give 0, the value for no particular character.
  std::size_t bases = 0;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (++bases == count) return i + 1;
  }
  return 0;
}

}  // namespace

thermo::Conditions ResolveConditions(const std::optional<thermo::Conditions>& conditions, Number mv,
                                     Number dv, Number dntp, Number dna, Number dmso,
                                     Number dmsoFactor, Number formamide, Number temp) {
  thermo::Conditions c = conditions.value_or(thermo::Conditions{});
  // The test is for presence, not for a nonzero value: dmso=0 replaces a dmso of 10 from
  // `conditions`.
  if (mv) c.monovalent = *mv;
  if (dv) c.divalent = *dv;
  if (dntp) c.dntp = *dntp;
  if (dna) c.dna = *dna;
  if (dmso) c.dmso = *dmso;
  if (dmsoFactor) c.dmsoFactor = *dmsoFactor;
  if (formamide) c.formamide = *formamide;
  if (temp) c.temperature = *temp;
  for (const ConditionRange& range : kConditionRanges) {
    const double value = c.*range.value;
    // Written as a negated "inside" so that NaN, which fails every comparison, is refused as well.
    if (!(value >= range.lowest && value <= range.highest)) {
      throw py::value_error(
          outsideRange(range.keyword, value, range.unit, range.lowest, range.highest));
    }
  }
  // Runs after the ranges, so that a single value out of range is reported under its keyword
  // first. An empty string means no complaint.
  const std::string bad = thermo::CheckConditions(c);
  if (!bad.empty()) throw py::value_error(bad);
  return c;
}

thermo::NnTable ParseTable(const std::string& name) {
  thermo::NnTable table;
  // `table` has no value until the parser accepts the name, so it must not be read on the failing
  // path. The three parsers below work the same way.
  if (!thermo::ParseNnTable(name, table)) {
    throw py::value_error("table '" + name + "' is not santalucia, santalucia2004 or breslauer");
  }
  return table;
}

thermo::SaltCorrection ParseCorrection(const std::string& name) {
  thermo::SaltCorrection correction;
  if (!thermo::ParseSaltCorrection(name, correction)) {
    throw py::value_error("salt_correction '" + name +
                          "' is not santalucia, schildkraut or owczarzy");
  }
  return correction;
}

thermo::DimerMode ParseMode(const std::string& name) {
  thermo::DimerMode mode;
  if (!thermo::ParseDimerMode(name, mode)) {
    throw py::value_error("mode '" + name + "' is not any, end1 or end2");
  }
  return mode;
}

thermo::StructureRank ParseRank(const std::string& name) {
  thermo::StructureRank rank;
  if (!thermo::ParseStructureRank(name, rank)) {
    throw py::value_error("rank '" + name + "' is not tm or dg");
  }
  return rank;
}

std::optional<double> ReadAnneal(const std::optional<double>& anneal) {
  // None passes through untouched, and the negated test refuses NaN.
  if (anneal && !(*anneal >= kLowestAnneal && *anneal <= kHighestAnneal)) {
    throw py::value_error(
        outsideRange("anneal", *anneal, "degrees C", kLowestAnneal, kHighestAnneal));
  }
  return anneal;
}

bool ReadBases(std::string_view typed, std::size_t minimum, std::size_t maximum, std::string& bases,
               InputError& error, Letters letters) {
  thermo::SequenceError bad;
  const bool read = letters == Letters::iupac ? thermo::ReadIupacSequence(typed, bases, bad)
                                              : thermo::ReadPlainSequence(typed, bases, bad);
  if (!read) {
    error.message = std::move(bad.message);
    error.position = bad.position;
    return false;
  }
  // The length is counted in bases after reading, not in typed characters. No single character is
  // at fault, hence position 0.
  if (bases.size() < minimum) {
    error.message = "a duplex needs at least " + FormatInteger(minimum) + " bases, this has " +
                    FormatInteger(bases.size());
    error.position = 0;
    return false;
  }
  if (bases.size() > maximum) {
    error.message = FormatInteger(bases.size()) +
                    " bases: hairpins and dimers are computed for at most " +
                    FormatInteger(maximum);
    // With a maximum of 60 and no blanks this is 61. The search runs over the typed text, since
    // blanks shift the position there.
    error.position = positionOfBase(typed, maximum + 1);
    return false;
  }
  return true;
}

// True for an empty sequence; lower case letters and U count as not plain.
bool IsPlain(std::string_view bases) {
  for (char b : bases) {
    if (b != 'A' && b != 'C' && b != 'G' && b != 'T') return false;
  }
  return true;
}

bool WithinVariantBound(std::string_view bases, InputError& error) {
  const std::uint64_t count = thermo::DuplexVariantCount(bases);
  if (count <= thermo::kMaxDuplexVariants) return true;
  // A count of UINT64_MAX, about 1.8 x 10^19, is worded as a bound and not printed as an exact
  // figure.
  error.message = "too degenerate: " +
                  (count == UINT64_MAX ? std::string("more than 10^19") : FormatInteger(count)) +
                  " plain sequences; a Tm range is computed for at most " +
                  FormatInteger(thermo::kMaxDuplexVariants);
  error.position = 0;
  return false;
}

}  // namespace velorn::python
