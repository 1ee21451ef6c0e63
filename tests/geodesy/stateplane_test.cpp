/*
 * Tests the state plane zone tables and the inverse conversion SPCToLatLon through the stateplane
 * header alone. The zone tests address rows by 1-based index, look rows up by abbreviation and by
 * numeric code, and check the unit of each 1983 row. The conversion tests build an SpcCoord with
 * Coord, then check the SpcResult, the datum written into the LatLon and the positions returned
 * for known false origins. Row 0 and rows past the count give null zones, empty abbreviations and
 * the fallback unit, and failed lookups give -1.
 */
#include "geodesy/stateplane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

using namespace geodesy;

// Both distances are made in the one unit given. An index of 0 leaves the zone to be found by
// name; the ResultCodes cases show that a row inside the table is used even when the name is
// nonsense, and a row past the table falls back to the name.
SpcCoord Coord(uint8_t system, const std::string& zone, long double e, long double n, DistanceUnit unit,
               int32_t index = 0) {
  SpcCoord c;
  c.ZoneName = zone;
  c.Easting = MakeDistance(unit, e);
  c.Northing = MakeDistance(unit, n);
  c.System = system;
  c.ZoneIndex = index;
  return c;
}

// Row 1 and the count are the ends of each table, so both are read, and rows 0 and count+1 must
// give null.
TEST(StatePlaneZones, TablesHoldTheirRowsInOrderWithUniqueCodes) {
  EXPECT_STREQ(Spc27Zone(1)->name, "Alabama East             -0101");
  EXPECT_STREQ(Spc27Zone(1)->abbrev, "ALE");
  EXPECT_STREQ(Spc27Zone(kSpc27ZoneCount)->abbrev, "SX");
  EXPECT_STREQ(Spc83Zone(1)->name, "Alabama East            -0101");
  EXPECT_STREQ(Spc83Zone(SPC83ZoneFromText("NE"))->name, "Nebraska North          -2600");
  EXPECT_STREQ(Spc83Zone(kSpc83ZoneCount - 2)->abbrev, "PRVI");
  EXPECT_STREQ(Spc83Zone(kSpc83ZoneCount - 1)->abbrev, "AS");
  EXPECT_STREQ(Spc83Zone(kSpc83ZoneCount)->abbrev, "GU");
  EXPECT_EQ(Spc27Zone(0), nullptr);
  EXPECT_EQ(Spc27Zone(kSpc27ZoneCount + 1), nullptr);
  EXPECT_EQ(Spc83Zone(kSpc83ZoneCount + 1), nullptr);

  // Michigan 2111..2113 and Minnesota 2201..2203 must stay apart.
  std::set<int32_t> codes27, codes83;
  // insert().second is false on a repeat, so any 1927 code shared by two rows fails here with its
  // row number.
  for (int r = 1; r <= kSpc27ZoneCount; ++r) EXPECT_TRUE(codes27.insert(Spc27Zone(r)->code).second) << r;
  int empty = 0;
  for (int r = 1; r <= kSpc83ZoneCount; ++r) {
    const SpcZone& z = *Spc83Zone(r);
    // A code of 0 marks an empty 1983 slot with no projection and an empty abbreviation; it is
    // counted and skipped before the uniqueness check, because every such slot shares code 0.
    if (z.code == 0) {
      ++empty;
      EXPECT_EQ(z.projection, SpcProjection::None);
      EXPECT_STREQ(z.abbrev, "");
      continue;
    }
    EXPECT_TRUE(codes83.insert(z.code).second) << r;
    EXPECT_EQ(std::string(z.name).size(), 29u) << z.abbrev;  // name padded to 24, "-", code
  }
  EXPECT_EQ(empty, 8);  // old Michigan 3, Montana 2, Nebraska 1, and two after New York
}

