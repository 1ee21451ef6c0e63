#pragma once
// The GPS tool's side of the block it shares with the viewer: the GPS marker and the
// map centre. Without a running viewer the posts land in a block nobody reads.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "gps/livetracking.h"
#include "ipc/ipcblock.h"
#include "ipc/sharedblock.h"

namespace gps {

class ViewerLink : public PositionSink {
 public:
  // The name the viewer's log shows for our requests.
  static constexpr const char* kClientName = "crvgps";

  // Creates or opens the block. A block the viewer has made is left as the viewer keeps
  // it, but for a marker still pending from an earlier run, which is withdrawn; a new
  // block is initialised the way the viewer initialises it.
  ViewerLink();
  bool IsOpen() const { return block_ != nullptr; }
  const std::string& OpenError() const { return error_; }

  void PlaceMarker(const geodesy::LatLon& position, int state) override;
  void RemoveMarker() override;
  void CenterMap(const geodesy::LatLon& position) override;

  // The viewer's current annotation file; empty without the viewer.
  std::string AnnotationFile() const;
  // Asks the viewer to save its annotation file and waits for it, running `idle` between
  // looks. False when the viewer did not take the request in time.
  bool SaveAnnotationFileAndWait(const std::function<void()>& idle,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Asks the viewer to load `file`; false when it cannot be posted.
  bool LoadAnnotationFile(const std::string& file);

 private:
  std::unique_ptr<ipc::SharedBlock> memory_;
  std::unique_ptr<ipc::IpcBlock> block_;
  std::string error_;
};

}  // namespace gps
