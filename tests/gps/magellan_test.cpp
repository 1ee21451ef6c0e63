// The Magellan sentences, and the transfers against the simulated receiver in-process.
#include <gtest/gtest.h>

#include <chrono>

#include "common/text1252.h"
#include "gps/gpserrors.h"
#include "gps/magellan.h"
#include "gps/nmea.h"
#include "gps/sim/magellansim.h"
#include "tests/gps/simrig.h"

namespace {

using gps::MagellanWaypoint;
using gps::sim::Fault;
using Rig = gpstest::SimRig<gps::sim::MagellanSimulator, gps::MagellanProtocol>;

// A sentence as the simulator keeps it: up to its carriage return.
std::string Line(const std::string& body) {
  // Only the last character is dropped, so the result matches what Received holds for a sentence
  // the protocol sent.
  const std::string s = gps::BuildNmeaSentence(body);
  return s.substr(0, s.size() - 1);
}

struct PositionCase {
  double lat, lon;
  const char* text;
};

TEST(MagellanCodecs, PositionText) {
  // Positions are degrees and decimal minutes: 45.508333333 is 45° plus 0.508333333 × 60 = 30.500
  // minutes, giving 4530.500. Longitudes take three degree digits, so 9.5 becomes 0930.000.
  const PositionCase cases[] = {
      {45.508333333, -122.675, "4530.500,N,12240.500,W"},
      {-33.5, 9.5, "3330.000,S,0930.000,E"},
      {0.5, 0.25, "0030.000,N,0015.000,E"},
      {90, -180, "9000.000,N,18000.000,W"},
      // 59.99997 minutes show as 60.000 with three decimals: carried into the degree.
      {40.9999995, -111.9999995, "4100.000,N,11200.000,W"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gps::MagellanPositionText(geodesy::LatLon{c.lon, c.lat, geodesy::kWGS84}), c.text) << c.text;
}

TEST(MagellanCodecs, CoordinateFieldsToDegrees) {
  // Hemisphere letters are read in either case, and S and W make the value negative. Any number of
  // minute decimals is accepted. Text that is not a number, or no text, yields 0.
  EXPECT_NEAR(static_cast<double>(gps::MagellanDegrees("4530.500", "N")), 45.5083333, 1e-7);
  EXPECT_NEAR(static_cast<double>(gps::MagellanDegrees("12240.500", "W")), -122.675, 1e-7);
  EXPECT_NEAR(static_cast<double>(gps::MagellanDegrees("0930.0", "e")), 9.5, 1e-9);
  EXPECT_NEAR(static_cast<double>(gps::MagellanDegrees("3330.000", "s")), -33.5, 1e-9);
  EXPECT_EQ(gps::MagellanDegrees("abc", "N"), 0);
  EXPECT_EQ(gps::MagellanDegrees("", "N"), 0);
}

TEST(MagellanCodecs, NamesCommentsAndIcons) {
  // Names are upper-cased, stripped of anything but letters and digits, and fitted to six
  // characters. CAMP is padded with two blanks, and MYSPOT12 is cut to MYSPOT.
  EXPECT_EQ(gps::MagellanName("CAMP"), "CAMP  ");
  EXPECT_EQ(gps::MagellanName("My Spot #12"), "MYSPOT");
  // Characters that would end a field or the sentence are left out.
  EXPECT_EQ(gps::MagellanComment("North, side*2 $5!\r\nok"), "North side2 5ok");
  // Symbol numbers map to the letters a to z, and values outside 0 to 25 are clamped to the
  // nearest end.
  EXPECT_EQ(gps::MagellanIconLetter(0), 'a');
  EXPECT_EQ(gps::MagellanIconLetter(2), 'c');
  EXPECT_EQ(gps::MagellanIconLetter(25), 'z');
  EXPECT_EQ(gps::MagellanIconLetter(40), 'z') << "kept a letter";
  EXPECT_EQ(gps::MagellanIconLetter(-3), 'a');
  // Reading goes the other way without regard to case. But a reads as -1, the same as no letter or
  // a non-letter, so symbol 0 does not survive a round trip.
  EXPECT_EQ(gps::MagellanSymbol("a"), -1);
  EXPECT_EQ(gps::MagellanSymbol("c"), 2);
  EXPECT_EQ(gps::MagellanSymbol("C"), 2);
  EXPECT_EQ(gps::MagellanSymbol(""), -1);
  EXPECT_EQ(gps::MagellanSymbol("7"), -1);
}

TEST(MagellanCodecs, WaypointSentenceBothWays) {
  MagellanWaypoint w;
  w.Name = "Camp";
  w.Comment = "Lake, north";
  w.Position = geodesy::LatLon{-122.675, 45.508333333, geodesy::kWGS84};
  w.AltitudeMetres = 100.6;
  w.Symbol = 2;
  // The altitude 100.6 m is rounded to 101 and marked M, and the name is fitted to six characters.
  // The comma leaves the comment, and symbol 2 becomes c.
  const std::string body = gps::EncodeMagellanWaypoint(w, -1);
  EXPECT_EQ(body, "PMGNWPL,4530.500,N,12240.500,W,101,M,CAMP  ,Lake north,c,");
  // The sentence is built and split again so the decoder sees the fields as they would arrive, and
  // the name's padding is trimmed on the way back.
  const auto f = gps::SplitNmeaSentence(gps::BuildNmeaSentence(body), 20);
  const MagellanWaypoint back = gps::DecodeMagellanWaypoint(f.Fields);
  EXPECT_EQ(back.Name, "CAMP");
  EXPECT_EQ(back.Comment, "Lake north");
  EXPECT_EQ(back.Symbol, 2);
  EXPECT_NEAR(static_cast<double>(back.Position.Y), 45.5083333, 1e-7);
  // No symbol: the default, else the first icon; an unknown altitude goes as 0.
  w.Symbol = -1;
  w.AltitudeMetres.reset();
  // The second argument is the default symbol: with 4 the letter is e, and with -1 it falls back
  // to a.
  EXPECT_EQ(gps::EncodeMagellanWaypoint(w, 4), "PMGNWPL,4530.500,N,12240.500,W,0,M,CAMP  ,Lake north,e,");
  EXPECT_EQ(gps::EncodeMagellanWaypoint(w, -1), "PMGNWPL,4530.500,N,12240.500,W,0,M,CAMP  ,Lake north,a,");
}

TEST(MagellanCodecs, AltitudeUnits) {
  // The unit field sets the scale: F multiplies by 0.3048, so 1234 ft is 376.1232 m, while M keeps
  // the value as it is.
  const auto feet = gps::SplitNmeaSentence("$PMGNWPL,4000.000,N,11100.000,W,1234,F,A,B,a*00", 20);
  EXPECT_NEAR(*gps::DecodeMagellanWaypoint(feet.Fields).AltitudeMetres, 1234 * 0.3048, 1e-9);
  const auto metres = gps::SplitNmeaSentence("$PMGNWPL,4000.000,N,11100.000,W,1234,M,A,B,a*00", 20);
  EXPECT_NEAR(*gps::DecodeMagellanWaypoint(metres.Fields).AltitudeMetres, 1234, 1e-9);
}

TEST(MagellanCodecs, RouteMessagesCarryTwoPointsEach) {
  std::vector<MagellanWaypoint> points(3);
  points[0].Name = "A";
  points[1].Name = "B";
  points[2].Name = "C";
  // Each sentence carries at most two point names, so three points take two sentences, numbered 1
  // and 2 of 2.
  EXPECT_EQ(gps::EncodeMagellanRoute(1, points),
            (std::vector<std::string>{"PMGNRTE,2,1,c,1,A,B,", "PMGNRTE,2,2,c,1,C,"}));
  // Names alternate with icon letters, and the trailing empty pair adds no name. Only the first
  // Count fields are passed on.
  const auto f = gps::SplitNmeaSentence("$PMGNRTE,2,1,c,1,HOME,a,CAMP,b,,*00", 40);
  EXPECT_EQ(gps::MagellanRoutePointNames(std::vector<std::string>(f.Fields.begin(), f.Fields.begin() + f.Count)),
            (std::vector<std::string>{"HOME", "CAMP"}));
}

TEST(MagellanCodecs, TrackPointTimeIsTheDayReadPlusTheTimeOfDay) {
  const auto f = gps::SplitNmeaSentence("$PMGNTRK,4000.000,N,11100.000,W,00150,F,201444.61,A,T1,020302*00", 20);
  // Midnight is 1700000000 rounded down to a multiple of 86400. The time field 201444.61 adds 20 h
  // 14 min 44 s with the fraction dropped, and the date field plays no part in Time.
  const int64_t midnight = 1700000000 - 1700000000 % 86400;
  const auto t = gps::DecodeMagellanTrackPoint(f.Fields, 1, midnight);
  EXPECT_EQ(t.Name, "TK1");
  EXPECT_EQ(t.Description, "T1 201444.61");
  EXPECT_EQ(t.Time, midnight + 20 * 3600 + 14 * 60 + 44);
  // The altitude 00150 with unit F is 150 ft, returned in metres.
  EXPECT_NEAR(t.AltitudeMetres, 150 * 0.3048, 1e-9);
  // The second argument numbers the point. Only point 1 gets the description, built from the track
  // field and the raw time text.
  EXPECT_EQ(gps::DecodeMagellanTrackPoint(f.Fields, 2, midnight).Description, "");
}

void Fill(gps::sim::MagellanSimulator& sim) {
  // ALPHA carries 1500 m of altitude. The route starts with CHARLY, which is not among the
  // waypoints, so the receiver holds three waypoints in all.
  sim.Waypoints = {gpstest::SimWaypoint("ALPHA", 40.5, -111.25, 1500), gpstest::SimWaypoint("BRAVO", -33.1, 151.6)};
  gps::GarminRoute r;
  r.Number = 1;
  // The route lists its points in another order than the receiver's waypoint list.
  r.Points = {gpstest::SimWaypoint("CHARLY", 40.3, -111.3), gpstest::SimWaypoint("ALPHA", 40.5, -111.25),
              gpstest::SimWaypoint("BRAVO", -33.1, 151.6)};
  sim.Routes = {r};
  for (int i = 0; i < 3; ++i) {
    gps::GarminTrackPoint t;
    t.Position = geodesy::LatLon{-111.0 - i * 0.01, 40.0 + i * 0.01, geodesy::kWGS84};
    // The points are 61 s apart, so each falls on a different second of the same day.
    t.Time = 1588334400 + i * 61;
    t.AltitudeMetres = 1400 + i;
    sim.Track.push_back(t);
  }
}

struct MagellanRig : Rig {
  MagellanRig() {
    // A 300 ms timeout keeps each fault case within its eight-second bound.
    protocol.TimeoutMs = 300;
    Fill(sim);
  }
};

TEST(MagellanProtocol, ProductData) {
  MagellanRig rig;
  gps::MagellanProductInfo info;
  ASSERT_EQ(rig.protocol.GetProductData(info), gps::kNoError);
  EXPECT_EQ(info.ProductId, 33);
  EXPECT_DOUBLE_EQ(info.Version, 3.40);
  EXPECT_EQ(info.Description, "Cartavo simulated receiver");
  // Handshake on, version, acknowledgement of the answer, end.
  ASSERT_GE(rig.sim.Received.size(), 4u);
  EXPECT_EQ(rig.sim.Received.front(), Line("PMGNCMD,HANDON"));
  EXPECT_EQ(rig.sim.Received.back(), Line("PMGNCMD,END"));
}

TEST(MagellanProtocol, GetsWaypointsAcknowledgingEach) {
  MagellanRig rig;
  std::vector<MagellanWaypoint> got;
  ASSERT_EQ(rig.protocol.GetWaypoints(got), gps::kNoError);
  ASSERT_EQ(got.size(), 3u) << "the route's own point is a waypoint too";
  EXPECT_EQ(got[0].Name, "ALPHA");
  EXPECT_EQ(got[0].Comment, "ALPHA NOTE");
  EXPECT_NEAR(*got[0].AltitudeMetres, 1500, 1e-9);
  EXPECT_NEAR(static_cast<double>(got[1].Position.Y), -33.1, 1e-5);
  EXPECT_NEAR(static_cast<double>(got[1].Position.X), 151.6, 1e-5);
  EXPECT_EQ(got[2].Name, "CHARLY");
  EXPECT_FALSE(rig.sim.Handshake()) << "ended";
}

TEST(MagellanProtocol, RoutePointsComeInTheReceiversWaypointOrder) {
  MagellanRig rig;
  gps::MagellanRoute route;
  ASSERT_EQ(rig.protocol.GetRoute(1, route), gps::kNoError);
  EXPECT_EQ(route.Name, "RT 1");
  ASSERT_EQ(route.Points.size(), 3u);
  EXPECT_EQ(route.Points[0].Name, "ALPHA");
  EXPECT_EQ(route.Points[1].Name, "BRAVO");
  EXPECT_EQ(route.Points[2].Name, "CHARLY");
  // Route 0 is refused as a bad number, while route 2, which the receiver lacks, succeeds with no
  // points.
  EXPECT_EQ(rig.protocol.GetRoute(0, route), gps::kBadRouteNumber);
  ASSERT_EQ(rig.protocol.GetRoute(2, route), gps::kNoError);
  EXPECT_TRUE(route.Points.empty());
}

TEST(MagellanProtocol, TrackSkipsPointsWithoutAValidFix) {
  MagellanRig rig;
  // TrackDay supplies the day for every point, and only the time of day comes from the receiver.
  // Worked: 1588334400 mod 86400 = 43200, plus 61 gives 43261 seconds, added to 86400 × 20000.
  rig.protocol.TrackDay = 86400 * 20000;
  std::vector<gps::MagellanTrackPoint> got;
  ASSERT_EQ(rig.protocol.GetTrack(got), gps::kNoError);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].Name, "TK3");
  EXPECT_EQ(got[1].Time, 86400 * 20000 + (1588334400 + 61) % 86400);
  EXPECT_NEAR(got[2].AltitudeMetres, 1402, 1e-9);

