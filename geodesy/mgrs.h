#pragma once
// Military Grid Reference System references, written from and read into NAD27 UTM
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
//
// Reading: a reference names a square of 10 km down to 1 m (one to five digits per
// axis). It is read as the square's centre, not its south-west corner: the centre is at
// most half a square from the position that was written, the corner up to a whole
// diagonal. The column letter gives the 100 km easting within the zone's letter set;
// the row letter gives the northing within a 2,000 km cycle, and the latitude band
// chooses the cycle: the one whose square reaches into the band. Bands C..M are south
// of the equator, their northings carry the 10,000,000 m false northing.
#include <string>
#include <string_view>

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

enum class MGRSReading {
  NotAReference,  // the text does not have the shape of a reference
  Read,
  Refused,  // shaped like a reference but names no square; the reason is in `problem`
};

// A reference as MGRSText writes it, blanks optional and in any letter case: zone
// digits, band letter, two square letters, then one run of digits or two runs of equal
// length. `utm` receives the square's centre (NAD27, zone of the reference, southern
// northings with the false northing) and `ll` its geographic position.
MGRSReading ReadMGRS(std::string_view text, UtmCoord& utm, LatLon& ll, std::string& problem);

}  // namespace geodesy
