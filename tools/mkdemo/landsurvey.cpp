#include "tools/mkdemo/landsurvey.h"

#include <algorithm>
#include <cmath>

#include "common/daydate.h"

namespace mkdemo {
namespace {

constexpr double kMile = 1609.344;                     // metres (the survey mile)
constexpr double kA = 6378206.4, kInvF = 294.9786982;  // Clarke 1866, the datum of NAD27
constexpr double kDeg = 3.14159265358979323846 / 180;

double E2() {
  const double f = 1 / kInvF;
  return 2 * f - f * f;
}
// Metres per degree along the meridian and along the parallel at latitude `lat`.
double MeridianDegree(double lat) {
  const double s = std::sin(lat * kDeg);
  return kA * (1 - E2()) / std::pow(1 - E2() * s * s, 1.5) * kDeg;
}
double ParallelDegree(double lat) {
  const double s = std::sin(lat * kDeg);
  return kA / std::sqrt(1 - E2() * s * s) * std::cos(lat * kDeg) * kDeg;
}
// The latitude `miles` north of the initial point (south when negative).
double LatitudeAt(double miles) {
  const double m = miles * kMile;
  const double first = kSaltLakeLat + m / MeridianDegree(kSaltLakeLat);
  return kSaltLakeLat + m / MeridianDegree((kSaltLakeLat + first) / 2);
}

// Township row k (0 = T1N, -1 = T1S) and its band of four between standard parallels.
int BandOf(int k) { return k >= 0 ? k / 4 : -((-k + 3) / 4); }

geodesy::PlsTownship Township(int k, int j) {
  geodesy::PlsTownship t;
  t.inUse = true;
  t.id = {k >= 0 ? k + 1 : k, false, j >= 0 ? j + 1 : j, false, kSaltLakeMeridian};
  const int band = BandOf(k);
  // Range lines are meridians from the band's south edge, where the miles are laid off.
  const double perMile = kMile / ParallelDegree(LatitudeAt(24.0 * band));
  for (int e = 0; e < geodesy::kPlsGridSize; ++e)
    for (int f = 0; f < geodesy::kPlsGridSize; ++f) {
      const int64_t gx = 24 * j + e, gy = 24 * k + f;
      const uint64_t h = Mix((static_cast<uint64_t>(band + 64) << 48) ^ (static_cast<uint64_t>(gx + 4096) << 24) ^
                             static_cast<uint64_t>(gy + 4096));
      const double lat0 = LatitudeAt(6.0 * k + f / 4.0);
      const double dx = (static_cast<double>(h & 0xFFFF) / 65535 - 0.5) * 16;  // metres
      const double dy = (static_cast<double>((h >> 16) & 0xFFFF) / 65535 - 0.5) * 16;
      geodesy::PlsCorner& c = t.At(e, f);
      c.state = static_cast<uint8_t>(1 + (h >> 32) % 3);
      c.lat = lat0 + dy / MeridianDegree(lat0);
      c.lon = kSaltLakeLon + (6.0 * j + e / 4.0) * perMile + dx / ParallelDegree(lat0);
      c.uncertainty = 0.5 + static_cast<double>((h >> 40) % 101) / 40;
    }
  const uint64_t v = Mix(static_cast<uint64_t>((k + 100) * 1000 + j + 100));
  t.box.versionDate = static_cast<double>(common::DayNumberOf(2004, 5, 17) + static_cast<int64_t>(v % 1500));
  return t;
}

void SetBox(geodesy::PlsTownship& t) {
  bool any = false;
  for (const geodesy::PlsCorner& c : t.corners) {
    if (!c.Known()) continue;
    t.box.north = any ? std::max(t.box.north, c.lat) : c.lat;
    t.box.south = any ? std::min(t.box.south, c.lat) : c.lat;
    t.box.east = any ? std::max(t.box.east, c.lon) : c.lon;
    t.box.west = any ? std::min(t.box.west, c.lon) : c.lon;
    any = true;
  }
  t.box.valid = any;
}

}  // namespace

std::vector<geodesy::PlsTownship> SaltLakeTownships(const GeoBox& area) {
  // Rows and columns enough to reach any area of a degree or two around the initial point.
  std::vector<geodesy::PlsTownship> out;
  for (int k = 30; k >= -31; --k)
    for (int j = -30; j <= 29; ++j) {
      // Quick reject on the ideal township before building its corners.
      const double south = LatitudeAt(6.0 * k), north = LatitudeAt(6.0 * k + 6);
      if (north < area.south - 0.01 || south > area.north + 0.01) continue;
      geodesy::PlsTownship t = Township(k, j);
      if (t.id.township == -9 && t.id.range == -3) {
        t.id.townshipHalf = true;
        for (int e = 0; e < geodesy::kPlsGridSize; ++e)
          for (int f = 0; f < 12; ++f) t.At(e, f).state = 0;
      }
      if (t.id.township == -1 && t.id.range == -1) t.At(8, 12).state = 0, t.At(22, 7).state = 0;
      if (t.id.township == 1 && t.id.range == 1) t.At(24, 16).state = 0;
      SetBox(t);
      if (t.box.north < area.south || t.box.south > area.north || t.box.east < area.west || t.box.west > area.east)
        continue;
      out.push_back(t);
      if (out.size() == 5) out.push_back(geodesy::PlsTownship{});  // the sixth record is empty
    }
  for (size_t n = 0; n < out.size(); ++n) out[n].recordNumber = static_cast<int32_t>(n);
  return out;
}

}  // namespace mkdemo
