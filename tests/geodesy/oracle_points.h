#pragma once
// Deterministic sample points for the oracle comparisons.
#include <vector>

namespace oracle {

struct Point {
  long double lat, lon;
  int zone;
};

// `perZone` points in each of the zones 1..20 (Hawaii, Alaska, the conterminous states,
// Puerto Rico), latitudes 17..72, longitudes strictly inside the zone.
std::vector<Point> UsPoints(int perZone);

// A few points elsewhere: east longitudes (zones 30..40), the southern hemisphere.
std::vector<Point> WorldPoints();

}  // namespace oracle
