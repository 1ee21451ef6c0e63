#pragma once
// What the demo maker calls its maps: the quad code of a 7.5-minute cell and a map name
// from the places inside it.
#include <set>
#include <string>

#include "tools/mkdemo/world.h"

namespace mkdemo {

// The quad code of a 7.5' cell by its south-east corner: "36084E1".
std::string QuadCode(double south, double east);
// A name for a map: the town nearest its centre, else its highest summit's name; never
// one of `taken` (upper-case), at most 24 characters.
std::string NameForMap(const World& w, const GeoBox& box, const std::set<std::string>& taken);

}  // namespace mkdemo
