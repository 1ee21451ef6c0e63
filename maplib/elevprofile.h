#pragma once
// Elevation profiles: the ground elevation sampled along straight segments in half
// arc-second steps (a quarter with smoothing), with the running map distance, ground
// distance, climb, drop and extremes. The viewer's profile window draws them and
// cartavo-tool prints them. Everything is held in metres; units are applied on display.
#include <cstdint>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"
#include "maplib/tilestore.h"

namespace maplib {

// One sample.
struct ElevPoint {
  geodesy::LatLon Position;    // where it was taken, WGS84 (mark 1)
  long double Elevation = 0;   // metres
  long double GroundDist = 0;  // metres from the start, this sample included
  long double MapDist = 0;     // horizontal metres from the start
  // Text written at the sample: empty, or the label of an annotation the line passes,
  // optionally followed by ";" and a colour ("Summit;RED", "Camp;COLOR=00FF00").
  std::string Label;
  int32_t PixelX = -1;  // x pixel of its last drawing; -1 until drawn or outside the range
};

// One profile.
struct ElevProfile {
  std::string Title;
  long double Climb = 0;  // sum of the rises, >= 0
  long double Drop = 0;   // sum of the falls, <= 0
  long double MinElev = 0, MaxElev = 0;
  long double GroundDist = 0, MapDist = 0;  // totals
  std::vector<ElevPoint> Points;
};

// Sampling steps in degrees: half an arc-second, a quarter with smoothing.
inline constexpr long double kProfileStep = 1.0L / 7200;
inline constexpr long double kSmoothProfileStep = 1.0L / 14400;

// Appends a sample carrying the profile's present totals as its cumulative distances.
void AppendElevPoint(ElevProfile& profile, const geodesy::LatLon& position, long double elevation,
                     const std::string& label);

// Appends the samples of the straight segment `from` -> `to` (both ends included; a
// first sample repeating the profile's last one is dropped). Ends marked NAD27 are
// moved to the grid's datum first (ElevationGridPosition). Points without an
// elevation are skipped; a projection failure ends the segment, keeping what it added.
void SampleSegment(IDZTileStore& store, geodesy::LatLon from, geodesy::LatLon to, ElevProfile& profile, bool smooth);

// The profile along the polyline through `positions` (one segment per consecutive pair;
// a single position gives the one sample there).
ElevProfile BuildProfile(IDZTileStore& store, const std::vector<geodesy::LatLon>& positions, bool smooth,
                         const std::string& title = {});

// The elevation drawn for sample `index`, metres: with `smoothed` the mean of the
// samples index-1 .. index+1 that exist; 0 outside the samples.
long double ShownElevation(const ElevProfile& profile, int index, bool smoothed);
// Slope at sample `index` in degrees, uphill positive along growing distance: the mean
// of atan(rise / run) over the segments to its neighbours (segments without run left
// out); 0 with no neighbour.
long double SlopeDegrees(const ElevProfile& profile, int index);
// The last sample's elevation minus the first's ("Gain" when >= 0, "Loss" otherwise).
long double ElevationChange(const ElevProfile& profile);

// The vertical axis of a chart, in the unit of the values given. Auto limits round the
// extremes outward to multiples of `rounding` (downward for negative elevations too);
// manual ones are taken as they are. A range without height (equal manual limits, or a
// manual top below the bottom) is opened to one rounding step above the bottom.
struct ElevationAxis {
  long double bottom = 0, top = 0;
};
ElevationAxis ChartElevationAxis(long double minElev, long double maxElev, long double rounding, bool autoMax,
                                 long double plotMax, bool autoMin, long double plotMin);

}  // namespace maplib
