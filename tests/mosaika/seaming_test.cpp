// The seaming run on a made-up map set straddling the UTM zone 16/17 boundary: every
// output pixel shows the ground under it, a run in strips gives the same picture, the
// run's checks and failures leave nothing behind, and the collars and companions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "geodesy/utm.h"
#include "maplib/bmp8.h"
#include "maplib/compressor.h"
#include "maplib/mapinfo.h"
#include "mosaika/outputfiles.h"
#include "mosaika/seamingrun.h"
#include "tests/mosaika/synthetic.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using mosaika::RunResult;
using mosaikatest::JobOver;
using mosaikatest::MakeSet;
using mosaikatest::MemoryLoader;

// Four maps of 0.03 x 0.025 degrees with 25 m pixels: the western two in zone 16, the
// eastern two in zone 17.
const mosaikatest::SyntheticSet& Block() {
  // A function-local static, so the set is built once and shared by every test that uses it. With
  // its western edge at 84.03 W and two columns 0.03 degrees wide, the column boundary falls on 84
  // W, which is the zone 16/17 boundary.
  static const mosaikatest::SyntheticSet set = MakeSet(2, 2, 36.5, -84.03, 0.03, 0.025, 25);
  return set;
}

// A file that cannot be opened yields an empty string, not an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The result of one call to Seam. The image is decoded only for a finished BMP output, so it stays
// empty for .CV3, PNG or TIFF runs.
struct Seamed {
  mosaika::RunReport report;
  maplib::RecordingUserInterface ui;
  maplib::PaletteImage image;
};

// Runs the shared block unattended through a MemoryLoader, with the cache in the output's folder.
// The ASSERT below returns only from Seam, so each caller checks report.result itself.
void Seam(const mosaika::MosaikaJob& job, Seamed& s, uint64_t memoryLimit = 0, const mosaika::RunHooks& hooks = {}) {
  auto& set = const_cast<mosaikatest::SyntheticSet&>(Block());
  MemoryLoader loader(set);
  mosaika::RunOptions options;
  options.autoRun = true;
  options.memoryLimit = memoryLimit;
  options.cacheDir = job.OutputPath().parent_path();
  s.report = mosaika::RunSeaming(set.table, job, options, loader, s.ui, hooks);
  std::string error;
  // A .CV3 output is a container holding the bitmap, not a bitmap, so only BMP outputs are read
  // back here.
  if (s.report.result == RunResult::Done && mosaika::OutputKindOf(job.OutputPath()) == mosaika::OutputKind::Bmp) {
    ASSERT_TRUE(maplib::ReadBmp8(job.OutputPath(), s.image, error)) << error;
  }
}