TEST(StatePlaneZones, AlabamaEast1983HasItsPublishedConstants) {
  const SpcZone& z = *Spc83Zone(SPC83ZoneFromText("ALE"));
  EXPECT_EQ(z.projection, SpcProjection::TransverseMercator);
  EXPECT_NEAR(static_cast<double>(z.c.lon0), -(85 + 50.0 / 60), 1e-12);
  EXPECT_NEAR(static_cast<double>(z.c.lat0), 30.5, 1e-12);
  // k0 is 1 - 1/25000 = 0.99996, and the 1e-15 tolerance requires the stored value to match it to
  // nearly full double precision.
  EXPECT_NEAR(static_cast<double>(z.c.k0), 1 - 1.0 / 25000, 1e-15);
  EXPECT_EQ(z.c.falseEasting, 200000);
  EXPECT_EQ(z.c.falseNorthing, 0);
  EXPECT_EQ(z.c.a, 6378137);
}

TEST(StatePlaneZones, RecognisedFromText) {
  const int ale = 1;
  const int mic2 = SPC27ZoneFromText("MIC2");
  ASSERT_GT(mic2, 0);
  // The cases show the two lookups differ: 1927 matches exactly, so "ale" and " ALE" give -1,
  // while 1983 trims surrounding blanks and ignores case, so "  ale \t" gives row 1.
  struct Case {
    uint8_t system;
    const char* text;
    int row;  // -1: none; 0: any row whose abbreviation is the trimmed text
  } cases[] = {
      {kSpcs27, "ALE", ale},      {kSpcs27, "ale", -1}, {kSpcs27, " ALE", -1}, {kSpcs27, "", -1},
      {kSpcs27, "CA7", 0},        {kSpcs27, "MIE", 0},  {kSpcs27, "MAM", -1},  {kSpcs83, "ALE", ale},
      {kSpcs83, "  ale \t", ale}, {kSpcs83, "MIE", -1}, {kSpcs83, "MIC2", -1}, {kSpcs83, "CA7", -1},
      {kSpcs83, "MA", -1},        {kSpcs83, "mam", 0},  {kSpcs83, "", -1},     {kSpcs83, "   ", -1},
      {kSpcs83, "SCN", -1},       {kSpcs83, "sc", 0},   {kSpcs83, "GU", 0},
  };
  // For a fixed row the result is compared directly; for row 0 the expected abbreviation is
  // derived by dropping spaces and upper-casing, so "mam" must land on a row whose abbreviation is
  // "MAM".
  for (const auto& c : cases) {
    const int row = c.system == kSpcs27 ? SPC27ZoneFromText(c.text) : SPC83ZoneFromText(c.text);
    if (c.row != 0) {
      EXPECT_EQ(row, c.row) << int(c.system) << " '" << c.text << "'";
      continue;
    }
    ASSERT_GT(row, 0) << c.text;
    std::string want;
    for (char ch : std::string(c.text))
      if (ch != ' ') want += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(c.system == kSpcs27 ? SPC27ZoneAbbrev(row) : SPC83ZoneAbbrev(row), want);
  }
  EXPECT_EQ(SPC27ZoneAbbrev(mic2), "MIC2");
  // Codes 2111 and 2201 reach different 1927 rows, MIN and MNN, which is the separation the
  // earlier uniqueness loop protects.
  EXPECT_EQ(SPC27ZoneAbbrev(SpcZoneFromCode(kSpcs27, 2111)), "MIN");
  EXPECT_EQ(SPC27ZoneAbbrev(SpcZoneFromCode(kSpcs27, 2201)), "MNN");
  EXPECT_EQ(SPC83ZoneAbbrev(SpcZoneFromCode(kSpcs83, 2500)), "MT");
  // 2101 has no 1983 row, and a system value of 2 matches neither table.
  EXPECT_EQ(SpcZoneFromCode(kSpcs83, 2101), -1);
  EXPECT_EQ(SpcZoneFromCode(kSpcs83, 0), -1);  // the empty slots
  EXPECT_EQ(SpcZoneFromCode(2, 101), -1);
  EXPECT_EQ(SPC27ZoneAbbrev(0), "");
  EXPECT_EQ(SPC27ZoneAbbrev(kSpc27ZoneCount + 1), "");
  EXPECT_EQ(SPC83ZoneAbbrev(-3), "");
}

