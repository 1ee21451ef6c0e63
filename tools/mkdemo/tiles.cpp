/*
 * Works out which 7.5-minute elevation tiles cover a box, how each is named and filed, and what
 * values each holds. TilesCovering walks the box in eighths of a degree and names each cell with
 * TileName. TileBox reads such a name back into its edges, and TileValues samples the fine grid at
 * the cell centres inside those edges. Longitude is handled as degrees west throughout, so eighths
 * count from a tile's east side.
 */
#include "tools/mkdemo/tiles.h"

#include <cmath>
#include <set>

#include "maplib/idzcodec.h"

namespace mkdemo {

std::string TileName(int latDeg, int westLonDeg, int latEighth, int lonEighth) {
  auto digits = [](int v, int n) {
    std::string t = std::to_string(v);
    // Left-pads with zeros to n digits, so 84 with n = 3 gives "084".
    return std::string(n - t.size(), '0') + t;
  };
  return digits(latDeg, 2) + digits(westLonDeg, 3) + static_cast<char>('A' + latEighth) +
         static_cast<char>('1' + lonEighth);
}

std::vector<std::string> TilesCovering(const GeoBox& box) {
  // The set drops repeated names and returns them sorted.
  std::set<std::string> names;
  const double e = 1.0 / 8;
  for (double lat = std::floor(box.south / e) * e; lat < box.north; lat += e)
    for (double wl = std::floor(-box.east / e) * e; wl < -box.west; wl += e) {
      // The tiny offset keeps floor from dropping a whole degree when the running sum lands just
      // below an integer.
      const int latDeg = static_cast<int>(std::floor(lat + 1e-9)), wlDeg = static_cast<int>(std::floor(wl + 1e-9));
      // The eighth index within the degree: lat 36.125 gives latDeg 36, le 1, letter 'B'.
      const int le = static_cast<int>(std::lround((lat - latDeg) / e)),
                we = static_cast<int>(std::lround((wl - wlDeg) / e));
      names.insert(TileName(latDeg, wlDeg, le, we));
    }
  return {names.begin(), names.end()};
}

GeoBox TileBox(const std::string& name) {
  const double latDeg = std::stoi(name.substr(0, 2)), wlDeg = std::stoi(name.substr(2, 3));
  // "36084E1" gives south 36 + 4/8 = 36.5 and east -(84 + 0/8) = -84.0, so the box is 36.5 to
  // 36.625 north, -84.125 to -84.0 east.
  const double south = latDeg + (name[5] - 'A') / 8.0, east = -(wlDeg + (name[6] - '1') / 8.0);
  return {south, south + 0.125, east - 0.125, east};
}

std::vector<int32_t> TileValues(const Grid& fine, const std::string& name) {
  const GeoBox b = TileBox(name);
  std::vector<int32_t> v(maplib::kIdzValues);
  for (int i = 0; i < maplib::kIdzSize; ++i) {
    // Rows step north from the south edge at 1/3600 degree, half a cell in; columns step west from
    // the east edge.
    const double lat = b.south + (i + 0.5) / 3600.0;
    for (int j = 0; j < maplib::kIdzSize; ++j) {
      const double lon = b.east - (j + 0.5) / 3600.0;
      // Metres become rounded tenths: 312.34 m is stored as 3123.
      v[static_cast<size_t>(i) * maplib::kIdzSize + j] =
          static_cast<int32_t>(std::lround(fine.Sample(lat, lon) * 10.0));
    }
  }
  return v;
}

std::filesystem::path TilePath(const std::filesystem::path& base, const std::string& name) {
  // Files tiles by the two latitude digits, so "36084E1" goes to base/36/36084E1.idz.
  return base / name.substr(0, 2) / (name + ".idz");
}

}  // namespace mkdemo
