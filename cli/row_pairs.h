#pragma once

#include <optional>

namespace velorn::cli {

// The rows of a loop handed on two at a time, in their order, so that a row
// kernel can work two rows' independent chains of dependent operations side
// by side (a core overlaps them; one row after the other it mostly waits).
// `each(visit)` calls visit(row) for every row; InPairs calls
// `two(first, second)` for each pair and `one(last)` for a row left over.
// A row is held until the next one comes, so what it refers to must stay
// put until then (the rows of a chunk do: they are spans into it).
template <class Row, class Each, class Two, class One>
void InPairs(Each&& each, Two&& two, One&& one) {
  std::optional<Row> held;
  each([&](const Row& row) {
    if (held) {
      two(*held, row);
      held.reset();
    } else {
      held.emplace(row);
    }
  });
  if (held) one(*held);
}

}  // namespace velorn::cli
