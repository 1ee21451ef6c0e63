// cartavo: the map viewer.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <filesystem>
#include <iostream>

#include "geodesy/coordparse.h"
#include "maplib/mapsets.h"
#include "maplib/mapsettable.h"
#include "maplib/startup.h"
#include "maplib/volumes.h"
#include "viewer/app/snapshotoptions.h"
#include "viewer/app/mapsetdialog.h"
#include "viewer/app/splashwindow.h"
#include "viewer/desktopintegration.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/qtext.h"

namespace {

// Says what start-up does before the map window exists: the logger, and stderr for
// messages (there is no window yet to own a message box).
class StartupInterface : public maplib::UserInterface {
 public:
  StartupInterface(viewer::LogWindow& logger, viewer::SplashWindow& splash) : logger_(logger), splash_(splash) {}
  void Log(const std::string& line) override { logger_.Log(line); }
  void Status(const std::string& text) override { splash_.ShowStep(text); }
  void Message(maplib::MessageKind, const std::string& text) override {
    std::cerr << "cartavo: " << viewer::FromQt(viewer::ToQt(text)).c_str() << "\n";
    logger_.ForceLog(text);
  }
  // Asked with a message box, unless nobody is there to answer (a snapshot run): No.
  bool Confirm(const std::string& question) override {
    if (unattended) return false;
    return QMessageBox::question(nullptr, "Cartavo", viewer::ToQt(question)) == QMessageBox::Yes;
  }
  bool unattended = false;

 private:
  viewer::LogWindow& logger_;
  viewer::SplashWindow& splash_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Cartavo");
  QApplication::setApplicationDisplayName("Cartavo: Map Viewer");

  std::vector<std::string> args(argv + 1, argv + argc);
  viewer::SnapshotOptions shot;
  if (std::string error; !viewer::TakeSnapshotOptions(args, shot, error)) {
    std::cerr << "cartavo: " << error << "\n";
    return 2;
  }
  const std::string& snapshot = shot.output;

  // One copy at a time: a second one ends at once.
  viewer::SingleInstance instance;
  if (instance.OtherCopyRunning()) {
    std::cerr << "cartavo: another copy of the viewer is already running\n";
    return maplib::kExitAlreadyRunning;
  }

  const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdString();
  maplib::MapSetTable& states = maplib::KnownMapSets();
  viewer::LogWindow logger;
  viewer::SplashWindow splash;
  splash.show();
  StartupInterface startupUi(logger, splash);
  startupUi.unattended = !snapshot.empty();

  const std::filesystem::path helpFile = maplib::DefaultConfig(programDir).HelpFile;
  startupUi.Status("Checking help file " + helpFile.string() + "...");
  if (!std::filesystem::exists(helpFile))
    startupUi.Message(maplib::MessageKind::Warning,
                      "The Cartavo help file could not be found. Help may not be available. This problem might be "
                      "solved by reinstalling Cartavo from the distribution CD.");
  startupUi.Status("Registering .hwp extension as Hypertext WayPoint...");
  if (const auto data = viewer::UserDataFolder()) {
    std::string error;
    if (!viewer::RegisterAnnotationFileType(*data, QCoreApplication::applicationFilePath().toStdString(), error))
      logger.Log("Unable to register the .hwp file type: " + error);
  }
  maplib::ViewerStartup start =
      maplib::StartViewer(programDir, args, maplib::MountedVolumes(), states, startupUi);

  // Place-name data sets older than their source tables are rebuilt by the converter,
  // which is started from the program folder with an argument list (never a shell).
  if (const auto outdated = maplib::OutdatedPlaceNameFiles(start.Config.DBDir); !outdated.empty()) {
    if (startupUi.Confirm(maplib::PlaceNameUpdateQuestion(outdated))) {
      const maplib::ProgramCall call =
          maplib::PlaceNameConverterCall(start.Config, QCoreApplication::applicationFilePath().toStdString());
      QStringList arguments;
      for (const auto& a : call.Arguments) arguments << QString::fromStdString(a);
      if (!QProcess::startDetached(QString::fromStdString(call.Program.string()), arguments))
        logger.ForceLog("Unable to start " + call.Program.string());
      return maplib::kExitPlaceNameConverter;
    }
  }

