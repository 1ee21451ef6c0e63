/*
 * Checks the fixed-size place-name record and the helpers around it. Encoding puts each text at a
 * fixed offset, overlong texts are cut to their fields, and decoding gives the record back. Names
 * compare after blanks, hyphens and underscores are removed and letters are upper-cased. The file
 * writer sorts records stably and the reader skips a torn last record. Packed latitude/longitude
 * text parses back through the geodesy parser to within half a second of arc.
 */
#include "maplib/placenames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "geodesy/coordparse.h"
#include "tests/support/tempdir.h"

namespace {

using maplib::PlaceNameRecord;

// Each text is a length byte followed by its field. The capacities seen in the next test fit these
// offsets: 1 + 70 name bytes puts Type's length at 71, and 72 + 9 puts County's at 81.
TEST(PlaceNameRecord, FieldsSitAtTheirOffsetsAndRoundTrip) {
  PlaceNameRecord r{"Cross Mountain", "summit", "Campbell", "361847N0841932W", "3534", "Ivydell", {7, 8, 9}};
  uint8_t buf[maplib::kPlaceNameRecordSize];
  maplib::EncodePlaceName(r, buf);
  EXPECT_EQ(buf[0], 14);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 1), 14), "Cross Mountain");
  EXPECT_EQ(buf[71], 6);
  EXPECT_EQ(buf[81], 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 108), 15), "361847N0841932W");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 124), 4), "3534");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 131), 7), "Ivydell");
  // The three trailing numbers take one byte each, at 168 to 170.
  EXPECT_EQ(buf[168], 7);
  EXPECT_EQ(buf[170], 9);
  // The whole record must come back unchanged, since every text fits its field.
  EXPECT_EQ(maplib::DecodePlaceName(buf), r);
}

TEST(PlaceNameRecord, OverlongTextsAreCutToTheirFields) {
  PlaceNameRecord r;
  r.Name = std::string(80, 'N');
  r.Type = "populated place";
  r.County = std::string(30, 'C');
  r.Elevation = "1234567";
  r.TopoMap = std::string(40, 'T');
  uint8_t buf[maplib::kPlaceNameRecordSize];
  maplib::EncodePlaceName(r, buf);
  const PlaceNameRecord back = maplib::DecodePlaceName(buf);
  // The texts are cut to their capacities: name 70, type 9, county 25, elevation 6, topo map 37.
  EXPECT_EQ(back.Name, std::string(70, 'N'));
  EXPECT_EQ(back.Type, "populated");
  EXPECT_EQ(back.County, std::string(25, 'C'));
  EXPECT_EQ(back.Elevation, "123456");
  EXPECT_EQ(back.TopoMap, std::string(37, 'T'));
}

TEST(PlaceNameOrder, NormalisationAndComparison) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"Big Bald", "BIGBALD", 0},        // blanks and case do not count
      {"Low-Gap", "low_gap", 0},         // nor hyphens and underscores
      {"St. Paul", "St Paul", -1},       // dots stay: '.' sorts before 'P'
      {"O'Brien Spring", "OBrien", -1},  // apostrophes stay
      {"Ash", "Ash Creek", -1},          // a prefix sorts first
      {"Zion", "alpine", 1},
      {"\xC9"
       "cole",
       "Zed", 1},  // bytes compare unsigned: 0xC9 after 'Z'
  };
  for (const Case& c : cases) {
    const int got = maplib::ComparePlaceNames(c.a, c.b);
    // The comparison may return any magnitude, so only its sign is checked.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
  // " Mc-Kee_Hollow x" loses its blanks, hyphen and underscore, and is upper-cased, giving
  // "MCKEEHOLLOWX".
  EXPECT_EQ(maplib::NormalisedPlaceName(" Mc-Kee_Hollow x"), "MCKEEHOLLOWX");
}

// "big bald", "Big Bald" and "Big-Bald" normalise alike. A stable sort keeps them in input order:
// summit, summit2, summit3.
TEST(PlaceNameFile, WriterSortsStablyAndReaderReadsWholeRecords) {
  testsupport::TempDir dir;
  const auto named = [](const char* name, const char* type) {
    PlaceNameRecord r;
    r.Name = name;
    r.Type = type;
    return r;
  };
  std::vector<PlaceNameRecord> in = {named("Zebra Lake", "lake"), named("big bald", "summit"),
                                     named("Apple Gap", "gap"), named("Big Bald", "summit2"),
                                     named("Big-Bald", "summit3")};
  std::string error;
  ASSERT_TRUE(maplib::WritePlaceNameFile(dir / "UTNAMES.PNF", in, error)) << error;
  // The file is exactly five records, with no header.
  EXPECT_EQ(std::filesystem::file_size(dir / "UTNAMES.PNF"), 5 * maplib::kPlaceNameRecordSize);

  // A torn last record is not read.
  std::ofstream(dir / "UTNAMES.PNF", std::ios::app | std::ios::binary) << "torn";
  std::vector<PlaceNameRecord> out;
  ASSERT_TRUE(maplib::ReadPlaceNameFile(dir / "UTNAMES.PNF", out));
  ASSERT_EQ(out.size(), 5u);
  const char* types[] = {"gap", "summit", "summit2", "summit3", "lake"};
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].Type, types[i]) << i;
  // A missing file makes the reader return false.
  EXPECT_FALSE(maplib::ReadPlaceNameFile(dir / "missing.PNF", out));
}

// For 36.4999999 N, the seconds come to 59.99964 and round up, carrying to 36°30'00". Longitude
// -83.9999999 carries the same way to 84°00'00" W.
TEST(PlaceNameLatLon, PackedTextReadsBackThroughTheParser) {
  struct Case {
    long double lat, lon;
    const char* text;
  };
  const Case cases[] = {
      {40.7666666667L, -111.8883333333L, "404600N1115318W"},
      {36.0L, -84.0L, "360000N0840000W"},
      {36.4999999L, -83.9999999L, "363000N0840000W"},  // rounds to the whole second
      {64.8378L, -147.7164L, "645016N1474259W"},
      {-33.5L, 151.25L, "333000S1511500E"},
  };
  for (const Case& c : cases) {
    const std::string t = maplib::PackedLatLonText(c.lat, c.lon);
    EXPECT_EQ(t, c.text);
    geodesy::LatLon ll;
    ASSERT_TRUE(geodesy::ParsePackedDMS(t, ll)) << t;
    // Rounding to whole seconds moves each value by at most half a second of arc, plus a small
    // slack for float error.
    EXPECT_NEAR(static_cast<double>(ll.Y), static_cast<double>(c.lat), 0.5 / 3600 + 1e-9) << t;
    EXPECT_NEAR(static_cast<double>(ll.X), static_cast<double>(c.lon), 0.5 / 3600 + 1e-9) << t;
  }
}

}  // namespace
