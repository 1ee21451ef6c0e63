/*
 * The program's main window. It owns the view, the dialogs and the MapWindowParts, and lays out
 * the toolbars. It also serves as the user interface for status lines, messages and questions,
 * sending them to the log instead of dialogs when unattended. Most public methods forward to
 * parts_. The map search, coordinate search and profile windows are created on first use and wired
 * to the navigator through callbacks. A 500 ms timer keeps the annotation file label current and
 * hides the log when the window is minimised.
 */
#include "viewer/mapwindow/mapwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <utility>

#include "annotations/routeprofile.h"
#include "maplib/inifile.h"
#include "maplib/mapsettable.h"
#include "viewer/finddisk/extractingwindow.h"
#include "viewer/finddisk/finddiskdialog.h"
#include "viewer/help/help.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapwindow/commandtable.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/options/optionsdialog.h"
#include "viewer/profile/profilewindow.h"
#include "viewer/qtext.h"
#include "viewer/search/coordinatesearchwindow.h"
#include "viewer/search/mapsearchwindow.h"
#include "viewer/search/placesearchwindow.h"
#include "viewer/windows/windowbounds.h"

namespace viewer {

namespace {

// Returns a filled record, so that options_ can be set in the member initialiser list.
maplib::ViewerOptions ReadOptions(const maplib::IniFile& ini) {
  maplib::ViewerOptions o;
  o.Read(ini);
  return o;
}

QRect AvailableScreen() {
  // With no primary screen, a fixed 1280 by 800 area is assumed.
  return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                          : QRect(0, 0, 1280, 800);
}

}  // namespace

MapWindow::MapWindow(maplib::Session& session, maplib::MapTable& table, maplib::IniFile& ini, LogWindow& logger,
                     QWidget* parent)
    : QMainWindow(parent), ini_(ini), logger_(logger), options_(ReadOptions(ini)) {
  setObjectName("MapWindow");
  // These are Qt children of the window, which deletes them along with itself.
  findDisk_ = new FindDiskDialog(this);
  extracting_ = new ExtractingWindow(this);
  view_ = new MapView(this);
  view_->setObjectName("Image1");
  view_->SetSmoothing(options_.HighQualityDisp);
  setCentralWidget(view_);
  // Created after the view and the two dialogs, because the parts take references to them.
  // unattended_ is passed by reference, so later changes to it reach the loader.
  parts_ = std::make_unique<MapWindowParts>(*this, session, table, ini_, logger_, options_, unattended_, *view_,
                                            *findDisk_, *extracting_);
  MapWindowParts& p = *parts_;

  // The widgets, in the order they are laid out.
  QToolBar* bar = addToolBar("Map");
  bar->setMovable(false);
  p.panels.AddZoomBox(*bar);
  p.scales.AddTo(*bar);
  bar->addSeparator();
  p.tools.AddTo(*bar);
  bar->addSeparator();
  p.overlay.AddHideButton(*bar);
  p.print.AddPreviewButton(*bar);
  QToolBar* row = addToolBar("Position");
  row->setMovable(false);
  p.panels.AddPositionReadout(*row);
  p.spike.AddTo(*row);
  p.panels.AddElevationBox(*row);
  // The menus exist before the search buttons, which run menu commands; a null button is skipped.
  BuildMenus(*this, p, MapCommands());
  // The search buttons, one pixel apart, each running its menu command.
  bar->addSeparator();
  auto* searches = new QWidget(bar);
  searches->setObjectName("SearchButtons");
  auto* searchRow = new QHBoxLayout(searches);
  searchRow->setContentsMargins(0, 0, 0, 0);
  searchRow->setSpacing(1);
  const std::pair<const char*, const char*> kSearchButtons[] = {
      {"&Place", "Search by &Place or Feature Name..."},
      {"&Map", "Search by Location or &Map Name..."},
      {"&Loc", "Search by Coordinate &Location..."},
      {"&Wpt", "Search &Waypoint List..."},
  };
  for (const auto& [caption, command] : kSearchButtons) {
    if (QToolButton* b = MakeCommandButton(searches, *this, caption, command)) searchRow->addWidget(b);
  }
  bar->addWidget(searches);
  p.panels.AddToStatusBar();
  p.landSurvey.AddTo(*statusBar());

  // Runs on each paint: the overlay first, then the live trace segments on top of it.
  view_->overlay = [&p](QPainter& painter, const QRect&) {
    p.overlay.Draw(painter);  // the grid and frame lines too
    p.traces.DrawLiveSegments(painter);
  };
  // Keeps session.CurrentZoom in step with zooms made directly in the view, not only those made
  // through the navigator.
  connect(view_, &MapView::zoomChanged, this, [&session](int percent) { session.CurrentZoom = percent; });
  auto* housekeeping = new QTimer(this);
  connect(housekeeping, &QTimer::timeout, this, &MapWindow::HousekeepingTick);
  housekeeping->start(500);
  // Status lines from the log window appear in this window's status panel.
  logger_.statusLine = [this](const std::string& t) { Status(t); };

  const QRect screen = AvailableScreen();
  const maplib::WindowBounds b = maplib::MainWindowBounds(options_, screen.width(), screen.height());
  // Stored bounds no screen holds (a width of 2^31, a window far off to the side) are
  // brought onto the screen, so that they are not written back either.
  setGeometry(KeepOnScreen(QRect(b.Left, b.Top, b.Width, b.Height), screen));
  // The window is maximised after setGeometry, so the stored bounds remain its restored size.
  if (options_.Maximized) setWindowState(Qt::WindowMaximized);
  setWindowTitle(ToQt("Cartavo: " + session.MapSetName));
  p.scales.SyncMapType();
  p.annotations.Environment();
  p.annotations.UpdateAnnotationFileLabel();

  // Created last, because the dialog takes the fully built parts and the window itself.
  optionsDialog_ = new OptionsDialog(p, ini_, *this, this);
  optionsDialog_->OnHelp = [&session](int topic) { OpenHelp(session.Config.HelpFile, topic); };
  connect(optionsDialog_, &OptionsDialog::optionsChanged, this, &MapWindow::OptionsChanged);
}

MapWindow::~MapWindow() {
  // The logger and the view outlive what their hooks reach.
  logger_.statusLine = nullptr;
  view_->overlay = nullptr;
}

// These thin wrappers forward to the loader and the navigator owned by parts_.
bool MapWindow::ShowMap(int index) { return parts_->loader.ShowMap(index); }
bool MapWindow::LoadMosaika(const std::filesystem::path& path) { return parts_->loader.LoadMosaika(path); }
bool MapWindow::ShowLatLon(const geodesy::LatLon& ll, int percent) { return parts_->navigator.ShowLatLon(ll, percent); }
bool MapWindow::LoadMapByName(const std::string& name) { return parts_->navigator.LoadMapByName(name); }
int MapWindow::FitMap(ViewGeometry::Fit mode, double percent) { return parts_->navigator.FitMap(mode, percent); }
void MapWindow::CenterMapAt(double x, double y) { parts_->navigator.CenterMapAt(x, y); }
void MapWindow::SaveMapCenter() { parts_->navigator.SaveMapCenter(); }
// After a new map set is loaded, the scale series, land survey, place search and any open map list
// are refreshed from it.
void MapWindow::MapSetLoaded() {
  parts_->scales.SyncMapType();
  parts_->landSurvey.Refresh();
  parts_->placeSearch.MapSetLoaded(*parts_);
  if (mapSearch_) mapSearch_->LoadMapList();
}

namespace {

// The lambda captures the table by reference, so the table must outlive the search windows that
// hold it.
std::function<std::string(const std::string&)> DisksOf(const maplib::MapTable& table) {
  return [&table](const std::string& filename) {
    return table.DiskListText(filename,
                              [](const std::string& code) { return maplib::KnownMapSets().MapSetNameOf(code); });
  };
}

}  // namespace

MapSearchWindow& MapWindow::MapSearch() {
  if (!mapSearch_) {
    MapWindowParts& p = *parts_;
    mapSearch_ = new MapSearchWindow(p.table, ini_, this);
    mapSearch_->disksOf = DisksOf(p.table);
    mapSearch_->display = options_.Display();
    mapSearch_->showMap = [this](int index) {
      // The view fits the page only when the map loaded, but the window is shown and raised either
      // way.
      if (ShowMap(index)) FitMap(ViewGeometry::Fit::Page, 100);
      show();
      raise();
    };
  }
  return *mapSearch_;
}

CoordinateSearchWindow& MapWindow::CoordinateSearch() {
  if (!coordinateSearch_) {
    MapWindowParts& p = *parts_;
    coordinateSearch_ = new CoordinateSearchWindow(p.session, p.table, ini_, this);
    coordinateSearch_->disksOf = DisksOf(p.table);
    coordinateSearch_->showPosition = [this, &p](const geodesy::LatLon& ll) {
      // Reuses the current zoom when it is positive, and 100 % otherwise.
      return p.navigator.ShowLatLon(ll, p.session.CurrentZoom > 0 ? p.session.CurrentZoom : 100);
    };
    coordinateSearch_->markFound = [this, &p](const geodesy::LatLon& ll) {
      p.annotations.MarkFound(ll, " the location entered with the Find by Location tool");
      view_->viewport()->update();
    };
    coordinateSearch_->addWaypoint = [this, &p](const geodesy::LatLon& ll, const std::string& comment) {
      p.annotations.AddWaypoint(ll, comment, " a coordinate from Find Location tool");
      view_->viewport()->update();
    };
  }
  return *coordinateSearch_;
}

ProfileWindow& MapWindow::Profile() {
  if (!profile_) {
    profile_ = new ProfileWindow(ini_, this);
    // The Qt::Window flag makes the child a separate top-level window while keeping this window as
    // its parent.
    profile_->setWindowFlag(Qt::Window);
    profile_->jumpTo = [this](const geodesy::LatLon& ll) { parts_->navigator.ShowLatLon(ll, 100); };
    profile_->print = [this](ProfileWindow& w) { parts_->print.PrintProfile(w); };
  }
  return *profile_;
}

void MapWindow::BuildProfile(int nearest) {
  MapWindowParts& p = *parts_;
  annotations::AnnotationEnvironment& env = p.annotations.Environment();
  const annotations::ProfileSource source = annotations::FindProfileSource(p.annotations.Set(), nearest, env);
  // With no route or trace to profile, only the status text is shown and no window opens.
  if (source.kind == annotations::ProfileSource::Kind::None) {
    Status(source.status);
    return;
  }
  const maplib::ElevProfile profile =
      annotations::BuildSourceProfile(p.panels.Tiles(), p.annotations.Set(), source, env, options_.ElevationSmoothing);
  ProfileWindow& w = Profile();
  // An ElevationUnit of 1 selects metres, and any other value selects feet.
  w.RegisterProfile(profile, options_.ElevationUnit == 1 ? geodesy::kMeters : geodesy::kFeet,
                    SpikeUnit(options_.SpikeDistanceUnit));
  w.show();
  w.raise();
}

void MapWindow::ShowMapSearch() {
  MapSearchWindow& w = MapSearch();
  if (w.isMinimized()) w.showNormal();
  w.show();
  w.raise();
  w.activateWindow();
  // When CenterMap returns a negative value, the list is filled around the current map's index.
  if (w.CenterMap() < 0) w.FillMapNames(parts_->session.CurrentMapIndex);
}

void MapWindow::ShowCoordinateSearch() { CoordinateSearch().Open(); }

void MapWindow::ShowOptions() {
  optionsDialog_->show();
  optionsDialog_->raise();
  optionsDialog_->activateWindow();
}

void MapWindow::OptionsChanged() {
  parts_->panels.RefreshPosition();
  parts_->panels.ShowElevationBox(options_.ShowElevationBox);
  if (mapSearch_) mapSearch_->display = options_.Display();
  view_->viewport()->update();
}

void MapWindow::CloseCoordinateSearch() {
  if (coordinateSearch_) coordinateSearch_->hide();
}
void MapWindow::ClearMap() { parts_->loader.ClearMap(); }
annotations::AnnotationSet& MapWindow::Annotations() { return parts_->annotations.Set(); }
bool MapWindow::OpenAnnotations(const std::filesystem::path& file, bool startupPositioning) {
  return parts_->annotations.OpenAnnotations(file, startupPositioning);
}
void MapWindow::NewAnnotationFile() { parts_->annotations.NewAnnotationFile(); }
bool MapWindow::AutoSaveAnnotations(const std::string& when) { return parts_->annotations.AutoSaveAnnotations(when); }
void MapWindow::SetMeasurementSpike(const geodesy::LatLon& ll) { parts_->spike.SetMeasurementSpike(ll); }

void MapWindow::Settle() {
  QCoreApplication::sendPostedEvents();  // layouts and resizes first
  parts_->panels.SettleNow();
  parts_->annotations.UpdateAnnotationFileLabel();
}

void MapWindow::WriteOptions() {
  // normalGeometry gives the unmaximised bounds, so a maximised window does not store the screen's
  // size.
  const QRect g = normalGeometry();
  options_.Top = g.top();
  options_.Left = g.left();
  options_.Width = g.width();
  options_.Height = g.height();
  options_.HighQualityDisp = view_->Smoothing();
  options_.Write(ini_);
  parts_->traces.WriteSettings();
  parts_->waypoints.WriteSettings();
  // Window() is null until the place search has been opened, and then nothing is written for it.
  if (auto* places = parts_->placeSearch.Window()) places->WriteSettings();
  parts_->waypointWindows.WriteSettings();
  parts_->print.WriteSettings();
  parts_->mapExport.WriteSettings();
  if (mapSearch_) mapSearch_->SaveSettings();
  if (coordinateSearch_) coordinateSearch_->SaveSettings();
}

void MapWindow::ResetAllWindowSizes() {
  const QRect screen = AvailableScreen();
  const maplib::WindowBounds b = maplib::DefaultMainWindowBounds(screen.width(), screen.height());
  // Leaving the maximised or minimised state first lets setGeometry take effect at once.
  setWindowState(Qt::WindowNoState);
  setGeometry(b.Left, b.Top, b.Width, b.Height);
  logger_.ReasonableScreen();
  if (mapSearch_) mapSearch_->ResetBounds();
  if (coordinateSearch_) coordinateSearch_->move(5, 5);
}

void MapWindow::HousekeepingTick() {
  // When the map window has just been minimised, its helper windows go out of the way.
  const bool minimized = isMinimized();
  // Acts only on the change into the minimised state; restoring the window does not show the log
  // again.
  if (minimized && !wasMinimized_) logger_.hide();
  wasMinimized_ = minimized;
  parts_->annotations.UpdateAnnotationFileLabel();  // the " *" follows the modified flag
}

void MapWindow::keyReleaseEvent(QKeyEvent* e) {
  // Releasing Shift or Ctrl updates the tool's modifier state as well.
  if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) parts_->tools.ApplyModifiers(e->modifiers());
  QMainWindow::keyReleaseEvent(e);
}

