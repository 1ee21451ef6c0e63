// The coordinate-list line, name resolving and the operations by brand, the Garmin ones
// against the simulated receiver behind a MemoryPort.
#include <gtest/gtest.h>

#include <memory>

#include "common/daydate.h"
#include "gps/coordinatelist.h"
#include "gps/garminoperations.h"
#include "gps/gpsdriver.h"
#include "gps/gpserrors.h"
#include "gps/operations.h"
#include "gps/sim/garminsim.h"

namespace {

using gps::CoordinateList;
using gps::WaypointRecord;

// A NAD27 record named CAMP with a fixed comment, so that only the position and the note vary
// between cases.
WaypointRecord Nad27Record(double lat, double lon, const std::string& note = "") {
  WaypointRecord r;
  r.Position = geodesy::LatLon{lon, lat, geodesy::kNAD27};
  r.Name = "CAMP";
  r.Comment = "Base camp";
  r.Note = note;
  return r;
}

TEST(CoordinateLine, WaypointToLineAddsTheNoteWordsOnlyWhereTheyBelong) {
  struct Case {
    const char* what;
    double altitudeFeet;
    int32_t symbol;
    double time;
    std::string note;
    std::string expectedNote;
  };
  // A line is the position with seven decimals, the name, the comment, the note and the line
  // state; each case states only the expected note.
  const double lastSecondOf2024 = common::EncodeDayDate({2024, 12, 31, 23, 59, 59});
  // -20000 ft stands for an unknown altitude, and 0.4 ft and 40000 ft are left out too. An elev
  // word already in the note, in any case, blocks a second one. Symbol 0 and the default icon 7
  // add nothing. Blanks outside quotes collapse to one space, and added words follow in the order
  // Elev, Date, Icon.
  const std::vector<Case> cases = {
      {"nothing known", -20000, -1, -1, "", ""},
      {"altitude", 5.5, -1, -1, "", "Elev=5.5Ft"},
      {"altitude near zero", 0.4, -1, -1, "", ""},
      {"altitude of a bad record", 40000, -1, -1, "", ""},
      {"elevation already there", 250, -1, -1, "elev=100ft", "elev=100ft"},
      {"time", -20000, -1, lastSecondOf2024, "", "Date=20241231_235959"},
      {"time too small", -20000, -1, 0.000001, "", ""},
      {"symbol", -20000, 18, -1, "", "Icon=18"},
      {"symbol 0", -20000, 0, -1, "", ""},
      {"the default icon", -20000, 7, -1, "", ""},
      {"all, after a note", 10, 18, lastSecondOf2024, "Old  \tmine",
       "Old mine Elev=10.0Ft Date=20241231_235959 Icon=18"},
      {"quotes keep their blanks", -20000, -1, -1, "say \"a  \tb\"", "say \"a  \tb\""},
  };
  gps::ListSettings settings;
  settings.DefaultIcon = 7;
  for (const Case& c : cases) {
    WaypointRecord r = Nad27Record(40.5, -111.25, c.note);
    r.Altitude = geodesy::Distance{c.altitudeFeet, geodesy::kFeet};
    r.Symbol = c.symbol;
    r.Time = c.time;
    r.LineState = 3;
    EXPECT_EQ(gps::WaypointToLine(r, settings), "40.5000000 -111.2500000; CAMP; Base camp; " + c.expectedNote + "; 3")
        << c.what;
  }
}

// A WGS84 record is converted to NAD27 with the regional parameter set the settings choose, and
// the line must match a direct conversion with that set.
TEST(CoordinateLine, WaypointToLineConvertsToNad27WithTheChosenParameterSet) {
  WaypointRecord r = Nad27Record(61.2, -149.9);
  r.Position.Datum = geodesy::kWGS84;
  for (auto region : {geodesy::Nad27Region::CONUS, geodesy::Nad27Region::Alaska}) {
    gps::ListSettings s;
    s.Conversion = region;
    const geodesy::LatLon expected = geodesy::WGS84toDatum(r.Position, geodesy::kNAD27, region);
    const gps::LineFields f = gps::SplitLine(gps::WaypointToLine(r, s));
    EXPECT_EQ(f.Position, gps::PositionText(expected));
  }
}

TEST(CoordinateLine, LineToWaypointReadsTheFieldsAndTheNoteWords) {
  gps::ListWaypoint w;
  // Elev=100ft becomes 30.48 m, and the note words are found in any case. The position is stored
  // as WGS84, so converting it back to NAD27 gives the written values.
  ASSERT_TRUE(gps::LineToWaypoint(
      "40.5000000 -111.2500000; CAMP; Base camp; Old mine Elev=100ft Date=20241231_235959 ICON=18; 2", w));
  EXPECT_EQ(w.Name, "CAMP");
  EXPECT_EQ(w.Comment, "Base camp");
  EXPECT_EQ(w.LineState, 2);
  EXPECT_EQ(w.Symbol, 18);
  EXPECT_NEAR(w.AltitudeMetres, 30.48, 1e-9);
  EXPECT_DOUBLE_EQ(w.Time, common::EncodeDayDate({2024, 12, 31, 23, 59, 59}));
  const geodesy::LatLon back = geodesy::WGS84toDatum(w.Wgs84, geodesy::kNAD27);
  EXPECT_NEAR(static_cast<double>(back.Y), 40.5, 1e-7);
  EXPECT_NEAR(static_cast<double>(back.X), -111.25, 1e-7);

  // An unreadable state reads as 0, a missing Icon or Date word as -1, and an elevation without a
  // unit as metres.
  ASSERT_TRUE(gps::LineToWaypoint("40.5 -111.25; A; ; Elev=12; x", w));
  EXPECT_EQ(w.LineState, 0);
  EXPECT_EQ(w.Symbol, -1);
  EXPECT_NEAR(w.AltitudeMetres, 12, 1e-9);  // metres when no unit is given
  EXPECT_EQ(w.Time, -1);
  // These are refused: an empty line, a line with no position, too few fields, words instead of
  // numbers, and a latitude of 95.
  for (const char* bad : {"", "; A; B; C; 0", "40.5; A", "north west; A; B; C; 0", "95 10; A; ; ; 0"})
    EXPECT_FALSE(gps::LineToWaypoint(bad, w)) << bad;
}

TEST(CoordinateLine, ResolveNamesMakesValidUniqueNames) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  // A repeat gets a number appended, and a name that collides again moves to the next number, so
  // the third CAMP1 becomes CAMP2. Names stay at six characters, so MYCAMP's copy gives up its
  // last letter for the digit. Empty names are built from the description.
  const std::vector<Case> cases = {
      {{"CAMP", "CAMP", "CAMP1"}, {"CAMP", "CAMP1", "CAMP2"}},
      {{"CAMP", "CAMP"}, {"CAMP", "CAMP1"}},
      {{"MYCAMP", "mycamp"}, {"MYCAMP", "MYCAM1"}},
      {{"", ""}, {"LKTHWD", "LKTHW1"}},
  };
  for (const Case& c : cases) {
    CoordinateList list;
    for (const std::string& n : c.names) list.push_back("40.1 -111.2; " + n + "; Lake of the Woods; ; 2");
    std::vector<std::string> said;
    // The callback hears one message per waypoint, starting at #0, and an empty string last.
    gps::ResolveNames(list, [&](const std::string& s) { said.push_back(s); });
    for (size_t i = 0; i < list.size(); ++i) {
      const gps::LineFields f = gps::SplitLine(list[i]);
      EXPECT_EQ(f.Name, c.expected[i]) << list[i];
      // Descriptions are upper-cased and positions reprinted with seven decimals, while the state
      // is kept.
      EXPECT_EQ(f.Description, "LAKE OF THE WOODS");
      EXPECT_EQ(f.Position, "40.1000000 -111.2000000");
      EXPECT_EQ(f.State, 2);
    }
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "Resolving name of waypoint #0");
    EXPECT_EQ(said.back(), "");
  }
  // The comma is dropped from the description and the hyphen becomes an underscore, while the note
  // keeps its case.
  CoordinateList cleaned = {"40.1 -111.2; camp; Camp, north-east; my note; 3"};
  gps::ResolveNames(cleaned);
  EXPECT_EQ(cleaned.front(), "40.1000000 -111.2000000; CAMP; CAMP NORTH_EAST; my note; 3");
  // A line whose position cannot be read is left exactly as it was.
  CoordinateList prose = {"no position here; X; Y; Z; 0"};
  gps::ResolveNames(prose);
  EXPECT_EQ(prose.front(), "no position here; X; Y; Z; 0");
}

