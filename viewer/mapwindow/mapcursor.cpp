#include "viewer/mapwindow/mapcursor.h"

#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapcoords.h"

namespace viewer {

bool MapCursor::MoveTo(const QPoint& p, const MapView& view, maplib::Session& state) {
  mouse = p;
  if (!view.HasImage() || state.CurrentMapIndex == -1) return false;
  pixel = view.ViewToImage(p);
  state.MapDrawn = true;
  geodesy::LatLon ll;
  onMap = PixelToLatLon(state.CurrentMap, pixel.x, pixel.y, ll);
  latLon = onMap ? ll : geodesy::LatLon{};
  return true;
}

}  // namespace viewer
