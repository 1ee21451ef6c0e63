/*
 * Connects the application's coordinate-list lines with LowranceProtocol. Lines are parsed into
 * LowranceWaypoint records before sending, and waypoints, routes and trails read from the receiver
 * become lines through WaypointToLine with the context's settings. Most reads first fetch the
 * capabilities to learn the slot or trail counts they loop over.
 */
#include "gps/lowranceoperations.h"

#include <ctime>

#include "gps/gpserrors.h"

namespace gps {

std::vector<LowranceWaypoint> LowranceOperations::Records(const CoordinateList& lines) {
  context_.ShowStatus("Parsing route waypoint list ");
  std::vector<LowranceWaypoint> records;
  for (const std::string& line : lines) {
    ListWaypoint w;
    // Lines that do not parse are skipped without an error.
    if (!LineToWaypoint(line, w, context_.Settings)) continue;
    LowranceWaypoint r;
    r.Position = w.Wgs84;
    r.Name = w.Name.substr(0, 40);
    // Symbol -1 means the default icon from the settings, and a negative result becomes 0.
    r.Icon = w.Symbol == -1 ? context_.Settings.DefaultIcon : w.Symbol;
    if (r.Icon < 0) r.Icon = 0;
    const int64_t time = UnixTimeOfDayDate(w.Time);
    // A missing or non-positive time is replaced by the current time.
    r.Time = time > 0 ? time : static_cast<int64_t>(std::time(nullptr));
    records.push_back(r);
  }
  return records;
}

int32_t LowranceOperations::TestLink(std::string& text) {
  LowranceCapabilities caps;
  const int32_t code = lowrance_.GetCapabilities(caps);
  text = code == kNoError ? LowranceCapabilityText(caps) : "Error getting LSI information: " + ErrorToStr(code);
  return code;
}

int32_t LowranceOperations::GetWaypoints(CoordinateList& out) {
  LowranceCapabilities caps;
  int32_t code = lowrance_.GetCapabilities(caps);
  if (code != kNoError) return code;
  int emptyRun = 0;
  // The scan stops after 25 empty slots in a row. A slot counts as empty when it is unused or has
  // an empty position.
  for (uint32_t n = 0; n < caps.Waypoints && emptyRun < 25; ++n) {
    context_.ShowStatus("Getting waypoint " + std::to_string(n + 1) + " from LSI GPS");
    LowranceWaypoint w;
    if ((code = lowrance_.ReadWaypoint(static_cast<uint16_t>(n), w)) != kNoError) return code;
    if (!w.InUse || IsEmptyPosition(w.Position)) {
      ++emptyRun;
      continue;
    }
    emptyRun = 0;
    WaypointRecord r;
    r.Position = w.Position;
    r.Name = w.Name;
    r.Comment = w.Name;
    r.Note = "WP" + std::to_string(n);
    // The default icon is stored as -1, the reverse of what Records does.
    r.Symbol = w.Icon == context_.Settings.DefaultIcon ? -1 : w.Icon;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  context_.StatusAndLog(std::to_string(out.size()) + " waypoints read from LSI GPS");
  return kNoError;
}

int32_t LowranceOperations::SendWaypoints(const CoordinateList& lines) {
  std::vector<LowranceWaypoint> records = Records(lines);
  const int32_t code = lowrance_.SendWaypoints(records);
  context_.ShowStatus(code != kNoError ? "Error while sending waypoints to LSI GPS"
                                       : std::to_string(records.size()) + " waypoints sent to LSI GPS");
  return code;
}

int32_t LowranceOperations::SendRoute(int number, const std::string& name, const CoordinateList& lines) {
  std::vector<LowranceWaypoint> records = Records(lines);
  const int32_t code = lowrance_.SendRoute(number, name, records);
  context_.ShowStatus(code != kNoError ? "Error encountered while sending Route to LSI GPS"
                                       : std::to_string(records.size()) + " waypoints sent to LSI GPS");
  return code;
}

int32_t LowranceOperations::GetRoute(int number, CoordinateList& out) {
  // The number is checked before the receiver is contacted. Route 1 is receiver route 0.
  if (number < 1 || number > 65536) return kBadRouteNumber;
  context_.ShowStatus("Getting LSI capabilities");
  LowranceCapabilities caps;
  int32_t code = lowrance_.GetCapabilities(caps);
  if (code != kNoError) return code;
  context_.ShowStatus("Getting LSI route metrics");
  LowranceRoute route;
  if ((code = lowrance_.ReadRoute(static_cast<uint16_t>(number - 1), route)) != kNoError) return code;
  for (uint16_t n : route.Waypoints) {
    context_.ShowStatus("Getting waypoint " + std::to_string(n) + " from LSI GPS");
    LowranceWaypoint w;
    if ((code = lowrance_.ReadWaypoint(n, w)) != kNoError) return code;
    // Points that are unused or not away from zero are skipped. The first point kept opens the
    // line and carries the route label.
    if (!w.InUse || !IsAwayFromZero(w.Position)) continue;
    WaypointRecord r;
    r.Position = w.Position;
    r.Name = w.Name;
    r.Comment = out.empty() ? "Rt" + std::to_string(number) + " " + route.Name : w.Name;
    r.Note = "WP" + std::to_string(n);
    r.LineState = out.empty() ? kLineBegins : kLineTo;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  context_.ShowStatus(std::to_string(out.size()) + " routepoints retrieved from LSI GPS");
  return kNoError;
}

int32_t LowranceOperations::GetTrack(int number, CoordinateList& out) {
  LowranceCapabilities caps;
  int32_t code = lowrance_.GetCapabilities(caps);
  if (code != kNoError) return code;
  // Trails are numbered from 1 up to the receiver's PlotTrails count.
  if (number < 1 || caps.PlotTrails < number) return kBadTrackNumber;
  std::vector<geodesy::LatLon> points;
  // Points read before an error are still turned into lines, and the error code is returned
  // afterwards.
  code = lowrance_.ReadPlotTrail(static_cast<uint8_t>(number - 1), points);
  for (const geodesy::LatLon& p : points) {
    WaypointRecord r;
    r.Position = p;
    r.Name = "TK" + std::to_string(out.size() + 1);
    r.Comment = out.empty() ? "Trk" + std::to_string(number) : "";
    r.LineState = out.empty() ? kLineBegins : kLineTo;
    out.push_back(WaypointToLine(r, context_.Settings));
  }
  return code;
}

int32_t LowranceOperations::EraseAllWaypoints() { return lowrance_.EraseAllWaypoints(); }

}  // namespace gps
