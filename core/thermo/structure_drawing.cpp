// Drawings of structures: columns of a top and a bottom strand.
#include "core/thermo/structure_drawing.h"

#include <algorithm>

#include "core/thermo/structure_energy.h"

namespace velorn::thermo::structure {

namespace {

// Drawing of an alignment: top and bottom strands as columns. Each column
// holds a base (or blank) of each strand and whether the two are paired.
struct Column {
  char top = ' ', bottom = ' ';
  bool paired = false;
};

std::vector<std::string> DrawColumns(const std::vector<Column>& columns) {
  std::vector<std::string> lines(4, std::string(columns.size(), ' '));
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const Column& col = columns[k];
    if (col.paired) {
      lines[1][k] = col.top;
      lines[2][k] = col.bottom;
    } else {
      lines[0][k] = col.top;
      lines[3][k] = col.bottom;
    }
  }
  return lines;
}

// Aligns two runs of unpaired bases side by side, right-aligned before the
// first pair, left-aligned elsewhere.
void AppendGap(std::vector<Column>& columns, std::string_view top, std::string_view bottom,
               bool rightAlign) {
  const std::size_t width = std::max(top.size(), bottom.size());
  for (std::size_t k = 0; k < width; ++k) {
    Column col;
    const std::size_t t = rightAlign ? k + top.size() : k + width;
    const std::size_t b = rightAlign ? k + bottom.size() : k + width;
    if (t >= width && t - width < top.size()) col.top = top[t - width];
    if (b >= width && b - width < bottom.size()) col.bottom = bottom[b - width];
    columns.push_back(col);
  }
}

}  // namespace

std::vector<std::string> DrawDimer(std::string_view first, std::string_view secondReversed,
                                   const std::vector<std::pair<int, int>>& pairs) {
  std::vector<Column> columns;
  // At most one column per base.
  columns.reserve(first.size() + secondReversed.size());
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
    columns.push_back({first[i - 1], secondReversed[j - 1], true});
  }
  const auto [li, lj] = pairs.back();
  AppendGap(columns, top(li + 1, static_cast<int>(first.size())),
            bottom(lj + 1, static_cast<int>(secondReversed.size())), false);
  return DrawColumns(columns);
}

namespace {

// One stem of a hairpin as columns: the bases from..to (1-based) with the
// stem's pairs outside in; bases before the stem on top, right-aligned, and
// bases after it, to `to`, below; the loop at the right.
void AppendHairpinStem(std::vector<Column>& columns, std::string_view s,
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
    columns.push_back({s[i - 1], s[j - 1], true});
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
  std::vector<Column> columns;
  // At most one column per base and one between two stems.
  columns.reserve(2 * s.size());
  int from = 1;
  for (std::size_t k = 0; k < stems.size(); ++k) {
    if (k > 0) columns.push_back({});
    const bool last = k + 1 == stems.size();
    const int to = last ? static_cast<int>(s.size()) : stems[k].front().second;
    AppendHairpinStem(columns, s, stems[k], from, to);
    from = stems[k].front().second + 1;
  }
  return DrawColumns(columns);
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
