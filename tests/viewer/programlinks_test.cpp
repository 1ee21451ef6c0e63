// The viewer's shared blocks on a real map window: what it publishes as the mouse moves
// and keys are pressed, the requests carried out on the window, and the Tools commands
// that start the other programs.
#include "viewer/programlinks/programlinks.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QAction>
#include <QKeyEvent>

#include "annotations/annotypes.h"
#include "common/binary.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapwindow/mapwindowparts.h"

namespace {

using testfixture::Fixture;
using testfixture::Move;

// Blocks of this test only, whatever else runs beside it.
struct OwnSession {
  // The name carries the process id, so two test processes running at once set different session
  // names and so use blocks of their own.
  std::string name = "viewer-test-" + std::to_string(getpid());
  OwnSession() { setenv("CARTAVO_SESSION", name.c_str(), 1); }
  // Removes the three named blocks and the tag block so that the next test starts without them,
  // then clears the session variable that the constructor set.
  ~OwnSession() {
    for (const char* block : {ipc::kIpcBlockName, ipc::kApiBlockName, ipc::kViewerBeaconName})
      ipc::SharedBlock::Remove(block);
    // The tag block's name is derived from the program path, so it has to be the same path that
    // the tests hand to ProgramLinks.
    ipc::SharedBlock::Remove(ipc::TagBlockName(Program()));
    unsetenv("CARTAVO_SESSION");
  }
  static std::filesystem::path Program() { return "/opt/test/cartavo"; }
};

// The map is fitted at 100 percent, so the zoom read back from the API block is 100. The blocks
// are opened by name only after Attach, so they read what the links have already published.
TEST(ProgramLinks, TheCursorTheMapAndKeysArePublished) {
  OwnSession own;
  Fixture f;
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  w->FitMap(viewer::ViewGeometry::Fit::Percent, 100);
  w->CenterMapAt(0, 0);
  viewer::ProgramLinks links(OwnSession::Program());
  links.Attach(*w);
  ipc::SharedBlock ipcMemory(ipc::kIpcBlockName, ipc::ipclayout::kSize);
  ipc::SharedBlock apiMemory(ipc::kApiBlockName, ipc::apilayout::kSize);
  ipc::IpcBlock block(ipcMemory.Data());
  // Attach alone publishes the current map name to both blocks, before any mouse move.
  EXPECT_EQ(block.MapName(), "Test Quad");
  // In the API block the map name is a zero-terminated text in a 128-byte field.
  EXPECT_EQ(ipc::ReadZeroText(apiMemory.Data() + ipc::apilayout::kMapName, 128), "Test Quad");
  // The sequence is read before the move, so exactly one published update shows as an increase of
  // one.
  const int32_t before = block.Sequence();
  Move(w->View()->viewport(), QPoint(100, 50), Qt::NoModifier);  // 421 000 E, 4 514 500 N
  EXPECT_EQ(block.Sequence(), before + 1);
  // The cursor is published twice: as a UTM record in the inter-program block and as separate
  // little-endian fields in the API block. Both are checked within 10 m.
  const geodesy::UtmCoord utm = ipc::ReadUtmRecord(ipcMemory.Data() + ipc::ipclayout::kCursorUtm);
  EXPECT_NEAR(static_cast<double>(utm.Easting), 421000, 10);
  EXPECT_NEAR(static_cast<double>(utm.Northing), 4514500, 10);
  EXPECT_EQ(utm.Zone, 12);
  const uint8_t* api = apiMemory.Data();
  EXPECT_NEAR(common::ReadF64LE(api + ipc::apilayout::kCursorEasting), 421000, 10);
  EXPECT_NEAR(common::ReadF64LE(api + ipc::apilayout::kCursorNorthing), 4514500, 10);
  EXPECT_EQ(common::ReadI32LE(api + ipc::apilayout::kCursorZone), 12);
  // The latitude in the API block is derived from the same cursor position, here about 40.77
  // degrees.
  EXPECT_NEAR(common::ReadF64LE(api + ipc::apilayout::kCursorLatitude), 40.77, 0.05);
  EXPECT_EQ(common::ReadI32LE(api + ipc::apilayout::kViewZoom), 100);
  // Shift+F9 on the map goes into the key ring with the cursor's position.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_F9, Qt::ShiftModifier);
  QApplication::sendEvent(w.get(), &key);
  // A ring entry holds the key code at offset 0, the modifier at 4 and the easting at 8. F9 is
  // stored as 120, and the ring index counts one key.
  EXPECT_EQ(common::ReadI32LE(api + ipc::apilayout::kRingIndex), 1);
  EXPECT_EQ(common::ReadI32LE(api + ipc::apilayout::kRing), 120);
  EXPECT_EQ(common::ReadI32LE(api + ipc::apilayout::kRing + 4), ipc::kKeyShift);
  EXPECT_NEAR(common::ReadF64LE(api + ipc::apilayout::kRing + 8), 421000, 10);
}

// Requests are written into both blocks first, and then a single Tick has to carry out all of
// them.
TEST(ProgramLinks, RequestsMoveTheMapAndPlaceTheGpsMarker) {
  OwnSession own;
  Fixture f;
  // The second map lies east of the test map, and its middle is at 426 000 E.
  f.AddMap("K40111G2", "East Quad", 424000);
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  viewer::ProgramLinks links(OwnSession::Program());
  links.Attach(*w);
  ipc::SharedBlock ipcMemory(ipc::kIpcBlockName, ipc::ipclayout::kSize);
  ipc::SharedBlock apiMemory(ipc::kApiBlockName, ipc::apilayout::kSize);
  uint8_t* api = apiMemory.Data();
  // The middle of the east map, through the block for outside programs.
  geodesy::LatLon east;
  // The API centre request takes longitude and latitude, so the UTM point is converted first, in
  // NAD27 and zone 12.
  ASSERT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 426000, 4513500), geodesy::kNAD27, east));
  ipc::WriteZeroText(api + ipc::apilayout::kClientName, 128, "test client");
  common::WriteF64LE(api + ipc::apilayout::kCenterLongitude, static_cast<double>(east.X));
  common::WriteF64LE(api + ipc::apilayout::kCenterLatitude, static_cast<double>(east.Y));
  // The flag is written after the longitude and latitude. Tick sets it back to 0 once the request
  // has been handled.
  common::WriteI32LE(api + ipc::apilayout::kCenterLatLonFlag, 1);
  // A waypoint note and a GPS marker through the inter-program block.
  ipc::IpcBlock block(ipcMemory.Data());
  // The waypoint request is a short text plus a flag byte set to 1.
  common::WriteShortString(ipcMemory.Data() + ipc::ipclayout::kNoteWaypoint, 128, "Camp");
  ipcMemory.Data()[ipc::ipclayout::kNoteWaypointFlag] = 1;
  ASSERT_TRUE(block.PostGpsMarker(east, 2));
  links.Tick();
  EXPECT_EQ(common::ReadI32LE(api + ipc::apilayout::kCenterLatLonFlag), 0);
  EXPECT_EQ(f.session.CurrentMapName, "East Quad");
  // A handled GPS request leaves the marker flag cleared.
  EXPECT_FALSE(block.Pending(ipc::ipclayout::kMarkerFlag));
  // The GPS marker always takes the fixed GPS slot, not a general annotation slot.
  const annotations::Annotation& marker = w->Annotations().Annotations[annotations::kSlotGps];
  EXPECT_TRUE(marker.InUse);
  EXPECT_EQ(marker.Name, "GPSPOS");
  EXPECT_EQ(marker.Note, "GPS position");
  const std::vector<std::string> lines = f.logger.Buffer().Lines();
  auto logged = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(logged("IPC Waypoint 'Camp' added by  ?Remote Process? "));
  EXPECT_TRUE(logged("IPC GPS location loaded by  ?Remote Process? "));
  // The log line for the API block gives its version and its size in bytes.
  EXPECT_TRUE(logged("API ver 1 Size 11176"));
  // The new map was published at the same heartbeat.
  EXPECT_EQ(block.MapName(), "East Quad");
  // State 0 takes the marker away.
  ASSERT_TRUE(block.PostGpsMarker({}, 0));
  links.Tick();
  EXPECT_FALSE(w->Annotations().Annotations[annotations::kSlotGps].InUse);
}

// Both Tools commands look for their program in the application's own folder. SetUnattended's
// callback collects the error texts that the test compares.
TEST(ProgramLinks, ToolsCommandsNameAProgramThatIsNotInstalled) {
  OwnSession own;
  Fixture f;
  auto w = f.Window();
  std::vector<std::string> messages;
  w->SetUnattended([&](const std::string& m) { messages.push_back(m); });
  for (const char* text : {"&GPS Tool", "&Mosaika"}) {
    QAction* action = nullptr;
    // The match is on the full menu text, access-key ampersand included.
    for (QAction* a : w->findChildren<QAction*>())
      if (a->text() == text) action = a;
    ASSERT_NE(action, nullptr) << text;
    ASSERT_TRUE(action->isEnabled()) << text;
    action->trigger();
  }
  // The start attempts report their messages only after events have run.
  testfixture::RunEvents(300);
  const std::string folder = QCoreApplication::applicationDirPath().toStdString();
  EXPECT_EQ(messages, (std::vector<std::string>{"Cannot start " + folder + "/crvgps: the program file is missing.",
                                                "Cannot start " + folder + "/mosaika: the program file is missing."}));
}

}  // namespace
