#pragma once
// A small bitmap font for the map texts: 5 x 7 glyphs of printable ASCII plus the degree
// sign (Windows-1252 0xB0), drawn at integer magnifications.
#include <cstdint>
#include <string_view>

namespace mkdemo {

inline constexpr int kGlyphW = 5, kGlyphH = 7, kGlyphAdvance = 6;

// Rows top to bottom, bit 4 the left column; null for characters without a glyph.
const uint8_t* GlyphRows(unsigned char c);

// Width and height in pixels of a text at magnification `scale`.
inline int TextWidth(std::string_view text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance * scale - scale;
}
inline int TextHeight(int scale) { return kGlyphH * scale; }

}  // namespace mkdemo
