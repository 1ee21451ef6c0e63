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

FactoryCommands::FactoryCommands(QWidget& window, MapView& view, maplib::Session& state, maplib::MapTable& table,
                                 maplib::IniFile& ini, maplib::UserInterface& ui, const MapCursor& cursor,
                                 MapLoader& loader, MapNavigator& navigator)
    : window_(window),
      view_(view),
      state_(state),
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
  return maplib::MapSetFilesOf(state_.Config.DBDir, state_.MapSetCode).MapInfo;
}

void FactoryCommands::Run(Command which) {
  if (!state_.Config.FactoryMode || state_.CurrentMapIndex < 0) return;
  const std::filesystem::path logFolder = MapChangeLogFolder(QCoreApplication::applicationDirPath().toStdString());
  if (which == Command::Editor) {
    MapInfoEditor editor(state_, table_, logFolder, &ini_, &window_);
    editor.Execute(MapSetFile());
    return;
  }
  MapInfoStore store{&table_, MapSetFile(), logFolder, {}, {}};
  const int index = state_.CurrentMapIndex;
  bool done = false;
  if (which == Command::FixCorners) {
    done = viewer::FixUTMMapCorners(store, index, state_.CurrentMap);
  } else {
    const bool move = which == Command::MoveCorner;
    if (!ui_.Confirm(move ? kFactoryConfirmText : kReprojectConfirmText)) return;
    done = move ? viewer::MoveLRCorner(store, index, state_.CurrentMap, cursor_.pixel.x, cursor_.pixel.y)
                : viewer::ReprojectNAD83ToNAD27(store, index, state_.CurrentMap, cursor_.pixel.x, cursor_.pixel.y);
  }
  if (!done) {
    ui_.Log("Unable to write the map information of " + state_.CurrentMap.MapName + " to " + MapSetFile().string());
    return;
  }
  // The cache's companion would otherwise bring the old georeferencing back on reload.
  maplib::WriteMapInfoFile(state_.Config.CacheDir / (state_.CurrentMap.Filename + ".mi"), {state_.CurrentMap});
  if (which == Command::FixCorners) return;
  // Reload with the new georeferencing; after the reprojection at 100 %, at the lower-right end.
  const int zoom = view_.Scale();
  state_.CurrentMapIndex = -1;
  if (!loader_.ShowMap(index)) return;
  if (which == Command::Reproject) {
    view_.SetScale(100);
    view_.SetScroll(view_.Geometry().MaxScrollX(), view_.Geometry().MaxScrollY());
  } else {
    view_.SetScale(zoom);
    navigator_.RestoreMapCenter();
  }
}

}  // namespace viewer
