/*
 * Opens the block shared with the viewer and posts GPS marker, map centre and annotation-file
 * requests into it. Every method checks block_ first, so after a failed open posts do nothing and
 * queries return empty or false.
 */
#include "gps/viewerlink.h"

namespace gps {

ViewerLink::ViewerLink() {
  try {
    memory_ = std::make_unique<ipc::SharedBlock>(ipc::kIpcBlockName, ipc::ipclayout::kSize);
  } catch (const ipc::SharedBlockError& e) {
    error_ = e.what();
    return;
  }
  block_ = std::make_unique<ipc::IpcBlock>(memory_->Data());
  // Only a block this call created is initialised; an existing block keeps its contents.
  if (memory_->Created()) block_->Initialise();
  // The marker flag is cleared in either case, which withdraws a marker left pending from an
  // earlier run.
  memory_->Data()[ipc::ipclayout::kMarkerFlag] = 0;
}

void ViewerLink::PlaceMarker(const geodesy::LatLon& position, int state) {
  if (block_) block_->PostGpsMarker(position, state);
}

void ViewerLink::RemoveMarker() {
  // Removal posts an empty position with state 0.
  if (block_) block_->PostGpsMarker(geodesy::LatLon{}, 0);
}

void ViewerLink::CenterMap(const geodesy::LatLon& position) {
  if (block_) block_->PostCenterLatLon(kClientName, position);
}

std::string ViewerLink::AnnotationFile() const { return block_ ? block_->AnnotationFile() : std::string(); }

bool ViewerLink::SaveAnnotationFileAndWait(const std::function<void()>& idle, std::chrono::milliseconds timeout) {
  // Only the Taken outcome counts as success; any other wait result gives false.
  return block_ && block_->SaveAnnotationFileAndWait(kClientName, idle, timeout) == ipc::IpcBlock::SaveWait::Taken;
}

bool ViewerLink::LoadAnnotationFile(const std::string& file) {
  return block_ && block_->PostLoadAnnotationFile(kClientName, file);
}

}  // namespace gps
