// The coordinate list's readers on arbitrary text: list lines into receiver records and
// back, name resolving, and pasted text or waypoint-file lines into list lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gps/coordinatelist.h"
#include "gps/waypointfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  gps::ListWaypoint w;
  if (gps::LineToWaypoint(text, w)) {
    gps::WaypointRecord r;
    r.Position = w.Wgs84;
    r.Name = w.Name;
    r.Comment = w.Comment;
    r.Note = w.Note;
    r.Symbol = w.Symbol;
    r.Time = w.Time;
    r.Altitude = geodesy::Distance{w.AltitudeMetres, geodesy::kMeters};
    gps::WaypointToLine(r);
  }
  gps::CoordinateList list = gps::LinesOfClipboardText(text);
  list.push_back(text);
  gps::ResolveNames(list);
  gps::RemoveTags(text);
  return 0;
}
