#pragma once
// The map's context menu (right click on the view): zooms, opening the nearest
// waypoint's link, editing or deleting it, the elevation profile of its route or trace,
// the measurement spike, the pencil's attributes and "What's This?".
#include <QPoint>

namespace viewer {

struct MapWindowParts;

// Shows the menu for view position `at` at screen position `global` and runs the choice.
void ShowMapContextMenu(MapWindowParts& parts, const QPoint& at, const QPoint& global);

}  // namespace viewer
