#pragma once
// The decisions of a map import that need no raster: which series a map belongs to,
// which UTM zone holds it, where its neatline lies, what its files are called and what
// its map-information record says.
#include <optional>
#include <set>
#include <string>

#include "maplib/mapinfo.h"

namespace mapimport {

// The series of the viewer's scale buttons, with the first letter of their file names.
enum class MapSeries { Auto, Quad24K, Alaska63K, Series100K, Series250K };

// "24K", "63K", "100K", "250K", "auto" (any case); nullopt otherwise.
std::optional<MapSeries> SeriesFromText(const std::string& text);
const char* SeriesText(MapSeries series);
char SeriesLetter(MapSeries series);  // K, I, F, C

// Geographic box, degrees, east positive.
struct GeoBox {
  double south = 0, north = 0, west = 0, east = 0;
};

// The series of a map covering `extent` (its data, collar included): by its height in
// latitude, the 1:63,360 series only in Alaska (north of 51 degrees).
MapSeries GuessSeries(const GeoBox& extent);

// The standard sheet of `series` that holds the point: 7.5' quads, 15' by 20'-36'
// Alaska sheets (wider further north), 30' by 1 degree, 1 by 2 degrees (1 by 3 in
// Alaska).
GeoBox SheetAt(MapSeries series, double lat, double lon);

// The neatline of a map of `series` centred at (lat, lon) whose data covers `extent`:
// the series' standard sheet there when the data holds all of it, else the data's box.
GeoBox ChooseNeatline(MapSeries series, double lat, double lon, const GeoBox& extent);

// Pixel rectangle [left, right) x [top, bottom).
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
// The part of a NAD27 UTM `zone` picture (top-left corner (originE, originN), square
// pixels of `pixel` metres, `width` x `height`) that holds `neatline`: the smallest
// whole-pixel box around the neatline's curved edges, within the picture.
PixelBox NeatlineCrop(const GeoBox& neatline, int zone, double originE, double originN, double pixel, int width,
                      int height);

// The NAD27 UTM zone for a map centred at (lat, lon); an empty reason when the zone is
// one of the continental US and Alaska (1 to 19, between 24 and 72 degrees north),
// otherwise why not.
int ZoneForCentre(double lat, double lon, std::string& reason);

// A map-set code the viewer knows (its table of map sets) that fits a record's two
// characters, upper-cased; nullopt otherwise (the All-States code "__" included).
std::optional<std::string> MapSetCodeOf(const std::string& text);

// The compressed file's base name for a map of `series` from the source file stem: the
// series letter and up to 7 letters or digits of the stem (upper-case), made unique
// against `taken` (upper-case names) by numbering the end.
std::string MapFileName(MapSeries series, const std::string& stem, const std::set<std::string>& taken);

// The record of an imported map. The image is `width` x `height` pixels in NAD27 UTM
// `zone`, its top-left corner at (originE, originN) with square pixels of `pixel`
// metres; `neatline` in NAD27 degrees.
struct ImportedMap {
  std::string setCode, filename, name, keywords;
  double genDate = 0;  // days since 1899-12-30
  int zone = 0;
  int width = 0, height = 0;
  double originE = 0, originN = 0, pixel = 0;
  GeoBox neatline;
};
maplib::MapInfoRecord MakeImportedRecord(const ImportedMap& map);

// What an imported map's record says in the Ack field.
inline constexpr const char* kImportedAck = "Imported map";

}  // namespace mapimport
