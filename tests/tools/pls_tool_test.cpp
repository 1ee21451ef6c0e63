// cartavo-tool pls and pls-find on a small land-survey file made here.
#include <gtest/gtest.h>

#include <fstream>

#include "maplib/landsurveyfile.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::Lines;
using testsupport::RunProgram;

// One township, T1N R1W of the Salt Lake Meridian, on a regular grid from 40.5 N 112 W.
std::string MakeFile(const testsupport::TempDir& dir) {
  // Corner (e, f) lies e × 0.0048° east of 112 W and f × 0.0036° north of 40.5 N.
  geodesy::PlsTownship t;
  t.inUse = true;
  t.id = {1, false, -1, false, 26};
  for (int e = 0; e < geodesy::kPlsGridSize; ++e)
    for (int f = 0; f < geodesy::kPlsGridSize; ++f) t.At(e, f) = {1, 40.5L + f * 0.0036L, -112 + e * 0.0048L, 1};
  // The bounding box uses corner 24 on both axes: north 40.5 + 24 × 0.0036 = 40.5864, east -112 +
  // 24 × 0.0048 = -111.8848.
  t.box = {40000, true, 40.5L + 24 * 0.0036L, 40.5L, -112 + 24 * 0.0048L, -112};
  std::string error;
  EXPECT_TRUE(maplib::WriteLandSurveyFile(dir / "UT.plx", {t}, error)) << error;
  return (dir / "UT.plx").string();
}

TEST(PlsTool, DescriptionsAndSectionsWithErrorsOnTheirLines) {
  testsupport::TempDir dir;
  const std::string plx = MakeFile(dir);
  // The middle of cell (22, 18): section 12, its SW quarter of the NE quarter.
  const auto r = RunProgram({CARTAVO_TOOL_PATH, "pls", "--plx", plx}, "40.5666 -111.892\n40 -112\nnorth\n");
  // Exit 1 because some input lines failed. Each input line still gets exactly one output line,
  // and errors are written there in place, not on standard error. "40 -112" lies south of 40.5, so
  // no township holds it.
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  const std::string quarter = "\xC2\xBC";  // UTF-8
  EXPECT_EQ(out[0].substr(0, out[0].find('\t')), "SW" + quarter + " NE" + quarter + " Sec 12 T 1N R 1W PM Salt Lake");
  // The line has seven tab-separated fields, and the last begins with the compact township and
  // section id.
  EXPECT_EQ(std::count(out[0].begin(), out[0].end(), '\t'), 6);
  EXPECT_EQ(out[0].substr(out[0].rfind('\t') + 1, 18), "PM26 T01N R01W S12");
  EXPECT_EQ(out[1], "error: no township holds the position");
  EXPECT_EQ(out[2].substr(0, 7), "error: ");

  const auto f =
      RunProgram({CARTAVO_TOOL_PATH, "pls-find", "--plx", plx}, "t1n r1w s12 slm\nT5N R1W S1 SLM\nT1N R1W S40 SLM\n");
  EXPECT_EQ(f.exitCode, 1);
  const auto found = Lines(f.out);
  ASSERT_EQ(found.size(), 3u);
  // -112 + 22 × 0.0048 = -111.8944 and 40.5 + 18 × 0.0036 = 40.5648.
  EXPECT_EQ(found[0], "40.564800000 -111.894400000");  // the centre corner (22, 18)
  EXPECT_EQ(found[1], "error: no township T 5N R 1W PM Salt Lake in the data file");
  EXPECT_EQ(found[2], "error: section S40 is not S1 .. S36");
}

TEST(PlsTool, FileProblemsEndTheCommand) {
  testsupport::TempDir dir;
  // A missing --plx exits 2. File problems exit 1 before any input is read, and the reason goes to
  // standard error.
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "pls"}, "").exitCode, 2);
  const auto missing = RunProgram({CARTAVO_TOOL_PATH, "pls-find", "--plx", (dir / "none.plx").string()}, "");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
  // Ten bytes are too short to hold one township record.
  std::ofstream(dir / "short.plx") << "0123456789";
  const auto shortFile = RunProgram({CARTAVO_TOOL_PATH, "pls", "--plx", (dir / "short.plx").string()}, "40 -112\n");
  EXPECT_EQ(shortFile.exitCode, 1);
  EXPECT_NE(shortFile.err.find("holds no township record."), std::string::npos) << shortFile.err;
}

}  // namespace
