// crvgps's command-line transfers with Magellan, Lowrance and Brunton receivers: the
// simulator of each brand as its own program on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "geodesy/datum.h"
#include "gps/gpserrors.h"
#include "gps/sim/gpx.h"
#include "gps/transfers.h"
#include "tests/gps/simprocess.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::RunProgram;

// One row per brand, given in the Brands instantiation at the end; lowrance differs only in its
// tolerance and its two-point track 1.
struct BrandCase {
  const char* brand;
  size_t waypoints;  // what a download gives of the fixture
  double tolerance;  // degrees the receiver's position format keeps
  size_t track;      // points of track 1 (a Lowrance plot trail is one segment)
  const char* camp;  // "Camp 4" as the file reader resolves it and the receiver keeps it
  const char* lake;
};

class CrvgpsBrand : public testing::TestWithParam<BrandCase> {
 protected:
  void SetUp() override {
    std::ofstream(dir / "in.gpx") << gpstest::FixtureGpx();
    std::string error;
    ASSERT_TRUE(gps::sim::LoadGpx(dir / "in.gpx", fixture, error)) << error;
  }
  testsupport::RunResult Crvgps(std::vector<std::string> args) {
    // Every run names the terminal, the brand and a read timeout of 300, followed by the test's
    // own arguments.
    std::vector<std::string> argv = {CRVGPS_PATH,      "--port", (dir / "gps").string(), "--brand", GetParam().brand,
                                     "--read-timeout", "300"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
  }
  std::vector<gps::GarminWaypoint> File(const std::string& name) {
    // Parses a file crvgps wrote; a failure is reported, and whatever was read is still returned.
    std::vector<gps::GarminWaypoint> w;
    std::string error;
    EXPECT_TRUE(gps::ReadWaypointFile(dir / name, w, error)) << error;
    return w;
  }
  void ExpectNear(const geodesy::LatLon& got, const geodesy::LatLon& want, const std::string& what) {
    // The file keeps six decimals of NAD27.
    const double t = GetParam().tolerance + 2e-6;
    EXPECT_NEAR(static_cast<double>(got.Y), static_cast<double>(want.Y), t) << what;
    EXPECT_NEAR(static_cast<double>(got.X), static_cast<double>(want.X), t) << what;
  }
  testsupport::TempDir dir;
  gps::sim::ReceiverMemory fixture;
};

TEST_P(CrvgpsBrand, DownloadsWaypointsRouteAndTrack) {
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string()}, GetParam().brand);
  ASSERT_TRUE(sim.Ready());
  auto r = Crvgps({"--get", "waypoints", "--to", (dir / "w.hwp").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto w = File("w.hwp");
  ASSERT_EQ(w.size(), GetParam().waypoints);
  EXPECT_EQ(w[0].Ident, "ALPHA");
  ExpectNear(w[0].Position, fixture.Waypoints[0].Position, "ALPHA");
  ExpectNear(w[1].Position, fixture.Waypoints[1].Position, "BRAVO");
  r = Crvgps({"--get", "route", "1", "--to", (dir / "r.hwp").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto route = File("r.hwp");
  ASSERT_EQ(route.size(), 3u);
  // Route points are checked against the fixture's first route, and the third keeps its name R3.
  for (size_t i = 0; i < 3; ++i) ExpectNear(route[i].Position, fixture.Routes[0].Points[i].Position, "route point");
  EXPECT_EQ(route[2].Ident, "R3");
  r = Crvgps({"--get", "track", "1", "--to", (dir / "t.hwp").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto track = File("t.hwp");
  ASSERT_EQ(track.size(), GetParam().track);
  // The last point of track 1 is fixture.Track[track - 1]: the third point for magellan and
  // brunton, the second for lowrance.
  ExpectNear(track.back().Position, fixture.Track[GetParam().track - 1].Position, "track point");
}

TEST_P(CrvgpsBrand, UploadsWaypointsAndARoute) {
  // The first line gives degrees, minutes and seconds (40 30 0 N, 111 15 0 W); the second gives
  // decimal degrees.
  std::ofstream(dir / "up.hwp") << "N 40 30 0 W 111 15 0; Camp 4; North-side, 2\r\n"
                                   "N 38.5 W 109.25; Lake; Cold water\r\n";
  gpstest::SimProcess sim(dir / "gps", {"--save", (dir / "saved.gpx").string()}, GetParam().brand);
  ASSERT_TRUE(sim.Ready());
  auto r = Crvgps({"--send", (dir / "up.hwp").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The file is sent a second time, as route 2; the saved memory still holds two waypoints, so the
  // route reuses the ones the first send stored.
  r = Crvgps({"--send", (dir / "up.hwp").string(), "--as", "route", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sim.Stop();
  gps::sim::ReceiverMemory saved;
  std::string error;
  ASSERT_TRUE(gps::sim::LoadGpx(dir / "saved.gpx", saved, error)) << error;
  ASSERT_EQ(saved.Waypoints.size(), 2u);
  EXPECT_EQ(saved.Waypoints[0].Ident, GetParam().camp);
  EXPECT_EQ(saved.Waypoints[1].Ident, GetParam().lake);
  // The file's coordinates are taken as NAD27 and arrive converted to WGS84.
  ExpectNear(saved.Waypoints[1].Position, geodesy::DatumToWGS84(geodesy::LatLon{-109.25, 38.5, geodesy::kNAD27}),
             "LAKE");
  ASSERT_EQ(saved.Routes.size(), 1u);
  ASSERT_EQ(saved.Routes[0].Points.size(), 2u);
  EXPECT_EQ(saved.Routes[0].Points[1].Ident, GetParam().lake);
}

TEST_P(CrvgpsBrand, SilentReceiverEndsInATimeOut) {
  gpstest::SimProcess sim(dir / "gps", {"--fault", "silence"}, GetParam().brand);
  ASSERT_TRUE(sim.Ready());
  const auto start = std::chrono::steady_clock::now();
  auto r = Crvgps({"--get", "waypoints", "--to", (dir / "w.hwp").string()});
  EXPECT_EQ(r.exitCode, 1);
  // The first stderr line starts with the code and its text.
  EXPECT_EQ(r.err.rfind("-4100 GPS timed out after request.", 0), 0u) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // No file is left behind after a failed download.
  EXPECT_FALSE(std::filesystem::exists(dir / "w.hwp"));
}

// Every fault of the simulators, as the tool reports it: the code and its text, in time,
// and no file written.
struct FaultCase {
  const char* name;
  const char* brand;
  const char* fault;
  int32_t code;
};

class CrvgpsBrandFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(CrvgpsBrandFaults, EndWithTheCodeAndItsText) {
  const FaultCase& c = GetParam();
  testsupport::TempDir dir;
  gpstest::SimProcess sim(dir / "gps", {"--fault", c.fault}, c.brand);
  ASSERT_TRUE(sim.Ready());
  const auto start = std::chrono::steady_clock::now();
  auto r = RunProgram({CRVGPS_PATH, "--port", (dir / "gps").string(), "--brand", c.brand, "--read-timeout", "300",
                       "--get", "waypoints", "--to", (dir / "w.hwp").string()});
  EXPECT_EQ(r.exitCode, 1);
  // Code and text are joined with nothing between them, so any separator has to be part of
  // ErrorToStr's text.
  const std::string want = std::to_string(c.code) + gps::ErrorToStr(c.code);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), want);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(std::filesystem::exists(dir / "w.hwp"));
}

// Every magellan and brunton fault ends in kTimedOut; lowrance reports empty replies as
// kTooLittleData and noise as kBadChecksum.
INSTANTIATE_TEST_SUITE_P(Faults, CrvgpsBrandFaults,
                         testing::Values(FaultCase{"MagellanHangUp", "magellan", "hangup", gps::kTimedOut},
                                         FaultCase{"MagellanDrop", "magellan", "drop", gps::kTimedOut},
                                         FaultCase{"MagellanRefusal", "magellan", "nak", gps::kTimedOut},
                                         FaultCase{"MagellanNoise", "magellan", "noise", gps::kTimedOut},
                                         FaultCase{"LowranceHangUp", "lowrance", "hangup", gps::kTimedOut},
                                         FaultCase{"LowranceDrop", "lowrance", "drop", gps::kTimedOut},
                                         FaultCase{"LowranceEmptyReplies", "lowrance", "nak", gps::kTooLittleData},
                                         FaultCase{"LowranceNoise", "lowrance", "noise", gps::kBadChecksum},
                                         FaultCase{"BruntonHangUp", "brunton", "hangup", gps::kTimedOut},
                                         FaultCase{"BruntonDrop", "brunton", "drop", gps::kTimedOut},
                                         FaultCase{"BruntonRefusesBinaryMode", "brunton", "nak", gps::kTimedOut},
                                         FaultCase{"BruntonNoise", "brunton", "noise", gps::kTimedOut}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lowrance's 2e-5 matches kMercator in the pty test, and its track 1 has two points where the
// other brands give three.
INSTANTIATE_TEST_SUITE_P(Brands, CrvgpsBrand,
                         testing::Values(BrandCase{"magellan", 5, 1.0 / 60000, 3, "CAMP4", "LAKE"},
                                         BrandCase{"lowrance", 5, 2e-5, 2, "CAMP4", "LAKE"},
                                         BrandCase{"brunton", 5, 1.0 / 60000, 3, "CAMP4", "LAKE"}),
                         [](const auto& info) { return std::string(info.param.brand); });

}  // namespace
