/*
 * Places one scanned source map on the output mosaic's UTM grid and copies its pixels there.
 * GeoreferenceSource finds the neatline corners in the map's own zone and their clamped pixels,
 * and resets any turn. TranslateZone then reprojects those corners into the output's zone, turns
 * the corner pixels by the change in the west edge's direction, and rebuilds the record's origin;
 * it needs GeoreferenceSource to have set the corners and the rotation centre first.
 * OutputRowRange, RowSpan and RowLimits cut the corner quadrilateral against the output area row
 * by row. FillMap and CoversPixel both use them to choose rows and columns.
 */
#include "mosaika/sourcemap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geodesy/utm.h"

namespace mosaika {

using geodesy::LatLon;
using geodesy::UtmCoord;

namespace {

// Pins v into [0, last]; a negative `last` (an empty image) gives 0. For example Clamp(-3, 99) is
// 0 and Clamp(250, 99) is 99.
int64_t Clamp(int64_t v, int64_t last) { return std::clamp<int64_t>(v, 0, std::max<int64_t>(last, 0)); }

// The easting where northing `n` crosses the edge p-q, when it does (ends included).
bool Crossing(const UtmCoord& p, const UtmCoord& q, long double n, long double& easting) {
  // A row outside the edge's northing range misses it. A flat edge (dn near zero) returns p's
  // easting instead of dividing by zero. Example: p = (100, 0), q = (200, 1000), n = 250 gives 100
  // + 250 / 1000 * 100 = 125.
  if (n < std::min(p.Northing, q.Northing) || n > std::max(p.Northing, q.Northing)) return false;
  const long double dn = q.Northing - p.Northing;
  easting = std::fabs(dn) < 1e-30L ? p.Easting : p.Easting + (n - p.Northing) / dn * (q.Easting - p.Easting);
  return true;
}

}  // namespace

// The corners come from the record's latitude and longitude limits, projected with NAD27 into the
// record's own zone. The record's UTMToPixel turns them into pixels. A corner that falls outside
// the scan is pinned to the nearest image edge.
void GeoreferenceSource(SourceMap& map) {
  const maplib::MapInfoRecord& r = map.info;
  // Built in the Corner enum's order (kNE, kSE, kSW, kNW), so index i of lls fills corners[i].
  const LatLon lls[4] = {
      {r.EastLon, r.NorthLat}, {r.EastLon, r.SouthLat}, {r.WestLon, r.SouthLat}, {r.WestLon, r.NorthLat}};
  for (int i = 0; i < 4; ++i) {
    map.corners[i] = geodesy::LatLonToUTM(lls[i], geodesy::kNAD27, r.UTMZone);
    maplib::ImagePoint p = maplib::UTMToPixel(r, map.corners[i].Easting, map.corners[i].Northing);
    p.x = Clamp(p.x, map.image.width - 1);
    p.y = Clamp(p.y, map.image.height - 1);
    map.cornerPixels[i] = p;
  }
  map.rotated = false;
  map.rotationDegrees = 0;
  // The turn centre is the image middle: a 1000 by 800 scan turns about (500, 400). TranslateZone
  // and FillMap both turn about this point.
  map.rotationCentreX = map.image.width / 2.0L;
  map.rotationCentreY = map.image.height / 2.0L;
}

// Standard rotation about (cx, cy), then llround. Example: (10, 0) about (0, 0) by 90 degrees
// gives cos 0 and sin 1, so x = 0 and y = 10. Rounding keeps the near-zero cosine from leaving a
// stray fraction.
maplib::ImagePoint RotatePixel(long double x, long double y, long double degrees, long double cx, long double cy) {
  const long double a = degrees * std::numbers::pi_v<long double> / 180;
  const long double c = std::cos(a), s = std::sin(a);
  return {std::llround((x - cx) * c - (y - cy) * s + cx), std::llround((x - cx) * s + (y - cy) * c + cy)};
}

// The angle is atan2 of the northing change over the easting change. An edge with |de| at or below
// 1e-20 returns 90 directly. Example: de = 10 and dn = 1000 give about 89.43 degrees.
long double WestEdgeDirection(const UtmCoord& southWest, const UtmCoord& northWest) {
  const long double de = northWest.Easting - southWest.Easting;
  if (std::fabs(de) <= 1e-20L) return 90;
  return std::atan2(northWest.Northing - southWest.Northing, de) * 180 / std::numbers::pi_v<long double>;
}

long double TranslateZone(SourceMap& map, const maplib::MapInfoRecord& output) {
  maplib::MapInfoRecord& r = map.info;
  if (r.UTMZone == output.UTMZone) return 0;
  // This must be measured before the loop below overwrites the corners with their output-zone
  // positions.
  const long double before = WestEdgeDirection(map.corners[kSW], map.corners[kNW]);
  const LatLon lls[4] = {
      {r.EastLon, r.NorthLat}, {r.EastLon, r.SouthLat}, {r.WestLon, r.SouthLat}, {r.WestLon, r.NorthLat}};
  for (int i = 0; i < 4; ++i) map.corners[i] = geodesy::LatLonToUTM(lls[i], geodesy::kNAD27, output.UTMZone);
  // The record's UTM bounds are taken from the reprojected NW corner (west, north) and SE corner
  // (east, south).
  r.WUTM = map.corners[kNW].Easting, r.NUTM = map.corners[kNW].Northing;
  r.EUTM = map.corners[kSE].Easting, r.SUTM = map.corners[kSE].Northing;
  // Turn is the new direction minus the old one. For example, a west edge at 89.5 degrees in the
  // map's own zone and 91.0 degrees in the output zone gives a turn of 1.5.
  const long double turn = WestEdgeDirection(map.corners[kSW], map.corners[kNW]) - before;
  r.UTMZone = output.UTMZone;
  r.UTMScale = output.UTMScale;
  r.LonAtUTMOrigin = output.LonAtUTMOrigin;
  r.LatAtUTMOrigin = output.LatAtUTMOrigin;
  r.FalseEasting = output.FalseEasting;
  r.FalseNorthing = output.FalseNorthing;
  map.rotated = true;
  map.rotationDegrees = turn;
  // The corner pixels are turned by -turn about the same centre FillMap uses. This keeps them
  // where the turned scan puts them.
  for (auto& p : map.cornerPixels)
    p = RotatePixel(static_cast<long double>(p.x), static_cast<long double>(p.y), -turn, map.rotationCentreX,
                    map.rotationCentreY);
  // The origin is chosen so that the NW corner pixel maps back to the NW corner's UTM. Example:
  // easting 500000, pixel x 120 and UTMScaleX 2.5 give UTMOriginX 499700.
  r.UTMOriginX = map.corners[kNW].Easting - map.cornerPixels[kNW].x * r.UTMScaleX;
  r.UTMOriginY = map.corners[kNW].Northing - map.cornerPixels[kNW].y * r.UTMScaleY;
  return turn;
}

bool RowLimits(const SourceMap& map, long double n, const MosaicImage& output, long double& west, long double& east) {
  const auto& c = map.corners;
  // The west edge is tried first, then the south and north edges. A turned outline whose west
  // corner sits level with row n still finds a limit. || stops at the first edge that the row
  // crosses.
  const bool hasWest =
      Crossing(c[kNW], c[kSW], n, west) || Crossing(c[kSW], c[kSE], n, west) || Crossing(c[kNW], c[kNE], n, west);
  const bool hasEast =
      Crossing(c[kNE], c[kSE], n, east) || Crossing(c[kSW], c[kSE], n, east) || Crossing(c[kNW], c[kNE], n, east);
  if (!hasWest || !hasEast) return false;
  // The limits are clipped to the output's edges. west > east then means the row's part of the map
  // lies outside the output.
  west = std::max(west, output.WestEdge());
  east = std::min(east, output.EastEdge());
  return west <= east;
}

void OutputRowRange(const SourceMap& map, const MosaicImage& output, int64_t& first, int64_t& last) {
  const auto& c = map.corners;
  // Top is the higher of the two north corners and bottom the lower of the two south corners. The
  // outer corners of a turned map therefore bound the rows. Both are then clipped to the output's
  // edges.
  const long double top = std::min(std::max(c[kNE].Northing, c[kNW].Northing), output.NorthEdge());
  const long double bottom = std::max(std::min(c[kSE].Northing, c[kSW].Northing), output.SouthEdge());
  const maplib::MapInfoRecord& o = output.record;
  // Northings become output rows through the output's origin and scale, and are then limited to
  // the map area. first > last marks no overlap.
  first = std::max<int64_t>(std::llround((top - o.UTMOriginY) / o.UTMScaleY), output.areaTop);
  last = std::min<int64_t>(std::llround((bottom - o.UTMOriginY) / o.UTMScaleY), output.areaTop + output.areaHeight - 1);
}

bool RowSpan(const SourceMap& map, const MosaicImage& output, int64_t y, int64_t& left, int64_t& right) {
  const maplib::MapInfoRecord& o = output.record;
  // Row y's northing, from the output record. RowLimits then turns it into eastings and this
  // function turns those into columns.
  const long double n = o.UTMOriginY + y * o.UTMScaleY;
  long double west, east;
  if (!RowLimits(map, n, output, west, east)) return false;
  left = std::max<int64_t>(std::llround((west - o.UTMOriginX) / o.UTMScaleX), output.areaLeft);
  right = std::min<int64_t>(std::llround((east - o.UTMOriginX) / o.UTMScaleX), output.areaLeft + output.areaWidth - 1);
  return left <= right;
}

bool CoversPixel(const SourceMap& map, const MosaicImage& output, int64_t x, int64_t y) {
  int64_t first, last, left, right;
  OutputRowRange(map, output, first, last);
  // The row range is recomputed on each call. && skips RowSpan for rows outside that range.
  return y >= first && y <= last && RowSpan(map, output, y, left, right) && x >= left && x <= right;
}

SourceMap Outline(const maplib::MapInfoRecord& r, int outputZone) {
  SourceMap map;
  map.info = r;
  const LatLon lls[4] = {
      {r.EastLon, r.NorthLat}, {r.EastLon, r.SouthLat}, {r.WestLon, r.SouthLat}, {r.WestLon, r.NorthLat}};
  for (int i = 0; i < 4; ++i) map.corners[i] = geodesy::LatLonToUTM(lls[i], geodesy::kNAD27, outputZone);
  return map;
}

int64_t FillMap(const SourceMap& map, MosaicImage& output, const std::array<uint8_t, 256>& colourMap,
                const std::function<bool(const FillProgress&)>& progress) {
  const maplib::MapInfoRecord& s = map.info;
  const maplib::MapInfoRecord& o = output.record;
  const maplib::PaletteImage& image = map.image;
  // An empty scan or a zero source scale copies nothing; the zero-scale check also keeps the
  // divisions below from dividing by zero.
  if (image.width <= 0 || image.height <= 0 || s.UTMScaleX == 0 || s.UTMScaleY == 0) return 0;
  int64_t first, last;
  OutputRowRange(map, output, first, last);
  // The map's rows are narrowed further to the band now held in memory, firstRow through firstRow
  // + rows - 1.
  first = std::max(first, output.firstRow);
  last = std::min(last, output.firstRow + output.rows - 1);
  FillProgress state;
  state.rows = std::max<int64_t>(last - first + 1, 0);
  const long double a = map.rotationDegrees * std::numbers::pi_v<long double> / 180;
  // The cosine and sine are computed once, in double, for the per-pixel loops.
  const double cosA = static_cast<double>(std::cos(a)), sinA = static_cast<double>(std::sin(a));
  const double cx = static_cast<double>(map.rotationCentreX), cy = static_cast<double>(map.rotationCentreY);
  const int64_t lastCol = image.width - 1, lastRow = image.height - 1;
  // Source columns per output column, and the source column of output column 0.
  const long double kx = o.UTMScaleX / s.UTMScaleX;
  // Example: output origin 500100, source origin 500000 and source scale 2 give x0 = 50. kx is the
  // output scale over the source scale.
  const long double x0 = (o.UTMOriginX - s.UTMOriginX) / s.UTMScaleX;
  // The integer-shift copy applies only when the map is unturned, both scales match and the offset
  // is a whole number of columns.
  const bool wholeSteps = !map.rotated && kx == 1 && x0 == std::floor(x0);
  for (int64_t y = first; y <= last; ++y, ++state.rowsDone) {
    // Progress is reported at rows 0, 7, 14 and so on. A false answer stops the copy and returns
    // the pixels written so far.
    if (progress && state.rowsDone % 7 == 0 && !progress(state)) return state.copied;
    const long double n = o.UTMOriginY + y * o.UTMScaleY;
    int64_t left, right;
    if (!RowSpan(map, output, y, left, right)) continue;
    // Each output row reads the nearest source row, pinned to the image, so rows past the scan
    // repeat its edge row.
    const int64_t srcRow = Clamp(std::llround((n - s.UTMOriginY) / s.UTMScaleY), lastRow);
    uint8_t* out = output.Row(y);
    if (wholeSteps) {
      // Same pixel size, same grid: a shifted copy of part of a source row.
      const int64_t shift = static_cast<int64_t>(x0);
      const uint8_t* in = image.pixels.data() + static_cast<size_t>(srcRow) * image.width;
      // Columns shifted past either side of the scan repeat the edge pixel.
      for (int64_t x = left; x <= right; ++x) out[x] = colourMap[in[Clamp(x + shift, lastCol)]];
    } else if (!map.rotated) {
      const uint8_t* in = image.pixels.data() + static_cast<size_t>(srcRow) * image.width;
      // Nearest source column. Example: x0 = 50, kx = 0.5 and x = 11 give 55.5, which llround
      // makes 56.
      for (int64_t x = left; x <= right; ++x) out[x] = colourMap[in[Clamp(std::llround(x0 + x * kx), lastCol)]];
    } else if (kx == 1) {
      // Turned, same pixel size: the turned column steps by one per output column, so the
      // read position moves by (cos, sin) from pixel to pixel.
      const double dy = static_cast<double>(srcRow) - cy;
      // The start is output column `left` plus x0 rounded to a whole column, turned about the
      // centre. The added 0.5 makes the floor below act as rounding, and each step then adds
      // (cosA, sinA) instead of turning again.
      const double dx = static_cast<double>(left + static_cast<int64_t>(std::floor(x0 + 0.5L))) - cx;
      double fx = dx * cosA - dy * sinA + cx + 0.5, fy = dx * sinA + dy * cosA + cy + 0.5;
      const uint8_t* pixels = image.pixels.data();
      for (int64_t x = left; x <= right; ++x, fx += cosA, fy += sinA) {
        const int64_t sx = Clamp(static_cast<int64_t>(std::floor(fx)), lastCol);
        const int64_t sy = Clamp(static_cast<int64_t>(std::floor(fy)), lastRow);
        out[x] = colourMap[pixels[static_cast<size_t>(sy) * image.width + sx]];
      }
    } else {
      const double dy = static_cast<double>(srcRow) - cy;
      for (int64_t x = left; x <= right; ++x) {
        // The general case: the scaled source column is turned for every pixel, and both results
        // are rounded and pinned to the scan.
        const double dx = static_cast<double>(Clamp(std::llround(x0 + x * kx), lastCol)) - cx;
        const int64_t sx = Clamp(std::llround(dx * cosA - dy * sinA + cx), lastCol);
        const int64_t sy = Clamp(std::llround(dx * sinA + dy * cosA + cy), lastRow);
        out[x] = colourMap[image.pixels[static_cast<size_t>(sy) * image.width + sx]];
      }
    }
    // The count adds the whole span of the row, including pixels pinned to the scan's edge.
    state.copied += right - left + 1;
  }
  // A final report with the full counts goes out; its answer is ignored because the copy is done.
  if (progress) progress(state);
  return state.copied;
}

}  // namespace mosaika
