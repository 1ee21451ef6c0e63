// The Magellan, Lowrance and Brunton transfers end to end: the simulator as its own
// program on a pseudo-terminal, the protocols on a real serial port opened on it; for
// Magellan gpsbabel, an independent implementation of the protocol, reads and writes
// the same simulated receiver.
#include <gtest/gtest.h>

#include <fstream>

#include "gps/brunton.h"
#include "gps/deviceport.h"
#include "gps/gpserrors.h"
#include "gps/lowrance.h"
#include "gps/magellan.h"
#include "gps/sim/gpx.h"
#include "tests/gps/simprocess.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::RunProgram;

// ddmm.mmm holds a position to 1/60000 degree; Mercator units and thousandths of a
// minute to about as much.
constexpr double kMinutes = 1.0 / 60000 + 1e-9;
// kMinutes is one step of ddmm.mmm (about 1.67e-5 degrees) plus 1e-9, so a value that lands a full
// step away after rounding still passes; kMercator is the wider bound used only by the Lowrance
// checks.
constexpr double kMercator = 2e-5;

// Checks latitude (Y) and longitude (X) separately, each within the tolerance, so this is a box
// and not a distance; LatLon is built longitude first, as {X, Y, datum}, and what labels any
// failure.
void ExpectNear(const geodesy::LatLon& got, const geodesy::LatLon& want, double tolerance, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(got.Y), static_cast<double>(want.Y), tolerance) << what;
  EXPECT_NEAR(static_cast<double>(got.X), static_cast<double>(want.X), tolerance) << what;
}

// Each test gets its own temporary directory: in.gpx holds the fixture, gps is the terminal path
// the simulator is started on, and saved.gpx is read back from a simulator started with --save.
class BrandOverPty : public testing::Test {
 protected:
  void SetUp() override {
    // The temporary ofstream is destroyed at the end of the statement, which flushes and closes
    // in.gpx before LoadGpx reads it; fixture is therefore parsed from the same file the simulator
    // is given with --load.
    std::ofstream(dir / "in.gpx") << gpstest::FixtureGpx();
    std::string error;
    ASSERT_TRUE(gps::sim::LoadGpx(dir / "in.gpx", fixture, error)) << error;
  }
  // A driver on the simulator's terminal.
  std::unique_ptr<gps::GpsDriver> Open(int baud = 4800) {
    // The driver owns its DevicePort; every test calls Open only after sim.Ready(), so the
    // terminal path exists by then.
    auto driver = std::make_unique<gps::GpsDriver>(std::make_unique<gps::DevicePort>());
    std::string error;
    gps::PortSettings s;
    s.Device = (dir / "gps").string();
    s.Baud = baud;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // on failure the unopened driver is still returned.
    EXPECT_TRUE(driver->COMOpen(s, error)) << error;
    return driver;
  }
  // Every caller stops the simulator before reading saved.gpx.
  gps::sim::ReceiverMemory Saved() {
    gps::sim::ReceiverMemory m;
    std::string error;
    EXPECT_TRUE(gps::sim::LoadGpx(dir / "saved.gpx", m, error)) << error;
    return m;
  }
  testsupport::TempDir dir;
  gps::sim::ReceiverMemory fixture;
};

