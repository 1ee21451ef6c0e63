/*
 * Turns an annotation into the waypoint list's texts: the column headings, the text of each cell,
 * and the status line for a chosen row's location.
 */
#include "viewer/waypoints/waypointlist.h"

#include "annotations/tokens.h"
#include "geodesy/coordformat.h"

namespace viewer {

std::string WaypointColumnHeading(WaypointColumn column) {
  switch (column) {
    case WaypointColumn::Num: return "Num";
    case WaypointColumn::Name: return "Name";
    case WaypointColumn::Description: return "Description";
    case WaypointColumn::Note: return "Note";
    case WaypointColumn::Location: return "Location";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

std::string WaypointLocationText(const geodesy::LatLon& ll, const annotations::AnnotationEnvironment& env) {
  int style = env.CoorFormat;
  // The MGRS styles are taken as the contiguous range between these two constants.
  if (style >= geodesy::kFormatMGRS1km && style <= geodesy::kFormatMGRS1m) style = geodesy::kFormatUTM;
  return geodesy::FormatCoordinate(style, ll, true, env.Display);
}

std::string WaypointColumnText(const annotations::Annotation& a, int slot, WaypointColumn column,
                               const annotations::AnnotationEnvironment& env) {
  switch (column) {
    // Counts from 1: the first general slot shows as 1, the next as 2.
    case WaypointColumn::Num: return std::to_string(slot - annotations::kFirstGeneralSlot + 1);
    case WaypointColumn::Name: return a.Name;
    case WaypointColumn::Description: return annotations::ExpandTokens(a.Desc, a, env);
    case WaypointColumn::Note: return annotations::ExpandTokens(a.Note, a, env);
    case WaypointColumn::Location: return WaypointLocationText(a.Position, env);
  }
  return "";
}

std::string WaypointFoundText(const std::string& location, geodesy::ParserState parser,
                              const std::function<std::string(const geodesy::LatLon&)>& mapAt) {
  geodesy::LatLon ll;
  std::string comment, cleaned;
  // An empty location is rejected before parsing; the comment and cleaned text are not used.
  if (location.empty() || !geodesy::ParseCoordinate(location, ll, comment, cleaned, parser))
    return "Unable to find a coordinate.";
  // An unset mapAt counts as no map found.
  const std::string onMap = mapAt ? mapAt(ll) : std::string();
  if (onMap.empty()) return "Unable to find a map containing that coordinate.";
  return "Annotation found on " + onMap;
}

}  // namespace viewer
