// The converter as the viewer starts it, on dBase tables that GDAL wrote from text, and on
// the gazetteer's text files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/text1252.h"
#include "maplib/placenames.h"
#include "maplib/placenamesearch.h"
#include "maplib/startup.h"
#include "pnfbuild/gazetteer.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Names that sort otherwise raw than normalised, outside ASCII, over-long; positions
// south and east; empty elevations. Columns as the gazetteer names them.
struct Place {
  std::string name, cls, county;
  double lat, lon;
  std::string elevation, map;
};
const std::vector<Place> kPlaces = {
    {"Mc Cloud", "Populated Place", "Siskiyou", 41.2557, -122.1394, "3271", "McCloud"},
    {"McCloud", "Stream", "Siskiyou", 41.1, -122.2, "", "Lake McCloud"},
    {"Mc-Cloud", "Spring", "Shasta", 40.9, -122.0, "1200", "Dunsmuir"},
    {"_Spring", "Spring", "Inyo", 36.5, -117.1, "", "Furnace Creek"},
    {"Ca\xC3\xB1on City", "Populated Place", "Fremont", 38.4428, -105.2422, "5332", "Ca\xC3\xB1on City"},
    {"M\xC4\x81kena", "Cape", "Maui", 20.6306, -156.4411, "", "Makena"},  // a macron: no Windows-1252 letter
    {"Mount Lamlam", "Summit", "Guam", 13.3383, 144.6628, "1332", "Umatac"},
    {"Cape Horn Test", "Cape", "Nowhere", -55.98, -67.27, "", ""},
    {std::string(80, 'Z') + " Ridge", "Ridge", std::string(40, 'C'), 36.1, -84.1, "2000", std::string(50, 'M')},
};

// A table written by GDAL from a CSV of the places: `decimal` positions or packed D M S.
fs::path MakeTable(const fs::path& dir, const std::string& stem, bool decimal) {
  std::string csv = decimal ? "FEATURE_NAME,FEATURE_CLASS,COUNTY_NAME,PRIM_LAT_DEC,PRIM_LONG_DEC,ELEV_IN_FT,MAP_NAME\n"
                            : "FEATURE_NAME,FEATURE_CLASS,COUNTY_NAME,PRIM_LAT_DMS,PRIM_LONG_DMS,ELEV_IN_FT,MAP_NAME\n";
  for (const Place& p : kPlaces) {
    const std::string lat = decimal ? std::to_string(p.lat) : maplib::PackedLatLonText(p.lat, p.lon).substr(0, 7);
    const std::string lon = decimal ? std::to_string(p.lon) : maplib::PackedLatLonText(p.lat, p.lon).substr(7);
    csv += "\"" + p.name + "\",\"" + p.cls + "\",\"" + p.county + "\"," + lat + "," + lon + "," + p.elevation + ",\"" +
           p.map + "\"\n";
  }
  const fs::path src = dir / (stem + ".csv");
  Write(src, csv);
  const auto r = RunProgram({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=UTF-8", "-oo", "AUTODETECT_TYPE=NO",
                             (dir / (stem + ".dbf")).string(), src.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  fs::remove(src);
  return dir / (stem + ".dbf");
}

// Every place in the data set once, sorted for the viewer's search, each one found by
// the prefix search, each position within a second of the source.
void ExpectEveryPlace(const fs::path& pnf) {
  maplib::PlaceNameSet set;
  ASSERT_TRUE(set.Open(pnf));
  ASSERT_EQ(set.Count(), kPlaces.size());
  std::string previous;
  std::multiset<std::string> names;
  for (size_t i = 0; i < set.Count(); ++i) {
    const maplib::PlaceNameRecord r = set.Record(i);
    EXPECT_LE(maplib::ComparePlaceNames(previous, r.Name), 0) << r.Name;
    previous = r.Name;
    names.insert(r.Name);
    const size_t found = set.FindNearest(r.Name);
    EXPECT_TRUE(maplib::PlaceNameStartsWith(set.Record(found).Name, r.Name)) << r.Name;
  }
  for (const Place& p : kPlaces) {
    const std::string name = common::Cp1252FromUtf8(p.name).substr(0, maplib::kPlaceNameCapacity);
    ASSERT_EQ(names.count(name), 1u) << p.name;
    // Names equal once normalised ("Mc Cloud", "McCloud") stand together: the one asked for among them.
    size_t i = set.FindNearest(name);
    while (i < set.LastIndex() && set.Record(i).Name != name) ++i;
    const maplib::PlaceNameRecord r = set.Record(i);
    ASSERT_EQ(r.Name, name);
    long double lat = 0, lon = 0;
    ASSERT_TRUE(pnfbuild::ReadDegrees(r.LatLon.substr(0, 7), lat)) << r.LatLon;
    ASSERT_TRUE(pnfbuild::ReadDegrees(r.LatLon.substr(7), lon)) << r.LatLon;
    EXPECT_NEAR(static_cast<double>(lat), p.lat, 1.0 / 3600) << p.name;
    EXPECT_NEAR(static_cast<double>(lon), p.lon, 1.0 / 3600) << p.name;
    EXPECT_EQ(r.Elevation, p.elevation) << p.name;
  }
}

class PnfBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveProgram("ogr2ogr")) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
  }
  testsupport::TempDir dir;
};