  // A receiver that lists one point as not valid.
  gps::MemoryPort* port = new gps::MemoryPort;
  gps::GpsDriver driver{std::unique_ptr<gps::SerialPort>(port)};
  // The responder ignores the bare $$ line and acknowledges every other sentence with PMGNCSM and
  // its checksum. It sends nothing back for acknowledgements.
  port->Responder = [](const std::string& bytes, gps::MemoryPort& p) {
    if (bytes == "$$") return;
    const auto f = gps::SplitNmeaSentence(bytes, 4);
    char ack[16];
    // The checksum covers the characters between $ and the asterisk, located by position in the
    // received bytes.
    std::snprintf(ack, sizeof ack, "PMGNCSM,%02X", gps::NmeaChecksum(bytes.substr(1, bytes.find('*') - 1)));
    if (f.Fields[0] == "$PMGNCSM") return;
    p.Feed(gps::BuildNmeaSentence(ack));
    // TRACK is answered with two points and END. The first point is flagged V and must be skipped;
    // the second is flagged A at 40°01', so only 40 + 1/60 remains.
    if (f.Fields[1] == "TRACK")
      p.Feed(gps::BuildNmeaSentence("PMGNTRK,4000.000,N,11100.000,W,00150,M,201444.61,V,,020302") +
             gps::BuildNmeaSentence("PMGNTRK,4001.000,N,11100.000,W,00150,M,201445.61,A,,020302") +
             gps::BuildNmeaSentence("PMGNCMD,END"));
  };
  std::string error;
  driver.COMOpen(gps::PortSettings{"x"}, error);
  gps::MagellanProtocol magellan(driver);
  magellan.TimeoutMs = 300;
  // got still holds the points from the first receiver, so a size of 1 shows the call replaced
  // them.
  ASSERT_EQ(magellan.GetTrack(got), gps::kNoError);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(static_cast<double>(got[0].Position.Y), 40 + 1 / 60.0, 1e-9);
}

