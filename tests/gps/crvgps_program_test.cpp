// crvgps's command-line transfers against crvgps-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <unistd.h>

#include "common/binary.h"
#include "common/numtext.h"
#include "geodesy/datum.h"
#include "gps/gpserrors.h"
#include "gps/sim/gpx.h"
#include "gps/transfers.h"
#include "ipc/ipcblock.h"
#include "ipc/sharedblock.h"
#include "tests/gps/simprocess.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::RunProgram;

// Short time-outs keep the fault cases quick.
const std::vector<std::string> kQuick = {"--read-timeout", "300"};

// Builds crvgps's argv for a Garmin receiver on the given pseudo-terminal link. The caller's
// arguments go in the middle and kQuick is appended last, so every run gets the 300 ms read
// time-out.
std::vector<std::string> Crvgps(const std::filesystem::path& link, std::vector<std::string> args) {
  std::vector<std::string> argv = {CRVGPS_PATH, "--port", link.string(), "--brand", "garmin"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), kQuick.begin(), kQuick.end());
  return argv;
}

class CrvgpsProgram : public testing::Test {
 protected:
  // Writes the shared GPX fixture and loads the same file into a simulator object that is never
  // connected. It only supplies the expected waypoints, routes and track points, and a failed load
  // stops the test here.
  void SetUp() override {
    std::ofstream(dir / "in.gpx") << gpstest::FixtureGpx();
    std::string error;
    ASSERT_TRUE(gps::sim::LoadGpx(dir / "in.gpx", fixture, error)) << error;
  }
  testsupport::TempDir dir;
  gps::sim::GarminSimulator fixture;
};

// Latitude (Y) and longitude (X) are compared separately to 2e-6 degrees, and a failure is
// labelled with what.
void ExpectSamePlace(const geodesy::LatLon& got, const geodesy::LatLon& want, const std::string& what) {
  // The file keeps six decimals of NAD27; the datum shift there and back adds little.
  EXPECT_NEAR(static_cast<double>(got.Y), static_cast<double>(want.Y), 2e-6) << what;
  EXPECT_NEAR(static_cast<double>(got.X), static_cast<double>(want.X), 2e-6) << what;
}