TEST(CoordinateLine, EmptyPositionFilters) {
  using geodesy::LatLon;
  // Points a few thousandths of a degree from 0, 0 count as empty, but half a degree on one axis
  // does not. IsAwayFromZero fails with a longitude of 0.0005 even at latitude 45, yet passes with
  // 0.002 on each axis.
  EXPECT_TRUE(gps::IsEmptyPosition(LatLon{-0.003, 0.005}));
  EXPECT_FALSE(gps::IsEmptyPosition(LatLon{0, 0.5}));
  EXPECT_FALSE(gps::IsAwayFromZero(LatLon{0.0005, 45}));
  EXPECT_TRUE(gps::IsAwayFromZero(LatLon{0.002, -0.002}));
}

// A driver wired to a simulated Garmin receiver, and the operations on it.
struct Rig {
  // Member order matters. sim and port are built before driver, which takes ownership of port, and
  // context and ops then refer to the members above them.
  gps::sim::GarminSimulator sim;
  gps::MemoryPort* port = new gps::MemoryPort;
  gps::GpsDriver driver{std::unique_ptr<gps::SerialPort>(port)};
  gps::OperationContext context{driver};
  gps::GpsOperations ops{context};
  std::vector<std::string> questions, status;
  bool answer = true;
  Rig() {
    // Every byte string the driver writes is handed to the simulator, and the simulator's reply is
    // fed back as incoming data.
    port->Responder = [this](const std::string& bytes, gps::MemoryPort& p) { p.Feed(sim.Receive(bytes)); };
    std::string error;
    driver.COMOpen(gps::PortSettings{"sim"}, error);
    driver.LoggingEnabled = true;
    // Questions are recorded and answered with answer, which a test sets to false to decline an
    // offer.
    context.AskYesCancel = [this](const std::string& q) {
      questions.push_back(q);
      return answer;
    };
    context.Status = [this](const std::string& s) { status.push_back(s); };
  }
  // A WGS84 Garmin waypoint whose comment is its ident followed by NOTE.
  static gps::GarminWaypoint Wpt(const std::string& ident, double lat, double lon) {
    gps::GarminWaypoint w;
    w.Ident = ident;
    w.Comment = ident + " NOTE";
    w.Position = geodesy::LatLon{lon, lat, geodesy::kWGS84};
    return w;
  }
};

