#include "geodesy/distance.h"

#include <gtest/gtest.h>

namespace {

using namespace geodesy;

TEST(DistanceUnits, NamesAbbreviationsFactors) {
  struct Case {
    int units;
    const char *name, *abbrev;
    long double metres;
    int decimals;
  } cases[] = {
      {duFeet, "Feet", "Ft", 0.3048L, 1},       {duYards, "Yards", "Yd", 0.9144L, 2},
      {duMeters, "Meters", "M", 1, 2},          {duMiles, "Miles", "Mi", 1609.344L, 4},
      {duSFeet, "SFeet", "SFt", 1200.0L / 3937, 1}, {duRods, "Rods", "Rd", 5.0292L, 2},
      {duChains, "Chains", "Ch", 20.1168L, 3},  {duLinks, "Links", "Lk", 0.201168L, 1},
      {duVaras, "Varas", "Vara", 0.84666666666666666667L, 2}, {42, "Meters", "M", 1, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DistUnitName(c.units), c.name);
    EXPECT_EQ(DistUnitAbbrev(c.units), c.abbrev);
    EXPECT_NEAR(static_cast<double>(MetresPerUnit(c.units) / c.metres), 1, 1e-15) << c.name;
    EXPECT_EQ(DefaultDecimals(c.units, -1), c.decimals);
    EXPECT_EQ(DefaultDecimals(c.units, 5), 5);
  }
}

TEST(DistanceUnits, OneMileInEveryUnit) {
  const tDistance mile = MakeDistance(duMiles, 1);
  struct Case {
    int units;
    double value;
  } cases[] = {{duFeet, 5280}, {duYards, 1760}, {duRods, 320}, {duChains, 80}, {duLinks, 8000},
               {duMeters, 1609.344}, {duMiles, 1}, {duVaras, 1609.344 / (2.54 / 3)}};
  for (const auto& c : cases) {
    const tDistance d = ConvertDistance(mile, c.units);
    EXPECT_EQ(d.Units, c.units);
    EXPECT_NEAR(static_cast<double>(d.Value), c.value, 1e-9) << DistUnitName(c.units);
  }
}

TEST(DistanceUnits, SurveyFeetAndYards) {
  const tDistance sf = DistToSFeet(MakeDistance(duFeet, 100));
  EXPECT_LT(sf.Value, 100);
  EXPECT_NEAR(static_cast<double>(sf.Value), 100 * 0.999998, 1e-9);
  EXPECT_NEAR(static_cast<double>(DistToMeters(MakeDistance(duYards, 10)).Value), 9.144, 1e-12);
  const tDistance same = MakeDistance(duRods, 3.3L);
  EXPECT_EQ(DistToRods(same).Value, 3.3L);  // copied unchanged
}

TEST(DistanceUnits, BadSourceUnitNamesTheConverter) {
  const tDistance bad{5, static_cast<tDistUnits>(99)};
  try {
    DistToChains(bad);
    FAIL();
  } catch (const DistanceError& e) {
    EXPECT_STREQ(e.what(), "Bad distance type in DistToChains");
  }
  EXPECT_THROW(DistToFeet(bad), DistanceError);
  EXPECT_NO_THROW(DistToMeters(bad));
}

TEST(DistanceText, GroupedWithNames) {
  const tDistance d = MakeDistance(duMeters, 1609.344L);
  EXPECT_EQ(DistText(d, duFeet, -1), "5,280.0");
  EXPECT_EQ(DistUnitText(d, duMiles, -1, true), "1.000,0 Mi");
  EXPECT_EQ(DistanceText(d, duChains), "80.000 Chains");
  EXPECT_EQ(MetresText(duFeet, 1), "3.28 Feet");
  EXPECT_EQ(MetresText(duMeters, 12345.6789L), "12,345.679 Meters");
  EXPECT_EQ(MetresText(duVaras, 1), "1.000 Meters");
  EXPECT_EQ(MetresText(duRods, 0), " 0.0 Rods");
  EXPECT_EQ(MetresText(duMiles, 1609.344L), "1.000,00 Miles");
}

TEST(DistanceReaders, UnitsFromText) {
  struct Case {
    const char* text;
    bool found;
    tDistUnits units;
  } cases[] = {
      {"5 SFEET", true, duSFeet}, {"5 FEET", true, duFeet},   {"5 METERS", true, duMeters},
      {"5 KN", true, duMeters},   {"2 miles", true, duMiles}, {"3 rods", true, duRods},
      {"4 CH", true, duChains},   {"9 lk", true, duLinks},    {"7 varas", true, duVaras},
      {"5 IFT", true, duFeet},    {"5 yd", true, duYards},    {"5", false, duLinks},
      {"5 furlongs", false, duLinks},
  };
  for (const auto& c : cases) {
    tDistUnits u = duLinks;
    EXPECT_EQ(UnitFromText(c.text, u), c.found) << c.text;
    EXPECT_EQ(u, c.units) << c.text;
  }
  tDistUnits u = duLinks;
  EXPECT_TRUE(UnitFromPrefix("  feet", u));
  EXPECT_EQ(u, duFeet);
  EXPECT_TRUE(UnitFromPrefix("SFT", u));
  EXPECT_EQ(u, duSFeet);
  EXPECT_FALSE(UnitFromPrefix("5 FEET", u));
}

TEST(DistanceReaders, JoinAndParse) {
  EXPECT_EQ(JoinUnitSuffixes("100 FT"), "100FT");
  EXPECT_EQ(JoinUnitSuffixes("X=100 ft Y=3 mi"), "X=100ft Y=3mi");
  const tDistance def = MakeDistance(duFeet, 5280);
  EXPECT_EQ(ParseDistance("", def).Value, 5280);
  EXPECT_EQ(ParseDistance("", def).Units, duFeet);
  const tDistance miles = ParseDistance("MILES", def);
  EXPECT_EQ(miles.Units, duMiles);
  EXPECT_NEAR(static_cast<double>(miles.Value), 1, 1e-12);
  const tDistance d = ParseDistance("1,234.5 yd", def);
  EXPECT_EQ(d.Units, duYards);
  EXPECT_EQ(d.Value, 1234.5L);
  tDistance out;
  std::string shown;
  ParseAndFormatDistance("250 meters", def, out, shown);
  EXPECT_EQ(shown, "250.00 Meters");
  EXPECT_NEAR(static_cast<double>(ParseDistanceToMetres("2 CH", duFeet, 1)), 40.2336, 1e-9);
  EXPECT_NEAR(static_cast<double>(ParseDistanceToMetres("abc", duFeet, 10)), 3.048, 1e-9);
  EXPECT_NEAR(static_cast<double>(ParseLengthToMetres("3 km", duFeet, 0)), 3, 1e-12);
  EXPECT_NEAR(static_cast<double>(ParseLengthToMetres("10", duYards, 0)), 9.144, 1e-12);
  EXPECT_NEAR(static_cast<double>(ParseLengthToMetres("x", duRods, 2)), 10.0584, 1e-12);
  EXPECT_NEAR(static_cast<double>(ReadLeadingNumber("1E3 FT", 0)), 1000, 1e-12);
}

}  // namespace
