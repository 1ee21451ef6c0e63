// The Garmin transfers against the simulated receiver, in-process behind a MemoryPort.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "gps/garmin.h"
#include "gps/gpserrors.h"
#include "gps/sim/garminsim.h"

namespace {

using gps::GarminProtocol;
using gps::sim::Fault;
using gps::sim::GarminSimulator;

// LatLon takes longitude first, so X is longitude and Y is latitude. The comment is the ident plus
// " NOTE", and the altitude stays unknown unless given.
gps::GarminWaypoint Wpt(const std::string& ident, double lat, double lon, std::optional<double> alt = {}) {
  gps::GarminWaypoint w;
  w.Ident = ident;
  w.Comment = ident + " NOTE";
  w.Position = geodesy::LatLon{lon, lat, geodesy::kWGS84};
  w.AltitudeMetres = alt;
  return w;
}

// A driver whose port is wired to a simulator.
struct Rig {
  // Members are built in declaration order, and garmin keeps a reference to driver, which is
  // constructed just before it.
  GarminSimulator sim;
  gps::MemoryPort* port;
  gps::GpsDriver driver;
  GarminProtocol garmin;
  explicit Rig(gps::sim::SimulatedProduct product = {})
      : sim(product), port(new gps::MemoryPort), driver(std::unique_ptr<gps::SerialPort>(port)), garmin(driver) {
    // Every write from the driver goes to sim.Receive, and the reply is fed back at once. Once the
    // simulator has hung up, the port is closed.
    port->Responder = [this](const std::string& bytes, gps::MemoryPort& p) {
      p.Feed(sim.Receive(bytes));
      if (sim.HungUp()) p.Close();
    };
    std::string error;
    driver.COMOpen(gps::PortSettings{"sim"}, error);
    // Short time-outs keep the fault cases within a few seconds.
    garmin.ReadTimeoutMs = 150;
    garmin.CapabilityTimeoutMs = 100;
    // Fixture data: two waypoints, three copies of route TRIP numbered 1, and four track points a
    // minute apart, with NewTrack set on the third point.
    sim.Waypoints = {Wpt("ALPHA", 40.5, -111.25, 1500.5), Wpt("BRAVO", -33.1, 151.6)};
    gps::GarminRoute r;
    r.Name = "TRIP";
    r.Number = 1;
    r.Points = {Wpt("R1", 40.1, -111.1), Wpt("R2", 40.2, -111.2), Wpt("R3", 40.3, -111.3)};
    sim.Routes = {r, r, r};
    for (int i = 0; i < 4; ++i) {
      gps::GarminTrackPoint t;
      t.Position = geodesy::LatLon{-111.0 - i * 0.01, 40.0 + i * 0.01, geodesy::kWGS84};
      t.Time = 1588334400 + i * 60;
      t.AltitudeMetres = 1400 + i;
      t.NewTrack = i == 2;
      sim.Track.push_back(t);
    }
  }
};

TEST(GarminProtocol, GetsWaypointsFromAReceiverWithACapabilityReport) {
  Rig rig;
  std::vector<gps::GarminWaypoint> got;
  ASSERT_EQ(rig.garmin.GetWaypoints(got), gps::kNoError);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Ident, "ALPHA");
  EXPECT_EQ(got[0].Comment, "ALPHA NOTE");
  EXPECT_NEAR(static_cast<double>(got[0].Position.Y), 40.5, 1e-7);
  EXPECT_NEAR(*got[0].AltitudeMetres, 1500.5, 1e-3);
  // Entry 0 is the slot for a registered capability report. WaypointType 8 is an index, which here
  // means D108.
  EXPECT_EQ(rig.garmin.LastProduct().TableEntry, 0);
  EXPECT_EQ(rig.garmin.Products().Entries()[0].WaypointType, 8) << "D108 from the report";
  // One GetWaypoints call counts as one transaction.
  EXPECT_EQ(rig.driver.Counters.Transactions, 1u);
}

