/*
 * Runs the factory corrections on the map currently shown. It can open the map-information editor
 * on the map set's file, or fix the corners, move the lower-right corner or reproject through a
 * MapInfoStore. All four public commands funnel into Run, which does nothing outside FactoryMode
 * or when no map is current. After a successful write it also rewrites the cache's companion file.
 * Except after the corner fix, it then reloads the map through the loader and puts the zoom and
 * position back.
 */
#include "viewer/mapwindow/factorycommands.h"

#include <QCoreApplication>

#include "viewer/mapinfo/factory.h"
#include "viewer/mapinfo/mapinfoeditor.h"
#include "viewer/mapinfo/mapinfostore.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/mapwindow/maploader.h"
#include "viewer/mapwindow/mapnavigator.h"

namespace viewer {

FactoryCommands::FactoryCommands(QWidget& window, MapView& view, maplib::Session& session, maplib::MapTable& table,
                                 maplib::IniFile& ini, maplib::UserInterface& ui, const MapCursor& cursor,
                                 MapLoader& loader, MapNavigator& navigator)
    : window_(window),
      view_(view),
      session_(session),
      table_(table),
      ini_(ini),
      ui_(ui),
      cursor_(cursor),
      loader_(loader),
      navigator_(navigator) {}

void FactoryCommands::ViewEditor() { Run(Command::Editor); }
void FactoryCommands::FixUTMMapCorners() { Run(Command::FixCorners); }
void FactoryCommands::MoveLRCorner() { Run(Command::MoveCorner); }
void FactoryCommands::ReprojectNAD83ToNAD27() { Run(Command::Reproject); }

std::filesystem::path FactoryCommands::MapSetFile() const {
  // The file the map set was loaded from, in whatever case it is spelt on disk.
  return maplib::MapSetFilesOf(session_.Config.DBDir, session_.MapSetCode).MapInfo;
}

void FactoryCommands::Run(Command which) {
  // A negative CurrentMapIndex means no map is shown, so there is nothing to correct.
  if (!session_.Config.FactoryMode || session_.CurrentMapIndex < 0) return;
  const std::filesystem::path logFolder = MapChangeLogFolder(QCoreApplication::applicationDirPath().toStdString());
  if (which == Command::Editor) {
    MapInfoEditor editor(session_, table_, logFolder, &ini_, &window_);
    editor.Execute(MapSetFile());
    return;
  }
  MapInfoStore store{&table_, MapSetFile(), logFolder, {}, {}};
  const int index = session_.CurrentMapIndex;
  bool done = false;
  if (which == Command::FixCorners) {
    done = viewer::FixUTMMapCorners(store, index, session_.CurrentMap);
  } else {
    const bool move = which == Command::MoveCorner;
    // Only the move and the reprojection ask for confirmation; declining returns before anything
    // is written. Fixing the corners runs without asking.
    if (!ui_.Confirm(move ? kFactoryConfirmText : kReprojectConfirmText)) return;
    // Both use the cursor's pixel position: the move places the lower-right corner there, and the
    // reprojection receives it the same way.
    done = move ? viewer::MoveLRCorner(store, index, session_.CurrentMap, cursor_.pixel.x, cursor_.pixel.y)
                : viewer::ReprojectNAD83ToNAD27(store, index, session_.CurrentMap, cursor_.pixel.x, cursor_.pixel.y);
  }
  // On failure the cache's companion is left untouched and no reload happens.
  if (!done) {
    ui_.Log("Unable to write the map information of " + session_.CurrentMap.MapName + " to " + MapSetFile().string());
    return;
  }
  // The cache's companion would otherwise bring the old georeferencing back on reload.
  maplib::WriteMapInfoFile(session_.Config.CacheDir / (session_.CurrentMap.Filename + ".mi"), {session_.CurrentMap});
  // The corner fix is written to both files but the map on screen is not reloaded.
  if (which == Command::FixCorners) return;
  // Reload with the new georeferencing; after the reprojection at 100 %, at the lower-right end.
  const int zoom = view_.Scale();
  // The current index is cleared before the reload; `index` keeps the map to show.
  session_.CurrentMapIndex = -1;
  if (!loader_.ShowMap(index)) return;
  if (which == Command::Reproject) {
    view_.SetScale(100);
    // At 100 % the view is scrolled to its maximum in both axes, which is the lower-right end of
    // the map.
    view_.SetScroll(view_.Geometry().MaxScrollX(), view_.Geometry().MaxScrollY());
  } else {
    view_.SetScale(zoom);
    // The move keeps the old zoom and returns to the map centre the navigator saved earlier.
    navigator_.RestoreMapCenter();
  }
}

}  // namespace viewer
