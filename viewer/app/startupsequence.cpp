#include "viewer/app/startupsequence.h"

#include <QImageWriter>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "geodesy/coordparse.h"
#include "imagefiles/imagewriters.h"
#include "maplib/volumes.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/qtext.h"

namespace viewer {

// Says what start-up does before the map window exists: the logger, and stderr for
// messages (there is no window yet to own a message box).
class StartupInterface : public maplib::UserInterface {
 public:
  StartupInterface(LogWindow& logger, SplashWindow& splash) : logger_(logger), splash_(splash) {}
  void Log(const std::string& line) override { logger_.Log(line); }
  void Status(const std::string& text) override { splash_.ShowStep(text); }
  void Message(maplib::MessageKind, const std::string& text) override {
    std::cerr << "cartavo: " << FromQt(ToQt(text)).c_str() << "\n";
    logger_.ForceLog(text);
  }
  // Asked with a message box, unless nobody is there to answer (a snapshot run): No.
  bool Confirm(const std::string& question) override {
    if (unattended) return false;
    return QMessageBox::question(nullptr, "Cartavo", ToQt(question)) == QMessageBox::Yes;
  }
  bool unattended = false;

 private:
  LogWindow& logger_;
  SplashWindow& splash_;
};

StartupSequence::StartupSequence(std::vector<std::string> args)
    : args_(std::move(args)), mapSets_(maplib::KnownMapSets()) {}

StartupSequence::~StartupSequence() = default;

int StartupSequence::Run(QApplication& app) {
  if (const std::optional<int> exitCode = Start()) return *exitCode;
  return ShutDown(app.exec());
}

std::optional<int> StartupSequence::Start() {
  if (auto exitCode = TakeSnapshotOptions()) return exitCode;
  if (auto exitCode = CheckOtherCopy()) return exitCode;
  OpenStartupWindows();
  CheckHelpFile();
  // A headless run leaves the user's desktop as it found it.
  if (!Unattended()) RegisterAnnotationFileType();
  start_ = maplib::StartViewer(QCoreApplication::applicationDirPath().toStdString(), args_, maplib::MountedVolumes(),
                               mapSets_, *ui_);
  if (Unattended() && !start_.Ini.Loaded()) {
    std::error_code ec;
    SnapshotFailed("cannot read the configuration " + start_.Config.IniPath.string() +
                   (std::filesystem::exists(start_.Config.IniPath, ec) ? "" : ": no such file"));
    return snapshotFailure_;
  }
  if (auto exitCode = OfferPlaceNameUpdate()) return exitCode;
  if (auto exitCode = ChooseMapSet()) return exitCode;
  if (auto exitCode = LoadMapSet()) return exitCode;
  CreateMapWindow();
  // A snapshot of a named map or position goes there directly, not by way of the last
  // map or the annotation file's start position.
  const bool placedByRequest = Unattended() && !(shot_.map.empty() && shot_.at.empty());
  if (!placedByRequest) ShowFirstMap(true);
  OpenAnnotationFile(true, !placedByRequest);
  // "Restoring {Spike}...": the map set's measurement spike and its marker (an annotation
  // file's own spike, placed while opening it, wins).
  if (window_->Annotations().MSpike.empty()) window_->SetMeasurementSpike(session_.MeasurementSpike);
  loader_->SaveAnnotationsIfModified = [this] { return window_->AutoSaveAnnotations("when the map set closes"); };
  splash_->hide();
  logger_->Log("Victor Image .DLL Info: " + imagefiles::ImageWritersVersionText());
  window_->openMapSet = [this] { OpenOtherMapSet(); };
  window_->reloadMapSet = [this] { SwitchMapSet(session_.MapSetCode, true); };
  if (links_) links_->Attach(*window_);
  if (Unattended()) ArrangeSnapshot();
  return std::nullopt;
}

std::optional<int> StartupSequence::TakeSnapshotOptions() {
  if (std::string error; !viewer::TakeSnapshotOptions(args_, shot_, error)) {
    std::cerr << "cartavo: " << error << "\n";
    return 2;
  }
  return std::nullopt;
}

// One copy at a time: a second start asks the first to come to the front and ends. Either
// sign counts: the lock (a first copy still starting, or too busy to beat its tag) or a
// live tag. A snapshot draws its picture beside a running viewer and takes no part in it.
std::optional<int> StartupSequence::CheckOtherCopy() {
  if (Unattended()) return std::nullopt;
  const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
  instance_.emplace();
  if (ipc::RunningProgramTag others; instance_->OtherCopyRunning() || others.IsProgramRunning(self)) {
    others.RequestFront(self);
    std::cerr << "cartavo: another copy of the viewer is already running\n";
    return maplib::kExitAlreadyRunning;
  }
  // Without its blocks the viewer still shows maps; other programs cannot reach it.
  try {
    links_ = std::make_unique<ProgramLinks>(self);
  } catch (const ipc::SharedBlockError& e) {
    std::cerr << "cartavo: " << e.what() << "\n";
    linksFailure_ = e.what();
  }
  return std::nullopt;
}

void StartupSequence::OpenStartupWindows() {
  logger_.emplace();
  splash_.emplace();
  splash_->show();
  ui_ = std::make_unique<StartupInterface>(*logger_, *splash_);
  ui_->unattended = Unattended();
  if (!linksFailure_.empty()) logger_->ForceLog(linksFailure_);
}

void StartupSequence::CheckHelpFile() {
  const std::filesystem::path helpFile =
      maplib::DefaultConfig(QCoreApplication::applicationDirPath().toStdString()).HelpFile;
  ui_->Status("Checking help file " + helpFile.string() + "...");
  if (!std::filesystem::exists(helpFile))
    ui_->Message(maplib::MessageKind::Warning,
                 "The Cartavo help file could not be found. Help may not be available. This problem might be "
                 "solved by reinstalling Cartavo from the distribution CD.");
}

void StartupSequence::RegisterAnnotationFileType() {
  ui_->Status("Registering .hwp extension as Hypertext WayPoint...");
  if (const auto data = UserDataFolder()) {
    std::string error;
    if (!viewer::RegisterAnnotationFileType(*data, QCoreApplication::applicationFilePath().toStdString(), error))
      logger_->Log("Unable to register the .hwp file type: " + error);
  }
}

// Place-name data sets older than their source tables are rebuilt by the converter,
// which is started from the program folder with an argument list (never a shell).
std::optional<int> StartupSequence::OfferPlaceNameUpdate() {
  const auto outdated = maplib::OutdatedPlaceNameFiles(start_.Config.DBDir);
  if (outdated.empty() || !ui_->Confirm(maplib::PlaceNameUpdateQuestion(outdated))) return std::nullopt;
  const maplib::ProgramCall call =
      maplib::PlaceNameConverterCall(start_.Config, QCoreApplication::applicationFilePath().toStdString());
  QStringList arguments;
  for (const auto& a : call.Arguments) arguments << QString::fromStdString(a);
  if (!QProcess::startDetached(QString::fromStdString(call.Program.string()), arguments))
    logger_->ForceLog("Unable to start " + call.Program.string());
  return maplib::kExitPlaceNameConverter;
}

std::optional<int> StartupSequence::ChooseMapSet() {
  splash_->ShowStep("Choosing starting State...");
  mapSetDialog_.emplace();
  mapSetDialog_->LoadItems(start_.Config.DBDir, mapSets_);
  const maplib::StartChoice choice = maplib::ChooseStartMapSet(start_.Command.StartCode, mapSetDialog_->Items(),
                                                               start_.Config.StartMapSet, start_.Config.DBDir, *ui_);
  code_ = choice.Code;
  if (choice.kind == maplib::StartChoice::NoMapSets) return maplib::kExitMapSetCancelled;
  const auto& items = mapSetDialog_->Items();
  if (Unattended() && choice.kind != maplib::StartChoice::Dialog &&
      std::none_of(items.begin(), items.end(), [&](const auto& item) { return item.Code == code_; })) {
    SnapshotFailed("no map set '" + code_ + "' in " + start_.Config.DBDir.string());
    return snapshotFailure_;
  }
  if (choice.kind == maplib::StartChoice::Dialog) {
    // A snapshot run takes the preselected map set instead of asking, unless it named
    // one that is not there.
    if (Unattended()) {
      // A code asked for (--mapset or a two-letter parameter) that is not there.
      std::string asked = start_.Command.StartCode;
      for (const std::string& p : start_.Command.Parameters)
        if (p.size() == 2 && std::isalpha(static_cast<unsigned char>(p[0])) &&
            std::isalpha(static_cast<unsigned char>(p[1])))
          asked = p;
      if (!asked.empty()) {
        SnapshotFailed("no map set '" + asked + "' in " + start_.Config.DBDir.string());
        return snapshotFailure_;
      }
    }
    if (Unattended()) {
      code_ = mapSetDialog_->Items()[static_cast<size_t>(std::max(0, choice.Preselect))].Code;
    } else {
      if (!mapSetDialog_->Ask(start_.Config.StartMapSet)) return maplib::kExitMapSetCancelled;
      code_ = mapSetDialog_->SelectedCode();
      reopen_ = mapSetDialog_->ReopenProject();
    }
  }
  return std::nullopt;
}

std::optional<int> StartupSequence::LoadMapSet() {
  session_.Config = start_.Config;
  session_.Survey.SetIndexWrites(!Unattended());  // a snapshot writes nothing but its picture
  loader_.emplace(session_, start_.Ini, table_, mapSets_, *ui_);
  loader_->SetCaptions = [this](const std::string& name) { splash_->SetMapSetName(name); };
  splash_->ShowStep("Reading map information database ...");
  if (!loader_->LoadMapSet(code_)) return 1;
  return std::nullopt;
}

void StartupSequence::CreateMapWindow() {
  splash_->ShowStep("Creating Cartavo...");
  window_.emplace(session_, table_, start_.Ini, *logger_);
  if (Unattended()) window_->SetUnattended([this](const std::string& why) { SnapshotFailed(why); });
  loader_->SetCaptions = [this](const std::string& name) {
    splash_->SetMapSetName(name);
    window_->setWindowTitle(ToQt("Cartavo: " + name));
  };
  loader_->CloseCoordinateSearch = [this] { window_->CloseCoordinateSearch(); };
  splash_->ShowStep("Showing viewer...");
  // Unattended, the window is laid out as if shown but drawn only once, into the picture.
  if (Unattended()) window_->setAttribute(Qt::WA_DontShowOnScreen);
  window_->show();
}

// The first map: the command line's position, else the last map of this map set, else
// the map set's start position.
void StartupSequence::ShowFirstMap(bool fromCommandLine) {
  MapWindow& window = *window_;
  bool shown = false;
  for (const auto& p : fromCommandLine ? start_.Command.Parameters : std::vector<std::string>{}) {
    geodesy::LatLon ll;
    std::string comment, cleaned;
    if (geodesy::ParseCoordinate(p, ll, comment, cleaned, session_.Parser) &&
        table_.FindMapAnyScale(ll, maplib::kMapUnknown) >= 0 && window.ShowLatLon(ll, 100)) {
      window.Log("Using starting coordinate from command line.");
      shown = true;
      break;
    }
  }
  const maplib::MapSetRestore& restore = session_.Restore;
  if (!shown && reopen_ && !restore.MapName.empty()) {
    auto restoreView = [&](const std::string& logText) {
      window.FitMap(ViewGeometry::Fit::Percent, restore.Zoom);
      window.CenterMapAt(restore.CenterX, restore.CenterY);
      window.SaveMapCenter();
      window.Log(logText);
      shown = true;
    };
    if (maplib::IsMosaikaRestore(restore.MapName) && window.LoadMosaika(restore.MapName)) {
      restoreView("Previous Mosaika map " + restore.MapName + " used.");
    } else if (window.LoadMapByName(restore.MapName)) {
      restoreView("Restored " + restore.MapName + " for startup.");
    } else {
      window.Log("Unable to find map '" + restore.MapName + "' for startup.");
    }
  }
  if (!shown) {
    geodesy::LatLon ll;
    std::string comment, cleaned;
    shown = geodesy::ParseCoordinate(mapSets_.MapSetStartText(session_.MapSetCode), ll, comment, cleaned,
                                     session_.Parser) &&
            window.ShowLatLon(ll, 100);
  }
  if (!shown && table_.Count() > 0) {
    // A map set that does not cover its own start position still opens on a map: the
    // first of the largest scale, whole.
    int first = 0;
    for (size_t i = 0; i < table_.Count(); ++i)
      if (maplib::MapTypeOfFilename(table_[i].Filename) == maplib::kMap24K) {
        first = static_cast<int>(i);
        break;
      }
    if (window.ShowMap(first)) window.FitMap(ViewGeometry::Fit::Page);
  }
}

// The annotation file: the command line's, else the one of the last run; a new one
// when the project is not reopened (or there never was one).
void StartupSequence::OpenAnnotationFile(bool fromCommandLine, bool goToItsStart) {
  if (reopen_) {
    splash_->ShowStep("Reading Waypoints...");
    if (fromCommandLine && !start_.Command.AnnotationFile.empty()) {
      session_.Config.AnnotationFile = start_.Command.AnnotationFile;
      window_->Log("Command line annotation '" + session_.Config.AnnotationFile.string() + "' opened.");
    }
    if (!session_.Config.AnnotationFile.empty()) {
      window_->OpenAnnotations(session_.Config.AnnotationFile, goToItsStart);
      return;
    }
  }
  window_->NewAnnotationFile();
}

// "&Open Map Set...": close this one, open the chosen one, reopen where it was left.
void StartupSequence::OpenOtherMapSet() {
  if (!mapSetDialog_->Ask(session_.MapSetCode)) return;
  SwitchMapSet(mapSetDialog_->SelectedCode(), mapSetDialog_->ReopenProject());
}

// Closes the open map set where the view stands and opens `code`; `reopen`: show the
// map and position it was left at, and keep the annotation file.
void StartupSequence::SwitchMapSet(std::string code, bool reopen) {
  const PixelPoint c = window_->MapCenter();
  loader_->CloseMapSet({true, static_cast<int>(c.x), static_cast<int>(c.y), window_->CurrentZoom()});
  window_->ClearMap();
  if (!loader_->LoadMapSet(code)) {
    window_->close();
    return;
  }
  window_->MapSetLoaded();
  reopen_ = reopen;
  ShowFirstMap(false);
  if (!reopen_) window_->NewAnnotationFile();
  window_->SetMeasurementSpike(session_.MeasurementSpike);
}

// For screenshots and whole-program tests: show what was asked, draw once, save the
// window, quit; a request that cannot be met ends with a one-line reason.
void StartupSequence::ArrangeSnapshot() {
  MapWindow& window = *window_;
  if (shot_.width > 0) window.resize(shot_.width, shot_.height);
  if (!shot_.annotations.empty()) {
    if (!std::filesystem::is_regular_file(shot_.annotations))
      SnapshotFailed("no annotation file " + shot_.annotations);
    else
      window.OpenAnnotations(shot_.annotations, shot_.at.empty() && shot_.map.empty());
  }
  if (!shot_.map.empty() && !window.LoadMapByName(shot_.map))
    SnapshotFailed("no map named '" + shot_.map + "' in this map set");
  if (!shot_.at.empty()) {
    geodesy::LatLon ll;
    std::string comment, cleaned;
    if (!geodesy::ParseCoordinate(shot_.at, ll, comment, cleaned, session_.Parser))
      SnapshotFailed("'" + shot_.at + "' is not a position");
    else if (!window.ShowLatLon(ll, shot_.zoom.value_or(100)))
      SnapshotFailed("no map at '" + shot_.at + "'");
  } else if (shot_.zoom) {
    const PixelPoint c = window.MapCenter();
    window.FitMap(ViewGeometry::Fit::Percent, *shot_.zoom);
    window.CenterMapAt(c.x, c.y);
  }
  // Drawn as soon as the event loop runs: nothing waits for the timers of interactive use.
  QTimer::singleShot(0, [this] {
    window_->Settle();
    if (!shot_.printPdf.empty()) {
      if (!snapshotFailure_) PrintToPdf();
    } else if (!shot_.exportJob.output.empty()) {
      if (!snapshotFailure_) Export();
    } else if (!snapshotFailure_) {
      QImageWriter writer(QString::fromStdString(shot_.output));
      // A PNG with the fastest compression: written in half the time, 2 % larger.
      if (writer.format() == "png") writer.setQuality(80);
      if (!writer.write(window_->grab().toImage())) SnapshotFailed("cannot write " + shot_.output);
    }
    window_->close();
  });
}

void StartupSequence::Export() {
  const ExportOutcome outcome = window_->Parts().mapExport.RunHeadless(shot_.exportJob);
  if (!outcome.done) SnapshotFailed(outcome.failure);
}

void StartupSequence::PrintToPdf() {
  MapWindowParts& p = window_->Parts();
  if (shot_.grid) p.options.KilometreGrid = *shot_.grid;
  p.print.Printer().UsePdf(shot_.printPdf, shot_.paper == "A4" ? QPageSize::A4 : QPageSize::Letter, shot_.landscape);
  p.print.ForceScale(shot_.printScale);
  if (!p.print.PrintViewedMap()) {
    const std::string& why = p.print.LastFailure();
    SnapshotFailed(p.print.LastStatus().empty() ? "nothing to print"
                                                : p.print.LastStatus() + (why.empty() ? "" : ": " + why));
  }
}

void StartupSequence::SnapshotFailed(const std::string& why) {
  if (snapshotFailure_) return;  // the first reason is the one that counts
  std::string line = why;        // one line, whatever the message box would have shown
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  std::cerr << "cartavo: " << FromQt(ToQt(line)) << "\n";
  snapshotFailure_ = 1;
}

int StartupSequence::ShutDown(int eventLoopResult) {
  // A headless run writes nothing but its picture: the next interactive start finds the
  // configuration (last map set, map, window) as it was.
  if (Unattended()) return snapshotFailure_ ? snapshotFailure_ : eventLoopResult;
  const PixelPoint c = window_->MapCenter();
  maplib::MapSetLoader::ViewState view;
  view.CenterX = static_cast<int>(c.x);
  view.CenterY = static_cast<int>(c.y);
  view.Zoom = window_->CurrentZoom();
  window_->WriteOptions();
  maplib::WriteShutdownKeys(start_.Ini, session_.Config);
  loader_->CloseMapSet(view);  // also puts the configuration file on disk
  return snapshotFailure_ ? snapshotFailure_ : eventLoopResult;
}

}  // namespace viewer
