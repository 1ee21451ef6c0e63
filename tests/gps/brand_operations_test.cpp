// The coordinate-list operations of the Lowrance, Magellan and Brunton receivers,
// against their simulators in-process.
#include <gtest/gtest.h>

#include "gps/bruntonoperations.h"
#include "gps/coordinatelist.h"
#include "gps/gpserrors.h"
#include "gps/lowranceoperations.h"
#include "gps/magellanoperations.h"
#include "gps/sim/bruntonsim.h"
#include "gps/sim/lowrancesim.h"
#include "gps/sim/magellansim.h"
#include "tests/gps/simrig.h"

namespace {

using gps::Brand;

// The dispatcher on a driver wired to a simulator, with short time-outs.
template <class Simulator>
struct OperationsRig {
  Simulator sim;
  // The port is allocated bare and passed to driver, which holds it in a unique_ptr; the rig keeps
  // the pointer to set the responder. Members are initialised in declaration order, so port must
  // come before driver, and driver before context and operations.
  gps::MemoryPort* port = new gps::MemoryPort;
  gps::GpsDriver driver{std::unique_ptr<gps::SerialPort>(port)};
  gps::OperationContext context{driver};
  gps::GpsOperations operations{context};
  std::vector<std::string> status;
  OperationsRig() {
    // Each write to the port goes to the simulator, and its reply is fed back for the driver to
    // read.
    port->Responder = [this](const std::string& bytes, gps::MemoryPort& p) { p.Feed(sim.Receive(bytes)); };
    std::string error;
    driver.COMOpen(gps::PortSettings{"sim"}, error);
    // Status messages are collected so tests can check what the operations reported.
    context.Status = [this](const std::string& s) { status.push_back(s); };
    // Two waypoints every test starts with, ALPHA with an altitude of 100.
    sim.Waypoints = {gpstest::SimWaypoint("ALPHA", 40.5, -111.25, 100), gpstest::SimWaypoint("BRAVO", -33.1, 151.6)};
  }
};

gps::LineFields Fields(const std::string& line) { return gps::SplitLine(line); }

TEST(LowranceOperations, WaypointLinesNameTheirSlot) {
  OperationsRig<gps::sim::LowranceSimulator> rig;
  // The symbol matches the default icon, so the line for this waypoint must carry no Icon= word.
  rig.sim.Waypoints[1].Symbol = 7;
  rig.context.Settings.DefaultIcon = 7;
  auto ops = std::make_unique<gps::LowranceOperations>(rig.context);
  // A short timeout keeps the reads of empty slots quick.
  ops->Protocol().TimeoutMs = 100;
  rig.operations.SetOperations(Brand::Lowrance, std::move(ops));
  gps::CoordinateList lines;
  ASSERT_EQ(rig.operations.GPSGetWaypoints(0, lines), gps::kNoError);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[0]).Name, "ALPHA");
  EXPECT_EQ(Fields(lines[0]).Description, "ALPHA");
  EXPECT_EQ(Fields(lines[1]).Note, "WP1") << "the default icon gives no Icon= word";
  // 2 slots in use, then 25 empty ones: 27 slots read of 100.
  size_t reads = 0;
  for (const auto& p : rig.sim.Received) reads += p.Command == gps::kLsiReadWaypoint;
  EXPECT_EQ(reads, 27u);
  // The last status message must be empty once the read is done.
  EXPECT_EQ(rig.status.back(), "");
}

TEST(LowranceOperations, TrackNumberBeyondThePlotTrailsIsRefused) {
  OperationsRig<gps::sim::LowranceSimulator> rig;
  for (int i = 0; i < 3; ++i) {
    gps::GarminTrackPoint t;
    t.Position = geodesy::LatLon{-111.0 - i * 0.001, 40.0, geodesy::kWGS84};
    rig.sim.Track.push_back(t);
  }
  gps::CoordinateList lines;
  // Track 5 is refused before anything is read, while track 1 returns the three points.
  EXPECT_EQ(rig.operations.GPSGetTrack(0, 5, lines), gps::kBadTrackNumber) << "the receiver has 4";
  ASSERT_EQ(rig.operations.GPSGetTrack(0, 1, lines), gps::kNoError);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Fields(lines[0]).Description, "TRK1");
  // The first line begins the track and later lines continue it.
  EXPECT_EQ(Fields(lines[0]).State, gps::kLineBegins);
  EXPECT_EQ(Fields(lines[2]).Name, "TK3");
  EXPECT_EQ(Fields(lines[2]).State, gps::kLineTo);
}

TEST(LowranceOperations, RoutePointsAtZeroAreLeftOut) {
  OperationsRig<gps::sim::LowranceSimulator> rig;
  gps::GarminRoute r;
  r.Number = 2;
  r.Name = "TRIP";
  r.Points = {gpstest::SimWaypoint("R1", 40.1, -111.1), gpstest::SimWaypoint("ZERO", 0.0005, 20),
              gpstest::SimWaypoint("R3", 40.3, -111.3)};
  rig.sim.Routes = {r};
  gps::CoordinateList lines;
  ASSERT_EQ(rig.operations.GPSGetRoute(0, 2, lines), gps::kNoError);
  // The point near latitude 0 is left out, so three route points give two lines, the first
  // carrying the route's number and name.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[0]).Description, "RT2 TRIP");
  EXPECT_EQ(Fields(lines[1]).Name, "R3");
}

