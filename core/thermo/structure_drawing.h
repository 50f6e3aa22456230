#pragma once

// Drawings of hairpins and dimers (internal to core/thermo), in the layout
// Structure::drawing states.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velorn::thermo::structure {

// `first` on top 5' to 3', `secondReversed` below it (the second strand 3' to
// 5'); pairs (index in first, index in secondReversed), 1-based, in order.
std::vector<std::string> DrawDimer(std::string_view first, std::string_view secondReversed,
                                   const std::vector<std::pair<int, int>>& pairs);

// Every stem of the pairs (5' base, 3' base), each drawn as a hairpin of its
// own, stems side by side 5' to 3'.
std::vector<std::string> DrawHairpin(std::string_view s,
                                     const std::vector<std::pair<int, int>>& pairs);

}  // namespace velorn::thermo::structure
