// The inter-program block: its bytes against Python's struct, the sequence rule, the
// client's posts, and the viewer's request processing with a fake viewer.
#include "ipc/ipcblock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "common/binary.h"
#include "tests/ipc/fakeviewer.h"
#include "tests/ipc/pythonpack.h"

namespace {

using namespace ipc::ipclayout;

// Fills one block through client posts and viewer publishes, has Python's struct write the same
// fields at fixed offsets, and compares all kSize bytes one by one, so a shifted field shows up as
// the exact byte that differs.
TEST(IpcBlock, BytesMatchPythonStructFieldByField) {
  std::vector<uint8_t> ours(kSize);
  ipc::IpcBlock block(ours.data());
  block.Initialise();
  // The post also stores the client name, which the Python side puts at 312, followed by the
  // centre's longitude at 470, its latitude at 480 and its flag at 490.
  EXPECT_TRUE(block.PostCenterLatLon("crvgps", geodesy::MakeLatLon(36.5, -84.25)));
  // The literal is split after \xE4 because a hex escape keeps consuming hex digits, so "\xE4che"
  // would not stop at that byte. Python writes the same raw byte.
  EXPECT_TRUE(block.PostLoadAnnotationFile("crvgps",
                                           "/home/u/tracks/B\xE4"
                                           "che.hwp"));
  // Here the latitude comes first, 36.125 at 920 and -84.0625 at 930, the reverse of the centre
  // and cursor records. The state 2 follows as an int at 940.
  EXPECT_TRUE(block.PostGpsMarker(geodesy::MakeLatLon(36.125, -84.0625), 2));
  geodesy::UtmCoord utm;
  utm.Easting = 512345.5;
  utm.Northing = 4012345.25;
  utm.Zone = 17;
  // Python sets the sequence int at offset 0 to 3. The posts above leave it at 0, and this publish
  // and the next two count it up to 1, 2 and 3.
  block.PublishCursor(utm, geodesy::MakeLatLon(36.75, -83.5), 150);
  block.PublishMap("Norris, TN");
  // Two hundred characters go in, but the field holds 128, so the length byte at 177 reads 128 and
  // the rest is dropped.
  block.PublishAnnotationFile(std::string(200, 'w'));
  std::string error;
  const std::vector<uint8_t> python = ipctest::PythonBlock(kSize, R"(
struct.pack_into('<i', b, 0, 3)
b[4:14] = ext(512345.5); b[14:24] = ext(4012345.25); struct.pack_into('<i', b, 24, 17)
b[28:38] = ext(-83.5); b[38:48] = ext(36.75)
sstr(48, 128, b'Norris, TN')
sstr(177, 128, b'w' * 200)
struct.pack_into('<i', b, 308, 150)
sstr(312, 128, b'crvgps')
b[470:480] = ext(-84.25); b[480:490] = ext(36.5); b[490] = 1
sstr(628, 128, b'/home/u/tracks/B\xe4che.hwp'); b[757] = 1
b[920:930] = ext(36.125); b[930:940] = ext(-84.0625)
struct.pack_into('<i', b, 940, 2)
sstr(944, 30, b';;'); b[975] = 1
)",
                                                           error);
  // A failed Python run returns an empty vector, so this stops with Python's error text before the
  // loop compares against it.
  ASSERT_EQ(python.size(), kSize) << error;
  for (size_t i = 0; i < kSize; ++i) EXPECT_EQ(ours[i], python[i]) << "byte " << i;
}

