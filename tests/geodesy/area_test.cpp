/*
 * Tests area text and signed triangle area. AreaToStr formats 10,000 square metres in each unit
 * index, with fixed-width padding. Index 6 is outside the known units and gives an error string.
 * TriangleArea returns a signed value whose sign follows the vertex order, so summing a fan of
 * triangles gives a polygon's area.
 */
#include "geodesy/area.h"

#include <gtest/gtest.h>

namespace {

using namespace geodesy;

TEST(Area, TenThousandSquareMetres) {
  struct Case {
    int units;
    std::string text;
  } cases[] = {
      {kAreaDisabled, ""},
      {kSquareFeet, "107,639 Feet\xB2"},
      {kAcres, "   2.5 Acres"},
      {kSquareMiles, " 0.004 Miles\xB2"},
      {kSquareMeters, "10,000 Meters\xB2"},
      {kHectares, "   1.0 Hectares"},
      {6, "uArea.AreaToStr-Err Bad units?"},
  };
  // Units are right-aligned in a field of six characters, as in "   2.5".
  for (const auto& c : cases) EXPECT_EQ(AreaToStr(c.units, 10000), c.text) << c.units;
}

TEST(Area, TriangleSignFollowsTheTurn) {
  const PlanePoint a{0, 0}, b{0, 10}, c{10, 0};
  // Half of 10 × 10 is 50. Swapping two vertices flips the sign.
  EXPECT_DOUBLE_EQ(static_cast<double>(TriangleArea(a, b, c)), 50);   // clockwise
  EXPECT_DOUBLE_EQ(static_cast<double>(TriangleArea(a, c, b)), -50);  // counter-clockwise
  EXPECT_EQ(TriangleArea(a, b, b), 0);
  // A fan of triangles over a square 300 x 400 m gives the square's area.
  const PlanePoint p[] = {{0, 0}, {0, 400}, {300, 400}, {300, 0}};
  long double sum = 0;
  // The fan from p[0] covers the rectangle with two 60,000 m² triangles, giving 300 × 400 =
  // 120,000.
  for (int i = 1; i + 1 < 4; ++i) sum += TriangleArea(p[0], p[i], p[i + 1]);
  EXPECT_DOUBLE_EQ(static_cast<double>(sum), 120000);
}

}  // namespace
