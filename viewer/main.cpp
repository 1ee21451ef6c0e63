// cartavo: the map viewer.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QCheckBox>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <iostream>

#include "geodesy/coordparse.h"
#include "maplib/appconfig.h"
#include "maplib/mapsets.h"
#include "maplib/statetable.h"
#include "maplib/volumes.h"
#include "viewer/desktopintegration.h"
#include "viewer/log/logger.h"
#include "viewer/mapwindow/tutopo.h"
#include "viewer/qtext.h"

namespace {

// Says what start-up does before the map window exists: the logger, and stderr for
// messages (there is no window yet to own a message box).
class StartupInterface : public maplib::UserInterface {
 public:
  explicit StartupInterface(viewer::TLogger& logger) : logger_(logger) {}
  void Log(const std::string& line) override { logger_.Log(line); }
  void Status(const std::string& text) override { logger_.Log(text); }
  void Message(maplib::MessageKind, const std::string& text) override {
    std::cerr << "cartavo: " << viewer::FromQt(viewer::ToQt(text)).c_str() << "\n";
    logger_.ForceLog(text);
  }
  bool Confirm(const std::string&) override { return false; }

 private:
  viewer::TLogger& logger_;
};

// "Select a State Set to Open": the map sets found, "Reopen Project" checked.
bool ChooseMapSet(const std::vector<maplib::MapSetItem>& items, int preselect, std::string& code, bool& reopen) {
  QDialog d;
  d.setWindowTitle("Select a State Set to Open");
  auto* list = new QListWidget(&d);
  for (const auto& item : items) list->addItem(viewer::ToQt(item.Code + "\t" + item.Name));
  list->setCurrentRow(std::max(0, preselect));
  auto* reopenBox = new QCheckBox("Reopen Project", &d);
  reopenBox->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(list);
  layout->addWidget(reopenBox);
  layout->addWidget(buttons);
  if (d.exec() != QDialog::Accepted || list->currentRow() < 0) return false;
  code = items[static_cast<size_t>(list->currentRow())].Code;
  reopen = reopenBox->isChecked();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Cartavo");
  QApplication::setApplicationDisplayName("Cartavo: Map Viewer");

  std::vector<std::string> args;
  std::string snapshot;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--snapshot" && i + 1 < argc) snapshot = argv[++i];
    else args.push_back(a);
  }

  // One copy at a time: a second one ends at once.
  viewer::SingleInstance instance;
  if (instance.OtherCopyRunning()) {
    std::cerr << "cartavo: another copy of the viewer is already running\n";
    return viewer::kExitAlreadyRunning;
  }

  const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdString();
  maplib::StateTable& states = maplib::GlobalStateTable();
  viewer::TLogger logger;
  StartupInterface startupUi(logger);

  startupUi.Status("Registering .hwp extension as Hypertext WayPoint...");
  if (const auto data = viewer::UserDataFolder()) {
    std::string error;
    if (!viewer::RegisterAnnotationFileType(*data, QCoreApplication::applicationFilePath().toStdString(), error))
      logger.Log("Unable to register the .hwp file type: " + error);
  }
  maplib::ViewerStartup start =
      maplib::StartViewer(programDir, args, maplib::MountedVolumes(), states, startupUi);

  const auto items = maplib::DiscoverMapSets(start.Config.DBDir, states);
  const maplib::StartChoice choice =
      maplib::ChooseStartMapSet(start.Command.StartCode, items, start.Config.StartState, start.Config.DBDir, startupUi);
  std::string code = choice.Code;
  bool reopen = true;
  if (choice.kind == maplib::StartChoice::NoMapSets) return 1;
  if (choice.kind == maplib::StartChoice::Dialog) {
    // A snapshot run takes the preselected map set instead of asking.
    if (!snapshot.empty()) code = items[static_cast<size_t>(std::max(0, choice.Preselect))].Code;
    else if (!ChooseMapSet(items, choice.Preselect, code, reopen)) return 1;
  }

  maplib::AppState state;
  state.Config = start.Config;
  maplib::MapTable table;
  maplib::MapSetLoader loader(state, start.Ini, table, states, startupUi);
  if (!loader.LoadMapSet(code)) return 1;

  viewer::TuTopo window(state, table, start.Ini, logger);
  loader.SetCaptions = [&](const std::string& name) { window.setWindowTitle(viewer::ToQt("Cartavo: " + name)); };
  window.show();

  // The first map: the command line's position, else the last map of this map set, else
  // the map set's start position.
  bool shown = false;
  for (const auto& p : start.Command.Parameters) {
    geodesy::tLLCoor ll;
    std::string comment, cleaned;
    if (geodesy::ParseCoordinate(p, ll, comment, cleaned) && table.FindMapAnyScale(ll, maplib::mtUnknown) >= 0 &&
        window.ShowLatLon(ll, 100)) {
      window.Log("Using starting coordinate from command line.");
      shown = true;
      break;
    }
  }
  if (!shown && reopen && !state.Restore.MapName.empty()) {
    if (maplib::IsMosaikaRestore(state.Restore.MapName) && window.LoadMosaika(state.Restore.MapName)) {
      window.SizePic(viewer::ViewGeometry::Fit::Percent, state.Restore.Zoom);
      window.CenterPicture(state.Restore.CenterX, state.Restore.CenterY);
      window.SaveMapCenter();
      window.Log("Previous Mosaika map " + state.Restore.MapName + " used.");
      shown = true;
    } else if (window.LoadMapByName(state.Restore.MapName)) {
      window.SizePic(viewer::ViewGeometry::Fit::Percent, state.Restore.Zoom);
      window.CenterPicture(state.Restore.CenterX, state.Restore.CenterY);
      window.SaveMapCenter();
      window.Log("Restored " + state.Restore.MapName + " for startup.");
      shown = true;
    } else {
      window.Log("Unable to find map '" + state.Restore.MapName + "' for startup.");
    }
  }
  if (!shown) {
    geodesy::tLLCoor ll;
    std::string comment, cleaned;
    shown = geodesy::ParseCoordinate(states.StateStartText(code), ll, comment, cleaned) && window.ShowLatLon(ll, 100);
  }
  if (!shown && table.Count() > 0) {
    // A map set that does not cover its own start position still opens on a map: the
    // first of the largest scale, whole.
    int first = 0;
    for (size_t i = 0; i < table.Count(); ++i)
      if (maplib::MapTypeOfFilename(table[i].Filename) == maplib::mt24K) {
        first = static_cast<int>(i);
        break;
      }
    if (window.LoadPic(first)) window.SizePic(viewer::ViewGeometry::Fit::Page);
  }

  if (!snapshot.empty()) {
    // For screenshots and whole-program tests: draw once, save the window, quit.
    QTimer::singleShot(300, [&] {
      window.grab().save(QString::fromStdString(snapshot));
      window.close();
    });
  }
  const int rc = app.exec();

  const viewer::PixelPoint c = window.GetPictureCenter();
  maplib::MapSetLoader::ViewState view;
  view.CenterX = static_cast<int>(c.x);
  view.CenterY = static_cast<int>(c.y);
  view.Zoom = window.CurrentZoom();
  window.WriteOptions();
  maplib::WriteShutdownKeys(start.Ini, state.Config);
  loader.CloseMapSet(view);  // also puts the configuration file on disk
  return rc;
}