// Each publish adds one to the little-endian u32 at kSequence and skips 0 when it wraps. A client
// post sets it back to 0.
TEST(IpcBlock, SequenceCountsUpWrapsAndNeverEndsAtZero) {
  std::vector<uint8_t> bytes(kSize);
  ipc::IpcBlock block(bytes.data());
  block.Initialise();
  for (int expected : {1, 2, 3}) {
    block.PublishMap("map");
    EXPECT_EQ(block.Sequence(), expected);
  }
  struct Case {
    uint32_t before, after;
  } cases[] = {{0xFFFFFFFFu, 1}, {0x7FFFFFFFu, 0x80000000u}, {0xFFFFFFFEu, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    // The counter is planted straight into the bytes, so the next publish must read it back from
    // the block rather than keep a count of its own.
    common::WriteU32LE(bytes.data() + kSequence, c.before);
    block.PublishAnnotationFile("f");
    EXPECT_EQ(common::ReadU32LE(bytes.data() + kSequence), c.after) << c.before;
  }
  EXPECT_TRUE(block.PostCenterLatLon("gps", geodesy::MakeLatLon(36, -84)));
  EXPECT_EQ(block.Sequence(), 0);  // a client post leaves 0 until the viewer's next write
  geodesy::UtmCoord utm{1, 2, 3};
  block.PublishCursor(utm, geodesy::MakeLatLon(1, 2), 100);
  // Counting from 0, the next publish gives 1, just as the first publish after Initialise did.
  EXPECT_EQ(block.Sequence(), 1);
}

// The save posted and waited for: taken when the viewer clears it (the client's window
// kept running meanwhile), at once when one is already pending, a time-out told as such.
TEST(IpcBlock, SaveAndWaitTellsWhetherTheViewerTookIt) {
  using Wait = ipc::IpcBlock::SaveWait;
  std::vector<uint8_t> bytes(kSize);
  ipc::IpcBlock block(bytes.data());
  block.Initialise();
  int idled = 0;
  // The thread plays the viewer. It spins until the save flag is set, waits 60 ms so the client
  // has to keep waiting, then clears the flag.
  std::thread viewer([&] {
    while (!block.Pending(kSaveFileFlag)) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // The byte is cleared through atomic_ref because the waiting thread reads it at the same time.
    std::atomic_ref<uint8_t>(bytes[kSaveFileFlag]).store(0);
  });
  EXPECT_EQ(block.SaveAnnotationFileAndWait(
                "gps", [&idled] { ++idled; }, std::chrono::seconds(20)),
            Wait::Taken);
  viewer.join();
  // The idle callback must have run at least once while the client waited out those 60 ms.
  EXPECT_GT(idled, 0);
  EXPECT_EQ(block.ClientName(), "gps");
  // Nothing clears the flag this time, so the call gives up after 30 ms and reports TimedOut. An
  // empty idle callback is accepted.
  EXPECT_EQ(block.SaveAnnotationFileAndWait("gps", {}, std::chrono::milliseconds(30)), Wait::TimedOut);
  EXPECT_TRUE(block.Pending(kSaveFileFlag));  // still there for the viewer to take later
  // The earlier request is still pending, so the call reports AlreadyPending instead of waiting
  // out the 20 seconds.
  EXPECT_EQ(block.SaveAnnotationFileAndWait("gps", {}, std::chrono::seconds(20)), Wait::AlreadyPending);
}

// Each request has a flag byte. A client post succeeds only while that flag is clear, and a
// refused post leaves the data and the client name as they were.
TEST(IpcBlock, ClientsNeverOverwriteAPendingRequest) {
  std::vector<uint8_t> bytes(kSize);
  ipc::IpcBlock block(bytes.data());
  block.Initialise();
  // Initialise puts this placeholder in the client name field until some client posts.
  EXPECT_EQ(block.ClientName(), " ?Remote Process? ");
  EXPECT_TRUE(block.PostCenterLatLon("first", geodesy::MakeLatLon(36, -84)));
  EXPECT_FALSE(block.PostCenterLatLon("second", geodesy::MakeLatLon(40, -80)));
  EXPECT_EQ(ipc::ReadLatLonRecord(bytes.data() + kCenterLatLon).Y, 36);
  EXPECT_EQ(block.ClientName(), "first");
  EXPECT_TRUE(block.PostSaveAnnotationFile("first"));
  // The save request carries no data, yet a second one is still refused while the first is
  // pending.
  EXPECT_FALSE(block.PostSaveAnnotationFile("first"));
  // Markers the viewer has not taken alternate between withdrawing and writing.
  EXPECT_TRUE(block.PostGpsMarker(geodesy::MakeLatLon(1, 2), 1));
  // A refused marker post withdraws the pending marker instead of leaving it in place, so the flag
  // is clear and the next post writes.
  EXPECT_FALSE(block.PostGpsMarker(geodesy::MakeLatLon(3, 4), 1));
  EXPECT_FALSE(block.Pending(kMarkerFlag));
  EXPECT_TRUE(block.PostGpsMarker(geodesy::MakeLatLon(3, 4), 2));
  // Opening again clears every request but the marker's.
  block.Initialise();
  EXPECT_FALSE(block.Pending(kCenterLatLonFlag));
  EXPECT_FALSE(block.Pending(kSaveFileFlag));
  EXPECT_TRUE(block.Pending(kMarkerFlag));
  // Names longer than their field are cut to 128.
  EXPECT_TRUE(block.PostLoadAnnotationFile(std::string(300, 'n'), std::string(300, 'f')));
  EXPECT_EQ(block.ClientName(), std::string(128, 'n'));
  EXPECT_EQ(common::ReadShortString(bytes.data() + kLoadFile, 128), std::string(128, 'f'));
}

// A block with every request set, as a client would post them.
struct AllRequests {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kSize);
  // block is declared after bytes, and members are built in declaration order, so it receives the
  // data pointer of a vector that already exists.
  ipc::IpcBlock block{bytes.data()};
  AllRequests() {
    uint8_t* p = bytes.data();
    block.Initialise();
    common::WriteShortString(p + kClientName, 128, "crvgps");
    // The three values are easting, northing and zone. The zone int sits 20 bytes into the record,
    // where the zone cases below overwrite it.
    ipc::WriteUtmRecord(p + kCenterUtm, geodesy::UtmCoord{500000, 4000000, 16});
    ipc::WriteLatLonRecord(p + kCenterLatLon, geodesy::MakeLatLon(36.5, -84.25));
    // The viewer receives scale 50 as SetZoom 50, separate from the zoom request of 200 below.
    common::WriteI32LE(p + kSetScale, 50);
    common::WriteExtended(p + kMarkerLatitude, 36.25);
    common::WriteExtended(p + kMarkerLongitude, -84.5);
    common::WriteI32LE(p + kMarkerState, 2);
    common::WriteShortString(p + kNoteWaypoint, 128, "Camp 3");
    common::WriteShortString(p + kLoadFile, 128, "/home/u/in.hwp");
    common::WriteShortString(p + kWriteFile, 128, "/home/u/out.hwp");
    common::WriteI32LE(p + kSetZoom, 200);
    for (auto [offset, value] :
         {std::pair{kWindowLeft, 10}, {kWindowWidth, 800}, {kWindowTop, 20}, {kWindowHeight, 600}})
      common::WriteI32LE(p + offset, value);
    // The flags are set last, after all the data they announce.
    for (size_t flag : Flags()) p[flag] = 1;
  }
  // The flags are listed in the order the viewer handles them, which is the order the next test
  // expects for calls and log lines.
  static std::vector<size_t> Flags() {
    return {kCenterUtmFlag,  kCenterLatLonFlag, kSetScaleFlag,      kMarkerFlag,    kNoteWaypointFlag,
            kReannotateFlag, kLoadFileFlag,     kSaveFileFlag,      kWriteFileFlag, kSetZoomFlag,
            kSlideFirstFlag, kSlideNextFlag,    kSlidePreviousFlag, kSetWindowFlag, kNextMapTypeFlag};
  }
  // Returns true while any of the fifteen flags is still set, which lets a test check that one
  // pass cleared them all.
  bool AnyPending() const {
    for (size_t flag : Flags())
      if (bytes[flag]) return true;
    return false;
  }
};

