#pragma once
// Adding the receiver's current position to the coordinate list with one key: the line
// it adds and the name the next one gets.
#include <string>

#include "geodesy/coordinates.h"

namespace gps {

// The name with its number counted up: the run of digits (and "-") before any trailing
// non-digits, written back without leading zeros. WP9 gives WP10, WP0009 too, P7A gives
// P8A; a name without a number stays as it is.
std::string NextWaypointName(const std::string& name);

// The coordinate-list line for the position (NAD27): latitude and longitude with 6
// decimals, the name as name and description, and as note "NO_GPS_FIX! " when there is
// no fix, then `when` (the local date and time).
std::string QuickAddLine(const geodesy::LatLon& nad27, bool fix, const std::string& name, const std::string& when);

}  // namespace gps
