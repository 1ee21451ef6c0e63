/*
 * Adapts MagellanProtocol to the brand operations interface. Before an upload, the coordinate-list
 * lines are parsed into MagellanWaypoint records and DefaultSymbol is set from the settings.
 * Downloaded records pass through RecordOf and WaypointToLine, and points at the empty position
 * are left out. A route or track comes back as one connected line: the first kept point begins it
 * and each later one draws to it.
 */
#include "gps/magellanoperations.h"

#include <cstdio>

#include "gps/gpserrors.h"

namespace gps {

namespace {

WaypointRecord RecordOf(const MagellanWaypoint& w) {
  WaypointRecord r;
  r.Position = w.Position;
  r.Name = w.Name;
  r.Comment = w.Comment;
  if (w.AltitudeMetres) r.Altitude = geodesy::Distance{*w.AltitudeMetres, geodesy::kMeters};
  r.Symbol = w.Symbol;
  // A time of 0 or less, meaning none, becomes −1.
  r.Time = w.Time > 0 ? DayDateOfUnixTime(w.Time) : -1;
  return r;
}

}  // namespace

// Lines that do not parse are skipped without notice. An altitude of 0 is left unknown, and a time
// that does not convert to a positive value becomes 0.
std::vector<MagellanWaypoint> MagellanOperations::Records(const CoordinateList& lines) {
  std::vector<MagellanWaypoint> records;
  for (const std::string& line : lines) {
    ListWaypoint w;
    if (!LineToWaypoint(line, w, context_.Settings)) continue;
    MagellanWaypoint m;
    m.Name = w.Name;
    m.Comment = w.Comment;
    m.Position = w.Wgs84;
    m.Symbol = w.Symbol;
    if (w.AltitudeMetres != 0) m.AltitudeMetres = w.AltitudeMetres;
    const int64_t time = UnixTimeOfDayDate(w.Time);
    m.Time = time > 0 ? time : 0;
    records.push_back(m);
  }
  return records;
}

int32_t MagellanOperations::TestLink(std::string& text) {
  MagellanProductInfo info;
  const int32_t code = magellan_.GetProductData(info);
  if (code != kNoError) {
    text = ErrorToStr(code);
    return code;
  }
  char version[32];
  // "%g" drops trailing zeros, so a version of 3.20 shows as "3.2".
  std::snprintf(version, sizeof version, "%g", info.Version);
  text = "MAGELLAN ProductID " + std::to_string(info.ProductId) + "  ProductVer " + version + "  '" + info.Description +
         "'";
  return kNoError;
}

int32_t MagellanOperations::GetWaypoints(CoordinateList& out) {
  std::vector<MagellanWaypoint> records;
  const int32_t code = magellan_.GetWaypoints(records);
  if (code != kNoError) return code;
  // Only an empty download gives kNoCoordinates; one holding only empty positions succeeds and
  // adds nothing. Lines are appended to what `out` already holds.
  if (records.empty()) return kNoCoordinates;
  for (const MagellanWaypoint& w : records)
    if (!IsEmptyPosition(w.Position)) out.push_back(WaypointToLine(RecordOf(w), context_.Settings));
  context_.ShowStatus(std::to_string(out.size()) + " waypoints read from MAGELLAN GPS");
  return kNoError;
}

int32_t MagellanOperations::SendWaypoints(const CoordinateList& lines) {
  const std::vector<MagellanWaypoint> records = Records(lines);
  magellan_.DefaultSymbol = context_.Settings.DefaultIcon;
  return magellan_.SendWaypoints(records);
}

int32_t MagellanOperations::SendRoute(int number, const std::string&, const CoordinateList& lines) {
  // An empty route succeeds without contacting the receiver, and the name is not used.
  if (lines.empty()) return kNoError;
  context_.ShowStatus("Parsing route waypoint list ");
  const std::vector<MagellanWaypoint> records = Records(lines);
  context_.ShowStatus("Sending route to MAGELLAN GPS");
  magellan_.DefaultSymbol = context_.Settings.DefaultIcon;
  return magellan_.SendRoute(number, records);
}

int32_t MagellanOperations::GetRoute(int number, CoordinateList& out) {
  if (number < 1) return kBadRouteNumber;
  MagellanRoute route;
  const int32_t code = magellan_.GetRoute(number, route);
  // Points are converted even when the transfer failed, so a partial route is still returned with
  // the error code.
  for (const MagellanWaypoint& p : route.Points) {
    if (IsEmptyPosition(p.Position)) continue;
    WaypointRecord r = RecordOf(p);
    // Example: route 2 named "RT 2" puts "Rt2 RT 2 " followed by the point's comment on the first
    // line.
    if (out.empty()) r.Comment = "Rt" + std::to_string(number) + " " + route.Name + " " + p.Comment;
    r.LineState = out.empty() ? kLineBegins : kLineTo;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  return code;
}

// The track number is ignored; the receiver's whole track log is read.
int32_t MagellanOperations::GetTrack(int, CoordinateList& out) {
  std::vector<MagellanTrackPoint> points;
  const int32_t code = magellan_.GetTrack(points);
  for (const MagellanTrackPoint& p : points) {
    if (IsEmptyPosition(p.Position)) continue;
    WaypointRecord r;
    r.Position = p.Position;
    r.Name = p.Name;
    r.Comment = p.Description;
    r.Altitude = geodesy::Distance{p.AltitudeMetres, geodesy::kMeters};
    r.Time = p.Time > 0 ? DayDateOfUnixTime(p.Time) : -1;
    r.LineState = out.empty() ? kLineBegins : kLineTo;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  return code;
}

}  // namespace gps