TEST_F(CrvgpsProgram, DownloadsWaypointsRouteAndTrackIntoWaypointFiles) {
  // The simulator serves the fixture on the pseudo-terminal at dir/gps. Each RunProgram below is a
  // separate crvgps process talking to this one simulator.
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string()});
  ASSERT_TRUE(sim.Ready());
  auto r = RunProgram(Crvgps(dir / "gps", {"--get", "waypoints", "--to", (dir / "w.hwp").string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<gps::GarminWaypoint> w;
  std::string error;
  ASSERT_TRUE(gps::ReadWaypointFile(dir / "w.hwp", w, error)) << error;
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].Ident, "ALPHA");
  EXPECT_EQ(w[1].Comment, "SOUTH RIM");
  // Each downloaded position must match the fixture waypoint at the same index, so the order of
  // the download is checked too.
  for (size_t i = 0; i < w.size(); ++i) ExpectSamePlace(w[i].Position, fixture.Waypoints[i].Position, w[i].Ident);

  // w is reused. The size check below expects exactly the route's three points, so
  // ReadWaypointFile must replace the vector's contents rather than append to them.
  r = RunProgram(Crvgps(dir / "gps", {"--get", "route", "1", "--to", (dir / "r.hwp").string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(gps::ReadWaypointFile(dir / "r.hwp", w, error)) << error;
  ASSERT_EQ(w.size(), 3u);
  for (size_t i = 0; i < w.size(); ++i) ExpectSamePlace(w[i].Position, fixture.Routes[0].Points[i].Position, "route");
  std::ifstream in(dir / "r.hwp");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<Line AFTER>"), std::string::npos) << "a route is a connected line";

  // Track 2 is the second track. Its single point is fixture.Track[2], and that point's time comes
  // back as the waypoint comment.
  r = RunProgram(Crvgps(dir / "gps", {"--get", "track", "2", "--to", (dir / "t.hwp").string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(gps::ReadWaypointFile(dir / "t.hwp", w, error)) << error;
  ASSERT_EQ(w.size(), 1u) << "the second track has one point";
  ExpectSamePlace(w[0].Position, fixture.Track[2].Position, "track");
  EXPECT_EQ(w[0].Comment, "2020-05-01 13:00:00");
}

TEST_F(CrvgpsProgram, MissingRouteOrTrackIsItsErrorCode) {
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string()});
  ASSERT_TRUE(sim.Ready());
  // Route 2 and track 3 are not in the fixture. Each failure exits with 1 and prints the negative
  // code followed directly by ErrorToStr's text.
  auto r = RunProgram(Crvgps(dir / "gps", {"--get", "route", "2", "--to", (dir / "r.hwp").string()}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "-3003" + gps::ErrorToStr(gps::kBadRouteNumber) + "\n");
  r = RunProgram(Crvgps(dir / "gps", {"--get", "track", "3", "--to", (dir / "t.hwp").string()}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "-3004" + gps::ErrorToStr(gps::kBadTrackNumber) + "\n");
  // No output file is created when the transfer fails.
  EXPECT_FALSE(std::filesystem::exists(dir / "t.hwp"));
}

TEST_F(CrvgpsProgram, UploadsWaypointsAndARoute) {
  // The two input lines use different notations, degrees-minutes-seconds and decimal degrees, with
  // position, ident and comment separated by semicolons and CRLF line endings.
  std::ofstream(dir / "up.hwp") << "N 40 30 0 W 111 15 0; Camp 4; North-side, 2\r\n"
                                   "N 40.6 W 111.4; Lake; Cold water\r\n";
  // This simulator starts empty and writes what it receives to saved.gpx.
  gpstest::SimProcess sim(dir / "gps", {"--save", (dir / "saved.gpx").string()});
  ASSERT_TRUE(sim.Ready());
  auto r = RunProgram(Crvgps(dir / "gps", {"--send", (dir / "up.hwp").string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The same file is sent a second time, now as route 5.
  r = RunProgram(Crvgps(dir / "gps", {"--send", (dir / "up.hwp").string(), "--as", "route", "5"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The simulator is stopped before saved.gpx is read back, so the read sees the data of a
  // finished run.
  sim.Stop();
  gps::sim::GarminSimulator saved;
  std::string error;
  ASSERT_TRUE(gps::sim::LoadGpx(dir / "saved.gpx", saved, error)) << error;
  ASSERT_EQ(saved.Waypoints.size(), 2u);
  // Text arrives cleaned. The ident is upper-cased with its space dropped, and the comment is
  // upper-cased with its comma dropped.
  EXPECT_EQ(saved.Waypoints[0].Ident, "CAMP4");
  EXPECT_EQ(saved.Waypoints[0].Comment, "NORTH-SIDE 2");
  // The file's NAD27 position arrives in WGS84.
  const geodesy::LatLon wgs = geodesy::DatumToWGS84(geodesy::LatLon{-111.25, 40.5, geodesy::kNAD27});
  ExpectSamePlace(saved.Waypoints[0].Position, wgs, "uploaded");
  // This rules out a pass with no datum shift: the uploaded longitude must differ from the NAD27
  // input of -111.25 by more than 1e-4 degrees.
  EXPECT_GT(std::abs(static_cast<double>(saved.Waypoints[0].Position.X) + 111.25), 1e-4) << "datum shift applied";
  ASSERT_EQ(saved.Routes.size(), 1u);
  // The expected route name matches the stem of the uploaded file name.
  EXPECT_EQ(saved.Routes[0].Name, "UP");
  // Both waypoints in up.hwp become the route's two points.
  EXPECT_EQ(saved.Routes[0].Points.size(), 2u);
}

TEST_F(CrvgpsProgram, OtherBrandsTransferThroughTheReceiverOperations) {
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string()});
  ASSERT_TRUE(sim.Ready());
  // The argv is built here instead of through Crvgps, so no --read-timeout is passed. Both "NMEA"
  // and "nmea" are refused with -3007.
  auto r = RunProgram({CRVGPS_PATH, "--port", (dir / "gps").string(), "--brand", "NMEA", "--get", "waypoints", "--to",
                       (dir / "w.hwp").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "-3007" + gps::ErrorToStr(gps::kNotForNmea) + "\n");
  // The refusal leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "w.hwp"));
  std::ofstream(dir / "up.hwp") << "40.5 -111.25; CAMP; Base\r\n";
  r = RunProgram(
      {CRVGPS_PATH, "--port", (dir / "gps").string(), "--brand", "nmea", "--send", (dir / "up.hwp").string()});
  EXPECT_EQ(r.err, "-3007" + gps::ErrorToStr(gps::kNotForNmea) + "\n");
  r = RunProgram(
      {CRVGPS_PATH, "--port", (dir / "gps").string(), "--brand", "tomtom", "--send", (dir / "up.hwp").string()});
  // An unrecognised brand gives -4900 rather than an NMEA refusal.
  EXPECT_EQ(r.err, "-4900" + gps::ErrorToStr(gps::kUnknownDevice) + "\n");
}

TEST_F(CrvgpsProgram, ReadsThePosition) {
  // The simulator gets no load arguments and still reports a fix. crvgps prints it as latitude and
  // longitude to seven decimals, followed by the datum name.
  gpstest::SimProcess sim(dir / "gps", {});
  ASSERT_TRUE(sim.Ready());
  auto r = RunProgram(Crvgps(dir / "gps", {"--position"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "40.2500000 -111.5000000 WGS84\n");
}

// Live tracking with a Garmin receiver: asked a second after the start, then at the
// interval; the answer shifted to NAD27, printed and posted for the viewer's marker.
TEST_F(CrvgpsProgram, FollowsTheGarminPositionLive) {
  gpstest::SimProcess sim(dir / "gps", {});
  ASSERT_TRUE(sim.Ready());
  // Shared blocks of our own, apart from any viewer of this user.
  const std::string session = "crvgps-live-" + std::to_string(getpid());
  // With three seconds and interval 0, the expected output below is exactly one line.
  auto argv = Crvgps(dir / "gps", {"--track-live", "--seconds", "3", "--interval", "0"});
  // Prefixing env sets CARTAVO_SESSION for the child process only.
  argv.insert(argv.begin(), {"env", "CARTAVO_SESSION=" + session});
  const auto r = RunProgram(argv);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The expected NAD27 position is derived from the simulator's WGS84 fix of 40.25, -111.5.
  const geodesy::LatLon nad27 =
      geodesy::ConvertDatum(geodesy::MakeLatLon(40.25, -111.5, geodesy::kWGS84), geodesy::kNAD27);
  // The line holds the brand, then latitude and longitude to seven decimals separated by ", ",
  // then two spaces.
  EXPECT_EQ(r.out, "GARMIN " + common::FixedText(nad27.Y, 7) + ", " + common::FixedText(nad27.X, 7) + "  \n");
  // The same session is set in this process so that the SharedBlock opened below is the child's
  // block.
  setenv("CARTAVO_SESSION", session.c_str(), 1);
  {
    // ExistingOnly requires the block to exist already, so it must have been created by the crvgps
    // run.
    ipc::SharedBlock block(ipc::kIpcBlockName, ipc::ipclayout::kSize, ipc::SharedBlock::Open::ExistingOnly);
    const uint8_t* p = block.Data();
    EXPECT_EQ(p[ipc::ipclayout::kMarkerFlag], 1) << "posted, and no viewer took it";
    // The state is a little-endian 32-bit value, and latitude and longitude are stored as extended
    // values that must match the NAD27 result to 1e-12.
    EXPECT_EQ(common::ReadI32LE(p + ipc::ipclayout::kMarkerState), 2);
    EXPECT_NEAR(static_cast<double>(common::ReadExtended(p + ipc::ipclayout::kMarkerLatitude)),
                static_cast<double>(nad27.Y), 1e-12);
    EXPECT_NEAR(static_cast<double>(common::ReadExtended(p + ipc::ipclayout::kMarkerLongitude)),
                static_cast<double>(nad27.X), 1e-12);
  }
  // The block is removed and the variable cleared, so later tests in this process start without
  // this session.
  ipc::SharedBlock::Remove(ipc::kIpcBlockName);
  unsetenv("CARTAVO_SESSION");
}

// One fault run. name gives the test name, fault and after are passed as text to the simulator's
// --fault and --fault-after, and code is the expected error.
struct ProgramFault {
  const char* name;
  const char* fault;
  const char* after;
  int32_t code;
};

class CrvgpsFaults : public testing::TestWithParam<ProgramFault> {};

TEST_P(CrvgpsFaults, EndWithTheCodeAndItsTextWithinTheTimeOut) {
  testsupport::TempDir dir;
  const ProgramFault& f = GetParam();
  gpstest::SimProcess sim(dir / "gps", {"--fault", f.fault, "--fault-after", f.after});
  ASSERT_TRUE(sim.Ready());
  const auto start = std::chrono::steady_clock::now();
  auto r = RunProgram(Crvgps(dir / "gps", {"--get", "waypoints", "--to", (dir / "w.hwp").string()}));
  // The whole run must end within ten seconds, even though the faulty receiver may never answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(r.exitCode, 1);
  // f.code is negative, so to_string supplies the leading minus, as in "-3003".
  EXPECT_EQ(r.err, std::to_string(f.code) + gps::ErrorToStr(f.code) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "w.hwp"));
}

// Silence, hang-up and dropped packets map to kTimedOut, while naks and noise map to kBadChecksum.
// The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Faults, CrvgpsFaults,
                         testing::Values(ProgramFault{"Silence", "silence", "0", gps::kTimedOut},
                                         ProgramFault{"HangUp", "hangup", "1", gps::kTimedOut},
                                         ProgramFault{"Drop", "drop", "1", gps::kTimedOut},
                                         ProgramFault{"Nak", "nak", "0", gps::kBadChecksum},
                                         ProgramFault{"Noise", "noise", "1", gps::kBadChecksum}),
                         [](const auto& info) { return std::string(info.param.name); });

// Exit code 2 marks wrong use of the command line, and 1 marks a failure while running.
TEST(CrvgpsCommandLine, WrongUseAndMissingPortAreReported) {
  testsupport::TempDir dir;
  // "nothing" is not something --get can fetch, so this is a usage error.
  auto r = RunProgram({CRVGPS_PATH, "--port", "x", "--get", "nothing", "--to", "y"});
  EXPECT_EQ(r.exitCode, 2);
  r = RunProgram({CRVGPS_PATH, "--port", (dir / "none").string(), "--position"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot open"), std::string::npos) << r.err;
  // The whole stderr is the -4900 line, so no open error is reported for port "x".
  r = RunProgram({CRVGPS_PATH, "--port", "x", "--brand", "magellan", "--position"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "-4900" + gps::ErrorToStr(gps::kUnknownDevice) + "\n");
  // Options but nothing to do (without any argument the window opens).
  r = RunProgram({CRVGPS_PATH, "--baud", "4800"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  // A gpsd: port with --position is a usage error, not a run failure.
  r = RunProgram({CRVGPS_PATH, "--port", "gpsd:localhost:1", "--position"});
  EXPECT_EQ(r.exitCode, 2) << "gpsd serves live tracking only";
  // NMEA live tracking with interval 6 is a usage error.
  r = RunProgram({CRVGPS_PATH, "--port", "x", "--brand", "nmea", "--track-live", "--interval", "6"});
  EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
