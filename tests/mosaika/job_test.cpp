// Job files and the command line, and the small pieces of a run: palette matching, the
// percentage text, the turn of a pixel, collar sizes, collar lines and scale lengths.
#include <gtest/gtest.h>

#include <fstream>

#include "geodesy/coordinates.h"
#include "maplib/inifile.h"
#include "mosaika/collar.h"
#include "mosaika/commandline.h"
#include "mosaika/corners.h"
#include "mosaika/job.h"
#include "mosaika/mosaicimage.h"
#include "mosaika/palettematch.h"
#include "mosaika/scalebar.h"
#include "mosaika/seamingrun.h"
#include "mosaika/sourcemap.h"
#include "mosaika/unattended.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace mosaika;

// A job with values changed from the defaults is saved, its raw text checked, and then read back
// into a fresh default job.
TEST(JobFile, WritesEveryKeyAndReadsItBack) {
  testsupport::TempDir dir;
  MosaikaJob job = DefaultJob(dir.path());
  job.units = 2, job.coordinateStyle = 3, job.fastSeek = false, job.sourceScale = 1;
  job.northWest = {-84.1234567890123L, 36.8765432109876L, geodesy::kNAD27};
  job.southEast = {-83.9L, 36.5L, geodesy::kNAD27};
  job.fixedPoint = kFixSouthEast;
  job.exportFile = dir / "pictures" / "out.tif";
  job.compress = true, job.cv3Compression = kCV3High, job.toViewer = false;
  job.recollar = false, job.utmGrid = false, job.latLonGrid = true, job.addScale = false;
  job.title = "Jellico and around";
  ASSERT_TRUE(SaveSetup(dir / "job.mkc", job, nullptr));
  const std::string text = [&] {
    std::ifstream in(dir / "job.mkc", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Lines end in CRLF, LON comes before LAT, and all 13 decimals of the longitude are written.
  EXPECT_NE(text.find("[NW]\r\nLON=-84.1234567890123\r\nLAT=36.8765432109876\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CRVType=0\r\n"), std::string::npos);
  MosaikaJob back = DefaultJob(dir.path());
  maplib::RecordingUserInterface ui;
  // A successful read logs exactly one line through the recording interface.
  ASSERT_TRUE(RecallSetup(dir / "job.mkc", dir.path(), back, ui));
  EXPECT_EQ(ui.logged, std::vector<std::string>{"Loaded settings from " + (dir / "job.mkc").string()});
  EXPECT_EQ(back.units, 2);
  EXPECT_EQ(back.coordinateStyle, 3);
  EXPECT_FALSE(back.fastSeek);
  EXPECT_EQ(back.sourceScale, 1);
  EXPECT_NEAR(static_cast<double>(back.northWest.X), -84.1234567890123, 1e-13);
  EXPECT_EQ(back.fixedPoint, kFixSouthEast);
  EXPECT_EQ(back.exportFile, job.exportFile);
  EXPECT_TRUE(back.compress);
  EXPECT_EQ(back.cv3Compression, kCV3High);
  EXPECT_FALSE(back.toViewer);
  EXPECT_FALSE(back.recollar);
  EXPECT_TRUE(back.latLonGrid);
  EXPECT_EQ(back.title, "Jellico and around");
}

TEST(JobFile, PlainNamesLieInTheSeamerFolderAndTheMapAlwaysEndsInCV3) {
  maplib::IniFile ini;
  // The input holds a plain OutFile name, a drive-letter CRVFile, and unreadable Units and LON
  // values.
  ini.Parse("[Config]\r\nOutFile=out.png\r\nCRVFile=C:\\MAPS\\big.bmp\r\nUnits=abc\r\n[NW]\r\nLON=junk\r\n");
  MosaikaJob job = DefaultJob("/seamer");
  job.northWest.X = -84;
  ReadJob(ini, "/seamer", job);
  // A name without a folder is placed in the seamer folder passed to ReadJob.
  EXPECT_EQ(job.exportFile, fs::path("/seamer/out.png"));
  EXPECT_EQ(job.mapFile.extension(), ".CV3") << "a drive without a mapping keeps the default";
  // 3 is the units value DefaultJob sets. It stays because "abc" is no number.
  EXPECT_EQ(job.units, 3) << "an unreadable value keeps the one in force";
  EXPECT_EQ(job.northWest.X, -84);
  EXPECT_EQ(DefaultJob("/s").mapFile, fs::path("/s/Mosaika.CV3"));
  EXPECT_EQ(DefaultJob("/s").exportFile, fs::path("/s/default.bmp"));
}

TEST(JobFile, SourceScalesAndCommandLineNames) {
  const std::vector<std::pair<int, std::string>> scales = {
      {1, "1:24,000"}, {4, "1:63,360 (Alaska)"}, {3, "1:100,000"}, {2, "1:250,000"}, {1, "Scale Not Selected"}};
  // Scale choices 0 to 4 map to a type and a text. Choices 0 and 4 both give type 1, but only
  // choice 4 reads "Scale Not Selected".
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SourceMapType(i), scales[i].first);
    EXPECT_EQ(SourceScaleText(i), scales[i].second);
  }
  // A bare name gets ".mkc" and the seamer folder. A name with an extension keeps that extension.
  // A path keeps its own folder and gets ".mkc".
  EXPECT_EQ(CommandLineJobPath("job", "/s"), fs::path("/s/job.mkc"));
  EXPECT_EQ(CommandLineJobPath("job.txt", "/s"), fs::path("/s/job.txt"));
  EXPECT_EQ(CommandLineJobPath("/tmp/a/job", "/s"), fs::path("/tmp/a/job.mkc"));
  EXPECT_EQ(JobFloatText(0.1L), "0.1");
  // NaN is written as "0.0".
  EXPECT_EQ(JobFloatText(std::numeric_limits<long double>::quiet_NaN()), "0.0");
}

