// Windows-1252 and UTF-8: every byte survives the round trip, and any UTF-8
// input (valid or not) converts to bytes that convert back to valid UTF-8.
#include <cstdint>

#include "core/cp1252.h"
#include "fuzz_support.h"

using namespace velorn;
using namespace velorn::fuzz;

namespace {

// Lead bytes and continuation bytes in their places (overlong forms aside).
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t length = c < 0x80             ? 1
                               : (c & 0xE0) == 0xC0 ? 2
                               : (c & 0xF0) == 0xE0 ? 3
                               : (c & 0xF8) == 0xF0 ? 4
                                                    : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = AsText(data, size);
  const std::string utf8 = Cp1252ToUtf8(bytes);
  VELORN_FUZZ_CHECK(ValidUtf8(utf8));
  VELORN_FUZZ_CHECK(Utf8ToCp1252(utf8) == bytes);
  std::string appended = "x";
  AppendCp1252AsUtf8(appended, bytes);
  VELORN_FUZZ_CHECK(appended == "x" + utf8);

  const std::string narrowed = Utf8ToCp1252(bytes);
  VELORN_FUZZ_CHECK(ValidUtf8(Cp1252ToUtf8(narrowed)));
  for (int byte = 0; byte < 256 && size == 0; ++byte) {
    const char32_t point = Cp1252ToCodePoint(static_cast<unsigned char>(byte));
    VELORN_FUZZ_CHECK(CodePointToCp1252(point) == byte);
  }
  return 0;
}
