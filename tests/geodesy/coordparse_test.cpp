/*
 * Exercises the coordinate text parser end to end. ParseCoordinateText turns one line into raw
 * numbers, with flags for hemisphere letters, UTM and zone. ParseCoordinate goes further: it
 * checks ranges, may exchange a pair against a loaded MapExtent, resolves MGRS references and
 * records the result in ParserState.LastUTM. LastUTM is the shared state that relative '@' input
 * moves from, so chained tests reuse one ParserState and the others build a fresh one per case.
 * Helpers run refusals both with and without the Utah extent, and format points with
 * FormatCoordinate to check that each reference reads back inside the square it names.
 */
#include "geodesy/coordparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "geodesy/coordformat.h"
#include "geodesy/utm.h"

namespace {

using namespace geodesy;

// Absolute tolerance shared by degree and metre comparisons; 1e-9 of a degree is about a tenth of
// a millimetre on the ground.
constexpr double kTol = 1e-9;

// Maps of a Utah map set: 37..42 N, 114..109 W.
ParserState UtahState() {
  ParserState s;
  // The fields run west, east, south, north. This box is what lets ParseCoordinate exchange a bare
  // pair whose swapped reading falls inside it.
  s.Extent = MapExtent{-114, -109, 37, 42};
  return s;
}

// Input line and the expected decimal degrees, with north and east positive.
struct TextCase {
  const char* text;
  double lat, lon;
};

TEST(ParseCoordinateText, HemisphereLetteredForms) {
  // Letters decide both sign and order: S and W negate, and whichever number follows or precedes N
  // is the latitude. For example, "40 46 00 N" gives 40 + 46/60 = 40.7667. The fourth case shows
  // that commas inside a number are dropped and that a degree mark after the number is accepted.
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
    // Y holds latitude and X longitude.
    EXPECT_NEAR(static_cast<double>(p.Y), c.lat, kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(p.X), c.lon, kTol) << c.text;
  }
}

// Passing requires the parser to skip the readout's minute and second marks and the comma between
// the halves.
TEST(ParseCoordinateText, OwnPrettyOutputReadsBack) {
  // "N 40° 46' 0.000", W 111° 57' 0.000"" as the readout writes it.
  ParsedCoordinate p;
  std::string comment, cleaned;
  ASSERT_TRUE(ParseCoordinateText("N 40\xB0 46' 0.000\", W 111\xB0 57' 0.000\"", p, comment, cleaned, ParserState{}));
  EXPECT_NEAR(static_cast<double>(p.Y), 40 + 46 / 60.0, kTol);
  EXPECT_NEAR(static_cast<double>(p.X), -(111 + 57 / 60.0), kTol);
}

// Without letters, the tests expect the numbers to split into two equal halves, so 2, 4 or 6
// numbers succeed and 1, 3 or 5 fail. X takes the first half and Y the second, with no exchange at
// this level. For example, "40 30 -111 54" gives 40 + 30/60 = 40.5 and -(111 + 54/60) = -111.9, so
// the sign of the degrees carries to the minutes.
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

// A text is read as UTM when it starts with "UTM" or has a Z or ZONE word. Easting goes to X and
// northing to Y, and thousands commas and M suffixes are dropped. A zone word with no digits falls
// back to kDefaultZone. Zone text runs to the end of the line, so a zone written first swallows
// the coordinates and the parse fails.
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

// Everything after the first semicolon goes to the comment, including its leading blank and any
// later semicolons. cleaned stays empty for this plain input, whereas '@' input fills it, as the
// relative test checks.
TEST(ParseCoordinateText, CommentAfterSemicolon) {
  ParsedCoordinate p;
  std::string comment, cleaned;
  ASSERT_TRUE(ParseCoordinateText("40.5 -111.9 ; Trailhead; parking", p, comment, cleaned, ParserState{}));
  EXPECT_EQ(comment, " Trailhead; parking");
  EXPECT_TRUE(cleaned.empty());
}

// '@' offsets start at LastUTM and keep its zone. X= is east, Y= is north, and L= is a length
// along bearing R=, in degrees clockwise from north; all are in metres unless a unit follows.
// ReferenceRotation adds to the bearing: with rotation 90, L=100 goes 100 m east and X=100 goes
// 100 m south.
TEST(RelativeInput, MovesFromTheLastPosition) {
  ParserState st;
  // MakeUTM takes zone, easting and northing; the fixed start lets every case be checked as an
  // offset from 400000, 4500000.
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
    // Every case measures from the same start, so ParseCoordinateText must leave LastUTM where it
    // is, unlike ParseCoordinate, which the chaining test shows moving it.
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
  // cleaned is the normalised relative text: keys and units upper-cased, each unit joined to its
  // number, and a trailing blank.
  EXPECT_EQ(cleaned, "@ X=100FT ");
}

