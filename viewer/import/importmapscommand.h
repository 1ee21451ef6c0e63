#pragma once
// File > "&Import Maps...": the import window, then the import of each scan into the
// chosen map set with the progress window showing the file and its step, and a summary
// at the end (every failure with its reason).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maplib/mapsets.h"
#include "maplib/userinterface.h"
#include "viewer/import/importmapsdialog.h"

class QWidget;

namespace viewer {

class ProgressWindow;

struct ImportMapsOutcome {
  int imported = 0, failed = 0;
  bool intoOpenSet = false;  // maps went into the map set the viewer has open
  std::string summary;       // what the closing message says
};

class ImportMapsCommand {
 public:
  ImportMapsCommand(QWidget& window, const maplib::Session& session, maplib::UserInterface& ui);
  ~ImportMapsCommand();

  // Opens the window and imports what it was given.
  void Run();
  // The import alone, reported through the progress window, the log and a message.
  ImportMapsOutcome Import(const ImportMapsChoices& choices);
  // The map-set folder the window proposes: the folder holding the open set's DB folder
  // when its maps lie beside it in MAPDATA, else empty.
  QString ProposedFolder() const;
  // Whether DIR/DB/CODE.MI is the record file of the open map set.
  bool IsOpenSet(const std::filesystem::path& recordFile) const;
  ProgressWindow* Progress() const { return progress_.get(); }
  // Reads the open map set again, so that maps just imported into it are shown.
  std::function<void()> reloadMapSet;

 private:
  QWidget& window_;
  const maplib::Session& session_;
  maplib::UserInterface& ui_;
  std::unique_ptr<ProgressWindow> progress_;
};

}  // namespace viewer
