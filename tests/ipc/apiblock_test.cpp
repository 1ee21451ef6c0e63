// The block for outside programs: its bytes against Python's struct, the key ring, and the
// viewer's processing of the seven requests.
#include "ipc/apiblock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/binary.h"
#include "tests/ipc/fakeviewer.h"
#include "tests/ipc/pythonpack.h"

namespace {

using namespace ipc::apilayout;

TEST(ApiBlock, BytesMatchPythonStructFieldByField) {
  // The script fills its buffer with 0xA5 too, so any byte the block leaves unwritten must match
  // that.
  std::vector<uint8_t> ours(kSize, 0xA5);  // a reused block: the ring keeps what it held
  ipc::ApiBlock block(ours.data());
  block.Initialise();
  // The script's sequence of 3 counts the three publishes here; recording the key does not add to
  // it.
  block.PublishCursor(geodesy::UtmCoord{512345.5, 4012345.25, 17}, geodesy::MakeLatLon(36.75, -83.5), 150);
  // 200 characters go into the 128-byte map name field, so the text is cut to fit.
  block.PublishMap(std::string(200, 'm'));
  // The Latin-1 byte in the path is written as the single byte \xe4, with no conversion.
  block.PublishAnnotationFile(
      "/home/u/B\xE4"
      "che.hwp");
  ipc::KeyRecord key;
  key.key = 65;
  key.modifiers = ipc::kKeyShift | ipc::kKeyCtrl;
  key.utm = geodesy::UtmCoord{600000.125, 3900000.5, 16};
  key.latLon = geodesy::MakeLatLon(35.25, -87.75);
  // The name field holds 16 bytes, so this name is cut, and the 300-character note is cut to its
  // 128-byte field.
  key.name = "A name longer than fifteen";
  key.description = "Spring";
  key.note = std::string(300, 'n');
  block.RecordKey(key);
  std::string error;
  // The script packs the expected little-endian layout: version and sequence, the cursor's UTM
  // with its zone, longitude before latitude, the two texts, the 150 at offset 308, the first ring
  // entry at 312 and the ring index 1 at 10680, and zeros for the flags and the last 16 bytes.
  const std::vector<uint8_t> python = ipctest::PythonBlock(kSize, R"(
b[:] = b'\xa5' * len(b)
struct.pack_into('<iiddii', b, 0, 1, 3, 512345.5, 4012345.25, 17, 0)
struct.pack_into('<ddi', b, 32, -83.5, 36.75, 0)
b[52:180] = bytes(128); ztext(52, 128, b'm' * 200)
b[180:308] = bytes(128); ztext(180, 128, b'/home/u/B\xe4che.hwp')
struct.pack_into('<i', b, 308, 150)
e = 312
struct.pack_into('<iiddiiddi', b, e, 65, 5, 600000.125, 3900000.5, 16, 0, -87.75, 35.25, 0)
b[e + 52:e + 324] = bytes(272)
ztext(e + 52, 16, b'A name longer than fifteen'); ztext(e + 68, 128, b'Spring'); ztext(e + 196, 128, b'n' * 300)
struct.pack_into('<i', b, 10680, 1)
b[10684:10812] = bytes(128)
for flag in (10812, 10840, 10864, 10872, 11004, 11008, 11140):
    struct.pack_into('<i', b, flag, 0)
b[11160:11176] = bytes(16)
)",
                                                           error);
  ASSERT_EQ(python.size(), kSize) << error;
  // Each differing byte is reported with its offset.
  for (size_t i = 0; i < kSize; ++i) EXPECT_EQ(ours[i], python[i]) << "byte " << i;
}

TEST(ApiBlock, FreshBlockAndCounter) {
  std::vector<uint8_t> bytes(kSize, 0x77);
  ipc::ApiBlock block(bytes.data());
  block.Initialise();
  const uint8_t* p = bytes.data();
  // A fresh block has version 1, sequence 0, cursor zone -1 and ring index 0, and leaves the
  // ring's old bytes alone.
  EXPECT_EQ(common::ReadI32LE(p + kVersionField), 1);
  EXPECT_EQ(common::ReadI32LE(p + kSequence), 0);
  EXPECT_EQ(common::ReadI32LE(p + kCursorZone), -1);
  EXPECT_EQ(block.RingIndex(), 0);
  EXPECT_EQ(p[kRing], 0x77);  // the ring is left as found
  // A sequence of -1 becomes 1 after one publish, not 0.
  common::WriteI32LE(bytes.data() + kSequence, -1);
  block.PublishMap("x");
  EXPECT_EQ(common::ReadI32LE(p + kSequence), 1);
  // A text field without any zero (another program's damage) reads to the field's end.
  std::fill(bytes.begin() + kMapName, bytes.begin() + kMapName + kTextField, 'z');
  EXPECT_EQ(ipc::ReadZeroText(p + kMapName, kTextField), std::string(128, 'z'));
}

