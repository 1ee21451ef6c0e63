#pragma once
// Giving a source map's colours places in the output's palette: a colour close to an
// entry already there takes that entry, another one is appended while there is room.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "maplib/bmp8.h"

namespace mosaika {

// Colours nearer than this (Euclidean distance in RGB) share an entry.
inline constexpr double kColourTolerance = 18;

struct PaletteMatch {
  std::array<uint8_t, 256> colourMap{};  // source index -> output index
  int newColours = 0;
  std::vector<std::string> warnings;  // "Warning: palette full, ..." per colour that did not fit
};

// Matches the first `colourCount` entries of `source` (all of them when larger) against
// `output`, appending to it up to 255 entries (index 255 stays the background).
PaletteMatch MatchPalette(const std::vector<maplib::Rgb>& source, size_t colourCount, std::vector<maplib::Rgb>& output,
                          double tolerance = kColourTolerance);

// "R100G 50B  0": each component as a percentage of 255, padded to three characters.
std::string ColourText(const maplib::Rgb& c);

}  // namespace mosaika
