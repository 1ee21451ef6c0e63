#pragma once
// U.S. State Plane Coordinates of 1927 (on NAD27, Clarke 1866) and 1983 (on NAD83,
// GRS 80) to geographic positions: the zone tables, zone recognition and the inverse
// projections.
//
// Methods, all inverse only, from J. P. Snyder, "Map Projections - A Working Manual",
// USGS Professional Paper 1395 (1987), and NOAA Manual NOS NGS 5, "State Plane
// Coordinate System of 1983" (1989): transverse Mercator in Snyder's series (chapter 8,
// footpoint latitude from the rectifying latitude, meridian arc to e^6); Lambert
// conformal conic with two standard parallels (chapter 15; one parallel with a scale
// factor when both are equal), latitude by iteration; the Hotine oblique Mercator of
// Alaska zone 1 (chapter 9, centre line given by its azimuth at the centre, grid axes
// turned by the grid angle), the conformal latitude turned back by Snyder's series 3-5;
// and the approximate azimuthal equidistant of the 1927 Guam grid (chapter 25), whose
// latitude is found by iteration on the footpoint. The zone constants are those of the published 1927 and 1983
// definitions as the EPSG dataset carries them (geodesy/stateplanezones.inc, written by
// scripts/gen-stateplane-zones.py). Checked against PROJ's cs2cs for every zone
// (tests/geodesy).
//
// Choices:
// - 1927 coordinates are in U.S. survey feet (1 m = 3937/1200 ft); other units are
//   converted to survey feet first.
// - Zones are told apart by their four-digit code, not by a number made of the state
//   and the zone digit: in that numbering the Michigan Lambert zones (2111 to 2113)
//   fall on the Minnesota zones (2201 to 2203).
// - The 1927 Michigan Lambert zones are computed on the Clarke 1866 ellipsoid enlarged
//   by 1.0000382, as their definition prescribes.
// - American Samoa has no published 1983 zone: its slot is recognised but converts to
//   nothing (result Failed83).
#include <cstdint>
#include <string>
#include <string_view>

#include "geodesy/coordinates.h"
#include "geodesy/distance.h"

namespace geodesy {

enum class SpcProjection : uint8_t { None, TransverseMercator, Lambert, ObliqueMercator, Guam };

// The defining constants of one zone. Angles in degrees (east and north positive),
// lengths in metres. Lambert zones give the origin of their false easting and northing
// in lat0/lon0; the oblique Mercator gives its centre there.
struct SpcConstants {
  long double a = 0, invF = 0;     // ellipsoid
  long double ellipsoidScale = 1;  // the 1927 Michigan zones' enlarged ellipsoid
  long double lat0 = 0, lon0 = 0;
  long double lat1 = 0, lat2 = 0;  // Lambert standard parallels
  long double k0 = 1;              // scale on the central meridian, the parallel or the centre line
  long double falseEasting = 0, falseNorthing = 0;
  long double azimuth = 0, gridAngle = 0;  // oblique Mercator: of the centre line, of the grid
};

struct SpcZone {
  int32_t code;        // four-digit zone code (0101 is 101); unique in its system
  const char* name;    // display name: padded name, "-", the code
  const char* abbrev;  // what zone text is compared with
  SpcProjection projection;
  int32_t epsg;           // EPSG code of the published definition (0: none)
  DistanceUnit unit;      // 1983: the unit of coordinates that name none; 1927: survey feet
  DistanceUnit epsgUnit;  // the unit of the EPSG projected system
  SpcConstants c;
};

inline constexpr int kSpc27ZoneCount = 134;
inline constexpr int kSpc83ZoneCount = 133;

// Rows and slots are 1-based; outside the table: nullptr.
const SpcZone* Spc27Zone(int row);
const SpcZone* Spc83Zone(int row);

enum SpcSystem : uint8_t { kSpcs27 = 0, kSpcs83 = 1 };

struct SpcCoord {
  std::string ZoneName;  // the zone as typed, used when ZoneIndex is outside the table
  Distance Easting, Northing;
  uint8_t System = kSpcs27;
  int32_t ZoneIndex = 0;  // row of the system's table, or outside it to go by ZoneName
};

enum class SpcResult : uint8_t {
  Converted = 0,
  Zone27NotFound = 1,
  Zone83NotFound = 2,
  BadSystem = 3,
  Failed27 = 4,
  Failed83 = 5,
};

// The position on the system's datum (NAD27 or NAD83), longitude east positive. A zone
// that is not found gives 0, 0.
SpcResult SPCToLatLon(const SpcCoord& spc, LatLon& out);

// Exact comparison (case and blanks count) with the 1927 abbreviations; -1 when none.
int SPC27ZoneFromText(std::string_view text);
// Upper-cased and trimmed, then compared with the 1983 abbreviations; -1 when none.
int SPC83ZoneFromText(std::string_view text);
// The row of the zone with the four-digit code (4203 for Texas Central); -1 when none.
int SpcZoneFromCode(uint8_t system, int32_t code);
// Empty outside the table.
std::string SPC27ZoneAbbrev(int row);
std::string SPC83ZoneAbbrev(int row);
// The unit of a 1983 zone's coordinates when the text names none; kFeet outside the table.
DistanceUnit SPC83ZoneUnit(int row);

// The inverse projection of one zone: easting and northing in metres to a position on
// the zone's ellipsoid. False when the arithmetic fails or the zone has no projection.
bool SpcInverse(const SpcZone& zone, long double easting, long double northing, long double& lat, long double& lon);

}  // namespace geodesy