TEST(ApiBlock, TheRingGoesRoundAndABadIndexStartsAtZero) {
  std::vector<uint8_t> bytes(kSize);
  ipc::ApiBlock block(bytes.data());
  block.Initialise();
  // Reads the key, the first field of ring entry `entry`.
  auto keyAt = [&](int entry) { return common::ReadI32LE(bytes.data() + kRing + entry * kEntrySize); };
  // 33 records into a ring of 32 entries: the 33rd wraps onto entry 0 and leaves the index at 1.
  for (int i = 0; i < 33; ++i) {
    ipc::KeyRecord k;
    k.key = 1000 + i;
    block.RecordKey(k);
  }
  EXPECT_EQ(block.RingIndex(), 1);
  EXPECT_EQ(keyAt(0), 1032);  // the oldest was overwritten
  EXPECT_EQ(keyAt(31), 1031);
  // An index outside 0 to 31, too large or negative, sends the record to entry 0 and makes the
  // index 1.
  for (int32_t bad : {32, 99, -1, std::numeric_limits<int32_t>::min()}) {
    common::WriteI32LE(bytes.data() + kRingIndex, bad);
    ipc::KeyRecord k;
    k.key = bad;
    block.RecordKey(k);
    EXPECT_EQ(keyAt(0), bad);
    EXPECT_EQ(block.RingIndex(), 1) << bad;
  }
  for (int32_t key : {42, 65, 83, 96, 106, 107, 110, 111, 120, 123, 126}) EXPECT_TRUE(ipc::KeyNamesAnnotation(key));
  for (int32_t key : {0, 66, 109, 119, 124, 125}) EXPECT_FALSE(ipc::KeyNamesAnnotation(key));
}

// Holds a block with all seven requests and their data filled in and every flag set, from a client
// named tracker.py.
struct AllApiRequests {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kSize);
  ipc::ApiBlock block{bytes.data()};
  AllApiRequests() {
    uint8_t* p = bytes.data();
    block.Initialise();
    ipc::WriteZeroText(p + kClientName, kTextField, "tracker.py");
    common::WriteF64LE(p + kCenterEasting, 500000);
    common::WriteF64LE(p + kCenterNorthing, 4000000);
    common::WriteI32LE(p + kCenterZone, 16);
    common::WriteF64LE(p + kCenterLongitude, -84.25);
    common::WriteF64LE(p + kCenterLatitude, 36.5);
    common::WriteI32LE(p + kSetZoom, 75);
    ipc::WriteZeroText(p + kLoadFile, kTextField, "/home/u/in.hwp");
    ipc::WriteZeroText(p + kWriteFile, kTextField, "/home/u/out.hwp");
    for (auto [offset, value] : {std::pair{kWindowLeft, 1}, {kWindowWidth, 2}, {kWindowTop, 3}, {kWindowHeight, 4}})
      common::WriteI32LE(p + offset, value);
    for (size_t flag : Flags()) common::WriteI32LE(p + flag, flag == kSaveFileFlag ? -5 : 1);  // any non-zero
  }
  static std::vector<size_t> Flags() {
    return {kCenterUtmFlag, kCenterLatLonFlag, kSetZoomFlag,  kLoadFileFlag,
            kSaveFileFlag,  kWriteFileFlag,    kSetWindowFlag};
  }
  // A request is pending while its flag is non-zero, so processing must clear all seven.
  bool AnyPending() const {
    for (size_t flag : Flags())
      if (common::ReadI32LE(bytes.data() + flag)) return true;
    return false;
  }
};

