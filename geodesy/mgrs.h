#pragma once
// Military Grid Reference System references, written (never read) from NAD27 UTM
// coordinates with the 100 km square lettering that goes with Clarke 1866: its row
// letters are shifted by ten against the lettering used with WGS 84 data.
//
// Method: DMA TM 8358.1, "Datums, Ellipsoids, Grids, and Grid Reference Systems"
// (1990), chapter 3: latitude bands C..X of 8 degrees (X 12 degrees), 100 km column
// letters A..Z without I and O in three sets by zone, row letters A..V repeating every
// 2,000 km, offset by five in even zones; the "AL" row lettering, used with Clarke 1866
// and the other older ellipsoids, starts ten rows on from the "AA" lettering of WGS 84.
// Checked against GeographicLib's GeoConvert with that row shift applied (tests/geodesy).
//
// Departures: no UPS (no reference north of 84 N or south of 80 S); the digits are
// truncated after a 1 mm nudge and clamped below 100 km, so that a value just below a
// 100 km line never spills into the next square; the grid-zone exceptions of Norway and Svalbard are not applied.
#include <string>

#include "geodesy/coordinates.h"

namespace geodesy {

// 0 = 1 km (2 digits per axis), 1 = 100 m, 2 = 10 m, 3 = 1 m (5 digits).
// `utm` is `ll` projected with TryLatLonToUTM (NAD27, zone of the longitude).
std::string MGRSText(const LatLon& ll, const UtmCoord& utm, int precision);

// "C".."X" in 8° bands from -80°; "X" also covers 72..84 inclusive; empty outside.
std::string BandLetter(long double latitude);
// Column and row letters; "?" where the index falls outside the alphabet.
std::string SquareLetters(const UtmCoord& utm);
// Digits of one axis within its 100 km square, truncated to the precision.
std::string MGRSDigits(int precision, long double metres);

}  // namespace geodesy
