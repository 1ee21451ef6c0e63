/*
 * Pins down the exact text of single coordinate values and of coordinate pairs, and which
 * keyed-number inputs are accepted.
 */
#include "geodesy/gpscoordtext.h"

#include <gtest/gtest.h>

namespace {

using namespace geodesy;

const std::string kDeg = "\xB0";

TEST(GpsCoordText, SingleValues) {
  // With true, the expected text groups the decimals in threes with a comma and ends in kDeg. With
  // false, it has six plain decimals and no suffix.
  EXPECT_EQ(GpsDecDegText(true, 40.5L), "40.500,000" + kDeg);
  EXPECT_EQ(GpsDecDegText(false, -111.95L), "-111.950000");
  // Rounded to 1/6 000 000 degree first: never 60 minutes.
  EXPECT_EQ(GpsDMmText(false, 40.99999999999L), "41 0.00000");
  EXPECT_EQ(GpsDMmText(true, 40 + 46.0L / 60), "40" + kDeg + " 46.000,00'");
  // A value between 0 and -1 keeps its minus sign on a zero degree part: -0.5 gives -0 and 30
  // minutes.
  EXPECT_EQ(GpsDMmText(false, -0.5L), "-0 30.00000");
}

TEST(GpsCoordText, PairsEndWithTheDatumSuffix) {
  DisplaySettings s;
  // The datum name ends the pair only when the fourth argument is false. In the true case there is
  // no datum, and a comma separates the halves.
  EXPECT_EQ(GpsPairText(GpsCoordinateFormat::DecimalDegrees, MakeLatLon(40.5L, -111.25L, kWGS84), false, s),
            "N 40.500000 W 111.250000 WGS84");
  EXPECT_EQ(GpsPairText(GpsCoordinateFormat::DegreesMinutes, MakeLatLon(40.5L, -111.25L, kNAD27), true, s),
            "N 40" + kDeg + " 30.000,00', W 111" + kDeg + " 15.000,00'");
  // With both flags cleared, longitude comes first and signs take the place of the hemisphere
  // letters.
  s.LatFirst = false;
  s.HemisphereLetters = false;
  EXPECT_EQ(GpsPairText(GpsCoordinateFormat::DecimalDegrees, MakeLatLon(40.5L, -111.25L, kNAD83), false, s),
            "-111.250000 40.500000 NAD83");
}

TEST(GpsCoordText, KeyedNumberTakesNoUnits) {
  long double v = 0;
  EXPECT_TRUE(GpsKeyedNumber("B=45 D=100", "D=", v));
  EXPECT_EQ(v, 100);
  // A number with trailing characters is refused, and so is a key that does not occur.
  EXPECT_FALSE(GpsKeyedNumber("D=100FT", "D=", v));
  EXPECT_FALSE(GpsKeyedNumber("B=45", "D=", v));
}

}  // namespace
