#pragma once
// Ground elevation from the ".idz" tiles: the tile, cell and in-cell fractions of a
// position, the value of one cell, and bilinear smoothing between four samples.
//
// Cells are 1" below 50.5 degrees north (7.5' tiles, 8 a degree) and 2" from 50.5 on
// (15' tiles, 4 a degree, named after the 7.5' quadrangle in their south-east corner).
// Tile names: two digits of latitude, three of west longitude, "A".."H" for the
// latitude eighth (A south), "1".."8" for the longitude eighth (1 east). Row 0 is the
// south edge of a tile, column 0 its east edge. The grid is WGS84.
#include <string>

#include "geodesy/coordinates.h"
#include "geodesy/distance.h"
#include "maplib/tilestore.h"

namespace maplib {

struct TileId {
  std::string name;  // empty: no tile covers the position
  int row = 0;
  int col = 0;
  long double fy = 0;  // from this row's sample towards the row to the north
  long double fx = 0;  // from this column's sample towards the column to the east
};

// `westLon` in degrees west. No name outside latitudes 0..90 (south of the equator
// there are no tiles) and west longitudes 0..360 (east of Greenwich).
TileId TileCell(long double lat, long double westLon);

// Found flag and the elevation, always in metres (0 when not found).
struct ElevationResult {
  bool found = false;
  geodesy::Distance elevation{0, geodesy::kMeters};
};

// The one cell holding the point; `lon` east positive.
ElevationResult CellElevation(IDZTileStore& store, long double lon, long double lat);
// Bilinear between the cell and its neighbours 1" east, north and north-east (also
// where cells are 2"); the plain cell value when a neighbour is missing.
ElevationResult SmoothElevation(IDZTileStore& store, long double lon, long double lat);

// z = c0 + fx*c1 + fy*c2 + fx*fy*c3 through four corner values.
struct SurfaceCoefficients {
  long double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
};
SurfaceCoefficients SurfaceFit(long double z00, long double z10, long double z01, long double z11);
long double SurfaceValue(const SurfaceCoefficients& c, long double fx, long double fy);

// A position in the grid's datum: marked NAD27 (datum 0) it is moved to WGS84 with the
// Alaska row from 50.5 degrees north and the CONUS row below, and marked 1; any other
// mark is taken as WGS84 already and returned as it is.
geodesy::LatLon ElevationGridPosition(const geodesy::LatLon& position);
// The reverse, back to the map datum: a position not marked NAD27 is moved with the row
// its latitude picks (as above) and marked 0.
geodesy::LatLon ElevationMapPosition(const geodesy::LatLon& position);

// The entry point: the position is taken to the grid's datum (ElevationGridPosition).
// The samples sit at cell centres, so the point moves half a 1" cell south-west first.
ElevationResult ElevationAt(IDZTileStore& store, const geodesy::LatLon& position, bool smooth);

}  // namespace maplib
