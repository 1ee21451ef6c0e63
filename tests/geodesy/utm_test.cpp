/*
 * Tests the UTM functions of the utm header: zone arithmetic, forward and inverse projection with
 * natural or forced zones, the two ellipsoid editions, the double and long double instantiations,
 * the guarded Try forms and the In forms that change datum. LatLonToUTM takes a position, a datum
 * and a zone, where -1 lets it pick the zone of the longitude and any other value forces that
 * zone's meridian. UTMToLatLon reads the zone back from the UtmCoord, so a forced zone round-trips
 * without further input. Most checks use NAD27 and a round-trip tolerance of 1e-8 degree, about a
 * millimetre.
 */
#include "geodesy/utm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace geodesy;

// Boundaries belong to the eastern zone: -174 opens zone 2 while -174.0001 stays in zone 1, and
// 180 gives zone 61 instead of wrapping to 1.
TEST(Zones, ZoneOfLongitudeAndCentralMeridian) {
  struct Case {
    long double lon;
    int zone;
  } cases[] = {{-180, 1}, {-177, 1},       {-174.0001L, 1}, {-174, 2}, {-114, 12}, {-111.95L, 12}, {-108, 13},
               {-84, 17}, {-84.0001L, 16}, {-3, 30},        {0, 31},   {3, 31},    {179.9L, 60},   {180, 61}};
  for (const auto& c : cases) EXPECT_EQ(ZoneOfLongitude(c.lon), c.zone) << static_cast<double>(c.lon);

  struct Cm {
    int zone;
    long double cm;
  } cms[] = {{1, -177}, {12, -111}, {16, -87}, {17, -81}, {30, -3}, {31, 3}, {60, 177}, {61, -177}};
  for (const auto& c : cms) EXPECT_EQ(CentralMeridian(c.zone), c.cm) << c.zone;
}

// Only the sign of the zone is checked for ±1e30, and for NaN only that the call returns.
TEST(Zones, AbsurdLongitudesDoNotOverflow) {
  EXPECT_GT(ZoneOfLongitude(1e30L), 0);
  EXPECT_LT(ZoneOfLongitude(-1e30L), 0);
  ZoneOfLongitude(std::numeric_limits<long double>::quiet_NaN());  // no trap
}

TEST(Utm, SaltLakePointRoundTrips) {
  const LatLon ll = MakeLatLon(40 + 46.0L / 60, -(111 + 57.0L / 60));
  // -1 lets the function pick the zone, here 12 for a longitude near -112.
  const UtmCoord utm = LatLonToUTM(ll, kNAD27, -1);
  EXPECT_EQ(utm.Zone, 12);
  EXPECT_NEAR(static_cast<double>(utm.Easting), 420000, 10000);
  EXPECT_NEAR(static_cast<double>(utm.Northing), 4513000, 5000);
  const LatLon back = UTMToLatLon(utm, kNAD27);
  EXPECT_NEAR(static_cast<double>(back.X - ll.X), 0, 1e-8);
  EXPECT_NEAR(static_cast<double>(back.Y - ll.Y), 0, 1e-8);
}

TEST(Utm, EveryZoneRoundTripsIncludingEastLongitudes) {
  // Zones 30 and 31 straddle Greenwich; east of it the longitude must wrap correctly.
  for (int zone = 1; zone <= 60; ++zone) {
    for (long double dl : {-2.9L, -1.0L, 0.0L, 1.5L, 2.99L}) {
      for (long double lat : {0.5L, 18.0L, 40.77L, 64.0L, 71.3L}) {
        long double lon = CentralMeridian(zone) + dl;
        if (lon > 180) lon -= 360;
        const LatLon ll = MakeLatLon(lat, lon);
        const UtmCoord utm = LatLonToUTM(ll, kNAD27, -1);
        ASSERT_EQ(utm.Zone, zone) << static_cast<double>(lon);
        // The offsets reach 3° from the meridian; at latitude 0.5 that is about 333 km, so
        // eastings stay within about 167 km to 833 km, inside these bounds.
        ASSERT_GT(utm.Easting, 160000) << zone;
        ASSERT_LT(utm.Easting, 840000) << zone;
        const LatLon back = UTMToLatLon(utm, kNAD27);
        ASSERT_NEAR(static_cast<double>(back.Y), static_cast<double>(lat), 1e-8) << zone;
        ASSERT_NEAR(static_cast<double>(back.X), static_cast<double>(lon), 1e-8) << zone;
      }
    }
  }
}

