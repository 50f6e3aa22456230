#include "python/arguments.h"

#include "core/numbers.h"

namespace velorn::python {
namespace {

// The 1-based position in `typed` of the letter that makes it `count` bases
// long (blanks are not bases).
std::size_t positionOfBase(std::string_view typed, std::size_t count) {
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
  if (mv) c.monovalent = *mv;
  if (dv) c.divalent = *dv;
  if (dntp) c.dntp = *dntp;
  if (dna) c.dna = *dna;
  if (dmso) c.dmso = *dmso;
  if (dmsoFactor) c.dmsoFactor = *dmsoFactor;
  if (formamide) c.formamide = *formamide;
  if (temp) c.temperature = *temp;
  const std::string bad = thermo::CheckConditions(c);
  if (!bad.empty()) throw py::value_error(bad);
  return c;
}

thermo::NnTable ParseTable(const std::string& name) {
  thermo::NnTable table;
  if (!thermo::ParseNnTable(name, table)) {
    throw py::value_error("table '" + name + "' is not santalucia or breslauer");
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

bool ReadBases(std::string_view typed, std::size_t minimum, std::size_t maximum, std::string& bases,
               InputError& error) {
  thermo::SequenceError bad;
  if (!thermo::ReadPlainSequence(typed, bases, bad)) {
    error.message = std::move(bad.message);
    error.position = bad.position;
    return false;
  }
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
    error.position = positionOfBase(typed, maximum + 1);
    return false;
  }
  return true;
}

}  // namespace velorn::python