TEST(RelativeInput, FailsBeforeAnyPosition) {
  // With no last position, '@' input has nothing to move from, and the output reads 0, 0.
  ParserState st;  // LastUTM zone -1
  LatLon ll;
  std::string comment, cleaned;
  EXPECT_FALSE(ParseCoordinate("@ X=100", ll, comment, cleaned, st));
  EXPECT_EQ(ll.X, 0);
  EXPECT_EQ(ll.Y, 0);
}

// Each accepted position is recorded as LastUTM, here in zone 12 for longitude 111° 57' W. L=1000
// at R=45 then adds 1000/√2 ≈ 707.1 m to both easting and northing, so the moved point lies north
// and east of the first.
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

// A bare pair is taken as written: the first number is longitude (X) and the second latitude (Y).
// It is exchanged when that reading is off the earth, or when maps are loaded and only the
// exchanged reading falls inside them. For example, "40.5 -111.9" written would have latitude
// -111.9, so it becomes 40.5 N, 111.9 W.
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
    // Every result here comes back tagged NAD27.
    EXPECT_EQ(ll.Datum, kNAD27);
  }
}

// Texts the parser must refuse with the given reason, with no maps loaded and with the
// Utah maps; `lastUtmUntouched`: the last UTM position stays unset.
struct RefusalCase {
  const char* text;
  // Exact reason expected in the problem out-parameter.
  const char* problem;
};
template <size_t N>
void ExpectRefusedWithAndWithoutMaps(const RefusalCase (&cases)[N], bool lastUtmUntouched) {
  for (const bool utah : {false, true}) {
    for (const RefusalCase& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (utah ? " (Utah maps)" : " (no maps)"));
      ParserState st = utah ? UtahState() : ParserState{};
      LatLon ll = MakeLatLon(1, 1);
      std::string comment, cleaned, problem;
      EXPECT_FALSE(ParseCoordinate(c.text, ll, comment, cleaned, st, &problem));
      EXPECT_EQ(problem, c.problem);
      EXPECT_EQ(ll.X, 0);
      EXPECT_EQ(ll.Y, 0);
      // Only the reference refusals ask for this check.
      if (lastUtmUntouched) {
        EXPECT_EQ(st.LastUTM.Zone, -1);
      }
    }
  }
}