// Each listed zone must report its own unit, and an empty slot, row 0 and row count+1 must all
// report kFeet.
TEST(StatePlaneZones, UnitOfEach1983Slot) {
  struct Case {
    const char* abbrev;
    DistanceUnit unit;
  } cases[] = {{"ALE", kSurveyFeet}, {"AZE", kFeet},      {"AZW", kFeet},       {"MIN", kFeet},
               {"MT", kFeet},        {"NDS", kFeet},      {"ORN", kFeet},       {"SC", kFeet},
               {"UTS", kFeet},       {"NE", kSurveyFeet}, {"TXC", kSurveyFeet}, {"GU", kSurveyFeet}};
  for (const auto& c : cases) EXPECT_EQ(SPC83ZoneUnit(SPC83ZoneFromText(c.abbrev)), c.unit) << c.abbrev;
  const int emptySlot = SPC83ZoneFromText("MAI") + 1;  // where Michigan East was
  EXPECT_EQ(SPC83ZoneAbbrev(emptySlot), "");
  EXPECT_EQ(SPC83ZoneUnit(emptySlot), kFeet);
  EXPECT_EQ(SPC83ZoneUnit(0), kFeet);
  EXPECT_EQ(SPC83ZoneUnit(kSpc83ZoneCount + 1), kFeet);
}

// Each case starts from a LatLon of 7, 7, WGS84 so the test can see what SPCToLatLon wrote: a
// not-found result must zero X and Y, and a conversion must set the datum from the system.
TEST(StatePlaneConversion, ResultCodes) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Case {
    const char* name;
    SpcCoord spc;
    SpcResult result;
  } cases[] = {
      {"1927 by abbreviation", Coord(kSpcs27, "ALE", 500000, 100000, kSurveyFeet), SpcResult::Converted},
      {"1927 compares exactly", Coord(kSpcs27, "ale", 500000, 100000, kSurveyFeet), SpcResult::Zone27NotFound},
      {"1927 row wins over the name", Coord(kSpcs27, "nonsense", 500000, 100000, kSurveyFeet, 1), SpcResult::Converted},
      {"1927 row outside the table goes by name", Coord(kSpcs27, "ALE", 500000, 100000, kSurveyFeet, 135),
       SpcResult::Converted},
      {"1983 upper-cases and trims", Coord(kSpcs83, " ale ", 200000, 30000, kMeters), SpcResult::Converted},
      {"1983 has no old Michigan zones", Coord(kSpcs83, "MIE", 200000, 30000, kMeters), SpcResult::Zone83NotFound},
      {"1983 empty slot by row", Coord(kSpcs83, "", 200000, 30000, kMeters, SPC83ZoneFromText("MAI") + 1),
       SpcResult::Failed83},
      {"1983 American Samoa has no definition", Coord(kSpcs83, "AS", 200000, 30000, kMeters), SpcResult::Failed83},
      {"unknown zone", Coord(kSpcs83, "XX", 200000, 30000, kMeters), SpcResult::Zone83NotFound},
      {"system 2", Coord(2, "ALE", 500000, 100000, kSurveyFeet), SpcResult::BadSystem},
      {"1927 NaN", Coord(kSpcs27, "ALE", nan, 100000, kSurveyFeet), SpcResult::Failed27},
      {"1983 NaN", Coord(kSpcs83, "ALE", 200000, nan, kMeters), SpcResult::Failed83},
      {"1927 unit outside the table", Coord(kSpcs27, "ALE", 1, 1, static_cast<DistanceUnit>(77)), SpcResult::Failed27},
      {"1927 far outside the projection", Coord(kSpcs27, "ALE", 1e12, 1e12, kSurveyFeet), SpcResult::Failed27},
  };
  for (const auto& c : cases) {
    LatLon ll{7, 7, kWGS84};
    EXPECT_EQ(SPCToLatLon(c.spc, ll), c.result) << c.name;
    if (c.result == SpcResult::Zone27NotFound || c.result == SpcResult::Zone83NotFound) {
      EXPECT_EQ(ll.X, 0) << c.name;
      EXPECT_EQ(ll.Y, 0) << c.name;
    }
    if (c.result == SpcResult::Converted) {
      EXPECT_EQ(ll.Datum, c.spc.System == kSpcs27 ? kNAD27 : kNAD83) << c.name;
    }
  }
}