TEST(CommandLine, Forms) {
  struct Case {
    std::vector<std::string> args;
    std::string job;
    bool run, explicitRun, open;
    uint64_t memory;
    bool error;
  };
  // Each case lists the arguments, then the expected job, run, explicitRun, open, memory limit in
  // bytes, and whether an error is reported. A bare name runs without explicitRun. "--memory-mb
  // 64" is 64 << 20 = 67108864 bytes. A zero limit, "--run" with no file, an unknown option and
  // two job names are all errors.
  const std::vector<Case> cases = {
      {{}, "", false, false, false, 0, false},
      {{"--run", "a.mkc"}, "a.mkc", true, true, false, 0, false},
      {{"job"}, "job", true, false, false, 0, false},
      {{"--open", "a.mkc"}, "a.mkc", false, false, true, 0, false},
      {{"--memory-mb", "64", "--run", "x"}, "x", true, true, false, 64ull << 20, false},
      {{"--memory-mb", "0", "x"}, "", false, false, false, 0, true},
      {{"--run"}, "", false, false, false, 0, true},
      {{"--bogus"}, "", false, false, false, 0, true},
      {{"a", "b"}, "a", true, false, false, 0, true},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    // An error shows as a non-empty message. In error cases the other fields are not compared.
    EXPECT_EQ(!cl.error.empty(), c.error) << c.args.size();
    if (c.error) continue;
    EXPECT_EQ(cl.job, c.job);
    EXPECT_EQ(cl.run, c.run);
    EXPECT_EQ(cl.explicitRun, c.explicitRun);
    EXPECT_EQ(cl.open, c.open);
    EXPECT_EQ(cl.memoryLimit, c.memory);
  }
}

TEST(CommandLine, TheDesktopOpensJobFilesInTheWindowWithoutRunningThem) {
  testsupport::TempDir dir;
  std::string error;
  // RegisterFileType writes a desktop entry and a MIME package under the data folder it is given.
  ASSERT_TRUE(maplib::RegisterFileType(dir.path(), JobFileType(), "/opt/maps/mosaika", error)) << error;
  std::ifstream in(dir / "applications/mosaika.desktop");
  const std::string entry((std::istreambuf_iterator<char>(in)), {});
  // The desktop entry passes --open, which ParseCommandLine turns into opening the job without
  // running it.
  EXPECT_NE(entry.find("\nExec=\"/opt/maps/mosaika\" --open %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-mosaika-config;"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "mime/packages/mosaika-mkc.xml"));
  const CommandLine cl = ParseCommandLine({"--open", "/home/me/job.mkc"});
  EXPECT_FALSE(cl.run);
  EXPECT_TRUE(cl.open);
}