void MapWindow::keyPressEvent(QKeyEvent* e) {
  MapWindowParts& p = *parts_;
  // The hook sees every key first, including the ones handled below.
  if (keyPressed) keyPressed(*e);
  // Pressing Shift or Ctrl alone only updates the tool modifiers and is not passed on.
  if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) {
    p.tools.ApplyModifiers(e->modifiers());
    return;
  }
  // The keypad's "*", "+" and "-" run the slide show.
  if (e->modifiers() & Qt::KeypadModifier) {
    switch (e->key()) {
      case Qt::Key_Asterisk: p.annotationActions.SlideShowStart(); return;
      case Qt::Key_Plus: p.annotationActions.SlideShowNext(); return;
      case Qt::Key_Minus: p.annotationActions.SlideShowPrevious(); return;
      default: break;
    }
    // Its digits 1..9 place the label of the nearest annotation.
    if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // The digit's value is the key minus Key_0; keypad 7 gives 7, applied at the last mouse
      // position.
      p.waypoints.SetLabelPosition(p.cursor.mouse, e->key() - Qt::Key_0);
      return;
    }
  }
  // Ctrl and Alt combinations skip the map keys and go straight to Qt's default handling.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QMainWindow::keyPressEvent(e);
    return;
  }
  // Zoom and scroll keys are tried first, then the tool keys.
  if (p.navigator.ZoomOrScrollKey(e->key(), e->modifiers() & Qt::ShiftModifier) || p.tools.ChooseByKey(e->key()))
    return;
  if (e->key() == Qt::Key_Delete) {
    // Uses the last mouse position over the view, passing false where the context menu passes
    // true.
    p.annotationActions.DeleteNearestWaypoint(p.cursor.mouse, false);
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void MapWindow::closeEvent(QCloseEvent* e) {
  // The tool and the scale are stored in options_ for WriteOptions, before the question about
  // saving annotations.
  options_.Tool = parts_->tools.SavedTool();
  options_.Scale = parts_->scales.Remembered();
  parts_->annotations.AskSaveChanges();
  // The close is accepted whatever the answer to AskSaveChanges.
  e->accept();
}

void MapWindow::Log(const std::string& line) { logger_.Log(line); }

void MapWindow::Status(const std::string& text) {
  parts_->panels.ShowStatus(text);
  // A non-empty text processes pending events so that it paints during long work. User input is
  // excluded, so clicks and keys are not handled mid-operation.
  if (!text.empty()) ProcessEvents();
}

void MapWindow::Message(maplib::MessageKind kind, const std::string& text) {
  // Unattended, every message is force-logged, and errors are also passed to unattendedFailed_
  // when it is set.
  if (unattended_) {
    logger_.ForceLog(text);
    if (kind == maplib::MessageKind::Error && unattendedFailed_) unattendedFailed_(text);
    return;
  }
  const QString t = ToQt(text);
  switch (kind) {
    case maplib::MessageKind::Error: QMessageBox::critical(this, "Cartavo", t); break;
    case maplib::MessageKind::Warning: QMessageBox::warning(this, "Cartavo", t); break;
    default: QMessageBox::information(this, "Cartavo", t); break;
  }
}

bool MapWindow::Confirm(const std::string& question) {
  if (unattended_) {
    // Unattended, every question is logged with "(No)" and answered No.
    logger_.ForceLog(question + " (No)");
    return false;
  }
  return QMessageBox::question(this, "Cartavo", ToQt(question)) == QMessageBox::Yes;
}

void MapWindow::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace viewer
