/*
 * Works out where an imported scan lies and what it is called. From the map's geographic extent it
 * guesses the series, snaps a position to the standard sheet that contains it, and keeps that
 * sheet as the neatline only when the sheet lies inside the extent. The neatline then becomes a
 * pixel crop of the image in the given UTM zone; together with a free file name and a checked map
 * set code, it fills the map record. All projection is NAD27 in the zone the caller passes, so the
 * crop and the record's UTM corners agree.
 */
#include "mapimport/importframe.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "geodesy/datum.h"
#include "geodesy/utm.h"
#include "maplib/mapsettable.h"

namespace mapimport {

// The text is upper-cased first, so "auto", "24k" and "24K" all match; any other text gives
// nullopt rather than Auto.
std::optional<MapSeries> SeriesFromText(const std::string& text) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t == "AUTO") return MapSeries::Auto;
  if (t == "24K") return MapSeries::Quad24K;
  if (t == "63K") return MapSeries::Alaska63K;
  if (t == "100K") return MapSeries::Series100K;
  if (t == "250K") return MapSeries::Series250K;
  return std::nullopt;
}

// Auto, and any value outside the enumeration, reads "auto".
const char* SeriesText(MapSeries series) {
  switch (series) {
    case MapSeries::Quad24K: return "24K";
    case MapSeries::Alaska63K: return "63K";
    case MapSeries::Series100K: return "100K";
    case MapSeries::Series250K: return "250K";
    case MapSeries::Auto: break;
  }
  return "auto";
}

// Quad24K and Auto share 'K', the letter MapFileName puts at the start of the file name.
char SeriesLetter(MapSeries series) {
  switch (series) {
    case MapSeries::Alaska63K: return 'I';
    case MapSeries::Series100K: return 'F';
    case MapSeries::Series250K: return 'C';
    case MapSeries::Quad24K:
    case MapSeries::Auto: break;
  }
  return 'K';
}

MapSeries GuessSeries(const GeoBox& extent) {
  // Height is in degrees: a box 0.3 high centred at 61N is Alaska63K and at 40N is Quad24K; 0.5
  // high is Series100K, and anything over 0.7 is Series250K.
  const double height = extent.north - extent.south;
  const bool alaska = (extent.north + extent.south) / 2 >= 51;
  if (height <= 0.2) return MapSeries::Quad24K;  // 7.5' and its collar
  if (height <= 0.35) return alaska ? MapSeries::Alaska63K : MapSeries::Quad24K;
  if (height <= 0.7) return MapSeries::Series100K;
  return MapSeries::Series250K;
}

GeoBox SheetAt(MapSeries series, double lat, double lon) {
  double dLat = 0.125, dLon = 0.125;
  switch (series) {
    case MapSeries::Alaska63K:
      dLat = 0.25;
      // Alaska 63K sheets widen northward: 20 minutes wide below 59N, 30 minutes below 68N and 36
      // minutes from there on.
      dLon = lat < 59 ? 20.0 / 60 : lat < 68 ? 0.5 : 0.6;
      break;
    case MapSeries::Series100K: dLat = 0.5, dLon = 1; break;
    case MapSeries::Series250K: dLat = 1, dLon = lat >= 60 ? 3 : 2; break;
    case MapSeries::Quad24K:
    case MapSeries::Auto: break;
  }
  GeoBox b;
  // floor snaps to the sheet whose south-west corner is at or below the point: lat 40.3, lon
  // -105.1 at 24K gives south 40.25, north 40.375, west -105.125 and east -105.0.
  b.south = std::floor(lat / dLat) * dLat;
  b.north = b.south + dLat;
  b.west = std::floor(lon / dLon) * dLon;
  b.east = b.west + dLon;
  return b;
}

GeoBox ChooseNeatline(MapSeries series, double lat, double lon, const GeoBox& extent) {
  const GeoBox sheet = SheetAt(series, lat, lon);
  // If any edge of the sheet falls outside the extent, the whole extent becomes the neatline.
  if (sheet.north > extent.north || sheet.south < extent.south || sheet.west < extent.west || sheet.east > extent.east)
    return extent;
  return sheet;
}

PixelBox NeatlineCrop(const GeoBox& neatline, int zone, double originE, double originN, double pixel, int width,
                      int height) {
  // The edges are curves in UTM: sampled along their length.
  double minE = 1e300, maxE = -1e300, minN = 1e300, maxN = -1e300;
  // 17 points per edge, both ends included, because an edge's extremes can lie between its
  // corners.
  for (int i = 0; i <= 16; ++i) {
    const double t = i / 16.0;
    const double lat = neatline.south + t * (neatline.north - neatline.south);
    const double lon = neatline.west + t * (neatline.east - neatline.west);
    for (const auto& [a, b] : {std::pair{lat, neatline.west}, std::pair{lat, neatline.east},
                               std::pair{neatline.south, lon}, std::pair{neatline.north, lon}}) {
      const geodesy::UtmCoord u = geodesy::LatLonToUTM(geodesy::MakeLatLon(a, b), geodesy::kNAD27, zone);
      minE = std::min(minE, static_cast<double>(u.Easting)), maxE = std::max(maxE, static_cast<double>(u.Easting));
      minN = std::min(minN, static_cast<double>(u.Northing)), maxN = std::max(maxN, static_cast<double>(u.Northing));
    }
  }
  PixelBox box;
  // Columns count east from originE and rows south from originN, in pixels of size pixel. Left and
  // top round outward with floor, and right and bottom with ceil; each is clamped to the image, so
  // right is never left of left. With originE 500000, pixel 2 and minE 500101, left is floor(50.5)
  // = 50.
  box.left = std::clamp(static_cast<int>(std::floor((minE - originE) / pixel)), 0, width);
  box.right = std::clamp(static_cast<int>(std::ceil((maxE - originE) / pixel)), box.left, width);
  box.top = std::clamp(static_cast<int>(std::floor((originN - maxN) / pixel)), 0, height);
  box.bottom = std::clamp(static_cast<int>(std::ceil((originN - minN) / pixel)), box.top, height);
  return box;
}