// The viewer's call: every table of the folder to its data set, then the viewer again
// (here a stand-in that leaves a mark), and the viewer's next start finds nothing to do.
TEST_F(PnfBuild, TablesBecomeDataSetsAndTheViewerStartsAgain) {
  MakeTable(dir.path(), "CANAMES", true);
  MakeTable(dir.path(), "GUNAMES", false);
  const fs::path mark = dir / "started";
  const fs::path viewer = dir / "viewer-stand-in";
  Write(viewer, "#!/bin/sh\necho \"$#\" > '" + mark.string() + "'\n");
  fs::permissions(viewer, fs::perms::owner_all);
  const auto r = RunProgram({PNFBUILD_PATH, (dir / "*.dbf").string(), viewer.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("[1/2] CANAMES.dbf: 9 place names written to CANAMES.PNF"), std::string::npos) << r.out;
  ExpectEveryPlace(dir / "CANAMES.PNF");
  ExpectEveryPlace(dir / "GUNAMES.PNF");
  for (int i = 0; i < 100 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Slurp(mark), "0\n");  // started with no arguments
  EXPECT_TRUE(maplib::OutdatedPlaceNameFiles(dir.path()).empty());
}

// A damaged table is refused with its name and cause; the data set already there stays.
TEST_F(PnfBuild, DamagedTablesLeaveTheDataSetAsItWas) {
  const fs::path table = MakeTable(dir.path(), "TNNAMES", true);
  const std::string whole = Slurp(table);
  Write(dir / "TNNAMES.PNF", "the old data set");
  struct Case {
    const char* what;
    std::string bytes;
    const char* cause;
  };
  const Case cases[] = {
      {"cut short", whole.substr(0, whole.size() - 300), "cut short"},
      {"wrong header", "not a table at all, just text" + std::string(600, ' '), "not a dBase table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(table, c.bytes);
    const auto r = RunProgram({PNFBUILD_PATH, (dir / "*.DBF").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("TNNAMES.dbf was not converted"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(dir / "TNNAMES.PNF"), "the old data set");
  }
  // A table without a position field names the field.
  Write(dir / "x.csv", "FEATURE_NAME,MAP_NAME\nSomewhere,Quad\n");
  ASSERT_EQ(RunProgram({"ogr2ogr", "-f", "ESRI Shapefile", (dir / "TNNAMES.dbf").string(), (dir / "x.csv").string()})
                .exitCode,
            0);
  const auto r = RunProgram({PNFBUILD_PATH, (dir / "TNNAMES.dbf").string()});
  EXPECT_NE(r.err.find("no PRIM_LAT_DEC field"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(dir / "TNNAMES.PNF"), "the old data set");
}

// The gazetteer's text files: the national one (state codes) with a byte-order mark and
// the newer form (state names); only the chosen state's places.
TEST_F(PnfBuild, TextFilesKeepTheChosenState) {
  const std::string older =
      "\xEF\xBB\xBF"
      "FEATURE_ID|FEATURE_NAME|FEATURE_CLASS|STATE_ALPHA|STATE_NUMERIC|COUNTY_NAME|PRIM_LAT_DMS|"
      "PRIM_LONG_DMS|PRIM_LAT_DEC|PRIM_LONG_DEC|ELEV_IN_M|ELEV_IN_FT|MAP_NAME\r\n"
      "1|Jellico|Populated Place|TN|47|Campbell|363514N|0840738W|36.5872|-84.1272|297|974|Jellico\r\n"
      "2|Bear Creek|Stream|KY|21|Whitley|364000N|0840500W|36.6667|-84.0833|||Saxton\r\n"
      "3|Pine Knot|Summit|TN|47|Campbell|Unknown|Unknown|0|0|||\r\n";
  const std::string newer =
      "feature_id|feature_name|feature_class|state_name|state_numeric|county_name|county_numeric|map_name|"
      "prim_lat_dms|prim_long_dms|prim_lat_dec|prim_long_dec|elev_in_m|elev_in_ft\n"
      "1|Jellico|Populated Place|Tennessee|47|Campbell|013|Jellico|363514N|0840738W|36.5872|-84.1272|297|974\n"
      "2|Bear Creek|Stream|Kentucky|21|Whitley|235|Saxton|364000N|0840500W|36.6667|-84.0833||\n";
  for (const std::string& text : {older, newer}) {
    Write(dir / "names.txt", text);
    const auto r = RunProgram(
        {PNFBUILD_PATH, "--from-text", (dir / "names.txt").string(), "--state", "tn", "--out", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<maplib::PlaceNameRecord> records;
    ASSERT_TRUE(maplib::ReadPlaceNameFile(dir / "TNNAMES.PNF", records));
    ASSERT_GE(records.size(), 1u);
    EXPECT_EQ(records[0].Name, "Jellico");
    EXPECT_EQ(records[0].LatLon, "363514N0840738W");
    EXPECT_EQ(records[0].Elevation, "974");
    EXPECT_EQ(records[0].Type, "ppl");
    for (const auto& rec : records) EXPECT_NE(rec.Name, "Bear Creek");
  }
  const auto bad = RunProgram(
      {PNFBUILD_PATH, "--from-text", (dir / "names.txt").string(), "--state", "QQ", "--out", dir.path().string()});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("'QQ' is not a state's two-letter code"), std::string::npos) << bad.err;
}

}  // namespace
