#pragma once
// The position under the mouse over the map view. The readouts, the measuring aids, the
// factory commands and "Change Map Scales" read it; the mouse moves it.
#include <QPoint>

#include "geodesy/coordinates.h"
#include "maplib/mapsets.h"
#include "viewer/mapview/viewgeometry.h"

namespace viewer {

class MapView;

struct MapCursor {
  QPoint mouse;              // the last mouse position over the view, for refreshes
  PixelPoint pixel{};        // the image pixel under it
  geodesy::LatLon latLon{};  // its position while onMap
  bool onMap = false;        // the map's georeferencing places the pixel

  // Follows the mouse to view position `p`. False, with only `mouse` kept, while no map
  // is shown; a map the mouse has been over counts as drawn (state.MapDrawn).
  bool MoveTo(const QPoint& p, const MapView& view, maplib::Session& session);
};

}  // namespace viewer
