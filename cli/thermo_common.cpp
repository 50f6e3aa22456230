#include <variant>

#include "cli/thermo_commands.h"
#include "core/numbers.h"

namespace velorn::cli {

bool ReadBases(std::string_view typed, std::size_t minimum, std::size_t maximum, std::string& bases,
               std::string& error) {
  auto read = thermo::ReadPlainSequence(typed);
  if (auto* e = std::get_if<thermo::SequenceError>(&read)) {
    error = std::move(e->message);
    return false;
  }
  bases = std::move(std::get<thermo::PlainSequence>(read).bases);
  if (bases.size() < minimum) {
    error = "a duplex needs at least " + FormatInteger(minimum) + " bases, this has " +
            FormatInteger(bases.size());
    return false;
  }
  if (bases.size() > maximum) {
    error = FormatInteger(bases.size()) + " bases: hairpins and dimers are computed for at most " +
            FormatInteger(maximum);
    return false;
  }
  return true;
}

}  // namespace velorn::cli
