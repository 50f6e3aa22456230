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

}  // namespace
}  // namespace velorn
