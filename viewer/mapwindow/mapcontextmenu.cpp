/*
 * Builds the map view's right-click menu and runs it until the user chooses or dismisses it. The
 * choices are a zoom submenu, actions on the waypoint nearest the click, a profile, the
 * measurement spike, the pencil's attributes and What's This. Each action captures a pointer to
 * the shared MapWindowParts, together with the click's view position, its screen position or the
 * nearest index. The nearest waypoint is looked up once, while the menu is built, so its index is
 * fixed in the actions that use it.
 */
#include "viewer/mapwindow/mapcontextmenu.h"

#include <QAction>
#include <QMenu>

#include <utility>

#include "annotations/nearest.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/measure/pencil.h"
#include "viewer/qtext.h"

namespace viewer {

void ShowMapContextMenu(MapWindowParts& parts, const QPoint& at, const QPoint& global) {
  // A plain pointer is captured so that each lambda copies one pointer. The parts outlive the
  // menu, because the menu is a local and exec blocks until the chosen action has run.
  MapWindowParts* p = &parts;
  QWidget* window = &parts.window;
  QMenu menu(window);
  QMenu* zoom = menu.addMenu("Zoom");
  // Pairs of label and percentage. The ampersand marks the mnemonic letter, so "25 %" gets none.
  const std::pair<const char*, double> zooms[] = {
      {"&400 %", 400}, {"&200 %", 200}, {"&100 %", 100}, {"&50 %", 50}, {"25 %", 25}};
  zoom->addAction("&Fit On Page", window, [p] { p->navigator.FitMap(ViewGeometry::Fit::Page); });
  for (const auto& [text, percent] : zooms)
    zoom->addAction(text, window, [p, percent = percent] {
      p->navigator.FitMap(ViewGeometry::Fit::Percent, percent);
      // A fixed percentage saves the new centre so that a later RestoreMapCenter returns here. Fit
      // On Page does not save it.
      p->navigator.SaveMapCenter();
    });
  menu.addSeparator();
  const annotations::AnnotationSet& set = parts.annotations.Set();
  // A negative result means no waypoint is near `at`. That hides Open, Edit and Delete below.
  const int nearest = annotations::NearestWaypoint(set, at.x(), at.y());
  // The link is empty when there is no nearest waypoint or when it has no link, and an empty link
  // hides Open.
  const std::string link = nearest >= 0 ? set.Annotations[nearest].Style.Link : std::string();
  QAction* open = menu.addAction(ToQt("Open " + link), window, [p, nearest] { p->waypoints.OpenLink(nearest); });
  open->setVisible(!link.empty());
  QAction* edit = menu.addAction(nearest >= 0 ? ToQt("Edit Waypoint " + set.Annotations[nearest].Name)
                                              : QString("No Near Waypoint"));
  edit->setVisible(nearest >= 0);
  QObject::connect(edit, &QAction::triggered, window,
                   [p, nearest, global] { p->waypoints.EditWaypointNumber(nearest, global); });
  // Edit acts on the index fixed at build time. Delete looks the waypoint up again from `at`
  // through DeleteNearestWaypoint, passing true where the Delete key passes false.
  QAction* del = menu.addAction(nearest >= 0 ? ToQt("Delete Waypoint " + set.Annotations[nearest].Name)
                                             : QString("No Near Waypoint"));
  del->setVisible(nearest >= 0);
  QObject::connect(del, &QAction::triggered, window, [p, at] { p->annotationActions.DeleteNearestWaypoint(at, true); });
  // Build Profile stays visible even with no near waypoint. BuildProfile then shows
  // FindProfileSource's status text when it finds no source.
  menu.addAction("Build Profile", window, [p, nearest] { p->window.BuildProfile(nearest); });
  menu.addAction("{ Set Measurement Spike }", window, [p] { p->spike.SetSpikeAtCursor(); });
  QMenu* pencil = menu.addMenu("Pencil Attributes");
  // The pencil submenu can only be used while the Draw tool is down.
  pencil->setEnabled(parts.tools.IsDown(maplib::MouseTool::Draw));
  pencil->addAction("Pencil Color", window, [p] { p->traces.ChoosePenColour(); });
  QMenu* width = pencil->addMenu("Pencil Width");
  const int checked = CheckedPenWidthItem(parts.options.PenWidth);
  // Items 0 to 9. Item 0 (Hairline) is not checkable, so it is never checked. Items 1 to 9 are
  // checkable, and only the one equal to `checked` is ticked; for example, a `checked` of 3 ticks
  // "3".
  for (int w = 0; w <= 9; ++w) {
    QAction* a = width->addAction(w == 0 ? QString("Hairline") : QString::number(w), window,
                                  [p, w] { p->traces.SetPenWidth(w); });
    a->setCheckable(w != 0);
    a->setChecked(w != 0 && w == checked);
  }
  menu.addAction("What's This?", window, [p, at] { p->annotationActions.WhatsThis(at); });
  // Blocks at screen position `global`. A triggered action's lambda runs before exec returns.
  menu.exec(global);
}

}  // namespace viewer
