/*
 * Picks a label for a map cell, with the quad code as a last resort. NameForMap ranks the named
 * places inside the box by kind and by distance from the centre. It tries each bare name, then
 * each name with a compass suffix, against the upper-cased `taken` set. If none is free, it tries
 * the nearest place anywhere with a suffix, and only then falls back to QuadCode.
 */
#include "tools/mkdemo/mapnaming.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/text1252.h"
#include "tools/mkdemo/tiles.h"

namespace mkdemo {

std::string QuadCode(double south, double east) {
  const double wl = -east;
  // The 1e-9 stops a corner that floating point left just under a whole degree, such as
  // 35.9999999999, from floor-ing to the degree below. For south 36.125, east -84.25 this gives
  // degrees 36 and 84 and eighths 1 and 2.
  const int latDeg = static_cast<int>(std::floor(south + 1e-9)), wlDeg = static_cast<int>(std::floor(wl + 1e-9));
  return TileName(latDeg, wlDeg, static_cast<int>(std::lround((south - latDeg) * 8)),
                  static_cast<int>(std::lround((wl - wlDeg) * 8)));
}

std::string NameForMap(const World& w, const GeoBox& box, const std::set<std::string>& taken) {
  const double clat = (box.south + box.north) / 2, clon = (box.west + box.east) / 2;
  std::vector<std::pair<double, std::string>> c;
  for (const Place& p : w.places) {
    if (!box.Contains(p.latNad, p.lonNad)) continue;
    // Longitude differences count at 0.8 of latitude ones. The offsets below rank summits after
    // towns and gaps or lakes after summits whenever distances stay under 10; places of any other
    // kind never become candidates.
    const double d = std::hypot(p.latNad - clat, (p.lonNad - clon) * 0.8);
    if (p.kind == PlaceKind::Town)
      c.push_back({d, p.name});
    else if (p.kind == PlaceKind::Summit)
      c.push_back({10 + d, p.name});
    else if (p.kind == PlaceKind::Gap || p.kind == PlaceKind::Lake)
      c.push_back({20 + d, p.name});
  }
  // Pairs sort by distance and then by name, so equal distances resolve the same way on every run.
  std::sort(c.begin(), c.end());
  for (const auto& [d, n] : c)
    if (n.size() <= 24 && !taken.count(common::UpperAscii(n))) return n;
  for (const auto& [d, n] : c)
    for (const char* q : {" North", " South", " East", " West", " NE", " NW", " SE", " SW"})
      if (n.size() <= 24 && !taken.count(common::UpperAscii(n + q))) return n + q;
  // Nothing named inside: the nearest named feature outside, with a direction.
  std::vector<std::pair<double, std::string>> any;
  // Here every place counts, whatever its kind and whether or not it lies in the box.
  for (const Place& p : w.places) any.push_back({std::hypot(p.latNad - clat, (p.lonNad - clon) * 0.8), p.name});
  std::sort(any.begin(), any.end());
  for (const auto& [d, n] : any)
    for (const char* q : {" NE", " NW", " SE", " SW", " North", " South"})
      if (n.size() <= 24 && !taken.count(common::UpperAscii(n + q))) return n + q;
  return "Quad " + QuadCode(box.south, box.east);
}

}  // namespace mkdemo
