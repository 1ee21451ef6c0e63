#pragma once
// Area units of the area-tracing tool and the triangle area it sums.
#include <string>

namespace geodesy {

enum AreaUnits : int {
  auDisabled = 0,
  auSquareFeet = 1,
  auAcres = 2,
  auSquareMiles = 3,
  auSquareMeters = 4,
  auHectares = 5,
};

// The value in the unit, grouped and filled to 6 characters, then " Feet²", " Acres",
// " Miles²", " Meters²" or " Hectares" (Windows-1252: ² is 0xB2). Disabled gives
// empty text. The acre is taken as 4046.9 m² and the hectare as 0.404686 acre.
std::string AreaToStr(int areaUnits, long double squareMetres);

struct tPlanePoint {
  long double X = 0, Y = 0;  // x east, y north
};

// Signed area, positive for points in clockwise order; 0 when p2 and p3 coincide.
long double TriangleArea(const tPlanePoint& p1, const tPlanePoint& p2, const tPlanePoint& p3);

}  // namespace geodesy
