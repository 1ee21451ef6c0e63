#pragma once
// The map window's commands that add and edit waypoints: adding the cursor position
// through the waypoint editor (F2) or at once (F7), editing the nearest annotation
// (Shift+F2, the context menu), its label position (numeric keypad) and its link. The
// note settings they share live here, read when the window is made and written with
// its options.
#include <QPoint>

#include <memory>

#include "annotations/waypointnames.h"
#include "maplib/mapsets.h"
#include "maplib/userinterface.h"

class QWidget;

namespace maplib {
class IniFile;
}

namespace viewer {

class AnnotationDocument;
class MapView;
class WaypointEditor;
struct MapCursor;

class WaypointCommands {
 public:
  WaypointCommands(QWidget& window, MapView& view, maplib::Session& session, maplib::IniFile& ini,
                   maplib::UserInterface& ui, AnnotationDocument& annotations, const MapCursor& cursor);
  ~WaypointCommands();

  annotations::WaypointNotes& Notes() { return notes_; }
  // The editor, made when first wanted.
  WaypointEditor& Editor();
  // "Add Current Location to &Waypoint List..." (F2).
  void AddThroughEditor();
  // "&Quick Add Current Location to Waypoints" (F7).
  void QuickAdd();
  // "&Edit Nearest Waypoint" (Shift+F2) for view position `p`.
  void EditNearest(const QPoint& p);
  // Edits `slot` with the editor near screen point `at`; a system annotation only after
  // it was made a user annotation. The editor's result.
  int EditWaypointNumber(int slot, const QPoint& at);
  // Keypad 1..9: the label of the annotation nearest to `p` goes where the digit points.
  // False when nothing changed.
  bool SetLabelPosition(const QPoint& p, int digit);
  // "Open <link>" of annotation `slot`.
  void OpenLink(int slot);
  // The note and DXF settings into the configuration.
  void WriteSettings();

 private:
  QWidget& window_;
  MapView& view_;
  maplib::Session& session_;
  maplib::IniFile& ini_;
  maplib::UserInterface& ui_;
  AnnotationDocument& annotations_;
  const MapCursor& cursor_;
  annotations::WaypointNotes notes_;
  WaypointEditor* editor_ = nullptr;  // owned by the window
};

}  // namespace viewer
