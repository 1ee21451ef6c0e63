#include "geodesy/mgrs.h"

#include <gtest/gtest.h>

#include <string_view>

#include "geodesy/utm.h"

namespace {

using namespace geodesy;

TEST(Mgrs, BandLetters) {
  struct Case {
    long double lat;
    const char* band;
  } cases[] = {{-80.5L, ""},  {-80, "C"}, {-72.01L, "C"}, {-72, "D"}, {-0.0001L, "M"}, {0, "N"},
               {40.77L, "T"}, {64, "W"},  {71.99L, "W"},  {72, "X"},  {84, "X"},       {84.0001L, ""}};
  for (const auto& c : cases) EXPECT_EQ(BandLetter(c.lat), c.band) << static_cast<double>(c.lat);
}

TEST(Mgrs, ClarkeRowLetteringAtTheEquator) {
  // Odd zones put row L at northing 0..100 km, even zones R (the Clarke shift of ten).
  EXPECT_EQ(SquareLetters(MakeUTM(11, 550000, 50000)).substr(1), "L");
  EXPECT_EQ(SquareLetters(MakeUTM(12, 550000, 50000)).substr(1), "R");
  // Column sets: zone 1 starts at A, zone 2 at J, zone 3 at S; easting 100..200 km is
  // the first column of the set.
  EXPECT_EQ(SquareLetters(MakeUTM(1, 150000, 0))[0], 'A');
  EXPECT_EQ(SquareLetters(MakeUTM(2, 150000, 0))[0], 'J');
  EXPECT_EQ(SquareLetters(MakeUTM(3, 150000, 0))[0], 'S');
  EXPECT_EQ(SquareLetters(MakeUTM(3, 850000, 0))[0], 'Z');
  EXPECT_EQ(SquareLetters(MakeUTM(3, 950000, 0))[0], '?');  // beyond the alphabet
  EXPECT_EQ(SquareLetters(MakeUTM(1, 500000, -2500000))[1], '?');
}

TEST(Mgrs, DigitsAtEachPrecision) {
  struct Case {
    int precision;
    long double metres;
    const char* digits;
  } cases[] = {
      {0, 4512345.6L, "12"},
      {1, 4512345.6L, "123"},
      {2, 4512345.6L, "1234"},
      {3, 4512345.6L, "12345"},
      {3, 500000, "00000"},
      {0, 500000, "00"},
      {3, 402.2L, "00402"},
      // The 1 mm nudge turns 99.9995 into 100.0005, still one metre unit up.
      {3, 499.9995L, "00500"},
      // Just below a 100 km line: never "100000", the square is the one below.
      {3, 499999.9995L, "99999"},
      {0, 499999.9999L, "99"},
      {1, 4599999.9999L, "999"},
  };
  for (const auto& c : cases) EXPECT_EQ(MGRSDigits(c.precision, c.metres), c.digits) << static_cast<double>(c.metres);
}

TEST(Mgrs, SaltLakeReference) {
  const LatLon ll = MakeLatLon(40 + 46.0L / 60, -(111 + 57.0L / 60));
  UtmCoord utm;
  ASSERT_TRUE(TryLatLonToUTM(ll, kNAD27, -1, utm));
  const std::string m1 = MGRSText(ll, utm, 3);
  const std::string km = MGRSText(ll, utm, 0);
  ASSERT_EQ(m1.size(), std::string("12T VL 12345 12345").size());
  EXPECT_EQ(m1.substr(0, 4), "12T ");
  EXPECT_EQ(m1.substr(4, 2), SquareLetters(utm));
  EXPECT_EQ(km, m1.substr(0, 7) + m1.substr(7, 2) + " " + m1.substr(13, 2));
}

TEST(Mgrs, NoBandLetterAboveEightyFour) {
  const LatLon ll = MakeLatLon(84.5L, 10);
  UtmCoord utm;
  ASSERT_TRUE(TryLatLonToUTM(ll, kNAD27, -1, utm));
  EXPECT_EQ(MGRSText(ll, utm, 0).substr(0, 3), "32 ");
}

TEST(Mgrs, PointOnA100KmLineBelongsToTheSquareEastOfIt) {
  const UtmCoord on = MakeUTM(12, 500000, 4500000);
  const UtmCoord west = MakeUTM(12, 499999.5L, 4500000);
  EXPECT_NE(SquareLetters(on)[0], SquareLetters(west)[0]);
  EXPECT_EQ(MGRSText(MakeLatLon(40.6L, -111), on, 3).substr(7), "00000 00000");
}

// Square centres as GeoConvert -u gives them for the same references in the WGS 84
// lettering (row letters ten places back).
TEST(Mgrs, ReadsTheCentreOfTheSquare) {
  struct Case {
    const char* text;
    int zone;
    double easting, northing;
  } const cases[] = {
      {"12T VA 19819 13077", 12, 419819.5, 4513077.5},
      {"12TVA1981913077", 12, 419819.5, 4513077.5},
      {"12t va 19 13", 12, 419500, 4513500},
      {"40K CR 7 3", 40, 375000, 8035000},  // southern, 10 km: the cycle nearest the equator is wrong
      {"19H DL 4 1", 19, 445000, 6015000},
      {"19H CN 42082 92180", 19, 342082.5, 6292180.5},
      {"12N VR 44361 00000", 12, 444361.5, 0.5},        // on the equator
      {"12M VQ 44361 99998", 12, 444361.5, 9999998.5},  // just south of it
      {"5W NK 86670 79408", 5, 586670.5, 7979408.5},    // the same square either side of 72 N
      {"5X NK 86207 90565", 5, 586207.5, 7990565.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UtmCoord utm;
    LatLon ll;
    std::string problem;
    ASSERT_EQ(ReadMGRS(c.text, utm, ll, problem), MGRSReading::Read) << problem;
    EXPECT_EQ(utm.Zone, c.zone);
    EXPECT_NEAR(static_cast<double>(utm.Easting), c.easting, 1e-6);
    EXPECT_NEAR(static_cast<double>(utm.Northing), c.northing, 1e-6);
    // Bands C..M lie south of the equator.
    EXPECT_EQ(ll.Y < 0, std::string_view("CDEFGHJKLM").find(c.text[c.zone < 10 ? 1 : 2]) != std::string_view::npos);
  }
}

TEST(Mgrs, TextsWithoutTheShapeOfAReference) {
  for (const char* text : {"", "12T VA", "12TV 1913", "123T VA 19 13", "T VA 19 13", "12T VA 19 13 5", "12T VA 19 13X",
                           "N 40 W 111", "12T VA 19.5 13", "@ X=5"}) {
    UtmCoord utm;
    LatLon ll;
    std::string problem;
    EXPECT_EQ(ReadMGRS(text, utm, ll, problem), MGRSReading::NotAReference) << text;
  }
}

}  // namespace
