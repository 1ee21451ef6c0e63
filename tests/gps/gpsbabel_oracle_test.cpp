// gpsbabel, an independent Garmin implementation, against the same simulated receiver:
// first that the simulator speaks the protocol as gpsbabel does, then that crvgps reads
// and writes what gpsbabel reads.
#include <gtest/gtest.h>

#include <fstream>

#include "geodesy/datum.h"
#include "gps/sim/gpx.h"
#include "gps/transfers.h"
#include "tests/gps/simprocess.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::RunProgram;

// `options` are passed to the simulator process to choose the receiver it imitates, and `name`
// becomes the test suffix.
struct Receiver {
  const char* name;
  std::vector<std::string> options;
};

// Semicircles hold a position to 8.4e-8 degrees.
constexpr double kWire = 2e-7;
// Waypoint files keep six decimals of NAD27.
constexpr double kFile = 2e-6;

// Latitude (Y) and longitude (X) are compared separately in degrees, and the datum is not
// compared.
void ExpectNear(const geodesy::LatLon& got, const geodesy::LatLon& want, double tolerance, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(got.Y), static_cast<double>(want.Y), tolerance) << what;
  EXPECT_NEAR(static_cast<double>(got.X), static_cast<double>(want.X), tolerance) << what;
}

// Only trailing spaces go, so a space-padded ident compares equal to the fixture's. An all-space
// ident becomes empty, because npos + 1 wraps to 0.
std::string Trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

