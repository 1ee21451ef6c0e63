// cartavo-tool's map-file commands as a user runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "maplib/bmp8.h"
#include "maplib/mapinfo.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::RunProgram;

// Reads a whole file as bytes, so the BMP written in and the one extracted can be compared
// exactly.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// b starts as a copy of a, so the two records differ only in file and map name. "mi" must print
// each record with its index counted from 0.
TEST(MapFileCommands, MiPrintsEveryRecord) {
  testsupport::TempDir dir;
  maplib::MapInfoRecord a, b;
  a.Filename = "K40111G8";
  a.MapName = "Salt Lake City North";
  a.DiskNumbers = 4;
  a.UTMZone = 12;
  b = a;
  b.Filename = "K40111G7";
  b.MapName = "Fort Douglas";
  ASSERT_TRUE(maplib::WriteMapInfoFile(dir / "UT.MI", {a, b}));
  const auto r = RunProgram({CARTAVO_TOOL_PATH, "mi", (dir / "UT.MI").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Index: 0\nMapname: Salt Lake City North\nFound on disks: Utah disk 3\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Index: 1\nMapname: Fort Douglas\n"), std::string::npos);
  // Corners left at their defaults print as zero degrees, zero minutes and zero seconds.
  EXPECT_NE(r.out.find("NorthWest Lat/Lon: N 0\xC2\xB0 0' 0.000\""), std::string::npos);  // UTF-8 degree sign
  // A missing map-information file exits with 1.
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "mi", (dir / "none.MI").string()}).exitCode, 1);
  // A record that cannot be real is named and left out; the rest is still described.
  b.NorthLat = std::numeric_limits<long double>::quiet_NaN();
  ASSERT_TRUE(maplib::WriteMapInfoFile(dir / "UT.MI", {a, b}));
  const auto damaged = RunProgram({CARTAVO_TOOL_PATH, "mi", (dir / "UT.MI").string()});
  // The NaN latitude is reported with the record counted from 1 and its file name. That record is
  // left out and the run exits 1, while the first record still prints.
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_EQ(damaged.err, "cartavo-tool mi: Map record 2 (K40111G7): north latitude nan is not a latitude\n");
  EXPECT_NE(damaged.out.find("Mapname: Salt Lake City North"), std::string::npos);
  EXPECT_EQ(damaged.out.find("Fort Douglas"), std::string::npos);
  // A missing file argument is a usage error.
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "mi"}).exitCode, 2);
}

TEST(MapFileCommands, MapsListsTheSetOrTheMapsAtAPosition) {
  testsupport::TempDir dir;
  // Two 1:24,000 quads side by side and a 1:100,000 map over both.
  auto quad = [](const char* file, const char* name, long double west, long double east) {
    maplib::MapInfoRecord r;
    r.Filename = file;
    r.MapName = name;
    r.UTMZone = 12;
    r.NorthLat = 40.75L;
    r.SouthLat = 40.625L;
    r.WestLon = west;
    r.EastLon = east;
    return r;
  };
  ASSERT_TRUE(maplib::WriteMapInfoFile(
      dir / "UT.MI", {quad("K40111F8", "West Quad", -112, -111.875L),
                      quad("K40111F7", "East Quad", -111.875L, -111.75L), quad("F40111A1", "Big Map", -112, -111)}));
  // Without --at, every record in the code's file is listed in file order: file, name, scale, then
  // the four edges to six places.
  const auto all = RunProgram({CARTAVO_TOOL_PATH, "maps", "--mapset", dir.path().string(), "UT"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.out,
            "K40111F8\tWest Quad\t1:24,000\tN 40.750000 S 40.625000 W -112.000000 E -111.875000\n"
            "K40111F7\tEast Quad\t1:24,000\tN 40.750000 S 40.625000 W -111.875000 E -111.750000\n"
            "F40111A1\tBig Map\t1:100,000\tN 40.750000 S 40.625000 W -112.000000 E -111.000000\n");

  // A position in the east quad: that quad and the large map, in table order.
  const auto at = RunProgram({CARTAVO_TOOL_PATH, "maps", "--mapset", dir.path().string(), "ut", "--at", "40.7 -111.8"});
  ASSERT_EQ(at.exitCode, 0) << at.err;
  EXPECT_EQ(at.out,
            "K40111F7\tEast Quad\t1:24,000\tN 40.750000 S 40.625000 W -111.875000 E -111.750000\n"
            "F40111A1\tBig Map\t1:100,000\tN 40.750000 S 40.625000 W -112.000000 E -111.000000\n");

  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const std::string d = dir.path().string();
  // Exit 1 means the arguments were well formed but nothing was found; exit 2 means an argument is
  // missing or malformed. Every failure must also write to standard error.
  for (const Case& c : std::vector<Case>{
           {{"--mapset", d, "UT", "--at", "40.7 -100.5"}, 1},  // no map there
           {{"--mapset", d, "UT", "--at", "nowhere"}, 2},      // not a position
           {{"--mapset", d, "AZ"}, 1},                         // no such map-information file
           {{"--mapset", (dir / "none").string(), "UT"}, 1},   // no such folder
           {{"UT"}, 2},                                        // no folder given
           {{"--mapset", d}, 2},                               // no code given
       }) {
    std::vector<std::string> argv{CARTAVO_TOOL_PATH, "maps"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = RunProgram(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
    if (c.exitCode != 0) {
      EXPECT_FALSE(r.err.empty());
    }
  }
}

TEST(MapFileCommands, PackAndExtractAMap) {
  testsupport::TempDir dir;
  maplib::PaletteImage im;
  im.width = 50;
  im.height = 30;
  // A 50 by 30 image with three palette entries; 1500 pixels fill it exactly.
  im.palette = {{255, 255, 255}, {0, 0, 0}, {150, 100, 50}};
  im.pixels.resize(1500);
  // Pixel index 2 on every seventh pixel, otherwise 1 on multiples of three (the bool converts to
  // 1), otherwise 0.
  for (size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? 2 : i % 3 == 0);
  std::string error;
  ASSERT_TRUE(maplib::WriteBmp8(dir / "in.bmp", im, error));
  ASSERT_EQ(RunProgram({CARTAVO_TOOL_PATH, "cvm-pack", (dir / "in.bmp").string(), (dir / "M.CVM").string()}).exitCode,
            0);
  ASSERT_EQ(
      RunProgram({CARTAVO_TOOL_PATH, "cvm-extract", (dir / "M.CVM").string(), (dir / "out.bmp").string()}).exitCode, 0);
  // Packing to CVM and extracting must give back the identical BMP file.
  EXPECT_EQ(Slurp(dir / "in.bmp"), Slurp(dir / "out.bmp"));

  // Extracting with --caller-id 7 must be refused with a BadCode message and exit 1.
  const auto wrong = RunProgram(
      {CARTAVO_TOOL_PATH, "cvm-extract", (dir / "M.CVM").string(), (dir / "x.bmp").string(), "--caller-id", "7"});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("Extract Error: BadCode (-1)"), std::string::npos);
  const auto missing =
      RunProgram({CARTAVO_TOOL_PATH, "cvm-extract", (dir / "no.CVM").string(), (dir / "x.bmp").string()});
  EXPECT_NE(missing.err.find("Compressed map not found (-2)"), std::string::npos);
  // Packing a file that is not a BMP, here the CVM itself, fails with 1.
  const auto notBmp = RunProgram({CARTAVO_TOOL_PATH, "cvm-pack", (dir / "M.CVM").string(), (dir / "y.CVM").string()});
  EXPECT_EQ(notBmp.exitCode, 1);
}

}  // namespace
