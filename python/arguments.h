#pragma once

// The module's keyword arguments read into the core's types, with the
// ValueError a Python user expects for a value that cannot be used.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/thermo/conditions.h"
#include "core/thermo/structure.h"
#include "python/batch.h"

namespace velorn::python {

using Number = std::optional<double>;

// The solution of a call: `conditions` (a velorn.Conditions, or the defaults)
// with every keyword given on top of it. ValueError with CheckConditions'
// sentence when it cannot be used.
thermo::Conditions ResolveConditions(const std::optional<thermo::Conditions>& conditions, Number mv,
                                     Number dv, Number dntp, Number dna, Number dmso,
                                     Number dmsoFactor, Number formamide, Number temp);

// The names velorn-calc takes; ValueError naming the keyword otherwise.
thermo::NnTable ParseTable(const std::string& name);
thermo::SaltCorrection ParseCorrection(const std::string& name);
thermo::DimerMode ParseMode(const std::string& name);

// Plain bases of `minimum` to `maximum` bases, or false with the command
// line's reason in `error` (for a sequence too long, the position of its
// first base past the limit).
bool ReadBases(std::string_view typed, std::size_t minimum, std::size_t maximum, std::string& bases,
               InputError& error);

}  // namespace velorn::python
