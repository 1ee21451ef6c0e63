// Imported maps found as the viewer finds its own: the neighbour across a seam of two
// imported quads, and the step between two imported series at one place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "geodesy/utm.h"
#include "mapimport/mapimporter.h"
#include "maplib/bmp8.h"
#include "maplib/maptable.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "viewer/mapwindow/scaledialog.h"
#include "viewer/search/mapsearch.h"

namespace {

namespace fs = std::filesystem;
using mapimport::MapSeries;

// A scan in NAD27 UTM zone 16 covering the box (degrees) and `margin` metres of collar
// around it, in pixels of `pixel` metres: a two-colour pattern written as a GeoTIFF.
fs::path MakeScan(const fs::path& dir, const std::string& name, double south, double north, double west, double east,
                  double pixel, double margin) {
  double minE = 1e9, maxE = -1e9, minN = 1e9, maxN = -1e9;
  for (double lat : {south, north})
    for (double lon : {west, east}) {
      const geodesy::UtmCoord u = geodesy::LatLonToUTM(geodesy::MakeLatLon(lat, lon), geodesy::kNAD27, 16);
      minE = std::min(minE, static_cast<double>(u.Easting)), maxE = std::max(maxE, static_cast<double>(u.Easting));
      minN = std::min(minN, static_cast<double>(u.Northing)), maxN = std::max(maxN, static_cast<double>(u.Northing));
    }
  minE = std::floor((minE - margin) / pixel) * pixel, maxE = std::ceil((maxE + margin) / pixel) * pixel;
  minN = std::floor((minN - margin) / pixel) * pixel, maxN = std::ceil((maxN + margin) / pixel) * pixel;
  maplib::PaletteImage picture;
  picture.width = static_cast<int>(std::lround((maxE - minE) / pixel));
  picture.height = static_cast<int>(std::lround((maxN - minN) / pixel));
  picture.palette = {{250, 250, 240}, {40, 120, 40}};
  picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; y += 50)
    for (int x = 0; x < picture.width; ++x) picture.at(x, y) = 1;
  std::string error;
  const fs::path bmp = dir / (name + ".bmp"), tif = dir / (name + ".tif");
  EXPECT_TRUE(maplib::WriteBmp8(bmp, picture, error)) << error;
  const auto r = testsupport::RunProgram({"gdal_translate", "-q", "-a_srs", "EPSG:26716", "-a_ullr",
                                          std::to_string(minE), std::to_string(maxN), std::to_string(maxE),
                                          std::to_string(minN), bmp.string(), tif.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return tif;
}

TEST(ImportedMaps, NeighboursAcrossASeamAndTheStepBetweenSeriesAreFound) {
  if (!testsupport::HaveProgram("gdal_translate")) GTEST_SKIP() << "gdal_translate is not installed";
  testsupport::TempDir dir;
  struct Scan {
    const char* name;
    MapSeries series;
    double south, north, west, east, pixel, margin;
  } scans[] = {
      {"westquad", MapSeries::Quad24K, 36.0, 36.125, -85.25, -85.125, 10, 300},
      {"eastquad", MapSeries::Quad24K, 36.0, 36.125, -85.125, -85.0, 10, 300},
      {"sheet", MapSeries::Series100K, 36.0, 36.5, -86.0, -85.0, 100, 1500},
  };
  mapimport::MapSetImporter importer;
  std::string reason;
  ASSERT_TRUE(importer.Open(dir / "set", "TN", reason)) << reason;
  for (const Scan& s : scans) {
    mapimport::ImportOptions options;
    options.series = s.series;
    options.trimCollar = true;
    const auto r =
        importer.Import(MakeScan(dir.path(), s.name, s.south, s.north, s.west, s.east, s.pixel, s.margin), options);
    ASSERT_TRUE(r.ok) << s.name << ": " << r.reason;
  }
  maplib::MapTable table;
  ASSERT_TRUE(table.Load(importer.RecordFile(), false, [](const std::string& code) { return code; }));
  const int west = table.FindMapByName("westquad", maplib::kMapUnknown),
            east = table.FindMapByName("eastquad", maplib::kMapUnknown),
            sheet = table.FindMapByName("sheet", maplib::kMapUnknown);
  ASSERT_GE(west, 0);
  ASSERT_GE(east, 0);
  ASSERT_GE(sheet, 0);
  EXPECT_EQ(table.TypeOf(west), maplib::kMap24K);
  EXPECT_EQ(table.TypeOf(sheet), maplib::kMap100K);

  // The seam: a few metres either side of it lies in one quad or the other, no gap.
  for (double lat : {36.001, 36.0625, 36.124}) {
    EXPECT_EQ(table.FindMapExactly(geodesy::MakeLatLon(lat, -85.12505), maplib::kMap24K), west) << lat;
    EXPECT_EQ(table.FindMapExactly(geodesy::MakeLatLon(lat, -85.12495), maplib::kMap24K), east) << lat;
  }
  // The adjacent-map board of each quad holds the other on the facing side.
  using viewer::BoardCell;
  EXPECT_EQ(viewer::AdjacentMaps(table, west)[static_cast<int>(BoardCell::East)], east);
  EXPECT_EQ(viewer::AdjacentMaps(table, east)[static_cast<int>(BoardCell::West)], west);
  EXPECT_EQ(viewer::AdjacentMaps(table, west)[static_cast<int>(BoardCell::North)], -1);

  // One place, two series: the scale choices offer the quad and the 1:100,000 sheet.
  const auto choices = viewer::ScaleChoices(table, geodesy::MakeLatLon(36.06, -85.2));
  auto offered = [&](int index) {
    return std::any_of(choices.begin(), choices.end(), [&](const viewer::ScaleChoice& c) { return c.index == index; });
  };
  EXPECT_TRUE(offered(west));
  EXPECT_TRUE(offered(sheet));
  EXPECT_FALSE(offered(east));
}

}  // namespace
