/*
 * Produces the fixed sample points for the oracle tests from seeded 64-bit Mersenne Twister
 * generators. Every run draws the same latitudes and the same longitude offsets from each zone's
 * central meridian.
 */
#include "oracle_points.h"

#include <random>

#include "geodesy/utm.h"

namespace oracle {

std::vector<Point> UsPoints(int perZone) {
  std::mt19937_64 rng(20261212);
  std::uniform_real_distribution<double> lat(17.0, 72.0), off(-2.999999, 2.999999);
  std::vector<Point> pts;
  for (int zone = 1; zone <= 20; ++zone)
    for (int i = 0; i < perZone; ++i) pts.push_back({lat(rng), geodesy::CentralMeridian(zone) + off(rng), zone});
  return pts;
}

std::vector<Point> WorldPoints() {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> lat(-60.0, 70.0), off(-2.999, 2.999);
  std::vector<Point> pts;
  for (int zone = 29; zone <= 40; ++zone)
    for (int i = 0; i < 20; ++i) pts.push_back({lat(rng), geodesy::CentralMeridian(zone) + off(rng), zone});
  // Twenty fixed southern points, running from 45 S northward in one-degree steps and from 70.5 W
  // eastward in 0.1-degree steps, all in zone 19.
  for (int i = 0; i < 20; ++i) pts.push_back({-45.0L + i, -70.5L + i * 0.1L, 19});
  return pts;
}

}  // namespace oracle
