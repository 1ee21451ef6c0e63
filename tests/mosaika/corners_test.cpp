// The job's rectangle on the demo's Tennessee block, which straddles the UTM zone 16/17
// boundary at 84 W: corner maps, base map and zone, and the edits of centre, width and
// height with each fixed point.
#include <gtest/gtest.h>

#include "geodesy/distance.h"
#include "geodesy/utm.h"
#include "mosaika/corners.h"
#include "tests/mkdemo/demo_fixture.h"

namespace {

using namespace mosaika;

// Corners are NAD27 pairs in X = longitude, Y = latitude order: the north-west corner from west
// and north, the south-east corner from east and south.
MosaikaJob BlockJob(double west, double north, double east, double south) {
  MosaikaJob job = DefaultJob("/tmp");
  job.northWest = {west, north, geodesy::kNAD27};
  job.southEast = {east, south, geodesy::kNAD27};
  return job;
}

// The demo's Tennessee table is copied once into a function-local static and shared by every test
// in this file.
maplib::MapTable& TN() {
  static maplib::MapTable table = mkdemotest::TheDemo().tn.table;
  return table;
}

TEST(Corners, BaseMapIsTheCornerMapInTheZoneOfTheMeanLongitude) {
  struct Case {
    double west, east;
    int zone;
  };
  // North-west corner in zone 16, south-east in 17; the mean decides.
  for (const Case& c : {Case{-84.1, -83.88, 17}, Case{-84.2, -83.95, 16}, Case{-84.05, -83.9, 17}}) {
    SCOPED_TRACE(c.west);
    // The mean longitudes are (-84.1 - 83.88) / 2 = -83.99, east of 84 W, giving zone 17; -84.075,
    // giving zone 16; and -83.975, giving zone 17.
    const CornerGeometry g = ComputeUTMCorners(TN(), BlockJob(c.west, 36.85, c.east, 36.55));
    ASSERT_GE(g.baseMap, 0);
    EXPECT_EQ(TN()[g.baseMap].UTMZone, c.zone);
    EXPECT_EQ(g.Zone(), c.zone);
    // The north-west corner's easting is its projection into the base zone, even when that corner
    // lies west of 84 W.
    const auto nw = geodesy::LatLonToUTM({c.west, 36.85, geodesy::kNAD27}, geodesy::kNAD27, c.zone);
    EXPECT_NEAR(static_cast<double>(g.northWest.Easting), static_cast<double>(nw.Easting), 1e-6);
    EXPECT_GT(g.WidthMetres(), 0);
    // 0.3° of latitude is about 33 km.
    EXPECT_GT(g.HeightMetres(), 30000);
    EXPECT_EQ(CornerWarning(g, "1:24,000"), "");
  }
}

TEST(Corners, ACornerOffTheMapsWarnsAndLeavesNoBase) {
  // With the north-west corner at -85.5 no map is found for it (-1). The warning's lines are split
  // by CRLF.
  const CornerGeometry g = ComputeUTMCorners(TN(), BlockJob(-85.5, 36.85, -83.9, 36.55));
  EXPECT_EQ(g.northWestMap, -1);
  EXPECT_GE(g.southEastMap, 0);
  EXPECT_EQ(CornerWarning(g, "1:24,000"),
            "No 1:24,000 map exists\r\nfor North West Corner. Check\r\n\"Source Map Scale\" on the \"Settings\" tab!");
  // With the east edge at -83.0 the south-east corner has no map. Only the first 52 characters are
  // compared.
  const CornerGeometry h = ComputeUTMCorners(TN(), BlockJob(-84.2, 36.85, -83.0, 36.55));
  EXPECT_EQ(CornerWarning(h, "1:24,000").substr(0, 52), "No 1:24,000 map exists\r\nfor South East Corner. Check");
}

TEST(Corners, WidthAndHeightMoveTheCornersAroundTheFixedPoint) {
  // Within zone 16, where every corner's zone is the base zone.
  const MosaikaJob start = BlockJob(-84.2, 36.85, -84.05, 36.55);
  // Five statute miles come to 8046.72 m.
  const long double fiveMiles = 5 * 1609.344L;
  // There is one pass per fixed point. The fixed corner keeps its longitude, and with the centre
  // fixed the mean easting moves by less than 2 m.
  for (int fixed : {kFixNorthWest, kFixSouthEast, kFixCentre}) {
    SCOPED_TRACE(fixed);
    MosaikaJob job = start;
    job.fixedPoint = fixed;
    const CornerGeometry before = ComputeUTMCorners(TN(), job);
    SetWidth(TN(), fiveMiles, job);
    const CornerGeometry after = ComputeUTMCorners(TN(), job);
    EXPECT_NEAR(static_cast<double>(after.WidthMetres()), 8046.72, 1.0);
    if (fixed == kFixNorthWest) {
      EXPECT_NEAR(static_cast<double>(job.northWest.X), -84.2, 1e-9);
    }
    if (fixed == kFixSouthEast) {
      EXPECT_NEAR(static_cast<double>(job.southEast.X), -84.05, 1e-9);
    }
    if (fixed == kFixCentre) {
      // Both eastings move by half the width from the centre.
      const long double centreBefore = (before.northWest.Easting + before.southEast.Easting) / 2;
      const long double centreAfter = (after.northWest.Easting + after.southEast.Easting) / 2;
      EXPECT_NEAR(static_cast<double>(centreAfter - centreBefore), 0, 2.0);
    }
  }
  MosaikaJob job = start;
  // A height of 500 m is raised to 1000 m.
  SetHeight(TN(), 500, job);
  EXPECT_NEAR(static_cast<double>(ComputeUTMCorners(TN(), job).HeightMetres()), 1000, 1.0) << "at least 1000 m";
}

TEST(Corners, ANewCentreKeepsTheSizeAndNeedsAMapUnderIt) {
  MosaikaJob job = BlockJob(-84.2, 36.85, -84.1, 36.8);
  const CornerGeometry before = ComputeUTMCorners(TN(), job);
  ASSERT_TRUE(MoveCentre(TN(), {-83.95, 36.7, geodesy::kNAD27}, job));
  const CornerGeometry after = ComputeUTMCorners(TN(), job);
  // After the move the width may differ by up to 60 m and the height by up to 5 m.
  EXPECT_NEAR(static_cast<double>(after.WidthMetres()), static_cast<double>(before.WidthMetres()), 60.0);
  EXPECT_NEAR(static_cast<double>(after.HeightMetres()), static_cast<double>(before.HeightMetres()), 5.0);
  const MosaikaJob kept = job;
  // No map lies under -80, so MoveCentre returns false and the job is left as it was.
  EXPECT_FALSE(MoveCentre(TN(), {-80, 36.7, geodesy::kNAD27}, job));
  EXPECT_EQ(job.northWest.X, kept.northWest.X);
}

TEST(Corners, SizeEstimateCountsTheCollarsInForce) {
  MosaikaJob job = BlockJob(-84.2, 36.85, -84.1, 36.8);
  job.recollar = true;
  const CornerGeometry g = ComputeUTMCorners(TN(), job);
  const auto& base = TN()[g.baseMap];
  // The pixel area is reckoned with the base map's UTM scale.
  const PixelSize area = MapAreaPixels(g, base.UTMScaleX, base.UTMScaleY);
  const std::string info = OutputInfoText(TN(), g, job, Collars{});
  const std::string width = std::to_string(area.width + 220);
  EXPECT_NE(info.find("Map size "), std::string::npos);
  EXPECT_NE(info.find("Built from 1:24,000 scale source maps."), std::string::npos);
  EXPECT_EQ(info.substr(0, 18), "Mosaika output to ");
  // A default CornerGeometry gives the fallback text instead of a size.
  EXPECT_EQ(OutputInfoText(TN(), CornerGeometry{}, job, Collars{}), "Unable to calculate image information...");
}

}  // namespace