TEST(MagellanProtocol, SendsWaypointsAndARoute) {
  MagellanRig rig;
  rig.sim.Waypoints.clear();
  rig.sim.Routes.clear();
  std::vector<MagellanWaypoint> w(3);
  const char* names[] = {"Camp", "Lake 2", "Peak"};
  for (int i = 0; i < 3; ++i) {
    // Lake 2 carries a blank and every comment a comma, and both are removed on sending.
    w[static_cast<size_t>(i)].Name = names[i];
    w[static_cast<size_t>(i)].Comment = "a, b";
    w[static_cast<size_t>(i)].Position = geodesy::LatLon{-111.0 - i, 40.0 + i, geodesy::kNAD27};
  }
  ASSERT_EQ(rig.protocol.SendWaypoints(w), gps::kNoError);
  ASSERT_EQ(rig.sim.Waypoints.size(), 3u);
  EXPECT_EQ(rig.sim.Waypoints[1].Ident, "LAKE2");
  EXPECT_EQ(rig.sim.Waypoints[1].Comment, "a b");
  // Sent as WGS84: NAD27 40 N 112 W lies some 70 m further west in WGS84.
  EXPECT_LT(static_cast<double>(rig.sim.Waypoints[1].Position.X), -112.0005);
  // The route goes out in the order given, PEAK before CAMP, under the number passed in.
  ASSERT_EQ(rig.protocol.SendRoute(4, {w[2], w[0]}), gps::kNoError);
  ASSERT_EQ(rig.sim.Routes.size(), 1u);
  EXPECT_EQ(rig.sim.Routes[0].Number, 4);
  ASSERT_EQ(rig.sim.Routes[0].Points.size(), 2u);
  EXPECT_EQ(rig.sim.Routes[0].Points[0].Ident, "PEAK");
  EXPECT_EQ(rig.sim.Routes[0].Points[1].Ident, "CAMP");
}

