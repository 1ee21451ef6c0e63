#pragma once
// The block the viewer shares with the GPS tool and the seamer: "Cartavo_IPC_Block", 976
// bytes. The viewer publishes its state in the first 312 bytes (cursor, map, annotation
// file, zoom); the rest holds requests that clients post and the viewer carries out on its
// heartbeat. Each request is its data and a one-byte flag: 1 pending, 0 done. A client
// writes the data first and the flag last and never overwrites a pending request; only
// the viewer clears a flag.
//
// Short strings: a length byte and that many Windows-1252 characters in capacity + 1
// bytes. UTM record: easting and northing as 80-bit extended, zone as int32 (24 bytes).
// Lat/lon record: longitude then latitude as extended (20 bytes), NAD27.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/binary.h"
#include "geodesy/coordinates.h"
#include "ipc/vieweractions.h"

namespace ipc {

inline constexpr const char* kIpcBlockName = "Cartavo_IPC_Block";
inline constexpr const char* kUnknownClient = " ?Remote Process? ";

// The offsets of the block's fields. Flags are single bytes.
namespace ipclayout {
inline constexpr size_t kSize = 976;
inline constexpr size_t kSequence = 0, kCursorUtm = 4, kCursorLatLon = 28, kMapName = 48, kWaypointFile = 177,
                        kViewZoom = 308;
inline constexpr size_t kClientName = 312, kCenterUtm = 444, kCenterUtmFlag = 468, kCenterLatLon = 470,
                        kCenterLatLonFlag = 490, kSetScale = 492, kSetScaleFlag = 496, kNoteWaypoint = 497,
                        kNoteWaypointFlag = 626, kReannotateFlag = 627, kLoadFile = 628, kLoadFileFlag = 757,
                        kSaveFileFlag = 758, kWriteFile = 759, kWriteFileFlag = 888, kSetZoom = 892, kSetZoomFlag = 896,
                        kSlideFirstFlag = 897, kSlideNextFlag = 898, kSlidePreviousFlag = 899, kWindowLeft = 900,
                        kWindowWidth = 904, kWindowTop = 908, kWindowHeight = 912, kSetWindowFlag = 916,
                        kNextMapTypeFlag = 918, kMarkerLatitude = 920, kMarkerLongitude = 930, kMarkerState = 940,
                        kMarkerTokens = 944, kMarkerFlag = 975;
inline constexpr size_t kTextCapacity = 128, kTokensCapacity = 30;
}  // namespace ipclayout

// The records as the blocks hold them.
void WriteUtmRecord(uint8_t* p, const geodesy::UtmCoord& utm);
geodesy::UtmCoord ReadUtmRecord(const uint8_t* p);
void WriteLatLonRecord(uint8_t* p, const geodesy::LatLon& ll);
geodesy::LatLon ReadLatLonRecord(const uint8_t* p);

// The change counter: 0 while the viewer writes its fields, then the old value plus one
// (unsigned, so it wraps), never 0 after a finished write.
uint32_t NextSequence(uint32_t old);
// Runs `write` (the viewer's fields) under that rule, the counter at `sequence`.
template <typename Write>
void PublishUnderSequence(uint8_t* sequence, Write write) {
  const uint32_t old = common::ReadU32LE(sequence);
  common::WriteU32LE(sequence, 0);
  write();
  common::WriteU32LE(sequence, NextSequence(old));
}

// A position a request may carry: finite, and a UTM zone of 1..60.
bool UsablePosition(const geodesy::UtmCoord& utm);
bool UsablePosition(const geodesy::LatLon& ll);

// The fields of the block at `data` (976 bytes; not owned).
class IpcBlock {
 public:
  explicit IpcBlock(uint8_t* data) : p_(data) {}
  uint8_t* Data() const { return p_; }

  // What the viewer and the GPS tool do when they open the block: counter 0, the unknown
  // client name, every request flag but the GPS marker's cleared.
  void Initialise();

  // The viewer's side: each write under the sequence rule.
  void PublishCursor(const geodesy::UtmCoord& utm, const geodesy::LatLon& ll, int zoom);
  void PublishMap(const std::string& mapName);
  void PublishAnnotationFile(const std::string& file);
  int32_t Sequence() const;
  std::string MapName() const;
  std::string AnnotationFile() const;

  // The client's side: false when a request of the same kind is still pending.
  bool PostCenterLatLon(const std::string& client, const geodesy::LatLon& ll);
  bool PostLoadAnnotationFile(const std::string& client, const std::string& file);
  bool PostSaveAnnotationFile(const std::string& client);
  // Posts the save and waits, running `idle` between looks (a window's pending events),
  // until the viewer has taken it or `timeout` has passed. A save of the same kind still
  // pending returns at once. Whether the viewer took it within the time: the caller can
  // tell the user instead of going on as if the file had been saved.
  enum class SaveWait { Taken, AlreadyPending, TimedOut };
  SaveWait SaveAnnotationFileAndWait(const std::string& client, const std::function<void()>& idle,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // A marker the viewer has not taken yet is withdrawn and nothing is written (false);
  // state 0 removes the marker.
  bool PostGpsMarker(const geodesy::LatLon& ll, int32_t state);

  std::string ClientName() const;
  bool Pending(size_t flagOffset) const { return p_[flagOffset] != 0; }

 private:
  uint8_t* p_;
};

// The viewer's heartbeat work: every pending request in the fixed order, each carried
// out, cleared and logged. `pathsAllowed`: the block is still this user's alone, so the
// file names in it may be used; otherwise requests naming files are refused.
void ProcessIpcRequests(IpcBlock& block, ViewerActions& viewer, bool pathsAllowed);

}  // namespace ipc
