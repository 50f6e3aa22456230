// Drawings of structures: columns of a top and a bottom strand.
#include "core/thermo/structure_drawing.h"

#include <algorithm>
#include <utility>

#include "core/thermo/structure_energy.h"

namespace velorn::thermo::structure {

namespace {

// Drawing of an alignment, built column by column: lines 0 and 3 hold the
// unpaired bases of the top and bottom strands, lines 1 and 2 the paired
// ones (the layout Structure::drawing states).
struct Lines {
  std::vector<std::string> lines;
  std::size_t width = 0;  // columns so far
  // Room for `columns` columns, blank; Take() cuts the lines to their width.
  explicit Lines(std::size_t columns) : lines(4, std::string(columns, ' ')) {}
  void Unpaired(char top, char bottom) {
    lines[0][width] = top;
    lines[3][width++] = bottom;
  }
  void Paired(char top, char bottom) {
    lines[1][width] = top;
    lines[2][width++] = bottom;
  }
  void Blank() { ++width; }
  std::vector<std::string> Take() {
    for (std::string& line : lines) line.resize(width);
    return std::move(lines);
  }
};

// Aligns two runs of unpaired bases side by side, right-aligned before the
// first pair, left-aligned elsewhere.
void AppendGap(Lines& lines, std::string_view top, std::string_view bottom, bool rightAlign) {
  const std::size_t width = std::max(top.size(), bottom.size());
  // Blanks before a shorter run when right-aligned, after it otherwise.
  const std::size_t topFrom = rightAlign ? width - top.size() : 0;
  const std::size_t bottomFrom = rightAlign ? width - bottom.size() : 0;
  for (std::size_t k = 0; k < width; ++k) {
    const char t = k >= topFrom && k - topFrom < top.size() ? top[k - topFrom] : ' ';
    const char b = k >= bottomFrom && k - bottomFrom < bottom.size() ? bottom[k - bottomFrom] : ' ';
    lines.Unpaired(t, b);
  }
}

}  // namespace

std::vector<std::string> DrawDimer(std::string_view first, std::string_view secondReversed,
                                   const std::vector<std::pair<int, int>>& pairs) {
  // At most one column per base.
  Lines columns(first.size() + secondReversed.size());
  const auto top = [&](int from, int to) { return first.substr(from - 1, to - from + 1); };
  const auto bottom = [&](int from, int to) {
    return secondReversed.substr(from - 1, to - from + 1);
  };
  AppendGap(columns, top(1, pairs.front().first - 1), bottom(1, pairs.front().second - 1), true);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto [i, j] = pairs[k];
    if (k > 0) {
      const auto [pi, pj] = pairs[k - 1];
      AppendGap(columns, top(pi + 1, i - 1), bottom(pj + 1, j - 1), false);
    }
    columns.Paired(first[i - 1], secondReversed[j - 1]);
  }
  const auto [li, lj] = pairs.back();
  AppendGap(columns, top(li + 1, static_cast<int>(first.size())),
            bottom(lj + 1, static_cast<int>(secondReversed.size())), false);
  return columns.Take();
}

namespace {

// One stem of a hairpin as columns: the bases from..to (1-based) with the
// stem's pairs outside in; bases before the stem on top, right-aligned, and
// bases after it, to `to`, below; the loop at the right.
void AppendHairpinStem(Lines& columns, std::string_view s,
                       const std::vector<std::pair<int, int>>& stem, int from, int to) {
  const std::string rev = Reversed(s);
  const int n = static_cast<int>(s.size());
  const auto top = [&](int lo, int hi) { return s.substr(lo - 1, std::max(0, hi - lo + 1)); };
  // Bottom strand read from the 3' end: position p is rev[n - p].
  const auto bottom = [&](int hi, int lo) {
    return std::string_view(rev).substr(n - hi, std::max(0, hi - lo + 1));
  };
  AppendGap(columns, top(from, stem.front().first - 1), bottom(to, stem.front().second + 1), true);
  for (std::size_t k = 0; k < stem.size(); ++k) {
    const auto [i, j] = stem[k];
    if (k > 0) {
      const auto [pi, pj] = stem[k - 1];
      AppendGap(columns, top(pi + 1, i - 1), bottom(pj - 1, j + 1), false);
    }
    columns.Paired(s[i - 1], s[j - 1]);
  }
  const auto [li, lj] = stem.back();
  const int loop = lj - li - 1;
  const int upper = (loop + 1) / 2;
  AppendGap(columns, top(li + 1, li + upper), bottom(lj - 1, li + upper + 1), false);
}

}  // namespace

// Every stem the figures count, 5' to 3', each drawn as a hairpin of its own
// and separated by a blank column; the bases between two stems stand before
// the second, the 3' tail below the last.
std::vector<std::string> DrawHairpin(std::string_view s,
                                     const std::vector<std::pair<int, int>>& pairs) {
  std::vector<std::vector<std::pair<int, int>>> stems;
  for (const auto& p : pairs) {
    if (stems.empty() || p.first > stems.back().back().second) stems.emplace_back();
    stems.back().push_back(p);
  }
  // At most one column per base and one between two stems.
  Lines columns(2 * s.size());
  int from = 1;
  for (std::size_t k = 0; k < stems.size(); ++k) {
    if (k > 0) columns.Blank();
    const bool last = k + 1 == stems.size();
    const int to = last ? static_cast<int>(s.size()) : stems[k].front().second;
    AppendHairpinStem(columns, s, stems[k], from, to);
    from = stems[k].front().second + 1;
  }
  return columns.Take();
}

}  // namespace velorn::thermo::structure

namespace velorn::thermo {

std::string StructureOneLine(const Structure& structure) {
  if (!structure.found || structure.drawing.size() != 4) return {};
  std::string top, bottom;
  const std::vector<std::string>& d = structure.drawing;
  for (std::size_t k = 0; k < d[0].size(); ++k) {
    const char t = d[1][k] != ' ' ? d[1][k] : d[0][k];
    const char b = d[2][k] != ' ' ? d[2][k] : d[3][k];
    const bool paired = d[1][k] != ' ';
    top.push_back(t == ' ' ? '.' : paired ? t : static_cast<char>(t - 'A' + 'a'));
    bottom.push_back(b == ' ' ? '.' : paired ? b : static_cast<char>(b - 'A' + 'a'));
  }
  return "5'-" + top + "-3' / 3'-" + bottom + "-5'";
}

}  // namespace velorn::thermo
