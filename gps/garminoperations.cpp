/*
 * Converts between the coordinate list's text lines and the Garmin protocol's waypoint, route and
 * track records, and runs each transfer through the GarminProtocol member. Outgoing lines are
 * parsed with the context's settings into ListWaypoints, then turned into GarminWaypoints for the
 * protocol. Incoming records become WaypointRecords and are written back as lines with the same
 * settings. Each call returns the protocol's result code, and status and log texts go through the
 * shared OperationContext.
 */
#include "gps/garminoperations.h"

#include "gps/gpserrors.h"

namespace gps {

GarminWaypoint GarminWaypointOf(const ListWaypoint& w) {
  GarminWaypoint g;
  g.Ident = w.Name;
  g.Position = w.Wgs84;
  g.Comment = w.Comment;
  g.Symbol = w.Symbol;
  g.Time = UnixTimeOfDayDate(w.Time);
  // Zero altitude counts as no altitude, so the record's optional stays empty instead of carrying
  // 0 m.
  if (w.AltitudeMetres != 0) g.AltitudeMetres = w.AltitudeMetres;
  return g;
}

WaypointRecord RecordOf(const GarminWaypoint& w) {
  WaypointRecord r;
  r.Position = w.Position;
  r.Name = w.Ident;
  r.Comment = w.Comment;
  if (w.AltitudeMetres) r.Altitude = geodesy::Distance{*w.AltitudeMetres, geodesy::kMeters};
  r.Symbol = w.Symbol;
  r.Time = DayDateOfUnixTime(w.Time);
  return r;
}

std::vector<GarminWaypoint> GarminOperations::Records(const CoordinateList& lines) {
  std::vector<GarminWaypoint> records;
  for (const std::string& line : lines) {
    ListWaypoint w;
    // Lines that do not parse are dropped without notice, so the result can be shorter than the
    // list.
    if (LineToWaypoint(line, w, context_.Settings)) records.push_back(GarminWaypointOf(w));
  }
  return records;
}

int32_t GarminOperations::TestLink(std::string& text) {
  GarminProductInfo info;
  const int32_t code = garmin_.GetProductData(info);
  if (code != kNoError)
    text = "Error getting GARMIN information: " + ErrorToStr(code);
  else
    text = "GARMIN ProductID " + std::to_string(info.ProductId) + "  ProductVer " +
           std::to_string(info.SoftwareVersion) + "  '" + info.Description + "'";
  return code;
}

int32_t GarminOperations::GetWaypoints(CoordinateList& out) {
  std::vector<GarminWaypoint> records;
  const int32_t code = garmin_.GetWaypoints(records);
  if (code != kNoError) return code;
  // An empty receiver list is reported as kNoCoordinates, not as success.
  if (records.empty()) return kNoCoordinates;
  for (const GarminWaypoint& w : records)
    if (!IsEmptyPosition(w.Position)) out.push_back(WaypointToLine(RecordOf(w), context_.Settings));
  context_.StatusAndLog(std::to_string(out.size()) + " waypoints read from GARMIN GPS");
  return kNoError;
}

int32_t GarminOperations::SendWaypoints(const CoordinateList& lines) {
  context_.ShowStatus("Parsing route waypoint list ");
  const std::vector<GarminWaypoint> records = Records(lines);
  context_.ShowStatus("Sending waypoints to Garmin GPS");
  // The context's current default icon is set on the protocol before every send.
  garmin_.DefaultSymbol = context_.Settings.DefaultIcon;
  return garmin_.SendWaypoints(records);
}

int32_t GarminOperations::SendRoute(int number, const std::string& name, const CoordinateList& lines) {
  // An empty list succeeds without contacting the receiver; the number must fit the single byte
  // the protocol takes, 0 to 255.
  if (lines.empty()) return kNoError;
  if (number < 0 || number > 255) return kBadRouteNumber;
  context_.ShowStatus("Parsing route list ");
  const std::vector<GarminWaypoint> records = Records(lines);
  context_.StatusAndLog("Sending route to Garmin GPS");
  garmin_.DefaultSymbol = context_.Settings.DefaultIcon;
  return garmin_.SendRoute(static_cast<uint8_t>(number), name, records);
}

int32_t GarminOperations::GetRoute(int number, CoordinateList& out) {
  if (number < 1) return kBadRouteNumber;
  std::vector<GarminRoute> routes;
  const int32_t code = garmin_.GetRoutes(routes);
  if (code != kNoError) return code;
  if (routes.empty()) {
    context_.Driver.Log("No routes found in GARMIN");
    return kNoError;
  }
  const int count = static_cast<int>(routes.size());
  // Route numbers count from 1: with 2 routes on the receiver and route 5 asked for, the user is
  // offered route 2, read from index 1; declining returns success with nothing added.
  if (count < number) {
    if (!context_.Ask("Only " + std::to_string(count) + " routes were available in the GPS. " +
                      "Would you like to get route " + std::to_string(count) + " instead of route " +
                      std::to_string(number) + "?"))
      return kNoError;
    number = count;
  }
  const GarminRoute& route = routes[static_cast<size_t>(number - 1)];
  for (const GarminWaypoint& p : route.Points) {
    if (IsEmptyPosition(p.Position)) continue;
    WaypointRecord r = RecordOf(p);
    // The first line added to an empty out carries the route number and name, e.g. "Rt2 NAME "
    // before the point's comment, and begins a line; the rest continue it.
    if (out.empty()) r.Comment = "Rt" + std::to_string(number) + " " + route.Name + " " + p.Comment;
    r.LineState = out.empty() ? kLineBegins : kLineTo;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  return kNoError;
}

int32_t GarminOperations::GetTrack(int, CoordinateList& out) {
  std::vector<GarminTrackPoint> points;
  const int32_t code = garmin_.GetTrack(points);
  if (code != kNoError) return code;
  int segment = 0;
  for (const GarminTrackPoint& p : points) {
    if (IsEmptyPosition(p.Position)) continue;
    WaypointRecord r;
    r.Position = p.Position;
    // Names follow out's size, so with an empty out the points become TK1, TK2 and so on; points
    // skipped for an empty position take no number.
    r.Name = "TK" + std::to_string(out.size() + 1);
    // Each NewTrack flag starts a segment: the first becomes SEG_1 and begins a line; points
    // before any flag only continue the line.
    if (p.NewTrack) {
      r.Comment = "SEG_" + std::to_string(++segment);
      r.LineState = kLineBegins;
    } else {
      r.LineState = kLineTo;
    }
    r.Time = DayDateOfUnixTime(p.Time);
    if (p.AltitudeMetres) r.Altitude = geodesy::Distance{*p.AltitudeMetres, geodesy::kMeters};
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  return kNoError;
}

}  // namespace gps