// One pass with the third argument true handles all fifteen flags. Each request logs one line, but
// only fourteen reach the viewer, because the waypoint note only logs.
TEST(IpcRequests, AllFifteenRunInTheirOrderInOneTick) {
  AllRequests r;
  ipctest::FakeViewer viewer;
  ipc::ProcessIpcRequests(r.block, viewer, true);
  EXPECT_FALSE(r.AnyPending());
  EXPECT_EQ(viewer.calls,
            (std::vector<std::string>{"ShowUTM 500000 4000000 16", "ShowLatLon 36.500000 -84.250000", "SetZoom 50",
                                      "ShowGpsMarker 36.250000 -84.500000", "RedrawAnnotations", "Load /home/u/in.hwp",
                                      "Save", "Write /home/u/out.hwp", "SetZoom 200", "SlideFirst", "SlideNext",
                                      "SlidePrevious", "SetWindow 10 800 20 600", "NextMapType"}));
  ASSERT_EQ(viewer.log.size(), 15u);
  // Both centre lines carry a formatted position that the test does not pin down. Only the prefix
  // is checked here and the client suffix below.
  EXPECT_EQ(viewer.log[0].rfind("IPC Map re-centered to ", 0), 0u);
  EXPECT_EQ(viewer.log[1].rfind("IPC Map re-centered to ", 0), 0u);
  const std::vector<std::string> rest{"IPC Map scale set by crvgps",
                                      "IPC GPS location loaded by crvgps",
                                      "IPC Waypoint 'Camp 3' added by crvgps",
                                      "IPC Reannotation forced by crvgps",
                                      "IPC Waypoint file /home/u/in.hwp forced by crvgps",
                                      "IPC Waypoint file save, forced by crvgps",
                                      "IPC Waypoint file /home/u/out.hwp forced by crvgps",
                                      "IPC Zoom set to 200 by crvgps",
                                      "IPC Slide tray reset to slide 1 by crvgps",
                                      "IPC Slide tray next slide by crvgps",
                                      "IPC Slide tray last slide by crvgps",
                                      "IPC Cartavo viewer position set by crvgps",
                                      "IPC Map Type changed by crvgps"};
  EXPECT_EQ(std::vector<std::string>(viewer.log.begin() + 2, viewer.log.end()), rest);
  for (int i : {0, 1}) EXPECT_TRUE(viewer.log[i].ends_with(" by crvgps")) << viewer.log[i];
  // Nothing pending: nothing done.
  viewer.calls.clear();
  // The first pass cleared every flag, so a second pass calls nothing.
  ipc::ProcessIpcRequests(r.block, viewer, true);
  EXPECT_TRUE(viewer.calls.empty());
}

