#pragma once
// Reducing RGB pictures to the 8-bit palette that map files hold.
#include <array>
#include <cstdint>
#include <vector>

#include "maplib/bmp8.h"

namespace mapimport {

struct ReduceOptions {
  int maxColours = 256;  // 2..256
  bool dither = true;    // Floyd-Steinberg error diffusion; off: the nearest entry
};

// `rgb` holds width * height pixels of three bytes, top-down rows; `valid` (may be
// null) one byte per pixel, 0 where the picture has no data: those pixels become white
// and take no part in the choice of colours. A picture with at most `maxColours`
// colours (white counted where there are invalid pixels) keeps them exactly and is not
// dithered; otherwise a median cut over the colours chooses the palette.
maplib::PaletteImage ReduceToPalette(const uint8_t* rgb, int width, int height, const uint8_t* valid,
                                     const ReduceOptions& options = {});

// The median cut alone: at most `maxColours` entries for a histogram of 15-bit colours
// (5 bits per channel, red highest). Each entry is the mean colour of its box: of the
// real colours when `sums` (per cell, the sums of red, green and blue) is given, else
// of the cells' centres.
std::vector<maplib::Rgb> MedianCutPalette(const std::vector<uint32_t>& histogram15, int maxColours,
                                          const std::vector<std::array<uint64_t, 3>>* sums = nullptr);

// The entry nearest to `c` (squared RGB distance; ties keep the lower index).
int NearestEntry(const std::vector<maplib::Rgb>& palette, int r, int g, int b);

}  // namespace mapimport
