// The demo's georeferencing against outside implementations: PROJ for the neatline
// corners, GDAL for a map image with a world file made from its record.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/numtext.h"
#include "maplib/bmp8.h"
#include "maplib/cvmfile.h"
#include "tests/mkdemo/demo_fixture.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using mkdemotest::TheDemo;

namespace {

std::string Num(long double v) { return common::FixedText(v, 9); }

TEST(MkdemoOracle, NeatlineCornersMatchProjClarke1866Utm) {
  if (!testsupport::HaveProgram("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
  const auto& demo = TheDemo();
  int compared = 0;
  for (const char* code : {"TN", "UT"})
    for (const auto& r : demo.Set(code).table.Records()) {
      const std::string utm = "+proj=utm +zone=" + std::to_string(r.UTMZone) + " +a=6378206.4 +rf=294.978698 +no_defs";
      const std::string input =
          Num(r.WestLon) + " " + Num(r.NorthLat) + "\n" + Num(r.EastLon) + " " + Num(r.SouthLat) + "\n";
      const auto res = testsupport::RunProgram(
          {"cs2cs", "-f", "%.4f", "+proj=longlat", "+a=6378206.4", "+rf=294.978698", "+no_defs", "+to", "+proj=utm",
           "+zone=" + std::to_string(r.UTMZone), "+a=6378206.4", "+rf=294.978698", "+no_defs"},
          input);
      ASSERT_EQ(res.exitCode, 0) << res.err;
      const auto rows = testsupport::NumberRows(res.out);
      ASSERT_EQ(rows.size(), 2u) << res.out;
      ASSERT_GE(rows[0].size(), 2u);
      ASSERT_GE(rows[1].size(), 2u);
      const double e0 = rows[0][0], n0 = rows[0][1], e1 = rows[1][0], n1 = rows[1][1];
      EXPECT_NEAR(e0, static_cast<double>(r.WUTM), 1.0) << r.Filename << " " << utm;
      EXPECT_NEAR(n0, static_cast<double>(r.NUTM), 1.0) << r.Filename;
      EXPECT_NEAR(e1, static_cast<double>(r.EUTM), 1.0) << r.Filename;
      EXPECT_NEAR(n1, static_cast<double>(r.SUTM), 1.0) << r.Filename;
      ++compared;
    }
  EXPECT_GT(compared, 20);
}

// A map extracted to a bitmap, with a world file written from its record (the world
// file gives the centre of the top-left pixel; the record's origin is that pixel's
// outer corner). GDAL must see the size, the pixel size and the corners, and the ink
// of the neatline must lie under the neatline corners' UTM positions.
TEST(MkdemoOracle, GdalReadsTheGeoreferencedBitmap) {
  if (!testsupport::HaveProgram("gdalinfo") || !testsupport::HaveProgram("gdallocationinfo"))
    GTEST_SKIP() << "GDAL tools (gdal-bin) are not installed";
  const auto& demo = TheDemo();
  testsupport::TempDir tmp;
  for (const char* code : {"TN", "UT"}) {
    // The first quad of each set: west of 84 W in TN (zone 16), and one from the 17 side.
    for (const auto& r : demo.Set(code).table.Records()) {
      if (mkdemotest::MapFileOf(demo, r).extension() != ".CVM" || r.Filename[0] != 'K') continue;
      if (std::string(code) == "UT" && r.Filename != demo.ut.table[0].Filename) continue;
      SCOPED_TRACE(r.Filename);
      const fs::path bmp = tmp / (r.Filename + ".bmp");
      ASSERT_EQ(maplib::DLL_ExtractMap(mkdemotest::MapFileOf(demo, r), bmp, maplib::kDefaultCvmCallerId),
                maplib::kExtractOk);
      std::ofstream(tmp / (r.Filename + ".wld")) << Num(r.UTMScaleX) << "\n0\n0\n"
                                                 << Num(r.UTMScaleY) << "\n"
                                                 << Num(r.UTMOriginX + r.UTMScaleX / 2) << "\n"
                                                 << Num(r.UTMOriginY + r.UTMScaleY / 2) << "\n";
      const auto info = testsupport::RunProgram({"gdalinfo", bmp.string()});
      ASSERT_EQ(info.exitCode, 0) << info.err;
      EXPECT_NE(info.out.find("Size is " + std::to_string(r.Width) + ", " + std::to_string(r.Height)),
                std::string::npos)
          << info.out;
      EXPECT_NE(info.out.find("Pixel Size = (" + common::FixedText(r.UTMScaleX, 15)), std::string::npos) << info.out;
      double ulx = 0, uly = 0, lrx = 0, lry = 0;
      for (const std::string& line : testsupport::Lines(info.out)) {
        double x, y;
        const size_t open = line.find('(');
        if (open == std::string::npos || std::sscanf(line.c_str() + open, "( %lf, %lf)", &x, &y) != 2) continue;
        if (line.rfind("Upper Left", 0) == 0) ulx = x, uly = y;
        if (line.rfind("Lower Right", 0) == 0) lrx = x, lry = y;
      }
      EXPECT_NEAR(ulx, static_cast<double>(r.UTMOriginX), 1e-3);
      EXPECT_NEAR(uly, static_cast<double>(r.UTMOriginY), 1e-3);
      EXPECT_NEAR(lrx, static_cast<double>(r.UTMOriginX + r.Width * r.UTMScaleX), 1e-3);
      EXPECT_NEAR(lry, static_cast<double>(r.UTMOriginY + r.Height * r.UTMScaleY), 1e-3);
      maplib::PaletteImage img;
      std::string error;
      ASSERT_TRUE(maplib::ReadBmp8(bmp, img, error)) << error;
      uint8_t ink = 0;
      for (size_t i = 0; i < img.palette.size(); ++i)
        if (img.palette[i].r + img.palette[i].g + img.palette[i].b < 60) ink = static_cast<uint8_t>(i);
      for (const auto& [e, n] : {std::pair{r.WUTM, r.NUTM}, std::pair{r.EUTM, r.SUTM}}) {
        const auto loc =
            testsupport::RunProgram({"gdallocationinfo", "-valonly", "-geoloc", bmp.string(), Num(e), Num(n)});
        ASSERT_EQ(loc.exitCode, 0) << loc.err;
        EXPECT_EQ(std::atoi(loc.out.c_str()), ink) << "no neatline ink at " << Num(e) << " " << Num(n);
      }
    }
  }
}

}  // namespace
