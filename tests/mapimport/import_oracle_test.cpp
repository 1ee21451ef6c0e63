// cartavo-tool import against GDAL's own tools: sources made and reprojected with
// gdal_translate and gdalwarp, their colours at ground points read with gdallocationinfo,
// the imported maps read back through the map library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "geodesy/utm.h"
#include "mapimport/importframe.h"
#include "maplib/bmp8.h"
#include "maplib/cvmfile.h"
#include "maplib/mapinfo.h"
#include "maplib/maptable.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using maplib::Rgb;
using testsupport::RunProgram;

// The pattern: 480 x 480 pixels of 2.4 m in NAD27 UTM zone 16, a few hundred metres west
// of the zone 17 boundary, in 24-pixel blocks of 16 colours.
constexpr double kWest = 760000, kNorth = 4060000, kPixel = 2.4;
// The picture spans 480 x 2.4 = 1152 m on each side, and 480 / 24 gives a 20 x 20 grid of blocks.
constexpr int kSide = 480, kBlock = 24;

// Entry i is (16i, 53i mod 256, 97i mod 256); for example i = 5 gives (80, 9, 229). The red value
// 16i differs for each of the 16 entries, so the red channel alone tells the colours apart, which
// the grey case of the 16-bit test relies on.
std::vector<Rgb> PatternPalette() {
  std::vector<Rgb> p;
  for (int i = 0; i < 16; ++i)
    p.push_back(
        Rgb{static_cast<uint8_t>(i * 16), static_cast<uint8_t>(i * 53 % 256), static_cast<uint8_t>(i * 97 % 256)});
  return p;
}
// Take x = 50, y = 30: that is block (2, 1), and (14 + 3) % 16 = 1. Neighbours across a vertical
// block edge differ by 7 mod 16, and across a horizontal edge by 3, so every block edge is a
// change of colour.
int PatternIndex(int x, int y) { return ((x / kBlock) * 7 + (y / kBlock) * 3) % 16; }

// The suite depends on all three GDAL programs, so one missing program makes every test skip.
bool HaveGdalTools() {
  for (const char* p : {"gdal_translate", "gdalwarp", "gdallocationinfo"})
    if (!testsupport::HaveProgram(p)) return false;
  return true;
}

// An ASSERT here only returns from RunTool, so a failed tool run marks the test failed but the
// caller carries on with its next step.
void RunTool(const std::vector<std::string>& argv) {
  const auto r = RunProgram(argv);
  ASSERT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
}

// Runs the tool under test with its import subcommand. Exit code, stdout and stderr come back for
// the test to check.
testsupport::RunResult Import(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {CARTAVO_TOOL_PATH, "import"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // The map is keyed by path relative to dir, so two snapshots of the same set can be compared
  // with == even if the set's root path changes; that comparison is how tests prove that a refused
  // import changed nothing.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files[fs::relative(e.path(), dir).string()] = s.str();
  }
  return files;
}

// One map of an imported set: its map-information record and its decoded picture.
struct Imported {
  maplib::MapInfoRecord record;
  maplib::PaletteImage image;
};

// Reads the records file DB/<code>.MI and the MAPDATA/<Filename>.CVM picture of each record, keyed
// by MapName. A read failure is recorded with EXPECT and does not stop the test, so a broken set
// shows up as missing or empty maps in later checks.
std::map<std::string, Imported> ReadSet(const fs::path& set, const std::string& code) {
  std::vector<maplib::MapInfoRecord> records;
  EXPECT_TRUE(maplib::ReadMapInfoFile(set / "DB" / (code + ".MI"), records));
  std::map<std::string, Imported> maps;
  for (const auto& r : records) {
    Imported m;
    m.record = r;
    std::string reason;
    EXPECT_EQ(maplib::ReadCvm(set / "MAPDATA" / (r.Filename + ".CVM"), maplib::kDefaultCvmCallerId, m.image, &reason),
              maplib::kExtractOk)
        << reason;
    maps[r.MapName] = std::move(m);
  }
  return maps;
}

// The imported map's colour at a NAD27 UTM zone 16 point: the pixel whose area holds it.
std::optional<Rgb> ColourAt(const Imported& m, double e, double n) {
  // Pixel column = floor((e − origin) / scale). With an origin of 760000 and a scale of 2.4, e =
  // 760064.8 gives 27.
  const long long x = static_cast<long long>(
      std::floor((e - static_cast<double>(m.record.UTMOriginX)) / static_cast<double>(m.record.UTMScaleX)));
  // Imported records carry a negative Y scale, so northings below the origin give positive rows.
  // For example, 30 m south with a scale of −2.4 gives 12.5, which is row 12.
  const long long y = static_cast<long long>(
      std::floor((n - static_cast<double>(m.record.UTMOriginY)) / static_cast<double>(m.record.UTMScaleY)));
  // A point off the picture gives nullopt, not a clamped edge pixel, so callers can tell "does not
  // reach" apart from a wrong colour.
  if (x < 0 || y < 0 || x >= m.image.width || y >= m.image.height) return std::nullopt;
  return m.image.palette[m.image.at(static_cast<int>(x), static_cast<int>(y))];
}

