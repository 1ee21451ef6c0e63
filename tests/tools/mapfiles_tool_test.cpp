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

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
  EXPECT_NE(r.out.find("NorthWest Lat/Lon: N 0\xC2\xB0 0' 0.000\""), std::string::npos);  // UTF-8 degree sign
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "mi", (dir / "none.MI").string()}).exitCode, 1);
  // A record that cannot be real is named and left out; the rest is still described.
  b.NorthLat = std::numeric_limits<long double>::quiet_NaN();
  ASSERT_TRUE(maplib::WriteMapInfoFile(dir / "UT.MI", {a, b}));
  const auto damaged = RunProgram({CARTAVO_TOOL_PATH, "mi", (dir / "UT.MI").string()});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_EQ(damaged.err, "cartavo-tool mi: Map record 2 (K40111G7): north latitude nan is not a latitude\n");
  EXPECT_NE(damaged.out.find("Mapname: Salt Lake City North"), std::string::npos);
  EXPECT_EQ(damaged.out.find("Fort Douglas"), std::string::npos);
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "mi"}).exitCode, 2);
}

TEST(MapFileCommands, PackAndExtractAMap) {
  testsupport::TempDir dir;
  maplib::PaletteImage im;
  im.width = 50;
  im.height = 30;
  im.palette = {{255, 255, 255}, {0, 0, 0}, {150, 100, 50}};
  im.pixels.resize(1500);
  for (size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? 2 : i % 3 == 0);
  std::string error;
  ASSERT_TRUE(maplib::WriteBmp8(dir / "in.bmp", im, error));
  ASSERT_EQ(RunProgram({CARTAVO_TOOL_PATH, "cvm-pack", (dir / "in.bmp").string(), (dir / "M.CVM").string()}).exitCode,
            0);
  ASSERT_EQ(
      RunProgram({CARTAVO_TOOL_PATH, "cvm-extract", (dir / "M.CVM").string(), (dir / "out.bmp").string()}).exitCode, 0);
  EXPECT_EQ(Slurp(dir / "in.bmp"), Slurp(dir / "out.bmp"));

  const auto wrong = RunProgram(
      {CARTAVO_TOOL_PATH, "cvm-extract", (dir / "M.CVM").string(), (dir / "x.bmp").string(), "--caller-id", "7"});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("Extract Error: BadCode (-1)"), std::string::npos);
  const auto missing =
      RunProgram({CARTAVO_TOOL_PATH, "cvm-extract", (dir / "no.CVM").string(), (dir / "x.bmp").string()});
  EXPECT_NE(missing.err.find("Compressed map not found (-2)"), std::string::npos);
  const auto notBmp = RunProgram({CARTAVO_TOOL_PATH, "cvm-pack", (dir / "M.CVM").string(), (dir / "y.CVM").string()});
  EXPECT_EQ(notBmp.exitCode, 1);
}

}  // namespace
