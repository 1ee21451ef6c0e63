#pragma once
// What the waypoint list shows of the annotation set, without its window: the columns of
// a row, the position in the viewer's coordinate style and the status line of a chosen
// row. Row r (from 0) is general slot 50 + r once the set is compacted.
#include <functional>
#include <string>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "geodesy/coordinates.h"
#include "geodesy/coordparse.h"

namespace viewer {

enum class WaypointColumn { Num, Name, Description, Note, Location };
inline constexpr int kWaypointColumnCount = 5;

// "Num", "Name", "Description", "Note", "Location".
std::string WaypointColumnHeading(WaypointColumn column);

inline int SlotOfRow(int row) { return annotations::kFirstGeneralSlot + row; }
inline int RowOfSlot(int slot) { return slot - annotations::kFirstGeneralSlot; }

// The position in the viewer's coordinate style; the MGRS styles show as UTM.
std::string WaypointLocationText(const geodesy::LatLon& ll, const annotations::AnnotationEnvironment& env);

// The text of one column for the annotation in `slot`: its number from 1, its name, its
// description and note with their tokens expanded, its location.
std::string WaypointColumnText(const annotations::Annotation& a, int slot, WaypointColumn column,
                               const annotations::AnnotationEnvironment& env);

// The status line for a row's location text: "Annotation found on " and `mapAt`'s text
// for the map holding it (its name, "- " and its disks), or why there is none. The
// parser state is a copy: looking at a row moves no relative-coordinate base.
std::string WaypointFoundText(const std::string& location, geodesy::ParserState parser,
                              const std::function<std::string(const geodesy::LatLon&)>& mapAt);

}  // namespace viewer
