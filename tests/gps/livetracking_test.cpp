// NMEA sentences matched against the sentence map, the receiver's datum, the lamps and
// timers, and what reaches the viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "gps/gpsdriver.h"
#include "gps/livetracking.h"
#include "gps/nmea.h"
#include "gps/nmeasentencemap.h"
#include "tests/support/tempdir.h"

namespace {

using gps::LiveTracker;
using gps::NmeaSentenceMap;
using Ms = std::chrono::milliseconds;

// ---- checksum, build and check ----

TEST(NmeaSentence, BuildsWithTheXorOfTheBodyAndChecksBothWays) {
  // A sentence as receivers send it, with its checksum as printed in receiver manuals.
  const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
  EXPECT_TRUE(gps::CheckNmeaSentence(gga));
  EXPECT_EQ(gps::BuildNmeaSentence(gga.substr(1, gga.size() - 4)), gga + "\r\n");
  EXPECT_EQ(gps::BuildNmeaSentence("PMGNCMD,HANDON"), "$PMGNCMD,HANDON*70\r\n");
  struct Case {
    const char* name;
    std::string sentence;
    bool good;
  } cases[] = {
      {"preamble before the dollar is ignored", "\x01junk" + gga, true},
      {"lower-case hexadecimal digits", "$GPGLL,1*4d", true},
      {"with the line end", "$PMGNCMD,HANDON*70\r\n", true},
      {"one body character changed", "$PMGNCMD,HANDOM*70", false},
      {"checksum not hexadecimal", "$PMGNCMD,HANDON*7G", false},
      {"one checksum digit", "$PMGNCMD,HANDON*7", false},
      {"no star", "$PMGNCMD,HANDON", false},
      {"no dollar", "PMGNCMD,HANDON*70", false},
  };
  for (const Case& c : cases) EXPECT_EQ(gps::CheckNmeaSentence(c.sentence), c.good) << c.name;
  EXPECT_TRUE(gps::CheckNmeaSentence("$A*41"));
}

// SplitNmeaSentence returns three things: the text before the dollar as Preamble, a Fields vector,
// and Count. The cases show the checksum and line end being stripped, " M " trimmed to "M", quoted
// commas kept inside one field, and text with no dollar going entirely to Preamble with no fields.
TEST(NmeaSentence, SplitsIntoTrimmedFieldsUpToTheCapacity) {
  struct Case {
    const char* name;
    std::string sentence;
    size_t capacity;
    std::string preamble;
    std::vector<std::string> fields;  // the filled ones
  } cases[] = {
      {"waypoint with checksum and line end",
       "$PMGNWPL,4807.038,N,01131.000,E,545, M ,HOME,,a*5B\r\n",
       12,
       "",
       {"$PMGNWPL", "4807.038", "N", "01131.000", "E", "545", "M", "HOME", "", "a"}},
      {"preamble", "\x02xx$GPWPL,1,N,2,W,CAMP*00", 8, "\x02xx", {"$GPWPL", "1", "N", "2", "W", "CAMP"}},
      {"quoted field keeps its commas", "$PX,\"A, B\",C*00", 5, "", {"$PX", "\"A, B\"", "C"}},
      {"unterminated quote runs to the end", "$PX,\"A, B*00", 5, "", {"$PX", "\"A, B"}},
      {"capacity cuts", "$PX,1,2,3,4", 3, "", {"$PX", "1", "2"}},
      {"empty trailing field", "$PX,1,", 5, "", {"$PX", "1", ""}},
      {"too short", "$*00", 5, "", {}},
      {"no dollar", "PX,1,2", 5, "PX,1,2", {}},
  };
  for (const Case& c : cases) {
    const gps::NmeaFields got = gps::SplitNmeaSentence(c.sentence, c.capacity);
    EXPECT_EQ(got.Preamble, c.preamble) << c.name;
    // Fields always has exactly capacity slots, however many were filled. ASSERT stops here,
    // because comparing vectors of different sizes below would only report noise.
    ASSERT_EQ(got.Fields.size(), c.capacity) << c.name;
    // Count is the number of filled fields. For example, "capacity cuts" gives 3 from a five-field
    // sentence, and "$PX,1," gives 3 because the empty trailing field counts.
    EXPECT_EQ(got.Count, c.fields.size()) << c.name;
    // Slots that were not filled are expected to be empty strings, so the wanted list is padded to
    // capacity before comparing.
    std::vector<std::string> want = c.fields;
    want.resize(c.capacity);
    EXPECT_EQ(got.Fields, want) << c.name;
  }
}

// Degrees are the digits before the last two integer digits, and the minutes are the rest, divided
// by 60. So "4807.038" gives 48 + 7.038/60. With no degree digits the result is 0 and the minutes
// are not counted, as "07.5" and "N" show. A non-digit gives no value.
TEST(NmeaSentence, ReadsDegreesAndMinutesRunTogether) {
  struct Case {
    const char* text;
    std::optional<long double> degrees;
  } cases[] = {
      {"4807.038", 48 + 7.038L / 60},
      {"01131.000", 11 + 31.0L / 60},
      {"12000.6", 120 + 0.6L / 60},
      {"3600", 36.0L},
      {"07.5", 0.0L},  // no degree digits
      {"", 0.0L},
      {"48A7.038", std::nullopt},
      {"N", 0.0L},  // shorter than the minutes: no degrees
      {"4807.0X8", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = gps::NmeaDegrees(c.text);
    // ASSERT on presence first, so that *got and *c.degrees are dereferenced only when both exist.
    ASSERT_EQ(got.has_value(), c.degrees.has_value()) << c.text;
    if (got) {
      // The long double results are compared as doubles, to within 1e-12 degree.
      EXPECT_NEAR(static_cast<double>(*got), static_cast<double>(*c.degrees), 1e-12) << c.text;
    }
  }
}

// ---- the sentence map and its file ----

std::string Slurp(const std::filesystem::path& file) {
  // The file is read in binary, so CR LF line ends are compared byte for byte, not translated.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file mixes CR LF and LF ends and holds a blank line. The seventh field carries the check
// state, with spaces around it, as in "  0 ".
TEST(SentenceMap, ReadsTheCheckStateFromTheSeventhFieldAndKeepsLinesAsTheyStand) {
  testsupport::TempDir dir;
  const auto file = dir.path() / NmeaSentenceMap::kFileName;
  {
    std::ofstream out(file, std::ios::binary);
    out << "$GPGGA, 2, 3, 4, 5, 6, 1\r\n$GPRMC,3,4,5,6,2,  0 \r\n\r\n$GPGLL, 1, 2, 3, 4, 6,1\n";
  }
  NmeaSentenceMap map;
  std::string error;
  ASSERT_TRUE(map.Load(file, error)) << error;
  // The blank line between RMC and GLL produces no entry, so the indices 0 to 2 below are GGA, RMC
  // and GLL.
  ASSERT_EQ(map.Entries().size(), 3u) << "the blank line is no entry";
  EXPECT_TRUE(map.Entries()[0].Checked);
  EXPECT_FALSE(map.Entries()[1].Checked);
  EXPECT_TRUE(map.Entries()[2].Checked);
  // Line keeps the spacing it was read with, including the trailing space; only the line end is
  // removed.
  EXPECT_EQ(map.Entries()[1].Line, "$GPRMC,3,4,5,6,2,  0 ");
  // Unchanged lines are written back as they were read.
  ASSERT_TRUE(map.Save(file, error)) << error;
  // Save writes every entry with CR LF, even the GLL line that was read with LF alone, and drops
  // the blank line.
  EXPECT_EQ(Slurp(file), "$GPGGA, 2, 3, 4, 5, 6, 1\r\n$GPRMC,3,4,5,6,2,  0 \r\n$GPGLL, 1, 2, 3, 4, 6,1\r\n");
  // Unchecking one line writes every line again from its trimmed fields.
  map.SetChecked(0, false);
  // Once one state changes, each line is rebuilt as trimmed fields joined by ", ". That is why the
  // untouched RMC line loses its odd spacing too.
  EXPECT_EQ(map.Entries()[0].Line, "$GPGGA, 2, 3, 4, 5, 6, 0");
  EXPECT_EQ(map.Entries()[1].Line, "$GPRMC, 3, 4, 5, 6, 2, 0");
  EXPECT_EQ(map.Entries()[2].Line, "$GPGLL, 1, 2, 3, 4, 6, 1");
  EXPECT_FALSE(map.Entries()[0].Checked);
}

TEST(SentenceMap, AMissingFileLeavesTheBuiltInEntriesWhichSurviveASaveAndLoad) {
  testsupport::TempDir dir;
  NmeaSentenceMap map = NmeaSentenceMap::BuiltIn();
  std::string error;
  // The path lies in a directory that does not exist, so Load fails and reports an error. The
  // entries already in the map are kept.
  EXPECT_FALSE(map.Load(dir.path() / "missing" / NmeaSentenceMap::kFileName, error));
  EXPECT_NE(error, "");
  ASSERT_EQ(map.Entries().size(), 4u);
  // Built-in lines have only the six field numbers, and their check state is held apart from the
  // text. GPRMB is the only unchecked one.
  const std::vector<std::pair<std::string, bool>> builtIn{{"$GPGGA, 2, 3, 4, 5, 6", true},
                                                          {"$GPGLL, 1, 2, 3, 4, 6", true},
                                                          {"$GPRMB, 6, 7, 8, 9, 1", false},
                                                          {"$GPRMC, 3, 4, 5, 6, 2", true}};
  for (size_t i = 0; i < builtIn.size(); ++i) {
    EXPECT_EQ(map.Entries()[i].Line, builtIn[i].first);
    EXPECT_EQ(map.Entries()[i].Checked, builtIn[i].second);
  }
  // The built-in lines have no seventh field; saved, they get their check state.
  const auto file = dir.path() / NmeaSentenceMap::kFileName;
  ASSERT_TRUE(map.Save(file, error)) << error;
  // Save appends ", 1" or ", 0" to each line from its check state. This is how the seventh field
  // comes into being.
  EXPECT_EQ(Slurp(file),
            "$GPGGA, 2, 3, 4, 5, 6, 1\r\n$GPGLL, 1, 2, 3, 4, 6, 1\r\n$GPRMB, 6, 7, 8, 9, 1, 0\r\n"
            "$GPRMC, 3, 4, 5, 6, 2, 1\r\n");
  NmeaSentenceMap again;
  ASSERT_TRUE(again.Load(file, error)) << error;
  // Reloading the saved file restores each check state, so the state survives the save and load.
  for (size_t i = 0; i < builtIn.size(); ++i) EXPECT_EQ(again.Entries()[i].Checked, builtIn[i].second);
}

TEST(SentenceMap, ReadsAnEntrysFieldNumbersOrNothing) {
  // The identifier is trimmed and upper-cased. Field numbers are read in order, so Latitude is 2
  // and Status is the sixth value, 6. Highest gives the largest field number.
  const auto gga = gps::ReadSentenceFields(" $gpgga , 2, 3, 4, 5, 6, 1");
  ASSERT_TRUE(gga);
  EXPECT_EQ(gga->Identifier, "$GPGGA");
  EXPECT_EQ(gga->Latitude, 2u);
  EXPECT_EQ(gga->Status, 6u);
  EXPECT_EQ(gga->Highest(), 6u);
  // Each of these fails: a field that is not a number, only five values, a negative number, and an
  // empty line.
  for (const char* bad : {"$GPGGA, 2, 3, x, 5, 6", "$GPGGA, 2, 3, 4, 5", "$GPGGA, 2, 3, -4, 5, 6", ""})
    EXPECT_FALSE(gps::ReadSentenceFields(bad)) << bad;
}

// ---- matching ----

struct Post {
  // Each name matches one of the three sink methods that records it.
  std::string what;  // "marker", "remove", "center"
  geodesy::LatLon at;
  // Only markers carry a state: the tests expect 2 with a fix and 1 without.
  int state = 0;
};

// Records every sink call in order, so tests can check both the count and the sequence of map
// updates.
class RecordingSink : public gps::PositionSink {
 public:
  void PlaceMarker(const geodesy::LatLon& p, int state) override { posts.push_back({"marker", p, state}); }
  void RemoveMarker() override { posts.push_back({"remove", {}, 0}); }
  void CenterMap(const geodesy::LatLon& p) override { posts.push_back({"center", p, 0}); }
  std::vector<Post> posts;
};

// The tracker reads time only through the lambda. Tests move the clock by changing now, and the
// lambda reads it at each call.
class Tracking : public testing::Test {
 protected:
  // now is set in the constructor body, after the tracker has been built, so the first sentence in
  // every test arrives at 100000 ms.
  Tracking() : tracker(map, sink, [this] { return now; }) { now = Ms(100000); }
  NmeaSentenceMap map = NmeaSentenceMap::BuiltIn();
  RecordingSink sink;
  Ms now{0};
  // tracker must stay declared after map, sink and now. Members are initialised in declaration
  // order, and the tracker is built from them.
  LiveTracker tracker;
  // A sentence as the link hands it on: with its checksum, without the line end.
  static std::string Sentence(const std::string& body) {
    // BuildNmeaSentence appends CR LF; the last two characters are cut off.
    std::string s = gps::BuildNmeaSentence(body);
    return s.substr(0, s.size() - 2);
  }
};

// The tracker reports positions in NAD27, so expected values are WGS84 coordinates converted the
// same way.
geodesy::LatLon Nad27FromWgs84(long double lat, long double lon) {
  return geodesy::ConvertDatum(geodesy::MakeLatLon(lat, lon, geodesy::kWGS84), geodesy::kNAD27);
}

// Both axes must agree to 1e-9 degree, and the result must be labelled NAD27.
void ExpectAt(const geodesy::LatLon& got, const geodesy::LatLon& want) {
  EXPECT_NEAR(static_cast<double>(got.Y), static_cast<double>(want.Y), 1e-9);
  EXPECT_NEAR(static_cast<double>(got.X), static_cast<double>(want.X), 1e-9);
  EXPECT_EQ(got.Datum, geodesy::kNAD27);
}

TEST_F(Tracking, TheDefaultMapReadsEachReceiverSentenceInNad27) {
  struct Case {
    const char* name;
    std::string body;
    long double lat, lon;
    bool fix;
  } cases[] = {
      {"GGA with quality 1", "GPGGA,123519,3553.5000,N,08410.2000,W,1,08,0.9,545.4,M,46.9,M,,", 35 + 53.5L / 60,
       -(84 + 10.2L / 60), true},
      {"GGA with quality 0", "GPGGA,123519,3553.5000,N,08410.2000,W,0,00,,,M,,M,,", 35 + 53.5L / 60, -(84 + 10.2L / 60),
       false},
      {"GLL valid, southern and eastern", "GPGLL,3350.1200,S,15112.6000,E,225444,A", -(33 + 50.12L / 60),
       151 + 12.6L / 60, true},
      {"GLL void", "GPGLL,3350.1200,S,15112.6000,E,225444,V", -(33 + 50.12L / 60), 151 + 12.6L / 60, false},
      {"RMC active", "GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E", 49 + 16.45L / 60,
       -(123 + 11.12L / 60), true},
      {"lower-case hemisphere", "GPRMC,225446,A,4916.45,n,12311.12,w,000.5,054.7,191194,020.3,E", 49 + 16.45L / 60,
       -(123 + 11.12L / 60), true},
  };
  for (const Case& c : cases) {
    sink.posts.clear();
    // Each case comes 20 s after the last, so the 15-second limit on marker moves never swallows a
    // post.
    now += Ms(20000);
    tracker.Match(Sentence(c.body));
    SCOPED_TRACE(c.name);
    ASSERT_EQ(sink.posts.size(), 1u);
    EXPECT_EQ(sink.posts[0].what, "marker");
    // A fix comes from GGA quality 1 or status A; quality 0 and status V still place a marker, in
    // state 1.
    EXPECT_EQ(sink.posts[0].state, c.fix ? 2 : 1);
    ExpectAt(sink.posts[0].at, Nad27FromWgs84(c.lat, c.lon));
    ExpectAt(tracker.Position(), Nad27FromWgs84(c.lat, c.lon));
    EXPECT_EQ(tracker.Fix(), c.fix);
    const std::string tail = c.fix ? "  GPS Fix" : "  GPS Not Fix!";
    // The text is the coordinate pair followed by two spaces and the fix phrase.
    EXPECT_EQ(tracker.PositionText(), gps::PositionPairText(tracker.Position()) + tail);
    EXPECT_EQ(tracker.SentenceText(), Sentence(c.body));
  }
  // The shift to NAD27 is real: some 8 metres east-west in Tennessee.
  const geodesy::LatLon tn = Nad27FromWgs84(35.9, -84.2);
  // At 35.9 degrees latitude, a degree of longitude spans about 90 km, so 5e-5 degree is about 4.5
  // m. The check therefore shows a real shift, not rounding.
  EXPECT_GT(std::fabs(static_cast<double>(tn.X) + 84.2), 5e-5);
}

TEST_F(Tracking, CentresOnlyWithAFixAndRemovesTheMarkerWhenItIsNotShown) {
  tracker.Settings.AutoCenter = true;
  // With no fix, AutoCenter posts nothing to centre on; only the marker appears.
  tracker.Match(Sentence("GPGGA,123519,3553.5000,N,08410.2000,W,0,00,,,M,,M,,"));
  ASSERT_EQ(sink.posts.size(), 1u);
  EXPECT_EQ(sink.posts[0].what, "marker");
  // 16 s later passes the 15-second limit, so this sentence is passed on.
  now += Ms(16000);
  tracker.Match(Sentence("GPGGA,123519,3553.5000,N,08410.2000,W,1,08,0.9,545.4,M,46.9,M,,"));
  ASSERT_EQ(sink.posts.size(), 3u);
  // With a fix, the map is centred before the marker is placed.
  EXPECT_EQ(sink.posts[1].what, "center");
  ExpectAt(sink.posts[1].at, tracker.Position());
  EXPECT_EQ(sink.posts[2].what, "marker");
  tracker.Settings.DisplayPosition = false;
  now += Ms(16000);
  tracker.Match(Sentence("GPGGA,123519,3553.5000,N,08410.2000,W,1,08,0.9,545.4,M,46.9,M,,"));
  // This update adds two posts, and the last is a removal: with DisplayPosition off, the marker is
  // taken away instead of moved.
  ASSERT_EQ(sink.posts.size(), 5u);
  EXPECT_EQ(sink.posts[4].what, "remove");
}

TEST_F(Tracking, MovesTheMarkerAtMostOnceIn15Seconds) {
  const std::string a = Sentence("GPGLL,3553.5000,N,08410.2000,W,225444,A");
  const std::string b = Sentence("GPGLL,3554.5000,N,08411.2000,W,225449,A");
  tracker.Match(a);
  now += Ms(5000);
  tracker.Match(b);
  // Five seconds after the first marker, the second sentence posts nothing.
  ASSERT_EQ(sink.posts.size(), 1u);
  // The position itself follows every sentence.
  ExpectAt(tracker.Position(), Nad27FromWgs84(35 + 54.5L / 60, -(84 + 11.2L / 60)));
  now += Ms(10000);  // 15 s after the first: not yet more than 15
  tracker.Match(a);
  EXPECT_EQ(sink.posts.size(), 1u);
  // Now 15001 ms have passed, so the limit is strictly more than 15 s.
  now += Ms(1);
  tracker.Match(b);
  ASSERT_EQ(sink.posts.size(), 2u);
  // The marker goes to the latest sentence's position, b, not the earlier a.
  ExpectAt(sink.posts[1].at, Nad27FromWgs84(35 + 54.5L / 60, -(84 + 11.2L / 60)));
}

TEST_F(Tracking, TheDatumSentenceSetsTheReceiverDatumForTheNextPositions) {
  struct Case {
    const char* name;
    const char* datum;
    gps::ReceiverDatum want;
  } cases[] = {
      {"NAD27 Alaska in any case", "nad27 Alaska", gps::ReceiverDatum::Nad27Alaska},
      {"NAD27 CONUS", "NAD27 CONUS", gps::ReceiverDatum::Nad27Conus},
      {"an unknown name leaves it", "TOKYO", gps::ReceiverDatum::Nad27Conus},
      {"NAD83", " NAD83 ", gps::ReceiverDatum::Nad83},
      {"WGS 72", "WGS 72", gps::ReceiverDatum::Wgs72},
      {"WGS 84", "WGS 84", gps::ReceiverDatum::Wgs84},
  };
  // The cases run in sequence on one tracker, so "TOKYO" keeps the NAD27 CONUS value set by the
  // case before it. Reordering them changes what is expected.
  for (const Case& c : cases) {
    tracker.Match(Sentence(std::string("PGRMM,") + c.datum));
    EXPECT_EQ(tracker.Settings.Datum, c.want) << c.name;
  }
  // A point in Alaska. The same GLL is read under each datum that positionIn sets first.
  const long double lat = 61.2, lon = -149.9;
  const std::string gll = Sentence("GPGLL,6112.0000,N,14954.0000,W,225444,A");
  auto positionIn = [&](const char* datum) {
    tracker.Match(Sentence(std::string("PGRMM,") + datum));
    tracker.Match(gll);
    return tracker.Position();
  };
  // The receiver's NAD27 is ours: no shift.
  ExpectAt(positionIn("NAD27 CONUS"), geodesy::MakeLatLon(lat, lon));
  // Alaska parameters on the way in, CONUS (our setting) on the way back.
  ExpectAt(positionIn("NAD27 Alaska"),
           geodesy::WGS84toDatum(geodesy::DatumToWGS84(geodesy::MakeLatLon(lat, lon), geodesy::Nad27Region::Alaska),
                                 geodesy::kNAD27));
  // With the conversion region also Alaska, the Alaska receiver datum matches ours and gives no
  // shift. A WGS 72 position then goes through the Alaska parameters as well.
  tracker.Settings.Conversion = geodesy::Nad27Region::Alaska;
  ExpectAt(positionIn("NAD27 Alaska"), geodesy::MakeLatLon(lat, lon));
  ExpectAt(positionIn("WGS 72"), geodesy::ConvertDatum(geodesy::MakeLatLon(lat, lon, geodesy::kWGS72), geodesy::kNAD27,
                                                       geodesy::Nad27Region::Alaska));
}

TEST_F(Tracking, RejectsSentencesItCannotUse) {
  // The fixture's map member is replaced. The test relies on the tracker, built from that member,
  // seeing the new entries.
  map = NmeaSentenceMap();
  map.Add("$GPGSA, 2, 3, 4, 5, 20, 1", true);
  map.Add("$GPGLL, 1, 2, 3, 4, 6, 1", true);
  map.Add("$GPRMC, 3, 4, x, 6, 2, 1", true);  // not an entry: matches nothing
  // 15 fields, a status at 20.
  tracker.Match(Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,2.5"));
  // The GSA entry wants field 20, which the sentence lacks, so it is rejected with this status and
  // nothing is posted.
  EXPECT_EQ(tracker.StatusText(), "NMEA sentence has too few tokens for matched item.");
  EXPECT_TRUE(sink.posts.empty());
  EXPECT_FALSE(tracker.HasPosition());
  // The RMC entry has an unreadable field number, so it is no entry and RMC sentences match
  // nothing.
  tracker.Match(Sentence("GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E"));
  EXPECT_TRUE(sink.posts.empty());
  // A coordinate that is no number, or no place on earth, removes the marker.
  tracker.Match(Sentence("GPGLL,35A3.5000,N,08410.2000,W,225444,A"));
  EXPECT_EQ(tracker.PositionText(), "Unable to parse Lat/Lon");
  // 91 degrees of latitude is no place on earth.
  tracker.Match(Sentence("GPGLL,9153.5000,N,08410.2000,W,225444,A"));
  EXPECT_EQ(tracker.PositionText(), "Unable to parse Lat/Lon");
  tracker.Match(Sentence("GPGLL,3553.5000,N,1e9,W,225444,A"));
  EXPECT_EQ(tracker.PositionText(), "Unable to parse Lat/Lon");
  EXPECT_FALSE(tracker.HasPosition());
  // Three bad coordinates give three posts, and the first is a removal, although no marker was
  // ever placed.
  ASSERT_EQ(sink.posts.size(), 3u);
  EXPECT_EQ(sink.posts[0].what, "remove");
  sink.posts.clear();
  // With checksums required a damaged sentence goes no further than the lamp.
  tracker.Settings.RequireChecksum = true;
  std::string damaged = Sentence("GPGLL,3553.5000,N,08410.2000,W,225444,A");
  // Index 10 is a digit of the latitude inside the body, so the stored checksum no longer fits.
  damaged[10] = '4';
  // 20 s pass, so any rejection here comes from the checksum, not from the 15-second limit.
  now += Ms(20000);
  tracker.Match(damaged);
  EXPECT_EQ(tracker.PositionText(), "Bad checksum on NMEA packet");
  EXPECT_TRUE(sink.posts.empty());
  // The sentence lamp lights on receipt, before the checksum is tested.
  EXPECT_EQ(tracker.SentenceLamp(), gps::Lamp::Green);
  tracker.Match(Sentence("GPGLL,3553.5000,N,08410.2000,W,225444,A"));
  EXPECT_EQ(sink.posts.size(), 1u);
  // Without checksums required, a sentence without one is matched too.
  tracker.Settings.RequireChecksum = false;
  now += Ms(20000);
  // This sentence has no star and no checksum at all.
  tracker.Match("$GPGLL,3553.5000,N,08410.2000,W,225444,A");
  EXPECT_EQ(sink.posts.size(), 2u);
}

TEST_F(Tracking, TheBuiltInMapTakesNoDestinationForThePosition) {
  // GPRMB is unchecked in the built-in map, so its destination coordinates never become the
  // position.
  tracker.Match(Sentence("GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V"));
  EXPECT_TRUE(sink.posts.empty());
  EXPECT_FALSE(tracker.HasPosition());
}

TEST_F(Tracking, ThePreambleIsShownApartAndTheLampsFadeOnTime) {
  EXPECT_EQ(tracker.SentenceLamp(), gps::Lamp::Red);
  EXPECT_EQ(tracker.PositionLamp(), gps::Lamp::Red);
  // No timer is due before the first sentence.
  EXPECT_FALSE(tracker.NextDue());
  tracker.Match("xx" + Sentence("GPGLL,3553.5000,N,08410.2000,W,225444,A"));
  EXPECT_EQ(tracker.PreambleText(), "xx");
  EXPECT_EQ(tracker.SentenceText(), Sentence("GPGLL,3553.5000,N,08410.2000,W,225444,A"));
  EXPECT_EQ(tracker.SentenceLamp(), gps::Lamp::Green);
  EXPECT_EQ(tracker.PositionLamp(), gps::Lamp::Green);
  const Ms start = now;
  // The first change is due 5 s on, when the sentence lamp goes out.
  EXPECT_EQ(tracker.NextDue(), start + Ms(5000));
  struct Step {
    int at;  // ms after the sentence
    gps::Lamp sentence, position;
    bool fix;
  } steps[] = {
      {4999, gps::Lamp::Green, gps::Lamp::Green, true}, {5000, gps::Lamp::Red, gps::Lamp::Green, true},
      {10000, gps::Lamp::Red, gps::Lamp::Yellow, true}, {24999, gps::Lamp::Red, gps::Lamp::Yellow, true},
      {25000, gps::Lamp::Red, gps::Lamp::Red, false},   {60000, gps::Lamp::Red, gps::Lamp::Red, false},
  };
  // The sentence lamp turns red at exactly 5000 ms. The position lamp is yellow by 10000 ms and
  // red at 25000 ms, when the fix is also lost.
  for (const Step& s : steps) {
    now = start + Ms(s.at);
    tracker.Tick();
    EXPECT_EQ(tracker.SentenceLamp(), s.sentence) << s.at;
    EXPECT_EQ(tracker.PositionLamp(), s.position) << s.at;
    EXPECT_EQ(tracker.Fix(), s.fix) << s.at;
  }
  // Once both lamps are red, no further timer is due.
  EXPECT_FALSE(tracker.NextDue());
  // A sentence without a position lights only its own lamp.
  tracker.Match(Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
  EXPECT_EQ(tracker.SentenceLamp(), gps::Lamp::Green);
  EXPECT_EQ(tracker.PositionLamp(), gps::Lamp::Red);
}

TEST_F(Tracking, ThePolledPositionIsPassedOnAtOnce) {
  tracker.Settings.AutoCenter = true;
  const geodesy::LatLon wgs = geodesy::MakeLatLon(35.9, -84.2, geodesy::kWGS84);
  // Two polled positions in a row each post a centre and a marker, with no waiting between them.
  for (int i = 0; i < 2; ++i) tracker.TakePolledPosition(wgs, true);
  ASSERT_EQ(sink.posts.size(), 4u) << "no 15-second gap for positions asked for";
  EXPECT_EQ(sink.posts[0].what, "center");
  EXPECT_EQ(sink.posts[1].what, "marker");
  EXPECT_EQ(sink.posts[1].state, 2);
  ExpectAt(sink.posts[1].at, Nad27FromWgs84(35.9, -84.2));
  // Polled text starts with "GARMIN" and ends with two spaces, without a fix phrase.
  EXPECT_EQ(tracker.PositionText(), "GARMIN " + gps::PositionPairText(tracker.Position()) + "  ");
  // With false, the position is not passed on and nothing is posted.
  tracker.TakePolledPosition(wgs, false);
  EXPECT_EQ(sink.posts.size(), 4u);
}

// The link hands every whole sentence to the tracker.
TEST(TrackingOnTheLink, SentencesFromThePortReachTheTracker) {
  auto port = std::make_unique<gps::MemoryPort>();
  // A raw pointer is kept before ownership moves into the driver, so the test can still feed bytes
  // to the port.
  gps::MemoryPort* p = port.get();
  gps::GpsDriver driver(std::move(port));
  std::string error;
  ASSERT_TRUE(driver.COMOpen(gps::PortSettings{"mem", 4800, 8, 0}, error));
  const NmeaSentenceMap map = NmeaSentenceMap::BuiltIn();
  RecordingSink sink;
  Ms now{0};
  LiveTracker tracker(map, sink, [&] { return now; });
  // The driver passes each whole sentence to this callback, which hands it to the tracker.
  driver.NmeaMatcher = [&](const std::string& s) { tracker.Match(s); };
  p->Feed(gps::BuildNmeaSentence("GPGLL,3553.5000,N,08410.2000,W,225444,A"));
  // Poll reads the fed bytes. The built sentence ends with CR LF, so it counts as whole, and it
  // yields exactly one marker.
  driver.Poll(0);
  ASSERT_EQ(sink.posts.size(), 1u);
  ExpectAt(sink.posts[0].at, Nad27FromWgs84(35 + 53.5L / 60, -(84 + 10.2L / 60)));
}

}  // namespace
