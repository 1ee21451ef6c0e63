#pragma once
// The coordinate list: the tool's waypoints as text lines of five fields joined by "; ":
//   position (latitude and longitude, NAD27, 7 decimals) ; name ; description ; note ; line state
// The note may carry the words "Elev=5.5Ft", "Date=20241231_235959" and "Icon=12". Line
// states: 0 or 1 no line, 2 a line drawn to this point, 3 a line that begins here.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/coordinates.h"
#include "geodesy/datum.h"
#include "geodesy/distance.h"

namespace gps {

using CoordinateList = std::vector<std::string>;

enum LineState : int { kNoLine = 1, kLineTo = 2, kLineBegins = 3 };

// Altitudes that read as none: the receiver's "unknown" (-20000 ft) and the like.
inline constexpr long double kUnknownAltitudeFeet = -20000;

// One waypoint of the list as the receiver protocols take it.
struct ListWaypoint {
  geodesy::LatLon Wgs84{0, 0, geodesy::kWGS84};
  std::string Name, Comment, Note;
  int LineState = 0;
  int32_t Symbol = -1;        // -1: none named
  double AltitudeMetres = 0;  // 0 when the note names none
  double Time = -1;           // day date (days from 1899-12-30), -1 unknown
};

// What a receiver record brings to a line.
struct WaypointRecord {
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};  // any datum
  std::string Name, Comment, Note;
  geodesy::Distance Altitude{kUnknownAltitudeFeet, geodesy::kFeet};
  int32_t Symbol = -1;
  double Time = -1;  // day date; 0 or less: none
  int LineState = 0;
};

// The settings the conversions use: the NAD27 parameter set and the default icon (an
// "Icon=" word is not written for it).
struct ListSettings {
  geodesy::Nad27Region Conversion = geodesy::Nad27Region::CONUS;
  int32_t DefaultIcon = -1;
};

// A seconds-since-1970 receiver time as a day date; -1 stays unknown.
double DayDateOfUnixTime(int64_t seconds);
int64_t UnixTimeOfDayDate(double dayDate);

// The position field: latitude and longitude, 7 decimals, one blank between.
std::string PositionText(const geodesy::LatLon& nad27);
// A text with tabs, carriage returns and line feeds outside double quotes made blanks,
// runs of blanks outside quotes made one, trimmed.
std::string NormaliseBlanks(std::string_view text);

std::string WaypointToLine(const WaypointRecord& record, const ListSettings& settings = {});
// False when the line's position cannot be read.
bool LineToWaypoint(std::string_view line, ListWaypoint& out, const ListSettings& settings = {});

// The five fields of a line, trimmed; missing ones are empty, a state that is no number
// is 0. Text past a fifth ";" is dropped.
struct LineFields {
  std::string Position, Name, Description, Note;
  int State = 0;
};
LineFields SplitLine(std::string_view line);
// The position field read (NAD27); false when it holds no two numbers.
bool ReadPositionField(std::string_view field, geodesy::LatLon& nad27);
std::string JoinLine(const LineFields& fields);

// Every line's name made valid for a receiver and unique in the list, its description
// cleaned; lines whose position cannot be read stay as they are. `status` hears
// progress every 123 lines and an empty text at the end.
void ResolveNames(CoordinateList& list, const std::function<void(const std::string&)>& status = {});

// Receiver records at 0,0 (both within 0.01 degree) are empty slots, not waypoints.
bool IsEmptyPosition(const geodesy::LatLon& ll);
// Route points of receivers that mark unused points with zeros: both coordinates must be
// more than 0.001 degree from 0.
bool IsAwayFromZero(const geodesy::LatLon& ll);

}  // namespace gps
