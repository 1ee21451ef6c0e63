/*
 * Tests the distance units: each unit's name, abbreviation, metre factor and default decimals,
 * conversion between Distance values, the per-unit converters and their errors, grouped text
 * output, and reading units and numbers out of text. Converting one mile into every unit
 * cross-checks the factors against each other.
 */
#include "geodesy/distance.h"

#include <gtest/gtest.h>

namespace {

using namespace geodesy;

// An unknown unit such as 42 falls back to metres in every lookup. DefaultDecimals returns a
// request such as 5 unchanged, while -1 asks for the unit's own default.
TEST(DistanceUnits, NamesAbbreviationsFactors) {
  struct Case {
    int units;
    const char *name, *abbrev;
    long double metres;
    int decimals;
  } cases[] = {
      {kFeet, "Feet", "Ft", 0.3048L, 1},
      {kYards, "Yards", "Yd", 0.9144L, 2},
      {kMeters, "Meters", "M", 1, 2},
      {kMiles, "Miles", "Mi", 1609.344L, 4},
      {kSurveyFeet, "SFeet", "SFt", 1200.0L / 3937, 1},
      {kRods, "Rods", "Rd", 5.0292L, 2},
      {kChains, "Chains", "Ch", 20.1168L, 3},
      {kLinks, "Links", "Lk", 0.201168L, 1},
      {kVaras, "Varas", "Vara", 0.84666666666666666667L, 2},
      {42, "Meters", "M", 1, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DistUnitName(c.units), c.name);
    EXPECT_EQ(DistUnitAbbrev(c.units), c.abbrev);
    // A ratio check rather than equality, since a factor such as the survey foot's 1200/3937 is
    // computed.
    EXPECT_NEAR(static_cast<double>(MetresPerUnit(c.units) / c.metres), 1, 1e-15) << c.name;
    EXPECT_EQ(DefaultDecimals(c.units, -1), c.decimals);
    EXPECT_EQ(DefaultDecimals(c.units, 5), 5);
  }
}

TEST(DistanceUnits, OneMileInEveryUnit) {
  const Distance mile = MakeDistance(kMiles, 1);
  struct Case {
    int units;
    double value;
  } cases[] = {{kFeet, 5280},  {kYards, 1760},      {kRods, 320}, {kChains, 80},
               {kLinks, 8000}, {kMeters, 1609.344}, {kMiles, 1},  {kVaras, 1609.344 / (2.54 / 3)}};
  for (const auto& c : cases) {
    const Distance d = ConvertDistance(mile, c.units);
    EXPECT_EQ(d.Units, c.units);
    EXPECT_NEAR(static_cast<double>(d.Value), c.value, 1e-9) << DistUnitName(c.units);
  }
}

TEST(DistanceUnits, SurveyFeetAndYards) {
  // A survey foot is slightly longer than an international foot, so 100 ft is 99.9998 survey feet.
  // Converting to the unit already held returns the value unchanged.
  const Distance sf = DistToSFeet(MakeDistance(kFeet, 100));
  EXPECT_LT(sf.Value, 100);
  EXPECT_NEAR(static_cast<double>(sf.Value), 100 * 0.999998, 1e-9);
  EXPECT_NEAR(static_cast<double>(DistToMeters(MakeDistance(kYards, 10)).Value), 9.144, 1e-12);
  const Distance same = MakeDistance(kRods, 3.3L);
  EXPECT_EQ(DistToRods(same).Value, 3.3L);  // copied unchanged
}

// Converters name themselves in the DistanceError message when the source unit is unknown;
// DistToMeters does not throw.
TEST(DistanceUnits, BadSourceUnitNamesTheConverter) {
  const Distance bad{5, static_cast<DistanceUnit>(99)};
  try {
    DistToChains(bad);
    FAIL();
  } catch (const DistanceError& e) {
    EXPECT_STREQ(e.what(), "Bad distance type in DistToChains");
  }
  EXPECT_THROW(DistToFeet(bad), DistanceError);
  EXPECT_NO_THROW(DistToMeters(bad));
}

// Digits after the point are grouped in threes with commas as well, as in "1.000,0". MetresText
// writes varas as metres, and zero gets a leading blank.
TEST(DistanceText, GroupedWithNames) {
  const Distance d = MakeDistance(kMeters, 1609.344L);
  EXPECT_EQ(DistText(d, kFeet, -1), "5,280.0");
  EXPECT_EQ(DistUnitText(d, kMiles, -1, true), "1.000,0 Mi");
  EXPECT_EQ(DistanceText(d, kChains), "80.000 Chains");
  EXPECT_EQ(MetresText(kFeet, 1), "3.28 Feet");
  EXPECT_EQ(MetresText(kMeters, 12345.6789L), "12,345.679 Meters");
  EXPECT_EQ(MetresText(kVaras, 1), "1.000 Meters");
  EXPECT_EQ(MetresText(kRods, 0), " 0.0 Rods");
  EXPECT_EQ(MetresText(kMiles, 1609.344L), "1.000,00 Miles");
}

// UnitFromText finds a unit word after the number, in any case; KN reads as metres and IFT as
// feet. No word, or an unknown one, returns false and leaves the unit alone. UnitFromPrefix needs
// the unit at the start after blanks, so "5 FEET" fails.
TEST(DistanceReaders, UnitsFromText) {
  struct Case {
    const char* text;
    bool found;
    DistanceUnit units;
  } cases[] = {
      {"5 SFEET", true, kSurveyFeet}, {"5 FEET", true, kFeet}, {"5 METERS", true, kMeters}, {"5 KN", true, kMeters},
      {"2 miles", true, kMiles},      {"3 rods", true, kRods}, {"4 CH", true, kChains},     {"9 lk", true, kLinks},
      {"7 varas", true, kVaras},      {"5 IFT", true, kFeet},  {"5 yd", true, kYards},      {"5", false, kLinks},
      {"5 furlongs", false, kLinks},
  };
  for (const auto& c : cases) {
    DistanceUnit u = kLinks;
    EXPECT_EQ(UnitFromText(c.text, u), c.found) << c.text;
    EXPECT_EQ(u, c.units) << c.text;
  }
  DistanceUnit u = kLinks;
  EXPECT_TRUE(UnitFromPrefix("  feet", u));
  EXPECT_EQ(u, kFeet);
  EXPECT_TRUE(UnitFromPrefix("SFT", u));
  EXPECT_EQ(u, kSurveyFeet);
  EXPECT_FALSE(UnitFromPrefix("5 FEET", u));
}

// ParseDistance keeps the default for empty text, reads a bare unit word as one of that unit (5280
// ft becomes 1 mile), and drops thousands commas. ParseDistanceToMetres and ParseLengthToMetres
// fall back to their third argument in the default unit when the text has no number: 10 ft is
// 3.048 m and 2 rods is 10.0584 m. ReadLeadingNumber accepts exponent notation.
TEST(DistanceReaders, JoinAndParse) {
  EXPECT_EQ(JoinUnitSuffixes("100 FT"), "100FT");
  EXPECT_EQ(JoinUnitSuffixes("X=100 ft Y=3 mi"), "X=100ft Y=3mi");
  const Distance def = MakeDistance(kFeet, 5280);
  EXPECT_EQ(ParseDistance("", def).Value, 5280);
  EXPECT_EQ(ParseDistance("", def).Units, kFeet);
  const Distance miles = ParseDistance("MILES", def);
  EXPECT_EQ(miles.Units, kMiles);
  EXPECT_NEAR(static_cast<double>(miles.Value), 1, 1e-12);
  const Distance d = ParseDistance("1,234.5 yd", def);
  EXPECT_EQ(d.Units, kYards);
  EXPECT_EQ(d.Value, 1234.5L);
  Distance out;
  std::string shown;
  ParseAndFormatDistance("250 meters", def, out, shown);
  EXPECT_EQ(shown, "250.00 Meters");
  EXPECT_NEAR(static_cast<double>(ParseDistanceToMetres("2 CH", kFeet, 1)), 40.2336, 1e-9);
  EXPECT_NEAR(static_cast<double>(ParseDistanceToMetres("abc", kFeet, 10)), 3.048, 1e-9);
  EXPECT_NEAR(static_cast<double>(ParseLengthToMetres("3 km", kFeet, 0)), 3, 1e-12);
  EXPECT_NEAR(static_cast<double>(ParseLengthToMetres("10", kYards, 0)), 9.144, 1e-12);
  EXPECT_NEAR(static_cast<double>(ParseLengthToMetres("x", kRods, 2)), 10.0584, 1e-12);
  EXPECT_NEAR(static_cast<double>(ReadLeadingNumber("1E3 FT", 0)), 1000, 1e-12);
}

}  // namespace
