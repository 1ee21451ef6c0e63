#pragma once
// The words of annotation files: colours, pens, brushes, directions, font styles, line
// modes and symbol kinds, as the reader recognises them and as the writer spells them.
// Every word the writer produces reads back to the same value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "annotations/annotypes.h"

namespace annotations {

// Keyword tests on an argument: a prefix test holds when the trimmed, upper-cased
// argument starts with the keyword; an exact test when it equals it, ignoring case.
bool PrefixTest(std::string_view argument, std::string_view keyword);
bool ExactTest(std::string_view argument, std::string_view keyword);

// A colour argument: a colour word or "COLOR=" + hexadecimal BBGGRR, optionally
// preceded by "_" or "BK" for the background or fill colour. `valid` is false for a
// "COLOR=" whose value does not convert; the argument still counts as a colour then
// and `badText` holds the text after "=".
struct ColourArgument {
  bool background = false;
  bool valid = true;
  BgrColor value = 0;
  std::string badText;
};
std::optional<ColourArgument> ParseColourArgument(std::string_view argument);

std::optional<uint8_t> PenStyleOf(std::string_view argument);    // 0..4
std::optional<uint8_t> BrushStyleOf(std::string_view argument);  // 0..7
std::optional<uint8_t> DirectionOf(std::string_view argument);   // 0..8
std::optional<uint8_t> LineModeOf(std::string_view argument);    // 0..2
std::optional<uint8_t> SymbolKindOf(std::string_view argument);  // 0..14
// Applies a font style word to `style`: BOLD, ITAL, UNDE add, NORM clears. False when
// the argument is no font style word.
bool ApplyFontStyleWord(std::string_view argument, uint8_t& style);

// A plain integer: decimal, or hexadecimal after "$".
bool ParsePlainInteger(std::string_view argument, int32_t& value);

// The writer's words.
std::string ColourWord(BgrColor c);  // "Red", ... or "Color=" + at least four hex digits
std::string PenWord(int pen);
std::string BrushWord(int brush);
std::string DirectionWord(int direction);
std::string SymbolKindWord(int kind);
std::string LineModeWord(int mode);

}  // namespace annotations
