#include "ipc/viewerbeacon.h"

#include "common/binary.h"

namespace ipc {

ViewerBeacon::ViewerBeacon(Clock clock)
    : clock_(std::move(clock)), block_(std::make_unique<SharedBlock>(kViewerBeaconName, kViewerBeaconSize)) {
  block_->Data()[8] = 0;
}

ViewerBeacon::~ViewerBeacon() = default;

bool ViewerBeacon::Beat() {
  uint8_t* p = block_->Data();
  common::WriteF64LE(p, clock_());
  if (p[8] == 0) return false;
  p[8] = 0;
  return true;
}

// A signed difference: a time stamp from the future (a clock set back) reads as alive.
bool ViewerBeacon::IsViewerAlive() const { return clock_() - common::ReadF64LE(block_->Data()) < 15 * kOneSecond; }

void ViewerBeacon::RequestFront() { block_->Data()[8] = 1; }

}  // namespace ipc
