// cartavo-tool pack / unpack / info / elev as a user runs them.
#include <gtest/gtest.h>

#include <fstream>

#include "maplib/idzcodec.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::Lines;
using testsupport::RunProgram;
namespace fs = std::filesystem;

// Path of the tool binary, fixed at build time by the macro.
const std::string kTool = CARTAVO_TOOL_PATH;

// Reads the whole file in binary mode, so the CR LF bytes written by the test are compared as they
// are.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
// Creates any missing parent folders first, so tests can write nested paths inside a fresh
// temporary folder.
void WriteFile(const fs::path& p, std::string_view s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
}

// 2000 CR LF lines give a repetitive text of known size. Packing it at level 1 in text mode,
// describing it, then unpacking must reproduce it byte for byte.
TEST(ContainerTool, PackInfoUnpack) {
  testsupport::TempDir dir;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Waypoint " + std::to_string(i) + " near Moab, Utah\r\n";
  WriteFile(dir / "notes.txt", text);
  const std::string src = (dir / "notes.txt").string(), packed = (dir / "notes.cv3").string(),
                    back = (dir / "back.txt").string();

  auto pack = RunProgram({kTool, "pack", src, packed, "--level", "1", "--text"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  // Only fragments of the pack report are required, so the exact ratio is left free.
  EXPECT_NE(pack.out.find("100% Complete; "), std::string::npos) << pack.out;
  EXPECT_NE(pack.out.find(":1 Compression"), std::string::npos) << pack.out;
  EXPECT_EQ(ReadFile(packed).substr(64, 2), std::string("\x01\x05", 2));  // text mode, 2 KB

  auto info = RunProgram({kTool, "info", packed});
  EXPECT_EQ(info.exitCode, 0);
  // info must report the original name without its folder and the original size in bytes.
  EXPECT_NE(info.out.find(" OrgName 'notes.txt';  OrgSize " + std::to_string(text.size()) + " bytes;"),
            std::string::npos)
      << info.out;

  auto unpack = RunProgram({kTool, "unpack", packed, back});
  ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
  // Compared with == inside EXPECT_TRUE, so a failure does not print both long texts.
  EXPECT_TRUE(ReadFile(back) == text);
}

// Each case fixes exit code, standard error and standard output exactly. A failed unpack or pack
// writes two lines: a generic message, then the specific cause.
TEST(ContainerTool, FailuresPrintTheirTextAndExitOne) {
  testsupport::TempDir dir;
  // This text is 76 bytes long, the CmpSize that info later reports for it.
  WriteFile(dir / "plain.txt", "not a container at all, but long enough to hold a header of sixty-four bytes");
  const std::string plain = (dir / "plain.txt").string(), out = (dir / "out").string();
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int exit;
    std::string err, out;
  } cases[] = {
      {"unpack a plain file",
       {kTool, "unpack", plain, out},
       1,
       "Error while decompressing " + plain + " to " + out + " Error: Bad data during extraction.\n" + plain +
           " is not a compressed container: bad header\n",
       ""},
      {"describe a missing file",
       {kTool, "info", (dir / "none").string()},
       1,
       "cartavo-tool info: cannot open " + (dir / "none").string() + ": no such file\n",
       ""},
      {"describe a folder",
       {kTool, "info", dir.path().string()},
       1,
       "cartavo-tool info: cannot open " + dir.path().string() + ": it is a folder\n",
       ""},
      {"pack a missing file",
       {kTool, "pack", (dir / "none").string(), out},
       1,
       "Error while compressing " + (dir / "none").string() + " to " + out +
           " Error: Exception during Compress/Decompress!\n" + "Error while compressing " + (dir / "none").string() +
           ": " + (dir / "none").string() + " does not exist\n",
       ""},
      {"info on a plain file", {kTool, "info", plain}, 1, "", plain + " info; CmpSize 76; not a compressed file!\n"},
  };
  for (const auto& c : cases) {
    auto r = RunProgram(c.argv);
    EXPECT_EQ(r.exitCode, c.exit) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
  }
  // Argument shapes that must exit with 2: level 3, pack or unpack without an output path, info
  // without a file, and elev with no arguments.
  for (const auto& argv : std::vector<std::vector<std::string>>{{kTool, "pack", plain, out, "--level", "3"},
                                                                {kTool, "pack", plain},
                                                                {kTool, "unpack", plain},
                                                                {kTool, "info"},
                                                                {kTool, "elev"}})
    EXPECT_EQ(RunProgram(argv).exitCode, 2) << argv[1];
}

// Writes an encoded tile of kIdzValues copies of flat, optionally setting one cell at row, col to
// at; row -1 leaves the tile uniform. The ASSERT_TRUE inside this void helper returns only from
// the helper, not from the test.
void WriteTile(const fs::path& p, int32_t flat, int row = -1, int col = -1, int32_t at = 0) {
  std::vector<int32_t> v(maplib::kIdzValues, flat);
  // Cells are stored row by row, kIdzSize per row.
  if (row >= 0) v[row * maplib::kIdzSize + col] = at;
  std::string file;
  ASSERT_TRUE(maplib::EncodeIdz(v, file));
  WriteFile(p, file);
}

TEST(ElevTool, ReadsTilesFromTheBaseFolderAndTheSearchList) {
  testsupport::TempDir dir;
  WriteTile(dir / "base" / "40" / "40112F1.idz", 1000);
  WriteTile(dir / "base" / "40" / "40112G1.idz", 2000);
  WriteTile(dir / "base" / "40" / "40111F8.idz", 3000);
  // The fourth tile exists only in the search folder, not under base.
  WriteTile(dir / "disk" / "40111G8.idz", 5000);
  const std::string base = (dir / "base").string(), cache = (dir / "cache").string(), disk = (dir / "disk").string();
  fs::create_directories(dir / "cache");
  // Two points that should read the first tile, a blank line that must stay blank, and two points
  // with no tile anywhere.
  const std::string input = "40.75 -112\n40.7 -112.05\n\n45 10\n-20 -60\n";

  auto cell = RunProgram({kTool, "elev", "--base", base, "--datum", "WGS84"}, input);
  EXPECT_EQ(cell.exitCode, 1);
  // A stored flat value of 1000 prints as 100.00. Lines without a tile still produce their own
  // error line, and the run exits 1.
  EXPECT_EQ(Lines(cell.out), (std::vector<std::string>{"100.00", "100.00", "", "error: no elevation at this point",
                                                       "error: no elevation at this point"}));
  // Smoothed at the corner of four tiles: 100 + 0.5*200 + 0.5*100 + 0.25*100. The fourth
  // tile only exists on the search list, so it is copied into the cache.
  auto smooth =
      RunProgram({kTool, "elev", "--base", base, "--cache", cache, "--search", disk, "--datum", "WGS84", "--smooth"},
                 "40.75 -112\n");
  EXPECT_EQ(smooth.exitCode, 0) << smooth.err;
  EXPECT_EQ(smooth.out, "275.00\n");
  // The cache folder is created beforehand; after the smoothed run the tile taken from the search
  // list must be found in it.
  EXPECT_TRUE(fs::exists(dir / "cache" / "40111G8.idz"));
  // Without the fourth tile the smoothed value is the cell's own.
  auto partial = RunProgram({kTool, "elev", "--base", base, "--datum", "WGS84", "--smooth"}, "40.75 -112\n");
  EXPECT_EQ(partial.out, "100.00\n");
  // NAD27 by default: inside the tile, the shift changes nothing here.
  auto nad27 = RunProgram({kTool, "elev", "--base", base}, "40.7 -112.05\n");
  EXPECT_EQ(nad27.out, "100.00\n");
  // A folder that is not there is said at once, not as "no elevation" for every line.
  for (const char* option : {"--base", "--search"}) {
    const std::string none = (dir / "none").string();
    auto missing = RunProgram({kTool, "elev", option, none}, "40.7 -112.05\n");
    EXPECT_EQ(missing.exitCode, 1) << option;
    // The missing folder is reported on standard error, and nothing reaches standard output, not
    // even for the valid input line.
    EXPECT_EQ(missing.err, "cartavo-tool elev: no elevation tiles in " + none + ": no such folder\n") << option;
    EXPECT_EQ(missing.out, "");
  }
}

}  // namespace