TEST(SeamingRun, EveryPixelOfTheMapAreaShowsTheGroundUnderItInBothZones) {
  testsupport::TempDir dir;
  Seamed s;
  Seam(JobOver(Block(), dir / "block.bmp"), s);
  ASSERT_EQ(s.report.result, RunResult::Done);
  maplib::MapInfoRecord r;
  // The same job is run again, this time into a .CV3, because that form carries the map record the
  // pixels are placed with.
  mosaika::MosaikaJob job = JobOver(Block(), dir / "block.bmp");
  // The record the run placed the picture with, rebuilt from its information text's
  // neighbours: read it back from a ".CV3" run of the same job.
  Seamed cv3;
  job.toViewer = true;
  job.mapFile = dir / "block.CV3";
  Seam(job, cv3);
  ASSERT_EQ(cv3.report.result, RunResult::Done);
  maplib::RecordingUserInterface ui;
  ASSERT_TRUE(maplib::ReadMapRecord(dir / "block.CV3", r, ui));
  // Both runs must give the same size, or the record could not place the BMP's pixels.
  EXPECT_EQ(r.Width, s.image.width);
  EXPECT_EQ(r.Height, s.image.height);
  // The block spans 84.03 W to 83.97 W, so its mean longitude is 84 W, and 84 W falls in zone 17
  // (84 W to 78 W).
  EXPECT_EQ(r.UTMZone, 17) << "the zone of the mean longitude, 84 W";
  // Both zones were used; the zone-16 maps were turned onto the zone-17 grid.
  int turned = 0;
  // One log line per zone-16 map re-projected onto the zone-17 grid, giving 2 for the block's
  // western pair.
  for (const std::string& l : s.ui.logged) turned += l.find("UTM Zone translated") != std::string::npos;
  EXPECT_EQ(turned, 2);
  int checked = 0, wrong = 0, unfilled = 0;
  // 2.5 pixels x 25 m = 62.5 m, and 62.5 / 90000 is about 0.00069 degrees.
  const double margin = 2.5 * 25 / 90000.0;  // two and a half pixels, in degrees (about)
  for (int y = 0; y < s.image.height; ++y)
    for (int x = 0; x < s.image.width; ++x) {
      const uint8_t index = s.image.at(x, y);
      // The background index marks output pixels no map was copied into, and the test requires
      // there are none.
      if (index == mosaika::kBackground) {
        ++unfilled;
        continue;
      }
      long double e, n;
      maplib::PixelToUTM(r, x, y, e, n);
      const geodesy::LatLon ll = geodesy::UTMToLatLon({e, n, r.UTMZone, geodesy::kNAD27}, geodesy::kNAD27);
      const double lon = static_cast<double>(ll.X), lat = static_cast<double>(ll.Y);
      // Near a cell's edge, resampling may pick the neighbouring cell's colour, so those pixels
      // are skipped.
      if (mosaikatest::NearCellEdge(lon, lat, margin)) continue;
      ++checked;
      // The colour the map has there, or the output's entry within the matching distance.
      const maplib::Rgb want = mosaikatest::SyntheticPalette()[mosaikatest::CellColour(lon, lat)];
      const maplib::Rgb got = s.image.palette[index];
      const int dr = want.r - got.r, dg = want.g - got.g, db = want.b - got.b;
      // Squared RGB distance against 18 x 18 = 324. For example, an error of (10, 10, 10) gives
      // 300 and passes, while (11, 11, 11) gives 363 and fails.
      if (dr * dr + dg * dg + db * db >= 18 * 18) ++wrong;
    }
  EXPECT_EQ(unfilled, 0) << "the last column and row are filled too";
  // More than a third of all pixels must be checked, so the edge margin cannot skip most of the
  // picture.
  EXPECT_GT(checked, s.image.width * s.image.height / 3);
  EXPECT_EQ(wrong, 0) << "of " << checked;
}

TEST(SeamingRun, SmallBlockMatchesItsGoldenPicture) {
  testsupport::TempDir dir;
  Seamed s;
  Seam(JobOver(Block(), dir / "golden.bmp"), s);
  ASSERT_EQ(s.report.result, RunResult::Done);
  const fs::path golden = fs::path(CARTAVO_SOURCE_DIR) / "tests/mosaika/golden/block2x2.bmp";
  // With CARTAVO_UPDATE_GOLDEN set, this run's output replaces the stored picture first, so the
  // comparison below then passes by construction.
  if (std::getenv("CARTAVO_UPDATE_GOLDEN"))
    fs::copy_file(dir / "golden.bmp", golden, fs::copy_options::overwrite_existing);
  // A byte-for-byte comparison, covering the header and palette as well as the pixels.
  EXPECT_TRUE(Slurp(dir / "golden.bmp") == Slurp(golden)) << "compare with " << golden;
}

TEST(SeamingRun, StripsGiveTheSamePictureAsTheWholeImage) {
  testsupport::TempDir dir;
  Seamed whole, strips;
  Seam(JobOver(Block(), dir / "whole.bmp"), whole);
  // BMP rows are padded to a multiple of 4 bytes, so a width of 250 gives (253 / 4) x 4 = 252
  // bytes per row.
  const uint64_t rowBytes = (static_cast<uint64_t>(whole.image.width) + 3) / 4 * 4;
  // A budget of about 17 padded 8-bit rows forces the run to work in many strips.
  Seam(JobOver(Block(), dir / "strips.bmp"), strips, rowBytes * 17);
  ASSERT_EQ(strips.report.result, RunResult::Done);
  // More than five bands proves the limit really split the run before the pictures are compared.
  EXPECT_GT(strips.report.bands, 5);
  // The scan finds the maps from their neatlines, so every strip copies the same maps in
  // the same order.
  EXPECT_TRUE(strips.image == whole.image);
}

