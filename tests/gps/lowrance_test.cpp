// The Lowrance packets and records, and the transfers against the simulated receiver
// in-process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/text1252.h"
#include "gps/gpserrors.h"
#include "gps/lowrance.h"
#include "gps/sim/lowrancesim.h"
#include "tests/gps/simrig.h"

namespace {

using gps::LowranceWaypoint;
using gps::sim::Fault;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A frame is an eight-byte header whose own bytes sum to 0 modulo 256. When there is data, the
// data follows, then one more byte that makes the data sum to 0 as well.
TEST(LowranceCodecs, RequestWithoutDataIsEightBytesSummingToZero) {
  const std::string wire = gps::FrameLowrancePacket(gps::kLsiCapabilities, {});
  ASSERT_EQ(wire.size(), 8u);
  EXPECT_EQ(Bytes(wire), (std::vector<uint8_t>{0x55, 0x81, 0x0E, 0x03, 0, 0, 0, 0x19}));
  // Worked sum: 0x55 + 0x81 + 0x0E + 0x03 + 0x19 = 256, so the last header byte is the one that
  // brings the total to a multiple of 256.
  unsigned sum = 0;
  for (unsigned char c : wire) sum += c;
  EXPECT_EQ(sum % 256, 0u);
  // Two data bytes add those two bytes and a data checksum, so 8 + 2 + 1 = 11. The data sums to 7,
  // so the checksum byte is -7, that is 0xF9.
  const std::string withData = gps::FrameLowrancePacket(gps::kLsiReadWaypoint, {7, 0});
  ASSERT_EQ(withData.size(), 11u);
  EXPECT_EQ(static_cast<uint8_t>(withData[10]), static_cast<uint8_t>(-7));
}

TEST(LowranceCodecs, ReaderFindsThePreambleAndChecksBothSums) {
  gps::LowrancePacketReader reader;
  // Three stray bytes come before a real frame, and the first two equal the frame's first byte.
  // The reader must drop them and still report a finished frame on the last push.
  const std::string wire = "\x55\x55\x12" + gps::FrameLowrancePacket(0x0305, {1, 2, 3});
  bool done = false;
  for (char c : wire) done = reader.Push(static_cast<uint8_t>(c));
  ASSERT_TRUE(done);
  EXPECT_TRUE(reader.Valid());
  EXPECT_EQ(reader.Packet().Command, 0x0305);
  EXPECT_EQ(reader.Packet().Data, (std::vector<uint8_t>{1, 2, 3}));
  // With three data bytes the frame is 12 bytes long and indexes 8 to 10 hold the data. Writing 9
  // over the middle data byte leaves the header sum right but breaks the data sum, so the packet
  // completes yet is not valid.
  std::string bad = gps::FrameLowrancePacket(0x0305, {1, 2, 3});
  bad[9] = 9;
  gps::LowrancePacketReader r2;
  for (char c : bad) r2.Push(static_cast<uint8_t>(c));
  EXPECT_TRUE(r2.Complete());
  EXPECT_FALSE(r2.Valid());
  // A header announcing more than the longest packet stops at the limit.
  std::string huge = gps::FrameLowrancePacket(0x0305, {});
  // Bytes 4 and 5 are overwritten so the header announces far more than kLsiLongestPacket. Another
  // 600 bytes are then pushed, and the reader must flag Overflow and keep no more than the limit
  // plus one byte.
  huge[4] = static_cast<char>(0xFF);
  huge[5] = 0x7F;
  gps::LowrancePacketReader r3;
  for (char c : huge + std::string(600, 'x')) r3.Push(static_cast<uint8_t>(c));
  EXPECT_TRUE(r3.Overflow());
  EXPECT_LE(r3.Stored().size(), gps::kLsiLongestPacket + 1);
}

TEST(LowranceCodecs, MercatorUnitsBothWays) {
  struct Case {
    double degrees;
    int32_t lat, lon;
  };
  // y = round(ln(tan((lat + 90) / 2)) * R), x = round(lon * R) with angles in radians.
  const Case cases[] = {{0, 0, 0}, {45, 5602674, 4992582}, {-33.5, -3948577, -3716700}};
  for (const auto& c : cases) {
    EXPECT_EQ(gps::LatitudeToMercator(c.degrees), c.lat) << c.degrees;
    EXPECT_EQ(gps::LongitudeToMercator(c.degrees), c.lon) << c.degrees;
    // The reverse only has to land within 1e-5 degrees, because rounding to whole units loses a
    // fraction of a unit.
    EXPECT_NEAR(static_cast<double>(gps::MercatorToLatitude(c.lat)), c.degrees, 1e-5);
    EXPECT_NEAR(static_cast<double>(gps::MercatorToLongitude(c.lon)), c.degrees, 1e-5);
  }
}

TEST(LowranceCodecs, WaypointNameStopsBeforeTheTime) {
  LowranceWaypoint w;
  w.Name = "ABCDEFGHIJKLMNO";  // 15 characters: the first 12 and a zero go
  w.InUse = true;
  w.Position = geodesy::LatLon{-111.25, 40.5, geodesy::kWGS84};
  w.Time = gps::kLowranceEpochOffset + 0x41424344;  // time bytes that read as letters
  // The write form is 29 bytes, with a 13-byte name field at bytes 12 to 24. A 15-character name
  // is cut to 12 so the field still ends in a zero byte.
  const std::vector<uint8_t> write = gps::EncodeLowranceWaypointWrite(5, w);
  ASSERT_EQ(write.size(), 29u);
  EXPECT_EQ(std::string(write.begin() + 12, write.begin() + 25), std::string("ABCDEFGHIJKL\0", 13));
  EXPECT_EQ(write[2], 1) << "in use: a name is given";
  // The reply keeps a 13-byte name slot that is full: the name must not run into the time.
  std::vector<uint8_t> reply = gps::EncodeLowranceWaypointReply(5, w);
  ASSERT_EQ(reply.size(), 30u);
  // A letter in byte 25 fills the reply's name slot with no zero left in it. The decoder must stop
  // at the slot's end rather than read on into the time bytes that follow.
  reply[25] = 'M';
  const LowranceWaypoint back = gps::DecodeLowranceWaypoint(reply);
  EXPECT_EQ(back.Name, "ABCDEFGHIJKLM");
  EXPECT_EQ(back.Time, w.Time);
  EXPECT_NEAR(static_cast<double>(back.Position.Y), 40.5, 1e-5);
  EXPECT_TRUE(back.InUse);
}

TEST(LowranceCodecs, RouteReplyLengthAndSixteenBitNumbers) {
  gps::LowranceRoute r;
  r.Name = "TRIP";
  r.Waypoints = {3, 300, 65000};
  // The reply is 17 bytes plus two per waypoint number: 17 + 2·3 = 23. Numbers are 16 bits wide,
  // so 300 and 65000 must survive the round trip.
  std::vector<uint8_t> reply = gps::EncodeLowranceRouteReply(2, r);
  ASSERT_EQ(reply.size(), 17u + 6);
  gps::LowranceRoute back;
  ASSERT_EQ(gps::DecodeLowranceRoute(reply, back), gps::kNoError);
  EXPECT_EQ(back.Name, "TRIP");
  EXPECT_EQ(back.Waypoints, r.Waypoints) << "numbers above 255 survive";
  // One byte short, 22 bytes against the 23 needed, must be refused rather than read past the end.
  reply.pop_back();
  EXPECT_EQ(gps::DecodeLowranceRoute(reply, back), gps::kTooLittleData) << "17 + 2n bytes are needed";
  // A count of 255 with only a few numbers behind it reads nothing past the data.
  reply = gps::EncodeLowranceRouteReply(2, r);
  // With 255 announced in byte 3, the decoder would need 17 + 510 bytes, far more than the 23
  // present.
  reply[3] = 255;
  EXPECT_EQ(gps::DecodeLowranceRoute(reply, back), gps::kTooLittleData);
  uint16_t number = 0;
  // The write form carries the route number itself, and the decoder hands it back through the out
  // parameter alongside the route.
  ASSERT_TRUE(gps::DecodeLowranceRouteWrite(gps::EncodeLowranceRouteWrite(7, r), number, back));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(back.Waypoints, r.Waypoints);
}

TEST(LowranceCodecs, CapabilityText) {
  // The capabilities go through encode and decode before being turned into text. The last field is
  // the run time in seconds: 5400 / 3600 = 1.5, printed with four decimals.
  gps::LowranceCapabilities c{6, 1, 1, 160, 240, 100, 20, 20, 50, 4, 20, 9, 5400};
  EXPECT_EQ(gps::LowranceCapabilityText(gps::DecodeLowranceCapabilities(gps::EncodeLowranceCapabilities(c))),
            "Eagle Explorer; Protocol Version 2.0; Screen Type: Black and Gray Plane; Screen Size (160, 240); Max "
            "Waypoints 100; Max Icons 20; Max Route Sets 20; Max Coordinates / Route 50; Max Track Sets 4; Max Icon "
            "Symbols 20; Screen Rotation (9); GPS Run Time 1.5000 Hours");
  EXPECT_EQ(gps::LowranceModelName(12), "AccuMap 12");
  // A model number without a name of its own falls back to "LSI Type" and the number.
  EXPECT_EQ(gps::LowranceModelName(10), "LSI Type 10");
}

// Each test gets a fresh simulator and protocol, and the 150 ms timeout keeps the fault tests
// quick. The simulator holds two waypoints, one route whose first point R1 is not among them, and
// 45 track points.
struct Rig : gpstest::SimRig<gps::sim::LowranceSimulator, gps::LowranceProtocol> {
  Rig() {
    protocol.TimeoutMs = 150;
    sim.Waypoints = {gpstest::SimWaypoint("ALPHA", 40.5, -111.25), gpstest::SimWaypoint("BRAVO", -33.1, 151.6)};
    gps::GarminRoute r;
    r.Number = 1;
    r.Name = "TRIP";
    r.Points = {gpstest::SimWaypoint("R1", 40.1, -111.1), gpstest::SimWaypoint("ALPHA", 40.5, -111.25)};
    sim.Routes = {r};
    for (int i = 0; i < 45; ++i) {
      gps::GarminTrackPoint t;
      t.Position = geodesy::LatLon{-111.0 - i * 0.001, 40.0 + i * 0.001, geodesy::kWGS84};
      sim.Track.push_back(t);
    }
  }
};

// A waypoint to send, WGS84.
LowranceWaypoint ToSend(const std::string& name, double longitude, double latitude) {
  LowranceWaypoint w;
  w.Name = name;
  w.Position = geodesy::LatLon{longitude, latitude, geodesy::kWGS84};
  return w;
}

TEST(LowranceProtocol, ReadsWaypointsAndARouteBySlot) {
  Rig rig;
  gps::LowranceCapabilities caps;
  // The protocol reads the capabilities first; the rig does not set the simulator's count of 100
  // waypoint slots.
  ASSERT_EQ(rig.protocol.GetCapabilities(caps), gps::kNoError);
  EXPECT_EQ(caps.Waypoints, 100);
  LowranceWaypoint w;
  ASSERT_EQ(rig.protocol.ReadWaypoint(1, w), gps::kNoError);
  EXPECT_EQ(w.Name, "BRAVO");
  EXPECT_NEAR(static_cast<double>(w.Position.X), 151.6, 1e-5);
  gps::LowranceRoute route;
  ASSERT_EQ(rig.protocol.ReadRoute(0, route), gps::kNoError);
  EXPECT_EQ(route.Name, "TRIP");
  EXPECT_EQ(route.Waypoints, (std::vector<uint16_t>{2, 0})) << "R1 took the next slot, ALPHA is slot 0";
}

// 45 points at no more than 20 per delta request take three requests of 20, 20 and 5. After the
// deltas are applied, the last point must still be 40.044, -111.044 within 2e-5.
TEST(LowranceProtocol, PlotTrailOf45PointsTakesThreeDeltaRequests) {
  Rig rig;
  std::string status;
  rig.driver.Status = [&](const std::string& s) { status = s; };
  std::vector<geodesy::LatLon> points;
  ASSERT_EQ(rig.protocol.ReadPlotTrail(0, points), gps::kNoError);
  ASSERT_EQ(points.size(), 45u);
  EXPECT_EQ(status, "45 track points read from LSI GPS");
  EXPECT_NEAR(static_cast<double>(points[44].Y), 40.044, 2e-5);
  EXPECT_NEAR(static_cast<double>(points[44].X), -111.044, 2e-5);
  std::vector<size_t> counts;
  for (const auto& p : rig.sim.Received)
    if (p.Command == gps::kLsiPlotTrailDeltas) counts.push_back(p.Data[1] | (p.Data[2] << 8));
  EXPECT_EQ(counts, (std::vector<size_t>{20, 20, 5}));
}

TEST(LowranceProtocol, SendingReusesTheSlotOfTheSameNameAndFillsFreeOnes) {
  Rig rig;
  // ALPHA, BRAVO and R1 hold slots 0 to 2. The name match ignores case and surrounding blanks, yet
  // the receiver stores the name exactly as it was sent.
  std::vector<LowranceWaypoint> records = {ToSend("new", -100, 30), ToSend(" bravo ", -101, 31)};
  ASSERT_EQ(rig.protocol.SendWaypoints(records), gps::kNoError);
  EXPECT_EQ(records[0].Slot, 3) << "slots 0..2 are in use";
  EXPECT_EQ(records[1].Slot, 1) << "BRAVO's slot is overwritten";
  EXPECT_EQ(rig.sim.Slots()[1].Name, " bravo ");
  EXPECT_NEAR(static_cast<double>(rig.sim.Slots()[1].Position.Y), 31, 1e-5);
  // A route of the new points, numbered from 1 on the receiver's side from 0; no name.
  ASSERT_EQ(rig.protocol.SendRoute(3, "  ", records), gps::kNoError);
  gps::LowranceRoute route;
  ASSERT_EQ(rig.protocol.ReadRoute(2, route), gps::kNoError);
  // The blank name is replaced by RTE followed by the number given to SendRoute.
  EXPECT_EQ(route.Name, "RTE3");
  EXPECT_EQ(route.Waypoints, (std::vector<uint16_t>{3, 1}));
}

// A route that comes back to a point sends that waypoint once and names its slot twice;
// two different waypoints that share a name still keep a slot each.
TEST(LowranceProtocol, ALoopRouteSendsItsRepeatedPointOnce) {
  struct Case {
    const char* name;
    double secondLatitude;
    std::vector<uint16_t> route;
    int slotsNamedHome;
  };
  // HOME and home match by name. At the same position slot 3 is reused and the route reads 3, 4,
  // 3. Half a degree apart they count as two waypoints, and the second takes slot 5.
  const Case cases[] = {
      {"the same point again", 30, {3, 4, 3}, 1},
      {"another point of that name", 30.5, {3, 4, 5}, 2},
  };
  for (const Case& c : cases) {
    Rig rig;
    std::vector<LowranceWaypoint> records = {ToSend("HOME", -100, 30), ToSend("LAKE", -100.5, 30.2),
                                             ToSend("home", -100, c.secondLatitude)};
    ASSERT_EQ(rig.protocol.SendRoute(2, "LOOP", records), gps::kNoError) << c.name;
    gps::LowranceRoute route;
    ASSERT_EQ(rig.protocol.ReadRoute(1, route), gps::kNoError) << c.name;
    EXPECT_EQ(route.Waypoints, c.route) << c.name;
    int named = 0;
    // Counts the in-use slots whose trimmed, upper-cased name is HOME, to show whether one slot or
    // two were written.
    for (const auto& w : rig.sim.Slots()) named += w.InUse && common::UpperAscii(common::Trim(w.Name)) == "HOME";
    EXPECT_EQ(named, c.slotsNamedHome) << c.name;
  }
}

TEST(LowranceProtocol, RoutesReachWaypointSlotsAbove255) {
  Rig rig;
  // With the routes cleared, ALPHA and BRAVO stay in slots 0 and 1 and the 298 added waypoints
  // fill slots 2 to 299. FAR therefore lands at 300, and W3 is found by name at 2 + 3 = 5.
  rig.sim.Capabilities.Waypoints = 400;
  rig.sim.Routes.clear();
  for (int i = 0; i < 298; ++i)
    rig.sim.Waypoints.push_back(gpstest::SimWaypoint("W" + std::to_string(i), 30 + i * 0.01, -100));
  std::vector<LowranceWaypoint> records = {ToSend("FAR", -100, 20), ToSend("W3", 0, 0)};
  ASSERT_EQ(rig.protocol.SendRoute(1, "LONG", records), gps::kNoError);
  EXPECT_EQ(records[0].Slot, 300);
  gps::LowranceRoute route;
  ASSERT_EQ(rig.protocol.ReadRoute(0, route), gps::kNoError);
  EXPECT_EQ(route.Waypoints, (std::vector<uint16_t>{300, 5}));
  LowranceWaypoint far;
  // Reading slot 300 back checks that the full 16-bit number reaches FAR; 300 cut to one byte
  // would be 44.
  ASSERT_EQ(rig.protocol.ReadWaypoint(route.Waypoints[0], far), gps::kNoError);
  EXPECT_EQ(far.Name, "FAR");
}

TEST(LowranceProtocol, FullReceiverRefusesNewWaypoints) {
  Rig rig;
  // With room for three and slots 0 to 2 already used, a new name finds no free slot.
  rig.sim.Capabilities.Waypoints = 3;
  std::vector<LowranceWaypoint> records = {ToSend("OTHER", 0, 0)};
  std::string status;
  rig.driver.Status = [&](const std::string& s) { status = s; };
  EXPECT_EQ(rig.protocol.SendWaypoints(records), gps::kNoRoom);
  EXPECT_EQ(status, "LSI GPS is full, erase waypoints and try again.");
}

TEST(LowranceProtocol, EraseWritesEverySlotEmpty) {
  Rig rig;
  // Only five slots are written, each one marked not in use, and the simulator's waypoint list
  // ends up empty.
  rig.sim.Capabilities.Waypoints = 5;
  ASSERT_EQ(rig.protocol.EraseAllWaypoints(), gps::kNoError);
  for (const auto& s : rig.sim.Slots()) EXPECT_FALSE(s.InUse);
  EXPECT_TRUE(rig.sim.Waypoints.empty());
}

// A fault kind, the exchange after which it starts, and the code that every transfer must end
// with.
struct FaultCase {
  const char* name;
  Fault fault;
  int after;
  int32_t code;
};

class LowranceFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(LowranceFaults, EndInTheirCodeWithoutHanging) {
  const FaultCase& c = GetParam();
  // Each fault runs three transfers: capabilities then a route read, a plot trail read, and a
  // waypoint send. The first transfer has two exchanges so that a fault starting after one still
  // meets a request. Every transfer must finish within five seconds and count at least one error.
  for (int transfer = 0; transfer < 3; ++transfer) {
    Rig rig;
    rig.sim.FaultKind = c.fault;
    rig.sim.FaultAfter = c.after;
    const auto start = std::chrono::steady_clock::now();
    int32_t code = 0;
    gps::LowranceRoute r;
    std::vector<geodesy::LatLon> t;
    std::vector<LowranceWaypoint> w(1);
    switch (transfer) {
      case 0: {
        gps::LowranceCapabilities caps;
        code = rig.protocol.GetCapabilities(caps);
        if (code == gps::kNoError) code = rig.protocol.ReadRoute(0, r);
        break;
      }
      case 1: code = rig.protocol.ReadPlotTrail(0, t); break;
      case 2: code = rig.protocol.SendWaypoints(w); break;
    }
    EXPECT_EQ(code, c.code) << "transfer " << transfer;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "transfer " << transfer;
    EXPECT_GE(rig.driver.Counters.Errors, 1u);
  }
}

// On this protocol empty replies end as too little data and noise as a bad checksum, while
// silence, hang-up and dropped replies all time out.
INSTANTIATE_TEST_SUITE_P(Faults, LowranceFaults,
                         testing::Values(FaultCase{"SilentReceiver", Fault::Silence, 0, gps::kTimedOut},
                                         FaultCase{"SilentMidway", Fault::Silence, 1, gps::kTimedOut},
                                         FaultCase{"HangUp", Fault::Hangup, 0, gps::kTimedOut},
                                         FaultCase{"DroppedReplies", Fault::Drop, 0, gps::kTimedOut},
                                         FaultCase{"EmptyReplies", Fault::Nak, 0, gps::kTooLittleData},
                                         FaultCase{"LineNoise", Fault::Noise, 0, gps::kBadChecksum}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under silence the capabilities request is sent twice, each try ending in its own timeout, before
// kTimedOut is returned.
TEST(LowranceProtocol, EachRequestIsTriedTwice) {
  Rig rig;
  rig.sim.FaultKind = Fault::Silence;
  gps::LowranceCapabilities caps;
  EXPECT_EQ(rig.protocol.GetCapabilities(caps), gps::kTimedOut);
  EXPECT_EQ(rig.sim.Received.size(), 2u);
  EXPECT_EQ(rig.driver.Counters.Timeouts, 2u);
}

}  // namespace
