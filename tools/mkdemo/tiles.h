#pragma once
// Elevation tiles for the demo: 1" ".idz" tiles, 7.5' square, named and laid out as the
// elevation lookup expects (folder per latitude degree under the base folder).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/mkdemo/terrain.h"

namespace mkdemo {

// "36084E1": degrees of latitude, of west longitude, the latitude eighth A (south) to H
// and the longitude eighth 1 (east) to 8. Only below 50.5 degrees north.
std::string TileName(int latDeg, int westLonDeg, int latEighth, int lonEighth);
// Every tile touching the box (WGS84, degrees east).
std::vector<std::string> TilesCovering(const GeoBox& box);
// South, north, west, east edges of a tile, degrees east.
GeoBox TileBox(const std::string& name);
// Row 0 south, column 0 east, tenths of a metre; samples at the cell centres, taken
// from the 1" grid `fine`, which must cover the tile.
std::vector<int32_t> TileValues(const Grid& fine, const std::string& name);
// base/36/36084E1.idz
std::filesystem::path TilePath(const std::filesystem::path& base, const std::string& name);

}  // namespace mkdemo