TEST(IpcRequests, BadRequestsAreClearedAndLoggedAndTheRestStillRun) {
  constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  // Zones 0 and 61 and a NaN easting refuse the UTM centre. Infinite or NaN values refuse the
  // lat/lon centre and the marker. A throwing viewer call logs "failed" with the exception text.
  // allowed false refuses the file load.
  struct Case {
    const char* what;
    std::function<void(AllRequests&, ipctest::FakeViewer&, bool&)> set;
    std::string missingCall;  // the call that must not happen (empty: none missing)
    std::string logged;       // a line that must be in the log
  } cases[] = {
      {"zone 0", [](AllRequests& r, auto&, bool&) { common::WriteI32LE(r.bytes.data() + kCenterUtm + 20, 0); },
       "ShowUTM", "IPC request refused (the position is not a UTM position) from crvgps"},
      {"zone 61", [](AllRequests& r, auto&, bool&) { common::WriteI32LE(r.bytes.data() + kCenterUtm + 20, 61); },
       "ShowUTM", "IPC request refused (the position is not a UTM position) from crvgps"},
      {"NaN easting", [](AllRequests& r, auto&, bool&) { common::WriteExtended(r.bytes.data() + kCenterUtm, kNaN); },
       "ShowUTM", "IPC request refused (the position is not a UTM position) from crvgps"},
      {"infinite latitude",
       [](AllRequests& r, auto&, bool&) { common::WriteExtended(r.bytes.data() + kCenterLatLon + 10, kInf); },
       "ShowLatLon", "IPC request refused (the position is not a number) from crvgps"},
      {"NaN marker",
       [](AllRequests& r, auto&, bool&) { common::WriteExtended(r.bytes.data() + kMarkerLongitude, kNaN); },
       "ShowGpsMarker", "IPC request refused (the position is not a number) from crvgps"},
      {"failing centre", [](auto&, ipctest::FakeViewer& v, bool&) { v.failing = "ShowUTM"; }, "",
       "IPC request failed (no map there) from crvgps"},
      {"failing load", [](auto&, ipctest::FakeViewer& v, bool&) { v.failing = "Load"; }, "",
       "IPC request failed (no map there) from crvgps"},
      {"block of another user", [](auto&, auto&, bool& allowed) { allowed = false; }, "Load",
       "IPC request refused (the block is not this user's alone) from crvgps"},
  };
  for (const Case& c : cases) {
    AllRequests r;
    ipctest::FakeViewer viewer;
    bool allowed = true;
    // Each case may change the block, the fake viewer or the allowed argument before the single
    // pass. Every case starts from a fresh full block.
    c.set(r, viewer, allowed);
    ipc::ProcessIpcRequests(r.block, viewer, allowed);
    EXPECT_FALSE(r.AnyPending()) << c.what;
    EXPECT_NE(std::find(viewer.log.begin(), viewer.log.end(), c.logged), viewer.log.end()) << c.what;
    if (!c.missingCall.empty()) {
      // Calls are checked by prefix, so "ShowUTM" rules out any ShowUTM line, whatever its
      // numbers.
      for (const auto& call : viewer.calls) EXPECT_NE(call.rfind(c.missingCall, 0), 0u) << c.what;
    }
    // The last request still ran.
    EXPECT_EQ(viewer.calls.back(), "NextMapType") << c.what;
    EXPECT_EQ(viewer.log.back(), "IPC Map Type changed by crvgps") << c.what;
  }
}

