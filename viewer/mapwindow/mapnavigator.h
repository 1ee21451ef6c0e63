#pragma once
// Moving about the maps: to a position (latitude/longitude, UTM, a place in a text) or
// a map by name, choosing the map of the series the user asked for; the zoom and the
// view centre kept across repaints; the scale buttons and "Change Map Scales" with the
// scale dialog; the keys that zoom and scroll; the double-click that centres or opens
// the neighbouring map.
#include <QPoint>
#include <QString>

#include <string>

#include "annotations/annoset.h"
#include "geodesy/coordinates.h"
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "maplib/vieweroptions.h"
#include "viewer/mapview/viewgeometry.h"

class QWidget;

namespace viewer {

class LogWindow;
class MapLoader;
class MapView;
class ScaleButtons;
struct MapCursor;

class MapNavigator {
 public:
  // `window` owns the scale dialog.
  MapNavigator(QWidget& window, MapView& view, maplib::Session& session, maplib::MapTable& table,
               const maplib::ViewerOptions& options, maplib::UserInterface& ui, const LogWindow& logger,
               MapLoader& loader, ScaleButtons& scales, const MapCursor& cursor, annotations::AnnotationSet& set);

  bool ShowLatLon(const geodesy::LatLon& ll, int percent);
  void ShowUTM(const geodesy::UtmCoord& utm, int percent);
  bool LoadMapByName(const std::string& name);
  // Shows the coordinate at the start of a line (a waypoint line, a log line) at 100 %,
  // saying so in the status line; `caller` names the request in the log.
  bool GotoPlaceInString(const std::string& text, const std::string& caller);

  int FitMap(ViewGeometry::Fit mode, double percent = 100);
  void CenterMapAt(double x, double y);
  // The view centre as a map position, for RestoreMapCenter after a zoom.
  void SaveMapCenter();
  void RestoreMapCenter();
  // A zoom from the zoom box: "Fit", "Width", "Height" or a percentage.
  void ApplyZoomText(const QString& text);

  void MapTypeClick(int type);  // a scale button
  void NextMapTypeClick();      // "Change &Map Scales" (F9)
  // A double-click: inside the neatline centres there; on the collar opens the map
  // there and marks the place.
  void DoubleClickAt(const QPoint& p);
  // The keys that zoom and scroll (PageUp/Down, -, =, Home, End, arrows; Shift for
  // smaller steps); false for other keys.
  bool ZoomOrScrollKey(int key, bool shift);

 private:
  // The scale dialog for a position: the chosen map's index, the current map's on
  // Cancel, -1 when no map of any scale is there.
  int AskForScale(const geodesy::LatLon& ll);
  void MarkDoubleClick(const geodesy::LatLon& ll);

  QWidget& window_;
  MapView& view_;
  maplib::Session& session_;
  maplib::MapTable& table_;
  const maplib::ViewerOptions& options_;
  maplib::UserInterface& ui_;
  const LogWindow& logger_;
  MapLoader& loader_;
  ScaleButtons& scales_;
  const MapCursor& cursor_;
  annotations::AnnotationSet& set_;
  geodesy::UtmCoord viewCenter_{0, 0, -1};
};

}  // namespace viewer
