/*
 * Builds elevation profiles. BuildProfile hands each consecutive pair of positions to
 * SampleSegment, which steps along the straight line in degrees and asks ElevationAt for each
 * point. AddSample measures the UTM distance from the last sample and updates the running totals
 * and extremes. AppendElevPoint then stores those totals in the new point. The remaining functions
 * only read a finished profile.
 */
#include "maplib/elevprofile.h"

#include <algorithm>
#include <cmath>

#include "geodesy/utm.h"
#include "maplib/elevation.h"

namespace maplib {
namespace {

// A segment start closer than this to the profile's last sample repeats it.
constexpr long double kRepeatMetres = 1e-5L;

// Adds the sample at `at` (elevation `z`) with the distance from the profile's last
// sample. False when the positions do not project: the segment ends there.
bool AddSample(ElevProfile& profile, const geodesy::LatLon& at, long double z, bool segmentStart) {
  // The first sample only opens the profile: the totals go back to 0 and both extremes take its
  // own elevation.
  if (profile.Points.empty()) {
    profile.Climb = profile.Drop = profile.GroundDist = profile.MapDist = 0;
    profile.MinElev = profile.MaxElev = z;
    AppendElevPoint(profile, at, z, {});
    return true;
  }
  const ElevPoint& ref = profile.Points.back();
  geodesy::UtmCoord a, b;
  // Both points go into the UTM zone of the last sample, so a step across a zone boundary is still
  // measured in one grid.
  if (!geodesy::TryLatLonToUTM(ref.Position, at.Datum, geodesy::ZoneOfLongitude(ref.Position.X), a)) return false;
  if (!geodesy::TryLatLonToUTM(at, at.Datum, a.Zone, b)) return false;
  const long double dE = b.Easting - a.Easting, dN = b.Northing - a.Northing;
  const long double d = std::sqrt(dE * dE + dN * dN);
  if (!std::isfinite(d)) return false;
  // A segment's first sample is its start, which is the end the previous segment already took;
  // skipping it keeps joints from being counted twice.
  if (segmentStart && d < kRepeatMetres) return true;
  const long double dz = z - ref.Elevation;
  profile.MapDist += d;
  // This is the slope length: 30 m across with 40 m of rise adds 50 m.
  profile.GroundDist += std::sqrt(dz * dz + d * d);
  profile.MinElev = std::min(profile.MinElev, z);
  profile.MaxElev = std::max(profile.MaxElev, z);
  if (dz > 0) profile.Climb += dz;
  if (dz < 0) profile.Drop += dz;
  AppendElevPoint(profile, at, z, {});
  return true;
}

}  // namespace

void AppendElevPoint(ElevProfile& profile, const geodesy::LatLon& position, long double elevation,
                     const std::string& label) {
  ElevPoint p;
  p.Position = position;
  p.Elevation = elevation;
  // Called after AddSample has added this step, so the point's distances include it.
  p.GroundDist = profile.GroundDist;
  p.MapDist = profile.MapDist;
  p.Label = label;
  p.PixelX = -1;
  profile.Points.push_back(std::move(p));
}

void SampleSegment(IDZTileStore& store, geodesy::LatLon from, geodesy::LatLon to, ElevProfile& profile, bool smooth) {
  const long double step = smooth ? kSmoothProfileStep : kProfileStep;
  from = ElevationGridPosition(from);
  to = ElevationGridPosition(to);
  // The k-th sample lies k steps along the line; the walk ends on `to` itself once the
  // steps reach its length. A segment without length is the one sample at its end.
  const long double dX = to.X - from.X, dY = to.Y - from.Y;
  // Length and step are both in degrees, with longitude and latitude unscaled. A 1" segment north
  // with the 1/7200 step gives steps = 2, sampled at f = 0, 0.5 and then `to`. Steps of 2.5 give k
  // = 0, 1, 2 and then `to`. Zero length gives `to` only.
  const long double length = std::hypot(dX, dY);
  if (!std::isfinite(length)) return;
  const long double steps = length / step;
  for (long long k = 0;; ++k) {
    const bool last = static_cast<long double>(k) >= steps;
    geodesy::LatLon cur = to;
    if (!last) {
      const long double f = static_cast<long double>(k) / steps;
      cur.X = from.X + f * dX;
      cur.Y = from.Y + f * dY;
      // Only interpolated points take `from`'s datum; the last point keeps `to`'s.
      cur.Datum = from.Datum;
    }
    const ElevationResult e = ElevationAt(store, cur, smooth);
    // Cells without an elevation are passed over silently, while a failed projection ends this
    // segment.
    if (e.found && !AddSample(profile, cur, e.elevation.Value, k == 0)) return;
    if (last) return;
  }
}

ElevProfile BuildProfile(IDZTileStore& store, const std::vector<geodesy::LatLon>& positions, bool smooth,
                         const std::string& title) {
  ElevProfile profile;
  profile.Title = title;
  if (positions.size() == 1) SampleSegment(store, positions[0], positions[0], profile, smooth);
  for (size_t i = 1; i < positions.size(); ++i) SampleSegment(store, positions[i - 1], positions[i], profile, smooth);
  return profile;
}

long double ShownElevation(const ElevProfile& profile, int index, bool smoothed) {
  const int n = static_cast<int>(profile.Points.size());
  if (index < 0 || index >= n) return 0;
  if (!smoothed) return profile.Points[static_cast<size_t>(index)].Elevation;
  long double sum = 0;
  int count = 0;
  // For elevations 100, 110, 130, index 0 gives 105 (two samples) and index 1 gives 113.33.
  for (int i = std::max(0, index - 1); i <= std::min(n - 1, index + 1); ++i, ++count)
    sum += profile.Points[static_cast<size_t>(i)].Elevation;
  return sum / count;
}

long double SlopeDegrees(const ElevProfile& profile, int index) {
  const int n = static_cast<int>(profile.Points.size());
  if (index < 0 || index >= n) return 0;
  long double sum = 0;
  int count = 0;
  for (int a : {index - 1, index}) {
    if (a < 0 || a + 1 >= n) continue;
    const ElevPoint& p = profile.Points[static_cast<size_t>(a)];
    const ElevPoint& q = profile.Points[static_cast<size_t>(a + 1)];
    const long double run = q.MapDist - p.MapDist;
    // Samples at the same map distance would divide by zero, so they are left out.
    if (run <= 0) continue;
    sum += geodesy::RadToDeg(std::atan((q.Elevation - p.Elevation) / run));
    ++count;
  }
  return count ? sum / count : 0;
}

long double ElevationChange(const ElevProfile& profile) {
  if (profile.Points.empty()) return 0;
  return profile.Points.back().Elevation - profile.Points.front().Elevation;
}

ElevationAxis ChartElevationAxis(long double minElev, long double maxElev, long double rounding, bool autoMax,
                                 long double plotMax, bool autoMin, long double plotMin) {
  ElevationAxis a;
  // The top rounds up strictly: a maximum of 1234 or 1200 with rounding 100 both give 1300. The
  // bottom floors, so -37 with rounding 50 gives -50.
  a.top = autoMax ? (std::floor(maxElev / rounding) + 1) * rounding : plotMax;
  a.bottom = autoMin ? std::floor(minElev / rounding) * rounding : plotMin;
  if (!(a.top > a.bottom)) a.top = a.bottom + rounding;
  return a;
}

}  // namespace maplib
