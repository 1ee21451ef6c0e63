#pragma once
// The map window's side of "Search by &Place or Feature Name...": the search window,
// made the first time it is asked for, on the place names of the map set loaded, and
// what it needs of the map window (the map holding a place, showing and marking it, the
// extent of the map shown, annotations).
namespace maplib {
class IniFile;
}

namespace viewer {

class PlaceSearchWindow;
struct MapWindowParts;

class PlaceSearchLink {
 public:
  explicit PlaceSearchLink(maplib::IniFile& ini) : ini_(ini) {}
  // Shows the window, made on first use.
  void Show(MapWindowParts& p);
  // After another map set was loaded: an open window follows it.
  void MapSetLoaded(MapWindowParts& p);
  PlaceSearchWindow* Window() const { return window_; }

 private:
  void OpenNamesOfMapSet(MapWindowParts& p);

  maplib::IniFile& ini_;
  PlaceSearchWindow* window_ = nullptr;  // a child of the map window
};

}  // namespace viewer
