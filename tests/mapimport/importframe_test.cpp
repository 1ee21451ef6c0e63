// The import's decisions that need no raster: series, zone, neatline, crop, names and
// the map-information record.
#include "mapimport/importframe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/utm.h"
#include "maplib/maptable.h"

namespace {

using mapimport::GeoBox;
using mapimport::MapSeries;

// Each accepted series text, in upper or lower case, maps to its MapSeries; the series letter plus
// any characters then gives the viewer's map type. "Auto" is accepted, while a scale written out
// in full and the empty string give no value.
TEST(ImportFrame, SeriesTextsAndTheViewersMapTypes) {
  struct Case {
    const char* text;
    MapSeries series;
    maplib::MapType type;
  } cases[] = {{"24k", MapSeries::Quad24K, maplib::kMap24K},
               {"63K", MapSeries::Alaska63K, maplib::kMap63K},
               {"100K", MapSeries::Series100K, maplib::kMap100K},
               {"250k", MapSeries::Series250K, maplib::kMap250K}};
  for (const Case& c : cases) {
    ASSERT_EQ(mapimport::SeriesFromText(c.text), c.series) << c.text;
    // The file name's first letter is what the viewer reads the series from.
    EXPECT_EQ(maplib::MapTypeOfFilename(std::string(1, mapimport::SeriesLetter(c.series)) + "ABC"), c.type) << c.text;
  }
  EXPECT_EQ(mapimport::SeriesFromText("Auto"), MapSeries::Auto);
  EXPECT_FALSE(mapimport::SeriesFromText("24000"));
  EXPECT_FALSE(mapimport::SeriesFromText(""));
}

// GuessSeries picks the series from the data's extent. A 0.27° tall box is 63K in Alaska but 24K
// at Tennessee latitudes, so location counts as well as height.
TEST(ImportFrame, SeriesGuessedFromTheHeightOfTheData) {
  struct Case {
    GeoBox extent;
    MapSeries want;
  } cases[] = {
      {{36.49, 36.635, -84.26, -84.115}, MapSeries::Quad24K},   // a quad with its collar
      {{61.0, 61.27, -150.4, -149.6}, MapSeries::Alaska63K},    // a 15' Alaska sheet
      {{36.0, 36.27, -84.4, -84.0}, MapSeries::Quad24K},        // as tall, but not in Alaska
      {{36.45, 37.05, -85.05, -83.95}, MapSeries::Series100K},  // 30' x 1 degree
      {{35.9, 37.1, -86.1, -83.9}, MapSeries::Series250K},      // 1 x 2 degrees
  };
  for (const Case& c : cases) EXPECT_EQ(mapimport::GuessSeries(c.extent), c.want) << c.extent.south;
}

TEST(ImportFrame, StandardSheetsHoldTheirPoint) {
  struct Case {
    MapSeries series;
    double lat, lon;
    GeoBox want;
  } cases[] = {
      {MapSeries::Quad24K, 36.56, -84.19, {36.5, 36.625, -84.25, -84.125}},
      {MapSeries::Series100K, 36.56, -84.19, {36.5, 37.0, -85.0, -84.0}},
      {MapSeries::Series250K, 36.56, -84.19, {36.0, 37.0, -86.0, -84.0}},
      {MapSeries::Series250K, 61.5, -149.5, {61.0, 62.0, -150.0, -147.0}},
      {MapSeries::Alaska63K, 58.1, -134.4, {58.0, 58.25, -134.6666666667, -134.3333333333}},
      {MapSeries::Alaska63K, 61.1, -149.8, {61.0, 61.25, -150.0, -149.5}},
  };
  for (const Case& c : cases) {
    const GeoBox b = mapimport::SheetAt(c.series, c.lat, c.lon);
    EXPECT_NEAR(b.south, c.want.south, 1e-9);
    EXPECT_NEAR(b.north, c.want.north, 1e-9);
    EXPECT_NEAR(b.west, c.want.west, 1e-9);
    EXPECT_NEAR(b.east, c.want.east, 1e-9);
  }
}

// The accepted zones agree with floor((lon + 180) / 6) + 1. For example, −84.19 gives floor(15.97)
// + 1 = 16 and −83.99 gives floor(16.002) + 1 = 17. A refused point still returns its zone number,
// and only the reason marks the refusal.
TEST(ImportFrame, ZonesOfTheContinentalStatesAndAlaskaOnly) {
  struct Case {
    double lat, lon;
    int zone;
    bool accepted;
  } cases[] = {
      {36.56, -84.19, 16, true}, {36.56, -83.99, 17, true}, {45.0, -67.5, 19, true},   {47.5, -122.3, 10, true},
      {61.2, -149.9, 6, true},   {52.0, -176.6, 1, true},   {64.8, -147.7, 6, true},   {48.85, 2.35, 31, false},
      {21.3, -157.85, 4, false}, {18.2, -66.5, 19, false},  {-33.9, -70.6, 19, false}, {36.5, -60.0, 21, false},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(mapimport::ZoneForCentre(c.lat, c.lon, reason), c.zone) << c.lat << " " << c.lon;
    EXPECT_EQ(reason.empty(), c.accepted) << c.lat << " " << c.lon << ": " << reason;
    if (!c.accepted) {
      EXPECT_NE(reason.find("outside the UTM zones of the continental US and Alaska"), std::string::npos);
    }
  }
  std::string reason;
  // A NaN latitude must give a reason rather than passing as accepted.
  mapimport::ZoneForCentre(NAN, -84, reason);
  EXPECT_FALSE(reason.empty());
}

// ChooseNeatline returns the standard sheet only when the data's box contains it; otherwise it
// returns the data's own box.
TEST(ImportFrame, NeatlineIsTheSheetOnlyWhenTheDataHoldsIt) {
  const GeoBox collar{36.49, 36.635, -84.26, -84.115};
  const GeoBox sheet = mapimport::ChooseNeatline(MapSeries::Quad24K, 36.56, -84.19, collar);
  EXPECT_DOUBLE_EQ(sheet.north, 36.625);
  EXPECT_DOUBLE_EQ(sheet.west, -84.25);
  // A piece of a quad: its own box is the neatline.
  const GeoBox piece{36.52, 36.58, -84.22, -84.16};
  const GeoBox own = mapimport::ChooseNeatline(MapSeries::Quad24K, 36.55, -84.19, piece);
  EXPECT_DOUBLE_EQ(own.north, piece.north);
  EXPECT_DOUBLE_EQ(own.east, piece.east);
}

// The origin is set 800 m west and north of the neatline's outermost UTM corners, which is 80
// pixels of 10 m, so the crop should start near pixel (80, 80).
TEST(ImportFrame, CollarCropHoldsTheWholeNeatlineAndLittleMore) {
  const GeoBox quad{36.5, 36.625, -84.25, -84.125};
  const int zone = 16;
  // A picture of 10 m pixels with 800 m of collar around the neatline's UTM box.
  const geodesy::UtmCoord nw = geodesy::LatLonToUTM(geodesy::MakeLatLon(quad.north, quad.west), geodesy::kNAD27, zone);
  const geodesy::UtmCoord sw = geodesy::LatLonToUTM(geodesy::MakeLatLon(quad.south, quad.west), geodesy::kNAD27, zone);
  const geodesy::UtmCoord ne = geodesy::LatLonToUTM(geodesy::MakeLatLon(quad.north, quad.east), geodesy::kNAD27, zone);
  const double originE = static_cast<double>(std::min(nw.Easting, sw.Easting)) - 800;
  const double originN = static_cast<double>(std::max(nw.Northing, ne.Northing)) + 800;
  // The arguments are neatline, zone, the origin's easting and northing, pixel size, and the
  // picture's width and height in pixels.
  const mapimport::PixelBox box = mapimport::NeatlineCrop(quad, zone, originE, originN, 10, 1400, 1700);
  // Every corner and edge midpoint of the neatline lies inside the crop...
  for (double lat : {quad.south, (quad.south + quad.north) / 2, quad.north})
    for (double lon : {quad.west, (quad.west + quad.east) / 2, quad.east}) {
      const geodesy::UtmCoord u = geodesy::LatLonToUTM(geodesy::MakeLatLon(lat, lon), geodesy::kNAD27, zone);
      // The same pixel mapping as the crop: east of the origin is positive x, south of it is
      // positive y.
      const double x = (static_cast<double>(u.Easting) - originE) / 10,
                   y = (originN - static_cast<double>(u.Northing)) / 10;
      EXPECT_GE(x, box.left);
      EXPECT_LE(x, box.right);
      EXPECT_GE(y, box.top);
      EXPECT_LE(y, box.bottom);
    }
  // ...and the collar is gone: 80 pixels each side, less the curvature of the edges.
  EXPECT_NEAR(box.left, 80, 1);
  EXPECT_NEAR(box.top, 80, 1);
  // 1400 pixels less 160 of collar, with 10 pixels allowed for the curved edges.
  EXPECT_LT(box.Width(), 1400 - 150);
  // A picture smaller than the neatline is kept within its own bounds.
  const mapimport::PixelBox inside = mapimport::NeatlineCrop(quad, zone, originE + 2000, originN - 2000, 10, 100, 100);
  EXPECT_EQ(inside.left, 0);
  EXPECT_EQ(inside.right, 100);
  EXPECT_EQ(inside.bottom, 100);
}

// A name is the series letter followed by the given name, upper-cased and cut to eight characters.
// Clashes replace the last characters with a counter, so the tenth clash becomes KJELLI10 and the
// name stays eight characters long.
TEST(ImportFrame, MapFileNamesAreUniqueAndStartWithTheSeriesLetter) {
  EXPECT_EQ(mapimport::MapFileName(MapSeries::Quad24K, "jellico-scan 1", {}), "KJELLICO");
  EXPECT_EQ(mapimport::MapFileName(MapSeries::Series250K, "ab", {}), "CAB");
  EXPECT_EQ(mapimport::MapFileName(MapSeries::Quad24K, "jellico", {"KJELLICO"}), "KJELLIC1");
  EXPECT_EQ(mapimport::MapFileName(MapSeries::Quad24K, "jellico", {"KJELLICO", "KJELLIC1"}), "KJELLIC2");
  EXPECT_EQ(mapimport::MapFileName(MapSeries::Alaska63K, "", {"I"}), "I1");
  std::set<std::string> taken = {"KJELLICO"};
  for (int i = 1; i <= 9; ++i) taken.insert("KJELLIC" + std::to_string(i));
  EXPECT_EQ(mapimport::MapFileName(MapSeries::Quad24K, "jellico", taken), "KJELLI10");
}

// MapSetCodeOf upper-cases its input and accepts only two-character codes in the viewer's table,
// so "MY" fails although it has the right shape.
TEST(ImportFrame, MapSetCodes) {
  // The viewer opens only the map sets of its table.
  EXPECT_EQ(mapimport::MapSetCodeOf("ky"), "KY");
  EXPECT_EQ(mapimport::MapSetCodeOf("K1"), "K1");
  for (const char* bad : {"", "K", "KYS", "MY", "__", "CA100", "K/", ".."})
    EXPECT_FALSE(mapimport::MapSetCodeOf(bad)) << bad;
}

// Builds a record from an ImportedMap and checks it: it passes MapRecordProblem, the long name is
// cut to kMapNameCapacity, and the zone, scales, central meridian and NAD27 ellipsoid are correct.
// It also checks the pixel mapping and that encoding then decoding returns an equal record.
TEST(ImportFrame, RecordOfAnImportedMap) {
  mapimport::ImportedMap m;
  m.setCode = "MY";
  m.filename = "KJELLICO";
  m.name = "Jellico, my own scan of 1978 and more";  // longer than a record holds
  m.keywords = "import jellico.tif";
  m.genDate = 45000.5;
  m.zone = 16;
  m.width = 1200, m.height = 1500;
  m.originE = 760000, m.originN = 4060000, m.pixel = 2.4;
  m.neatline = {36.5, 36.625, -84.25, -84.125};
  const maplib::MapInfoRecord r = mapimport::MakeImportedRecord(m);
  EXPECT_EQ(maplib::MapRecordProblem(r), "");
  EXPECT_EQ(r.MapName.size(), maplib::kMapNameCapacity);
  EXPECT_EQ(r.Ack, mapimport::kImportedAck);
  EXPECT_EQ(r.MapSetCodeField, "MY");
  EXPECT_EQ(r.DiskNumbers, 1);
  EXPECT_EQ(r.UTMZone, 16);
  EXPECT_DOUBLE_EQ(static_cast<double>(r.UTMScaleX), 2.4);
  EXPECT_DOUBLE_EQ(static_cast<double>(r.UTMScaleY), -2.4);
  // The central meridian of zone 16 is −180 + 6 × 16 − 3 = −87.
  EXPECT_DOUBLE_EQ(static_cast<double>(r.LonAtUTMOrigin), -87);
  EXPECT_EQ(r.EllipsoidName, "Clarke 1866");
  EXPECT_NEAR(static_cast<double>(r.SemiMajorAxis), 6378206.4, 1e-6);
  EXPECT_NEAR(static_cast<double>(r.DenFlatRatio), 294.9786982, 1e-6);
  // The neatline corners in UTM are those of the geodesy library (as the viewer reads them).
  const geodesy::UtmCoord se = geodesy::LatLonToUTM(geodesy::MakeLatLon(36.5, -84.125), geodesy::kNAD27, 16);
  EXPECT_NEAR(static_cast<double>(r.EUTM), static_cast<double>(se.Easting), 1e-6);
  EXPECT_NEAR(static_cast<double>(r.SUTM), static_cast<double>(se.Northing), 1e-6);
  // Pixel (0, 0) is the picture's top-left corner.
  long double e, n;
  // Pixel (100, 10) maps to 760000 + 100 × 2.4 = 760240 and 4060000 − 10 × 2.4 = 4059976.
  maplib::PixelToUTM(r, 100, 10, e, n);
  EXPECT_NEAR(static_cast<double>(e), 760240, 1e-9);
  EXPECT_NEAR(static_cast<double>(n), 4059976, 1e-9);
  // And it survives the file form.
  uint8_t bytes[maplib::kMapInfoRecordSize];
  // The record is written into a buffer of exactly kMapInfoRecordSize bytes, and decoding it must
  // give a record equal to the original in every field.
  maplib::EncodeMapInfo(r, bytes);
  EXPECT_EQ(maplib::DecodeMapInfo(bytes), r);
}

}  // namespace
