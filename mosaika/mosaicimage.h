#pragma once
// The output of a seaming run: an 8-bit palette image of the map area and its collars,
// held in memory as one band of whole rows (all rows when it fits the memory allowed,
// else a strip at a time), with the record that places it and the neatline corners.
#include <cstdint>
#include <vector>

#include "geodesy/coordinates.h"
#include "maplib/bmp8.h"
#include "maplib/mapinfo.h"

namespace mosaika {

// Palette index 255 is the background: it marks pixels no map has filled yet and is
// never given to a map colour.
inline constexpr uint8_t kBackground = 255;
inline constexpr maplib::Rgb kBackgroundColour{255, 255, 255};
inline constexpr int kMaxPaletteEntries = 255;

// The palette every output starts with: black, white, then the usual map colours.
std::vector<maplib::Rgb> InitialPalette();

struct MosaicImage {
  int64_t width = 0, height = 0;  // the whole image, collars included
  // The map area: columns areaLeft .. areaLeft + areaWidth - 1, likewise rows.
  int64_t areaLeft = 0, areaTop = 0, areaWidth = 0, areaHeight = 0;
  maplib::MapInfoRecord record;            // what the ".MI" file gets; its origin includes the collars
  geodesy::UtmCoord northWest, southEast;  // the neatline corners (the requested rectangle)
  std::vector<maplib::Rgb> palette;        // entries in use, at most 255

  // The band in memory: rows firstRow .. firstRow + rows - 1, each `stride` bytes (a
  // multiple of four, so that the rows can be painted on directly).
  int64_t firstRow = 0, rows = 0;
  size_t stride = 0;
  std::vector<uint8_t> pixels;

  // Makes the band rows first .. first + count - 1, every pixel background. False when
  // the memory cannot be had.
  bool AllocateBand(int64_t first, int64_t count);
  void ReleaseBand();
  bool HoldsRow(int64_t y) const { return y >= firstRow && y < firstRow + rows; }
  uint8_t* Row(int64_t y) { return pixels.data() + static_cast<size_t>(y - firstRow) * stride; }
  const uint8_t* Row(int64_t y) const { return pixels.data() + static_cast<size_t>(y - firstRow) * stride; }
  bool WholeImage() const { return firstRow == 0 && rows == height; }
  // The palette with the background at 255 and unused entries black: 256 entries.
  std::vector<maplib::Rgb> FullPalette() const;

  // East edge and south edge of the map area in UTM (base zone).
  long double WestEdge() const { return northWest.Easting; }
  long double EastEdge() const { return southEast.Easting; }
  long double NorthEdge() const { return northWest.Northing; }
  long double SouthEdge() const { return southEast.Northing; }
};

}  // namespace mosaika
