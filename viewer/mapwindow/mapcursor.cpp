/*
 * Keeps the shared cursor state in step with the mouse over the map view.
 */
#include "viewer/mapwindow/mapcursor.h"

#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapcoords.h"

namespace viewer {

bool MapCursor::MoveTo(const QPoint& p, const MapView& view, maplib::Session& session) {
  mouse = p;
  if (!view.HasImage() || session.CurrentMapIndex == -1) return false;
  pixel = view.ViewToImage(p);
  session.MapDrawn = true;
  geodesy::LatLon ll;
  onMap = PixelToLatLon(session.CurrentMap, pixel.x, pixel.y, ll);
  // Cleared while off the map, so that readers never see the previous pixel's position.
  latLon = onMap ? ll : geodesy::LatLon{};
  return true;
}

}  // namespace viewer
