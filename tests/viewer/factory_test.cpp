/*
 * Tests the map-record corrections: the pure arithmetic that moves the lower-right corner,
 * reprojects a quad's corners from NAD83 to NAD27 and marks a reprojected name, and the commands
 * that apply these to a MapSet's store. Each command test builds a fresh MapSet in its own
 * temporary folder, so the map-set file and the logs start from known records. Results are checked
 * through PixelToUTM/UTMToPixel round trips and by reading back the table, the file records and
 * the log text. One test compares the reprojected extents with PROJ's cs2cs and is skipped when
 * that program is absent.
 */
#include "viewer/mapinfo/factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "geodesy/utm.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/mapinfo_testmap.h"

namespace {

using mapinfotest::MapSet;
using mapinfotest::Quad;

TEST(FactoryArithmetic, MoveLRCornerPutsTheCornerUnderThePixel) {
  struct Case {
    long double x, y;
  };
  // The cases cover the origin pixel, fractional pixels and a negative x, so the corner may lie
  // outside the image.
  for (const Case c : {Case{4000, 5200}, Case{0, 0}, Case{4123.4L, 5301.6L}, Case{-15, 7000}}) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    auto r = Quad("O40111B6", "Provo; UT", 40.25L, -111.75L, 0.125L);
    const auto before = r;
    viewer::MoveLRCornerTo(r, c.x, c.y);
    long double e, n;
    maplib::PixelToUTM(r, c.x, c.y, e, n);
    EXPECT_NEAR(static_cast<double>(e), static_cast<double>(r.EUTM), 1e-6);
    EXPECT_NEAR(static_cast<double>(n), static_cast<double>(r.SUTM), 1e-6);
    const auto p = maplib::UTMToPixel(r, r.EUTM, r.SUTM);
    // UTMToPixel returns whole pixels, so 4123.4 is expected as 4123, 5301.6 as 5302, and -15
    // stays -15.
    EXPECT_EQ(p.x, std::llround(static_cast<double>(c.x)));
    EXPECT_EQ(p.y, std::llround(static_cast<double>(c.y)));
    // Only the origin moves: scales, neatline and extents stay.
    EXPECT_EQ(r.UTMScaleX, before.UTMScaleX);
    EXPECT_EQ(r.UTMScaleY, before.UTMScaleY);
    EXPECT_EQ(r.EUTM, before.EUTM);
    EXPECT_EQ(r.NorthLat, before.NorthLat);
  }
}

TEST(FactoryArithmetic, ReprojectShiftsTheNeatlineAndPlacesTheNewCorner) {
  auto r = Quad("O40111B6", "Provo; UT", 40.25L, -111.75L, 0.125L);
  const auto before = r;
  viewer::ReprojectCornersNAD83ToNAD27(r, 4100, 5250);
  // NAD83 -> NAD27 in Utah moves a point by tens of metres, never by kilometres.
  const long double dLat = (r.NorthLat - before.NorthLat) * 111000, dLon = (r.WestLon - before.WestLon) * 85000;
  const long double moved = std::sqrt(dLat * dLat + dLon * dLon);
  EXPECT_GT(moved, 10);
  EXPECT_LT(moved, 200);
  EXPECT_NE(r.SouthLat, before.SouthLat);
  EXPECT_NE(r.EastLon, before.EastLon);
  // The extents are projected from the shifted neatline: going back gives the corners.
  for (const auto& [e, n, lat, lon] :
       {std::tuple{r.WUTM, r.NUTM, r.NorthLat, r.WestLon}, std::tuple{r.EUTM, r.SUTM, r.SouthLat, r.EastLon}}) {
    // Converting each new UTM extent back in zone 12 on NAD27 must return the shifted neatline
    // corner to within 1e-8 degree.
    const auto ll = geodesy::UTMToLatLon(geodesy::MakeUTM(12, e, n), geodesy::kNAD27);
    EXPECT_NEAR(static_cast<double>(ll.Y), static_cast<double>(lat), 1e-8);
    EXPECT_NEAR(static_cast<double>(ll.X), static_cast<double>(lon), 1e-8);
  }
  // Besides moving the neatline, the reprojection puts the new lower-right extent at the pixel
  // that was passed in.
  const auto p = maplib::UTMToPixel(r, r.EUTM, r.SUTM);
  EXPECT_EQ(p.x, 4100);
  EXPECT_EQ(p.y, 5250);
}