  splash.ShowStep("Choosing starting State...");
  viewer::MapSetDialog loadState;
  loadState.LoadItems(start.Config.DBDir, states);
  const maplib::StartChoice choice = maplib::ChooseStartMapSet(start.Command.StartCode, loadState.Items(),
                                                               start.Config.StartMapSet, start.Config.DBDir, startupUi);
  std::string code = choice.Code;
  bool reopen = true;
  if (choice.kind == maplib::StartChoice::NoMapSets) return 1;
  if (choice.kind == maplib::StartChoice::Dialog) {
    // A snapshot run takes the preselected map set instead of asking.
    if (!snapshot.empty()) {
      code = loadState.Items()[static_cast<size_t>(std::max(0, choice.Preselect))].Code;
    } else {
      if (!loadState.Ask(start.Config.StartMapSet)) return 1;
      code = loadState.SelectedCode();
      reopen = loadState.ReopenProject();
    }
  }

  maplib::Session state;
  state.Config = start.Config;
  maplib::MapTable table;
  maplib::MapSetLoader loader(state, start.Ini, table, states, startupUi);
  loader.SetCaptions = [&](const std::string& name) {
    splash.SetMapSetName(name);
  };
  splash.ShowStep("Reading map information database ...");
  if (!loader.LoadMapSet(code)) return 1;

  splash.ShowStep("Creating Cartavo...");
  viewer::MapWindow window(state, table, start.Ini, logger);
  window.SetUnattended(!snapshot.empty());
  loader.SetCaptions = [&](const std::string& name) {
    splash.SetMapSetName(name);
    window.setWindowTitle(viewer::ToQt("Cartavo: " + name));
  };
  splash.ShowStep("Showing viewer...");
  window.show();

  // The first map: the command line's position, else the last map of this map set, else
  // the map set's start position.
  auto showFirstMap = [&](bool fromCommandLine) {
    bool shown = false;
    for (const auto& p : fromCommandLine ? start.Command.Parameters : std::vector<std::string>{}) {
      geodesy::LatLon ll;
      std::string comment, cleaned;
      if (geodesy::ParseCoordinate(p, ll, comment, cleaned) && table.FindMapAnyScale(ll, maplib::kMapUnknown) >= 0 &&
          window.ShowLatLon(ll, 100)) {
        window.Log("Using starting coordinate from command line.");
        shown = true;
        break;
      }
    }
    if (!shown && reopen && !state.Restore.MapName.empty()) {
      auto restoreView = [&](const std::string& logText) {
        window.FitMap(viewer::ViewGeometry::Fit::Percent, state.Restore.Zoom);
        window.CenterMapAt(state.Restore.CenterX, state.Restore.CenterY);
        window.SaveMapCenter();
        window.Log(logText);
        shown = true;
      };
      if (maplib::IsMosaikaRestore(state.Restore.MapName) && window.LoadMosaika(state.Restore.MapName)) {
        restoreView("Previous Mosaika map " + state.Restore.MapName + " used.");
      } else if (window.LoadMapByName(state.Restore.MapName)) {
        restoreView("Restored " + state.Restore.MapName + " for startup.");
      } else {
        window.Log("Unable to find map '" + state.Restore.MapName + "' for startup.");
      }
    }
    if (!shown) {
      geodesy::LatLon ll;
      std::string comment, cleaned;
      shown = geodesy::ParseCoordinate(states.MapSetStartText(state.MapSetCode), ll, comment, cleaned) && window.ShowLatLon(ll, 100);
    }
    if (!shown && table.Count() > 0) {
      // A map set that does not cover its own start position still opens on a map: the
      // first of the largest scale, whole.
      int first = 0;
      for (size_t i = 0; i < table.Count(); ++i)
        if (maplib::MapTypeOfFilename(table[i].Filename) == maplib::kMap24K) {
          first = static_cast<int>(i);
          break;
        }
      if (window.ShowMap(first)) window.FitMap(viewer::ViewGeometry::Fit::Page);
    }
  };
  showFirstMap(true);

