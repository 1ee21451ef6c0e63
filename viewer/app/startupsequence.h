#pragma once
// The viewer's run from the command line to the exit code: the start-up steps in their
// order (snapshot options, the single-copy check, help file, file type, configuration,
// place-name update, map-set choice and loading, the map window, the first map and the
// annotation file), the event loop, and the shut-down writes.
#include <QApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/startup.h"
#include "viewer/app/mapsetdialog.h"
#include "viewer/app/snapshotoptions.h"
#include "viewer/app/splashwindow.h"
#include "viewer/desktopintegration.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/programlinks/programlinks.h"

namespace viewer {

class StartupInterface;

class StartupSequence {
 public:
  // `args`: the command line without the program name.
  explicit StartupSequence(std::vector<std::string> args);
  ~StartupSequence();
  StartupSequence(const StartupSequence&) = delete;
  StartupSequence& operator=(const StartupSequence&) = delete;

  // Starts the viewer, runs `app`'s event loop while the map window is open and writes
  // the configuration back; the program's exit code.
  int Run(QApplication& app);

 private:
  // The steps before the event loop; an exit code when the run ends there.
  std::optional<int> Start();
  std::optional<int> TakeSnapshotOptions();
  std::optional<int> CheckOtherCopy();
  void OpenStartupWindows();
  void CheckHelpFile();
  void RegisterAnnotationFileType();
  std::optional<int> OfferPlaceNameUpdate();
  std::optional<int> ChooseMapSet();
  std::optional<int> LoadMapSet();
  void CreateMapWindow();
  void ShowFirstMap(bool fromCommandLine);
  // `goToItsStart`: show the position the file asks to open at (its start position).
  void OpenAnnotationFile(bool fromCommandLine, bool goToItsStart);
  void OpenOtherMapSet();
  void SwitchMapSet(std::string code, bool reopen);
  void ArrangeSnapshot();
  void SnapshotFailed(const std::string& why);
  int ShutDown(int eventLoopResult);

  bool Unattended() const { return shot_.Unattended(); }
  // --print-pdf: the viewed region at the scale asked for, into the PDF file.
  void PrintToPdf();
  // --export: the map picture and its files.
  void Export();

  // Members in the order the steps make them, so that they go in reverse.
  std::vector<std::string> args_;
  SnapshotOptions shot_;
  std::optional<SingleInstance> instance_;
  std::string linksFailure_;  // why the shared blocks could not be opened
  maplib::MapSetTable& mapSets_;
  std::optional<LogWindow> logger_;
  std::optional<SplashWindow> splash_;
  std::unique_ptr<StartupInterface> ui_;
  maplib::ViewerStartup start_;
  std::optional<MapSetDialog> mapSetDialog_;
  std::string code_;    // the map set to open
  bool reopen_ = true;  // reopen the last map and annotation file of the map set
  maplib::Session session_;
  maplib::MapTable table_;
  std::optional<maplib::MapSetLoader> loader_;
  std::optional<MapWindow> window_;
  std::unique_ptr<ProgramLinks> links_;  // taken at the single-copy check, before the window
  int snapshotFailure_ = 0;              // 1 when a snapshot request could not be met
};

}  // namespace viewer
