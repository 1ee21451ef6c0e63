#pragma once
// The viewer's side of the shared blocks: its running-program tag, its heartbeat, the
// inter-program block and the block for outside programs. Made before the map window, so
// that a second copy is turned away at once; attached to the window once it exists, after
// which a 500 ms heartbeat carries out the requests and the window's moves are published.
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ipc/apiblock.h"
#include "ipc/ipcblock.h"
#include "ipc/programtag.h"
#include "ipc/sharedblock.h"
#include "ipc/viewerbeacon.h"

class QKeyEvent;

namespace viewer {

class MapWindow;
class MapRequests;

class ProgramLinks : public QObject {
 public:
  // Takes the tag of `ownProgram` and opens the blocks; throws ipc::SharedBlockError.
  explicit ProgramLinks(const std::filesystem::path& ownProgram);
  ~ProgramLinks() override;

  // Publishes the window's state and starts the heartbeat.
  void Attach(MapWindow& window);
  // One heartbeat: the tag, the viewer heartbeat, then the requests of both blocks.
  void Tick();
  // A key pressed on the map, before the key's own action.
  void RecordKey(const QKeyEvent& e);

 private:
  void PublishCursor();
  void PublishChanges();
  void PublishAnnotationFile(const std::string& file);
  void ComeToFront();

  MapWindow* window_ = nullptr;
  std::unique_ptr<MapRequests> requests_;
  ipc::RunningProgramTag tag_;
  std::optional<ipc::ViewerBeacon> beacon_;
  std::optional<ipc::SharedBlock> ipcMemory_, apiMemory_;
  std::optional<ipc::IpcBlock> ipc_;
  std::optional<ipc::ApiBlock> api_;
  bool apiAnnounced_ = false;
  std::string publishedMap_, publishedFile_;
  QTimer heartbeat_;
};

}  // namespace viewer
