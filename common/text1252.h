#pragma once
// Windows-1252 <-> Unicode. Files, map sets and shared memory hold 8-bit Windows-1252
// text; the core keeps such text as std::string bytes and converts at the edges
// (windows, terminal output, UTF-8 input) through these functions.
#include <string>
#include <string_view>

namespace common {

// Code point of one Windows-1252 byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control with the same number, as the
// Windows conversion does, so every byte string survives a round trip.
char32_t UnicodeOf1252(unsigned char byte);

// Windows-1252 byte of a code point, or -1 when the code page has none.
int Cp1252Of(char32_t codePoint);

std::string Utf8From1252(std::string_view bytes);

// Characters outside the code page, and malformed UTF-8, become `replacement`.
std::string Cp1252FromUtf8(std::string_view utf8, char replacement = '?');

// ASCII-only case mapping: Windows-1252 letters above 0x7F keep their case, as the
// system's own upper-casing of coordinate and key text does.
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Blanks and control characters (<= 0x20) removed at both ends.
std::string_view TrimView(std::string_view s);
std::string Trim(std::string_view s);

}  // namespace common
