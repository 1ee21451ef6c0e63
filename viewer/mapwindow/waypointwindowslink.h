#pragma once
// The map window's side of "Search &Waypoint List..." and "Ed&it Annotation Source...":
// the waypoint list and the annotation source editor, each made the first time it is
// asked for, what they need of the map window, and their closing when the annotation
// set is locked or replaced (both hold slot numbers or the file's text).
namespace maplib {
class IniFile;
}

namespace viewer {

class AnnotationSourceEditor;
class WaypointListWindow;
struct MapWindowParts;

class WaypointWindowsLink {
 public:
  explicit WaypointWindowsLink(maplib::IniFile& ini) : ini_(ini) {}
  void ShowList(MapWindowParts& p);
  void ShowSourceEditor(MapWindowParts& p);
  // A lock was taken: the list closes, the source editor applies a changed text and
  // closes (unless the lock is its own).
  void CloseForLock();
  // The set was replaced: the list's rows name other annotations now.
  void CloseList();
  void WriteSettings();

  WaypointListWindow* List() const { return list_; }
  AnnotationSourceEditor* SourceEditor() const { return sourceEditor_; }

 private:
  maplib::IniFile& ini_;
  WaypointListWindow* list_ = nullptr;  // children of the map window
  AnnotationSourceEditor* sourceEditor_ = nullptr;
};

}  // namespace viewer
