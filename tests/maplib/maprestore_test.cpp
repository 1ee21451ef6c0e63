/*
 * Tests the per-set INI sections that hold the last map view and the measurement spike. It covers
 * section names built from the set code, defaults when nothing is stored, a write, parse and read
 * round trip, and falling back to a caller-given position.
 */
#include "maplib/maprestore.h"

#include <gtest/gtest.h>

namespace {

using namespace maplib;

TEST(MapSetRestore, SectionsPerMapSet) {
  IniFile ini;
  EXPECT_EQ(MapRestoreSection("UT"), "UT_MapRestore");
  EXPECT_EQ(MeasurementBaseSection("UT"), "UT_MeasurementBase");

  // An empty IniFile gives an empty name, a centre of 0, 0 and zoom 100.
  MapSetRestore none = ReadMapRestore(ini, "UT");
  EXPECT_EQ(none.MapName, "");
  EXPECT_EQ(none.CenterX, 0);
  EXPECT_EQ(none.CenterY, 0);
  EXPECT_EQ(none.Zoom, 100);

  WriteMapRestore(ini, "UT", {"Salt Lake City North; 24K", 3000, 3700, 50});
  WriteMapRestore(ini, "ID", {"/home/u/Mosaika/boise.cv3", 10, 20, 200});
  WriteMeasurementBase(ini, "UT", {-111.8874L, 40.77575L});
  IniFile again;
  again.Parse(ini.Text());
  // Reading with lower-case "ut" still finds the sections written under "UT".
  MapSetRestore ut = ReadMapRestore(again, "ut");
  EXPECT_EQ(ut.MapName, "Salt Lake City North; 24K");
  EXPECT_EQ(ut.CenterX, 3000);
  EXPECT_EQ(ut.CenterY, 3700);
  EXPECT_EQ(ut.Zoom, 50);
  EXPECT_EQ(ReadMapRestore(again, "ID").MapName, "/home/u/Mosaika/boise.cv3");
  EXPECT_EQ(ReadMapRestore(again, "CO").Zoom, 100);

  geodesy::LatLon current{-100, 45};
  // The third argument is returned unchanged when the set has no measurement section, as the "ID"
  // read shows.
  geodesy::LatLon utSpike = ReadMeasurementBase(again, "UT", current);
  EXPECT_DOUBLE_EQ(static_cast<double>(utSpike.X), -111.8874);
  EXPECT_DOUBLE_EQ(static_cast<double>(utSpike.Y), 40.77575);
  geodesy::LatLon idSpike = ReadMeasurementBase(again, "ID", current);  // none stored
  EXPECT_EQ(idSpike.X, -100);
  EXPECT_EQ(idSpike.Y, 45);
}

}  // namespace