  // The annotation file: the command line's, else the one of the last run; a new one
  // when the project is not reopened (or there never was one).
  auto openAnnotationFile = [&](bool fromCommandLine) {
    if (reopen) {
      splash.ShowStep("Reading Waypoints...");
      if (fromCommandLine && !start.Command.AnnotationFile.empty()) {
        state.Config.AnnotationFile = start.Command.AnnotationFile;
        window.Log("Command line annotation '" + state.Config.AnnotationFile.string() + "' opened.");
      }
      if (!state.Config.AnnotationFile.empty()) {
        window.OpenAnnotations(state.Config.AnnotationFile, true);
        return;
      }
    }
    window.NewAnnotationFile();
  };
  openAnnotationFile(true);
  // "Restoring {Spike}...": the map set's measurement spike and its marker (an annotation
  // file's own spike, placed while opening it, wins).
  if (window.Annotations().MSpike.empty()) window.SetMeasurementSpike(state.MeasurementSpike);
  loader.SaveAnnotationsIfModified = [&] { return window.AutoSaveAnnotations("when the map set closes"); };
  splash.hide();

  // "&Open Map Set...": close this one, open the chosen one, reopen where it was left.
  window.openMapSet = [&] {
    if (!loadState.Ask(state.MapSetCode)) return;
    const viewer::PixelPoint c = window.MapCenter();
    loader.CloseMapSet({true, static_cast<int>(c.x), static_cast<int>(c.y), window.CurrentZoom()});
    window.ClearMap();
    if (!loader.LoadMapSet(loadState.SelectedCode())) {
      window.close();
      return;
    }
    window.SyncMapType();
    reopen = loadState.ReopenProject();
    showFirstMap(false);
    if (!reopen) window.NewAnnotationFile();
    window.SetMeasurementSpike(state.MeasurementSpike);
  };

  int snapshotFailure = 0;
  if (!snapshot.empty()) {
    // For screenshots and whole-program tests: show what was asked, draw once, save the
    // window, quit; a request that cannot be met ends with a one-line reason.
    auto fail = [&](const std::string& why) {
      std::cerr << "cartavo: " << why << "\n";
      snapshotFailure = 1;
    };
    if (shot.width > 0) window.resize(shot.width, shot.height);
    if (!shot.annotations.empty()) {
      if (!std::filesystem::is_regular_file(shot.annotations)) fail("no annotation file " + shot.annotations);
      else window.OpenAnnotations(shot.annotations, shot.at.empty() && shot.map.empty());
    }
    if (!shot.map.empty() && !window.LoadMapByName(shot.map)) fail("no map named '" + shot.map + "' in this map set");
    if (!shot.at.empty()) {
      geodesy::LatLon ll;
      std::string comment, cleaned;
      if (!geodesy::ParseCoordinate(shot.at, ll, comment, cleaned)) fail("'" + shot.at + "' is not a position");
      else if (!window.ShowLatLon(ll, shot.zoom.value_or(100))) fail("no map at '" + shot.at + "'");
    } else if (shot.zoom) {
      const viewer::PixelPoint c = window.MapCenter();
      window.FitMap(viewer::ViewGeometry::Fit::Percent, *shot.zoom);
      window.CenterMapAt(c.x, c.y);
    }
    QTimer::singleShot(snapshotFailure ? 0 : 1500, [&] {
      if (!snapshotFailure && !window.grab().save(QString::fromStdString(snapshot)))
        fail("cannot write " + snapshot);
      window.close();
    });
  }
  const int rc = app.exec();

  const viewer::PixelPoint c = window.MapCenter();
  maplib::MapSetLoader::ViewState view;
  view.CenterX = static_cast<int>(c.x);
  view.CenterY = static_cast<int>(c.y);
  view.Zoom = window.CurrentZoom();
  window.WriteOptions();
  maplib::WriteShutdownKeys(start.Ini, state.Config);
  loader.CloseMapSet(view);  // also puts the configuration file on disk
  return snapshotFailure ? snapshotFailure : rc;
}