constexpr int kGarmin = static_cast<int>(gps::Brand::Garmin);
constexpr int kNmea = static_cast<int>(gps::Brand::NmeaOnly);

TEST(GpsOperations, IndexesOutsideTheBrandsAndTheNmeaOnlyBrand) {
  Rig rig;
  CoordinateList list = {"old line"}, one = {"40 -111; A; B; C; 0"};
  std::string text;
  // -1 and 5 lie outside the brand indexes, and every operation rejects them.
  for (int brand : {-1, 5}) {
    EXPECT_EQ(rig.ops.GPSTestLink(brand, text), gps::kUnknownDevice) << brand;
    EXPECT_EQ(rig.ops.GPSGetWaypoints(brand, list), gps::kUnknownDevice);
    EXPECT_EQ(rig.ops.GPSSendRoute(brand, 1, "R", one), gps::kUnknownDevice);
    EXPECT_EQ(rig.ops.GPSEraseAllWaypoints(brand), gps::kUnknownDevice);
  }
  EXPECT_EQ(rig.ops.GPSTestLink(kNmea, text), gps::kNotForNmea);
  EXPECT_EQ(text, "NMEA Only GPS Device");
  EXPECT_EQ(rig.ops.GPSGetTrack(kNmea, 1, list), gps::kNotForNmea);
  EXPECT_EQ(rig.status.back(), "Can not get track from NMEA only device!");
  // An empty list is refused as having no coordinates before the NMEA-only check applies.
  EXPECT_EQ(rig.ops.GPSSendWaypoints(kNmea, {}), gps::kNoCoordinates);
  EXPECT_EQ(rig.ops.GPSSendWaypoints(kNmea, one), gps::kNotForNmea);
  EXPECT_EQ(rig.status.back(), "Can not set waypoints to NMEA only device!");
  EXPECT_EQ(gps::BrandCaption(4), "Brunton MNS");
}

