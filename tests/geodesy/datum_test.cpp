/*
 * Checks the datum module. It covers the ellipsoid and shift tables behind each GeodeticDatum, the
 * Molodensky conversions to and from WGS84 and their round trip, the viewer's NAD27/NAD83 pair,
 * and the helpers that write and recognise datum names. Two ellipsoid tables exist side by side,
 * and the expectations pin each constant exactly with EXPECT_EQ.
 */
#include "geodesy/datum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using namespace geodesy;

// An unknown datum value such as 200 falls back to the NAD27 row. The Viewer table holds a rounded
// NAD27 inverse flattening and gives WGS84 the NAD83 value.
TEST(Datum, EllipsoidTables) {
  struct Case {
    GeodeticDatum datum;
    EllipsoidTable table;
    long double a, invF;
  } cases[] = {
      {kNAD27, EllipsoidTable::Gps, 6378206.4L, 294.9786982L},
      {kNAD83, EllipsoidTable::Gps, 6378137.0L, 298.257222101L},
      {kWGS84, EllipsoidTable::Gps, 6378137.0L, 298.257223563L},
      {kWGS72, EllipsoidTable::Gps, 6378135.0L, 298.26L},
      {static_cast<GeodeticDatum>(200), EllipsoidTable::Gps, 6378206.4L, 294.9786982L},
      {kNAD27, EllipsoidTable::Viewer, 6378206.4L, 294.978698L},
      {kWGS84, EllipsoidTable::Viewer, 6378137.0L, 298.257222101L},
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
  } cases[] = {
      {Nad27Region::CONUS, 8, -160, -176}, {Nad27Region::Alaska, 5, -135, -172}, {Nad27Region::Canada, 10, -158, -187}};
  for (const auto& c : cases) {
    // dX, dY and dZ differ by region for NAD27; WGS72 has its own row, with dZ -5.
    const ShiftRow& r = ShiftRowOf(kNAD27, c.region);
    EXPECT_EQ(r.dX, c.dx);
    EXPECT_EQ(r.dY, c.dy);
    EXPECT_EQ(r.dZ, c.dz);
  }
  EXPECT_EQ(ShiftRowOf(kWGS72, Nad27Region::Alaska).dZ, -5);
}

TEST(Datum, Nad27ToWgs84MovesTheExpectedWayInTheWest) {
  // Near Salt Lake City the WGS84 longitude lies 3 to 4 arc-seconds west of NAD27's.
  LatLon nad27 = MakeLatLon(40.7667L, -111.95L, kNAD27);
  LatLon wgs = DatumToWGS84(nad27, Nad27Region::CONUS);
  EXPECT_EQ(wgs.Datum, kWGS84);
  // Multiplying the degree difference by 3600 gives arc-seconds.
  const double dlonSec = static_cast<double>(wgs.X - nad27.X) * 3600;
  const double dlatSec = static_cast<double>(wgs.Y - nad27.Y) * 3600;
  EXPECT_LT(dlonSec, -2.5);
  EXPECT_GT(dlonSec, -4.5);
  EXPECT_NEAR(dlatSec, 0, 0.5);
  // And back: Molodensky is one step each way, so the round trip closes to a few cm.
  LatLon back = WGS84toDatum(wgs, kNAD27, Nad27Region::CONUS);
  EXPECT_EQ(back.Datum, kNAD27);
  EXPECT_NEAR(static_cast<double>(back.X - nad27.X) * 3600, 0, 0.002);
  EXPECT_NEAR(static_cast<double>(back.Y - nad27.Y) * 3600, 0, 0.002);
}

TEST(Datum, SameDatumIsCopiedBitForBit) {
  const LatLon ll = MakeLatLon(40.123456789012345L, -111.98765432109876L, kNAD83);
  const LatLon out = ConvertDatum(ll, kNAD83);
  // Only the first 10 bytes are compared, which leaves out any padding after an 80-bit long
  // double, so equality means the value passed through unconverted.
  EXPECT_EQ(std::memcmp(&out.X, &ll.X, 10), 0);
  EXPECT_EQ(std::memcmp(&out.Y, &ll.Y, 10), 0);
  const LatLon w = MakeLatLon(1, 2, kWGS84);
  EXPECT_EQ(DatumToWGS84(w).X, 2);
  EXPECT_EQ(WGS84toDatum(w, kWGS84).Y, 1);
}

