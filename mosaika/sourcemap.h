#pragma once
// One source map in memory and how its pixels reach the output: its neatline corners in
// UTM and in pixels, the turn that puts a map of another UTM zone onto the output's grid,
// and the copy of its neatline area into the output.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "geodesy/coordinates.h"
#include "maplib/bmp8.h"
#include "maplib/mapinfo.h"
#include "mosaika/mosaicimage.h"

namespace mosaika {

// Corners in the order north-east, south-east, south-west, north-west.
enum Corner : int { kNE = 0, kSE = 1, kSW = 2, kNW = 3 };

struct SourceMap {
  int mapIndex = -1;
  maplib::MapInfoRecord info;  // after TranslateZone: placed in the output's zone
  maplib::PaletteImage image;
  std::array<geodesy::UtmCoord, 4> corners;  // neatline corners in the zone in use
  std::array<maplib::ImagePoint, 4> cornerPixels;
  // Pixels are read through a turn by rotationDegrees about the image centre: the image
  // as the output sees it is the scan turned by -rotationDegrees.
  bool rotated = false;
  long double rotationCentreX = 0, rotationCentreY = 0, rotationDegrees = 0;
};

// The neatline corners of a loaded map in its own zone and their pixels (each clamped to
// the image), with no turn.
void GeoreferenceSource(SourceMap& map);

// Pixel (x, y) turned by `degrees` about (cx, cy), rounded to whole pixels.
maplib::ImagePoint RotatePixel(long double x, long double y, long double degrees, long double cx, long double cy);

// The direction of the west edge (south-west to north-west corner) in degrees: 90 for
// an edge that runs exactly north.
long double WestEdgeDirection(const geodesy::UtmCoord& southWest, const geodesy::UtmCoord& northWest);

// A map of another zone than `outputZone` is placed in that zone: its corners are
// projected there, its record takes that zone's projection, and it is turned by the
// difference of its west edge's direction in the two zones. Nothing happens to a map
// of the output's zone. Returns the turn in degrees.
long double TranslateZone(SourceMap& map, const maplib::MapInfoRecord& output);

// The easting where northing `n` crosses the source's neatline on its west (or east)
// side, limited to the output's west (east) edge; false when the row lies outside the
// map.
bool RowLimits(const SourceMap& map, long double n, const MosaicImage& output, long double& west, long double& east);

struct FillProgress {
  int64_t rowsDone = 0, rows = 0;  // source rows of this map
  int64_t copied = 0;              // pixels copied from this map so far
};

// Copies the map's neatline area into the rows of the output band, each source colour
// through `colourMap`; the map area's last column and row are filled too. Pixels outside
// the scan (turned corners) are skipped. `progress` is called every few rows and may
// return false to stop the copy. Returns the pixels copied.
int64_t FillMap(const SourceMap& map, MosaicImage& output, const std::array<uint8_t, 256>& colourMap,
                const std::function<bool(const FillProgress&)>& progress);

// The output columns of row `y` (whole image) that the map's neatline covers, limited to
// the map area; false when the row misses the map.
bool RowSpan(const SourceMap& map, const MosaicImage& output, int64_t y, int64_t& left, int64_t& right);

// Whether FillMap writes output pixel (x, y): what a scan of the output uses to tell
// covered ground from ground still to find maps for, without any pixels.
bool CoversPixel(const SourceMap& map, const MosaicImage& output, int64_t x, int64_t y);

// The neatline of map `record` placed in the output's zone, without its picture.
SourceMap Outline(const maplib::MapInfoRecord& record, int outputZone);

// The output rows (whole image) the map's neatline covers, for carrying a map from one
// band to the next; empty (first > last) when it misses the map area.
void OutputRowRange(const SourceMap& map, const MosaicImage& output, int64_t& first, int64_t& last);

}  // namespace mosaika
