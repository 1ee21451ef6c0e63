#pragma once
// Military Grid Reference System references, written (never read) from NAD27 UTM
// coordinates with the 100 km square lettering that goes with Clarke 1866: its row
// letters are shifted by ten against the lettering used with WGS 84 data.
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
