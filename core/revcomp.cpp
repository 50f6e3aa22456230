/*
 * Complements nucleotide letters through a 256-entry table built at compile time, and uses it to
 * reverse single lines or whole sequences.
 */
#include "core/revcomp.h"

#include <array>

namespace velorn {
namespace {

constexpr std::array<char, 256> makeComplements() {
  std::array<char, 256> table{};
  for (auto& c : table) c = '?';
  constexpr std::string_view kFrom = "ABCDGHKMNRSTUVWY";
  constexpr std::string_view kTo = "TVGHCDMKNYSAABWR";
  // The strings pair up by position, and both cases give an upper-case letter: b and B become V.
  // Complementing twice turns U into T, since U gives A but A gives T.
  for (std::size_t i = 0; i < kFrom.size(); ++i) {
    table[static_cast<unsigned char>(kFrom[i])] = kTo[i];
    table[static_cast<unsigned char>(kFrom[i] + 32)] = kTo[i];
  }
  return table;
}
constexpr auto kComplement = makeComplements();

}  // namespace

char ComplementBase(char letter) {
  return kComplement[static_cast<unsigned char>(letter)];
}

void AppendReverseComplement(std::string& out, std::string_view line) {
  out.reserve(out.size() + line.size());
  for (auto it = line.rbegin(); it != line.rend(); ++it) out.push_back(ComplementBase(*it));
}

std::vector<std::string> ReverseComplement(const std::vector<std::string>& lines) {
  std::vector<std::string> result;
  result.reserve(lines.size());
  // Lines AC, G become C, GT.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    result.emplace_back();
    AppendReverseComplement(result.back(), *it);
  }
  return result;
}

}  // namespace velorn
