#pragma once

// The module's keyword arguments read into the core's types, with the
// ValueError a Python user expects for a value that cannot be used.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/thermo/conditions.h"
#include "core/thermo/duplex.h"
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
thermo::StructureRank ParseRank(const std::string& name);

// check's annealing temperature: the range of velorn-calc check --anneal,
// degrees C; ValueError naming the keyword outside it.
inline constexpr double kLowestAnneal = -273.15;
inline constexpr double kHighestAnneal = 1000;
std::optional<double> ReadAnneal(const std::optional<double>& anneal);

// Which letters a command takes: tm and check read IUPAC letters (a
// degenerate primer), hairpin and dimer plain bases only.
enum class Letters { plain, iupac };

// Plain bases of `minimum` to `maximum` bases, or false with the command
// line's reason in `error` (for a sequence too long, the position of its
// first base past the limit).
bool ReadBases(std::string_view typed, std::size_t minimum, std::size_t maximum, std::string& bases,
               InputError& error, Letters letters = Letters::plain);

// Whether every letter of `bases` (upper case) is A, C, G or T.
bool IsPlain(std::string_view bases);
// False with velorn-calc's "too degenerate" reason when `bases` stands for
// more plain sequences than a Tm range is computed for.
bool WithinVariantBound(std::string_view bases, InputError& error);

}  // namespace velorn::python
