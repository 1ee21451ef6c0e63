#include "geodesy/datum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using namespace geodesy;

TEST(Datum, EllipsoidTables) {
  struct Case {
    tDatum datum;
    EllipsoidTable table;
    long double a, invF;
  } cases[] = {
      {dNAD27, EllipsoidTable::Gps, 6378206.4L, 294.9786982L},
      {dNAD83, EllipsoidTable::Gps, 6378137.0L, 298.257222101L},
      {dWGS84, EllipsoidTable::Gps, 6378137.0L, 298.257223563L},
      {dWGS72, EllipsoidTable::Gps, 6378135.0L, 298.26L},
      {static_cast<tDatum>(200), EllipsoidTable::Gps, 6378206.4L, 294.9786982L},
      {dNAD27, EllipsoidTable::Viewer, 6378206.4L, 294.978698L},
      {dWGS84, EllipsoidTable::Viewer, 6378137.0L, 298.257222101L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EllipsoidOf(c.datum, c.table).a, c.a);
    EXPECT_EQ(EllipsoidOf(c.datum, c.table).invF, c.invF);
  }
}

TEST(Datum, ShiftRowsByRegion) {
  struct Case {
    Nad27Region region;
    long double dx, dy, dz;
  } cases[] = {{Nad27Region::CONUS, 8, -160, -176}, {Nad27Region::Alaska, 5, -135, -172},
               {Nad27Region::Canada, 10, -158, -187}};
  for (const auto& c : cases) {
    const ShiftRow& r = ShiftRowOf(dNAD27, c.region);
    EXPECT_EQ(r.dX, c.dx);
    EXPECT_EQ(r.dY, c.dy);
    EXPECT_EQ(r.dZ, c.dz);
  }
  EXPECT_EQ(ShiftRowOf(dWGS72, Nad27Region::Alaska).dZ, -5);
}

TEST(Datum, Nad27ToWgs84MovesTheExpectedWayInTheWest) {
  // Near Salt Lake City the WGS84 longitude lies 3 to 4 arc-seconds west of NAD27's.
  tLLCoor nad27 = MakeLatLon(40.7667L, -111.95L, dNAD27);
  tLLCoor wgs = DatumToWGS84(nad27, Nad27Region::CONUS);
  EXPECT_EQ(wgs.Datum, dWGS84);
  const double dlonSec = static_cast<double>(wgs.X - nad27.X) * 3600;
  const double dlatSec = static_cast<double>(wgs.Y - nad27.Y) * 3600;
  EXPECT_LT(dlonSec, -2.5);
  EXPECT_GT(dlonSec, -4.5);
  EXPECT_NEAR(dlatSec, 0, 0.5);
  // And back: Molodensky is one step each way, so the round trip closes to a few cm.
  tLLCoor back = WGS84toDatum(wgs, dNAD27, Nad27Region::CONUS);
  EXPECT_EQ(back.Datum, dNAD27);
  EXPECT_NEAR(static_cast<double>(back.X - nad27.X) * 3600, 0, 0.002);
  EXPECT_NEAR(static_cast<double>(back.Y - nad27.Y) * 3600, 0, 0.002);
}

TEST(Datum, SameDatumIsCopiedBitForBit) {
  const tLLCoor ll = MakeLatLon(40.123456789012345L, -111.98765432109876L, dNAD83);
  const tLLCoor out = ConvertDatum(ll, dNAD83);
  EXPECT_EQ(std::memcmp(&out.X, &ll.X, 10), 0);
  EXPECT_EQ(std::memcmp(&out.Y, &ll.Y, 10), 0);
  const tLLCoor w = MakeLatLon(1, 2, dWGS84);
  EXPECT_EQ(DatumToWGS84(w).X, 2);
  EXPECT_EQ(WGS84toDatum(w, dWGS84).Y, 1);
}

TEST(Datum, Wgs72ToWgs84IsAFiveMetreLift) {
  // Only dZ = +5 m and the ellipsoid change. At the equator the lift moves the latitude
  // by 5 m over the meridian radius a(1 - e^2); no longitude moves without dX, dY.
  const tLLCoor out = ConvertDatum(MakeLatLon(0, 0, dWGS72), dWGS84);
  EXPECT_EQ(out.Datum, dWGS84);
  EXPECT_NEAR(static_cast<double>(out.X), 0, 1e-12);
  const double f = 1 / 298.26, rm = 6378135.0 * (1 - (2 * f - f * f));
  EXPECT_NEAR(static_cast<double>(out.Y), 5 / rm * 180 / 3.14159265358979323846, 1e-10);
  EXPECT_EQ(ConvertDatum(MakeLatLon(60, -120, dWGS72), dWGS84).X, -120);
}

TEST(Datum, Wgs84ToDatumRefusesARecordNotInWgs84) {
  try {
    WGS84toDatum(MakeLatLon(40, -111, dNAD27), dNAD83);
    FAIL() << "no assertion";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "WGS84toDatum: Input datum not WGS84");
  }
}

TEST(Datum, FailureReturnsTheInputMarkedWgs84) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const tLLCoor out = DatumToWGS84(MakeLatLon(nan, -111, dNAD27));
  EXPECT_EQ(out.Datum, dWGS84);
  EXPECT_EQ(out.X, -111);
}

TEST(Datum, ViewerConversionsMarkTheirResults) {
  const tLLCoor nad27 = MakeLatLon(61, -150);
  const tLLCoor conus = ViewerToWGS84(nad27, false);
  const tLLCoor alaska = ViewerToWGS84(nad27, true);
  EXPECT_EQ(conus.Datum, dNAD83);
  EXPECT_NE(conus.X, alaska.X);
  EXPECT_EQ(ViewerToWGS84(conus).X, conus.X);  // already converted
  const tLLCoor back = ViewerToNAD27(conus);
  EXPECT_EQ(back.Datum, dNAD27);
  EXPECT_NEAR(static_cast<double>(back.X), -150, 1e-6);
  EXPECT_EQ(ViewerToNAD27(nad27).X, nad27.X);
}

TEST(DatumText, SuffixAndRecognition) {
  EXPECT_EQ(DatumSuffix(dNAD27), "");
  EXPECT_EQ(DatumSuffix(dNAD83), " NAD83");
  EXPECT_EQ(DatumSuffix(dWGS84), " WGS84");
  EXPECT_EQ(DatumSuffix(dWGS72), " WGS72");
  EXPECT_EQ(DatumSuffix(static_cast<tDatum>(7)), "");

  struct Case {
    const char* text;
    bool found;
    tDatum datum;
  } cases[] = {
      {"N 40 W 111 WGS84", true, dWGS84},
      {"WGS72 then NAD83", true, dNAD83},  // order of the tests, not of the text
      {"NAD27", true, dNAD27},
      {"wgs84", false, dWGS72},            // case-sensitive
      {"", false, dWGS72},
  };
  for (const auto& c : cases) {
    tDatum d = dWGS72;
    EXPECT_EQ(DatumFromText(c.text, d), c.found) << c.text;
    EXPECT_EQ(d, c.datum) << c.text;
  }
}

}  // namespace
