#pragma once

#include <string>
#include <string_view>

namespace velorn {

// Sequence and document text is Windows-1252. These convert it to and from
// UTF-8 for the outside world (the window, JSON). Bytes 0x81, 0x8D, 0x8F, 0x90
// and 0x9D, undefined in the code page, map to the control characters of the
// same value, so every byte survives a round trip; a character the code page
// cannot hold becomes "?", as does a byte that is not valid UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
void AppendCp1252AsUtf8(std::string& out, std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);

// The Unicode code point of a Windows-1252 byte, and back (-1 when none).
char32_t Cp1252ToCodePoint(unsigned char byte);
int CodePointToCp1252(char32_t codePoint);

}  // namespace velorn
