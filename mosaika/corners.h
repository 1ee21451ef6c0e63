#pragma once
// The rectangle of a seaming job: the maps under its corners, the base map that gives
// the output its UTM zone and pixel size, the corners projected into that zone, and the
// edits that move the corners (a new centre, width or height, with one point held).
#include <cstdint>
#include <string>

#include "geodesy/coordinates.h"
#include "mosaika/job.h"

namespace maplib {
class MapTable;
}

namespace mosaika {

// How far (degrees) a corner may lie outside a map's neatline and still count as on it.
inline constexpr long double kCornerTolerance = 0.0125L;
// Widths and heights below this (metres) are raised to it.
inline constexpr long double kMinimumSide = 1000;

struct CornerGeometry {
  int northWestMap = -1, southEastMap = -1;  // map-table indexes, -1 none
  int baseMap = -1;                          // -1: no corner lies on a map
  geodesy::UtmCoord northWest, southEast;    // in the base map's zone (NAD27)
  int Zone() const { return northWest.Zone; }
  long double WidthMetres() const { return southEast.Easting - northWest.Easting; }
  long double HeightMetres() const { return northWest.Northing - southEast.Northing; }
};

// The base map is the corner map that lies in the zone of the mean corner longitude (the
// north-west one first), else the north-west corner's map. Without a base map the UTM
// corners are left zero.
CornerGeometry ComputeUTMCorners(maplib::MapTable& table, const MosaikaJob& job);

// The warning shown while a corner lies on no map of the source scale; empty otherwise.
std::string CornerWarning(const CornerGeometry& g, const std::string& scaleText);

// The centre of the rectangle (midpoint of the projected corners, in the north-west
// corner's zone) and its position.
geodesy::UtmCoord CentreUTM(const CornerGeometry& g);

// A new centre: the rectangle keeps its size (a side below 1000 m counts as 1000 m) and
// is laid out in the zone of the map under the centre. False (nothing changes) when no
// map of the source scale lies there.
bool MoveCentre(maplib::MapTable& table, const geodesy::LatLon& centre, MosaikaJob& job);

// A new width or height in metres (raised to 1000 m), keeping the job's fixed point.
void SetWidth(maplib::MapTable& table, long double metres, MosaikaJob& job);
void SetHeight(maplib::MapTable& table, long double metres, MosaikaJob& job);

// Collar widths in pixels and the three font heights (large, medium, small). The values
// in force start as below and are replaced by every run.
struct Collars {
  int top = 50, bottom = 125, left = 110, right = 110;
  int largeFont = 20, mediumFont = 12, smallFont = 10;
  bool operator==(const Collars&) const = default;
};
// The collars a run uses for source pixels of |scaleX| metres: 80/125/110/110 with
// fonts 20/12/10 above 3.5 m up to 5 m, 80/164/176/176 with 32/20/16 otherwise.
Collars CollarsForPixelSize(long double scaleX);

// The map area in pixels with the base map's pixel size (rounded to the nearest pixel).
struct PixelSize {
  int64_t width = 0, height = 0;
};
PixelSize MapAreaPixels(const CornerGeometry& g, long double scaleX, long double scaleY);

// The window's output information, or "Unable to calculate image information..." when
// there is no base map or the size cannot be formed.
std::string OutputInfoText(const maplib::MapTable& table, const CornerGeometry& g, const MosaikaJob& job,
                           const Collars& collarsInForce);

}  // namespace mosaika