TEST(ApiRequests, AllSevenInOrderAndTheFirstTickNamesTheBlock) {
  AllApiRequests r;
  ipctest::FakeViewer viewer;
  bool announced = false;
  // announced starts false, so this first call also logs the block's version and size.
  ipc::ProcessApiRequests(r.block, viewer, true, announced);
  EXPECT_FALSE(r.AnyPending());
  ASSERT_EQ(viewer.calls.size(), 7u);
  // The UTM centre goes through latitude and longitude at the current zoom.
  EXPECT_EQ(viewer.calls[0].rfind("ShowLatLon 36.1", 0), 0u) << viewer.calls[0];
  EXPECT_EQ(std::vector<std::string>(viewer.calls.begin() + 1, viewer.calls.end()),
            (std::vector<std::string>{"ShowLatLon 36.500000 -84.250000", "SetZoom 75", "Load /home/u/in.hwp", "Save",
                                      "Write /home/u/out.hwp", "SetWindow 1 2 3 4"}));
  // One announcement line plus one for each of the seven requests; the second re-centring line is
  // not checked.
  ASSERT_EQ(viewer.log.size(), 8u);
  EXPECT_EQ(viewer.log[0], "API ver 1 Size 11176");
  EXPECT_EQ(viewer.log[1].rfind("API Map re-centered to ", 0), 0u);
  EXPECT_EQ(
      std::vector<std::string>(viewer.log.begin() + 3, viewer.log.end()),
      (std::vector<std::string>{
          "API Map scale set by tracker.py", "API Waypoint file /home/u/in.hwp forced by tracker.py",
          "API Waypoint file save, forced by tracker.py", "API Waypoint file /home/u/out.hwp forced by tracker.py",
          "API Cartavo viewer position set by tracker.py"}));
  viewer.log.clear();
  // Every flag is clear and announced is now true, so this call runs nothing.
  ipc::ProcessApiRequests(r.block, viewer, true, announced);
  EXPECT_TRUE(viewer.log.empty());  // announced once only
}

// Each case spoils one request, yet processing must still clear every flag, log the given message
// and reach the last request, SetWindow.
TEST(ApiRequests, BadRequestsAreClearedAndTheRestStillRun) {
  struct Case {
    const char* what;
    std::function<void(AllApiRequests&, ipctest::FakeViewer&, bool&)> set;
    std::string logged;
  } cases[] = {
      {"zone 0", [](AllApiRequests& r, auto&, bool&) { common::WriteI32LE(r.bytes.data() + kCenterZone, 0); },
       "API request refused (the position is not a UTM position) from tracker.py"},
      {"zone -3", [](AllApiRequests& r, auto&, bool&) { common::WriteI32LE(r.bytes.data() + kCenterZone, -3); },
       "API request refused (the position is not a UTM position) from tracker.py"},
      {"NaN northing",
       [](AllApiRequests& r, auto&, bool&) {
         // A NaN northing gets the same refusal as a zone of 0 or -3.
         common::WriteF64LE(r.bytes.data() + kCenterNorthing, std::numeric_limits<double>::quiet_NaN());
       },
       "API request refused (the position is not a UTM position) from tracker.py"},
      {"infinite longitude",
       [](AllApiRequests& r, auto&, bool&) {
         // An infinite longitude is refused as not a number rather than as not UTM.
         common::WriteF64LE(r.bytes.data() + kCenterLongitude, std::numeric_limits<double>::infinity());
       },
       "API request refused (the position is not a number) from tracker.py"},
      {"failing zoom", [](auto&, ipctest::FakeViewer& v, bool&) { v.failing = "SetZoom"; },
       "API request failed (no map there) from tracker.py"},
      {"block of another user", [](auto&, auto&, bool& allowed) { allowed = false; },
       "API request refused (the block is not this user's alone) from tracker.py"},
  };
  for (const Case& c : cases) {
    AllApiRequests r;
    ipctest::FakeViewer viewer;
    // announced starts true, so no announcement line is logged.
    bool allowed = true, announced = true;
    c.set(r, viewer, allowed);
    ipc::ProcessApiRequests(r.block, viewer, allowed, announced);
    EXPECT_FALSE(r.AnyPending()) << c.what;
    EXPECT_NE(std::find(viewer.log.begin(), viewer.log.end(), c.logged), viewer.log.end()) << c.what;
    EXPECT_EQ(viewer.calls.back(), "SetWindow 1 2 3 4") << c.what;
  }
  // No current annotation file: only the flag is cleared.
  AllApiRequests r;
  ipctest::FakeViewer viewer;
  viewer.hasFile = false;
  bool announced = true;
  ipc::ProcessApiRequests(r.block, viewer, true, announced);
  EXPECT_EQ(std::count(viewer.calls.begin(), viewer.calls.end(), "Save"), 0);
  EXPECT_FALSE(r.AnyPending());
}

}  // namespace
