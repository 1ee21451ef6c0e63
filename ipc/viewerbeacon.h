#pragma once
// The viewer's heartbeat, through which the GPS tool learns that the viewer runs. Block
// "CartavoViewer RunningTest", 12 bytes:
//   0 double: time stamp written at every heartbeat of the viewer (timestamp.h)
//   8 byte: 1 = someone asks the viewer to come to the front
//   9 3 bytes reserved
#include <memory>

#include "ipc/sharedblock.h"
#include "ipc/timestamp.h"

namespace ipc {

inline constexpr const char* kViewerBeaconName = "CartavoViewer RunningTest";
inline constexpr size_t kViewerBeaconSize = 12;

class ViewerBeacon {
 public:
  // Makes or opens the block and clears the front request; throws SharedBlockError.
  explicit ViewerBeacon(Clock clock = LocalTimeStamp);
  ~ViewerBeacon();
  // The viewer's heartbeat: the time stamp; true (and the request cleared) when someone
  // asked the viewer to come to the front.
  bool Beat();
  // The GPS tool's view: a heartbeat less than 15 seconds old. A block that nobody beat
  // into holds 0 and reads as not alive.
  bool IsViewerAlive() const;
  void RequestFront();

 private:
  Clock clock_;
  std::unique_ptr<SharedBlock> block_;
};

}  // namespace ipc
