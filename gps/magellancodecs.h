#pragma once
// The records of a Magellan receiver and their sentences: waypoints ($PMGNWPL, and
// $GPWPL from older units), route messages ($PMGNRTE), track points ($PMGNTRK) and the
// version ($PMGNVER). Positions on the wire are WGS84 as ddmm.mmm text with a hemisphere
// letter.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"

namespace gps {

struct MagellanWaypoint {
  std::string Name;
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};
  std::string Comment;
  std::optional<double> AltitudeMetres;  // empty: unknown (sent as 0)
  int32_t Symbol = -1;                   // icon letter a = 0, b = 1, ...; -1 the default
  int64_t Time = 0;                      // seconds since 1970 by the receiver's clock; 0 none
};

struct MagellanRoute {
  std::string Name;
  std::vector<MagellanWaypoint> Points;
};

struct MagellanTrackPoint {
  std::string Name;
  std::string Description;
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};
  int64_t Time = 0;
  double AltitudeMetres = 0;
};

inline constexpr double kMetresPerFoot = 0.3048;

// A coordinate field and its hemisphere field to degrees: the integer part's last two
// digits and the fraction are minutes, what comes before them degrees; negative when
// the hemisphere starts with "-", "S", "W", "s" or "w". Unreadable text gives 0.
long double MagellanDegrees(const std::string& text, const std::string& hemisphere);
// "ddmm.mmm,N,dddmm.mmm,W": latitude degrees in two digits, longitude degrees in at
// least two, minutes with three decimals in two integer digits. Minutes that round to
// 60.000 are carried into the degrees.
std::string MagellanPositionText(const geodesy::LatLon& wgs84);

// The waypoint name as sent: A-Z and 0-9 only, at most 6 characters, padded with blanks
// to 6.
std::string MagellanName(const std::string& text);
// A comment as sent: without the characters that end a field or a sentence ("," "*"
// "$" "!" and control characters), which would otherwise split or cut the sentence.
std::string MagellanComment(const std::string& text);
// The icon letter of a symbol: "a" + symbol, kept within a..z.
char MagellanIconLetter(int32_t symbol);
// The symbol of an icon field: the first letter's place in the alphabet; "a", an empty
// field or one that does not start with a letter give -1.
int32_t MagellanSymbol(const std::string& icon);

// Sentence fields (field 0 is the name, "$PMGNWPL") to records.
MagellanWaypoint DecodeMagellanWaypoint(const std::vector<std::string>& fields);
MagellanWaypoint DecodeStandardWaypoint(const std::vector<std::string>& fields);
// `count` numbers the points from 1; `midnight` is the day the track is read.
MagellanTrackPoint DecodeMagellanTrackPoint(const std::vector<std::string>& fields, size_t count, int64_t midnight);

// The body of a $PMGNWPL for sending (without "$" and checksum). `defaultSymbol` stands
// in for a symbol below 0.
std::string EncodeMagellanWaypoint(const MagellanWaypoint& wgs84, int32_t defaultSymbol);
// The $PMGNRTE bodies of a route: two point names to a message.
std::vector<std::string> EncodeMagellanRoute(int routeNumber, const std::vector<MagellanWaypoint>& points);
// The point names a "c" route message lists (fields 5 on): not empty and not an icon
// letter (a single lower-case letter).
std::vector<std::string> MagellanRoutePointNames(const std::vector<std::string>& fields);

}  // namespace gps