// The origin of each zone's false easting and northing maps back to the origin, east
// longitudes positive.
TEST(StatePlaneConversion, FalseOriginGivesTheOrigin) {
  struct Case {
    uint8_t system;
    const char* abbrev;
    long double e, n;  // in the definition's unit
    DistanceUnit unit;
    double lat, lon;
  } cases[] = {
      {kSpcs27, "ALE", 500000, 0, kSurveyFeet, 30.5, -(85 + 50.0 / 60)},
      {kSpcs27, "TXC", 2000000, 0, kSurveyFeet, 29 + 40.0 / 60, -100.3333333333333},
      {kSpcs27, "GU", 50000, 50000, kMeters, 13.472466352777778, 144.74875070555556},
      {kSpcs83, "ALE", 200000, 0, kMeters, 30.5, -(85 + 50.0 / 60)},
      {kSpcs83, "CA3", 2000000, 500000, kMeters, 36.5, -120.5},
      {kSpcs83, "AK1", 5000000, -5000000, kMeters, 57, -(133 + 40.0 / 60)},  // not the centre: a check of range
  };
  // The 1e-9 degree tolerance is about 0.1 mm of latitude; AK1 is only required to convert.
  for (const auto& c : cases) {
    LatLon ll;
    ASSERT_EQ(SPCToLatLon(Coord(c.system, c.abbrev, c.e, c.n, c.unit), ll), SpcResult::Converted) << c.abbrev;
    if (std::string(c.abbrev) == "AK1") continue;  // its origin is off the grid's axes
    EXPECT_NEAR(static_cast<double>(ll.Y), c.lat, 1e-9) << c.abbrev;
    EXPECT_NEAR(static_cast<double>(ll.X), c.lon, 1e-9) << c.abbrev;
  }
}

// 1927 values in metres are turned into survey feet (1 m = 3937/1200 ft), not
// international feet.
TEST(StatePlaneConversion, MetresFor1927AreSurveyFeet) {
  // The same point is given three ways: survey feet, the equal metres (600000 ft × 1200 / 3937 ≈
  // 182880.37 m) and international feet.
  LatLon inFeet, inMetres, inIntlFeet;
  ASSERT_EQ(SPCToLatLon(Coord(kSpcs27, "ALE", 600000, 300000, kSurveyFeet), inFeet), SpcResult::Converted);
  ASSERT_EQ(SPCToLatLon(Coord(kSpcs27, "ALE", 600000 * 1200.0L / 3937, 300000 * 1200.0L / 3937, kMeters), inMetres),
            SpcResult::Converted);
  ASSERT_EQ(SPCToLatLon(Coord(kSpcs27, "ALE", 600000, 300000, kFeet), inIntlFeet), SpcResult::Converted);
  // Metres must agree with survey feet to 1e-11 degree, about a micrometre on the ground.
  EXPECT_NEAR(static_cast<double>(inMetres.Y), static_cast<double>(inFeet.Y), 1e-11);
  EXPECT_NEAR(static_cast<double>(inMetres.X), static_cast<double>(inFeet.X), 1e-11);
  // International feet are 2 ppm longer: 0.6 ft at 300 000 ft, 1.6e-6 degree.
  EXPECT_GT(std::fabs(static_cast<double>(inIntlFeet.Y - inFeet.Y)), 1e-6);
}

}  // namespace