// gdallocationinfo's colours of `source` at NAD27 UTM zone 16 points (the tool takes
// them to the source's own frame); a palette index is looked up in `palette`.
std::vector<std::optional<Rgb>> SourceColours(const fs::path& source,
                                              const std::vector<std::pair<double, double>>& points,
                                              const std::vector<Rgb>* palette) {
  // Each point goes to gdallocationinfo's stdin as "easting northing" on its own line. -l_srs
  // declares those coordinates as NAD27 UTM zone 16, whatever frame the source is in.
  std::string input;
  for (const auto& [e, n] : points) input += std::to_string(e) + " " + std::to_string(n) + "\n";
  const auto r = RunProgram({"gdallocationinfo", "-valonly", "-l_srs", "EPSG:26716", source.string()}, input);
  const auto lines = testsupport::Lines(r.out);
  // With -valonly the tool prints one line per band per point: one palette index for a paletted
  // source, three values for an RGB one.
  const size_t bands = palette ? 1 : 3;
  std::vector<std::optional<Rgb>> out;
  // Stops when the lines run out or every point has a result. A short output therefore gives fewer
  // results than points, which callers catch with their size ASSERT.
  for (size_t i = 0; i + bands <= lines.size() && out.size() < points.size(); i += bands) {
    // An empty first line for a point counts as no pixel there. The loop's own step still skips a
    // whole band group.
    if (lines[i].empty()) {
      out.push_back(std::nullopt);
      continue;
    }
    if (palette) {
      // A paletted source gives an index; it is turned into a colour so that paletted and RGB
      // sources are compared against the imported map the same way.
      out.push_back((*palette)[static_cast<size_t>(std::stoi(lines[i]))]);
    } else {
      out.push_back(Rgb{static_cast<uint8_t>(std::stoi(lines[i])), static_cast<uint8_t>(std::stoi(lines[i + 1])),
                        static_cast<uint8_t>(std::stoi(lines[i + 2]))});
    }
  }
  return out;
}

// Builds the shared sources once per suite in a temporary directory kept in dir_. The tests only
// read those sources, except for extra files some of them add beside them.
class ImportOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the tools dir_ stays null. SetUp then skips every test, so no test reaches Source()
    // with a null dir_.
    if (!HaveGdalTools()) return;
    dir_ = new testsupport::TempDir;
    const fs::path d = dir_->path();
    maplib::PaletteImage pattern;
    pattern.width = pattern.height = kSide;
    pattern.palette = PatternPalette();
    pattern.pixels.resize(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) pattern.at(x, y) = static_cast<uint8_t>(PatternIndex(x, y));
    std::string error;
    ASSERT_TRUE(maplib::WriteBmp8(d / "pattern.bmp", pattern, error)) << error;
    // These are the upper-left and lower-right corners for -a_ullr: west, north, then west + 1152
    // and north − 1152.
    const std::string ul[] = {std::to_string(kWest), std::to_string(kNorth), std::to_string(kWest + kSide * kPixel),
                              std::to_string(kNorth - kSide * kPixel)};
    // Gives the plain BMP the NAD27 UTM zone 16 georeferencing, so its pixels sit exactly on the
    // importer's target frame.
    RunTool({"gdal_translate", "-q", "-a_srs", "EPSG:26716", "-a_ullr", ul[0], ul[1], ul[2], ul[3],
             (d / "pattern.bmp").string(), (d / "paletted.tif").string()});
    // Same picture and frame, but with the palette expanded to three RGB bands. This tests the RGB
    // path without any resampling.
    RunTool({"gdal_translate", "-q", "-expand", "rgb", (d / "paletted.tif").string(), (d / "rgbcopy.tif").string()});
    // Reprojects to NAD83 UTM zone 17 with nearest-neighbour sampling. Every output pixel keeps a
    // palette index, so the importer has to warp while exact colours can still be checked.
    RunTool({"gdalwarp", "-q", "-t_srs", "EPSG:26917", "-r", "near", (d / "paletted.tif").string(),
             (d / "nad83z17.tif").string()});
    // Reprojects to WGS84 geographic coordinates, again with nearest neighbour. This gives a
    // source in a non-UTM frame.
    RunTool({"gdalwarp", "-q", "-t_srs", "EPSG:4326", "-r", "near", (d / "paletted.tif").string(),
             (d / "wgs84.tif").string()});
  }
  // Deleting the TempDir removes the shared sources. When the tools were missing, dir_ is null and
  // the delete does nothing.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!HaveGdalTools()) GTEST_SKIP() << "the GDAL tools are not installed";
  }
  // This is only valid after SetUpTestSuite has made dir_, which SetUp guarantees by skipping
  // tests when the tools are missing.
  static fs::path Source(const std::string& name) { return dir_->path() / name; }

  // Static because the sources are made once in SetUpTestSuite and shared by every test of the
  // suite.
  static testsupport::TempDir* dir_;
};
testsupport::TempDir* ImportOracle::dir_ = nullptr;