TEST(GpsOperations, GarminWaypointsComeAsResolvedLinesAndGoBack) {
  Rig rig;
  gps::GarminWaypoint alpha = Rig::Wpt("ALPHA", 40.5, -111.25);
  alpha.AltitudeMetres = 1500;
  alpha.Symbol = 20;  // 18 is the receivers' own default symbol
  // The two ALPHA waypoints get unique names. ZERO lies thousandths of a degree from 0, 0 and is
  // left out, so two lines come back and replace the stale one.
  rig.sim.Waypoints = {alpha, Rig::Wpt("ALPHA", -33.1, 151.6), Rig::Wpt("ZERO", 0.005, -0.003)};
  std::string text;
  ASSERT_EQ(rig.ops.GPSTestLink(kGarmin, text), gps::kNoError);
  EXPECT_EQ(text, "GARMIN ProductID 404  ProductVer 310  'Cartavo simulated receiver'");

  CoordinateList list = {"stale"};
  ASSERT_EQ(rig.ops.GPSGetWaypoints(kGarmin, list), gps::kNoError);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(gps::SplitLine(list[0]).Name, "ALPHA");
  EXPECT_EQ(gps::SplitLine(list[1]).Name, "ALPHA1");
  // 1500 m is written as 4921.3 ft. Icon=20 appears because 20 differs from the default.
  EXPECT_EQ(gps::SplitLine(list[0]).Note, "Elev=4921.3Ft Icon=20");
  EXPECT_NE(std::find(rig.status.begin(), rig.status.end(), "2 waypoints read from GARMIN GPS"), rig.status.end());

  rig.sim.Waypoints.clear();
  ASSERT_EQ(rig.ops.GPSSendWaypoints(kGarmin, list), gps::kNoError);
  ASSERT_EQ(rig.sim.Waypoints.size(), 2u);
  EXPECT_EQ(rig.sim.Waypoints[1].Ident, "ALPHA1");
  EXPECT_NEAR(static_cast<double>(rig.sim.Waypoints[0].Position.Y), 40.5, 1e-6);
  EXPECT_NEAR(static_cast<double>(rig.sim.Waypoints[0].Position.X), -111.25, 1e-6);
  // Feet with one decimal carry the altitude to within 0.1 ft, about 0.03 m, hence the 0.05
  // tolerance.
  EXPECT_NEAR(*rig.sim.Waypoints[0].AltitudeMetres, 1500, 0.05);
  EXPECT_EQ(rig.sim.Waypoints[0].Symbol, 20);

  rig.sim.Waypoints.clear();
  // A receiver with no waypoints yields kNoCoordinates.
  EXPECT_EQ(rig.ops.GPSGetWaypoints(kGarmin, list), gps::kNoCoordinates);
}

