/*
 * Tests how coordinates become text. FormatGrouped rounds, puts thousands separators on both sides
 * of the point, and pads to a minimum width. The single-value helpers build
 * degrees-minutes-seconds, degrees-decimal-minutes and decimal degrees on top of it, with plain
 * and decorated forms. The pair and UTM formatters use DisplaySettings to choose the direction
 * letters, signs and order. FormatCoordinate dispatches on a style index, and CoorFormatName names
 * each index.
 */
#include "geodesy/coordformat.h"

#include <gtest/gtest.h>

#include "geodesy/numberformat.h"
#include "geodesy/utm.h"

namespace {

using namespace geodesy;

// 0xB0 is the degree sign in code page 1252.
const std::string kDeg = "\xB0";

TEST(FormatGrouped, GroupsBothSidesOfThePoint) {
  struct Case {
    int decimals, minLength;
    long double x;
    std::string text;
  } cases[] = {
      {7, 2, 40.7666666666L, "40.766,666,7"},
      {5, 3, 46.0L, "46.000,00"},
      {2, 2, 4512345.678L, "4,512,345.68"},
      {2, 0, -1234567.0L, "-1,234,567.00"},
      {0, 0, 999.5L, "1,000"},
      {0, 6, 7.0L, "     7"},
      {1, 6, 2.47L, "   2.5"},
      {3, 0, 0.0004L, "0.000"},
      {2, 0, -0.001L, "0.00"},  // no minus on a value that rounds to zero
      {3, 0, 123.0L, "123.000"},
      {4, 0, 0.12345L, "0.123,5"},
      {0, 0, 100.0L, "100"},
  };
  // The leading 10 is passed the same in every case.
  for (const auto& c : cases) EXPECT_EQ(FormatGrouped(10, c.decimals, c.minLength, c.x), c.text);
}

TEST(SingleValues, DegreesMinutesSecondsRoundBeforeSplitting) {
  struct Case {
    long double x;
    const char* plain;
  } cases[] = {
      {40 + 46.0L / 60, "40 46 0.000"},  // not 40 45 60.000
      {40.5L, "40 30 0.000"},           {111.9999999999L, "112 0 0.000"},
      {-111.95L, "-111 57 0.000"},      {-0.5L, "-0 30 0.000"},  // the minus survives zero whole degrees
      {0.0001L, "0 0 0.360"},           {58 + 18.0L / 60 + 8.472L / 3600, "58 18 8.472"},
      {-0.0000000001L, "0 0 0.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(DMSText(false, c.x), c.plain) << static_cast<double>(c.x);
  EXPECT_EQ(DMSText(true, 40 + 46.0L / 60), "40" + kDeg + " 46' 0.000\"");
}

TEST(SingleValues, DegreesDecimalMinutes) {
  struct Case {
    long double x;
    const char* plain;
    std::string pretty;
  } cases[] = {
      {40 + 46.0L / 60, "40 46.00000", "40" + kDeg + " 46.000,00'"},
      {39.99999999999L, "40 0.00000", "40" + kDeg + " 0.000,00'"},
      {-0.25L, "-0 15.00000", "-0" + kDeg + " 15.000,00'"},
      {32.377593L, "32 22.65558", "32" + kDeg + " 22.655,58'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DMmText(false, c.x), c.plain);
    EXPECT_EQ(DMmText(true, c.x), c.pretty);
  }
}

TEST(SingleValues, DecimalDegreesAndGridLabels) {
  EXPECT_EQ(DecDegText(false, -111.95L), "-111.950000");
  EXPECT_EQ(DecDegText(true, 40.5L), "40.500,000,0" + kDeg);
  EXPECT_EQ(DegMinText(40.5L), "40" + kDeg + " 30'");
  // DegMinText rounds to whole minutes, so 40.9999 carries up to 41° 0'.
  EXPECT_EQ(DegMinText(40.9999L), "41" + kDeg + " 0'");
  EXPECT_EQ(LatLetter(0), "N");
  // Zero counts as north. Any negative value counts as south.
  EXPECT_EQ(LatLetter(-0.1L), "S");
  EXPECT_EQ(LonLetter(-111), "W");
  EXPECT_EQ(LonLetter(3), "E");
}

TEST(Pairs, DisplaySettingsChooseLettersSignsAndOrder) {
  const LatLon ll = MakeLatLon(40 + 46.0L / 60, -(111 + 57.0L / 60));
  struct Case {
    DisplaySettings s;
    int format;
    bool pretty;
    std::string text;
  } cases[] = {
      {{}, kFormatDMS, true, "N 40" + kDeg + " 46' 0.000\", W 111" + kDeg + " 57' 0.000\""},
      {{}, kFormatDMS, false, "N 40 46 0.000 W 111 57 0.000"},
      {{true, true, true}, kFormatDMS, false, "40 46 0.000 N 111 57 0.000 W"},
      {{false, false, true}, kFormatDd, false, "40.766667 -111.950000"},
      {{false, false, false}, kFormatDd, false, "-111.950000 40.766667"},
      {{true, false, false}, kFormatDMm, true, "W 111" + kDeg + " 57.000,00', N 40" + kDeg + " 46.000,00'"},
  };
  for (const auto& c : cases) EXPECT_EQ(PairText(c.format, ll, c.pretty, c.s), c.text);
}

TEST(Pairs, UtmText) {
  const UtmCoord utm = MakeUTM(12, 420512.346L, 4513210.5L);
  struct Case {
    DisplaySettings s;
    bool pretty;
    std::string text;
  } cases[] = {
      {{}, true, "420,512.35M E, 4,513,210.50M N, Z 12"},
      {{}, false, "420512.35M E 4513210.50M N Z 12"},
      {{false, false, true}, false, "420512.35M  4513210.50M  Z 12"},
      {{false, false, true}, true, "420,512.35M , 4,513,210.50M , Z 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatUTM(utm, c.pretty, c.s), c.text);
  // Negative easting and northing print as magnitudes, with W and S in place of E and N.
  EXPECT_EQ(FormatUTM(MakeUTM(12, -5, -7), false, DisplaySettings{}), "5.00M W 7.00M S Z 12");
}

TEST(FormatCoordinate, EveryStyle) {
  const LatLon ll = MakeLatLon(40 + 46.0L / 60, -(111 + 57.0L / 60));
  const DisplaySettings s;
  // Every style index from 0 up to the count gives nonempty text.
  for (int f = 0; f < kCoordinateFormatCount; ++f) EXPECT_FALSE(FormatCoordinate(f, ll, true, s).empty()) << f;
  EXPECT_EQ(FormatCoordinate(kFormatDd, ll, false, s), "N 40.766667 W 111.950000");
  EXPECT_EQ(FormatCoordinate(kFormatUTM, ll, false, s).substr(0, 1), "4");
  // Only the length is compared, so the exact grid digits do not matter to this check.
  EXPECT_EQ(FormatCoordinate(kFormatMGRS1km, ll, false, s).size(), std::string("12T VL 12 34").size());
  EXPECT_EQ(FormatCoordinate(kFormatMGRS1m, ll, false, s).substr(0, 4), "12T ");
  // Indexes outside the styles give empty text instead of failing.
  EXPECT_EQ(FormatCoordinate(8, ll, true, s), "");
  EXPECT_EQ(FormatCoordinate(-1, ll, true, s), "");
}

TEST(FormatCoordinate, NamesOfTheStyles) {
  const char* names[] = {"D M S", "D M.m", "D.d", "UTM", "MGRS 1km", "MGRS 100m", "MGRS 10m", "MGRS 1m"};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(CoorFormatName(f), names[f]);
  EXPECT_EQ(CoorFormatName(8), "???");
  EXPECT_EQ(CoorFormatName(255), "???");
}

}  // namespace