TEST(RunPieces, PaletteColoursWithinEighteenShareAnEntry) {
  std::vector<maplib::Rgb> output = {{0, 0, 0}, {255, 255, 255}, {0, 50, 210}};
  const std::vector<maplib::Rgb> source = {{10, 10, 10}, {20, 0, 0}, {255, 255, 255}, {9, 9, 9}};
  // Colours are compared by RGB distance; a colour within 18 of an entry shares it. {10,10,10} is
  // √300 ≈ 17.3 from black and maps to 0. {20,0,0} is 20 from its nearest entry, so it is appended
  // as entry 3. {9,9,9} is about 15.6 from black and maps to 0.
  const PaletteMatch m = MatchPalette(source, source.size(), output);
  EXPECT_EQ(m.colourMap[0], 0) << "distance 17.3";
  EXPECT_EQ(m.colourMap[1], 3) << "distance 20 adds an entry";
  EXPECT_EQ(m.colourMap[2], 1);
  EXPECT_EQ(m.colourMap[3], 0);
  EXPECT_EQ(m.newColours, 1);
  EXPECT_EQ(output.size(), 4u);
  // A full palette: the nearest entry, with a warning.
  std::vector<maplib::Rgb> full(255, maplib::Rgb{0, 0, 0});
  full[7] = {100, 100, 100};
  const PaletteMatch f = MatchPalette({{150, 150, 150}}, 1, full);
  EXPECT_EQ(f.colourMap[0], 7);
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_EQ(f.warnings[0], "Warning: palette full, color R58  G58  B58  set to R39  G39  B39  Dist 86.603");
  EXPECT_EQ(full.size(), 255u) << "entry 255 stays the background";
}

TEST(RunPieces, PercentTextCollarsAndTurns) {
  // In PercentText(total, done), a zero total prints "---%", done above total shows as 100%, 1000
  // of 3000 shows as 33%, and counts get thousands separators.
  EXPECT_EQ(PercentText(0, 5), "---%");
  EXPECT_EQ(PercentText(2000, 2010), "100% (2,010/2,000)");
  EXPECT_EQ(PercentText(3000, 1000), "33% (1,000/3,000)");
  // Sizes of 2.44, 6.437376 and 3.5 all give the same collars; the negative size gives the smaller
  // set.
  EXPECT_EQ(CollarsForPixelSize(2.44), (Collars{80, 164, 176, 176, 32, 20, 16}));
  EXPECT_EQ(CollarsForPixelSize(-4.0), (Collars{80, 125, 110, 110, 20, 12, 10}));
  EXPECT_EQ(CollarsForPixelSize(6.437376), (Collars{80, 164, 176, 176, 32, 20, 16}));
  EXPECT_EQ(CollarsForPixelSize(3.5), (Collars{80, 164, 176, 176, 32, 20, 16}));
  // (10, 0) turned 90 degrees about the origin lands on (0, 10).
  const maplib::ImagePoint p = RotatePixel(10, 0, 90, 0, 0);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 10);
  // An edge straight along y gives 90. An x shift of 10 over 500 gives atan(500 / 10) ≈ 88.854
  // degrees.
  EXPECT_EQ(WestEdgeDirection({100, 0, 16}, {100, 500, 16}), 90);
  EXPECT_NEAR(static_cast<double>(WestEdgeDirection({100, 0, 16}, {110, 500, 16})), 88.854, 1e-3);
}

TEST(RunPieces, CollarLinesBreakAtSeparatorsWithinEightyCharacters) {
  const std::string maps =
      "Map compiled from USGS Quads:   JELLICO WEST  JELLICO EAST  ELK VALLEY  PIONEER  CARYVILLE  "
      "LAKE CITY";
  // The line breaks at a separator so the first part holds at most 80 characters and ends with a
  // space; the parts join back to the input.
  const std::vector<std::string> lines = BreakCollarLine(maps);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LE(lines[0].size(), 80u);
  EXPECT_EQ(lines[0] + lines[1], maps);
  EXPECT_EQ(lines[0].back(), ' ');
  // Text with no separator is cut at exactly 80 characters.
  EXPECT_EQ(BreakCollarLine(std::string(100, 'x')),
            (std::vector<std::string>{std::string(80, 'x'), std::string(20, 'x')}));
  // The datum and zone line, the generator line and the map list are joined with '|'.
  EXPECT_EQ(CollarText(16, "  A  B"),
            "1927 North American Datum; 1,000-meter UTM grid zone 16|Generated by Mosaika "
            "(https://cartavo.example.org)|Map compiled from USGS Quads:   A  B");
}