TEST(MagellanOperations, RouteAndTrackLines) {
  OperationsRig<gps::sim::MagellanSimulator> rig;
  gps::GarminRoute r;
  r.Number = 1;
  // The route lists BRAVO before ALPHA, yet the first line must be ALPHA.
  r.Points = {rig.sim.Waypoints[1], rig.sim.Waypoints[0]};
  rig.sim.Routes = {r};
  gps::GarminTrackPoint t;
  t.Position = geodesy::LatLon{-111, 40, geodesy::kWGS84};
  t.Time = 1588334400;
  rig.sim.Track = {t, t};
  gps::CoordinateList lines;
  ASSERT_EQ(rig.operations.GPSGetRoute(2, 1, lines), gps::kNoError);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[0]).Name, "ALPHA") << "in the receiver's waypoint order";
  EXPECT_EQ(Fields(lines[0]).Description, "RT1 RT 1 ALPHA NOTE");
  EXPECT_EQ(Fields(lines[0]).State, gps::kLineBegins);
  // 100 m is about 328.1 ft.
  EXPECT_NE(Fields(lines[0]).Note.find("Elev=328.1Ft"), std::string::npos) << Fields(lines[0]).Note;
  ASSERT_EQ(rig.operations.GPSGetTrack(2, 1, lines), gps::kNoError);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[1]).Name, "TK2");
  EXPECT_NE(Fields(lines[1]).Note.find("_120000"), std::string::npos) << "the time of day: " << lines[1];
  std::string text;
  ASSERT_EQ(rig.operations.GPSTestLink(2, text), gps::kNoError);
  EXPECT_EQ(text, "MAGELLAN ProductID 33  ProductVer 3.4  'Cartavo simulated receiver'");
}

TEST(BruntonOperations, TrackDropsPointsWithoutAFixAndSaysHowMany) {
  OperationsRig<gps::sim::BruntonSimulator> rig;
  auto ops = std::make_unique<gps::BruntonOperations>(rig.context);
  ops->Protocol().TimeoutMs = 100;
  ops->Protocol().LeaveTimeoutMs = 100;
  rig.operations.SetOperations(Brand::Brunton, std::move(ops));
  for (int i = 0; i < 5; ++i) {
    gps::GarminTrackPoint t;
    // Point 4 is placed at X 0.002, latitude 0.001, next to zero; point 3 starts a new segment.
    t.Position = geodesy::LatLon{-111.0 - i * 0.01, i == 4 ? 0.001 : 40.0, geodesy::kWGS84};
    if (i == 4) t.Position.X = 0.002;
    t.AltitudeMetres = 100;
    t.NewTrack = i == 3;
    rig.sim.Track.push_back(t);
  }
  rig.sim.TrackRecords()[1].Flags |= 0x01;  // no fix
  gps::CoordinateList lines;
  ASSERT_EQ(rig.operations.GPSGetTrack(4, 1, lines), gps::kNoError);
  // Of five points, the no-fix point 1 and the near-zero point 4 are dropped; the rest form
  // segment 1 (two lines) and segment 2 (one line named TK3).
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Fields(lines[0]).Description, "SEG_1");
  EXPECT_EQ(Fields(lines[2]).Description, "SEG_2");
  EXPECT_EQ(Fields(lines[2]).Name, "TK3");
  EXPECT_EQ(Fields(lines[1]).State, gps::kLineTo);
  EXPECT_NE(Fields(lines[1]).Note.find("BarAlt=337.9ft"), std::string::npos) << Fields(lines[1]).Note;
  EXPECT_NE(Fields(lines[1]).Note.find("Elev=328.1Ft"), std::string::npos) << Fields(lines[1]).Note;
  EXPECT_NE(std::find(rig.status.begin(), rig.status.end(), "2 trackpoints had NoFix and were dropped."),
            rig.status.end());
}

TEST(BruntonOperations, EmptyReceiverHasNoWaypoints) {
  OperationsRig<gps::sim::BruntonSimulator> rig;
  rig.sim.Waypoints.clear();
  auto ops = std::make_unique<gps::BruntonOperations>(rig.context);
  ops->Protocol().TimeoutMs = 100;
  ops->Protocol().LeaveTimeoutMs = 100;
  rig.operations.SetOperations(Brand::Brunton, std::move(ops));
  gps::CoordinateList lines;
  // An empty receiver gives kNoCoordinates instead of an empty list, and says so in the status
  // messages.
  EXPECT_EQ(rig.operations.GPSGetWaypoints(4, lines), gps::kNoCoordinates);
  EXPECT_NE(std::find(rig.status.begin(), rig.status.end(), "No waypoints in BRUNTON GPS."), rig.status.end());
}

}  // namespace
