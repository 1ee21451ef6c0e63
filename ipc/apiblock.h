#pragma once
// The block for outside programs: "Cartavo_API_IPC_Block", 11176 bytes (the README's
// "Talking to the viewer from other programs" has the full table). The viewer publishes
// its cursor, map, annotation file and zoom and the last 32 keys pressed on the map, and
// carries out the requests outside programs post. Texts are zero-terminated Windows-1252
// in fields of fixed size; numbers are little-endian int32 and IEEE doubles; a request
// flag is an int32, non-zero while pending.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geodesy/coordinates.h"
#include "ipc/vieweractions.h"

namespace ipc {

inline constexpr const char* kApiBlockName = "Cartavo_API_IPC_Block";

namespace apilayout {
inline constexpr size_t kSize = 11176;
inline constexpr int32_t kVersion = 1;
inline constexpr size_t kVersionField = 0, kSequence = 4, kCursorEasting = 8, kCursorNorthing = 16, kCursorZone = 24,
                        kCursorLongitude = 32, kCursorLatitude = 40, kMapName = 52, kAnnotationFile = 180,
                        kViewZoom = 308, kRing = 312, kRingIndex = 10680, kClientName = 10684, kCenterUtmFlag = 10812,
                        kCenterEasting = 10816, kCenterNorthing = 10824, kCenterZone = 10832, kCenterLatLonFlag = 10840,
                        kCenterLongitude = 10844, kCenterLatitude = 10852, kSetZoomFlag = 10864, kSetZoom = 10868,
                        kLoadFileFlag = 10872, kLoadFile = 10876, kSaveFileFlag = 11004, kWriteFileFlag = 11008,
                        kWriteFile = 11012, kSetWindowFlag = 11140, kWindowLeft = 11144, kWindowWidth = 11148,
                        kWindowTop = 11152, kWindowHeight = 11156, kReserved = 11160, kReservedSize = 16;
inline constexpr size_t kTextField = 128;  // 127 characters and at least one zero
// Key event entries: 32 of 324 bytes.
inline constexpr size_t kRingEntries = 32, kEntrySize = 324;
inline constexpr size_t kEntryKey = 0, kEntryModifiers = 4, kEntryEasting = 8, kEntryNorthing = 16, kEntryZone = 24,
                        kEntryLongitude = 32, kEntryLatitude = 40, kEntryName = 52, kEntryNameField = 16,
                        kEntryDescription = 68, kEntryNote = 196;
}  // namespace apilayout

// Fixed text fields: at most size - 1 characters, zero bytes to the end of the field;
// read up to the first zero or the end of the field.
void WriteZeroText(uint8_t* p, size_t fieldSize, const std::string& s);
std::string ReadZeroText(const uint8_t* p, size_t fieldSize);

// A key pressed on the map, with the position under the cursor and the annotation there.
struct KeyRecord {
  int32_t key = 0;        // Windows virtual-key code
  int32_t modifiers = 0;  // kKeyShift | kKeyAlt | ...
  geodesy::UtmCoord utm;
  geodesy::LatLon latLon;
  std::string name, description, note;
};
inline constexpr int32_t kKeyShift = 1, kKeyAlt = 2, kKeyCtrl = 4, kKeyLeftButton = 8, kKeyMiddleButton = 16,
                         kKeyDoubleClick = 32;
// The keys for which the annotation under the cursor is looked up: Print, A, S, keypad 0,
// keypad * + . /, F9 to F12 and F15.
bool KeyNamesAnnotation(int32_t key);

class ApiBlock {
 public:
  explicit ApiBlock(uint8_t* data) : p_(data) {}
  uint8_t* Data() const { return p_; }

  // Version 1, counter 0, no cursor (zone -1), empty texts, ring index 0, no requests;
  // the key ring is left as it is.
  void Initialise();
  void PublishCursor(const geodesy::UtmCoord& utm, const geodesy::LatLon& ll, int zoom);
  void PublishMap(const std::string& mapName);
  void PublishAnnotationFile(const std::string& file);
  // Into the entry the ring index names (an index outside 0..31 counts as 0), then the
  // index moves on. The change counter is left alone.
  void RecordKey(const KeyRecord& key);
  int32_t RingIndex() const;

 private:
  uint8_t* p_;
};

// The viewer's heartbeat work on the block; `announced` is false until the first call has
// logged the block's version and size. `pathsAllowed` as for the inter-program block.
void ProcessApiRequests(ApiBlock& block, ViewerActions& viewer, bool pathsAllowed, bool& announced);

}  // namespace ipc
