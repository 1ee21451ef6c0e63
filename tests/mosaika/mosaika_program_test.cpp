// The mosaika program started as a user starts it, on the small demo: an unattended run
// of the Tennessee block (3 x 3 quads across the zone 16/17 boundary) into a map for the
// viewer, opened the way the viewer opens Mosaika maps and compared with the source maps
// at sample points; a GeoTIFF with world file read by gdalinfo; and failures that end
// with one line and a non-zero exit.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "geodesy/utm.h"
#include "maplib/compressor.h"
#include "maplib/inifile.h"
#include "maplib/mapcache.h"
#include "maplib/winpath.h"
#include "mosaika/job.h"
#include "mosaika/unattended.h"
#include "tests/mkdemo/demo_fixture.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The program copied into a folder of its own with a configuration that reads the demo's
// maps and keeps its cache and outputs in the folder, so that runs never meet.
class Seamer {
 public:
  Seamer() {
    const auto& demo = mkdemotest::TheDemo();
    fs::create_directories(dir_ / "bin");
    fs::copy_file(MOSAIKA_PATH, bin(), fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(MOSAIKA_PATH).parent_path() / "Mosaika.html", dir_ / "bin" / "Mosaika.html");
    maplib::IniFile ini(demo.dir / "Cartavo.ini");
    maplib::WriteFolderKeys(ini, demo.dir);
    ini.WriteString("DIRECTORIES", "CacheDirectory", maplib::FolderText(dir_ / "CACHE"));
    ini.WriteString("DIRECTORIES", "MosaikaDir", maplib::FolderText(dir_ / "Mosaika"));
    ini.WriteString("OPTIONS", "CacheSize", "6");
    std::string error;
    EXPECT_TRUE(ini.UpdateFile(dir_ / "bin" / "Cartavo.ini", &error)) << error;
    fs::create_directories(dir_ / "Mosaika");
  }
  fs::path bin() const { return dir_ / "bin" / "mosaika"; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }

  // A job over the demo's Tennessee 1:24,000 block, a little inside its outer neatline.
  fs::path WriteJob(const std::string& name, const fs::path& output, bool collars = true) {
    mosaika::MosaikaJob job = mosaika::DefaultJob(dir_ / "Mosaika");
    job.recollar = collars;
    job.northWest = {-84.245L, 36.87L, geodesy::kNAD27};
    job.southEast = {-83.88L, 36.505L, geodesy::kNAD27};
    job.toViewer = output.extension() == ".CV3";
    (job.toViewer ? job.mapFile : job.exportFile) = output;
    const fs::path file = dir_ / "Mosaika" / name;
    EXPECT_TRUE(mosaika::SaveSetup(file, job, nullptr));
    return file;
  }

  testsupport::RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{bin().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv);
  }

 private:
  testsupport::TempDir temp_;
  fs::path dir_ = temp_.path();
};

maplib::PaletteImage ReadBitmap(const fs::path& path) {
  maplib::PaletteImage img;
  std::string error;
  EXPECT_TRUE(maplib::ReadBmp8(path, img, error)) << path << ": " << error;
  return img;
}