TEST(Datum, Wgs72ToWgs84IsAFiveMetreLift) {
  // Only dZ = +5 m and the ellipsoid change. At the equator the lift moves the latitude
  // by 5 m over the meridian radius a(1 - e^2); no longitude moves without dX, dY.
  const LatLon out = ConvertDatum(MakeLatLon(0, 0, kWGS72), kWGS84);
  EXPECT_EQ(out.Datum, kWGS84);
  EXPECT_NEAR(static_cast<double>(out.X), 0, 1e-12);
  // f is the WGS72 flattening and 2f - f² is e², so rm is the meridian radius at the equator. 5 m
  // over rm, in radians, is then turned into degrees.
  const double f = 1 / 298.26, rm = 6378135.0 * (1 - (2 * f - f * f));
  EXPECT_NEAR(static_cast<double>(out.Y), 5 / rm * 180 / 3.14159265358979323846, 1e-10);
  EXPECT_EQ(ConvertDatum(MakeLatLon(60, -120, kWGS72), kWGS84).X, -120);
}

// A point not tagged WGS84 makes WGS84toDatum throw std::logic_error with exactly this message.
TEST(Datum, Wgs84ToDatumRefusesARecordNotInWgs84) {
  try {
    WGS84toDatum(MakeLatLon(40, -111, kNAD27), kNAD83);
    FAIL() << "no assertion";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "WGS84toDatum: Input datum not WGS84");
  }
}

// A NaN latitude makes the conversion fail; the input comes back with its longitude unchanged but
// tagged WGS84.
TEST(Datum, FailureReturnsTheInputMarkedWgs84) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const LatLon out = DatumToWGS84(MakeLatLon(nan, -111, kNAD27));
  EXPECT_EQ(out.Datum, kWGS84);
  EXPECT_EQ(out.X, -111);
}

// ViewerToWGS84 tags its result NAD83 and uses a different shift for Alaska. Each viewer
// conversion leaves an input already in its target datum alone.
TEST(Datum, ViewerConversionsMarkTheirResults) {
  const LatLon nad27 = MakeLatLon(61, -150);
  const LatLon conus = ViewerToWGS84(nad27, false);
  const LatLon alaska = ViewerToWGS84(nad27, true);
  EXPECT_EQ(conus.Datum, kNAD83);
  EXPECT_NE(conus.X, alaska.X);
  EXPECT_EQ(ViewerToWGS84(conus).X, conus.X);  // already converted
  const LatLon back = ViewerToNAD27(conus);
  EXPECT_EQ(back.Datum, kNAD27);
  EXPECT_NEAR(static_cast<double>(back.X), -150, 1e-6);
  EXPECT_EQ(ViewerToNAD27(nad27).X, nad27.X);
}

// The suffix is empty for NAD27 and for unknown datums. DatumFromText matches case exactly, tries
// NAD83 before WGS72, and leaves the datum untouched when nothing matches.
TEST(DatumText, SuffixAndRecognition) {
  EXPECT_EQ(DatumSuffix(kNAD27), "");
  EXPECT_EQ(DatumSuffix(kNAD83), " NAD83");
  EXPECT_EQ(DatumSuffix(kWGS84), " WGS84");
  EXPECT_EQ(DatumSuffix(kWGS72), " WGS72");
  EXPECT_EQ(DatumSuffix(static_cast<GeodeticDatum>(7)), "");

  struct Case {
    const char* text;
    bool found;
    GeodeticDatum datum;
  } cases[] = {
      {"N 40 W 111 WGS84", true, kWGS84},
      {"WGS72 then NAD83", true, kNAD83},  // order of the tests, not of the text
      {"NAD27", true, kNAD27},
      {"wgs84", false, kWGS72},  // case-sensitive
      {"", false, kWGS72},
  };
  for (const auto& c : cases) {
    GeodeticDatum d = kWGS72;
    EXPECT_EQ(DatumFromText(c.text, d), c.found) << c.text;
    EXPECT_EQ(d, c.datum) << c.text;
  }
}

}  // namespace
