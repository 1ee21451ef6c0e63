#pragma once
// The map window: one scanned map at a time in a scrolling, zooming view, with its
// toolbars, menus and status bar. It owns the view and lays out the widgets; the work is
// done by its parts (mapwindowparts.h), and the menus come from the command table
// (mapcommands.cpp). The operations start-up uses are forwarded to the parts.
#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "annotations/annoset.h"
#include "geodesy/coordinates.h"
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "maplib/vieweroptions.h"
#include "viewer/mapview/mapview.h"

namespace maplib {
class IniFile;
}

namespace viewer {

class ExtractingWindow;
class FindDiskDialog;
class CoordinateSearchWindow;
class LogWindow;
class MapSearchWindow;
class ProfileWindow;
class OptionsDialog;
struct MapWindowParts;

class MapWindow : public QMainWindow, public maplib::UserInterface {
  Q_OBJECT
 public:
  MapWindow(maplib::Session& session, maplib::MapTable& table, maplib::IniFile& ini, LogWindow& logger,
            QWidget* parent = nullptr);
  ~MapWindow() override;

  MapView* View() const { return view_; }
  // The parts, for the command table, the context menu and the tests.
  MapWindowParts& Parts() { return *parts_; }

  // The operations start-up calls.
  bool ShowMap(int index);
  bool LoadMosaika(const std::filesystem::path& path);
  bool ShowLatLon(const geodesy::LatLon& ll, int percent);
  bool LoadMapByName(const std::string& name);
  int FitMap(ViewGeometry::Fit mode, double percent = 100);
  int CurrentZoom() const { return view_->Scale(); }
  PixelPoint MapCenter() const { return view_->PictureCenter(); }
  void CenterMapAt(double x, double y);
  void SaveMapCenter();
  // After another map set was loaded: the scale buttons and the land-survey box follow it.
  void MapSetLoaded();
  void ClearMap();
  annotations::AnnotationSet& Annotations();
  bool OpenAnnotations(const std::filesystem::path& file, bool startupPositioning);
  void NewAnnotationFile();
  bool AutoSaveAnnotations(const std::string& when);
  void SetMeasurementSpike(const geodesy::LatLon& ll);
  // Messages and questions go to the log instead of boxes (snapshot runs, no user); an
  // error also goes to `failed`, which ends the unattended request with it.
  void SetUnattended(std::function<void(const std::string&)> failed = {}) {
    unattended_ = true;
    unattendedFailed_ = std::move(failed);
  }
  // Opens another map set through the map-set dialog ("&Open Map Set...").
  std::function<void()> openMapSet;
  // Reads the open map set again where the view stands (after maps were imported into it).
  std::function<void()> reloadMapSet;
  // Every key pressed in the window, before the key's own action (the shared blocks
  // report it to other programs).
  std::function<void(const QKeyEvent&)> keyPressed;
  // The window as it will look once its timers have run (the zoom box, the scale bar), at
  // once: a headless run takes its picture without waiting for them.
  void Settle();
  // "Search by Location or &Map Name..." and "Search by Coordinate &Location...": the
  // search windows, made when first asked for.
  MapSearchWindow& MapSearch();
  CoordinateSearchWindow& CoordinateSearch();
  void ShowMapSearch();
  void ShowCoordinateSearch();
  // "Build Profile": the elevation profile of the route or pencil trace that annotation
  // `nearest` belongs to, shown in the profile window; the status line says why when
  // there is none. The profile window is made when first asked for.
  void BuildProfile(int nearest);
  ProfileWindow& Profile();
  // Hides the coordinate search while another map set is loaded.
  void CloseCoordinateSearch();
  // "Coordinate, S&ystem Options...": the options dialog, made with the window.
  OptionsDialog& Options() { return *optionsDialog_; }
  void ShowOptions();
  // Puts the window's keys (bounds, buttons, options) into the configuration.
  void WriteOptions();
  // "Reset All &Window Sizes": this window and the logger where they first were.
  void ResetAllWindowSizes();

  // maplib::UserInterface: the logger, the status line and message boxes.
  void Log(const std::string& line) override;
  void Status(const std::string& text) override;
  void Message(maplib::MessageKind kind, const std::string& text) override;
  bool Confirm(const std::string& question) override;
  void ProcessEvents() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void HousekeepingTick();
  // What shows the options follows a change made in the options dialog.
  void OptionsChanged();

  maplib::IniFile& ini_;
  LogWindow& logger_;
  maplib::ViewerOptions options_;
  bool unattended_ = false;
  std::function<void(const std::string&)> unattendedFailed_;
  bool wasMinimized_ = false;
  FindDiskDialog* findDisk_;      // "Map File Not Found"
  ExtractingWindow* extracting_;  // "Extracting..."
  MapView* view_;
  std::unique_ptr<MapWindowParts> parts_;
  MapSearchWindow* mapSearch_ = nullptr;
  CoordinateSearchWindow* coordinateSearch_ = nullptr;
  ProfileWindow* profile_ = nullptr;
  OptionsDialog* optionsDialog_ = nullptr;
};

}  // namespace viewer