TEST(GarminProtocol, ReceiverWithoutReportUsesTheBuiltInTable) {
  // Product 77 at version 320: D103 waypoints, D201 route headers.
  Rig rig(gps::sim::ProductFor(77, 320));
  std::vector<gps::GarminWaypoint> got;
  ASSERT_EQ(rig.garmin.GetWaypoints(got), gps::kNoError);
  // Without a report, the built-in table is used: entry 40, the 41st counted from one.
  EXPECT_EQ(rig.garmin.LastProduct().TableEntry, 41 - 1);
  ASSERT_EQ(got.size(), 2u);
  // D103 returns the ident padded, so "BRAVO" comes back with a trailing space.
  EXPECT_EQ(got[1].Ident, "BRAVO ");
  std::vector<gps::GarminRoute> routes;
  ASSERT_EQ(rig.garmin.GetRoutes(routes), gps::kNoError);
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_EQ(routes[0].Number, 1);
  // Only the first four characters are compared because the route name comes back padded.
  EXPECT_EQ(routes[0].Name.substr(0, 4), "TRIP");
}

TEST(GarminProtocol, UnknownProductWithoutReportCannotTransfer) {
  gps::sim::SimulatedProduct p;
  p.ProductId = 250;
  p.SendsReport = false;
  Rig rig(p);
  std::vector<gps::GarminWaypoint> got;
  // No report and no table entry means no known data types, so the result is kBadDataType.
  EXPECT_EQ(rig.garmin.GetWaypoints(got), gps::kBadDataType);
}

TEST(GarminProtocol, ThreeRoutesAreReportedAsThree) {
  Rig rig;
  std::vector<std::string> status;
  rig.driver.Status = [&](const std::string& s) { status.push_back(s); };
  std::vector<gps::GarminRoute> routes;
  ASSERT_EQ(rig.garmin.GetRoutes(routes), gps::kNoError);
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_EQ(routes[2].Points.size(), 3u);
  EXPECT_EQ(routes[0].Name, "TRIP");
  // The last status message reports the count of routes read.
  EXPECT_EQ(status.back(), "3 routes read from GARMIN GPS");
}

TEST(GarminProtocol, GetsTheTrackLogWithHeadersAndNewTrackMarks) {
  Rig rig;
  std::vector<gps::GarminTrackPoint> track;
  ASSERT_EQ(rig.garmin.GetTrack(track), gps::kNoError);
  ASSERT_EQ(track.size(), 4u);
  // The first point starts a track, and so does the point at index 2, where NewTrack was set.
  EXPECT_TRUE(track[0].NewTrack);
  EXPECT_TRUE(track[2].NewTrack);
  EXPECT_FALSE(track[3].NewTrack);
  // The point at index 3 is 3 × 60 = 180 seconds after the first.
  EXPECT_EQ(track[3].Time, 1588334400 + 180);
  EXPECT_NEAR(*track[1].AltitudeMetres, 1401, 1e-3);
}

TEST(GarminProtocol, SendsWaypointsWithTheirCountInTheRecordsPacket) {
  Rig rig;
  rig.sim.Waypoints.clear();
  std::vector<gps::GarminWaypoint> send = {Wpt("My Spot #1", 40.1, -111.1, 10.0), Wpt("Two", 40.2, -111.2),
                                           Wpt("Three", 40.3, -111.3)};
  ASSERT_EQ(rig.garmin.SendWaypoints(send), gps::kNoError);
  ASSERT_EQ(rig.sim.Waypoints.size(), 3u);
  // Idents are cleaned before sending: "My Spot #1" becomes "MYSPOT1".
  EXPECT_EQ(rig.sim.Waypoints[0].Ident, "MYSPOT1");
  EXPECT_FALSE(rig.sim.Waypoints[1].AltitudeMetres.has_value()) << "unknown altitude arrives as unknown";
  int records = -1;
  for (const auto& p : rig.sim.Received)
    if (p.Id == gps::kPidRecords) records = p.Data[0] | (p.Data[1] << 8);
  EXPECT_EQ(records, 3);
}

