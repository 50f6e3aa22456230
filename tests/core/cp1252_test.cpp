#include "core/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace velorn {
namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, KnownCharacters) {
  EXPECT_EQ(Cp1252ToUtf8("\xB0"), "\xC2\xB0");      // degree sign
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Utf8ToCp1252("5 \xC2\xB0"
                         "C"),
            "5 \xB0"
            "C");
  EXPECT_EQ(Utf8ToCp1252("\xC3\xA9"), "\xE9");   // e acute
  EXPECT_EQ(Utf8ToCp1252("\xE2\x88\x9E"), "?");  // infinity: not in the code page
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"
                         "A"),
            "?A");  // outside the BMP
  EXPECT_EQ(Utf8ToCp1252("\xFF"
                         "A"),
            "?A");                       // not UTF-8
  EXPECT_EQ(Utf8ToCp1252("\xC3"), "?");  // cut short
}

// Each byte of a sequence that is not well-formed UTF-8 becomes one "?"; a
// well-formed character the code page lacks is a single "?".
TEST(Cp1252, MalformedUtf8BecomesAQuestionMarkPerByte) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp1252;
  };
  const Case cases[] = {
      {"overlong A in two bytes", "ACGT\xC1\x81", "ACGT??"},
      {"overlong NUL",
       "\xC0\x80"
       "A",
       "??A"},
      {"overlong in three bytes", "\xE0\x81\x81", "???"},
      {"overlong euro sign in four bytes", "\xF0\x82\x82\xAC", "????"},
      {"first surrogate",
       "\xED\xA0\x80"
       "C",
       "???C"},
      {"last surrogate", "\xED\xBF\xBF", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"lead byte F5", "\xF5\x80\x80\x80", "????"},
      {"five-byte form", "\xF8\x88\x80\x80\x80", "?????"},
      {"truncated at the end", "G\xE2\x82", "G??"},
      {"truncated before a letter",
       "\xE2\x82"
       "A",
       "??A"},
      {"truncated four-byte form", "\xF0\x9F\x98", "???"},
      {"lone continuation byte",
       "\x80"
       "T",
       "?T"},
      {"bad lead, then a good character", "\xE0\xC3\xA9", "?\xE9"},
      // Well-formed at the edges of each length.
      {"U+0080, not in the code page", "\xC2\x80", "?"},
      {"no-break space", "\xC2\xA0", "\xA0"},
      {"U+07FF", "\xDF\xBF", "?"},
      {"euro sign", "\xE2\x82\xAC", "\x80"},
      {"U+D7FF, before the surrogates", "\xED\x9F\xBF", "?"},
      {"U+FFFF", "\xEF\xBF\xBF", "?"},
      {"U+10000", "\xF0\x90\x80\x80", "?"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

}  // namespace
}  // namespace velorn