class GpsbabelOracle : public testing::TestWithParam<Receiver> {
 protected:
  // Each test gets its own TempDir. The fixture GPX is written there and loaded into `fixture`,
  // which is the reference every later comparison uses.
  void SetUp() override {
    if (!testsupport::HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
    std::ofstream(dir / "in.gpx") << gpstest::FixtureGpx();
    std::string error;
    ASSERT_TRUE(gps::sim::LoadGpx(dir / "in.gpx", fixture, error)) << error;
  }
  // Test-specific arguments are appended after the receiver options.
  std::vector<std::string> SimOptions(std::vector<std::string> more) const {
    std::vector<std::string> o = GetParam().options;
    o.insert(o.end(), more.begin(), more.end());
    return o;
  }
  // gpsbabel's reading of the receiver.
  gps::sim::GarminSimulator GpsbabelReads(const std::string& what) {
    const auto out = dir / ("babel" + what + ".gpx");
    auto r =
        RunProgram({"gpsbabel", what, "-i", "garmin", "-f", (dir / "gps").string(), "-o", "gpx", "-F", out.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    gps::sim::GarminSimulator got;
    std::string error;
    EXPECT_TRUE(gps::sim::LoadGpx(out, got, error)) << error;
    return got;
  }
  testsupport::TempDir dir;
  gps::sim::GarminSimulator fixture;
};

TEST_P(GpsbabelOracle, GpsbabelReadsTheSimulatorsWaypointsRoutesAndTracks) {
  // The simulator serves at dir/gps, preloaded with the fixture, and must be ready before gpsbabel
  // connects.
  gpstest::SimProcess sim(dir / "gps", SimOptions({"--load", (dir / "in.gpx").string()}));
  ASSERT_TRUE(sim.Ready());
  const auto got = GpsbabelReads("-w");
  ASSERT_EQ(got.Waypoints.size(), fixture.Waypoints.size());
  for (size_t i = 0; i < got.Waypoints.size(); ++i) {
    EXPECT_EQ(Trim(got.Waypoints[i].Ident), fixture.Waypoints[i].Ident);
    ExpectNear(got.Waypoints[i].Position, fixture.Waypoints[i].Position, kWire, fixture.Waypoints[i].Ident);
  }
  const auto routes = GpsbabelReads("-r");
  ASSERT_EQ(routes.Routes.size(), 1u);
  ASSERT_EQ(routes.Routes[0].Points.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    ExpectNear(routes.Routes[0].Points[i].Position, fixture.Routes[0].Points[i].Position, kWire, "route point");
  const auto tracks = GpsbabelReads("-t");
  ASSERT_EQ(tracks.Track.size(), fixture.Track.size());
  for (size_t i = 0; i < tracks.Track.size(); ++i) {
    ExpectNear(tracks.Track[i].Position, fixture.Track[i].Position, kWire, "track point");
    // Track times must match exactly, and NewTrack marks where each track segment starts.
    EXPECT_EQ(tracks.Track[i].Time, fixture.Track[i].Time);
    EXPECT_EQ(tracks.Track[i].NewTrack, fixture.Track[i].NewTrack) << i;
  }
}

TEST_P(GpsbabelOracle, GpsbabelWritesToTheSimulator) {
  // With --save, the simulator writes everything it receives to saved.gpx, which is loaded after
  // it stops.
  gpstest::SimProcess sim(dir / "gps", SimOptions({"--save", (dir / "saved.gpx").string()}));
  ASSERT_TRUE(sim.Ready());
  auto r = RunProgram({"gpsbabel", "-w", "-r", "-i", "gpx", "-f", (dir / "in.gpx").string(), "-o", "garmin", "-F",
                       (dir / "gps").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sim.Stop();
  gps::sim::GarminSimulator saved;
  std::string error;
  ASSERT_TRUE(gps::sim::LoadGpx(dir / "saved.gpx", saved, error)) << error;
  ASSERT_EQ(saved.Waypoints.size(), fixture.Waypoints.size());
  for (size_t i = 0; i < saved.Waypoints.size(); ++i) {
    EXPECT_EQ(Trim(saved.Waypoints[i].Ident), fixture.Waypoints[i].Ident);
    ExpectNear(saved.Waypoints[i].Position, fixture.Waypoints[i].Position, kWire, "uploaded waypoint");
  }
  ASSERT_EQ(saved.Routes.size(), 1u);
  // For some older receivers gpsbabel sends a nameless copy of a point between two
  // route points: the named ones are the route.
  std::vector<std::string> named;
  // Nameless points trim to empty and are dropped, leaving only the named route points.
  for (const auto& p : saved.Routes[0].Points)
    if (!Trim(p.Ident).empty()) named.push_back(Trim(p.Ident));
  EXPECT_EQ(named, (std::vector<std::string>{"R1", "R2", "R3"}));
}

TEST_P(GpsbabelOracle, CrvgpsReadsWhatGpsbabelReads) {
  gpstest::SimProcess sim(dir / "gps", SimOptions({"--load", (dir / "in.gpx").string()}));
  ASSERT_TRUE(sim.Ready());
  const auto babel = GpsbabelReads("-w");
  const auto babelRoutes = GpsbabelReads("-r");
  const auto babelTracks = GpsbabelReads("-t");
  // The lambda runs crvgps against the simulator with a 1000 read timeout. It then loads the
  // waypoint file named by the last argument, so every call must end with the --to path.
  auto crvgps = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {CRVGPS_PATH, "--port", (dir / "gps").string(), "--read-timeout", "1000"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = RunProgram(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<gps::GarminWaypoint> w;
    std::string error;
    EXPECT_TRUE(gps::ReadWaypointFile(args.back(), w, error)) << error;
    return w;
  };
  const auto w = crvgps({"--get", "waypoints", "--to", (dir / "w.hwp").string()});
  ASSERT_EQ(w.size(), babel.Waypoints.size());
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_EQ(Trim(w[i].Ident), Trim(babel.Waypoints[i].Ident));
    // crvgps is compared with gpsbabel's reading rather than with the fixture, at file precision.
    ExpectNear(w[i].Position, babel.Waypoints[i].Position, kFile, w[i].Ident);
  }
  const auto route = crvgps({"--get", "route", "1", "--to", (dir / "r.hwp").string()});
  ASSERT_EQ(route.size(), babelRoutes.Routes.at(0).Points.size());
  for (size_t i = 0; i < route.size(); ++i)
    ExpectNear(route[i].Position, babelRoutes.Routes[0].Points[i].Position, kFile, "route point");
  const auto track = crvgps({"--get", "track", "1", "--to", (dir / "t.hwp").string()});
  // crvgps's track 1 is expected to hold two points, matched in order against gpsbabel's first two
  // track points. Each point's comment must equal the receiver time text of gpsbabel's time.
  ASSERT_EQ(track.size(), 2u);
  for (size_t i = 0; i < track.size(); ++i) {
    ExpectNear(track[i].Position, babelTracks.Track.at(i).Position, kFile, "track point");
    EXPECT_EQ(track[i].Comment, gps::ReceiverTimeText(babelTracks.Track[i].Time));
  }
}

TEST_P(GpsbabelOracle, GpsbabelReadsWhatCrvgpsSent) {
  // Each line is position; name; comment. 40 30 0 is 40.5 degrees and W 111 15 0 is -111.25, while
  // the second line uses decimal degrees.
  std::ofstream(dir / "up.hwp") << "N 40 30 0 W 111 15 0; Camp 4; North-side, 2\r\n"
                                   "N 38.5 W 109.25; Lake; Cold water\r\n";
  gpstest::SimProcess sim(dir / "gps", SimOptions({}));
  ASSERT_TRUE(sim.Ready());
  auto r = RunProgram({CRVGPS_PATH, "--port", (dir / "gps").string(), "--send", (dir / "up.hwp").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The same file is sent again as route 2, and gpsbabel still finds only two waypoints, so the
  // route send adds no new ones.
  r = RunProgram(
      {CRVGPS_PATH, "--port", (dir / "gps").string(), "--send", (dir / "up.hwp").string(), "--as", "route", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto babel = GpsbabelReads("-w");
  ASSERT_EQ(babel.Waypoints.size(), 2u);
  // The names come back upper-cased with the space removed.
  EXPECT_EQ(Trim(babel.Waypoints[0].Ident), "CAMP4");
  EXPECT_EQ(Trim(babel.Waypoints[1].Ident), "LAKE");
  // LatLon takes X (longitude) first. The file's positions are NAD27, so the expected value is
  // that point converted to WGS84.
  ExpectNear(babel.Waypoints[0].Position, geodesy::DatumToWGS84(geodesy::LatLon{-111.25, 40.5, geodesy::kNAD27}), kFile,
             "CAMP4");
  ExpectNear(babel.Waypoints[1].Position, geodesy::DatumToWGS84(geodesy::LatLon{-109.25, 38.5, geodesy::kNAD27}), kFile,
             "LAKE");
  const auto routes = GpsbabelReads("-r");
  ASSERT_EQ(routes.Routes.size(), 1u);
  EXPECT_EQ(routes.Routes[0].Points.size(), 2u);
}

// Every test runs once per receiver; the options go only to the simulator.
INSTANTIATE_TEST_SUITE_P(Receivers, GpsbabelOracle,
                         testing::Values(Receiver{"D108WithReport", {}},
                                         Receiver{"D109WithReport", {"--waypoint-type", "109"}},
                                         Receiver{"D103Gps12WithoutReport", {"--product", "77", "--version", "320"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