TEST(Utm, GreenwichAndTheAntimeridianWithForcedZones) {
  // A point just east of Greenwich forced into zone 30, one on Greenwich itself, and
  // points across the antimeridian forced into the zone on the other side.
  struct Case {
    long double lat, lon;
    int zone;
  } cases[] = {{51.5L, 0.5L, 30}, {51.5L, 0, -1}, {51.5L, -0.5L, 31}, {52, 179.5L, 1}, {52, -179.5L, 60}};
  for (const auto& c : cases) {
    const UtmCoord utm = LatLonToUTM(MakeLatLon(c.lat, c.lon), kNAD27, c.zone);
    EXPECT_GT(utm.Easting, 160000) << static_cast<double>(c.lon);
    EXPECT_LT(utm.Easting, 840000) << static_cast<double>(c.lon);
    const LatLon back = UTMToLatLon(utm, kNAD27);
    // The longitude difference is folded into -180..180, so a returned -180.5 for an input of
    // 179.5 counts as a match.
    long double dlon = std::fmod(back.X - c.lon + 540, 360.0L) - 180;
    EXPECT_NEAR(static_cast<double>(dlon), 0, 1e-8) << static_cast<double>(c.lon);
    EXPECT_NEAR(static_cast<double>(back.Y), static_cast<double>(c.lat), 1e-8);
  }
}

TEST(Utm, GreenwichNeighboursAreMirrorImages) {
  // 1° west of zone 30's meridian and 1° east of zone 31's lie 2° apart symmetrically.
  const UtmCoord w = LatLonToUTM(MakeLatLon(51.5L, -4), kNAD27, -1);
  const UtmCoord e = LatLonToUTM(MakeLatLon(51.5L, 4), kNAD27, -1);
  EXPECT_EQ(w.Zone, 30);
  EXPECT_EQ(e.Zone, 31);
  // Each easting is 500000 plus or minus the same offset, so the pair sums to 1000000.
  EXPECT_NEAR(static_cast<double>(w.Easting + e.Easting), 1000000, 1e-6);
  EXPECT_NEAR(static_cast<double>(w.Northing - e.Northing), 0, 1e-6);
}

TEST(Utm, EquatorAndSouthernHemisphereTakeTheFalseNorthing) {
  const UtmCoord eq = LatLonToUTM(MakeLatLon(0, -111), kNAD27, -1);
  // At the equator the northing is already 10000000, so the southern false northing applies at
  // latitude 0.
  EXPECT_NEAR(static_cast<double>(eq.Northing), 10000000, 1e-6);
  const UtmCoord south = LatLonToUTM(MakeLatLon(-10, -111), kNAD27, -1);
  const UtmCoord north = LatLonToUTM(MakeLatLon(10, -111), kNAD27, -1);
  // Northings 10° south and 10° north mirror each other about 10000000.
  EXPECT_NEAR(static_cast<double>(south.Northing), 10000000 - static_cast<double>(north.Northing), 1e-6);
  // The inverse reads every northing as northern, so it does not return to -10.
  EXPECT_GT(UTMToLatLon(south, kNAD27).Y, 80);
}

TEST(Utm, ForcedZoneProjectsAgainstItsOwnMeridian) {
  const LatLon ll = MakeLatLon(36, -84.05L);  // zone 16, 0.05° west of the 16/17 line
  const UtmCoord natural = LatLonToUTM(ll, kNAD27, -1);
  const UtmCoord forced = LatLonToUTM(ll, kNAD27, 17);
  EXPECT_EQ(natural.Zone, 16);
  EXPECT_EQ(forced.Zone, 17);
  // Zone 16's meridian, -87, lies 2.95° west of the point, giving a large easting; zone 17's, -81,
  // lies 3.05° east, giving a small one.
  EXPECT_GT(natural.Easting, 700000);
  EXPECT_LT(forced.Easting, 300000);
  const LatLon back = UTMToLatLon(forced, kNAD27);
  EXPECT_NEAR(static_cast<double>(back.X), -84.05, 1e-8);
  EXPECT_NEAR(static_cast<double>(back.Y), 36, 1e-8);
}

TEST(Utm, DatumOutsideTheTableBehavesAsNad27) {
  const LatLon ll = MakeLatLon(40, -105);
  const UtmCoord a = LatLonToUTM(ll, kNAD27, -1);
  const UtmCoord b = LatLonToUTM(ll, static_cast<GeodeticDatum>(9), -1);
  // Exact equality: a datum value of 9 must give bit-for-bit the NAD27 grid.
  EXPECT_EQ(a.Easting, b.Easting);
  EXPECT_EQ(a.Northing, b.Northing);
}