TEST(IpcRequests, MarkerStatesSaveWithoutAFileAndDamagedNames) {
  std::vector<uint8_t> bytes(kSize);
  ipc::IpcBlock block(bytes.data());
  block.Initialise();
  ipctest::FakeViewer viewer;
  // State 0 (and anything below) removes the marker, even with no usable position.
  for (int32_t state : {0, -7}) {
    // A NaN position refuses a marker shown with state 2, so this shows that removal never looks
    // at the position.
    ASSERT_TRUE(block.PostGpsMarker(geodesy::MakeLatLon(std::numeric_limits<double>::quiet_NaN(), 0), state));
    ipc::ProcessIpcRequests(block, viewer, true);
  }
  // State 1 with a valid position shows the marker.
  block.PostGpsMarker(geodesy::MakeLatLon(36, -84), 1);
  ipc::ProcessIpcRequests(block, viewer, true);
  EXPECT_EQ(viewer.calls,
            (std::vector<std::string>{"RemoveGpsMarker", "RemoveGpsMarker", "ShowGpsMarker 36.000000 -84.000000"}));
  // A marker that fails to draw is still taken and logged as loaded.
  viewer.failing = "ShowGpsMarker";
  block.PostGpsMarker(geodesy::MakeLatLon(36, -84), 1);
  ipc::ProcessIpcRequests(block, viewer, true);
  // Marker posts carry no client name, so the log names the placeholder left by Initialise.
  EXPECT_EQ(viewer.log.back(), "IPC GPS location loaded by  ?Remote Process? ");
  // No current annotation file: the save request is cleared, nothing saved or logged.
  viewer.hasFile = false;
  viewer.calls.clear();
  viewer.log.clear();
  block.PostSaveAnnotationFile("gps");
  ipc::ProcessIpcRequests(block, viewer, true);
  EXPECT_FALSE(block.Pending(kSaveFileFlag));
  EXPECT_TRUE(viewer.calls.empty());
  EXPECT_TRUE(viewer.log.empty());
  // A length byte of 255 from another process reads only the field's 128 characters.
  std::fill(bytes.begin() + kClientName, bytes.begin() + kClientName + 129, 'x');
  bytes[kClientName] = 255;
  bytes[kNoteWaypoint] = 255;
  // Fills the waypoint text up to its flag byte. The expected output cuts it to 128 characters, as
  // it does the name.
  std::fill(bytes.begin() + kNoteWaypoint + 1, bytes.begin() + kNoteWaypointFlag, 'y');
  bytes[kNoteWaypointFlag] = 1;
  ipc::ProcessIpcRequests(block, viewer, true);
  // Only the waypoint line is logged, because the save flag was cleared in the pass above.
  ASSERT_EQ(viewer.log.size(), 1u);
  EXPECT_EQ(viewer.log[0], "IPC Waypoint '" + std::string(128, 'y') + "' added by " + std::string(128, 'x'));
}

}  // namespace
