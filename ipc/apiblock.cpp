/*
 * Maintains the block shared with outside programs. ApiBlock writes the viewer's cursor, map,
 * annotation file and a ring of recent keys at the fixed offsets of apilayout. ProcessApiRequests
 * reads the pending request flags, carries each out through ViewerActions and clears it. Text
 * fields go through WriteZeroText and ReadZeroText, and numbers go through the little-endian
 * helpers of common/binary.h. Cursor, map and annotation-file changes are wrapped in
 * PublishUnderSequence on the sequence field, while RecordKey writes the ring directly.
 */
#include "ipc/apiblock.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/binary.h"
#include "geodesy/coordformat.h"
#include "geodesy/utm.h"
#include "ipc/ipcblock.h"
#include "ipc/requeststep.h"

namespace ipc {

using namespace apilayout;

// fieldSize must be at least 1, because fieldSize - 1 is unsigned. In a 128-byte field, a
// 200-character s keeps 127 characters plus one zero. An empty s zeroes all 128 bytes, so no
// earlier text lingers.
void WriteZeroText(uint8_t* p, size_t fieldSize, const std::string& s) {
  const size_t n = std::min(s.size(), fieldSize - 1);
  std::memcpy(p, s.data(), n);
  std::memset(p + n, 0, fieldSize - n);
}

// A field with no zero byte yields all fieldSize bytes, so a full 128-byte field that a client
// filled reads back as 128 characters.
std::string ReadZeroText(const uint8_t* p, size_t fieldSize) {
  const void* zero = std::memchr(p, 0, fieldSize);
  const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : fieldSize;
  return std::string(reinterpret_cast<const char*>(p), n);
}

bool KeyNamesAnnotation(int32_t key) {
  // Print, A, S, keypad 0 * + . /, F9 to F12, F15.
  static constexpr int32_t kKeys[] = {42, 65, 83, 96, 106, 107, 110, 111, 120, 121, 122, 123, 126};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

namespace {

// Easting, northing, zone, 0, longitude, latitude, 0: the cursor state and every key
// entry share this layout.
void WritePosition(uint8_t* p, const geodesy::UtmCoord& utm, int32_t zone, const geodesy::LatLon& ll) {
  // The record spans 44 bytes (8+8+4+4+8+8+4). That is exactly the room between kCursorEasting 8
  // and kMapName 52, and between kEntryEasting 8 and kEntryName 52.
  common::WriteF64LE(p, static_cast<double>(utm.Easting));
  common::WriteF64LE(p + 8, static_cast<double>(utm.Northing));
  common::WriteI32LE(p + 16, zone);
  common::WriteI32LE(p + 20, 0);
  common::WriteF64LE(p + 24, static_cast<double>(ll.X));
  common::WriteF64LE(p + 32, static_cast<double>(ll.Y));
  common::WriteI32LE(p + 40, 0);
}

}  // namespace

void ApiBlock::Initialise() {
  common::WriteI32LE(p_ + kVersionField, kVersion);
  common::WriteI32LE(p_ + kSequence, 0);
  // Zone -1 marks that there is no cursor; easting, northing and the lat/lon take the default
  // values of their types.
  WritePosition(p_ + kCursorEasting, {}, -1, {});
  WriteZeroText(p_ + kMapName, kTextField, "");
  WriteZeroText(p_ + kAnnotationFile, kTextField, "");
  WriteZeroText(p_ + kClientName, kTextField, "");
  common::WriteI32LE(p_ + kRingIndex, 0);
  // Only the int32 request flags are cleared; the data fields they guard keep whatever bytes were
  // there.
  for (const size_t flag :
       {kCenterUtmFlag, kCenterLatLonFlag, kSetZoomFlag, kLoadFileFlag, kSaveFileFlag, kWriteFileFlag, kSetWindowFlag})
    common::WriteI32LE(p_ + flag, 0);
  std::memset(p_ + kReserved, 0, kReservedSize);
}

void ApiBlock::PublishCursor(const geodesy::UtmCoord& utm, const geodesy::LatLon& ll, int zoom) {
  // Position and zoom are written inside a single PublishUnderSequence call on the sequence field.
  PublishUnderSequence(p_ + kSequence, [&] {
    WritePosition(p_ + kCursorEasting, utm, utm.Zone, ll);
    common::WriteI32LE(p_ + kViewZoom, zoom);
  });
}

void ApiBlock::PublishMap(const std::string& mapName) {
  PublishUnderSequence(p_ + kSequence, [&] { WriteZeroText(p_ + kMapName, kTextField, mapName); });
}

void ApiBlock::PublishAnnotationFile(const std::string& file) {
  PublishUnderSequence(p_ + kSequence, [&] { WriteZeroText(p_ + kAnnotationFile, kTextField, file); });
}

int32_t ApiBlock::RingIndex() const { return common::ReadI32LE(p_ + kRingIndex); }

void ApiBlock::RecordKey(const KeyRecord& key) {
  int32_t index = RingIndex();
  // The index lives in shared memory, where a client may write any value. Out of range, it
  // restarts at entry 0 instead of writing outside the ring.
  if (index < 0 || index >= static_cast<int32_t>(kRingEntries)) index = 0;
  // Entry 31 starts at 312 + 31 * 324 = 10356 and ends at 10680, exactly where kRingIndex begins.
  uint8_t* e = p_ + kRing + static_cast<size_t>(index) * kEntrySize;
  common::WriteI32LE(e + kEntryKey, key.key);
  common::WriteI32LE(e + kEntryModifiers, key.modifiers);
  // Keys carry the cursor's zone, as the cursor state does.
  WritePosition(e + kEntryEasting, key.utm, key.utm.Zone, key.latLon);
  // The entry ends with name (16 bytes at 52), description (128 at 68) and note (128 at 196),
  // which adds up to 324 bytes.
  WriteZeroText(e + kEntryName, kEntryNameField, key.name);
  WriteZeroText(e + kEntryDescription, kTextField, key.description);
  WriteZeroText(e + kEntryNote, kTextField, key.note);
  // The index advances only after the entry is filled. 31 wraps to 0, so once the ring is full
  // each new key overwrites the oldest.
  common::WriteI32LE(p_ + kRingIndex, (index + 1) % static_cast<int32_t>(kRingEntries));
}

void ProcessApiRequests(ApiBlock& block, ViewerActions& viewer, bool pathsAllowed, bool& announced) {
  uint8_t* p = block.Data();
  if (!announced) {
    viewer.Log("API ver " + std::to_string(kVersion) + " Size " + std::to_string(kSize));
    announced = true;
  }
  // The client name is read afresh on every call, so each log line names whoever wrote it last.
  const std::string client = ReadZeroText(p + kClientName, kTextField);
  const std::string by = " by " + client;
  // The reader treats a non-zero int32 as a pending request, and the clearer writes 0 back. Each
  // step returns its log line or throws RequestRefused with the reason.
  RequestSteps steps{"API", viewer, client, [p](size_t flag) { return common::ReadI32LE(p + flag) != 0; },
                     [p](size_t flag) { common::WriteI32LE(p + flag, 0); }};
  steps.Run(kCenterUtmFlag, [&]() -> std::string {
    geodesy::UtmCoord utm;
    utm.Easting = common::ReadF64LE(p + kCenterEasting);
    utm.Northing = common::ReadF64LE(p + kCenterNorthing);
    utm.Zone = common::ReadI32LE(p + kCenterZone);
    geodesy::LatLon ll;
    // The zone must be within 1..60, both numbers must be finite, and the NAD27 conversion must
    // succeed. The viewer is then moved by lat/lon, not by UTM.
    if (!UsablePosition(utm) || !geodesy::TryUTMToLatLon(utm, geodesy::kNAD27, ll))
      throw RequestRefused("the position is not a UTM position");
    viewer.ShowLatLon(ll);
    return "API Map re-centered to " + geodesy::FormatUTM(utm, true) + by;
  });
  steps.Run(kCenterLatLonFlag, [&]() -> std::string {
    geodesy::LatLon ll;
    ll.X = common::ReadF64LE(p + kCenterLongitude);
    ll.Y = common::ReadF64LE(p + kCenterLatitude);
    if (!UsablePosition(ll)) throw RequestRefused("the position is not a number");
    viewer.ShowLatLon(ll);
    return "API Map re-centered to " + geodesy::PairText(0, ll, true) + by;
  });
  steps.Run(kSetZoomFlag, [&]() -> std::string {
    viewer.SetZoom(common::ReadI32LE(p + kSetZoom));
    return "API Map scale set" + by;
  });
  steps.Run(kLoadFileFlag, [&]() -> std::string {
    const std::string file = ReadZeroText(p + kLoadFile, kTextField);
    // The name is read before this check. Without pathsAllowed the request is refused and no file
    // is opened.
    if (!pathsAllowed) throw RequestRefused("the block is not this user's alone");
    viewer.LoadAnnotationFile(file);
    return "API Waypoint file " + file + " forced" + by;
  });
  steps.Run(kSaveFileFlag, [&]() -> std::string {
    // With no annotation file open, the step returns an empty string and nothing is saved.
    if (!viewer.HasAnnotationFile()) return {};
    viewer.SaveAnnotationFile();
    return "API Waypoint file save, forced" + by;
  });
  steps.Run(kWriteFileFlag, [&]() -> std::string {
    const std::string file = ReadZeroText(p + kWriteFile, kTextField);
    if (!pathsAllowed) throw RequestRefused("the block is not this user's alone");
    viewer.WriteAnnotationFile(file);
    return "API Waypoint file " + file + " forced" + by;
  });
  steps.Run(kSetWindowFlag, [&]() -> std::string {
    // Arguments go in the order left, width, top, height, which is the block's own field order.
    viewer.SetWindow(common::ReadI32LE(p + kWindowLeft), common::ReadI32LE(p + kWindowWidth),
                     common::ReadI32LE(p + kWindowTop), common::ReadI32LE(p + kWindowHeight));
    return "API Cartavo viewer position set" + by;
  });
}

}  // namespace ipc