TEST(Utm, EllipsoidEditionsDifferOnlyBelowTheMillimetre) {
  const LatLon ll = MakeLatLon(45, -110);
  const UtmCoord viewer = LatLonToUTM(ll, kNAD27, -1, EllipsoidTable::Viewer);
  const UtmCoord gps = LatLonToUTM(ll, kNAD27, -1, EllipsoidTable::Gps);
  // The editions must differ, but by less than a millimetre of northing.
  EXPECT_NE(viewer.Northing, gps.Northing);
  EXPECT_NEAR(static_cast<double>(viewer.Northing - gps.Northing), 0, 1e-3);
  // WGS 84 and NAD 83 (GRS 80) coincide in the viewer's edition only.
  EXPECT_EQ(LatLonToUTM(ll, kWGS84, -1, EllipsoidTable::Viewer).Northing,
            LatLonToUTM(ll, kNAD83, -1, EllipsoidTable::Viewer).Northing);
  EXPECT_NE(LatLonToUTM(ll, kWGS84, -1, EllipsoidTable::Gps).Northing,
            LatLonToUTM(ll, kNAD83, -1, EllipsoidTable::Gps).Northing);
}

TEST(Utm, DoubleAndExtendedSeriesAgree) {
  for (long double lat = -70; lat <= 80; lat += 7.3L)
    for (long double lon = -179; lon < 180; lon += 11.9L) {
      const LatLon ll = MakeLatLon(lat, lon);
      // The grid runs latitude from -70 by 7.3 up to 80 and longitude from -179 by 11.9 below 180.
      const UtmCoord d = detail::LatLonToUTMT<double>(ll, kNAD27, -1, EllipsoidTable::Viewer);
      const UtmCoord x = detail::LatLonToUTMT<long double>(ll, kNAD27, -1, EllipsoidTable::Viewer);
      ASSERT_NEAR(static_cast<double>(d.Easting - x.Easting), 0, 1e-6);
      ASSERT_NEAR(static_cast<double>(d.Northing - x.Northing), 0, 1e-6);
      // Both inverses start from the same long double result, so any difference comes from the
      // inverse alone.
      const LatLon bd = detail::UTMToLatLonT<double>(x, kNAD27, EllipsoidTable::Viewer);
      const LatLon bx = detail::UTMToLatLonT<long double>(x, kNAD27, EllipsoidTable::Viewer);
      ASSERT_NEAR(static_cast<double>(bd.X - bx.X), 0, 1e-11);
      ASSERT_NEAR(static_cast<double>(bd.Y - bx.Y), 0, 1e-11);
    }
}

TEST(GuardedForms, LeaveTheOutputAsItWasOnFailure) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  // A sentinel output that the failing calls must leave unchanged.
  UtmCoord utm = MakeUTM(7, 1, 2);
  EXPECT_FALSE(TryLatLonToUTM(MakeLatLon(nan, -111), kNAD27, -1, utm));
  EXPECT_FALSE(TryLatLonToUTM(MakeLatLon(40, inf), kNAD27, -1, utm));
  EXPECT_EQ(utm.Zone, 7);
  EXPECT_EQ(utm.Easting, 1);
  LatLon ll = MakeLatLon(3, 4);
  EXPECT_FALSE(TryUTMToLatLon(MakeUTM(12, inf, 4500000), kNAD27, ll));
  EXPECT_FALSE(TryUTMToLatLon(MakeUTM(12, 400000, nan), kNAD27, ll));
  EXPECT_EQ(ll.Y, 3);
  // A success must overwrite the sentinel, here with zone 12 and a latitude of 40.
  EXPECT_TRUE(TryLatLonToUTM(MakeLatLon(40, -111), kNAD27, -1, utm));
  EXPECT_EQ(utm.Zone, 12);
  EXPECT_TRUE(TryUTMToLatLon(utm, kNAD27, ll));
  EXPECT_NEAR(static_cast<double>(ll.Y), 40, 1e-9);
}

TEST(Utm, InDatumFormsConvertThroughTheShift) {
  LatLon wgs = MakeLatLon(40, -105, kWGS84);
  // The point is given in WGS84 and projected on the NAD27 grid, so the result carries kNAD27.
  const UtmCoord nad27 = LatLonToUTMIn(wgs, kNAD27, -1);
  EXPECT_EQ(nad27.Datum, kNAD27);
  const LatLon back = UTMToLatLonIn(nad27, kWGS84);
  EXPECT_EQ(back.Datum, kWGS84);
  // 1e-7 degree, about a centimetre, allows for the datum shift going out and back.
  EXPECT_NEAR(static_cast<double>(back.Y), 40, 1e-7);
  EXPECT_NEAR(static_cast<double>(back.X), -105, 1e-7);
  // NAD27 and WGS84 grids differ by tens of metres here.
  const UtmCoord direct = LatLonToUTM(wgs, kWGS84, -1, EllipsoidTable::Gps);
  EXPECT_GT(std::fabs(static_cast<double>(direct.Northing - nad27.Northing)), 50);
}

}  // namespace
