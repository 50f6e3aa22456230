#pragma once

#include <string>
#include <string_view>

namespace velorn {

// The IUPAC nucleotide letters; the 1-based position of a letter is the bit
// mask of the bases it stands for (A = 1, C = 2, G = 4, T = 8).
inline constexpr std::string_view IupacCodes = "ACMGRSVTWYHKDBN";

// Bit mask of an IUPAC letter (1 to 15), or 0 for any other byte, lower-case
// letters and U included.
int IupacMask(char letter);
inline bool IsIupacLetter(char letter) {
  return IupacMask(letter) != 0;
}

// Upper-cases a to z only; every other byte is left as it is, whatever the locale.
constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Turns typed oligo text into grouped IUPAC text: each parenthesised group of
// A, C, G and T becomes the one letter for its bases (a group with none of them
// disappears), every byte that is not an IUPAC letter is dropped, and a blank
// follows every third letter. Linear in the length of the text, at any length.
std::string ConvertToIupac(std::string_view text);
// The same, appended to `out` (which is not cleared), so hot loops reuse storage.
void AppendIupac(std::string& out, std::string_view text);

// The GCG checksum: the sum of weight(i) x code of every checksum letter
// (A B C D G H K M N R S T U V W Y) at 1-based position i, weights cycling
// 1..57, taken modulo 10000 exactly at any length; 0 to 9999.
unsigned GcgChecksumValue(std::string_view text);
// The checksum as plain decimal text.
std::string GcgChecksum(std::string_view text);

}  // namespace velorn
