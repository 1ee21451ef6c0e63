/*
 * Builds every part of the map window and connects them. Members are built in their declaration
 * order, each constructor getting the window's shared objects and the parts built before it. The
 * constructor body then routes signals between parts. Mouse moves go to the panels, land survey,
 * spike and traces in that order. Replacing the annotation set makes the traces forget and closes
 * the waypoint list.
 */
#include "viewer/mapwindow/mapwindowparts.h"

#include "viewer/mapwindow/mapcontextmenu.h"
#include "viewer/mapwindow/mapwindow.h"

namespace viewer {

// Members are built in declaration order, not in the order of this list, so any part handed to a
// constructor here must be declared earlier. cursor is default-built before panels uses it.
MapWindowParts::MapWindowParts(MapWindow& w, maplib::Session& s, maplib::MapTable& t, maplib::IniFile& i, LogWindow& l,
                               maplib::ViewerOptions& o, const bool& unattended, MapView& v, FindDiskDialog& findDisk,
                               ExtractingWindow& extracting)
    : window(w),
      session(s),
      table(t),
      logger(l),
      options(o),
      view(v),
      panels(w, v, s, o, cursor),
      landSurvey(w, s, o, i, w, cursor),
      annotations(w, s, t, o, w, l, v, panels),
      overlay(v, s, t, o, annotations),
      scales(t, s),
      tools(v, o),
      loader(w, v, s, t, o, w, annotations, panels, scales, findDisk, extracting, unattended),
      navigator(w, v, s, t, o, w, l, loader, scales, cursor, annotations.Set()),
      spike(v, s, o, cursor, annotations.Set(), panels, navigator),
      traces(w, v, s, o, i, cursor, annotations, tools, spike, w, unattended),
      factory(w, v, s, t, i, w, cursor, loader, navigator),
      annotationActions(w, v, w, annotations, navigator, spike),
      waypoints(w, v, s, i, w, annotations, cursor),
      placeSearch(i),
      waypointWindows(i),
      print(w, v, s, t, i, o, overlay, w, unattended),
      mapExport(w, v, s, t, o, i, w, overlay),
      importMaps(w, s, w) {
  // The reload callback checks that the window's reloadMapSet is set before calling it.
  importMaps.reloadMapSet = [this] {
    if (window.reloadMapSet) window.reloadMapSet();
  };
  // Each connection passes the emitting part as its context object, so the link ends when that
  // part is destroyed.
  QObject::connect(&panels, &StatusPanels::zoomChosen, &panels,
                   [this](const QString& text) { navigator.ApplyZoomText(text); });
  QObject::connect(&scales, &ScaleButtons::typeClicked, &scales, [this](int type) { navigator.MapTypeClick(type); });
  // The mouse over the view: the readouts, then the spike box, then the traces.
  QObject::connect(&tools, &MouseTools::moved, &tools,
                   [this](const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
                     panels.FollowMouse(pos);
                     landSurvey.FollowCursor();
                     spike.FollowCursor();
                     traces.FollowMouse(pos, buttons, modifiers);
                   });
  QObject::connect(&tools, &MouseTools::dragged, &tools, [this] { navigator.SaveMapCenter(); });
  QObject::connect(&tools, &MouseTools::doubleClicked, &tools, [this](const QPoint& p) { navigator.DoubleClickAt(p); });
  QObject::connect(&tools, &MouseTools::contextMenuWanted, &tools,
                   [this](const QPoint& at, const QPoint& global) { ShowMapContextMenu(*this, at, global); });
  // The flag tells the traces whether the map changed as well as the set.
  QObject::connect(&annotations, &AnnotationDocument::setReplaced, &annotations, [this](bool mapChanged) {
    traces.Forget(mapChanged);
    waypointWindows.CloseList();
  });
  QObject::connect(&annotations, &AnnotationDocument::lockTaken, &annotations,
                   [this] { waypointWindows.CloseForLock(); });
  QObject::connect(&panels, &StatusPanels::annotationFileDoubleClicked, &panels,
                   [this] { waypointWindows.ShowSourceEditor(*this); });
  QObject::connect(&annotations, &AnnotationDocument::filesReread, &annotations, [this] { overlay.ForgetFiles(); });
  QObject::connect(&annotations, &AnnotationDocument::startPositionWanted, &annotations,
                   [this] { annotationActions.GoToStartPosition(); });
}

}  // namespace viewer
