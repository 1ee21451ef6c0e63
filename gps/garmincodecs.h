#pragma once
// The Garmin data types: waypoints D100..D155, route headers D200..D202, route links
// D210, track points D300/D301 and the position D700, with semicircles and the
// receiver's time epoch. Positions on the wire are WGS84.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"

namespace gps {

// The receiver's clock counts seconds from 1989-12-31 00:00.
inline constexpr int64_t kGarminEpochOffset = 631065600;  // that moment in seconds since 1970
// The "no value" of the protocol's float fields (altitude, depth).
inline constexpr float kGarminUnknownFloat = 1.0e25f;
// Altitudes outside this range are taken as unknown.
inline constexpr double kHighestAltitude = 20000, kLowestAltitude = -2000;

struct GarminWaypoint {
  std::string Ident;
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};
  std::string Comment;
  int32_t Symbol = -1;                   // -1: the receiver's default
  int64_t Time = -1;                     // seconds since 1970, -1 unknown
  std::optional<double> AltitudeMetres;  // empty: unknown
};

struct GarminRoute {
  std::string Name;
  uint8_t Number = 0;
  std::vector<GarminWaypoint> Points;
};

struct GarminTrackPoint {
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};
  int64_t Time = -1;
  std::optional<double> AltitudeMetres;
  bool NewTrack = false;
};

// Degrees to semicircles and back. +180 degrees is the same meridian as -180 and is
// sent as the lowest value.
int32_t DegreesToSemicircles(long double degrees);
long double SemicirclesToDegrees(int32_t semicircles);

// Ident: trimmed, upper case, A-Z and 0-9 only. Comment: trimmed, upper case, A-Z, 0-9,
// blank and "-".
std::string CleanIdent(const std::string& text);
std::string CleanComment(const std::string& text);

// Decoders return 0, kTooLittleData when the data is shorter than the type needs, or
// kBadWaypointType / kBadDataType for a type outside the table. `typeNumber` is the
// standard number (108 for D108).
int32_t DecodeWaypoint(int typeNumber, const std::vector<uint8_t>& data, GarminWaypoint& out);
// Encodes for sending; `defaultSymbol` stands in for a symbol of -1 (-1: none).
// kBadWaypointType for a type outside the table, kOutOfRange for a symbol the type
// cannot hold.
int32_t EncodeWaypoint(int typeNumber, const GarminWaypoint& wpt, int32_t defaultSymbol, std::vector<uint8_t>& out);

// Route headers: D200 number; D201 number and a 20-character comment taken as the name;
// D202 the name zero-terminated.
int32_t DecodeRouteHeader(int typeNumber, const std::vector<uint8_t>& data, GarminRoute& out);
int32_t EncodeRouteHeader(int typeNumber, uint8_t number, const std::string& name, std::vector<uint8_t>& out);
std::vector<uint8_t> EncodeRouteLink();

int32_t DecodeTrackPoint(int typeNumber, const std::vector<uint8_t>& data, GarminTrackPoint& out);
int32_t EncodeTrackPoint(int typeNumber, const GarminTrackPoint& point, std::vector<uint8_t>& out);
// A D310 track header's name (display and colour bytes skipped).
int32_t DecodeTrackHeader(const std::vector<uint8_t>& data, std::string& name);

// The position: latitude and longitude in radians as two doubles.
int32_t DecodePosition(const std::vector<uint8_t>& data, geodesy::LatLon& out);
std::vector<uint8_t> EncodePosition(const geodesy::LatLon& wgs84);

}  // namespace gps
