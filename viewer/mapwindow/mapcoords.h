#pragma once
// Image pixels of the map on screen and map positions: pixel -> UTM by the record's
// origin and scale, UTM -> latitude/longitude in NAD27, and back through the map's own
// UTM zone.
#include "geodesy/coordinates.h"
#include "maplib/mapinfo.h"

namespace viewer {

geodesy::UtmCoord PixelToUTM(const maplib::MapInfoRecord& map, double px, double py);
// False when the record cannot place the pixel (no georeferencing).
bool PixelToLatLon(const maplib::MapInfoRecord& map, double px, double py, geodesy::LatLon& ll);
// Rounded image pixel of a position, projected in the map's zone.
maplib::ImagePoint LatLonToPixel(const maplib::MapInfoRecord& map, const geodesy::LatLon& ll);
// Inside the neatline (longitude between WestLon and EastLon, latitude between SouthLat
// and NorthLat), as opposed to the collar.
bool WithinNeatline(const maplib::MapInfoRecord& map, const geodesy::LatLon& ll);

}  // namespace viewer
