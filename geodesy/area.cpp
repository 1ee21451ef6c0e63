/*
 * Turns square metres into display text in the chosen area unit, and gives the signed triangle
 * area that the area tool sums.
 */
#include "geodesy/area.h"

#include "geodesy/numberformat.h"

namespace geodesy {

std::string AreaToStr(int units, long double m2) {
  long double v;
  int decimals;
  const char* suffix;
  switch (units) {
    case kAreaDisabled: return "";
    case kSquareFeet:
      v = m2 * 10.763910416709722309L;
      decimals = 0;
      suffix = " Feet\xB2";
      break;
    case kAcres:
      v = m2 / 4046.9L;
      decimals = 1;
      suffix = " Acres";
      break;
    case kSquareMiles:
      v = m2 / 2589988.110336L;
      decimals = 3;
      suffix = " Miles\xB2";
      break;
    case kSquareMeters:
      v = m2;
      decimals = 0;
      suffix = " Meters\xB2";
      break;
    case kHectares:
      // Hectares go through the acre, so 10000 m² gives about 0.99999, which shows as 1.0.
      v = m2 / 4046.9L * 0.404686L;
      decimals = 1;
      suffix = " Hectares";
      break;
    default: return "uArea.AreaToStr-Err Bad units?";
  }
  return FormatGrouped(5, decimals, 6, v) + suffix;
}

long double TriangleArea(const PlanePoint& p1, const PlanePoint& p2, const PlanePoint& p3) {
  // Other collinear points still reach the formula and give 0 up to rounding.
  if (p2.X == p3.X && p2.Y == p3.Y) return 0;
  // The shoelace sum is negated, so (0,0), (0,1), (1,0), a clockwise turn, gives +0.5.
  return -0.5L * ((p1.X * p2.Y - p2.X * p1.Y) + (p2.X * p3.Y - p3.X * p2.Y) + (p3.X * p1.Y - p1.X * p3.Y));
}

}  // namespace geodesy
