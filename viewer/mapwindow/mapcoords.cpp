/*
 * Converts between image pixels of the current map and positions on the ground, with UTM as the
 * step in between. Pixels become easting and northing through the record's transform, and UTM
 * becomes latitude and longitude in NAD27 within the record's zone. A record without
 * georeferencing yields no position.
 */
#include "viewer/mapwindow/mapcoords.h"

#include <algorithm>

#include "geodesy/utm.h"

namespace viewer {

geodesy::UtmCoord PixelToUTM(const maplib::MapInfoRecord& map, double px, double py) {
  long double e, n;
  maplib::PixelToUTM(map, px, py, e, n);
  return geodesy::MakeUTM(map.UTMZone, e, n);
}

bool PixelToLatLon(const maplib::MapInfoRecord& map, double px, double py, geodesy::LatLon& ll) {
  // A zero UTMScaleX, or a zone of zero or less, means the record cannot place pixels.
  if (map.UTMScaleX == 0 || map.UTMZone <= 0) return false;
  return geodesy::TryUTMToLatLon(PixelToUTM(map, px, py), geodesy::kNAD27, ll);
}

maplib::ImagePoint LatLonToPixel(const maplib::MapInfoRecord& map, const geodesy::LatLon& ll) {
  geodesy::UtmCoord utm;
  // When projecting into the map's zone fails, a default-constructed ImagePoint comes back.
  if (!geodesy::TryLatLonToUTM(ll, geodesy::kNAD27, map.UTMZone, utm)) return {};
  return maplib::UTMToPixel(map, utm.Easting, utm.Northing);
}

bool WithinNeatline(const maplib::MapInfoRecord& map, const geodesy::LatLon& ll) {
  // min and max make the test hold whichever way round the record stores its bounds; for example,
  // WestLon -104.875 with EastLon -105 still brackets -104.9.
  return ll.X >= std::min(map.WestLon, map.EastLon) && ll.X <= std::max(map.WestLon, map.EastLon) &&
         ll.Y >= std::min(map.SouthLat, map.NorthLat) && ll.Y <= std::max(map.SouthLat, map.NorthLat);
}

}  // namespace viewer
