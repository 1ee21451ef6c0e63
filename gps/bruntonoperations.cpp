/*
 * Converts between the coordinate-list text lines and the Brunton protocol's waypoint, route and
 * track records, handing each transfer to the BruntonProtocol member and reporting progress
 * through context_. Records read from the receiver become a WaypointRecord, through PointRecord or
 * directly for track points, and then a line through WaypointToLine. Lines to send go through
 * Records, which parses each with LineToWaypoint. Routes mark their first point as the start of a
 * line and the rest as lines drawn to it, while tracks start a new line at each segment.
 */
#include "gps/bruntonoperations.h"

#include "common/numtext.h"
#include "gps/gpserrors.h"

namespace gps {

namespace {

// The name is cut to 6 characters and the full name is kept in Comment. Symbol 0 is below 1, so
// WaypointToLine writes no Icon word for it.
WaypointRecord PointRecord(const BruntonWaypoint& w) {
  WaypointRecord r;
  r.Position = w.Position;
  r.Name = w.Name.substr(0, 6);
  r.Comment = w.Name;
  r.Symbol = 0;
  r.Altitude = geodesy::Distance{w.AltitudeMetres, geodesy::kMeters};
  // A receiver time of 0 means none, so it becomes -1 rather than the 1970 day date that
  // DayDateOfUnixTime would give it.
  r.Time = w.Time > 0 ? DayDateOfUnixTime(w.Time) : -1;
  return r;
}

}  // namespace

// Lines whose position cannot be read are skipped without notice, so the result can be shorter
// than `lines`. Names are cut to 8 characters.
std::vector<BruntonWaypoint> BruntonOperations::Records(const CoordinateList& lines) {
  std::vector<BruntonWaypoint> records;
  for (const std::string& line : lines) {
    ListWaypoint w;
    if (!LineToWaypoint(line, w, context_.Settings)) continue;
    BruntonWaypoint b;
    b.Name = w.Name.substr(0, 8);
    b.Position = w.Wgs84;
    b.AltitudeMetres = w.AltitudeMetres;
    // An unknown day date (-1) gives -1 here, which is stored as 0: for example the ListWaypoint
    // default Time -1 gives 0.
    const int64_t time = UnixTimeOfDayDate(w.Time);
    b.Time = time > 0 ? time : 0;
    records.push_back(b);
  }
  return records;
}

int32_t BruntonOperations::TestLink(std::string& text) { return brunton_.Identify(text); }

int32_t BruntonOperations::GetWaypoints(CoordinateList& out) {
  std::vector<BruntonWaypoint> records;
  const int32_t code = brunton_.GetWaypoints(records);
  if (code != kNoError) return code;
  // An empty receiver is reported as kNoCoordinates, not as success.
  if (records.empty()) {
    context_.StatusAndLog("No waypoints in BRUNTON GPS.");
    return kNoCoordinates;
  }
  // Records at 0,0 are empty slots and are left out, but the count logged next is records.size()
  // and so includes them.
  for (const BruntonWaypoint& w : records)
    if (!IsEmptyPosition(w.Position)) out.push_back(WaypointToLine(PointRecord(w), context_.Settings));
  context_.StatusAndLog(std::to_string(records.size()) + " waypoints read from BRUNTON GPS");
  return kNoError;
}

int32_t BruntonOperations::SendWaypoints(const CoordinateList& lines) {
  std::vector<BruntonWaypoint> records = Records(lines);
  context_.ShowStatus("Sending waypoints to BRUNTON GPS");
  return brunton_.SendWaypoints(records);
}

int32_t BruntonOperations::SendRoute(int number, const std::string&, const CoordinateList& lines) {
  // An empty route sends nothing and counts as success. Lines that all fail to parse still reach
  // SendRoute with no records.
  if (lines.empty()) return kNoError;
  std::vector<BruntonWaypoint> records = Records(lines);
  context_.StatusAndLog("Sending routepoints to BRUNTON GPS");
  return brunton_.SendRoute(number, records);
}

int32_t BruntonOperations::GetRoute(int number, CoordinateList& out) {
  if (number < 1) return kBadRouteNumber;
  std::vector<BruntonWaypoint> points;
  // The code is returned only after the points are converted, so the points that arrived reach
  // `out` even when the read fails.
  const int32_t code = brunton_.GetRoute(number, points);
  for (const BruntonWaypoint& p : points) {
    WaypointRecord r = PointRecord(p);
    // Only the first point, and only if `out` was empty on entry, gets the route label: route 3
    // starting at "CAMP" gives "Rt3 CAMP".
    if (out.empty()) r.Comment = "Rt" + std::to_string(number) + " " + p.Name;
    r.LineState = out.empty() ? kLineBegins : kLineTo;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  return code;
}

// The number is ignored and the whole track is read.
int32_t BruntonOperations::GetTrack(int, CoordinateList& out) {
  std::vector<BruntonTrackPoint> points;
  const int32_t code = brunton_.GetTrack(points);
  if (code != kNoError) return code;
  int dropped = 0, segment = 0;
  for (const BruntonTrackPoint& p : points) {
    if (!p.Fix || IsEmptyPosition(p.Position)) {
      ++dropped;
      continue;
    }
    WaypointRecord r;
    r.Position = p.Position;
    // Names count the lines already in `out`, so dropped points leave no gaps: TK1, TK2, ...
    r.Name = "TK" + std::to_string(out.size() + 1);
    if (p.NewSegment) {
      // Segments are numbered from SEG_1 in the order they arrive.
      r.Comment = "SEG_" + std::to_string(++segment) + " ";
      r.LineState = kLineBegins;
    } else {
      r.LineState = kLineTo;
    }
    // The barometric altitude goes into the note in feet (0.3048 m each) with one decimal, so 100
    // m gives "BarAlt=328.1ft". The GPS altitude goes to Altitude, which becomes the Elev word.
    r.Note = " BarAlt=" + common::FixedText(p.BarometricAltitudeMetres / 0.3048, 1) + "ft";
    r.Altitude = geodesy::Distance{p.GpsAltitudeMetres, geodesy::kMeters};
    r.Symbol = 0;
    r.Time = p.Time > 0 ? DayDateOfUnixTime(p.Time) : -1;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  // The tool's window shows this as a message; here it goes to the status line and the log.
  if (dropped > 0) context_.StatusAndLog(std::to_string(dropped) + " trackpoints had NoFix and were dropped.");
  // Success is returned even when every point was dropped.
  return kNoError;
}

int32_t BruntonOperations::EraseAllWaypoints() { return brunton_.EraseAllWaypoints(); }

}  // namespace gps
