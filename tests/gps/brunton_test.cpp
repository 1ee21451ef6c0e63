// The Brunton packets and records, and the transfers against the simulated receiver
// in-process, mode switches included.
#include <gtest/gtest.h>

#include <chrono>

#include "gps/brunton.h"
#include "gps/gpserrors.h"
#include "gps/sim/bruntonsim.h"
#include "tests/gps/simrig.h"

namespace {

using gps::BruntonWaypoint;
using gps::sim::Fault;

// Lets framed strings compare as byte vectors.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// These cases give the layout: 0x81, the pid, the data length, a header check, the data, then a
// data check. The header check combines pid and length (60 and 2 give 62, 43 and 0 give 43), and
// with no data the trailing check is 0, which makes five bytes.
TEST(BruntonCodecs, PacketWithoutDataIsFiveBytes) {
  EXPECT_EQ(Bytes(gps::FrameBruntonPacket(43, {})), (std::vector<uint8_t>{0x81, 43, 0, 43, 0}));
  EXPECT_EQ(Bytes(gps::FrameBruntonPacket(60, {0x20, 0x00})),
            (std::vector<uint8_t>{0x81, 60, 2, 62, 0x20, 0x00, 0x20}));
}

TEST(BruntonCodecs, CoordinatesAndFlags) {
  struct Case {
    double value;
    std::vector<uint8_t> bytes;
  };
  // Each value is one byte of whole degrees, then thousandths of a minute with the low byte first:
  // 30.5 minutes is 30500 = 0x7724, sent as 0x24 0x77. The sign is dropped, and values past 180
  // are held at 180.
  const Case cases[] = {
      {45 + 30.5 / 60, {45, 0x24, 0x77}},       // 30 500 thousandths
      {-(122 + 40.5 / 60), {122, 0x34, 0x9E}},  // 40 500: the sign goes in the flags
      {90.0, {90, 0, 0}},
      {10 + 59.99999 / 60, {10, 0x5F, 0xEA}},  // would round to 60 000: 59 999
      {500, {180, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> d;
    gps::PutBruntonCoordinate(d, c.value);
    EXPECT_EQ(d, c.bytes) << c.value;
  }
  // Decoding the 45 degrees 30.5 minutes bytes gives the value back to 1e-9, since 30.5 minutes is
  // a whole number of thousandths.
  std::vector<uint8_t> d;
  gps::PutBruntonCoordinate(d, 45 + 30.5 / 60);
  EXPECT_NEAR(static_cast<double>(gps::BruntonCoordinate(d.data())), 45 + 30.5 / 60, 1e-9);
  // In both of these cases 0x80 is set; 0x20 goes with the west longitude and 0x40 with the south
  // latitude.
  EXPECT_EQ(gps::BruntonFlags(geodesy::LatLon{-(122 + 40.5 / 60), 45 + 30.5 / 60, geodesy::kWGS84}), 0xA0);
  EXPECT_EQ(gps::BruntonFlags(geodesy::LatLon{10, -5, geodesy::kWGS84}), 0xC0);
}

TEST(BruntonCodecs, AltitudeInHalfMetresIsClamped) {
  // Altitudes are sent as half metres clamped to 0..65535: 100 m is 200, -5 m is 0, and 40000 m
  // (80000) and 32767.5 m (65535) both give the ceiling.
  EXPECT_EQ(gps::BruntonAltitude(100), 200);
  EXPECT_EQ(gps::BruntonAltitude(-5), 0);
  EXPECT_EQ(gps::BruntonAltitude(40000), 65535);
  EXPECT_EQ(gps::BruntonAltitude(32767.5), 65535);
  uint16_t n = 0;
  int64_t t = 0;
  double m = 0;
  // Decoding gives back the record number, the time and the metres; the 7 has no output here and
  // is checked on the wire in the protocol test below.
  ASSERT_TRUE(gps::DecodeBruntonCalibration(gps::EncodeBruntonCalibration(31, 1000000000, 100, 7), n, t, m));
  EXPECT_EQ(n, 31);
  EXPECT_EQ(t, 1000000000);
  EXPECT_DOUBLE_EQ(m, 100);
}

TEST(BruntonCodecs, RouteRecordNumbers) {
  // Each route's first four points are numbered from 10032 in blocks of four per route (route 10
  // starts at 10068 = 10032 + 9 x 4), and points 5 to 14 from 11066 in blocks of ten (route 10 at
  // 11156 = 11066 + 9 x 10).
  EXPECT_EQ(gps::BruntonRouteRecord(1, 1), 10032);
  EXPECT_EQ(gps::BruntonRouteRecord(1, 4), 10035);
  EXPECT_EQ(gps::BruntonRouteRecord(1, 5), 11066);
  EXPECT_EQ(gps::BruntonRouteRecord(1, 14), 11075);
  EXPECT_EQ(gps::BruntonRouteRecord(10, 1), 10068);
  EXPECT_EQ(gps::BruntonRouteRecord(10, 4), 10071);
  EXPECT_EQ(gps::BruntonRouteRecord(10, 5), 11156);
  EXPECT_EQ(gps::BruntonRouteRecord(10, 14), 11165);
}

TEST(BruntonCodecs, WaypointRecordBothWays) {
  BruntonWaypoint w;
  w.Number = 31;
  w.Name = "CAMP";
  w.Position = geodesy::LatLon{-(122 + 40.5 / 60), 45 + 30.5 / 60, geodesy::kWGS84};
  w.Flags = gps::BruntonFlags(w.Position);
  // The write form is 17 bytes, with the name blank-padded to eight characters at offsets 9 to 16.
  const std::vector<uint8_t> write = gps::EncodeBruntonWaypointWrite(w);
  ASSERT_EQ(write.size(), 17u);
  EXPECT_EQ(std::string(write.begin() + 9, write.end()), "CAMP    ");
  std::vector<uint8_t> record = gps::EncodeBruntonWaypointRecord(w);
  record[13] = 0;  // a zero byte inside the name reads as a blank
  BruntonWaypoint back;
  // The padding is trimmed on reading, so the name comes back as CAMP.
  ASSERT_TRUE(gps::DecodeBruntonWaypoint(record, back));
  EXPECT_EQ(back.Number, 31);
  EXPECT_EQ(back.Name, "CAMP");
  EXPECT_NEAR(static_cast<double>(back.Position.X), -(122 + 40.5 / 60), 1e-9);
  // A 10-byte record is too short to decode and is refused.
  EXPECT_FALSE(gps::DecodeBruntonWaypoint(std::vector<uint8_t>(10), back));
}

// Short timeouts keep the fault cases quick. The simulator holds ALPHA with an altitude and a
// time, BRAVO, and four track points a minute apart, the third of them starting a new track.
struct Rig : gpstest::SimRig<gps::sim::BruntonSimulator, gps::BruntonProtocol> {
  Rig() {
    protocol.TimeoutMs = 100;
    protocol.LeaveTimeoutMs = 120;
    sim.Waypoints = {gpstest::SimWaypoint("ALPHA", 40.5, -111.25, 1500), gpstest::SimWaypoint("BRAVO", -33.1, 151.6)};
    sim.Waypoints[0].Time = 1588334400;
    for (int i = 0; i < 4; ++i) {
      gps::GarminTrackPoint t;
      t.Position = geodesy::LatLon{-111.0 - i * 0.01, 40.0 + i * 0.01, geodesy::kWGS84};
      t.Time = 1588334400 + i * 60;
      t.AltitudeMetres = 1400 + i;
      t.NewTrack = i == 2;
      sim.Track.push_back(t);
    }
  }
  // lat is raised before each use, so the names get latitudes 35.5, 36, 36.5 and so on; each
  // record has 100 m and the same time.
  std::vector<BruntonWaypoint> Records(std::initializer_list<const char*> names) {
    std::vector<BruntonWaypoint> out;
    double lat = 35;
    for (const char* n : names) {
      BruntonWaypoint w;
      w.Name = n;
      w.Position = geodesy::LatLon{-110, lat += 0.5, geodesy::kWGS84};
      w.AltitudeMetres = 100;
      w.Time = 1600000000;
      out.push_back(w);
    }
    return out;
  }
};

TEST(BruntonProtocol, IdentifiesInSentenceModeAt4800Baud) {
  Rig rig;
  std::string text;
  ASSERT_EQ(rig.protocol.Identify(text), gps::kNoError);
  EXPECT_EQ(text, "ProdID: MNS; Desc: Cartavo simulated receiver; Version: 1.10");
  // After Identify the port is at 4800 baud on the device named sim.
  EXPECT_EQ(rig.port->Settings.Baud, 4800);
  EXPECT_EQ(rig.port->Settings.Device, "sim");
}

TEST(BruntonProtocol, GetsWaypointsWithTheirCalibrationAndComesBackToSentenceMode) {
  Rig rig;
  std::vector<BruntonWaypoint> got;
  ASSERT_EQ(rig.protocol.GetWaypoints(got), gps::kNoError);
  ASSERT_EQ(got.size(), 2u);
  // The receiver's own records start at 29: ALPHA is 29 and BRAVO is 30.
  EXPECT_EQ(got[0].Number, 29);
  EXPECT_EQ(got[0].Name, "ALPHA");
  EXPECT_EQ(got[0].Time, 1588334400);
  EXPECT_DOUBLE_EQ(got[0].AltitudeMetres, 1500);
  EXPECT_NEAR(static_cast<double>(got[1].Position.Y), -33.1, 1e-5);
  EXPECT_NEAR(static_cast<double>(got[1].Position.X), 151.6, 1e-5);
  // After the transfer the simulator is back in sentence mode, at 4800 baud.
  EXPECT_FALSE(rig.sim.BinaryMode());
  EXPECT_EQ(rig.port->Settings.Baud, 4800);
}

TEST(BruntonProtocol, SendingNumbersNewWaypointsAfterTheReceiversAndReusesNames) {
  Rig rig;
  auto records = rig.Records({"camp", "bravo", "lake"});
  ASSERT_EQ(rig.protocol.SendWaypoints(records), gps::kNoError);
  // New names take the next free numbers after the receiver's 29 and 30, in order: camp gets 31
  // and lake 32. bravo matches BRAVO and reuses 30, whose latitude becomes 36, the second
  // record's.
  EXPECT_EQ(records[0].Number, 31);
  EXPECT_EQ(records[1].Number, 30);
  EXPECT_EQ(records[2].Number, 32);
  const auto& held = rig.sim.Records();
  ASSERT_EQ(held.count(31), 1u);
  EXPECT_EQ(held.at(31).Name, "CAMP");
  EXPECT_DOUBLE_EQ(held.at(31).AltitudeMetres, 100);
  EXPECT_EQ(held.at(31).Time, 1600000000) << "the waypoint's own time";
  EXPECT_NEAR(static_cast<double>(held.at(30).Position.Y), 36, 1e-5);
  // The calibration group carries 200 half metres for 100 metres.
  bool seen = false;
  for (const auto& p : rig.sim.Received)
    if (p.Pid == gps::kNppWriteCalibration && gps::RecordNumberOf(p.Data) == 31) {
      seen = true;
      // The altitude sits low byte first at data bytes 7 and 8.
      EXPECT_EQ(p.Data[7] | (p.Data[8] << 8), 200);
      EXPECT_EQ(p.Data[2], 7);
    }
  EXPECT_TRUE(seen);
}

TEST(BruntonProtocol, WaypointsWithoutATimeAreCalibratedWithTheClock) {
  Rig rig;
  // Now is the time used when a waypoint's own Time is 0.
  rig.protocol.Now = 1700000000;
  auto records = rig.Records({"x"});
  records[0].Time = 0;
  ASSERT_EQ(rig.protocol.SendWaypoints(records), gps::kNoError);
  EXPECT_EQ(rig.sim.Records().at(31).Time, 1700000000);
}

TEST(BruntonProtocol, TheFirstUnconfirmedWaypointDecidesTheResult) {
  Rig rig;
  // The line loses the receiver's confirmation of the first waypoint written.
  bool lost = false;
  // Every byte still goes to the simulator, so the record is stored, but the reply to the first
  // write-record packet is dropped; byte 1 is the pid, after the 0x81 start.
  rig.port->Responder = [&](const std::string& bytes, gps::MemoryPort& p) {
    std::string out = rig.sim.Receive(bytes);
    if (!lost && bytes.size() > 2 && static_cast<uint8_t>(bytes[1]) == gps::kNppWriteRecord) {
      lost = true;
      return;
    }
    p.Feed(out);
  };
  auto records = rig.Records({"one", "two"});
  // The second write, record 32, is stored and confirmed, yet the call returns the first failure.
  EXPECT_EQ(rig.protocol.SendWaypoints(records), gps::kTimedOut) << "the last record went through";
  EXPECT_EQ(rig.sim.Records().count(32), 1u);
}

TEST(BruntonProtocol, RouteRoundTrip) {
  Rig rig;
  // Ten points span both record blocks, four and then six; alpha matches the receiver's ALPHA, so
  // that point reads back as record 29.
  auto records = rig.Records({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "alpha"});
  ASSERT_EQ(rig.protocol.SendRoute(2, records), gps::kNoError);
  ASSERT_EQ(rig.sim.Routes.size(), 1u);
  EXPECT_EQ(rig.sim.Routes[0].Number, 2);
  ASSERT_EQ(rig.sim.Routes[0].Points.size(), 10u);
  std::vector<BruntonWaypoint> got;
  ASSERT_EQ(rig.protocol.GetRoute(2, got), gps::kNoError);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0].Name, "A1");
  EXPECT_EQ(got[9].Name, "ALPHA");
  EXPECT_EQ(got[9].Number, 29);
  EXPECT_DOUBLE_EQ(got[3].AltitudeMetres, 100);
  EXPECT_EQ(got[3].Time, 1600000000);
}

TEST(BruntonProtocol, RouteLimitsAreCheckedBeforeAnythingIsSent) {
  Rig rig;
  std::vector<BruntonWaypoint> got;
  auto records = rig.Records({"a"});
  // Route numbers 0 and 11 are refused, and so is a route of 101 points; Written staying empty
  // shows that no byte went out for any of them.
  for (int route : {0, 11}) {
    EXPECT_EQ(rig.protocol.GetRoute(route, got), gps::kBadRouteNumber);
    EXPECT_EQ(rig.protocol.SendRoute(route, records), gps::kBadRouteNumber);
  }
  std::vector<BruntonWaypoint> many(101);
  EXPECT_EQ(rig.protocol.SendRoute(1, many), gps::kNoRoomForWaypoints);
  EXPECT_TRUE(rig.port->Written.empty());
}

TEST(BruntonProtocol, GetsTheTrackWithItsFlags) {
  Rig rig;
  std::vector<gps::BruntonTrackPoint> got;
  ASSERT_EQ(rig.protocol.GetTrack(got), gps::kNoError);
  ASSERT_EQ(got.size(), 4u);
  // The first point starts a segment even though the simulator's NewTrack is false for it; the
  // third point follows NewTrack.
  EXPECT_TRUE(got[0].NewSegment);
  EXPECT_FALSE(got[1].NewSegment);
  EXPECT_TRUE(got[2].NewSegment);
  EXPECT_TRUE(got[1].Fix);
  // GPS and barometric altitudes come back separately; the time is the fourth point's, 3 x 60 =
  // 180 s after the first.
  EXPECT_DOUBLE_EQ(got[3].GpsAltitudeMetres, 1403);
  EXPECT_DOUBLE_EQ(got[3].BarometricAltitudeMetres, 1406);
  EXPECT_EQ(got[3].Time, 1588334400 + 180);
  EXPECT_NEAR(static_cast<double>(got[3].Position.X), -111.03, 1e-5);
}

TEST(BruntonProtocol, AbortEndsTheTransferAndTheNextOneRuns) {
  Rig rig;
  // The status line for the first waypoint requests the abort in the middle of the transfer.
  rig.driver.Status = [&](const std::string& s) {
    if (s.find("Waypoint 1/") != std::string::npos) rig.protocol.AbortRequested = true;
  };
  std::vector<BruntonWaypoint> got;
  EXPECT_EQ(rig.protocol.GetWaypoints(got), gps::kUserAborted);
  EXPECT_FALSE(rig.sim.BinaryMode()) << "left the binary mode";
  // AbortRequested is left set here, so the second transfer succeeding expects the protocol to
  // clear it.
  rig.driver.Status = nullptr;
  EXPECT_EQ(rig.protocol.GetWaypoints(got), gps::kNoError);
  EXPECT_EQ(got.size(), 2u);
}

TEST(BruntonProtocol, ReaderTossesBytesBeforeTheStartAndRejectsLongPackets) {
  Rig rig;
  // Two stray bytes come before a valid packet; the reader skips to 0x81 and logs one Toss line
  // for each skipped byte.
  rig.driver.InputQueue().assign({1, 2, 0x81, 60, 2, 62, 0x20, 0x00, 0x20});
  gps::BruntonPacket p;
  ASSERT_EQ(rig.protocol.ReadPacket(p, 100), gps::kNoError);
  EXPECT_EQ(p.Pid, 60);
  int tossed = 0;
  for (const auto& line : rig.driver.LogLines()) tossed += line.rfind("BRUNTON Toss ", 0) == 0;
  EXPECT_EQ(tossed, 2);
  // A packet announcing 30 data bytes is read to its end and refused.
  std::deque<uint8_t>& q = rig.driver.InputQueue();
  // 4 header bytes + 30 data + 1 check = 35 are consumed, leaving only the trailing 0x81.
  q.assign({0x81, 61, 30, 61 ^ 30});
  q.insert(q.end(), 31, 0);
  q.push_back(0x81);
  ASSERT_EQ(rig.protocol.ReadPacket(p, 100), gps::kTooManyDataBytes);
  EXPECT_EQ(q.size(), 1u) << "35 bytes taken";
}

struct FaultCase {
  const char* name;
  Fault fault;
  int after;
};

class BruntonFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(BruntonFaults, EndInATimeOutWithoutHanging) {
  const FaultCase& c = GetParam();
  // Each transfer runs on a fresh Rig, so leftovers from one fault cannot reach the next; with 100
  // ms timeouts, eight seconds is a generous ceiling.
  for (int transfer = 0; transfer < 3; ++transfer) {
    Rig rig;
    rig.sim.FaultKind = c.fault;
    rig.sim.FaultAfter = c.after;
    const auto start = std::chrono::steady_clock::now();
    int32_t code = 0;
    std::vector<BruntonWaypoint> w;
    std::vector<gps::BruntonTrackPoint> t;
    auto records = rig.Records({"a", "b"});
    switch (transfer) {
      case 0: code = rig.protocol.GetWaypoints(w); break;
      case 1: code = rig.protocol.GetTrack(t); break;
      case 2: code = rig.protocol.SendWaypoints(records); break;
    }
    EXPECT_EQ(code, gps::kTimedOut) << "transfer " << transfer;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << "transfer " << transfer;
    // Even on failure the error must be counted and the port must be back at sentence speed.
    EXPECT_GE(rig.driver.Counters.Errors, 1u);
    EXPECT_EQ(rig.port->Settings.Baud, 4800) << "back at sentence speed";
  }
}

// The name fields become the test names.
INSTANTIATE_TEST_SUITE_P(
    Faults, BruntonFaults,
    testing::Values(FaultCase{"SilentReceiver", Fault::Silence, 0}, FaultCase{"SilentInBinaryMode", Fault::Silence, 2},
                    FaultCase{"HangUp", Fault::Hangup, 0}, FaultCase{"DroppedAnswers", Fault::Drop, 0},
                    FaultCase{"RefusesBinaryMode", Fault::Nak, 0}, FaultCase{"LineNoise", Fault::Noise, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
