/*
 * Tests the text made for one map record. It covers formatting day counts as date-times, the
 * detailed information block with CRLF line ends, adding a scale tag to map names based on the
 * file name's first letter, and the per-map change log. Record() builds the one fixture record
 * that the detail and log tests share, with its image extents worked out from the fields it sets.
 */
#include "maplib/mapinfotext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/tempdir.h"

namespace {

using namespace maplib;

MapInfoRecord Record() {
  MapInfoRecord r;
  r.Filename = "F40111E1";
  r.MapName = "Salt Lake City; UT";
  r.MapSetCodeField = "UT";
  r.DiskNumbers = 0b11;
  // GenDate is a day count whose fraction is the time of day; the first DateTimeText check shows
  // 36526.5 printed as noon on 1/1/2000.
  r.GenDate = 36526.5L;
  r.NorthLat = 41;
  r.SouthLat = 40.5L;
  r.WestLon = -112;
  r.EastLon = -111;
  r.UTMZone = 12;
  r.UTMScaleX = 9.7536L;
  r.SemiMajorAxis = 6378206.4L;
  r.DenFlatRatio = 294.9786982L;
  r.FalseEasting = 500000;
  // RecalcImageExtents works from the corner, zone and scale fields assigned above, so it must run
  // after all of them are set.
  RecalcImageExtents(r);
  return r;
}

TEST(MapInfoText, DateTimes) {
  EXPECT_EQ(DateTimeText(36526.5L), "1/1/2000 12:00:00 PM");
  // A whole day count prints the date alone, with no midnight time part.
  EXPECT_EQ(DateTimeText(36526), "1/1/2000");
  // One hour plus one minute as day fractions (1/24 + 1/1440) past the same day prints as 1:01:00
  // AM.
  EXPECT_EQ(DateTimeText(36526 + 1.0L / 24 + 1.0L / 1440), "1/1/2000 1:01:00 AM");
}

TEST(MapInfoText, DetailedInformationLines) {
  MapTable table;
  table.Add(Record());
  const std::string text = MapInfoText(Record(), table, [](const std::string&) { return std::string("Utah"); });
  // DiskNumbers 0b11 sets the first two bits, which the block lists as disks 1, 2 under the set
  // name the lambda returns.
  EXPECT_EQ(text.substr(0, text.find("\r\nFilename")),
            "Mapname: Salt Lake City; UT\r\nFound on disks: Utah disks 1, 2");
  EXPECT_NE(text.find("\r\nScale:    9.753,600 meters/pixel\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nNorthWest Lat/Lon: N 41\xB0 0' 0.000\", W 112\xB0 0' 0.000\"\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nSemi Major Axis:  6,378,206.4\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nFalse Easting, Northing:    500,000.0,          0.0"), std::string::npos) << text;
  EXPECT_NE(text.find("M N, Z 12\r\nSouthEast UTM: "), std::string::npos) << text;
}

TEST(MapInfoEditor, AppendMapTypeToName) {
  struct Case {
    const char *file, *name, *result;
    bool changed;
  } cases[] = {
      {"C40110A1", "Salt Lake City; UT", "Salt Lake City 250K; UT", true},
      {"F40111E1", "Salt Lake City; UT", "Salt Lake City 100K; UT", true},
      {"I61149A1", "Anchorage A-8; AK", "Anchorage A-8 63K; AK", true},
      {"F40111E1", "Salt Lake City 100K; UT", "Salt Lake City 100K; UT", false},
      {"F40111E1", "; UT", "; UT", false},
      {"F40111E1", "No Qualifier", "No Qualifier", false},
      {"K40111G8", "Quad; UT", "Quad; UT", false},
  };
  for (const auto& c : cases) {
    MapInfoRecord r;
    r.Filename = c.file;
    r.MapName = c.name;
    EXPECT_EQ(AppendMapTypeToName(r), c.changed) << c.name;
    EXPECT_EQ(r.MapName, c.result);
  }
}

TEST(MapInfoEditor, ChangeLogStartsWithTheInitialValues) {
  testsupport::TempDir dir;
  MapTable table;
  auto names = [](const std::string&) { return std::string("Utah"); };
  // Two calls to the same log file: the first creates it with a header and the initial values, and
  // each call appends one timestamped change line.
  ASSERT_TRUE(LogMapChange(dir / "LOG", Record(), "UTMZone: 12", table, names, 46368.5L));
  ASSERT_TRUE(LogMapChange(dir / "LOG", Record(), "Width: 6000", table, names, 46368.75L));
  std::ifstream in(dir / "LOG" / "F40111E1.LOG", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(log.rfind("; Logfile created 12/12/2026 12:00:00 PM\r\n***** Initial Values *****\r\nMapname: ", 0), 0u);
  EXPECT_NE(log.find("**************************\r\n12/12/2026 12:00:00 PM  UTMZone: 12\r\n"
                     "12/12/2026 6:00:00 PM  Width: 6000\r\n"),
            std::string::npos);
  // A file name that climbs out of the log folder must make LogMapChange fail.
  MapInfoRecord bad = Record();
  bad.Filename = "../x";
  EXPECT_FALSE(LogMapChange(dir / "LOG", bad, "x", table, names, 0));
}

}  // namespace
