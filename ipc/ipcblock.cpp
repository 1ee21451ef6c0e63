/*
 * Implements the inter-program block. IpcBlock publishes cursor, map and annotation file for
 * clients. Its Post methods let a client fill a request's data and then set that request's
 * one-byte flag. On the viewer's side, ProcessIpcRequests carries out every set flag and clears
 * it. Positions are stored as 10-byte extended numbers and texts as short strings of
 * kTextCapacity. A post fails while its flag is still set, so a request the viewer has not yet
 * taken is never overwritten. The GPS marker is handled differently: its pending flag is withdrawn
 * instead.
 */
#include "ipc/ipcblock.h"

#include <cmath>
#include <exception>
#include <functional>
#include <thread>

#include "common/binary.h"
#include "geodesy/coordformat.h"
#include "ipc/requeststep.h"

namespace ipc {

using namespace ipclayout;

// The UTM record is 24 bytes: easting and northing as 10-byte extended numbers at 0 and 10, and
// the zone as an int32 at 20.
void WriteUtmRecord(uint8_t* p, const geodesy::UtmCoord& utm) {
  common::WriteExtended(p, utm.Easting);
  common::WriteExtended(p + 10, utm.Northing);
  common::WriteI32LE(p + 20, utm.Zone);
}

geodesy::UtmCoord ReadUtmRecord(const uint8_t* p) {
  geodesy::UtmCoord utm;
  utm.Easting = common::ReadExtended(p);
  utm.Northing = common::ReadExtended(p + 10);
  utm.Zone = common::ReadI32LE(p + 20);
  return utm;
}

// The lat/lon record is 20 bytes, longitude at 0 and latitude at 10.
void WriteLatLonRecord(uint8_t* p, const geodesy::LatLon& ll) {
  common::WriteExtended(p, ll.X);
  common::WriteExtended(p + 10, ll.Y);
}

geodesy::LatLon ReadLatLonRecord(const uint8_t* p) {
  geodesy::LatLon ll;
  ll.X = common::ReadExtended(p);
  ll.Y = common::ReadExtended(p + 10);
  return ll;
}

uint32_t NextSequence(uint32_t old) {
  // Zero is never returned: 0xFFFFFFFF + 1 wraps to 0 and becomes 1, while 5 simply gives 6.
  const uint32_t next = old + 1;  // wraps at 2^32 instead of overflowing
  return next == 0 ? 1 : next;
}

bool UsablePosition(const geodesy::UtmCoord& utm) {
  // Zones outside 1..60 and NaN or infinite coordinates are refused; easting and northing have no
  // range check.
  return std::isfinite(utm.Easting) && std::isfinite(utm.Northing) && utm.Zone >= 1 && utm.Zone <= 60;
}

bool UsablePosition(const geodesy::LatLon& ll) { return std::isfinite(ll.X) && std::isfinite(ll.Y); }

void IpcBlock::Initialise() {
  common::WriteI32LE(p_ + kSequence, 0);
  common::WriteShortString(p_ + kClientName, kTextCapacity, kUnknownClient);
  // These flags are single bytes, unlike the int32 flags of the API block; the request data fields
  // are left as they are.
  for (const size_t flag : {kCenterUtmFlag, kCenterLatLonFlag, kSetScaleFlag, kNoteWaypointFlag, kReannotateFlag,
                            kLoadFileFlag, kSaveFileFlag, kWriteFileFlag, kSetZoomFlag, kSlideFirstFlag, kSlideNextFlag,
                            kSlidePreviousFlag, kSetWindowFlag, kNextMapTypeFlag})
    p_[flag] = 0;
}

void IpcBlock::PublishCursor(const geodesy::UtmCoord& utm, const geodesy::LatLon& ll, int zoom) {
  // Cursor UTM, lat/lon and zoom are written inside a single PublishUnderSequence call on the
  // sequence field.
  PublishUnderSequence(p_ + kSequence, [&] {
    WriteUtmRecord(p_ + kCursorUtm, utm);
    WriteLatLonRecord(p_ + kCursorLatLon, ll);
    common::WriteI32LE(p_ + kViewZoom, zoom);
  });
}

void IpcBlock::PublishMap(const std::string& mapName) {
  PublishUnderSequence(p_ + kSequence, [&] { common::WriteShortString(p_ + kMapName, kTextCapacity, mapName); });
}

void IpcBlock::PublishAnnotationFile(const std::string& file) {
  PublishUnderSequence(p_ + kSequence, [&] { common::WriteShortString(p_ + kWaypointFile, kTextCapacity, file); });
}

int32_t IpcBlock::Sequence() const { return common::ReadI32LE(p_ + kSequence); }
std::string IpcBlock::MapName() const { return common::ReadShortString(p_ + kMapName, kTextCapacity); }
std::string IpcBlock::AnnotationFile() const { return common::ReadShortString(p_ + kWaypointFile, kTextCapacity); }
std::string IpcBlock::ClientName() const { return common::ReadShortString(p_ + kClientName, kTextCapacity); }

bool IpcBlock::PostCenterLatLon(const std::string& client, const geodesy::LatLon& ll) {
  // A pending request makes the post fail without touching the block. Otherwise the client name, a
  // zero sequence and the data are written, and the flag is set last.
  if (p_[kCenterLatLonFlag]) return false;
  common::WriteShortString(p_ + kClientName, kTextCapacity, client);
  common::WriteI32LE(p_ + kSequence, 0);
  WriteLatLonRecord(p_ + kCenterLatLon, ll);
  p_[kCenterLatLonFlag] = 1;
  return true;
}

bool IpcBlock::PostLoadAnnotationFile(const std::string& client, const std::string& file) {
  if (p_[kLoadFileFlag]) return false;
  common::WriteShortString(p_ + kClientName, kTextCapacity, client);
  common::WriteI32LE(p_ + kSequence, 0);
  common::WriteShortString(p_ + kLoadFile, kTextCapacity, file);
  p_[kLoadFileFlag] = 1;
  return true;
}

bool IpcBlock::PostSaveAnnotationFile(const std::string& client) {
  if (p_[kSaveFileFlag]) return false;
  // Unlike the other posts, this one leaves the sequence as it is.
  common::WriteShortString(p_ + kClientName, kTextCapacity, client);
  p_[kSaveFileFlag] = 1;
  return true;
}

IpcBlock::SaveWait IpcBlock::SaveAnnotationFileAndWait(const std::string& client, const std::function<void()>& idle,
                                                       std::chrono::milliseconds timeout) {
  // A save still pending from any client returns AlreadyPending at once, without waiting.
  if (!PostSaveAnnotationFile(client)) return SaveWait::AlreadyPending;
  const auto until = std::chrono::steady_clock::now() + timeout;
  // volatile makes each pass read the byte again instead of reusing an earlier value.
  const volatile uint8_t* flag = p_ + kSaveFileFlag;  // cleared by the viewer, another process
  // Polls every 10 ms and calls idle between checks, so the caller's own work goes on. On TimedOut
  // the flag stays set, so the viewer may still save later and further posts fail until it does.
  // With a zero timeout, only a flag cleared before the first check counts as Taken.
  while (*flag) {
    if (std::chrono::steady_clock::now() >= until) return SaveWait::TimedOut;
    if (idle) idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return SaveWait::Taken;
}

bool IpcBlock::PostGpsMarker(const geodesy::LatLon& ll, int32_t state) {
  // A marker still pending is withdrawn rather than replaced. The flag is cleared and false is
  // returned, so the next call writes fresh data and succeeds.
  if (p_[kMarkerFlag]) {
    p_[kMarkerFlag] = 0;
    return false;
  }
  // Latitude first here, the other way round from the lat/lon record.
  common::WriteExtended(p_ + kMarkerLatitude, ll.Y);
  common::WriteExtended(p_ + kMarkerLongitude, ll.X);
  common::WriteI32LE(p_ + kMarkerState, state);
  common::WriteShortString(p_ + kMarkerTokens, kTokensCapacity, ";;");
  p_[kMarkerFlag] = 1;
  return true;
}

void ProcessIpcRequests(IpcBlock& block, ViewerActions& viewer, bool pathsAllowed) {
  uint8_t* p = block.Data();
  // The client name is read once per call for the log lines.
  const std::string by = " by " + block.ClientName();
  // The flags here are bytes: non-zero means pending, and clearing writes 0. Each step returns its
  // log line or throws RequestRefused.
  RequestSteps steps{"IPC", viewer, block.ClientName(), [p](size_t flag) { return p[flag] != 0; },
                     [p](size_t flag) { p[flag] = 0; }};
  steps.Run(kCenterUtmFlag, [&]() -> std::string {
    const geodesy::UtmCoord utm = ReadUtmRecord(p + kCenterUtm);
    // Unlike the API block, a usable UTM position goes straight to ShowUTM, with no conversion.
    if (!UsablePosition(utm)) throw RequestRefused("the position is not a UTM position");
    viewer.ShowUTM(utm);
    return "IPC Map re-centered to " + geodesy::FormatUTM(utm, true) + by;
  });
  steps.Run(kCenterLatLonFlag, [&]() -> std::string {
    const geodesy::LatLon ll = ReadLatLonRecord(p + kCenterLatLon);
    if (!UsablePosition(ll)) throw RequestRefused("the position is not a number");
    viewer.ShowLatLon(ll);
    return "IPC Map re-centered to " + geodesy::PairText(0, ll, true) + by;
  });
  steps.Run(kSetScaleFlag, [&]() -> std::string {
    // kSetScaleFlag and kSetZoomFlag both end in SetZoom; they differ only in their log line.
    viewer.SetZoom(common::ReadI32LE(p + kSetScale));
    return "IPC Map scale set" + by;
  });
  steps.Run(kMarkerFlag, [&]() -> std::string {
    geodesy::LatLon ll;
    ll.Y = common::ReadExtended(p + kMarkerLatitude);
    ll.X = common::ReadExtended(p + kMarkerLongitude);
    const int32_t state = common::ReadI32LE(p + kMarkerState);
    // A state of 0 or below means remove, and then the position is not checked, so a removal needs
    // no valid coordinates.
    if (state > 0 && !UsablePosition(ll)) throw RequestRefused("the position is not a number");
    // The marker is a courtesy: a failure to draw it stops nothing.
    try {
      // Only std::exception is caught here; either way, the step goes on to return its log line.
      if (state <= 0)
        viewer.RemoveGpsMarker();
      else
        viewer.ShowGpsMarker(ll);
    } catch (const std::exception&) {
    }
    return "IPC GPS location loaded" + by;
  });
  steps.Run(kNoteWaypointFlag, [&]() -> std::string {
    // Only the name is logged; no viewer action is taken for this request.
    return "IPC Waypoint '" + common::ReadShortString(p + kNoteWaypoint, kTextCapacity) + "' added" + by;
  });
  steps.Run(kReannotateFlag, [&]() -> std::string {
    viewer.RedrawAnnotations();
    return "IPC Reannotation forced" + by;
  });
  steps.Run(kLoadFileFlag, [&]() -> std::string {
    const std::string file = common::ReadShortString(p + kLoadFile, kTextCapacity);
    // The name is read before this check. Without pathsAllowed the request is refused and no file
    // is opened.
    if (!pathsAllowed) throw RequestRefused("the block is not this user's alone");
    viewer.LoadAnnotationFile(file);
    return "IPC Waypoint file " + file + " forced" + by;
  });
  steps.Run(kSaveFileFlag, [&]() -> std::string {
    // With no annotation file open, the step returns an empty string and nothing is saved.
    if (!viewer.HasAnnotationFile()) return {};
    viewer.SaveAnnotationFile();
    return "IPC Waypoint file save, forced" + by;
  });
  steps.Run(kWriteFileFlag, [&]() -> std::string {
    const std::string file = common::ReadShortString(p + kWriteFile, kTextCapacity);
    if (!pathsAllowed) throw RequestRefused("the block is not this user's alone");
    viewer.WriteAnnotationFile(file);
    return "IPC Waypoint file " + file + " forced" + by;
  });
  steps.Run(kSetZoomFlag, [&]() -> std::string {
    const int32_t zoom = common::ReadI32LE(p + kSetZoom);
    viewer.SetZoom(zoom);
    return "IPC Zoom set to " + std::to_string(zoom) + by;
  });
  steps.Run(kSlideFirstFlag, [&]() -> std::string {
    viewer.SlideFirst();
    return "IPC Slide tray reset to slide 1" + by;
  });
  steps.Run(kSlideNextFlag, [&]() -> std::string {
    viewer.SlideNext();
    return "IPC Slide tray next slide" + by;
  });
  steps.Run(kSlidePreviousFlag, [&]() -> std::string {
    viewer.SlidePrevious();
    return "IPC Slide tray last slide" + by;
  });
  steps.Run(kSetWindowFlag, [&]() -> std::string {
    // Arguments go in the order left, width, top, height, which is the block's own field order.
    viewer.SetWindow(common::ReadI32LE(p + kWindowLeft), common::ReadI32LE(p + kWindowWidth),
                     common::ReadI32LE(p + kWindowTop), common::ReadI32LE(p + kWindowHeight));
    return "IPC Cartavo viewer position set" + by;
  });
  steps.Run(kNextMapTypeFlag, [&]() -> std::string {
    viewer.NextMapType();
    return "IPC Map Type changed" + by;
  });
}

}  // namespace ipc