// Text that reads as numbers but names no place on the earth fails with the reason,
// whether maps are loaded or not.
TEST(ParseCoordinate, RefusesPositionsOffTheEarth) {
  // Lettered and bare readings are both range-checked, and the reason names the latitude of the
  // reading as written. "400 -111" fails because neither reading fits. A single letter, though
  // ignored for the numbers, still blocks the exchange. A northing of 99999999 converts past 90
  // degrees, and zones must lie within 1 to 60.
  const RefusalCase cases[] = {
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
  ExpectRefusedWithAndWithoutMaps(cases, false);
}

// The true NAD27 UTM of 40.5 N, 111.9 W is written with std::to_string, which gives six decimals,
// and is then parsed back. With the Utah extent loaded, a northing and easting written in the
// wrong order are exchanged. This holds both bare and in the form with one hemisphere letter and
// the zone last.
TEST(ParseCoordinate, UtmTextAndTheEastingNorthingExchange) {
  ParserState st = UtahState();
  const UtmCoord truth = LatLonToUTM(MakeLatLon(40.5L, -111.9L), kNAD27, -1);
  LatLon ll;
  std::string comment, cleaned;
  const std::string e = std::to_string(static_cast<double>(truth.Easting));
  const std::string n = std::to_string(static_cast<double>(truth.Northing));
  ASSERT_TRUE(ParseCoordinate("UTM " + e + " " + n, ll, comment, cleaned, st));
  EXPECT_NEAR(static_cast<double>(ll.Y), 40.5, 1e-7);
  // Exchanged: bare, and as the coordinate search's UTM tab writes it (one hemisphere
  // letter, the zone last).
  for (const std::string& text : {"UTM " + n + " " + e, n + " " + e + " N Z12"}) {
    ASSERT_TRUE(ParseCoordinate(text, ll, comment, cleaned, st)) << text;
    EXPECT_NEAR(static_cast<double>(ll.Y), 40.5, 1e-7) << text;
    EXPECT_NEAR(static_cast<double>(st.LastUTM.Easting), static_cast<double>(truth.Easting), 1e-3) << text;
    EXPECT_EQ(st.LastUTM.Zone, 12) << text;
  }
  // A pair of letters names each number: no exchange.
  ASSERT_TRUE(ParseCoordinate(n + " E " + e + " N Z12", ll, comment, cleaned, st));
  // The letters win over the maps: the number written before E is stored as the easting even
  // though it is the true northing.
  EXPECT_NEAR(static_cast<double>(st.LastUTM.Easting), static_cast<double>(truth.Northing), 1e-3);
}

// Normalising West below East turns a box that crosses 180° into one continuous range: 170 becomes
// -190, and Contains then accepts 175 and -175 but not -160. A default-constructed extent contains
// nothing, and its edges are inclusive.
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

// The last four digits of each number are minutes and seconds, and the digits before them are
// degrees, which must not be absent. So "0100000N" is 10°, "1511230E" is 151° 12' 30" = 151.2083,
// and "4600N" fails. Blanks around the numbers and lower-case letters are allowed.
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

// The key matches lower-case text and may be followed by a blank. A unit suffix scales the value
// to metres: 100FT is 30.48, 2MI is 3218.688 and 3YD is 2.7432. A unit with no number fails and
// sets v to 0, while a missing key fails with v still at its starting -1.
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

// ---- MGRS references -------------------------------------------------------------

// Whether `text` has a reading without grid references (no maps loaded): a UTM text, or
// a lettered or bare pair on the earth, bare pairs exchanged when only that is on it.
bool HasNumericReading(const std::string& text, LatLon& ll) {
  ParsedCoordinate p;
  std::string comment, cleaned;
  if (!ParseCoordinateText(text, p, comment, cleaned, ParserState{})) return false;
  auto onEarth = [](const LatLon& x) { return std::fabs(x.Y) <= 90 && std::fabs(x.X) <= 180; };
  // A UTM reading counts only with a zone in 1 to 60 and a conversion that lands on the earth.
  if (p.isUTM)
    return p.Zone >= 1 && p.Zone <= 60 && TryUTMToLatLon(MakeUTM(p.Zone, p.X, p.Y), kNAD27, ll) && onEarth(ll);
  ll = MakeLatLon(p.Y, p.X);
  // Mirrors the no-maps rule: a letter forbids the exchange, and otherwise an off-earth pair is
  // swapped once.
  if (!p.hasHemisphere && !onEarth(ll)) ll = SwapXY(ll);
  return onEarth(ll);
}

std::string WithoutBlanks(const std::string& s) {
  // Drops spaces only, giving the run-together form such as "12TVA1981913077".
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Points in every US zone (Hawaii and Alaska 1..9, the conterminous states 10..19),
// both sides of zone edges and band edges, about the equator and in the south.
std::vector<LatLon> RoundTripPoints() {
  std::vector<LatLon> points;
  for (int zone = 1; zone <= 19; ++zone) {
    const long double cm = CentralMeridian(zone);
    // Four latitudes per zone, Hawaii and Alaska latitudes for zones 1 to 9 and conterminous ones
    // for 10 to 19. The longitude offsets reach just inside the 3° half-width of a zone.
    const long double lats[] = {zone <= 9 ? 19.5L : 25.5L, zone <= 9 ? 57.3L : 37.7L, zone <= 9 ? 64.1L : 47.2L,
                                zone <= 9 ? 70.9L : 33.3L};
    for (long double lat : lats)
      for (long double dlon : {-2.9L, -0.7L, 0.0L, 1.3L, 2.95L}) points.push_back(MakeLatLon(lat, cm + dlon));
  }
  // 1e-6 of a degree is about 0.1 m, enough to put points on either side of an edge.
  const long double eps = 1e-6L;
  // Multiples of 6° are UTM zone boundaries.
  for (long double edge : {-120.0L, -114.0L, -108.0L, -102.0L, -96.0L, -90.0L, -84.0L, -78.0L, -72.0L, -156.0L})
    for (long double lat : {34.2L, 44.8L, 61.5L}) {
      points.push_back(MakeLatLon(lat, edge - eps));
      points.push_back(MakeLatLon(lat, edge + eps));
    }
  // These latitudes, 8° apart, are latitude band edges.
  for (long double edge : {24.0L, 32.0L, 40.0L, 48.0L, 56.0L, 64.0L, 72.0L})
    for (long double lon : {-111.3L, -97.5L, -150.2L}) {
      points.push_back(MakeLatLon(edge - eps, lon));
      points.push_back(MakeLatLon(edge, lon));
      points.push_back(MakeLatLon(edge + eps, lon));
    }
  // Points near the equator and in the south exercise the southern false northing; -8 is a band
  // edge below the equator.
  for (long double lat : {-0.2L, -eps, 0.0L, eps, 0.2L, -8.0L, -8.0L - eps, -33.9L, -54.8L})
    for (long double lon : {-78.4L, -60.1L, 18.4L}) points.push_back(MakeLatLon(lat, lon));
  return points;
}

// Every reference the formatter writes, with and without blanks, reads back within the
// square it names (its centre: half a square each way), unless the text already had
// another reading, which it keeps.
TEST(ParseCoordinate, MgrsReferencesReadBackWithinTheirSquare) {
  // kept is indexed by style constant, so kFormatMGRS1m must be the largest style.
  int read = 0, kept[kFormatMGRS1m + 1] = {};
  for (const LatLon& point : RoundTripPoints()) {
    UtmCoord truth;
    ASSERT_TRUE(TryLatLonToUTM(point, kNAD27, -1, truth));
    for (int style = kFormatMGRS1km; style <= kFormatMGRS1m; ++style) {
      // The square side shrinks tenfold per style, from 1000 m down to 1 m. Half of it is the
      // allowed error, because a reference reads back as the centre of its square.
      const long double half = 1000 / std::pow(10.0L, style - kFormatMGRS1km) / 2;
      const std::string written = FormatCoordinate(style, point, false);
      for (const std::string& text : {written, WithoutBlanks(written)}) {
        SCOPED_TRACE(text + " from " + std::to_string(static_cast<double>(point.Y)) + " " +
                     std::to_string(static_cast<double>(point.X)));
        ParserState st;
        LatLon ll, before;
        std::string comment, cleaned, problem;
        ASSERT_TRUE(ParseCoordinate(text, ll, comment, cleaned, st, &problem)) << problem;
        // A text that already has a numeric reading must keep it unchanged, so only identity is
        // checked for it, not the square.
        if (HasNumericReading(text, before)) {
          EXPECT_EQ(ll.X, before.X);
          EXPECT_EQ(ll.Y, before.Y);
          ++kept[style];
          continue;
        }
        // Converting back in the truth's zone keeps the eastings comparable near zone edges, where
        // the parsed point's own zone could differ.
        const UtmCoord back = LatLonToUTM(ll, kNAD27, truth.Zone);
        // The 0.01 m slack absorbs rounding in the two conversions.
        EXPECT_LE(std::fabs(static_cast<double>(back.Easting - truth.Easting)), half + 0.01);
        long double dn = back.Northing - truth.Northing;
        // A point on the equator carries the southern false northing, the centre north of it none.
        if (std::fabs(dn) > kUtmFalseNorthingSouth / 2) dn -= std::copysign(kUtmFalseNorthingSouth, dn);
        EXPECT_LE(std::fabs(static_cast<double>(dn)), half + 0.01);
        EXPECT_EQ(ll.Datum, kNAD27);
        ++read;
      }
    }
  }
  // Prints the counts for inspection; only read is asserted.
  std::printf("%d references read back; kept their numeric reading at 1 km %d, 100 m %d, 10 m %d, 1 m %d\n", read,
              kept[kFormatMGRS1km], kept[kFormatMGRS100m], kept[kFormatMGRS10m], kept[kFormatMGRS1m]);
  EXPECT_GT(read, 0);
}

// Texts shaped like references, or near it, that the parser read before MGRS did.
TEST(ParseCoordinate, ReferenceShapedTextsKeepTheirReading) {
  // Each text loosely fits a grid reference, but its lettered or bare numeric reading wins. For
  // example, "4N EE 12 34" becomes 4 N, 12° 34' E. "12TVL 16" has only two numbers, so it is a
  // bare pair read as latitude 16, longitude 12, with or without the Utah extent, since neither
  // reading falls inside it.
  struct Case {
    const char* text;
    bool utah;
    double lat, lon;
  } const cases[] = {
      {"12S WE 12 34", false, -12, -(12 + 34 / 60.0)},  // band S, column W: 12 S 12 34 W
      {"4N EE 12 34", false, 4, 12 + 34 / 60.0},
      {"18W NE 12 34", false, 12 + 34 / 60.0, -18},
      {"12TVL 16", false, 16, 12},  // a bare pair
      {"12TVL 16", true, 16, 12},
      {"N 40 W 111", false, 40, -111},
      {"40 N 111 W", true, 40, -111},
      {"W 111 57 N 40 46", false, 40 + 46 / 60.0, -(111 + 57 / 60.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParserState st = c.utah ? UtahState() : ParserState{};
    LatLon ll;
    std::string comment, cleaned;
    ASSERT_TRUE(ParseCoordinate(c.text, ll, comment, cleaned, st));
    EXPECT_NEAR(static_cast<double>(ll.Y), c.lat, kTol);
    EXPECT_NEAR(static_cast<double>(ll.X), c.lon, kTol);
  }
  // A UTM text with hemisphere letters stays UTM.
  ParserState st;
  LatLon ll;
  std::string comment, cleaned;
  // Hemisphere letters plus a zone make a UTM text rather than a lettered latitude and longitude.
  ASSERT_TRUE(ParseCoordinate("457631 E 4483163 N Z 12", ll, comment, cleaned, st));
  EXPECT_EQ(st.LastUTM.Zone, 12);
  EXPECT_NEAR(static_cast<double>(st.LastUTM.Easting), 457631, 1e-6);
}

// Fewer digits name a larger square, from 5 + 5 digits for 1 m to 2 + 2 for 1 km, so the tolerance
// widens tenfold per digit dropped. Case, extra blanks and a trailing comment do not change the
// reading.
TEST(ParseCoordinate, MgrsFormsAndTheComment) {
  // 40 46 N 111 57 W is 12T VA 19819 13077 in the Clarke lettering.
  struct Case {
    const char* text;
    double tolerance;  // degrees, half the square and a little
  } const cases[] = {
      {"12T VA 19819 13077", 1e-5},       {"12TVA1981913077", 1e-5},  {"12T VA 1981 1307", 1e-4},
      {"12t va 198 130", 1e-3},           {"  12T  VA 19 13 ", 1e-2}, {"12TVA1913", 1e-2},
      {"12T VA 19819 13077 ; hut", 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParserState st = UtahState();
    LatLon ll;
    std::string comment, cleaned, problem;
    ASSERT_TRUE(ParseCoordinate(c.text, ll, comment, cleaned, st, &problem)) << problem;
    EXPECT_NEAR(static_cast<double>(ll.Y), 40 + 46 / 60.0, c.tolerance);
    EXPECT_NEAR(static_cast<double>(ll.X), -(111 + 57 / 60.0), c.tolerance);
    // The comment keeps the blank after the semicolon.
    EXPECT_EQ(comment, std::string(c.text).find(';') == std::string::npos ? "" : " hut");
  }
}

TEST(ParseCoordinate, RelativeInputContinuesFromAReference) {
  // A reference sets LastUTM like any other position, so "@ Y=1000" then moves 1000 m grid north,
  // about 1000/111000 of a degree of latitude, in both hemispheres.
  for (const char* text : {"12T VA 19819 13077", "19H CN 42082 92180"}) {  // north and south
    SCOPED_TRACE(text);
    ParserState st;
    LatLon start, moved;
    std::string comment, cleaned;
    ASSERT_TRUE(ParseCoordinate(text, start, comment, cleaned, st));
    ASSERT_TRUE(ParseCoordinate("@ Y=1000", moved, comment, cleaned, st));
    EXPECT_NEAR(static_cast<double>(moved.Y - start.Y), 1000 / 111000.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(moved.X - start.X), 0, 1e-3);  // grid north is not true north
  }
}

TEST(ParseCoordinate, RefusesReferencesToNoSquare) {
  // Each part of a reference is checked: the zone, the band, the column letters used by that zone,
  // the row letter, and the digits split evenly into at most 5 + 5. The last check is that the
  // named square reaches into the named band.
  const RefusalCase cases[] = {
      {"61T VA 19 13", "zone 61 is no UTM zone (1 to 60)"},
      {"0T VA 19 13", "zone 0 is no UTM zone (1 to 60)"},
      {"12I VA 19 13", "band I is no latitude band (C to X without I and O)"},
      {"12Y VA 19 13", "band Y is no latitude band (C to X without I and O)"},
      {"12T AA 19 13", "square AA: column A is not used in zone 12 (S to Z)"},
      {"11T VA 19 13", "square VA: column V is not used in zone 11 (J to R)"},
      {"12T VW 19 13", "square VW: row W is no row letter (A to V without I and O)"},
      {"12T VA 198 13", "digits 198 13 are not an easting and a northing of 1 to 5 digits each"},
      {"12TVA19813", "digits 19813 are not an easting and a northing of 1 to 5 digits each"},
      {"12TVA198191307712", "digits 198191307712 are not an easting and a northing of 1 to 5 digits each"},
      {"12T VL 19 13", "square VL of zone 12 does not reach into band T"},  // the WGS 84 lettering
      {"12S VA 19 13", "square VA of zone 12 does not reach into band S"},
  };
  ExpectRefusedWithAndWithoutMaps(cases, true);
}

}  // namespace
