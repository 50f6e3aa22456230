/*
 * Walks through help text once, line by line, collecting names only after the heading has been
 * seen.
 */
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace velorn::testing {

// The commands velorn-calc's --help lists under "Subcommands:", in order.
inline std::vector<std::string> ListedCommands(const std::string& help) {
  std::istringstream lines(help);
  std::vector<std::string> commands;
  bool listed = false;
  // Exactly two spaces count, so a description continued on a deeper-indented line is not taken
  // for a command.
  const std::regex entry(R"(^  ([a-z][a-z0-9-]*)\s)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.rfind("Subcommands:", 0) == 0) {
      listed = true;
    } else if (listed && std::regex_search(line, m, entry)) {
      commands.push_back(m[1]);
    }
  }
  return commands;
}

}  // namespace velorn::testing