// Imports all four shared sources into a new set in one run. It checks the set's layout, the frame
// of the unwarped sources, and each map's colours against GDAL's own reading at the same ground
// points.
TEST_F(ImportOracle, FourFramesComeBackWithTheirColoursAtTheirGroundPositions) {
  testsupport::TempDir out;
  const fs::path set = out / "myset";
  const auto r =
      Import({"--mapset", set.string(), "KY", Source("paletted.tif").string(), Source("rgbcopy.tif").string(),
              Source("nad83z17.tif").string(), Source("wgs84.tif").string()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // The paletted source's map file name is K followed by its name, upper-cased and cut to eight
  // characters.
  EXPECT_NE(r.out.find("paletted.tif: imported as KPALETTE"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4 of 4 files imported"), std::string::npos) << r.out;
  const auto maps = ReadSet(set, "KY");
  ASSERT_EQ(maps.size(), 4u);
  // A new set is one the viewer finds: a place-name file beside the records, and a
  // configuration pointing into the set.
  EXPECT_TRUE(fs::exists(set / "DB" / "KYNAMES.PNF"));
  std::ifstream ini(set / "Cartavo.ini");
  const std::string config((std::istreambuf_iterator<char>(ini)), {});
  // The data directory in the configuration must be the absolute MAPDATA path, so the viewer finds
  // the maps wherever it is started from.
  EXPECT_NE(config.find("DataDirectory=" + fs::absolute(set / "MAPDATA").string()), std::string::npos) << config;
  // The sources in the frame already are taken pixel for pixel.
  for (const char* name : {"paletted", "rgbcopy"}) {
    const Imported& m = maps.at(name);
    EXPECT_EQ(m.record.Width, kSide);
    EXPECT_DOUBLE_EQ(static_cast<double>(m.record.UTMOriginX), kWest);
    EXPECT_DOUBLE_EQ(static_cast<double>(m.record.UTMOriginY), kNorth);
  }
  EXPECT_NE(r.out.find("paletted.tif: imported as KPALETTE \"paletted\", 480 x 480 pixels of 2.4 m, NAD27 UTM zone 16, "
                       "not resampled"),
            std::string::npos);
  EXPECT_NE(r.out.find("nad83z17.tif: warping into NAD27 UTM zone 16"), std::string::npos);

  // Ground points 3 pixels inside the blocks' edges and at their centres.
  std::vector<std::pair<double, double>> points;
  // Block rows 1, 3, …, 17 and block columns 1, 4, …, 16 with 5 offsets each give 9 × 6 × 5 = 270
  // points. The outermost blocks (0 and 19) are left out.
  for (int by = 1; by < kSide / kBlock - 1; by += 2)
    for (int bx = 1; bx < kSide / kBlock - 1; bx += 3)
      for (const auto& [dx, dy] : {std::pair{12.5, 12.5}, std::pair{3.0, 12.5}, std::pair{21.0, 12.5},
                                   std::pair{12.5, 3.0}, std::pair{12.5, 21.0}})
        points.push_back({kWest + (bx * kBlock + dx) * kPixel, kNorth - (by * kBlock + dy) * kPixel});
  const std::vector<Rgb> palette = PatternPalette();
  const std::map<std::string, std::string> sources = {
      {"paletted", "paletted.tif"}, {"rgbcopy", "rgbcopy.tif"}, {"nad83z17", "nad83z17.tif"}, {"wgs84", "wgs84.tif"}};
  for (const auto& [name, file] : sources) {
    // rgbcopy is the only three-band source; the warped ones were made with nearest neighbour from
    // the paletted file and are read as palette indices.
    const auto truth = SourceColours(Source(file), points, name == "rgbcopy" ? nullptr : &palette);
    // A short answer from gdallocationinfo would misalign every later point, so the count is
    // asserted before any colour is compared.
    ASSERT_EQ(truth.size(), points.size()) << file;
    int compared = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      ASSERT_TRUE(truth[i]) << file << " has no pixel at point " << i;
      const auto got = ColourAt(maps.at(name), points[i].first, points[i].second);
      ASSERT_TRUE(got) << name << " does not reach point " << i;
      EXPECT_EQ(*got, *truth[i]) << name << " at " << points[i].first << " " << points[i].second;
      ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(points.size()));
  }
}

// Checks geometry rather than colour. In each warped import, each block edge is found as a change
// of palette index near where the record's origin and scale put it, and must lie within 2.4 m of
// its true easting or northing.
TEST_F(ImportOracle, BlockEdgesLieWithinOneSourcePixelOfTheirGroundPositions) {
  testsupport::TempDir out;
  const fs::path set = out / "edges";
  ASSERT_EQ(
      Import({"--mapset", set.string(), "TN", Source("nad83z17.tif").string(), Source("wgs84.tif").string()}).exitCode,
      0);
  for (const auto& [name, m] : ReadSet(set, "TN")) {
    const double ox = static_cast<double>(m.record.UTMOriginX), oy = static_cast<double>(m.record.UTMOriginY);
    const double sx = static_cast<double>(m.record.UTMScaleX), sy = static_cast<double>(m.record.UTMScaleY);
    auto index = [&](int x, int y) { return m.image.at(x, y); };
    // Block edges run from k = 2 to k = 18, and each k gives one vertical and one horizontal edge.
    for (int k = 2; k < kSide / kBlock - 1; ++k) {
      // A vertical edge, met along the middle row of block row k; a horizontal one along
      // the middle column of block column k.
      const double edgeE = kWest + k * kBlock * kPixel, rowN = kNorth - (k * kBlock + 12.5) * kPixel;
      // The row through the middle of block row k. Searching along it meets only the vertical
      // edges, not a horizontal one.
      const int row = static_cast<int>(std::floor((rowN - oy) / sy));
      // Where the edge should fall, rounded to a whole pixel column. The search then looks up to 4
      // columns either side.
      const int guessX = static_cast<int>(std::lround((edgeE - ox) / sx));
      int found = -1;
      // Columns are tried at guessX, then ±1, ±2 and so on, so the nearest change of index wins. x
      // > 0 keeps x − 1 on the picture.
      for (int d = 0; d <= 4 && found < 0; ++d)
        for (int x : {guessX - d, guessX + d})
          if (found < 0 && x > 0 && x < m.image.width && index(x, row) != index(x - 1, row)) found = x;
      ASSERT_GE(found, 0) << name << ": no edge near " << edgeE;
      // Column `found` starts at easting ox + found × sx, the first pixel of the new block, and
      // that position is what is held to the true edge.
      EXPECT_LE(std::fabs(ox + found * sx - edgeE), kPixel) << name << " vertical edge " << k;

      const double edgeN = kNorth - k * kBlock * kPixel, colE = kWest + (k * kBlock + 12.5) * kPixel;
      const int col = static_cast<int>(std::floor((colE - ox) / sx));
      // sy is negative, so (edgeN − oy) / sy counts rows down from the top.
      const int guessY = static_cast<int>(std::lround((edgeN - oy) / sy));
      found = -1;
      for (int d = 0; d <= 4 && found < 0; ++d)
        for (int y : {guessY - d, guessY + d})
          if (found < 0 && y > 0 && y < m.image.height && index(col, y) != index(col, y - 1)) found = y;
      ASSERT_GE(found, 0) << name << ": no edge near " << edgeN;
      // Row `found`'s top edge lies at northing oy + found × sy; the tolerance is one source
      // pixel, 2.4 m.
      EXPECT_LE(std::fabs(oy + found * sy - edgeN), kPixel) << name << " horizontal edge " << k;
    }
  }
}

// Writes a 300 × 300 RGB source, georeferences it, warps it to NAD83 zone 17, and imports it with
// each palette method. The mean per-channel error against GDAL's reading must stay below 14.
TEST_F(ImportOracle, ManyColoursComeBackWithinThePaletteReduction) {
  // A photographic source: a gradient with noise, far more than 256 colours, in the
  // neighbouring zone's NAD83 frame.
  const fs::path d = dir_->path();
  {
    std::ofstream ppm(d / "photo.ppm", std::ios::binary);
    ppm << "P6 300 300 255\n";
    // Fixed seed, so the noise, and with it the test, is the same on every run.
    uint32_t seed = 1;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        // A linear congruential step; the next line takes bits 16 and up of the result.
        seed = seed * 1103515245u + 12345u;
        // (seed >> 16) % 7 − 3 lies in −3..3, so each channel moves by at most 3 from the
        // gradient.
        const int noise = static_cast<int>((seed >> 16) % 7) - 3;
        // Red and green run from 0 to 255 across x and y, for example x = 150 gives 38250 / 299 =
        // 127; blue follows x + y. The clamp keeps noise at the ends within a byte.
        const char px[3] = {static_cast<char>(std::clamp(x * 255 / 299 + noise, 0, 255)),
                            static_cast<char>(std::clamp(y * 255 / 299 + noise, 0, 255)),
                            static_cast<char>(std::clamp((x + y) * 255 / 598 + noise, 0, 255))};
        ppm.write(px, 3);
      }
  }
  // 900 m over 300 pixels gives 3 m pixels in NAD27 UTM zone 16.
  RunTool({"gdal_translate", "-q", "-a_srs", "EPSG:26716", "-a_ullr", "760000", "4060000", "760900", "4059100",
           (d / "photo.ppm").string(), (d / "photo27.tif").string()});
  RunTool({"gdalwarp", "-q", "-t_srs", "EPSG:26917", "-r", "near", (d / "photo27.tif").string(),
           (d / "photo83.tif").string()});
  testsupport::TempDir out;
  // Each palette method is imported into its own set folder under out, so the two runs do not
  // replace each other.
  for (const char* method : {"median", "gdal"}) {
    const fs::path set = out / method;
    const auto r = Import({"--mapset", set.string(), "VA", "--palette", method, (d / "photo83.tif").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto maps = ReadSet(set, "VA");
    const Imported& m = maps.at("photo83");
    EXPECT_LE(m.image.palette.size(), 256u);
    std::vector<std::pair<double, double>> points;
    // 14 × 14 = 196 points, 60 m apart, which is 20 source pixels. The extra 1.3 m keeps each
    // point off a 3 m pixel boundary, where the two readings could pick different neighbours.
    for (int i = 1; i < 15; ++i)
      for (int j = 1; j < 15; ++j) points.push_back({760000 + i * 60.0 + 1.3, 4060000 - j * 60.0 - 1.3});
    const auto truth = SourceColours(d / "photo83.tif", points, nullptr);
    ASSERT_EQ(truth.size(), points.size());
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto got = ColourAt(m, points[i].first, points[i].second);
      ASSERT_TRUE(got && truth[i]);
      // Rgb channels promote to int before the subtraction, so abs sees signed differences; n
      // counts channels, so sum / n is the mean error per channel.
      sum += std::abs(got->r - truth[i]->r) + std::abs(got->g - truth[i]->g) + std::abs(got->b - truth[i]->b);
      n += 3;
    }
    // Dithered single pixels stray from their colour, but not far on average.
    EXPECT_LT(sum / n, 14.0) << method;
  }
}

TEST_F(ImportOracle, CollarIsTrimmedToTheQuadOrKept) {
  // A 7.5' quad (36.5-36.625 N, 84.25-84.125 W) with about a kilometre of collar, 20 m
  // pixels, in NAD27 UTM 16.
  const fs::path d = dir_->path();
  // These start outside any real UTM value so that the first corner sets all four bounds.
  double minE = 1e9, maxE = -1e9, minN = 1e9, maxN = -1e9;
  // The edge midpoints at −84.1875 are sampled as well as the corners, because a parallel is
  // curved in UTM and the corners alone need not give the box's extremes.
  for (double lat : {36.5, 36.625})
    for (double lon : {-84.25, -84.1875, -84.125}) {
      const geodesy::UtmCoord u = geodesy::LatLonToUTM(geodesy::MakeLatLon(lat, lon), geodesy::kNAD27, 16);
      minE = std::min(minE, static_cast<double>(u.Easting)), maxE = std::max(maxE, static_cast<double>(u.Easting));
      minN = std::min(minN, static_cast<double>(u.Northing)), maxN = std::max(maxN, static_cast<double>(u.Northing));
    }
  // The bounds are snapped outward to the 20 m grid and widened by 1000 m, which is 50 pixels of
  // collar on each side.
  const double west = std::floor(minE / 20) * 20 - 1000, north = std::ceil(maxN / 20) * 20 + 1000;
  // Width and height round up so that the picture covers the east and south collar in full.
  const int width = static_cast<int>(std::ceil((maxE + 1000 - west) / 20));
  const int height = static_cast<int>(std::ceil((north - (minN - 1000)) / 20));
  // Resamples the pattern to width × height and places it on that grid, giving a quad picture
  // larger than its neatline.
  RunTool({"gdal_translate", "-q", "-a_srs", "EPSG:26716", "-a_ullr", std::to_string(west), std::to_string(north),
           std::to_string(west + 20.0 * width), std::to_string(north - 20.0 * height), "-outsize",
           std::to_string(width), std::to_string(height), (d / "pattern.bmp").string(), (d / "quad.tif").string()});
  testsupport::TempDir out;
  const fs::path set = out / "quads";
  // The first import fixes the series with --type and keeps the collar.
  ASSERT_EQ(
      Import({"--mapset", set.string(), "NC", "--name", "kept", "--type", "24K", (d / "quad.tif").string()}).exitCode,
      0);
  // The second import gives no --type. The checks below expect the series guessed from the data to
  // be 24K as well, and the collar to be cut.
  ASSERT_EQ(Import({"--mapset", set.string(), "NC", "--name", "trimmed", "--collar", "trim", (d / "quad.tif").string()})
                .exitCode,
            0);
  const auto maps = ReadSet(set, "NC");
  for (const char* name : {"kept", "trimmed"}) {
    const maplib::MapInfoRecord& r = maps.at(name).record;
    EXPECT_DOUBLE_EQ(static_cast<double>(r.NorthLat), 36.625) << name;
    EXPECT_DOUBLE_EQ(static_cast<double>(r.SouthLat), 36.5) << name;
    EXPECT_DOUBLE_EQ(static_cast<double>(r.WestLon), -84.25) << name;
    EXPECT_DOUBLE_EQ(static_cast<double>(r.EastLon), -84.125) << name;
    // The series is read back from the first letter of the file name.
    EXPECT_EQ(maplib::MapTypeOfFilename(r.Filename), maplib::kMap24K);
  }
  const maplib::MapInfoRecord& kept = maps.at("kept").record;
  const maplib::MapInfoRecord& trimmed = maps.at("trimmed").record;
  EXPECT_EQ(kept.Width, width);
  EXPECT_EQ(kept.Height, height);
  // 50 pixels of collar on each side, less the curvature of the edges.
  EXPECT_LT(trimmed.Width, width - 90);
  EXPECT_LT(trimmed.Height, height - 90);
  // The trimmed picture still holds the neatline's corners, within a pixel.
  for (const auto& [e, n] : {std::pair{trimmed.WUTM, trimmed.NUTM}, std::pair{trimmed.EUTM, trimmed.SUTM}}) {
    // UTMToPixel is allowed to land on Width or Height itself, because a corner can lie on the far
    // edge of the last pixel.
    const maplib::ImagePoint p = maplib::UTMToPixel(trimmed, e, n);
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, trimmed.Width);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, trimmed.Height);
  }
}

// Each bad source is refused with exit code 1 and a reason naming it, and the set stays byte for
// byte as it was. One bad file among good ones imports the rest. A new set where every file fails
// leaves no folders behind.
TEST_F(ImportOracle, BadInputIsRefusedWithItsReasonAndLeavesTheSetAsItWas) {
  const fs::path d = dir_->path();
  // No -a_srs or -a_ullr here, so the TIFF is made without georeferencing.
  RunTool({"gdal_translate", "-q", "-of", "GTiff", (d / "pattern.bmp").string(), (d / "nogeo.tif").string()});
  // Shrinks the picture to a single pixel while keeping its georeferencing.
  RunTool({"gdal_translate", "-q", "-outsize", "1", "1", (d / "paletted.tif").string(), (d / "onepixel.tif").string()});
  // A frame in WGS84 UTM zone 31 with the pattern's 1152 m side.
  RunTool({"gdal_translate", "-q", "-a_srs", "EPSG:32631", "-a_ullr", "450000", "5412000", "451152", "5410848",
           (d / "pattern.bmp").string(), (d / "france.tif").string()});
  {
    // The real TIFF is cut to its first 3000 bytes, so the file begins validly and then ends
    // early.
    std::ifstream in(d / "paletted.tif", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(d / "corrupt.tif", std::ios::binary) << bytes.substr(0, 3000);
    // A few bytes written with no image in them.
    std::ofstream(d / "notaraster.tif", std::ios::binary) << "II*\0 this is no TIFF at all";
  }
  testsupport::TempDir out;
  const fs::path set = out / "kept";
  // Gives the set a first map, so refusals are checked against a set that already has records and
  // map files.
  ASSERT_EQ(Import({"--mapset", set.string(), "GA", Source("paletted.tif").string()}).exitCode, 0);
  // What the import must not touch: place names and elevation tiles.
  std::ofstream(set / "DB" / "GANAMES.PNF", std::ios::binary) << "names";
  fs::create_directories(set / "ELEV" / "36");
  std::ofstream(set / "ELEV" / "36" / "36084E1.idz", std::ios::binary) << "tile";
  const auto before = Snapshot(set);

  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"nogeo.tif", "has no georeferencing"},
      {"corrupt.tif", "cannot be read"},
      {"notaraster.tif", "cannot be read as a raster"},
      {"onepixel.tif", "too small to be a map (1 x 1 pixels)"},
      {"france.tif", "outside the UTM zones of the continental US and Alaska"},
      {"missing.tif", "no such file"},
  };
  // missing.tif is never created, which covers the case of a nonexistent path.
  for (const Case& c : cases) {
    const auto r = Import({"--mapset", set.string(), "GA", (d / c.file).string()});
    EXPECT_EQ(r.exitCode, 1) << c.file;
    // The reason goes to stderr, prefixed with the file name as given and "not imported:".
    EXPECT_NE(r.err.find(std::string(c.file) + ": not imported: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.file << ": " << r.err;
    // The whole set is compared after each refusal, not only its records.
    EXPECT_EQ(Snapshot(set), before) << c.file;
  }

  // One bad file among good ones: the others go in, the status says not all did.
  const auto mixed =
      Import({"--mapset", set.string(), "GA", (d / "nogeo.tif").string(), Source("rgbcopy.tif").string()});
  // Exit code 1 means not every file went in, even though one import succeeded.
  EXPECT_EQ(mixed.exitCode, 1);
  // Progress lines are numbered [i/n] in the order of the command line, so the good file is the
  // second of two.
  EXPECT_NE(mixed.out.find("[2/2] " + Source("rgbcopy.tif").string() + ": imported as KRGBCOPY"), std::string::npos)
      << mixed.out;
  EXPECT_NE(mixed.out.find("1 of 2 files imported"), std::string::npos);
  // The two maps are the paletted one from the first import and the newly added rgbcopy.
  EXPECT_EQ(ReadSet(set, "GA").size(), 2u);
  // A new set whose every file fails leaves no empty folders behind, down to the first
  // folder the import made; the folder it was asked to go in stays.
  const fs::path fresh = out / "new" / "deeper" / "set";
  // None of new, deeper or set exists yet, so the import would have to make all three.
  const auto failed = Import({"--mapset", fresh.string(), "GA", (d / "nogeo.tif").string()});
  EXPECT_EQ(failed.exitCode, 1);
  // Even the outermost folder the import would have made is gone, while out itself, which existed
  // before, stays.
  EXPECT_FALSE(fs::exists(out / "new")) << failed.err;
  EXPECT_TRUE(fs::exists(out.path()));
}

// Each of the set's two folders is made read-only in turn; the import must refuse and leave the
// set exactly as it was.
TEST_F(ImportOracle, ReadOnlyMapSetIsRefusedUntouched) {
  testsupport::TempDir out;
  const fs::path set = out / "ro";
  ASSERT_EQ(Import({"--mapset", set.string(), "OH", Source("paletted.tif").string()}).exitCode, 0);
  const auto before = Snapshot(set);
  for (const char* folder : {"DB", "MAPDATA"}) {
    // Removes every write bit, so the import cannot create or replace files in that folder.
    fs::permissions(set / folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto r = Import({"--mapset", set.string(), "OH", Source("rgbcopy.tif").string()});
    // Write permission is given back straight after the run, so the next iteration and the TempDir
    // cleanup see a writable folder.
    fs::permissions(set / folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(r.exitCode, 1) << folder;
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(set), before) << folder;
  }
}

// A second import under the same --name in the same set replaces the first. Only one record and
// one map file remain.
TEST_F(ImportOracle, ImportingTheSameMapAgainReplacesIt) {
  testsupport::TempDir out;
  const fs::path set = out / "again";
  ASSERT_EQ(Import({"--mapset", set.string(), "WV", "--name", "Home", Source("paletted.tif").string()}).exitCode, 0);
  // A different source under the same map name, so the replacement also brings a new picture and
  // frame.
  const auto second = Import({"--mapset", set.string(), "WV", "--name", "Home", Source("nad83z17.tif").string()});
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_NE(second.out.find("replacing the earlier import"), std::string::npos);
  const auto maps = ReadSet(set, "WV");
  ASSERT_EQ(maps.size(), 1u);
  // The first map's file went with its record; the new one has its own name.
  std::vector<std::string> files;
  // Lists everything in MAPDATA, so a stale map file from the first import would show up as an
  // extra entry.
  for (const auto& e : fs::directory_iterator(set / "MAPDATA")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{maps.at("Home").record.Filename + ".CVM"});
  EXPECT_NE(maps.at("Home").record.Filename, "KPALETTE");
}

// Malformed command lines exit with 2. A well-formed line with a set code outside the viewer's
// table exits with 1 instead.
TEST_F(ImportOracle, CommandLineMistakesAreUsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"KY", "a.tif"},
                                             {"--mapset", "x", "KY"},
                                             {"--mapset", "x", "KY", "--type", "50K", "a.tif"},
                                             {"--mapset", "x", "KY", "--name", "n", "a.tif", "b.tif"},
                                             {"--mapset", "x", "KY", "--collar", "cut", "a.tif"}}) {
    // The cases in turn: no --mapset; no source file; a series that is not one of the texts
    // SeriesFromText accepts; one --name for two files; an unknown --collar mode.
    EXPECT_EQ(Import(args).exitCode, 2) << args.size();
  }
  testsupport::TempDir out;
  // The arguments are valid, so this is a refusal with exit 1, not a usage error.
  const auto r = Import({"--mapset", (out / "s").string(), "MY", Source("paletted.tif").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("is not one of the viewer's two-letter map sets"), std::string::npos);
}

}  // namespace