TEST(MosaikaProgram, UnattendedRunMakesAMapTheViewerOpensWithTheSourcesPixels) {
  Seamer seamer;
  const fs::path out = seamer / "Mosaika/TNBLOCK.CV3";
  // Without collars: the grid lines they draw would cover map pixels.
  const fs::path job = seamer.WriteJob("tnblock.mkc", out, false);
  const auto r = seamer.Run({"--run", job.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(fs::exists(seamer / "Mosaika/TNBLOCK.MI"));
  ASSERT_TRUE(fs::exists(seamer / "Mosaika/TNBLOCK.txt"));
  const std::string log = [&] {
    std::ifstream in(seamer / "bin/mosaika.LOG", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_NE(log.find("Mosaika run complete in "), std::string::npos) << log;

  // Opened as the viewer opens Mosaika maps: unpacked into its cache with its record.
  maplib::RecordingUserInterface ui;
  maplib::Compressor compressor(ui);
  maplib::PrepareHooks hooks;
  hooks.expandContainer = maplib::CompressorExpander(compressor);
  maplib::CacheCleaner cleaner;
  fs::create_directories(seamer / "VIEWERCACHE");
  const maplib::PrepareResult opened =
      maplib::PrepareMosaikaImage(out, seamer / "VIEWERCACHE", 0, 6, cleaner, ui, hooks);
  ASSERT_EQ(opened.outcome, maplib::PrepareOutcome::Unpacked) << opened.text;
  maplib::MapInfoRecord mosaic;
  ASSERT_TRUE(maplib::ReadMapRecord(out, mosaic, ui));
  EXPECT_EQ(maplib::MosaikaIndexOf(mosaic), maplib::kMosaika24K);
  const maplib::PaletteImage seamed = ReadBitmap(opened.image);
  ASSERT_EQ(seamed.width, mosaic.Width);

  // Every 37th pixel of the map area, away from the quads' neatlines (the seams), shows
  // the colour its source map has at the same ground (within a pixel: the maps of zone 17
  // are turned onto the zone-16 grid).
  const auto& table = mkdemotest::TheDemo().tn.table;
  std::map<int, maplib::PaletteImage> sources;
  int checked = 0, differ = 0;
  for (int y = 0; y < mosaic.Height; y += 37)
    for (int x = 0; x < mosaic.Width; x += 37) {
      long double e, n;
      maplib::PixelToUTM(mosaic, x, y, e, n);
      const geodesy::LatLon ll = geodesy::UTMToLatLon({e, n, mosaic.UTMZone, geodesy::kNAD27}, geodesy::kNAD27);
      const double fx = static_cast<double>(ll.X) / 0.125, fy = static_cast<double>(ll.Y) / 0.125;
      if (std::fabs(fx - std::round(fx)) < 0.01 || std::fabs(fy - std::round(fy)) < 0.01) continue;
      int index = -1;
      for (size_t i = 0; i < table.Count() && index < 0; ++i)
        if (maplib::MapTypeOfFilename(table[i].Filename) == maplib::kMap24K && maplib::PointInMap(ll, table[i]))
          index = static_cast<int>(i);
      if (index < 0) {
        // The rectangle's corners reach past the block (meridians slant in UTM): no map.
        EXPECT_EQ(seamed.at(x, y), 255) << x << ", " << y;
        continue;
      }
      const maplib::MapInfoRecord& src = table[index];
      if (!sources.count(index)) {
        const auto cached = maplib::FindNoCase(seamer / "CACHE", src.Filename + ".bmp");
        ASSERT_TRUE(cached) << src.Filename;
        sources[index] = ReadBitmap(*cached);
      }
      const maplib::PaletteImage& img = sources[index];
      const geodesy::UtmCoord u = geodesy::LatLonToUTM(ll, geodesy::kNAD27, src.UTMZone);
      const maplib::ImagePoint p = maplib::UTMToPixel(src, u.Easting, u.Northing);
      // The source's colour, or the output's palette entry within the matching distance.
      const maplib::Rgb want = seamed.palette[seamed.at(x, y)];
      const auto near = [&want](const maplib::Rgb& c) {
        const int dr = c.r - want.r, dg = c.g - want.g, db = c.b - want.b;
        return dr * dr + dg * dg + db * db < 18 * 18;
      };
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const long long sx = p.x + dx, sy = p.y + dy;
          if (sx >= 0 && sy >= 0 && sx < img.width && sy < img.height)
            found = near(img.palette[img.at(static_cast<int>(sx), static_cast<int>(sy))]);
        }
      ++checked;
      differ += !found;
    }
  EXPECT_GT(checked, 300);
  EXPECT_EQ(differ, 0) << "of " << checked;
}

// The viewer's own snapshot of the map centred on a position at 100 %: the view shows the
// Mosaika's pixels (found by matching), with the position at the view's centre, and the
// colours there are the source maps' at the same ground.
TEST(MosaikaProgram, TheViewersSnapshotShowsTheMosaikaMapWhereItBelongs) {
  Seamer seamer;
  const fs::path out = seamer / "Mosaika/TNVIEW.CV3";
  const auto r = seamer.Run({"--run", seamer.WriteJob("tnview.mkc", out, false).string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path shot = seamer / "shot.png";
  const std::string at = "N 36.6800 W 84.0900";
  const auto v = testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", (seamer / "bin/Cartavo.ini").string(), "TN",
                                          "--map", out.string(), "--at", at, "--zoom", "100", "--size", "800x600",
                                          "--snapshot", shot.string()});
  ASSERT_EQ(v.exitCode, 0) << v.err;
  const QImage picture(QString::fromStdString(shot.string()));
  ASSERT_FALSE(picture.isNull());
  maplib::RecordingUserInterface ui;
  maplib::Compressor compressor(ui);
  ASSERT_EQ(compressor.Explode(out, seamer / "TNVIEW.bmp"), maplib::kCompressOk);
  const maplib::PaletteImage seamed = ReadBitmap(seamer / "TNVIEW.bmp");
  maplib::MapInfoRecord mosaic;
  ASSERT_TRUE(maplib::ReadMapRecord(out, mosaic, ui));
  // Where the position lies in the Mosaika.
  const geodesy::UtmCoord p = geodesy::LatLonToUTM({-84.09L, 36.68L, geodesy::kNAD27}, geodesy::kNAD27, mosaic.UTMZone);
  const maplib::ImagePoint m = maplib::UTMToPixel(mosaic, p.Easting, p.Northing);
  // The offset (snapshot pixel - Mosaika pixel) at which the most sample pixels agree.
  const auto rgb = [&](int x, int y) {
    const maplib::Rgb c = seamed.palette[seamed.at(x, y)];
    return qRgb(c.r, c.g, c.b);
  };
  // Every snapshot pixel of the position's colour is a candidate for the position.
  int bestX = 0, bestY = 0, best = -1;
  const QRgb centre = rgb(static_cast<int>(m.x), static_cast<int>(m.y)) & 0xFFFFFF;
  for (int cy = 0; cy < picture.height(); ++cy)
    for (int cx = 0; cx < picture.width(); ++cx) {
      if ((picture.pixel(cx, cy) & 0xFFFFFF) != centre) continue;
      int agree = 0;
      for (int k = -6; k <= 6; ++k)
        for (int j = -6; j <= 6; ++j) {
          const int sx = cx + 9 * j, sy = cy + 9 * k;
          const int mx = static_cast<int>(m.x) + 9 * j, my = static_cast<int>(m.y) + 9 * k;
          if (sx < 0 || sy < 0 || sx >= picture.width() || sy >= picture.height() || mx < 0 || my < 0 ||
              mx >= seamed.width || my >= seamed.height)
            continue;
          agree += (picture.pixel(sx, sy) & 0xFFFFFF) == (rgb(mx, my) & 0xFFFFFF);
        }
      if (agree > best) best = agree, bestX = cx, bestY = cy;
    }
  EXPECT_GE(best, 160) << "of 169 samples";
  // The position sits at the middle of the picture's map view (within the toolbars and
  // status line around it).
  EXPECT_NEAR(bestX, picture.width() / 2, 40);
  EXPECT_NEAR(bestY, picture.height() / 2, 60);
}

// A map larger than the memory allowed is made in strips: the viewer opens the same
// picture as from a run in one piece.
TEST(MosaikaProgram, AMapMadeInStripsIsTheMapMadeWhole) {
  Seamer seamer;
  // The same name (the collar shows it) in two folders.
  const fs::path whole = seamer / "Mosaika/whole/TN.CV3", strips = seamer / "Mosaika/strips/TN.CV3";
  auto r = seamer.Run({"--run", seamer.WriteJob("whole.mkc", whole).string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = seamer.Run({"--memory-mb", "1", "--run", seamer.WriteJob("strips.mkc", strips).string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  maplib::RecordingUserInterface ui;
  maplib::Compressor compressor(ui);
  maplib::PrepareHooks hooks;
  hooks.expandContainer = maplib::CompressorExpander(compressor);
  maplib::CacheCleaner cleaner;
  fs::create_directories(seamer / "VIEWERCACHE");
  fs::create_directories(seamer / "VIEWERCACHE2");
  const auto a = maplib::PrepareMosaikaImage(whole, seamer / "VIEWERCACHE", 0, 6, cleaner, ui, hooks);
  const auto b = maplib::PrepareMosaikaImage(strips, seamer / "VIEWERCACHE2", 0, 6, cleaner, ui, hooks);
  ASSERT_EQ(a.outcome, maplib::PrepareOutcome::Unpacked) << a.text;
  ASSERT_EQ(b.outcome, maplib::PrepareOutcome::Unpacked) << b.text;
  const maplib::PaletteImage wholeImage = ReadBitmap(a.image), stripImage = ReadBitmap(b.image);
  EXPECT_GT(wholeImage.width * static_cast<int64_t>(wholeImage.height), 1 << 20) << "more than one strip";
  EXPECT_TRUE(wholeImage.palette == stripImage.palette);
  EXPECT_TRUE(wholeImage.pixels == stripImage.pixels);
}

TEST(MosaikaProgram, GeoTiffWithWorldFileIsPlacedByGdal) {
  if (!testsupport::HaveProgram("gdalinfo")) GTEST_SKIP() << "gdalinfo (gdal-bin) is not installed";
  Seamer seamer;
  const fs::path out = seamer / "Mosaika/tnblock.tif";
  // The older form: a bare job name without extension, taken from the seamer's folder.
  seamer.WriteJob("tifjob.mkc", out);
  const auto r = seamer.Run({"tifjob"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(fs::exists(seamer / "Mosaika/tnblock.tfw"));
  const std::string info = [&] {
    std::ifstream in(seamer / "Mosaika/tnblock.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  int width = 0, height = 0;
  const size_t at = info.find("Image Size Pixels = ");
  ASSERT_NE(at, std::string::npos);
  std::string sizes = info.substr(at + 20, 20);
  sizes.erase(std::remove(sizes.begin(), sizes.end(), ','), sizes.end());
  std::sscanf(sizes.c_str(), "%d %d", &width, &height);
  for (const char* source : {"WORLDFILE", "INTERNAL"}) {
    SCOPED_TRACE(source);
    const auto g = testsupport::RunProgram({"gdalinfo", "--config", "GDAL_GEOREF_SOURCES", source, out.string()});
    ASSERT_EQ(g.exitCode, 0) << g.err;
    int w = 0, h = 0;
    double ox = 0, oy = 0, px = 0, py = 0;
    for (const std::string& line : testsupport::Lines(g.out)) {
      std::sscanf(line.c_str(), "Size is %d, %d", &w, &h);
      std::sscanf(line.c_str(), "Origin = (%lf,%lf)", &ox, &oy);
      std::sscanf(line.c_str(), "Pixel Size = (%lf,%lf)", &px, &py);
    }
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_NEAR(px, -py, 1e-9);
    EXPECT_GT(px, 0);
    // The north-west neatline corner lies 176 pixels in and 80 down (the collars).
    const geodesy::UtmCoord nw = geodesy::LatLonToUTM({-84.245L, 36.87L, geodesy::kNAD27}, geodesy::kNAD27, 16);
    EXPECT_NEAR(ox + 176 * px, static_cast<double>(nw.Easting), 1e-3) << g.out;
    EXPECT_NEAR(oy + 80 * py, static_cast<double>(nw.Northing), 1e-3) << g.out;
    if (std::string(source) == "INTERNAL") {
      EXPECT_NE(g.out.find("NAD27 / UTM zone 16N"), std::string::npos) << g.out;
    }
  }
}

// The override file beside the program changes one run's settings and goes; the log of
// the run lies beside the program.
TEST(MosaikaProgram, TheOverrideFileChangesOneRunAndIsDeleted) {
  Seamer seamer;
  const fs::path job = seamer.WriteJob("base.mkc", seamer / "Mosaika/base.CV3");
  std::ofstream(seamer / "bin/mosaika.DEF") << "[Config]\r\nOutFile=override.png\r\nCRVType=0\r\n";
  const auto r = seamer.Run({"--run", job.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(seamer / "Mosaika/override.png"));
  EXPECT_FALSE(fs::exists(seamer / "Mosaika/base.CV3"));
  EXPECT_FALSE(fs::exists(seamer / "bin/mosaika.DEF"));
  std::ifstream in(seamer / "bin/mosaika.LOG", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("Reading override configuration from " + (seamer / "bin/mosaika.DEF").string() + "\r\n"),
            std::string::npos)
      << log;
}

// A job file opened from the desktop (--open) shows the window with it and runs nothing;
// a second start meanwhile brings the first forward and ends at once.
TEST(MosaikaProgram, OpeningAJobShowsTheWindowAndASecondCopyStepsAside) {
  setenv("CARTAVO_SESSION", ("mosaika-test-" + std::to_string(getpid())).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Seamer seamer;
  const fs::path job = seamer.WriteJob("opened.mkc", seamer / "Mosaika/opened.CV3");
  testsupport::RunResult first, second;
  std::thread window([&] {
    first = testsupport::RunProgram({"timeout", "8", seamer.bin().string(), "--open", job.string()});
  });
  std::this_thread::sleep_for(std::chrono::seconds(3));
  second = seamer.Run({"--open", job.string()});
  window.join();
  EXPECT_EQ(first.exitCode, 124) << "the window stayed open until stopped";
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_FALSE(fs::exists(seamer / "Mosaika/opened.CV3")) << "opening a job runs nothing";
  unsetenv("CARTAVO_SESSION");
}

TEST(MosaikaProgram, FailuresExitNonZeroWithOneLineNamingTheCause) {
  Seamer seamer;
  // No such job.
  auto r = seamer.Run({"--run", (seamer / "Mosaika/none.mkc").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "mosaika: the job file " + (seamer / "Mosaika/none.mkc").string() + " does not exist\n");
  // The maps are gone: the first map cannot be loaded.
  const fs::path job = seamer.WriteJob("lost.mkc", seamer / "Mosaika/lost.CV3");
  maplib::IniFile ini(seamer / "bin/Cartavo.ini");
  ini.WriteString("DIRECTORIES", "DataDirectory", maplib::FolderText(seamer / "nowhere"));
  ASSERT_TRUE(ini.UpdateFile());
  r = seamer.Run({"--run", job.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("mosaika: FATAL ERROR: Unable to load the input map file K", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(seamer / "Mosaika/lost.CV3"));
  // Nonsense on the command line.
  r = seamer.Run({"--memory-mb", "lots", "x"});
  EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
