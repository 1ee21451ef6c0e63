/*
 * Looks up ground elevation in the IDZ tile store. TileCell turns a latitude and west longitude
 * into a tile name, row, column and in-cell fractions, and CellAt reads that cell's value through
 * the store's cache. SmoothElevation blends the cell with three neighbours through the bilinear
 * surface of SurfaceFit and SurfaceValue. ElevationAt is the path callers take: shift to WGS84,
 * offset by half a cell, then the plain or smoothed lookup.
 */
#include "maplib/elevation.h"

#include <cmath>
#include <cstdio>

#include "geodesy/datum.h"
#include "maplib/idzcodec.h"

namespace maplib {
namespace {

constexpr long double kAlaskaLatitude = 50.5L;
constexpr long double kArcSecond = 1.0L / 3600.0L;

// Keeps the TileId with the value so SmoothElevation can reuse the cell's fx and fy.
struct CellValue {
  ElevationResult result;
  TileId cell;
};

CellValue CellAt(IDZTileStore& store, long double lon, long double lat) {
  CellValue v;
  // TileCell takes degrees west, so the east-positive longitude is negated: -105.7 becomes 105.7.
  v.cell = TileCell(lat, -lon);
  const int slot = store.GetFileInCache(v.cell.name, false);
  if (slot < 0) return v;
  // Values run row by row, kIdzSize to a row, with row 0 at the tile's south edge.
  const int32_t raw = store.Values(slot)[static_cast<size_t>(v.cell.row * kIdzSize + v.cell.col)];
  v.result.found = true;
  // For example, a raw 12345 gives 1234.5 m.
  v.result.elevation.Value = static_cast<long double>(raw) / 10;  // tenths of a metre
  return v;
}

}  // namespace

TileId TileCell(long double lat, long double westLon) {
  TileId c;
  // The ranges are written negated so that a NaN coordinate also yields the empty TileId.
  if (!(lat >= 0 && lat <= 90) || !(westLon >= 0 && westLon <= 360)) return c;
  const bool alaska = lat >= kAlaskaLatitude;
  const long double n = alaska ? 1800 : 3600;
  auto split = [&](long double degrees, int& index, int& inTile, long double& frac) {
    const long double s = (degrees - std::trunc(degrees)) * n;
    const int cell = static_cast<int>(std::trunc(s));
    frac = s - cell;
    // An Alaska tile spans two 7.5' eighths and takes the name of its southern or eastern one, so
    // the index doubles: only A, C, E, G and 1, 3, 5, 7 appear there.
    index = alaska ? (cell / kIdzSize) * 2 : cell / kIdzSize;
    inTile = cell % kIdzSize;
  };
  int latIndex = 0, lonIndex = 0;
  long double lonFrac = 0;
  split(lat, latIndex, c.row, c.fy);
  split(westLon, lonIndex, c.col, lonFrac);
  // Columns count westward from the tile's east edge, so the eastward fraction is the complement.
  c.fx = 1 - lonFrac;  // columns run west, fx runs east
  char name[16];
  // For example, latitude 40.3 and 105.7 west fall in the third latitude eighth and the sixth
  // longitude eighth, giving 40105C6.
  std::snprintf(name, sizeof name, "%02d%03d%c%c", static_cast<int>(lat), static_cast<int>(westLon),
                "ABCDEFGH"[latIndex], "12345678"[lonIndex]);
  c.name = name;
  return c;
}

ElevationResult CellElevation(IDZTileStore& store, long double lon, long double lat) {
  return CellAt(store, lon, lat).result;
}

SurfaceCoefficients SurfaceFit(long double z00, long double z10, long double z01, long double z11) {
  // Corners 100 (here), 110 (east), 120 (north) and 140 (north-east) give 100, 10, 20, 10; at fx =
  // fy = 0.5 that is 117.5, the mean of the corners.
  return {z00, z10 - z00, z01 - z00, z00 + z11 - z10 - z01};
}

long double SurfaceValue(const SurfaceCoefficients& c, long double fx, long double fy) {
  return c.c0 + fx * c.c1 + fy * c.c2 + fx * fy * c.c3;
}

ElevationResult SmoothElevation(IDZTileStore& store, long double lon, long double lat) {
  if (!(lat >= -90 && lat <= 90)) return {};
  const CellValue here = CellAt(store, lon, lat);
  if (!here.result.found) return here.result;
  // Neighbours are one arc-second away even in 2" cells, where such a step can stay in the same
  // cell.
  const ElevationResult east = CellElevation(store, lon + kArcSecond, lat);
  const ElevationResult northEast = CellElevation(store, lon + kArcSecond, lat + kArcSecond);
  const ElevationResult north = CellElevation(store, lon, lat + kArcSecond);
  if (!east.found || !northEast.found || !north.found) return here.result;
  ElevationResult r;
  r.found = true;
  r.elevation.Value = SurfaceValue(
      SurfaceFit(here.result.elevation.Value, east.elevation.Value, north.elevation.Value, northEast.elevation.Value),
      here.cell.fx, here.cell.fy);
  return r;
}

geodesy::LatLon ElevationGridPosition(const geodesy::LatLon& position) {
  return geodesy::ViewerToWGS84(position, position.Y >= kAlaskaLatitude);
}

geodesy::LatLon ElevationMapPosition(const geodesy::LatLon& position) {
  if (position.Datum == geodesy::kNAD27) return position;
  const auto region = position.Y >= kAlaskaLatitude ? geodesy::Nad27Region::Alaska : geodesy::Nad27Region::CONUS;
  geodesy::LatLon out = position;
  geodesy::MolodenskyShift(position, geodesy::ShiftRowOf(geodesy::kWGS84, region),
                           geodesy::ShiftRowOf(geodesy::kNAD27, region), out);
  out.Datum = geodesy::kNAD27;
  return out;
}

ElevationResult ElevationAt(IDZTileStore& store, const geodesy::LatLon& position, bool smooth) {
  geodesy::LatLon p = ElevationGridPosition(position);
  // Half a 1" cell south-west, in both latitude bands.
  p.Y -= kArcSecond / 2;
  p.X -= kArcSecond / 2;
  ElevationResult r = smooth ? SmoothElevation(store, p.X, p.Y) : CellElevation(store, p.X, p.Y);
  r.elevation.Units = geodesy::kMeters;
  if (!r.found) r.elevation.Value = 0;
  return r;
}

}  // namespace maplib