TEST(GarminProtocol, SendsARouteWithLinksAndCountsEveryPacket) {
  Rig rig;
  rig.sim.Routes.clear();
  ASSERT_EQ(rig.garmin.SendRoute(4, "Home run", {Wpt("A", 40, -111), Wpt("B", 41, -111), Wpt("C", 42, -111)}),
            gps::kNoError);
  ASSERT_EQ(rig.sim.Routes.size(), 1u);
  EXPECT_EQ(rig.sim.Routes[0].Name, "HOME RUN");
  EXPECT_EQ(rig.sim.Routes[0].Points.size(), 3u);
  int records = -1, links = 0;
  for (const auto& p : rig.sim.Received) {
    if (p.Id == gps::kPidRecords) records = p.Data[0] | (p.Data[1] << 8);
    links += p.Id == gps::kPidRouteLink;
  }
  EXPECT_EQ(links, 2);
  // The record count covers the header, three waypoints and two links, one link between each pair
  // of consecutive points.
  EXPECT_EQ(records, 1 + 3 + 2);
}

TEST(GarminProtocol, EmptyRouteIsNoCoordinates) {
  Rig rig;
  // The empty route is refused before any packet is sent.
  EXPECT_EQ(rig.garmin.SendRoute(1, "x", {}), gps::kNoCoordinates);
  EXPECT_TRUE(rig.sim.Received.empty());
}

TEST(GarminProtocol, GetsThePosition) {
  Rig rig;
  geodesy::LatLon ll;
  ASSERT_EQ(rig.garmin.GetPosition(ll), gps::kNoError);
  EXPECT_NEAR(static_cast<double>(ll.X), -111.5, 1e-9);
  EXPECT_NEAR(static_cast<double>(ll.Y), 40.25, 1e-9);
  EXPECT_EQ(ll.Datum, geodesy::kWGS84);
}

TEST(GarminProtocol, LogsTheTransactionWithPacketDumps) {
  Rig rig;
  rig.driver.LoggingEnabled = true;
  geodesy::LatLon ll;
  ASSERT_EQ(rig.garmin.GetPosition(ll), gps::kNoError);
  const auto& log = rig.driver.LogLines();
  ASSERT_FALSE(log.empty());
  // The transaction log starts with a heading that numbers transaction 1.
  EXPECT_EQ(log.front(), "**Getting position from GARMIN T# 1");
  bool sent = false, acked = false;
  for (const auto& l : log) {
    // rfind(..., 0) == 0 tests for a prefix, since the rest of the line holds the packet dump.
    sent |= l.rfind("Sending to GARMIN\r\nDLE 10  PacketID 10 [0A]  Size 2", 0) == 0;
    acked |= l == "Auto ACKing GARMIN";
  }
  EXPECT_TRUE(sent);
  EXPECT_TRUE(acked);
}

// Each fault ends in its code, within the read time-out, whatever the transfer.
struct FaultCase {
  const char* name;
  Fault fault;
  int after;
  int32_t code;
};

class GarminFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(GarminFaults, EndInTheirCodeWithoutHanging) {
  const FaultCase& c = GetParam();
  // Each transfer gets a fresh Rig, so no fault state from one transfer carries into the next.
  for (int transfer = 0; transfer < 4; ++transfer) {
    Rig rig;
    rig.sim.FaultKind = c.fault;
    rig.sim.FaultAfter = c.after;
    const auto start = std::chrono::steady_clock::now();
    int32_t code = 0;
    std::vector<gps::GarminWaypoint> w;
    std::vector<gps::GarminRoute> r;
    std::vector<gps::GarminTrackPoint> t;
    switch (transfer) {
      case 0: code = rig.garmin.GetWaypoints(w); break;
      case 1: code = rig.garmin.GetRoutes(r); break;
      case 2: code = rig.garmin.GetTrack(t); break;
      case 3: code = rig.garmin.SendWaypoints({Wpt("A", 1, 2), Wpt("B", 3, 4)}); break;
    }
    EXPECT_EQ(code, c.code) << "transfer " << transfer;
    // With 150 ms reads, five seconds bounds the whole transfer even if it retries.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "transfer " << transfer;
    // Each failed transfer is counted in Errors.
    EXPECT_GE(rig.driver.Counters.Errors, 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, GarminFaults,
                         testing::Values(FaultCase{"SilentReceiver", Fault::Silence, 0, gps::kTimedOut},
                                         FaultCase{"SilentAfterIdentifying", Fault::Silence, 1, gps::kTimedOut},
                                         FaultCase{"HangUp", Fault::Hangup, 0, gps::kTimedOut},
                                         FaultCase{"HangUpMidway", Fault::Hangup, 1, gps::kTimedOut},
                                         FaultCase{"DroppedPackets", Fault::Drop, 1, gps::kTimedOut},
                                         FaultCase{"Naks", Fault::Nak, 0, gps::kBadChecksum},
                                         FaultCase{"NaksMidway", Fault::Nak, 1, gps::kBadChecksum},
                                         FaultCase{"LineNoise", Fault::Noise, 0, gps::kBadChecksum}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GarminProtocol, AcknowledgementOfAnotherPacketIsIgnoredUntilTheTimeOut) {
  // The raw pointer lets the test swap Responder later, while the driver owns the port.
  gps::MemoryPort* port = new gps::MemoryPort;
  gps::GpsDriver driver{std::unique_ptr<gps::SerialPort>(port)};
  std::string error;
  driver.COMOpen(gps::PortSettings{"x"}, error);
  // Acknowledges packet 99, which was never sent, so SendWithAck keeps waiting and returns
  // kTimedOut after 100 ms.
  port->Responder = [](const std::string&, gps::MemoryPort& p) {
    const auto ack = gps::WordPacket(gps::kPidAck, 99);
    p.Feed(gps::FrameGarminPacket(ack.Id, ack.Data));
  };
  GarminProtocol garmin(driver);
  garmin.ReadTimeoutMs = 100;
  EXPECT_EQ(garmin.SendWithAck(gps::kPidProductRequest, {}), gps::kTimedOut);
  // Acknowledges the product request itself, so the same call now succeeds.
  port->Responder = [](const std::string&, gps::MemoryPort& p) {
    const auto ack = gps::WordPacket(gps::kPidAck, gps::kPidProductRequest);
    p.Feed(gps::FrameGarminPacket(ack.Id, ack.Data));
  };
  EXPECT_EQ(garmin.SendWithAck(gps::kPidProductRequest, {}), gps::kNoError);
}

TEST(GarminProtocol, DisabledPortTimesOut) {
  // The port is never opened, so nothing arrives and the transfer times out after 50 ms.
  gps::GpsDriver driver{std::make_unique<gps::MemoryPort>()};
  GarminProtocol garmin(driver);
  garmin.ReadTimeoutMs = 50;
  std::vector<gps::GarminWaypoint> w;
  EXPECT_EQ(garmin.GetWaypoints(w), gps::kTimedOut);
}

TEST(GarminProtocol, ShortPacketsAreTooLittleData) {
  Rig rig;
  // Waypoint packets cut short by a faulty receiver.
  rig.port->Responder = [&rig](const std::string& bytes, gps::MemoryPort& p) {
    // Splits the simulator's reply into packets with a GarminPacketReader, then rebuilds the reply
    // from them.
    std::string out = rig.sim.Receive(bytes);
    gps::GarminPacketReader r;
    std::string rebuilt;
    for (char ch : out) {
      if (r.Push(static_cast<uint8_t>(ch))) {
        gps::GarminPacket pk = r.Packet();
        // Waypoint packets are cut to 20 bytes and then reframed, so the framing stays well formed
        // and the only fault is the short data.
        if (pk.Id == gps::kPidWaypoint) pk.Data.resize(20);
        rebuilt += gps::FrameGarminPacket(pk.Id, pk.Data);
        // The reader is reset before the next packet is pushed.
        r.Reset();
      }
    }
    p.Feed(rebuilt);
  };
  std::vector<gps::GarminWaypoint> w;
  EXPECT_EQ(rig.garmin.GetWaypoints(w), gps::kTooLittleData);
}

}  // namespace
