// The viewer's request processing on shared blocks of any contents: another program (or a
// damaged block left from an earlier run) may hold anything. The input, repeated to fill
// both blocks, is processed as one heartbeat would; no request may stay pending after it,
// whatever its data, and publishing and recording keys on such a block must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "ipc/apiblock.h"
#include "ipc/ipcblock.h"

namespace {

// Does nothing, except fail when the input asks it to, so that the failure path runs.
struct QuietViewer : ipc::ViewerActions {
  bool failing = false;
  void Act() {
    if (failing) throw std::runtime_error("failed");
  }
  void Log(const std::string&) override {}
  void ShowUTM(const geodesy::UtmCoord&) override { Act(); }
  void ShowLatLon(const geodesy::LatLon&) override { Act(); }
  void SetZoom(int) override { Act(); }
  void ShowGpsMarker(const geodesy::LatLon&) override { Act(); }
  void RemoveGpsMarker() override { Act(); }
  void RedrawAnnotations() override { Act(); }
  void LoadAnnotationFile(const std::string&) override { Act(); }
  bool HasAnnotationFile() override { return true; }
  void SaveAnnotationFile() override { Act(); }
  void WriteAnnotationFile(const std::string&) override { Act(); }
  void SlideFirst() override { Act(); }
  void SlideNext() override { Act(); }
  void SlidePrevious() override { Act(); }
  void SetWindow(int, int, int, int) override { Act(); }
  void NextMapType() override { Act(); }
};

std::vector<uint8_t> Filled(const uint8_t* data, size_t size, size_t blockSize) {
  std::vector<uint8_t> block(blockSize);
  for (size_t i = 0; i < blockSize; ++i) block[i] = data[i % size];
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  QuietViewer viewer;
  viewer.failing = data[0] & 1;
  const bool pathsAllowed = data[0] & 2;

  {
    std::vector<uint8_t> ipcBytes = Filled(data, size, ipc::ipclayout::kSize);
    ipc::IpcBlock block(ipcBytes.data());
    ipc::ProcessIpcRequests(block, viewer, pathsAllowed);
    using namespace ipc::ipclayout;
    for (size_t flag : {kCenterUtmFlag, kCenterLatLonFlag, kSetScaleFlag, kMarkerFlag, kNoteWaypointFlag,
                        kReannotateFlag, kLoadFileFlag, kSaveFileFlag, kWriteFileFlag, kSetZoomFlag, kSlideFirstFlag,
                        kSlideNextFlag, kSlidePreviousFlag, kSetWindowFlag, kNextMapTypeFlag})
      if (ipcBytes[flag] != 0) std::abort();
    block.PublishMap(block.ClientName());
    block.PublishCursor(ipc::ReadUtmRecord(ipcBytes.data() + kCenterUtm),
                        ipc::ReadLatLonRecord(ipcBytes.data() + kCenterLatLon), 100);
  }

  {
    std::vector<uint8_t> apiBytes = Filled(data, size, ipc::apilayout::kSize);
    ipc::ApiBlock api(apiBytes.data());
    bool announced = false;
    ipc::ProcessApiRequests(api, viewer, pathsAllowed, announced);
    using namespace ipc::apilayout;
    for (size_t flag : {kCenterUtmFlag, kCenterLatLonFlag, kSetZoomFlag, kLoadFileFlag, kSaveFileFlag, kWriteFileFlag,
                        kSetWindowFlag})
      if (apiBytes[flag] | apiBytes[flag + 1] | apiBytes[flag + 2] | apiBytes[flag + 3]) std::abort();
    ipc::KeyRecord key;
    key.name = ipc::ReadZeroText(apiBytes.data() + kClientName, kTextField);
    key.description = key.note = key.name;
    api.RecordKey(key);
    if (api.RingIndex() < 0 || api.RingIndex() >= static_cast<int32_t>(kRingEntries)) std::abort();
  }
  return 0;
}
