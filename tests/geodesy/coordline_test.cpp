#include "geodesy/coordline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geodesy/datum.h"
#include "geodesy/stateplane.h"
#include "geodesy/utm.h"

namespace {

using namespace geodesy;

constexpr double kTol = 1e-9;

// A file reader's state: the last position, none at the start.
struct Reader {
  UtmCoord last{0, 0, -1, kNAD27};
  LatLon ll;
  std::string cleaned, relative, comment;
  bool Read(const std::string& text, GeodeticDatum datum = kNAD27, long double rotation = 0) {
    return ParseCoordinateLine(text, ll, cleaned, rotation, last, datum, relative, comment);
  }
};

struct PositionCase {
  const char* text;
  double lat, lon;
};

void ExpectPositions(const PositionCase* begin, const PositionCase* end, GeodeticDatum datum = kNAD27) {
  for (const PositionCase* c = begin; c != end; ++c) {
    Reader r;
    ASSERT_TRUE(r.Read(c->text, datum)) << c->text;
    EXPECT_NEAR(static_cast<double>(r.ll.Y), c->lat, kTol) << c->text;
    EXPECT_NEAR(static_cast<double>(r.ll.X), c->lon, kTol) << c->text;
    EXPECT_GE(r.last.Zone, 1) << c->text;
    EXPECT_EQ(r.relative, "") << c->text;
  }
}

TEST(CoordinateLine, GeographicForms) {
  const double lat = 40.5, lon = -111.9;
  const PositionCase cases[] = {
      {"40.5 -112", 40.5, -112},  // the bare pair
      {"  40.5\t-112  ", 40.5, -112},
      {"-112 40.5", 40.5, -112},        // out of range as written: exchanged
      {"40.5 -112 WGS84", 40.5, -112},  // datum words change nothing
      {"40.5, -112", 40.5, -112},
      // Only the order of the direction words counts, not where they stand.
      {"40 30 N 111 54 W", lat, lon},
      {"N 40 30 W 111 54", lat, lon},
      {"W 111 54 N 40 30", lat, lon},
      {"n 40 30 west 111 54", lat, lon},
      {"40 30 0 NORTH 111 54 0 WEST", lat, lon},
      {"S -33 0 E 151 0", 33, 151},  // south negates the number as written
      // Degree, minute and second signs between separated numbers.
      {"40\xB0 30' 15\" N 111\xB0 54' 30\" W", 40 + 30 / 60.0 + 15 / 3600.0, -(111 + 54 / 60.0 + 30 / 3600.0)},
      {"40 30 -111 54", lat, lon},
  };
  ExpectPositions(std::begin(cases), std::end(cases));
}

TEST(CoordinateLine, CleanedTextAndComment) {
  Reader r;
  ASSERT_TRUE(r.Read(" 40.5\t-112 ; camp ; two"));
  EXPECT_EQ(r.cleaned, "40.5 -112 ");
  EXPECT_EQ(r.comment, " camp ; two");
  ASSERT_TRUE(r.Read("40.5 -112"));
  EXPECT_EQ(r.comment, "");
  EXPECT_FALSE(r.Read(";only a comment"));
  EXPECT_EQ(r.comment, "only a comment");
}

TEST(CoordinateLine, RefusedLinesLeaveTheLastPosition) {
  const char* cases[] = {
      "",
      "garbage",
      "SEC 12 T 3N R 5W",            // legal description: no position
      "NE 1/4 SEC 12",               //
      "40\xBA 30' N 111\xBA 54' W",  // masculine ordinal: the other word DEG
      "40 30 N 111",                 // three numbers
      "40 30 N 111 54 W 12",         // five numbers
      "40 30 N 111 54 E S",          // three direction words
      "500000 4500000 Z",            // zone word without a zone
      "40.5 -112 NOWHERE",           // an other word that is no zone
      "@ X=5",                       // relative before any position
  };
  for (const char* text : cases) {
    Reader r;
    EXPECT_FALSE(r.Read(text)) << text;
    EXPECT_EQ(r.last.Zone, -1) << text;
    EXPECT_EQ(r.relative, "") << text;
  }
  // The degree sign touching the minutes joins the numbers: no longer 40 30 15.
  Reader joined;
  if (joined.Read("40\xB0"
                  "30' 15\" N 111\xB0"
                  "54' 30\" W")) {
    EXPECT_GT(std::fabs(static_cast<double>(joined.ll.Y) - 40.504), 1);
  }
}

TEST(CoordinateLine, AtMostTwentyTokensCount) {
  std::string eighteen;
  for (int i = 0; i < 18; ++i) eighteen += " WGS84";
  Reader r;
  EXPECT_TRUE(r.Read("40.5 -112" + eighteen + " JUNK")) << "the 21st token is ignored";
  EXPECT_NEAR(static_cast<double>(r.ll.Y), 40.5, kTol);
  const std::string seventeen = eighteen.substr(6);
  EXPECT_FALSE(r.Read("40.5 -112" + seventeen + " JUNK")) << "the 20th token counts";
}

TEST(CoordinateLine, UtmWithZoneWord) {
  struct Case {
    const char* text;
    long double easting, northing;  // of the record
  } cases[] = {
      {"500000 4500000 Z12", 500000, 4500000},
      {"500000 4500000 ZONE12", 500000, 4500000},
      {"500000 4500000 ZONE 12", 500000, 4500000},  // the integer after a digitless zone word
      {"UTM 500000 4500000 z12", 500000, 4500000},  // "UTM" is an other word, allowed here
      {"Z12 E 500000 N 4500000", 500000, 4500000},
      {"N 4500000 E 500000 Z12", 500000, 4500000},
      {"4500000 N 500000 E ZONE 12", 500000, 4500000},
      {"Z12 W 100000 N 4500000", -100000, 4500000},
      {"500000 4500000 Z12 FT", 152400, 1371600},
      {"4500000 500000 Z12", 4500000, 500000},    // in range as written: kept
      {"500000 10500000 Z12", 10500000, 500000},  // beyond the pole as written: exchanged
  };
  for (const auto& c : cases) {
    Reader r;
    ASSERT_TRUE(r.Read(c.text)) << c.text;
    EXPECT_EQ(r.last.Zone, 12) << c.text;
    EXPECT_NEAR(static_cast<double>(r.last.Easting), static_cast<double>(c.easting), 1e-6) << c.text;
    EXPECT_NEAR(static_cast<double>(r.last.Northing), static_cast<double>(c.northing), 1e-6) << c.text;
    const LatLon want = UTMToLatLonIn(MakeUTM(12, c.easting, c.northing), kNAD27);
    EXPECT_NEAR(static_cast<double>(r.ll.Y), static_cast<double>(want.Y), kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(r.ll.X), static_cast<double>(want.X), kTol) << c.text;
  }
  Reader at500000;
  ASSERT_TRUE(at500000.Read("500000 4500000 Z12"));
  EXPECT_NEAR(static_cast<double>(at500000.ll.X), -111, kTol);  // the central meridian

  // ZONE before its number: the first two numbers of the line are easting and northing,
  // so 12 is the easting as well as the zone.
  Reader before;
  ASSERT_TRUE(before.Read("ZONE 12 500000.0 4500000.0"));
  EXPECT_EQ(before.last.Zone, 12);
  EXPECT_NE(static_cast<double>(before.last.Easting), 500000);
  // Direction words of one axis twice: refused.
  Reader same;
  EXPECT_FALSE(same.Read("Z12 N 500000 S 4500000"));
}

TEST(CoordinateLine, RelativeMoves) {
  const long double ft = 0.3048L, mile = 1609.344L, r2 = std::sqrt(0.5L);
  struct Case {
    const char* text;
    long double rotation;
    long double de, dn;
    const char* relative;
  } cases[] = {
      {"@ N45E 100 FT", 0, 100 * ft * r2, 100 * ft * r2, "N45E 100 FT"},
      {"@ 100 FT N45E", 0, 100 * ft * r2, 100 * ft * r2, "100 FT N45E"},
      {"@ S45W 10", 0, -10 * r2, -10 * r2, "S45W 10"},
      {"@ DUE S 1 MI", 0, 0, -mile, "DUES 1 MI"},
      {"@ DUE NORTH 1 MI", 0, 0, mile, "DUENORTH 1 MI"},
      {"@ 1,000 DUE EAST", 0, 1000, 0, "1,000 DUEEAST"},
      {"@ DUE N 10", 90, 10, 0, "DUEN 10"},  // turned by the rotation
      {"@ N45.30E 1000", 0, 1000 * std::sin(DegToRad(45.5L)), 1000 * std::cos(DegToRad(45.5L)), "N45.30E 1000"},
      {"@ X=100FT Y=50", 0, 100 * ft, 50, "X=100FT Y=50"},
      {"@ X = 100 FT Y= 50", 0, 100 * ft, 50, "X=100FT Y=50"},
      {"@ Y=2 MI", 0, 0, 2 * mile, "Y=2MI"},
      {"@ X=100 Y=50 R=30", 0, 25 + 100 * std::sin(DegToRad(60.0L)), -(50 - 50 * std::sin(DegToRad(60.0L))),
       "X=100 Y=50 R=30"},
      {"@ L=100 R=90", 0, 100, 0, "L=100 R=90"},
      {"@ X=7 L=100", 0, 0, 100, "X=7 L=100"},  // L= resets X=
      {"@ R=-90 Y=10", 0, -10, 0, "R=-90 Y=10"},
  };
  for (const auto& c : cases) {
    Reader r;
    ASSERT_TRUE(r.Read("40.5 -112"));
    const UtmCoord start = r.last;
    ASSERT_TRUE(r.Read(c.text, kNAD27, c.rotation)) << c.text;
    EXPECT_EQ(r.relative, c.relative) << c.text;
    EXPECT_EQ(r.last.Zone, start.Zone);
    EXPECT_NEAR(static_cast<double>(r.last.Easting - start.Easting), static_cast<double>(c.de), 1e-6) << c.text;
    EXPECT_NEAR(static_cast<double>(r.last.Northing - start.Northing), static_cast<double>(c.dn), 1e-6) << c.text;
    const LatLon want = UTMToLatLonIn(r.last, kNAD27);
    EXPECT_NEAR(static_cast<double>(r.ll.Y), static_cast<double>(want.Y), kTol) << c.text;
  }
  // No position yet, no key, a key with a sign: refused, nothing moves.
  Reader none;
  EXPECT_FALSE(none.Read("@ N45E 100 FT"));
  Reader r;
  ASSERT_TRUE(r.Read("40.5 -112"));
  const UtmCoord start = r.last;
  for (const char* text : {"@ X=-100", "@ 100", "@ N45E", "@ Q=5"}) {
    EXPECT_FALSE(r.Read(text)) << text;
    EXPECT_EQ(r.last.Easting, start.Easting) << text;
    EXPECT_EQ(r.relative, "") << text;
  }
}

TEST(CoordinateLine, StatePlane) {
  auto spc = [](uint8_t system, const char* zone, long double e, long double n, DistanceUnit unit) {
    SpcCoord c;
    c.System = system;
    c.ZoneName = zone;
    c.Easting = MakeDistance(unit, e);
    c.Northing = MakeDistance(unit, n);
    LatLon ll;
    EXPECT_EQ(SPCToLatLon(c, ll), SpcResult::Converted);
    return ll;
  };
  struct Case {
    const char* text;
    GeodeticDatum datum;
    LatLon want;
  } cases[] = {
      // 1927 values are international feet unless a unit word says otherwise.
      {"500000 100000 ALE", kNAD27, spc(kSpcs27, "ALE", 500000, 100000, kFeet)},
      {"ale 500000 100000", kNAD27, spc(kSpcs27, "ALE", 500000, 100000, kFeet)},
      {"500000 100000 ALE SFT", kNAD27, spc(kSpcs27, "ALE", 500000, 100000, kSurveyFeet)},
      {"152400 30480 ALE METERS", kNAD27, spc(kSpcs27, "ALE", 152400, 30480, kMeters)},
      {"E 500000 N 100000 ALE", kNAD27, spc(kSpcs27, "ALE", 500000, 100000, kFeet)},
      {"N 100000 ALE E 500000", kNAD27, spc(kSpcs27, "ALE", 500000, 100000, kFeet)},
      {"FOO 500000 100000 TXC", kNAD27, spc(kSpcs27, "TXC", 500000, 100000, kFeet)},  // the first zone word
      // 1983: the zone's own unit (survey feet here, international feet in Arizona).
      {"656166 98425 ALE", kNAD83, spc(kSpcs83, "ALE", 656166, 98425, kSurveyFeet)},
      {"700000 1500000 AZC", kNAD83, spc(kSpcs83, "AZC", 700000, 1500000, kFeet)},
      {"200000 30000 ALE ME", kNAD83, spc(kSpcs83, "ALE", 200000, 30000, kMeters)},
  };
  for (const auto& c : cases) {
    Reader r;
    ASSERT_TRUE(r.Read(c.text, c.datum)) << c.text;
    EXPECT_NEAR(static_cast<double>(r.ll.Y), static_cast<double>(c.want.Y), kTol) << c.text;
    EXPECT_NEAR(static_cast<double>(r.ll.X), static_cast<double>(c.want.X), kTol) << c.text;
    EXPECT_EQ(r.ll.Datum, c.want.Datum) << c.text;
    EXPECT_GE(r.last.Zone, 1) << c.text;
    EXPECT_EQ(r.last.Datum, c.datum) << c.text;
  }
  // Refused: the 1983 system has no California 7; WGS 84 names no system; a third
  // number; an unknown zone; a pair of direction words of one axis; abbreviations that
  // begin like a unit (MI miles, ME metres, VA varas) are unit words, not zones.
  struct Refused {
    const char* text;
    GeodeticDatum datum;
  } refused[] = {{"500000 100000 CA7", kNAD83}, {"500000 100000 ALE", kWGS84},     {"500000 100000 3 ALE", kNAD27},
                 {"500000 100000 XYZ", kNAD27}, {"N 500000 S 100000 ALE", kNAD27}, {"500000 100000 MIE", kNAD27},
                 {"500000 100000 MEE", kNAD83}, {"500000 100000 VAN", kNAD27}};
  for (const auto& c : refused) {
    Reader r;
    EXPECT_FALSE(r.Read(c.text, c.datum)) << c.text;
    EXPECT_EQ(r.last.Zone, -1) << c.text;
  }
  Reader old;
  EXPECT_TRUE(old.Read("500000 100000 CA7", kNAD27));  // a 1927 zone
}

TEST(CoordinateLine, BearingFromText) {
  struct Case {
    const char* word;
    bool ok;
    double degrees;
  } cases[] = {
      {"N45E", true, 45},
      {"N45W", true, 315},
      {"S45E", true, 135},
      {"S45W", true, 225},
      {"+45+", true, 45},
      {"-30-", true, 210},
      {"NORTH30WEST", true, 330},
      {"N45.30E", true, 45.5},  // packed: 45 degrees 30 minutes
      {"N45.3E", true, 45.5},
      {"N45.3015E", true, 45 + 30 / 60.0 + 15 / 3600.0},
      {"N45.30155E", true, 45 + 30 / 60.0 + 15.5 / 3600.0},
      {"N.30E", true, 0.5},
      {"N1,0E", true, 10},
      {"S89.5959W", true, 180 + 89 + 59 / 60.0 + 59 / 3600.0},
      {"DUEN", true, 0},
      {"DUES", true, 180},
      {"DUEEAST", true, 90},
      {"DUEWEST", true, 270},
      {"NE", false, 0},
      {"X45E", false, 0},
      {"N45X", false, 0},
      {"NXE", false, 0},
      {"DUE", false, 0},
      {"E45N", false, 0},
  };
  for (const auto& c : cases) {
    long double d = -1;
    EXPECT_EQ(BearingFromText(c.word, d), c.ok) << c.word;
    if (c.ok) {
      EXPECT_NEAR(static_cast<double>(d), c.degrees, 1e-12) << c.word;
    }
  }
}

TEST(CoordinateLine, RangeAndExchange) {
  struct Case {
    double lat, lon;
    bool inRange;
  } cases[] = {
      {40, -112, true}, {40, 100, false},  {40, 0, true},   {40, 180, true},   {40, -180, true},
      {90, -100, true}, {91, -100, false}, {-90, -1, true}, {40, -181, false}, {40, 360, true},
  };
  for (const auto& c : cases) EXPECT_EQ(PositionInRange(MakeLatLon(c.lat, c.lon)), c.inRange) << c.lat << " " << c.lon;

  LatLon swapped = MakeLatLon(-112, 40.5);
  EXPECT_TRUE(ExchangeIfOutOfRange(swapped));
  EXPECT_EQ(swapped.Y, 40.5);
  EXPECT_EQ(swapped.X, -112);
  LatLon fine = MakeLatLon(40.5, -112);
  EXPECT_TRUE(ExchangeIfOutOfRange(fine));
  EXPECT_EQ(fine.Y, 40.5);
  LatLon hopeless = MakeLatLon(100, 200);
  EXPECT_FALSE(ExchangeIfOutOfRange(hopeless));
  EXPECT_EQ(hopeless.Y, 100);
  EXPECT_EQ(hopeless.X, 200);
}

}  // namespace