TEST(SeamingRun, EachMapIsLoadedOnceAndNamedInOrderOfUse) {
  testsupport::TempDir dir;
  auto& set = const_cast<mosaikatest::SyntheticSet&>(Block());
  MemoryLoader loader(set);
  maplib::RecordingUserInterface ui;
  mosaika::RunOptions options;
  options.autoRun = true;
  const auto report = mosaika::RunSeaming(set.table, JobOver(set, dir / "once.png"), options, loader, ui);
  ASSERT_EQ(report.result, RunResult::Done);
  // The loader records a count per map index, and four entries each equal to 1 means no map was
  // loaded twice across the whole run.
  EXPECT_EQ(loader.loads.size(), 4u);
  for (const auto& [index, count] : loader.loads) EXPECT_EQ(count, 1) << index;
  // The first 14 characters fix which map the used-maps list names first.
  EXPECT_EQ(report.usedMaps.substr(0, 14), "  SYNTH 1-0  S");
  EXPECT_GE(report.filled, report.total);
}

TEST(SeamingRun, FailuresEndTheRunWithTheirMessageAndWriteNothing) {
  struct Case {
    const char* name;
    // Changes the valid job made by JobOver into the failing one.
    std::function<void(mosaika::MosaikaJob&)> change;
    // The last case sets this to 3 so that a map load fails. The others keep -1 and fail on the
    // job itself.
    int failAt;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"corners swapped east-west", [](mosaika::MosaikaJob& j) { std::swap(j.northWest.X, j.southEast.X); }, -1,
       "North West corner must be West of South West corner!\r\n\r\nPlease fix corners or Width and try again."},
      {"corners swapped north-south", [](mosaika::MosaikaJob& j) { std::swap(j.northWest.Y, j.southEast.Y); }, -1,
       "North West corner must be North of South West corner!\r\n\r\nPlease fix corners or Height and try again."},
      {"no output name", [](mosaika::MosaikaJob& j) { j.exportFile = ""; }, -1,
       "FATAL ERROR: Please specify an output filename to write a Mosaika to."},
      {"corners off every map", [](mosaika::MosaikaJob& j) { j.northWest.X -= 1, j.southEast.X -= 1; }, -1,
       "No map source found for base of destination map, processing aborted."},
      {"unsupported picture, unattended", [](mosaika::MosaikaJob& j) { j.exportFile.replace_extension(".jpg"); }, -1,
       "The Mosaika image was not saved!"},
      {"a map that cannot be loaded", [](mosaika::MosaikaJob&) {}, 3,
       "FATAL ERROR: Unable to load the input map file K11SYN, processing aborted."},
  };
  // Each case gets its own temporary folder, loader and interface, so no case's loads or messages
  // carry into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    mosaika::MosaikaJob job = JobOver(Block(), dir / "out.bmp");
    c.change(job);
    auto& set = const_cast<mosaikatest::SyntheticSet&>(Block());
    MemoryLoader loader(set);
    loader.failAt = c.failAt;
    maplib::RecordingUserInterface ui;
    mosaika::RunOptions options;
    options.autoRun = true;
    const auto report = mosaika::RunSeaming(set.table, job, options, loader, ui);
    EXPECT_EQ(report.result, RunResult::Failed);
    ASSERT_FALSE(ui.messages.empty());
    // The first message shown must be the cause, word for word, including its CRLF breaks.
    EXPECT_EQ(ui.messages.front().text, c.message);
    // A failed run must leave no output, temporary or companion file behind.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing is written";
  }
}

