// Hairpins or dimers of many sequences in one process, read and written as
// primer3's `ntthal -i` does (one sequence, or two separated by a comma, a
// line), so that bench/compare_structures.sh can time and compare both on the
// same input. Prints "dS dH dG t" (cal/(K mol), cal/mol, cal/mol, C) per line,
// or "none".
// With -exact the four figures are printed in hexadecimal, every bit of
// them, so that two builds can be compared for identical results.
//   structure_batch -a ANY|END1|END2|HAIRPIN -mv MM -dv MM -n MM -d NM -t C [-rank tm|dg] [-draw]
//   [-exact]
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "core/thermo/structure.h"

namespace {

// "%.3f %.0f %.2f %.4f\n" of dS, dH, dG, Tm (the same bytes: both round
// exactly), without printf's cost weighing in the figures.
void PrintFigures(const velorn::thermo::Structure& s) {
  char text[160];
  char* end = text;
  const auto put = [&](double value, int digits, char after) {
    end = std::to_chars(end, text + sizeof text - 1, value, std::chars_format::fixed, digits).ptr;
    *end++ = after;
  };
  put(s.ds, 3, ' ');
  put(s.dh * 1000, 0, ' ');
  put(s.dg * 1000, 2, ' ');
  put(s.tm, 4, '\n');
  std::fwrite(text, 1, static_cast<std::size_t>(end - text), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  velorn::thermo::Conditions conditions;
  std::string mode = "ANY";
  velorn::thermo::StructureRank rank = velorn::thermo::StructureRank::tm;
  bool draw = false;
  bool exact = false;
  for (int k = 1; k < argc; ++k) {
    const std::string option = argv[k];
    if (option == "-draw") {
      draw = true;
      continue;
    }
    if (option == "-exact") {
      exact = true;
      continue;
    }
    if (k + 1 >= argc) {
      std::cerr << "missing value after " << option << '\n';
      return 2;
    }
    const std::string value = argv[++k];
    if (option == "-a")
      mode = value;
    else if (option == "-rank" && velorn::thermo::ParseStructureRank(value, rank))
      continue;
    else if (option == "-mv")
      conditions.monovalent = std::atof(value.c_str());
    else if (option == "-dv")
      conditions.divalent = std::atof(value.c_str());
    else if (option == "-n")
      conditions.dntp = std::atof(value.c_str());
    else if (option == "-d")
      conditions.dna = std::atof(value.c_str());
    else if (option == "-t")
      conditions.temperature = std::atof(value.c_str());
    else {
      std::cerr << "unknown option " << option << '\n';
      return 2;
    }
  }
  // Lines read through the stream's own buffer, not character by character in
  // step with stdio: the driver's reading should not weigh in the figures.
  // Output stays on printf only.
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    velorn::thermo::Structure s;
    if (mode == "HAIRPIN") {
      s = velorn::thermo::Hairpin(line, conditions, rank);
    } else {
      const std::size_t comma = line.find(',');
      const std::string_view first = std::string_view(line).substr(0, comma);
      const std::string_view second =
          comma == std::string::npos ? first : std::string_view(line).substr(comma + 1);
      const velorn::thermo::DimerMode dimerMode = mode == "END1"   ? velorn::thermo::DimerMode::end1
                                                  : mode == "END2" ? velorn::thermo::DimerMode::end2
                                                                   : velorn::thermo::DimerMode::any;
      s = velorn::thermo::Dimer(first, second, conditions, dimerMode, rank);
    }
    if (!s.found) {
      std::printf("none\n");
    } else {
      if (exact)
        std::printf("%a %a %a %a\n", s.ds, s.dh, s.dg, s.tm);
      else
        PrintFigures(s);
      if (draw) {
        for (const std::string& l : s.drawing) std::printf("|%s|\n", l.c_str());
        if (mode == "HAIRPIN") {
          // Pairs as ntthal's SEQ line: / at the 5' base, \ at the 3' one.
          std::string marks(line.size(), '-');
          for (const auto& [i, j] : s.pairs) {
            marks[i - 1] = '/';
            marks[j - 1] = '\\';
          }
          std::printf("%s\n", marks.c_str());
        }
      }
    }
  }
  return 0;
}
