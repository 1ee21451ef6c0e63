#include "geodesy/coordparse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/utm.h"

namespace {

using namespace geodesy;

constexpr double kTol = 1e-9;

// Maps of a Utah map set: 37..42 N, 114..109 W.
ParserState UtahState() {
  ParserState s;
  s.Extent = MapExtent{-114, -109, 37, 42};
  return s;
}

struct TextCase {
  const char* text;
  double lat, lon;
};

TEST(ParseCoordinateText, HemisphereLetteredForms) {
  const TextCase cases[] = {
      {"40 46 00 N 111 57 00 W", 40 + 46.0 / 60, -(111 + 57.0 / 60)},
      {"N 32 22.65558 W 86 18.02901", 32 + 22.65558 / 60, -(86 + 18.02901 / 60)},
      {"39.739170 N 104.984265 W", 39.739170, -104.984265},
      {"38.889,711\xB0 N, 77.009,295\xB0 W", 38.889711, -77.009295},
      {"58 18 8.472 N 134 24 31.467 W", 58 + 18 / 60.0 + 8.472 / 3600, -(134 + 24 / 60.0 + 31.467 / 3600)},
      {"n 38 34 35.9 W 121 29 31", 38 + 34 / 60.0 + 35.9 / 3600, -(121 + 29 / 60.0 + 31 / 3600.0)},
      {"S 33 52 E 151 12.5", -(33 + 52 / 60.0), 151 + 12.5 / 60},
      {"W 111 57 N 40 46", 40 + 46 / 60.0, -(111 + 57 / 60.0)},  // longitude first
  };
  ParserState st;
  for (const auto& c : cases) {
    ParsedCoordinate p;
    std::string comment, cleaned;
    ASSERT_TRUE(ParseCoordinateText(c.text, p, comment, cleaned, st)) << c.text;
    EXPECT_TRUE(p.hasHemisphere) << c.text;
    EXPECT_FALSE(p.isUTM) << c.text;
    EXPECT_NEAR(static_cast<double>(p.Y), c.lat, kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(p.X), c.lon, kTol) << c.text;
  }
}

TEST(ParseCoordinateText, OwnPrettyOutputReadsBack) {
  // "N 40° 46' 0.000", W 111° 57' 0.000"" as the readout writes it.
  ParsedCoordinate p;
  std::string comment, cleaned;
  ASSERT_TRUE(ParseCoordinateText("N 40\xB0 46' 0.000\", W 111\xB0 57' 0.000\"", p, comment, cleaned, ParserState{}));
  EXPECT_NEAR(static_cast<double>(p.Y), 40 + 46 / 60.0, kTol);
  EXPECT_NEAR(static_cast<double>(p.X), -(111 + 57 / 60.0), kTol);
}

TEST(ParseCoordinateText, UnletteredCountsAndFailures) {
  struct Case {
    const char* text;
    bool ok;
    double x, y;
  } cases[] = {
      {"40.5 -111.9", true, 40.5, -111.9},
      {"40 30 -111 54", true, 40.5, -111.9},
      {"40 30 00 -111 54 00", true, 40.5, -111.9},
      {"-0 30 00 -111 30 00", true, 0.5, -111.5},  // the sign of zero degrees is lost
      {"40.5", false, 0, 0},
      {"40 30 00", false, 0, 0},
      {"1 2 3 4 5", false, 0, 0},
      {"", false, 0, 0},
      {"   ;just a comment", false, 0, 0},
      {"hello", false, 0, 0},
      {"40.5 N", false, 0, 0},                // one letter: read as unlettered, one number
      {"40.5 -111.9 N", true, 40.5, -111.9},  // one letter is ignored
      {"1-2 3", false, 0, 0},                 // "1-2" does not convert and is dropped
  };
  for (const auto& c : cases) {
    ParsedCoordinate p;
    std::string comment, cleaned;
    ASSERT_EQ(ParseCoordinateText(c.text, p, comment, cleaned, ParserState{}), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_NEAR(static_cast<double>(p.X), c.x, kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(p.Y), c.y, kTol) << c.text;
  }
}

TEST(ParseCoordinateText, UtmAndZones) {
  struct Case {
    const char* text;
    bool ok;
    int zone;
    double e, n;
  } cases[] = {
      {"UTM 420000 4513000", true, kDefaultZone, 420000, 4513000},
      {"420000 4513000 Z 13", true, 13, 420000, 4513000},
      {"420,000.00M E, 4,513,000.00M N, Z 17", true, 17, 420000, 4513000},
      {"420000.00M  4513000.00M  Z 11", true, 11, 420000, 4513000},
      {"420000 4513000 ZONE X", true, kDefaultZone, 420000, 4513000},  // no digits: default zone
      {"Z 13 420000 4513000", false, 0, 0, 0},                         // everything after Z is the zone text
  };
  for (const auto& c : cases) {
    ParsedCoordinate p;
    std::string comment, cleaned;
    ASSERT_EQ(ParseCoordinateText(c.text, p, comment, cleaned, ParserState{}), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_TRUE(p.isUTM) << c.text;
    EXPECT_EQ(p.Zone, c.zone) << c.text;
    EXPECT_NEAR(static_cast<double>(p.X), c.e, kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(p.Y), c.n, kTol) << c.text;
  }
}

TEST(ParseCoordinateText, CommentAfterSemicolon) {
  ParsedCoordinate p;
  std::string comment, cleaned;
  ASSERT_TRUE(ParseCoordinateText("40.5 -111.9 ; Trailhead; parking", p, comment, cleaned, ParserState{}));
  EXPECT_EQ(comment, " Trailhead; parking");
  EXPECT_TRUE(cleaned.empty());
}

TEST(RelativeInput, MovesFromTheLastPosition) {
  ParserState st;
  st.LastUTM = MakeUTM(12, 400000, 4500000);
  struct Case {
    const char* text;
    long double rotation;
    double de, dn;
  } cases[] = {
      {"@ X=100FT Y=50 M", 0, 30.48, 50}, {"@ X=100 FT Y=50", 0, 30.48, 50},  // the blank before a unit is joined
      {"@ L=1 MI R=90", 0, 1609.344, 0},  {"@ L=100", 0, 0, 100},
      {"@ X=10 L=100", 0, 0, 100},                                  // L= resets X=
      {"@ Y=2 YD", 0, 0, 1.8288},         {"@ L=100", 90, 100, 0},  // the reference rotation turns every offset
      {"@ X=100", 90, 0, -100},           {"@ L=100 R=-90", 90, 0, 100},
  };
  for (const auto& c : cases) {
    st.ReferenceRotation = c.rotation;
    ParsedCoordinate p;
    std::string comment, cleaned;
    ASSERT_TRUE(ParseCoordinateText(c.text, p, comment, cleaned, st)) << c.text;
    EXPECT_TRUE(p.isUTM);
    EXPECT_FALSE(p.hasHemisphere);
    EXPECT_EQ(p.Zone, 12);
    EXPECT_NEAR(static_cast<double>(p.X) - 400000, c.de, 1e-6) << c.text;
    EXPECT_NEAR(static_cast<double>(p.Y) - 4500000, c.dn, 1e-6) << c.text;
  }
  ParsedCoordinate p;
  std::string comment, cleaned;
  ASSERT_TRUE(ParseCoordinateText("@ x=100 ft", p, comment, cleaned, st));
  EXPECT_EQ(cleaned, "@ X=100FT ");
}

TEST(RelativeInput, FailsBeforeAnyPosition) {
  ParserState st;  // LastUTM zone -1
  LatLon ll;
  std::string comment, cleaned;
  EXPECT_FALSE(ParseCoordinate("@ X=100", ll, comment, cleaned, st));
  EXPECT_EQ(ll.X, 0);
  EXPECT_EQ(ll.Y, 0);
}

TEST(ParseCoordinate, ChainsRelativeInputThroughLastUtm) {
  ParserState st = UtahState();
  LatLon ll, moved;
  std::string comment, cleaned;
  ASSERT_TRUE(ParseCoordinate("40 46 00 N 111 57 00 W", ll, comment, cleaned, st));
  EXPECT_EQ(st.LastUTM.Zone, 12);
  const UtmCoord start = st.LastUTM;
  ASSERT_TRUE(ParseCoordinate("@ L=1000 R=45", moved, comment, cleaned, st));
  EXPECT_NEAR(static_cast<double>(st.LastUTM.Easting - start.Easting), 1000 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(static_cast<double>(st.LastUTM.Northing - start.Northing), 1000 / std::sqrt(2.0), 1e-6);
  EXPECT_GT(moved.Y, ll.Y);
  EXPECT_GT(moved.X, ll.X);
}

TEST(ParseCoordinate, ExchangesOnlyWhenTheMapsCoverTheExchangedPoint) {
  struct Case {
    const char* text;
    bool utah;  // extent loaded
    double lat, lon;
  } cases[] = {
      {"40.5 -111.9", true, 40.5, -111.9},   // exchanged: the maps cover it
      {"-111.9 40.5", true, 40.5, -111.9},   // already inside
      {"40.5 -80.0", false, -80.0, 40.5},    // no maps, both readings real: taken as written
      {"40.5 -111.9", false, 40.5, -111.9},  // no maps: the only reading on the earth
      {"45.5 -120.0", true, 45.5, -120.0},   // off the maps, but the only reading on the earth
      {"-80.0 45.5", true, 45.5, -80.0},     // off the maps, both real: taken as written
  };
  for (const auto& c : cases) {
    ParserState st = c.utah ? UtahState() : ParserState{};
    LatLon ll;
    std::string comment, cleaned;
    ASSERT_TRUE(ParseCoordinate(c.text, ll, comment, cleaned, st)) << c.text;
    EXPECT_NEAR(static_cast<double>(ll.Y), c.lat, kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(ll.X), c.lon, kTol) << c.text;
    EXPECT_EQ(ll.Datum, kNAD27);
  }
}

// Text that reads as numbers but names no place on the earth fails with the reason,
// whether maps are loaded or not.
TEST(ParseCoordinate, RefusesPositionsOffTheEarth) {
  struct Case {
    const char* text;
    const char* problem;
  } const cases[] = {
      {"N 400 W 111", "latitude 400.000000 is beyond 90 degrees"},
      {"S 91 W 10", "latitude -91.000000 is beyond 90 degrees"},
      {"N 40 W 200", "longitude -200.000000 is beyond 180 degrees"},
      {"40 -11240", "latitude -11240.000000 is beyond 90 degrees"},
      {"400 -111", "latitude -111.000000 is beyond 90 degrees"},       // neither reading is real
      {"40.5 -111.9 N", "latitude -111.900000 is beyond 90 degrees"},  // the letter prevents the exchange
      {"457631 E 99999999 N Z 12", "latitude 900.191143 is beyond 90 degrees"},
      {"457631 E 4483163 N Z 61", "zone 61 is no UTM zone (1 to 60)"},
      {"457631 E 4483163 N Z 0", "zone 0 is no UTM zone (1 to 60)"},
  };
  for (const bool utah : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (utah ? " (Utah maps)" : " (no maps)"));
      ParserState st = utah ? UtahState() : ParserState{};
      LatLon ll = MakeLatLon(1, 1);
      std::string comment, cleaned, problem;
      EXPECT_FALSE(ParseCoordinate(c.text, ll, comment, cleaned, st, &problem));
      EXPECT_EQ(problem, c.problem);
      EXPECT_EQ(ll.X, 0);
      EXPECT_EQ(ll.Y, 0);
    }
  }
}

TEST(ParseCoordinate, UtmTextAndTheEastingNorthingExchange) {
  ParserState st = UtahState();
  const UtmCoord truth = LatLonToUTM(MakeLatLon(40.5L, -111.9L), kNAD27, -1);
  LatLon ll;
  std::string comment, cleaned;
  const std::string e = std::to_string(static_cast<double>(truth.Easting));
  const std::string n = std::to_string(static_cast<double>(truth.Northing));
  ASSERT_TRUE(ParseCoordinate("UTM " + e + " " + n, ll, comment, cleaned, st));
  EXPECT_NEAR(static_cast<double>(ll.Y), 40.5, 1e-7);
  ASSERT_TRUE(ParseCoordinate("UTM " + n + " " + e, ll, comment, cleaned, st));
  EXPECT_NEAR(static_cast<double>(ll.Y), 40.5, 1e-7);
  EXPECT_NEAR(static_cast<double>(st.LastUTM.Easting), static_cast<double>(truth.Easting), 1e-3);
  EXPECT_EQ(st.LastUTM.Zone, 12);
}

TEST(MapExtent, NormalisesEastLongitudes) {
  MapExtent aleutians{170, -170, 50, 55};  // stored as 170 -> -190
  aleutians.West = MapExtent::NormaliseLongitude(aleutians.West);
  EXPECT_TRUE(aleutians.Contains(175, 52));
  EXPECT_TRUE(aleutians.Contains(-175, 52));
  EXPECT_FALSE(aleutians.Contains(-160, 52));
  MapExtent empty;
  EXPECT_FALSE(empty.Contains(-111, 40));
  EXPECT_TRUE(MapExtent({-114, -109, 37, 42}).Contains(-114, 42));  // inclusive
}

TEST(ParsePackedDMS, PlaceNameForm) {
  struct Case {
    const char* text;
    bool ok;
    double lat, lon;
  } cases[] = {
      {"404600N1115700W", true, 40 + 46 / 60.0, -(111 + 57 / 60.0)},
      {" 404600n 1115700w ", true, 40 + 46 / 60.0, -(111 + 57 / 60.0)},
      {"335200S1511230E", true, -(33 + 52 / 60.0), 151 + 12.5 / 60},
      {"0100000N0000030W", true, 10, -30 / 3600.0},
      {"404600 1115700W", false, 0, 0},  // no latitude letter
      {"404600N1115700", false, 0, 0},   // no longitude letter
      {"4600N1115700W", false, 0, 0},    // no degree digits
      {"40A600N1115700W", false, 0, 0},
  };
  for (const auto& c : cases) {
    LatLon ll;
    ASSERT_EQ(ParsePackedDMS(c.text, ll), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_NEAR(static_cast<double>(ll.Y), c.lat, kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(ll.X), c.lon, kTol) << c.text;
  }
}

TEST(ParseKeyedValue, UnitsAndFailures) {
  struct Case {
    const char* text;
    const char* key;
    bool ok;
    double value;
  } cases[] = {
      {"@ X=100FT", "X=", true, 30.48}, {"@ X=100FEET", "X=", true, 30.48}, {"@ L=2MI", "L=", true, 3218.688},
      {"@ Y=3YD", "Y=", true, 2.7432},  {"@ Y=3YRDS", "Y=", true, 2.7432},  {"@ x=12.5", "X=", true, 12.5},
      {"@ X= 7", "X=", true, 7},        {"@ R=-45", "R=", true, -45},       {"@ X=FT", "X=", false, 0},
      {"@ Y=5", "X=", false, -1},
  };
  for (const auto& c : cases) {
    long double v = -1;
    EXPECT_EQ(ParseKeyedValue(c.text, c.key, v), c.ok) << c.text;
    EXPECT_NEAR(static_cast<double>(v), c.value, 1e-9) << c.text;
  }
}

TEST(DMSToDegrees, SignOfTheDegrees) {
  EXPECT_NEAR(static_cast<double>(DMSToDegrees(-111, 30, 0)), -111.5, kTol);
  EXPECT_NEAR(static_cast<double>(DMSToDegrees(-0.0L, 30, 0)), 0.5, kTol);
  EXPECT_NEAR(static_cast<double>(DMSToDegrees(40, 46, 36)), 40.776666666, 1e-8);
}

}  // namespace