TEST(SeamingRun, AnExistingOutputStaysWhenTheUserDeclinesOrTheRunIsStopped) {
  testsupport::TempDir dir;
  const fs::path out = dir / "kept.bmp";
  std::ofstream(out) << "old picture";
  auto& set = const_cast<mosaikatest::SyntheticSet&>(Block());
  MemoryLoader loader(set);
  maplib::RecordingUserInterface ui;
  // Without autoRun, the run asks before overwriting, and the recording interface's default answer
  // declines.
  mosaika::RunOptions options;  // with the window: asks before overwriting
  auto report = mosaika::RunSeaming(set.table, JobOver(set, out), options, loader, ui);
  // Declining ends the run as Declined, not Failed.
  EXPECT_EQ(report.result, RunResult::Declined);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0], "The output file " + out.string() + " already exists. Is it OK to overwrite this file?");
  EXPECT_TRUE(ui.messages.empty()) << "declining shows no error box";

  // Stopped half-way through the maps (in strips, after the first strip was written).
  ui.answer = true;
  int polls = 0;
  mosaika::RunHooks hooks;
  // Each poll of the hook counts, and the 61st poll asks the run to stop.
  hooks.stopRequested = [&] { return ++polls > 60; };
  // A 64 KiB budget makes the run work in strips, so the stop comes after output has started.
  options.memoryLimit = 64 * 1024;
  report = mosaika::RunSeaming(set.table, JobOver(set, out), options, loader, ui, hooks);
  EXPECT_EQ(report.result, RunResult::Stopped);
  EXPECT_EQ(ui.messages.back().text, "User aborted Mosaika run...");
  // The old file is untouched, so the new picture never replaced it.
  EXPECT_EQ(Slurp(out), "old picture");
  // Exactly one entry, kept.bmp, remains in the folder: no strip or temporary file survives.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(SeamingRun, AScanShorterThanItsRecordGivesItsEdgePixels) {
  // The south-west map's picture lost its lower 40 rows: the rows under its neatline that
  // are gone take the last row there is (no read past the picture, nor its top row).
  // All in zone 16, so that the map lies on the output's grid.
  mosaikatest::SyntheticSet set = MakeSet(2, 2, 36.5, -84.13, 0.03, 0.025, 25);
  maplib::PaletteImage& cut = set.images[0];
  cut.height -= 40;
  // The pixel buffer is shrunk to match the reduced height, so the cut image stays consistent.
  cut.pixels.resize(static_cast<size_t>(cut.width) * cut.height);
  testsupport::TempDir dir;
  MemoryLoader loader(set);
  maplib::RecordingUserInterface ui;
  mosaika::RunOptions options;
  options.autoRun = true;
  options.cacheDir = dir.path();
  const auto report = mosaika::RunSeaming(set.table, JobOver(set, dir / "cut.CV3"), options, loader, ui);
  ASSERT_EQ(report.result, RunResult::Done);
  maplib::MapInfoRecord r;
  ASSERT_TRUE(maplib::ReadMapRecord(dir / "cut.CV3", r, ui));
  maplib::Compressor compressor(ui);
  ASSERT_EQ(compressor.Explode(dir / "cut.CV3", dir / "cut.bmp"), maplib::kCompressOk);
  maplib::PaletteImage img;
  std::string error;
  ASSERT_TRUE(maplib::ReadBmp8(dir / "cut.bmp", img, error)) << error;
  const maplib::MapInfoRecord& src = set.table[0];
  int checked = 0;
  // The left third of the output lies under the western maps, stepping every 5th column.
  for (int x = 0; x < img.width / 3; x += 5) {
    // The output's last row lies south of the rows the cut picture still has, as the ASSERT below
    // confirms.
    const int y = img.height - 1;  // below the rows the picture still has
    long double e, n;
    maplib::PixelToUTM(r, x, y, e, n);
    const maplib::ImagePoint p = maplib::UTMToPixel(src, e, n);
    ASSERT_GE(p.y, cut.height) << "the row is one the picture lost";
    // The expected colour is the cut picture's last remaining row at the same column.
    const maplib::Rgb want = cut.palette[cut.at(static_cast<int>(p.x), cut.height - 1)];
    const maplib::Rgb got = img.palette[img.at(x, y)];
    const int dr = want.r - got.r, dg = want.g - got.g, db = want.b - got.b;
    EXPECT_LT(dr * dr + dg * dg + db * db, 18 * 18) << x;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST(SeamingRun, RefusesToUseMoreThan3001SourceMaps) {
  // 62 x 60 maps of about 90 m, 5 m pixels, all in zone 16.
  static mosaikatest::SyntheticSet many = MakeSet(62, 60, 36.5, -84.4, 0.001, 0.001, 5);
  testsupport::TempDir dir;
  MemoryLoader loader(many);
  maplib::RecordingUserInterface ui;
  mosaika::RunOptions options;
  options.autoRun = true;
  const auto report = mosaika::RunSeaming(many.table, JobOver(many, dir / "many.bmp", 0.002), options, loader, ui);
  EXPECT_EQ(report.result, RunResult::Failed);
  // The refusal happens while planning, before any map is loaded.
  EXPECT_TRUE(loader.loads.empty()) << "refused before any map is loaded";
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.front().text.find("more than 3001 source maps"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SeamingRun, CollarsFrameTheMapAreaAndTheCompanionsDescribeIt) {
  testsupport::TempDir dir;
  mosaika::MosaikaJob job = JobOver(Block(), dir / "framed.CV3");
  job.recollar = true;
  job.latLonGrid = true;
  Seamed s;
  Seam(job, s);
  ASSERT_EQ(s.report.result, RunResult::Done);
  const mosaika::Collars c = s.report.collars;
  // The left collar of 176 pixels and top collar of 80 pixels reappear in the origin checks below.
  EXPECT_EQ(c, (mosaika::Collars{80, 164, 176, 176, 32, 20, 16}));  // 25 m pixels
  maplib::MapInfoRecord r;
  maplib::RecordingUserInterface ui;
  ASSERT_TRUE(maplib::ReadMapRecord(dir / "framed.CV3", r, ui));
  EXPECT_EQ(r.Ack, "USGS source");
  EXPECT_EQ(r.MapSetCodeField, "**");
  EXPECT_EQ(r.MapName, "framed.CV3");
  EXPECT_EQ(r.Filename, "");
  // The picture's origin lies one left collar west of the map area: 176 x 25 m = 4400 m west of
  // WUTM.
  EXPECT_NEAR(static_cast<double>(r.UTMOriginX), static_cast<double>(r.WUTM - 176 * 25), 1e-6);
  // The origin lies one top collar north: 80 x 25 m = 2000 m north of NUTM.
  EXPECT_NEAR(static_cast<double>(r.UTMOriginY), static_cast<double>(r.NUTM + 80 * 25), 1e-6);
  // The container holds the bitmap the viewer opens.
  maplib::Compressor compressor(ui);
  ASSERT_EQ(compressor.Explode(dir / "framed.CV3", dir / "framed.bmp"), maplib::kCompressOk);
  maplib::PaletteImage img;
  std::string error;
  ASSERT_TRUE(maplib::ReadBmp8(dir / "framed.bmp", img, error)) << error;
  EXPECT_EQ(img.width, r.Width);
  EXPECT_EQ(img.height, r.Height);
  // The neatline's inner corners, derived from the collars. For example, right = Width - 176.
  const int left = c.left, top = c.top, right = r.Width - c.right, bottom = r.Height - c.bottom;
  for (int x = left; x <= right; x += 7) {
    // Every 7th pixel along the frame must be palette index 0, the same ink counted in the bottom
    // collar.
    EXPECT_EQ(img.at(x, top), 0) << x;
    EXPECT_EQ(img.at(x, bottom), 0) << x;
  }
  for (int y = top; y <= bottom; y += 7) {
    EXPECT_EQ(img.at(left, y), 0) << y;
    EXPECT_EQ(img.at(right, y), 0) << y;
  }
  int inked = 0;  // lettering and scale bar in the bottom collar
  // Starting two rows below the neatline keeps the frame itself out of the ink count.
  for (int y = bottom + 2; y < r.Height; ++y)
    for (int x = 0; x < r.Width; ++x) inked += img.at(x, y) == 0;
  EXPECT_GT(inked, 500);
  const std::string info = Slurp(dir / "framed.txt");
  EXPECT_EQ(info.substr(0, 26), "; Mosaika Map Information.");
  // The information text uses CRLF line ends and writes the pixel size with three decimals.
  EXPECT_NE(info.find("\r\n[MR]\r\nPixel=25.000\r\n[HR]\r\n"), std::string::npos);
  EXPECT_NE(info.find("Image Size Pixels = " + std::to_string(r.Width) + "  " + std::to_string(r.Height) + "\r\n"),
            std::string::npos);
  EXPECT_NE(info.find("Included Maps =   SYNTH"), std::string::npos);
}

}  // namespace
