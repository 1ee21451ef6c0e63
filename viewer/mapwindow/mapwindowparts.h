#pragma once
// The parts of the map window, each with one job, and how they reach one another. The
// window owns the view and lays out the widgets; the parts do the work; the command
// table and the map's context menu reach them here.
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/vieweroptions.h"
#include "viewer/export/mapexportcommand.h"
#include "viewer/import/importmapscommand.h"
#include "viewer/landsurvey/landsurveybox.h"
#include "viewer/mapwindow/annotationactions.h"
#include "viewer/mapwindow/annotationdocument.h"
#include "viewer/mapwindow/annotationoverlay.h"
#include "viewer/mapwindow/factorycommands.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/mapwindow/maploader.h"
#include "viewer/mapwindow/mapnavigator.h"
#include "viewer/mapwindow/measurementspike.h"
#include "viewer/mapwindow/mousetools.h"
#include "viewer/mapwindow/placesearchlink.h"
#include "viewer/mapwindow/printcommands.h"
#include "viewer/mapwindow/scalebuttons.h"
#include "viewer/mapwindow/statuspanels.h"
#include "viewer/mapwindow/tooltraces.h"
#include "viewer/mapwindow/waypointcommands.h"
#include "viewer/mapwindow/waypointwindowslink.h"

namespace maplib {
class IniFile;
}

namespace viewer {

class ExtractingWindow;
class FindDiskDialog;
class LogWindow;
class MapView;
class MapWindow;

struct MapWindowParts {
  MapWindowParts(MapWindow& window, maplib::Session& session, maplib::MapTable& table, maplib::IniFile& ini,
                 LogWindow& logger, maplib::ViewerOptions& options, const bool& unattended, MapView& view,
                 FindDiskDialog& findDisk, ExtractingWindow& extracting);
  MapWindowParts(const MapWindowParts&) = delete;
  MapWindowParts& operator=(const MapWindowParts&) = delete;

  // What the window was given and what it owns.
  MapWindow& window;
  maplib::Session& session;
  maplib::MapTable& table;
  LogWindow& logger;
  maplib::ViewerOptions& options;
  MapView& view;

  // The parts, each built on those before it.
  MapCursor cursor;
  StatusPanels panels;
  LandSurveyBox landSurvey;
  AnnotationDocument annotations;
  AnnotationOverlay overlay;
  ScaleButtons scales;
  MouseTools tools;
  MapLoader loader;
  MapNavigator navigator;
  MeasurementSpike spike;
  ToolTraces traces;
  FactoryCommands factory;
  AnnotationActions annotationActions;
  WaypointCommands waypoints;
  PlaceSearchLink placeSearch;
  WaypointWindowsLink waypointWindows;
  PrintCommands print;
  MapExportCommand mapExport;
  ImportMapsCommand importMaps;
};

}  // namespace viewer
