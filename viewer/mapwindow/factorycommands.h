#pragma once
// The factory commands of the Tools menu, for FactoryMode only: the map-information
// editor on the map set's file, and the corrections of the georeferencing of the map on
// screen (written to the map set's file and to the cache's companion, then the map is
// shown again with the new georeferencing).
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"

#include <filesystem>

class QWidget;

namespace maplib {
class IniFile;
}

namespace viewer {

class MapLoader;
class MapNavigator;
class MapView;
struct MapCursor;

class FactoryCommands {
 public:
  // `window` owns the editor.
  FactoryCommands(QWidget& window, MapView& view, maplib::Session& session, maplib::MapTable& table,
                  maplib::IniFile& ini, maplib::UserInterface& ui, const MapCursor& cursor, MapLoader& loader,
                  MapNavigator& navigator);

  void ViewEditor();             // "View MIEditor"
  void FixUTMMapCorners();       // F11
  void MoveLRCorner();           // Alt+F12: the lower-right corner to the cursor
  void ReprojectNAD83ToNAD27();  // F12

 private:
  enum class Command { Editor, FixCorners, MoveCorner, Reproject };
  void Run(Command which);
  std::filesystem::path MapSetFile() const;

  QWidget& window_;
  MapView& view_;
  maplib::Session& session_;
  maplib::MapTable& table_;
  maplib::IniFile& ini_;
  maplib::UserInterface& ui_;
  const MapCursor& cursor_;
  MapLoader& loader_;
  MapNavigator& navigator_;
};

}  // namespace viewer
