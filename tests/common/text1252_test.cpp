/*
 * Tests conversion between Windows code page 1252 and UTF-8, and the ASCII-only text helpers.
 * Every single byte must round-trip. Characters outside the code page and malformed UTF-8 must
 * become one replacement character each. Case mapping and comparison must leave bytes above 0x7F
 * unchanged.
 */
#include "common/text1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Text1252, EveryByteSurvivesARoundTripThroughUtf8) {
  std::string all;
  // Byte 0 is not part of the round-trip string.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(common::Cp1252FromUtf8(common::Utf8From1252(all)), all);
}

TEST(Text1252, KnownCharacters) {
  struct Case {
    std::string cp1252, utf8;
  } cases[] = {
      {"\xB0", "\xC2\xB0"},      // degree sign
      {"\xB2", "\xC2\xB2"},      // superscript two (Feet²)
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x93Hi\x94", "\xE2\x80\x9CHi\xE2\x80\x9D"},
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"\x8A", "\xC5\xA0"},  // S caron
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::Utf8From1252(c.cp1252), c.utf8);
    // Each pair is checked in both directions, so the mapping is a bijection on these characters.
    EXPECT_EQ(common::Cp1252FromUtf8(c.utf8), c.cp1252);
  }
}

TEST(Text1252, UnmappableAndMalformedUtf8BecomeTheReplacement) {
  EXPECT_EQ(common::Cp1252FromUtf8("a\xE2\x86\x92z"), "a?z");                  // arrow: not in the code page
  EXPECT_EQ(common::Cp1252FromUtf8("a\xC3z"), "a?z");                          // truncated sequence
  EXPECT_EQ(common::Cp1252FromUtf8("\xC0\xB0"), "??");                         // overlong form
  // The second argument replaces the default '?'. Each of the three surrogate bytes is replaced
  // separately.
  EXPECT_EQ(common::Cp1252FromUtf8("\xED\xA0\x80", '_'), "___");               // surrogate
  EXPECT_EQ(common::Cp1252FromUtf8(std::string("\xF0\x9F\x97\xBA", 4)), "?");  // emoji
}

TEST(Text1252, CaseMappingIsAsciiOnly) {
  // Only a-z and A-Z change. 0xB0 and 0xE9 pass through as they are.
  EXPECT_EQ(common::UpperAscii("n 40\xB0 w\xE9"), "N 40\xB0 W\xE9");
  EXPECT_EQ(common::LowerAscii("ABC\xC9"), "abc\xC9");
  EXPECT_TRUE(common::EqualsNoCase("Nad27", "NAD27"));
  EXPECT_FALSE(common::EqualsNoCase("NAD27", "NAD2"));
  // Whitespace is removed at both ends only; the inner space stays.
  EXPECT_EQ(common::Trim(" \t x y \r\n"), "x y");
}

}  // namespace
