/*
 * Makes the waypoint list and the annotation source editor on first request, as children of the
 * map window, and hands each a set of hooks into the map window's parts. Every hook captures the
 * MapWindowParts by reference, so those parts must outlive both windows. CloseForLock and
 * CloseList close the windows when the set is locked or replaced. WriteSettings reaches only the
 * windows that exist.
 */
#include "viewer/mapwindow/waypointwindowslink.h"

#include <QCursor>

#include "maplib/mapsettable.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/waypoints/annotationsourceeditor.h"
#include "viewer/waypoints/waypointlistwindow.h"

namespace viewer {

namespace {

WaypointListHooks ListHooks(MapWindowParts& p) {
  WaypointListHooks h;
  h.environment = [&p]() -> annotations::AnnotationEnvironment& { return p.annotations.Environment(); };
  // Gives an empty text when no map covers the position. Otherwise the text is the map name
  // followed by its disk list, with map-set codes turned into set names.
  h.mapAt = [&p](const geodesy::LatLon& ll) -> std::string {
    const int index = p.table.FindMapAt(ll, maplib::kMapUnknown, 0);
    if (index < 0) return "";
    const maplib::MapInfoRecord& r = p.table[static_cast<size_t>(index)];
    return r.MapName + "- " + p.table.DiskListText(r.Filename, [](const std::string& code) {
      return maplib::KnownMapSets().MapSetNameOf(code);
    });
  };
  h.gotoPlace = [&p](const std::string& text, const std::string& caller) {
    return p.navigator.GotoPlaceInString(text, caller);
  };
  // After the list changes the set, the file label is refreshed and the view repainted.
  h.changed = [&p] {
    p.annotations.UpdateAnnotationFileLabel();
    p.view.viewport()->update();
  };
  return h;
}

AnnotationSourceHooks SourceHooks(MapWindowParts& p) {
  AnnotationSourceHooks h;
  h.environment = [&p]() -> annotations::AnnotationEnvironment& { return p.annotations.Environment(); };
  h.reload = [&p] { p.annotations.ReloadAnnotations(); };
  h.newFile = [&p] { p.annotations.NewAnnotationFile(); };
  h.openFile = [&p] { return p.annotations.OpenAnnotationsDialog(); };
  h.askSaveName = [&p] { return p.annotations.AskSaveName(); };
  h.gotoPlace = [&p](const std::string& text, const std::string& caller) {
    return p.navigator.GotoPlaceInString(text, caller);
  };
  // The user is asked to save only when the set has unsaved changes.
  h.beforeLoad = [&p] {
    if (!p.annotations.Set().IsModified()) return;
    p.annotations.AskSaveChanges();
    p.annotations.UpdateAnnotationFileLabel();
  };
  return h;
}

}  // namespace

void WaypointWindowsLink::ShowList(MapWindowParts& p) {
  if (!list_) {
    // Hooks are built once, when the list is made, so later calls keep the parts given first.
    list_ = new WaypointListWindow(p.annotations.Set(), &ini_, ListHooks(p), &p.window);
    // The editor locks the set, which closes the list; it comes back with the rows read
    // again.
    list_->editWaypoint = [this, &p](int slot) {
      // The editor opens at the mouse position; calling ShowList again reopens the list that the
      // lock closed.
      p.waypoints.EditWaypointNumber(slot, QCursor::pos());
      ShowList(p);
    };
  }
  list_->ShowWindow();
}

void WaypointWindowsLink::ShowSourceEditor(MapWindowParts& p) {
  if (!sourceEditor_)
    sourceEditor_ = new AnnotationSourceEditor(p.session.Config.AnnotationFile, &ini_, SourceHooks(p), &p.window);
  sourceEditor_->ShowWindow();
}

void WaypointWindowsLink::CloseForLock() {
  CloseList();
  // A busy source editor is left open.
  if (sourceEditor_ && !sourceEditor_->Busy()) sourceEditor_->ForceClose();
}

void WaypointWindowsLink::CloseList() {
  // Only a visible list is closed.
  if (list_ && list_->isVisible()) list_->close();
}

void WaypointWindowsLink::WriteSettings() {
  if (list_) list_->WriteSettings();
  if (sourceEditor_) sourceEditor_->WriteSettings();
}

}  // namespace viewer
