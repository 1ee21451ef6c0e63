#pragma once
// What the map search window shows, without the window: the sorted map list, the map a
// typed prefix finds, the 3 x 3 board of a map and its same-scale neighbours, the
// caption of the board, the map's limits in degrees and UTM, and the status line.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/coordformat.h"
#include "maplib/mapinfo.h"
#include "maplib/maptable.h"

namespace viewer {

// The names of every map of the table, sorted alphabetically (byte order).
std::vector<std::string> SortedMapNames(const maplib::MapTable& table);

// The first name, in list order, whose upper-cased text begins with the trimmed,
// upper-cased typed text; -1 when none does.
int FirstNameWithPrefix(const std::vector<std::string>& names, std::string_view typed);

// The cells of the board: the centre and its eight neighbours, in reading order.
enum class BoardCell { Center, NorthWest, North, NorthEast, West, East, SouthWest, South, SouthEast };
inline constexpr int kBoardCells = 9;

// Where the neighbour of each cell is looked for (the centre's entry is the map's
// middle), as longitude X and latitude Y.
std::array<geodesy::LatLon, kBoardCells> NeighbourProbes(const maplib::MapInfoRecord& map);

// The board of the map at `index`: the map itself in the centre, around it the map of
// the same type that holds each probe exactly, -1 where none does. All -1 for an index
// outside the table.
std::array<int, kBoardCells> AdjacentMaps(maplib::MapTable& table, int index);

// "Adjacent 1:24,000/25,000 Scale Maps" and the like.
std::string AdjacentCaption(maplib::MapType type);

enum class Side { West, East, North, South };
struct MapLimitTexts {
  // Indexed by Side: the limit in D M S and in decimal degrees, and the UTM value (west
  // and north: the easting and northing of the north-west corner; east and south: those
  // of the south-east corner), in NAD27 in the map's own zone. The UTM text is empty
  // when the corner cannot be projected.
  std::array<std::string, 4> Dms, Degrees, Utm;
};
MapLimitTexts MapLimits(const maplib::MapInfoRecord& map, const geodesy::DisplaySettings& display);

// "Map 'name' is found on disks Filename:" + line break + " file", the name cut to fit.
std::string MapFoundStatus(std::string_view name, std::string_view disks, std::string_view filename);

}  // namespace viewer