// gpsbabel's reading of the simulated Magellan receiver.
gps::sim::ReceiverMemory GpsbabelReads(const std::filesystem::path& dir, const std::string& what) {
  const auto out = dir / ("babel" + what + ".gpx");
  auto r =
      RunProgram({"gpsbabel", what, "-i", "magellan", "-f", (dir / "gps").string(), "-o", "gpx", "-F", out.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  gps::sim::ReceiverMemory got;
  std::string error;
  EXPECT_TRUE(gps::sim::LoadGpx(out, got, error)) << error;
  return got;
}

TEST_F(BrandOverPty, GpsbabelReadsTheMagellanSimulator) {
  if (!testsupport::HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string()}, "magellan");
  ASSERT_TRUE(sim.Ready());
  // gpsbabel opens the terminal itself; no driver in this test holds it.
  const auto w = GpsbabelReads(dir.path(), "-w");
  // The route's points are waypoints of the receiver too.
  ASSERT_EQ(w.Waypoints.size(), fixture.Waypoints.size() + 3);
  // The fixture's own waypoints come first and are compared by name, comment and position; the
  // three after them are not checked here.
  for (size_t i = 0; i < fixture.Waypoints.size(); ++i) {
    EXPECT_EQ(w.Waypoints[i].Ident, fixture.Waypoints[i].Ident);
    EXPECT_EQ(w.Waypoints[i].Comment, fixture.Waypoints[i].Comment);
    ExpectNear(w.Waypoints[i].Position, fixture.Waypoints[i].Position, kMinutes, w.Waypoints[i].Ident);
  }
  // Route points are compared by position only, against the fixture's single route.
  const auto r = GpsbabelReads(dir.path(), "-r");
  ASSERT_EQ(r.Routes.size(), 1u);
  ASSERT_EQ(r.Routes[0].Points.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    ExpectNear(r.Routes[0].Points[i].Position, fixture.Routes[0].Points[i].Position, kMinutes, "route point");
  const auto t = GpsbabelReads(dir.path(), "-t");
  // Track times must match exactly; positions only need to fall within one ddmm.mmm step.
  ASSERT_EQ(t.Track.size(), fixture.Track.size());
  for (size_t i = 0; i < t.Track.size(); ++i) {
    ExpectNear(t.Track[i].Position, fixture.Track[i].Position, kMinutes, "track point");
    EXPECT_EQ(t.Track[i].Time, fixture.Track[i].Time);
  }
}

TEST_F(BrandOverPty, GpsbabelWritesToTheMagellanSimulator) {
  if (!testsupport::HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  // Without --load the simulator holds only what gpsbabel sends: the waypoints first, then the
  // route, both from in.gpx.
  gpstest::SimProcess sim(dir / "gps", {"--save", (dir / "saved.gpx").string()}, "magellan");
  ASSERT_TRUE(sim.Ready());
  for (const char* what : {"-w", "-r"}) {
    auto r = RunProgram({"gpsbabel", what, "-i", "gpx", "-f", (dir / "in.gpx").string(), "-o", "magellan", "-F",
                         (dir / "gps").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Stopped before Saved() reads the file.
  sim.Stop();
  const auto saved = Saved();
  // These are spot checks only: the first name, the second position and the third route point's
  // name.
  ASSERT_EQ(saved.Waypoints.size(), 5u);
  EXPECT_EQ(saved.Waypoints[0].Ident, "ALPHA");
  ExpectNear(saved.Waypoints[1].Position, fixture.Waypoints[1].Position, kMinutes, "BRAVO");
  ASSERT_EQ(saved.Routes.size(), 1u);
  ASSERT_EQ(saved.Routes[0].Points.size(), 3u);
  EXPECT_EQ(saved.Routes[0].Points[2].Ident, "R3");
}

TEST_F(BrandOverPty, MagellanProtocolReadsWhatGpsbabelReadsAndGpsbabelReadsWhatItSent) {
  if (!testsupport::HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string()}, "magellan");
  ASSERT_TRUE(sim.Ready());
  const auto babel = GpsbabelReads(dir.path(), "-w");
  // Opened at the default 4800 baud after gpsbabel has exited, so the two never share the
  // terminal.
  auto driver = Open();
  gps::MagellanProtocol magellan(*driver);
  std::vector<gps::MagellanWaypoint> got;
  ASSERT_EQ(magellan.GetWaypoints(got), gps::kNoError);
  ASSERT_EQ(got.size(), babel.Waypoints.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Name, babel.Waypoints[i].Ident);
    ExpectNear(got[i].Position, babel.Waypoints[i].Position, 1e-9, got[i].Name);
  }
  gps::MagellanRoute route;
  ASSERT_EQ(magellan.GetRoute(1, route), gps::kNoError);
  EXPECT_EQ(route.Points.size(), 3u);
  std::vector<gps::MagellanTrackPoint> track;
  ASSERT_EQ(magellan.GetTrack(track), gps::kNoError);
  EXPECT_EQ(track.size(), 3u);
  // Upload two waypoints; gpsbabel finds them in the receiver.
  std::vector<gps::MagellanWaypoint> up(2);
  // The blank in the name and the comma in the comment come back changed: 'Camp 4' is read as
  // CAMP4 and 'North-side, 2' as 'North-side 2'.
  up[0].Name = "Camp 4";
  up[0].Comment = "North-side, 2";
  up[0].Position = geodesy::LatLon{-111.25, 40.5, geodesy::kWGS84};
  up[1].Name = "Lake";
  up[1].Position = geodesy::LatLon{-109.25, -38.5, geodesy::kWGS84};
  ASSERT_EQ(magellan.SendWaypoints(up), gps::kNoError);
  // Closed so that gpsbabel is the only program with the terminal open for the second read.
  driver->COMClose();
  const auto after = GpsbabelReads(dir.path(), "-w");
  ASSERT_EQ(after.Waypoints.size(), babel.Waypoints.size() + 2);
  // The receiver keeps its own waypoints first, the route's points after them.
  const auto& camp = after.Waypoints[2];
  // Index 2, because the receiver had two waypoints of its own; the uploads sit at 2 and 3, ahead
  // of the route's points.
  EXPECT_EQ(camp.Ident, "CAMP4");
  EXPECT_EQ(camp.Comment, "North-side 2");
  ExpectNear(camp.Position, up[0].Position, kMinutes, "CAMP4");
  EXPECT_EQ(after.Waypoints[3].Ident, "LAKE");
  ExpectNear(after.Waypoints[3].Position, up[1].Position, kMinutes, "LAKE");
}

TEST_F(BrandOverPty, LowranceTransfersBothWays) {
  // The Lowrance link runs at 9600 baud, and the simulator both loads the fixture and saves its
  // memory for the checks at the end.
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string(), "--save", (dir / "saved.gpx").string()},
                          "lowrance");
  ASSERT_TRUE(sim.Ready());
  auto driver = Open(9600);
  gps::LowranceProtocol lowrance(*driver);
  gps::LowranceWaypoint w;
  // Waypoints are numbered from 0, so index 1 is BRAVO, the fixture's second waypoint.
  ASSERT_EQ(lowrance.ReadWaypoint(1, w), gps::kNoError);
  EXPECT_EQ(w.Name, "BRAVO");
  ExpectNear(w.Position, fixture.Waypoints[1].Position, kMercator, "BRAVO");
  gps::LowranceRoute route;
  ASSERT_EQ(lowrance.ReadRoute(0, route), gps::kNoError);
  // With ALPHA at 0 and BRAVO at 1, the route's three points are waypoints 2, 3 and 4.
  EXPECT_EQ(route.Waypoints, (std::vector<uint16_t>{2, 3, 4}));
  std::vector<geodesy::LatLon> trail;
  // Plot trail 1 holds one point, the fixture's third track point, so the fixture's track splits
  // into a two-point first segment and a one-point second.
  ASSERT_EQ(lowrance.ReadPlotTrail(1, trail), gps::kNoError) << "the second track";
  ASSERT_EQ(trail.size(), 1u);
  ExpectNear(trail[0], fixture.Track[2].Position, kMercator, "trail point");
  std::vector<gps::LowranceWaypoint> up(1);
  up[0].Name = "CAMP";
  up[0].Position = geodesy::LatLon{-111.5, 40.75, geodesy::kWGS84};
  // Route slot 2 gets HOME with one new waypoint, so the saved memory holds 5 + 1 = 6 waypoints
  // and a second route.
  ASSERT_EQ(lowrance.SendRoute(2, "HOME", up), gps::kNoError);
  driver->COMClose();
  sim.Stop();
  const auto saved = Saved();
  ASSERT_EQ(saved.Waypoints.size(), 6u);
  EXPECT_EQ(saved.Waypoints.back().Ident, "CAMP");
  ASSERT_EQ(saved.Routes.size(), 2u);
  EXPECT_EQ(saved.Routes[1].Name, "HOME");
}

TEST_F(BrandOverPty, BruntonSwitchesModesAndTransfersBothWays) {
  gpstest::SimProcess sim(dir / "gps", {"--load", (dir / "in.gpx").string(), "--save", (dir / "saved.gpx").string()},
                          "brunton");
  ASSERT_TRUE(sim.Ready());
  // Opened at 4800 baud, the sentence-mode speed the protocol returns to after its binary
  // transfers.
  auto driver = Open();
  gps::BruntonProtocol brunton(*driver);
  std::string text;
  ASSERT_EQ(brunton.Identify(text), gps::kNoError);
  EXPECT_EQ(text, "ProdID: MNS; Desc: Cartavo simulated receiver; Version: 1.10");
  std::vector<gps::BruntonWaypoint> got;
  ASSERT_EQ(brunton.GetWaypoints(got), gps::kNoError);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].Name, "ALPHA");
  // 1500.5 m survives exactly because altitudes travel in half metres, 3001 of them here.
  EXPECT_DOUBLE_EQ(got[0].AltitudeMetres, 1500.5);
  ExpectNear(got[1].Position, fixture.Waypoints[1].Position, kMinutes, "BRAVO");
  std::vector<gps::BruntonWaypoint> route;
  ASSERT_EQ(brunton.GetRoute(1, route), gps::kNoError);
  ASSERT_EQ(route.size(), 3u);
  EXPECT_EQ(route[2].Name, "R3");
  std::vector<gps::BruntonTrackPoint> track;
  ASSERT_EQ(brunton.GetTrack(track), gps::kNoError);
  ASSERT_EQ(track.size(), 3u);
  // The fixture's third track point starts a new segment, the same split the Lowrance trail shows.
  EXPECT_TRUE(track[2].NewSegment);
  std::vector<gps::BruntonWaypoint> up(2);
  // Lowercase names are stored in uppercase; r2 matches the fixture's R2, so that waypoint is
  // reused and moved instead of added, which leaves 5 + 1 = 6 waypoints.
  up[0].Name = "camp";
  up[0].Position = geodesy::LatLon{-111.5, 40.75, geodesy::kWGS84};
  up[1].Name = "r2";
  up[1].Position = geodesy::LatLon{-111.6, 40.85, geodesy::kWGS84};
  ASSERT_EQ(brunton.SendRoute(3, up), gps::kNoError);
  driver->COMClose();
  sim.Stop();
  const auto saved = Saved();
  ASSERT_EQ(saved.Waypoints.size(), 6u);
  EXPECT_EQ(saved.Waypoints.back().Ident, "CAMP");
  ASSERT_EQ(saved.Routes.size(), 2u);
  ASSERT_EQ(saved.Routes[1].Points.size(), 2u);
  EXPECT_EQ(saved.Routes[1].Points[1].Ident, "R2");
  ExpectNear(saved.Routes[1].Points[1].Position, up[1].Position, kMinutes, "R2 moved");
}

}  // namespace