// The reprojected extents against PROJ: NAD83 read on GRS 80, NAD27 on Clarke 1866
// with the CONUS shift, projected in the record's zone.
TEST(FactoryArithmetic, ReprojectedExtentsMatchProj) {
  if (!testsupport::HaveProgram("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
  struct Case {
    long double north, west;
    int zone;
  };
  for (const Case c : {Case{40.25L, -111.75L, 12}, Case{36.125L, -86.75L, 16}, Case{44.875L, -69.5L, 19},
                       Case{47.5L, -122.375L, 10}, Case{30.25L, -97.75L, 14}}) {
    auto r = Quad("O00000A1", "Test; XX", c.north, c.west, 0.125L);
    r.UTMZone = c.zone;
    auto num = [](long double v) {
      char b[40];
      std::snprintf(b, sizeof b, "%.9Lf", v);
      return std::string(b);
    };
    // The corners are written as longitude then latitude, the order cs2cs reads for +proj=longlat.
    // They are captured before the reprojection because the call shifts the neatline.
    const std::string input =
        num(r.WestLon) + " " + num(r.NorthLat) + "\n" + num(r.EastLon) + " " + num(r.SouthLat) + "\n";
    viewer::ReprojectCornersNAD83ToNAD27(r, 4000, 5000);
    // The source is latitude/longitude on GRS80 with a zero datum shift. The target is UTM in the
    // case's zone on the Clarke ellipsoid given by +a and +rf, with the +towgs84 shift.
    const auto res = testsupport::RunProgram(
        {"cs2cs", "-f", "%.4f", "+proj=longlat", "+ellps=GRS80", "+towgs84=0,0,0", "+no_defs", "+to", "+proj=utm",
         "+zone=" + std::to_string(c.zone), "+a=6378206.4", "+rf=294.978698", "+towgs84=-8,160,176", "+no_defs"},
        input);
    ASSERT_EQ(res.exitCode, 0) << res.err;
    // Each output row must hold at least an easting and a northing; they must agree with the
    // record's extents to within one metre.
    const auto rows = testsupport::NumberRows(res.out);
    ASSERT_EQ(rows.size(), 2u) << res.out;
    ASSERT_GE(rows[0].size(), 2u);
    ASSERT_GE(rows[1].size(), 2u);
    const double e0 = rows[0][0], n0 = rows[0][1], e1 = rows[1][0], n1 = rows[1][1];
    SCOPED_TRACE(c.zone);
    EXPECT_NEAR(e0, static_cast<double>(r.WUTM), 1.0);
    EXPECT_NEAR(n0, static_cast<double>(r.NUTM), 1.0);
    EXPECT_NEAR(e1, static_cast<double>(r.EUTM), 1.0);
    EXPECT_NEAR(n1, static_cast<double>(r.SUTM), 1.0);
  }
}

TEST(FactoryArithmetic, MarkReprojectedName) {
  struct Case {
    std::string in, out;
    bool changed;
  };
  // The marker " *" goes before the first ';' and the result is cut to 30 characters. The 26
  // letters plus " *" plus "; " make exactly 30, so "UT" is lost. Names that hold a '*' anywhere,
  // or no ';', are left as they are.
  const std::string longName = "Abcdefghijklmnopqrstuvwxyz; UT";  // 30 characters
  for (const Case& c :
       {Case{"Provo; UT", "Provo *; UT", true}, Case{"Provo *; UT", "Provo *; UT", false},
        Case{"Pro*vo; UT", "Pro*vo; UT", false}, Case{"Provo", "Provo", false}, Case{"A; B; C", "A *; B; C", true},
        Case{";UT", " *;UT", true}, Case{longName, "Abcdefghijklmnopqrstuvwxyz *; ", true}}) {
    std::string name = c.in;
    EXPECT_EQ(viewer::MarkReprojectedName(name), c.changed) << c.in;
    EXPECT_EQ(name, c.out) << c.in;
  }
}

// The record is pushed 500 m east and 70 m south, and the command restores the table's values into
// the caller's copy, the table and the file. No .LOG file appears for this correction.
TEST(FactoryCommands, FixUTMMapCornersSavesWithoutLog) {
  testsupport::TempDir dir;
  MapSet set(dir.path());
  auto current = set.table[1];
  const auto good = current;
  current.WUTM += 500;
  current.SUTM -= 70;
  ASSERT_TRUE(viewer::FixUTMMapCorners(set.store, 1, current));
  EXPECT_EQ(current, good);
  EXPECT_EQ(set.table[1], good);
  ASSERT_EQ(set.FileRecords().size(), 3u);
  EXPECT_EQ(set.FileRecords()[1], good);
  // Only record 1 was passed, yet a file of three records is still written.
  EXPECT_FALSE(std::filesystem::exists(set.store.logFolder / "F40111A1.LOG"));
}

// The command records the move: it updates record 0 in the table and the file, leaves record 1 as
// it was, and writes a log.
TEST(FactoryCommands, MoveLRCornerLogsAndSaves) {
  testsupport::TempDir dir;
  MapSet set(dir.path());
  auto current = set.table[0];
  ASSERT_TRUE(viewer::MoveLRCorner(set.store, 0, current, 4000, 5200));
  EXPECT_EQ(maplib::UTMToPixel(current, current.EUTM, current.SUTM).x, 4000);
  EXPECT_EQ(set.table[0], current);
  EXPECT_EQ(set.FileRecords()[0], current);
  EXPECT_EQ(set.FileRecords()[1], set.table[1]);
  const std::string log = set.Log("O40111B6");
  // rfind at position 0 is a prefix test: the log must open with its creation header and the
  // initial values. Every line ends in CRLF.
  EXPECT_EQ(
      log.rfind("; Logfile created 12/9/2025 12:00:00 PM\r\n***** Initial Values *****\r\nMapname: Provo; UT\r\n", 0),
      0u)
      << log;
  // Each changed origin gets an ALT-F12 line whose number is formatted by LoggedFloatText.
  EXPECT_NE(log.find("\r\n**************************\r\n"
                     "12/9/2025 12:00:00 PM  ALT-F12  UTMOriginX: " +
                     viewer::LoggedFloatText(current.UTMOriginX) +
                     "\r\n"
                     "12/9/2025 12:00:00 PM  ALT-F12  UTMOriginY: " +
                     viewer::LoggedFloatText(current.UTMOriginY) + "\r\n"),
            std::string::npos)
      << log;
}

TEST(FactoryCommands, ReprojectMarksLogsAndSaves) {
  testsupport::TempDir dir;
  MapSet set(dir.path());
  auto current = set.table[0];
  // The reprojection marks the name, saves record 0 and logs both origins under a REPROJECTED
  // heading.
  ASSERT_TRUE(viewer::ReprojectNAD83ToNAD27(set.store, 0, current, 4100, 5250));
  EXPECT_EQ(current.MapName, "Provo *; UT");
  EXPECT_EQ(set.FileRecords()[0], current);
  const std::string log = set.Log("O40111B6");
  for (const std::string& line :
       {"  F12 REPROJECTED TO NAD83! UTMOriginX: " + viewer::LoggedFloatText(current.UTMOriginX),
        "  F12 REPROJECTED TO NAD83! UTMOriginY: " + viewer::LoggedFloatText(current.UTMOriginY)})
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;
  // A second run shifts again but marks the name only once.
  ASSERT_TRUE(viewer::ReprojectNAD83ToNAD27(set.store, 0, current, 4100, 5250));
  EXPECT_EQ(current.MapName, "Provo *; UT");
}

// Three records are held, so 3 is one past the end; -1 and the three Mosaika constants name no
// table record.
TEST(FactoryCommands, NothingIsWrittenForAnIndexOutsideTheTable) {
  testsupport::TempDir dir;
  MapSet set(dir.path());
  const auto fileBefore = set.FileRecords();
  // No map, the Mosaika pseudo-indexes and one past the end.
  for (const int index : {-1, maplib::kMosaika24K, maplib::kMosaika63K, maplib::kMosaikaZ, 3}) {
    SCOPED_TRACE(index);
    auto current = set.table[0];
    current.WUTM += 10;
    EXPECT_FALSE(viewer::FixUTMMapCorners(set.store, index, current));
    EXPECT_FALSE(viewer::MoveLRCorner(set.store, index, current, 1, 1));
    // A refused index changes neither the file nor the table.
    EXPECT_EQ(set.FileRecords(), fileBefore);
    EXPECT_EQ(set.table.Records(), fileBefore);
  }
}

TEST(FactoryCommands, AFailedWriteIsReported) {
  testsupport::TempDir dir;
  {
    MapSet set(dir.path());
    // The map-set file is placed in a folder that does not exist, so saving fails and both
    // commands return false.
    set.store.mapSetFile = dir / "missing-folder" / "UT.MI";
    auto current = set.table[0];
    EXPECT_FALSE(viewer::FixUTMMapCorners(set.store, 0, current));
    EXPECT_FALSE(viewer::MoveLRCorner(set.store, 0, current, 1, 1));
  }
  // A log folder that cannot be made (a file is in the way): the file is still saved,
  // the result says that the log failed.
  MapSet set(dir.path());
  // The log folder path runs through the map-set file itself, so it cannot be created.
  // MoveLRCorner returns false, but record 0 has already been written.
  set.store.logFolder = set.file / "LOG";
  auto current = set.table[0];
  EXPECT_FALSE(viewer::MoveLRCorner(set.store, 0, current, 4000, 5200));
  EXPECT_EQ(set.FileRecords()[0], current);
}

}  // namespace