TEST(RunPieces, ScaleBarLengthsFollowTheMapWidth) {
  // At a width of 33000 the bars read 5 km, 20,000 ft and 5 miles. At 4000 each bar is shorter.
  const auto wide = ScaleBarPieces(33000);
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0].label, "5 Kilometers");
  EXPECT_EQ(wide[1].label, "20,000 Feet");
  EXPECT_EQ(wide[2].label, "5 Miles");
  const auto narrow = ScaleBarPieces(4000);
  EXPECT_EQ(narrow[0].label, "1 Kilometer");
  EXPECT_EQ(narrow[1].label, "1000 Feet");
  EXPECT_EQ(narrow[2].label, "\xBD Mile");
}

// A narrow map's collar text ends before the scale bar. Drawn with and without the text,
// in the rows the bar takes every pixel the text changes lies left of the bar's "0".
TEST(RunPieces, CollarTextOfANarrowMapEndsBeforeTheScaleBar) {
  const Collars c;  // 50/125/110/110, fonts 20/12/10
  // Each image is one band holding the whole picture: a 400 × 300 pixel map area at 2.4 m per
  // pixel (960 m by 720 m of UTM) framed by the collars. The origin is moved up and left by the
  // collar widths so pixel (0, 0) is the image corner. Grids are off, and the logo path does not
  // exist.
  auto draw = [&](const std::string& text) {
    MosaicImage band;
    band.areaLeft = c.left, band.areaTop = c.top, band.areaWidth = 400, band.areaHeight = 300;
    band.width = c.left + 400 + c.right, band.height = c.top + 300 + c.bottom;
    band.northWest = geodesy::UtmCoord{700000, 4000000, 16};
    band.southEast = geodesy::UtmCoord{700960, 3999280, 16};
    band.record.UTMScaleX = 2.4L, band.record.UTMScaleY = -2.4L;
    band.record.UTMOriginX = 700000 - c.left * 2.4L, band.record.UTMOriginY = 4000000 + c.top * 2.4L;
    EXPECT_TRUE(band.AllocateBand(0, band.height));
    CollarRequest q;
    q.mapName = "NARROW";
    q.utmGrid = q.latLonGrid = false;
    q.collarText = text;
    q.collars = c;
    q.logoFile = "no-such-folder/MKLogo.BMP";  // no logo
    AnnotateMap(band, q);
    return band;
  };
  const MosaicImage bare = draw("");
  const MosaicImage lettered =
      draw(CollarText(16, "Bowling Knob  Panther Mountain  Brushy Bald  Williamsburg  Jellico  Saxton  Ketchen"));
  // The loop scans rows from 60 below the map frame to the image bottom. In each row barLeft is
  // the first non-background pixel left of the centre in the bare image, or the centre if there is
  // none.
  const int64_t frameBottom = c.top + 300, centre = c.left + 200;
  int64_t changedUnderBar = 0, changed = 0;
  for (int64_t y = frameBottom + 60; y < bare.height; ++y) {
    int64_t barLeft = centre;
    for (int64_t x = 0; x < centre; ++x)
      if (bare.Row(y)[x] != kBackground) {
        barLeft = x;
        break;
      }
    for (int64_t x = 0; x < bare.width; ++x)
      if (bare.Row(y)[x] != lettered.Row(y)[x]) {
        ++changed;
        // A changed pixel no more than 5 left of barLeft, or anywhere right of it, counts as under
        // the bar.
        if (x >= barLeft - 5) ++changedUnderBar;
      }
  }
  EXPECT_GT(changed, 0) << "the text reaches the bar's rows";
  EXPECT_EQ(changedUnderBar, 0);
}

// The run of CRLF pairs becomes a single space.
TEST(Unattended, OneLineReasons) {
  EXPECT_EQ(OneLine("North West corner must be West!\r\n\r\nPlease fix corners."),
            "North West corner must be West! Please fix corners.");
}

}  // namespace