TEST(GpsOperations, GarminRouteBeyondTheLastAsksForTheLastOne) {
  Rig rig;
  for (int i = 1; i <= 3; ++i) {
    gps::GarminRoute r;
    r.Name = "TRIP" + std::to_string(i);
    r.Number = static_cast<uint8_t>(i);
    r.Points = {Rig::Wpt("R1", 40.1, -111.1), Rig::Wpt("R2", 40.2, -111.2), Rig::Wpt("R3", 40.3, -111.3)};
    rig.sim.Routes.push_back(r);
  }
  CoordinateList list;
  // Route 0 is a bad number. Asking for route 5 of 3 asks once whether to take route 3 instead.
  EXPECT_EQ(rig.ops.GPSGetRoute(kGarmin, 0, list), gps::kBadRouteNumber);
  ASSERT_EQ(rig.ops.GPSGetRoute(kGarmin, 5, list), gps::kNoError);
  ASSERT_EQ(rig.questions.size(), 1u);
  EXPECT_EQ(rig.questions[0],
            "Only 3 routes were available in the GPS. Would you like to get route 3 instead of route 5?");
  ASSERT_EQ(list.size(), 3u);
  // A description joins RT and the route number, the route name and the point's comment. The first
  // line has state 3 and the later ones 2.
  EXPECT_EQ(gps::SplitLine(list[0]).Description, "RT3 TRIP3 R1 NOTE");
  EXPECT_EQ(gps::SplitLine(list[0]).State, 3);
  EXPECT_EQ(gps::SplitLine(list[2]).State, 2);
  // Declining the offer leaves the list empty but is no error.
  rig.answer = false;
  EXPECT_EQ(rig.ops.GPSGetRoute(kGarmin, 4, list), gps::kNoError);
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(rig.ops.GPSGetRoute(kGarmin, 2, list), gps::kNoError);
  EXPECT_EQ(gps::SplitLine(list[0]).Description, "RT2 TRIP2 R1 NOTE");

  // A route goes back as the receiver's route with its name in capitals.
  rig.sim.Routes.clear();
  // The lines just read go out as route 4 with the name in capitals; an empty list sends no route.
  ASSERT_EQ(rig.ops.GPSSendRoute(kGarmin, 4, "Home run", list), gps::kNoError);
  ASSERT_EQ(rig.sim.Routes.size(), 1u);
  EXPECT_EQ(rig.sim.Routes[0].Name, "HOME RUN");
  EXPECT_EQ(rig.sim.Routes[0].Points.size(), 3u);
  EXPECT_EQ(rig.ops.GPSSendRoute(kGarmin, 4, "Empty", {}), gps::kNoError);
  EXPECT_EQ(rig.sim.Routes.size(), 1u);
}

TEST(GpsOperations, GarminTrackLogBecomesSegments) {
  Rig rig;
  for (int i = 0; i < 5; ++i) {
    gps::GarminTrackPoint t;
    t.Position = geodesy::LatLon{-111.0 - i * 0.01, 40.0 + i * 0.01, geodesy::kWGS84};
    t.Time = 1588334400 + i * 60;
    t.AltitudeMetres = 1400 + i;
    // NewTrack starts a segment at points 0 and 3. A segment start carries SEG_ with the segment's
    // count and state 3; the other points have no description and state 2.
    t.NewTrack = i == 0 || i == 3;
    rig.sim.Track.push_back(t);
  }
  CoordinateList list;
  ASSERT_EQ(rig.ops.GPSGetTrack(kGarmin, 1, list), gps::kNoError);
  ASSERT_EQ(list.size(), 5u);
  const std::vector<std::pair<std::string, int>> expected = {{"SEG_1", 3}, {"", 2}, {"", 2}, {"SEG_2", 3}, {"", 2}};
  for (size_t i = 0; i < list.size(); ++i) {
    const gps::LineFields f = gps::SplitLine(list[i]);
    EXPECT_EQ(f.Name, "TK" + std::to_string(i + 1));
    EXPECT_EQ(f.Description, expected[i].first);
    EXPECT_EQ(f.State, expected[i].second);
  }
  EXPECT_NE(gps::SplitLine(list[0]).Note.find("Date=20200501_"), std::string::npos) << list[0];
  // 1400 m of altitude is written as 4593.2 ft.
  EXPECT_NE(gps::SplitLine(list[0]).Note.find("Elev=4593.2Ft"), std::string::npos) << list[0];
}

}  // namespace