int ZoneForCentre(double lat, double lon, std::string& reason) {
  reason.clear();
  if (!std::isfinite(lat) || !std::isfinite(lon) || lon < -180 || lon > 180) {
    reason = "its centre is not a position on the earth";
    return 0;
  }
  const int zone = geodesy::ZoneOfLongitude(lon);
  char where[64];
  std::snprintf(where, sizeof where, "%.4f %.4f", lat, lon);
  // A zone outside 1..19 or a latitude outside 24..72 still returns the zone but sets reason, so
  // the caller decides; only a centre that is not on the earth returns 0.
  if (zone < 1 || zone > 19 || lat < 24 || lat > 72)
    reason = std::string("its centre (") + where + ", UTM zone " + std::to_string(zone) +
             ") lies outside the UTM zones of the continental US and Alaska";
  return zone;
}

std::optional<std::string> MapSetCodeOf(const std::string& text) {
  // Exactly two letters or digits, upper-cased ("ab" becomes "AB"), and only when the table names
  // a map set for that code.
  if (text.size() != 2) return std::nullopt;
  std::string code;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // The table is built once, on the first call, and shared by every later call.
  static const maplib::MapSetTable table;
  if (table.MapSetNameOf(code).empty()) return std::nullopt;
  return code;
}

std::string MapFileName(MapSeries series, const std::string& stem, const std::set<std::string>& taken) {
  // The series letter, then the stem's letters and digits upper-cased, cut to kFilenameCapacity:
  // 24K with "Bear Lake" gives "KBEARLAKE" when capacity allows.
  std::string base(1, SeriesLetter(series));
  for (char c : stem)
    if (base.size() < maplib::kFilenameCapacity && std::isalnum(static_cast<unsigned char>(c)))
      base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!taken.count(base)) return base;
  // On a clash a counter is added, and the base is shortened only as far as the capacity needs:
  // with "KBEAR" taken, "KBEAR1" is tried, then "KBEAR2", and so on.
  for (int n = 1;; ++n) {
    const std::string digits = std::to_string(n);
    const std::string name = base.substr(0, maplib::kFilenameCapacity - digits.size()) + digits;
    if (!taken.count(name)) return name;
  }
}

maplib::MapInfoRecord MakeImportedRecord(const ImportedMap& map) {
  maplib::MapInfoRecord r;
  r.Ack = kImportedAck;
  r.MapSetCodeField = map.setCode;
  r.DiskNumbers = 1;
  r.Filename = map.filename;
  r.MapName = map.name.substr(0, maplib::kMapNameCapacity);
  r.Keywords = map.keywords.substr(0, maplib::kKeywordsCapacity);
  r.Width = map.width;
  r.Height = map.height;
  r.GenDate = map.genDate;
  r.NorthLat = map.neatline.north, r.SouthLat = map.neatline.south;
  r.WestLon = map.neatline.west, r.EastLon = map.neatline.east;
  // WUTM and NUTM come from the north-west corner and EUTM and SUTM from the south-east corner, so
  // on curved UTM edges they are the corners, not the extremes that NeatlineCrop finds.
  const geodesy::UtmCoord nw =
      geodesy::LatLonToUTM(geodesy::MakeLatLon(map.neatline.north, map.neatline.west), geodesy::kNAD27, map.zone);
  const geodesy::UtmCoord se =
      geodesy::LatLonToUTM(geodesy::MakeLatLon(map.neatline.south, map.neatline.east), geodesy::kNAD27, map.zone);
  r.WUTM = nw.Easting, r.NUTM = nw.Northing, r.EUTM = se.Easting, r.SUTM = se.Northing;
  r.UTMZone = map.zone;
  r.UTMScale = geodesy::kUtmScale;
  r.LonAtUTMOrigin = geodesy::CentralMeridian(map.zone);
  r.LatAtUTMOrigin = 0;
  r.FalseEasting = geodesy::kUtmFalseEasting;
  r.FalseNorthing = 0;
  r.UTMOriginX = map.originE;
  r.UTMOriginY = map.originN;
  r.UTMScaleX = map.pixel;
  // Negative because rows run south from originN.
  r.UTMScaleY = -map.pixel;
  r.EllipsoidName = "Clarke 1866";
  // The semi-major axis and the inverse flattening come from the viewer's ellipsoid table for
  // NAD27.
  const geodesy::Ellipsoid& e = geodesy::EllipsoidOf(geodesy::kNAD27, geodesy::EllipsoidTable::Viewer);
  r.SemiMajorAxis = e.a;
  r.DenFlatRatio = e.invF;
  return r;
}

}  // namespace mapimport