namespace {

// The viewer opens an imported set like any other: a snapshot at a ground position on the
// imported map (the viewer finds the map holding it through the new records) shows the
// map's own colours.
TEST_F(ImportOracle, TheViewerShowsTheImportedMapAtItsGroundPosition) {
  // Imports the paletted source, then runs the viewer headless on the set's configuration and
  // counts how much of its snapshot shows the pattern's colours.
  testsupport::TempDir out;
  const fs::path set = out / "myset";
  ASSERT_EQ(Import({"--mapset", set.string(), "KY", Source("paletted.tif").string()}).exitCode, 0);
  geodesy::UtmCoord centre;
  centre.Easting = kWest + kSide * kPixel / 2;
  centre.Northing = kNorth - kSide * kPixel / 2;
  centre.Zone = 16;
  // The centre of the 1152 m square, turned into latitude and longitude for the viewer's --at
  // option.
  const geodesy::LatLon ll = geodesy::UTMToLatLon(centre, geodesy::kNAD27);
  const std::string at = std::to_string(static_cast<double>(ll.Y)) + " " + std::to_string(static_cast<double>(ll.X));
  const fs::path shot = out / "shot.png";
  // The viewer reads the set through the Cartavo.ini that the import wrote, so this also checks
  // that the configuration points at the set.
  const auto r = RunProgram({CARTAVO_VIEWER_PATH, "--ini", (set / "Cartavo.ini").string(), "KY", "--snapshot",
                             shot.string(), "--at", at, "--zoom", "100", "--size", "500x400"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The picture, read back as RGB by GDAL: the pattern's colours fill most of it.
  const fs::path raw = out / "shot.ppm";
  // Only bands 1 to 3 are written, so the PPM holds RGB whatever band count the PNG has.
  ASSERT_EQ(
      RunProgram({"gdal_translate", "-q", "-of", "PNM", "-b", "1", "-b", "2", "-b", "3", shot.string(), raw.string()})
          .exitCode,
      0);
  std::ifstream in(raw, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Consumes the single whitespace character that separates the PNM header from the binary
  // samples.
  in.get();
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  const std::vector<Rgb> palette = PatternPalette();
  size_t onPattern = 0;
  // A pixel counts when it matches any of the 16 pattern colours exactly; the viewer's own drawing
  // around the map does not have to match.
  for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    for (const Rgb& c : palette)
      if (pixels[i] == c.r && pixels[i + 1] == c.g && pixels[i + 2] == c.b) {
        ++onPattern;
        break;
      }
  // More than half of the w × h pixels must be pattern colours.
  EXPECT_GT(onPattern, pixels.size() / 3 / 2) << "of " << w << " x " << h;
}

}  // namespace

namespace {

// 16-bit scans (the pattern's colours, or its red band as grey, spread over 0..65535):
// their range is brought to 0..255, keeping the pattern's sixteen levels apart, not cut
// to white above 255.
TEST_F(ImportOracle, SixteenBitColourAndGreyScansAreScaledNotCut) {
  // Two 16-bit sources are made from rgbcopy: all three bands, or only band 1 as grey.
  struct Case {
    const char* name;
    std::vector<std::string> bands;
  } cases[] = {{"deeprgb", {}}, {"deepgrey", {"-b", "1"}}};
  for (const Case& c : cases) {
    testsupport::TempDir out;
    const fs::path deep = out / (std::string(c.name) + ".tif");
    // -scale 0 255 0 65535 multiplies each value by 257. For example, red 240 becomes 61680, and
    // only the pattern's 0 stays at or below 255.
    std::vector<std::string> args = {"gdal_translate", "-q", "-ot", "UInt16", "-scale", "0", "255", "0", "65535"};
    args.insert(args.end(), c.bands.begin(), c.bands.end());
    args.insert(args.end(), {Source("rgbcopy.tif").string(), deep.string()});
    RunTool(args);
    const fs::path set = out / "myset";
    const auto r = Import({"--mapset", set.string(), "KY", deep.string()});
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.out << r.err;
    const auto maps = ReadSet(set, "KY");
    ASSERT_EQ(maps.size(), 1u) << c.name;
    const maplib::PaletteImage& image = maps.begin()->second.image;
    std::set<std::tuple<int, int, int>> colours;
    size_t white = 0;
    for (uint8_t index : image.pixels) {
      const Rgb& colour = image.palette[index];
      colours.insert({colour.r, colour.g, colour.b});
      // A bool adds 0 or 1. Cutting at 255 would turn almost every pixel white, so white is kept
      // below one eighth of the picture.
      white += colour.r == 255 && colour.g == 255 && colour.b == 255;
    }
    // Sixteen distinct colours show that the sixteen red levels survived the scaling, including in
    // the grey case.
    EXPECT_GE(colours.size(), 16u) << c.name;
    EXPECT_LT(white, image.pixels.size() / 8) << c.name;
  }
}

}  // namespace
