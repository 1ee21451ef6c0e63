#pragma once
// The GPS tool's reader of one position per line (waypoint and annotation files). Its
// grammar is wider than the input boxes' (geodesy/coordparse.h): a bare latitude and
// longitude; a bearing and distance or keyed offsets from the last position ("@ N45E
// 100 FT", "@ X=100 Y=50 R=30"); degrees, minutes and seconds with direction words before
// or after their numbers; UTM with a zone word ("Z12", "ZONE 12"); State Plane
// coordinates with a zone abbreviation (geodesy/stateplane.h). Words of legal land
// descriptions (sections, quarters, halves) are recognised but yield no position.
// Text is Windows-1252 bytes. The reader keeps nothing between lines: the caller owns
// the last position and passes it in and out.
#include <string>
#include <string_view>

#include "geodesy/coordinates.h"

namespace geodesy {

// One line. On success `ll` holds the position and `last` the same position in UTM;
// `last` changes only on success. `cleaned` receives the trimmed, upper-cased line,
// `relative` the text after the "@" of a relative line that succeeded (otherwise
// empty), `comment` everything after the first ";". `rotation` (degrees) turns
// relative moves; `datum` is the datum of absolute positions and picks the State Plane
// system (NAD27: 1927, NAD83: 1983).
bool ParseCoordinateLine(std::string_view text, LatLon& ll, std::string& cleaned, long double rotation, UtmCoord& last,
                         GeodeticDatum datum, std::string& relative, std::string& comment);

// In NAD27, with longitudes above 0 taken 360 degrees west: -180 <= lon <= 180 and
// -90 <= lat <= 90. Eastern longitudes are thus out of range.
bool PositionInRange(const LatLon& ll);

// True when ll is in range; otherwise exchanges X and Y when that is in range (true),
// else leaves ll alone (false).
bool ExchangeIfOutOfRange(LatLon& ll);

// The bearing of one blank-free word, degrees clockwise from north: "DUEN", "DUESOUTH"
// (0, 180), or a quadrant bearing "N45E", "S12.3030W" (packed degrees, minutes and
// seconds between the letters; "+" reads as N or E, "-" as S or W).
bool BearingFromText(std::string_view word, long double& degrees);

}  // namespace geodesy
