#pragma once
// Area units of the area-tracing tool and the triangle area it sums (the signed
// shoelace formula, one triangle at a time from the first traced point).
#include <string>

namespace geodesy {

enum AreaUnit : int {
  kAreaDisabled = 0,
  kSquareFeet = 1,
  kAcres = 2,
  kSquareMiles = 3,
  kSquareMeters = 4,
  kHectares = 5,
};

// The value in the unit, grouped and filled to 6 characters, then " Feet²", " Acres",
// " Miles²", " Meters²" or " Hectares" (Windows-1252: ² is 0xB2). Disabled gives
// empty text. The acre is taken as 4046.9 m² and the hectare as 0.404686 acre.
std::string AreaToStr(int areaUnits, long double squareMetres);

struct PlanePoint {
  long double X = 0, Y = 0;  // x east, y north
};

// Signed area, positive for points in clockwise order; 0 when p2 and p3 coincide.
long double TriangleArea(const PlanePoint& p1, const PlanePoint& p2, const PlanePoint& p3);

}  // namespace geodesy