struct FaultCase {
  const char* name;
  Fault fault;
  int after;
  int32_t code;
};

class MagellanFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(MagellanFaults, EndInTheirCodeWithoutHanging) {
  const FaultCase& c = GetParam();
  // Each fault runs four transfers: the waypoints, route 1, the track, and a send of two empty
  // waypoints. Each must end in the expected code within eight seconds and count at least one
  // error.
  for (int transfer = 0; transfer < 4; ++transfer) {
    MagellanRig rig;
    rig.sim.FaultKind = c.fault;
    rig.sim.FaultAfter = c.after;
    const auto start = std::chrono::steady_clock::now();
    int32_t code = 0;
    std::vector<MagellanWaypoint> w;
    gps::MagellanRoute r;
    std::vector<gps::MagellanTrackPoint> t;
    switch (transfer) {
      case 0: code = rig.protocol.GetWaypoints(w); break;
      case 1: code = rig.protocol.GetRoute(1, r); break;
      case 2: code = rig.protocol.GetTrack(t); break;
      case 3: code = rig.protocol.SendWaypoints(std::vector<MagellanWaypoint>(2)); break;
    }
    EXPECT_EQ(code, c.code) << "transfer " << transfer;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << "transfer " << transfer;
    EXPECT_GE(rig.driver.Counters.Errors, 1u);
  }
}

