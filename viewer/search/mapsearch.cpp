/*
 * Computes what the map search window shows from the map table alone, with no widgets.
 * SortedMapNames and FirstNameWithPrefix give the list and the row a typed prefix reaches.
 * AdjacentMaps puts probe points around a map with NeighbourProbes and asks the table which map of
 * the same type holds each one. MapLimits and MapFoundStatus turn the chosen record into text.
 */
#include "viewer/search/mapsearch.h"

#include <algorithm>

#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/datum.h"
#include "geodesy/utm.h"

namespace viewer {

std::vector<std::string> SortedMapNames(const maplib::MapTable& table) {
  std::vector<std::string> names;
  names.reserve(table.Count());
  for (const maplib::MapInfoRecord& r : table.Records()) names.push_back(r.MapName);
  // The window looks names up in this list with std::lower_bound, which needs this same byte
  // ordering.
  std::sort(names.begin(), names.end());
  return names;
}

int FirstNameWithPrefix(const std::vector<std::string>& names, std::string_view typed) {
  // Only the typed text is trimmed; names are upper-cased but not trimmed. Typing " ab " gives the
  // prefix "AB", which finds "Abbot". An empty prefix matches the first name.
  const std::string prefix = common::UpperAscii(common::TrimView(typed));
  for (size_t i = 0; i < names.size(); ++i)
    if (common::UpperAscii(names[i]).starts_with(prefix)) return static_cast<int>(i);
  return -1;
}

std::array<geodesy::LatLon, kBoardCells> NeighbourProbes(const maplib::MapInfoRecord& m) {
  const long double w = m.WestLon, e = m.EastLon, n = m.NorthLat, s = m.SouthLat;
  // d and h are the map's width in longitude and height in latitude. For a map 0.125 degrees
  // square, the north probe lies 0.03125 above the north edge, over the map's middle longitude.
  const long double d = e - w, h = n - s;
  // The probes lie a quarter or half a map beyond the edges: well inside a neighbour of
  // the same size, whatever the small overlaps of neatlines.
  return {{
      {w + d / 2, s + h / 2},  // centre
      {w - d / 4, n + h / 4},  // north-west
      {w + d / 2, n + h / 4},  // north
      {e + d / 4, n + h / 4},  // north-east
      {w - d / 4, n - h / 2},  // west
      {e + d / 2, n - h / 2},  // east
      {w - d / 4, s - h / 2},  // south-west
      {w + d / 2, s - h / 4},  // south
      {e + d / 2, s - h / 4},  // south-east
  }};
}

std::array<int, kBoardCells> AdjacentMaps(maplib::MapTable& table, int index) {
  std::array<int, kBoardCells> cells;
  cells.fill(-1);
  // For an index outside the table, all nine cells stay -1, the centre included.
  if (index < 0 || static_cast<size_t>(index) >= table.Count()) return cells;
  const maplib::MapType type = table.TypeOf(index);
  const auto probes = NeighbourProbes(table[index]);
  cells[0] = index;
  // Probes look only for maps of the centre's type, so the board never mixes scales.
  for (int c = 1; c < kBoardCells; ++c) cells[c] = table.FindMapExactly(probes[c], type);
  return cells;
}

std::string AdjacentCaption(maplib::MapType type) {
  switch (type) {
    case maplib::kMap250K: return "Adjacent 1:250,000 Scale Maps";
    case maplib::kMap100K: return "Adjacent 1:100,000 Scale Maps";
    case maplib::kMap63K: return "Adjacent 1:63,360 Scale (Alaska) Maps";
    default: return "Adjacent 1:24,000/25,000 Scale Maps";
  }
}

MapLimitTexts MapLimits(const maplib::MapInfoRecord& m, const geodesy::DisplaySettings& display) {
  MapLimitTexts t;
  const auto put = [&](Side side, bool latitude, long double v) {
    const int i = static_cast<int>(side);
    t.Dms[i] = latitude ? geodesy::LatText(geodesy::kFormatDMS, true, v, display)
                        : geodesy::LonText(geodesy::kFormatDMS, true, v, display);
    t.Degrees[i] = latitude ? geodesy::LatText(geodesy::kFormatDd, true, v, display)
                            : geodesy::LonText(geodesy::kFormatDd, true, v, display);
  };
  put(Side::West, false, m.WestLon);
  put(Side::East, false, m.EastLon);
  put(Side::North, true, m.NorthLat);
  put(Side::South, true, m.SouthLat);
  geodesy::UtmCoord nw, se;
  // Both corners are projected in NAD27 and forced into the map's own zone. A corner that fails
  // leaves its two texts empty, while the other corner's texts are still filled.
  if (geodesy::TryLatLonToUTM({m.WestLon, m.NorthLat}, geodesy::kNAD27, m.UTMZone, nw)) {
    t.Utm[static_cast<int>(Side::West)] = common::FixedText(nw.Easting, 0) + " mE";
    t.Utm[static_cast<int>(Side::North)] = common::FixedText(nw.Northing, 0) + " mN";
  }
  if (geodesy::TryLatLonToUTM({m.EastLon, m.SouthLat}, geodesy::kNAD27, m.UTMZone, se)) {
    t.Utm[static_cast<int>(Side::East)] = common::FixedText(se.Easting, 0) + " mE";
    t.Utm[static_cast<int>(Side::South)] = common::FixedText(se.Northing, 0) + " mN";
  }
  return t;
}

std::string MapFoundStatus(std::string_view name, std::string_view disks, std::string_view filename) {
  // "Map '", the name and its closing quote in 36 characters; with " is found on " in 49.
  constexpr size_t kNameRoom = 36 - 6;
  return "Map '" + std::string(name.substr(0, kNameRoom)) + "' is found on " + std::string(disks) + " Filename:\n " +
         std::string(filename);
}

}  // namespace viewer
