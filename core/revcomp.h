#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velorn {

// Complement of one byte after upper-casing a to z: IUPAC letters to their
// complements, U to A, every other byte to "?".
char ComplementBase(char letter);

// The reverse complement of one line, appended to `out`.
void AppendReverseComplement(std::string& out, std::string_view line);

// Reverses the order of the lines and of the characters in each, complementing
// each character; empty lines stay, at the mirrored place.
std::vector<std::string> ReverseComplement(const std::vector<std::string>& lines);

}  // namespace velorn