// Every Magellan fault ends in a timeout, refusals and line noise included. SilentMidway waits for
// two exchanges and DroppedSentences for one before the fault starts.
INSTANTIATE_TEST_SUITE_P(Faults, MagellanFaults,
                         testing::Values(FaultCase{"SilentReceiver", Fault::Silence, 0, gps::kTimedOut},
                                         FaultCase{"SilentMidway", Fault::Silence, 2, gps::kTimedOut},
                                         FaultCase{"HangUp", Fault::Hangup, 0, gps::kTimedOut},
                                         FaultCase{"DroppedSentences", Fault::Drop, 1, gps::kTimedOut},
                                         FaultCase{"Refusals", Fault::Nak, 0, gps::kTimedOut},
                                         FaultCase{"LineNoise", Fault::Noise, 0, gps::kTimedOut}),
                         [](const auto& info) { return std::string(info.param.name); });

// The status callback fires while the outer transfer runs and starts a second one from inside it.
// That inner call is refused with kTooManyRequests, and the outer one still finishes.
TEST(MagellanProtocol, ASecondTransferWhileOneRunsIsRefused) {
  MagellanRig rig;
  std::vector<MagellanWaypoint> inner;
  int32_t innerCode = 0;
  bool asked = false;
  rig.driver.Status = [&](const std::string&) {
    // asked limits the nested call to the first status message.
    if (asked) return;
    asked = true;
    innerCode = rig.protocol.GetWaypoints(inner);
  };
  std::vector<MagellanWaypoint> got;
  EXPECT_EQ(rig.protocol.GetWaypoints(got), gps::kNoError);
  EXPECT_EQ(innerCode, gps::kTooManyRequests);
}

}  // namespace
