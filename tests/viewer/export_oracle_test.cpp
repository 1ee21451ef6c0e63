// Exported map pictures read by other programs: GDAL places the TIF, PNG and BMP (with
// their world files, and the TIF by its own GeoTIFF keys) on the map's ground to the
// millimetre and finds the map's own pixels there; ImageMagick reads the GIF, the PCX and
// the run-length BMP; Ghostscript draws the EPS. The viewer runs as a user starts it
// (--export) on a small demo map set.
#include <gtest/gtest.h>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "common/numtext.h"
#include "imagefiles/imagewriters.h"
#include "maplib/bmp8.h"
#include "maplib/maptable.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/programdemo.h"

namespace fs = std::filesystem;

namespace {

struct Georeference {
  double originX = NAN, originY = NAN, pixelX = NAN, pixelY = NAN;
  int width = 0, height = 0;
};

// What gdalinfo says of a picture: its size, origin (the outer corner of the top-left
// pixel) and pixel size.
Georeference ParseGdalinfo(const std::string& out) {
  Georeference g;
  for (const std::string& line : testsupport::Lines(out)) {
    std::sscanf(line.c_str(), "Size is %d, %d", &g.width, &g.height);
    std::sscanf(line.c_str(), "Origin = (%lf,%lf)", &g.originX, &g.originY);
    std::sscanf(line.c_str(), "Pixel Size = (%lf,%lf)", &g.pixelX, &g.pixelY);
  }
  return g;
}

fs::path FindFile(const fs::path& dir, const std::string& name) {
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string f = e.path().filename().string();
    std::string a = f, b = name;
    for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (a == b) return e.path();
  }
  return {};
}

// The pixels that differ in colour; -1 for pictures of different sizes.
int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

class ExportOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = testfixture::MakeProgramDemo("export-test").release();
    ASSERT_NE(demo_, nullptr);
    table_ = new maplib::MapTable;
    ASSERT_TRUE(table_->Load(FindFile(demo_->path(), "TN.MI"), false, [](const std::string&) { return "TN"; }));
    for (const auto& rec : table_->Records())
      if (maplib::MapTypeOfFilename(rec.Filename) == maplib::kMap24K) {
        map_ = rec;
        break;
      }
    ASSERT_FALSE(map_.Filename.empty());
    std::ofstream(demo_->path() / "empty.hwp", std::ios::binary) << "; nothing\r\n";
  }
  static void TearDownTestSuite() {
    delete image_;
    delete table_;
    delete demo_;
  }

  // Runs an export of the demo's first 1:24,000 map with no annotations.
  static testsupport::RunResult Export(const fs::path& out, std::vector<std::string> extra) {
    std::vector<std::string> args{CARTAVO_VIEWER_PATH,
                                  "--ini",
                                  (demo_->path() / "Cartavo.ini").string(),
                                  "--mapset",
                                  "TN",
                                  "--annotations",
                                  (demo_->path() / "empty.hwp").string(),
                                  "--map",
                                  map_.MapName,
                                  "--export",
                                  out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return testsupport::RunProgram(args);
  }

  // The map image the viewer shows: its copy in the map cache (made by the first export).
  static void LoadViewerImage() {
    if (image_) return;
    const fs::path bmp = FindFile(demo_->path() / "CACHE", map_.Filename + ".bmp");
    ASSERT_FALSE(bmp.empty());
    image_ = new maplib::PaletteImage;
    std::string error;
    ASSERT_TRUE(maplib::ReadBmp8(bmp, *image_, error)) << error;
  }

  static QRgb MapColourAt(double easting, double northing) {
    const int x = static_cast<int>(
        std::floor((easting - static_cast<double>(map_.UTMOriginX)) / static_cast<double>(map_.UTMScaleX)));
    const int y = static_cast<int>(
        std::floor((northing - static_cast<double>(map_.UTMOriginY)) / static_cast<double>(map_.UTMScaleY)));
    const maplib::Rgb c = image_->palette[image_->at(x, y)];
    return qRgb(c.r, c.g, c.b);
  }

  static testsupport::TempDir* demo_;
  static maplib::MapTable* table_;
  static maplib::MapInfoRecord map_;
  static maplib::PaletteImage* image_;
};
testsupport::TempDir* ExportOracle::demo_ = nullptr;
maplib::MapTable* ExportOracle::table_ = nullptr;
maplib::MapInfoRecord ExportOracle::map_;
maplib::PaletteImage* ExportOracle::image_ = nullptr;

// The entire map as an 8-bit picture with its world file: GDAL sees the map's size,
// pixel size and palette, and places the picture's outer north-west corner on the map
// record's origin (the outer corner of pixel 0, 0) within a millimetre. The TIF says the
// same by its own GeoTIFF keys: NAD27 / UTM zone N, EPSG 26700 + N.
TEST_F(ExportOracle, GdalPlacesTheEntireMapByItsWorldFile) {
  if (!testsupport::HaveProgram("gdalinfo")) GTEST_SKIP() << "gdalinfo (gdal-bin) is not installed";
  const struct {
    const char* name;
    const char* world;
  } cases[] = {{"entire.tif", "entire.tfw"}, {"entire.png", "entire.pgw"}, {"entire.bmp", "entire.bpw"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = demo_->path() / c.name;
    const auto r = Export(out, {"--entire", "--world", "--info", "--8bit"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(fs::exists(demo_->path() / c.world));
    EXPECT_TRUE(fs::exists(fs::path(out).replace_extension(".txt")));
    for (const char* source : {"WORLDFILE", "INTERNAL"}) {
      if (std::string(source) == "INTERNAL" && std::string(c.name) != "entire.tif") continue;
      SCOPED_TRACE(source);
      const auto info = testsupport::RunProgram({"gdalinfo", "--config", "GDAL_GEOREF_SOURCES", source, out.string()});
      ASSERT_EQ(info.exitCode, 0) << info.err;
      const Georeference g = ParseGdalinfo(info.out);
      EXPECT_EQ(g.width, map_.Width);
      EXPECT_EQ(g.height, map_.Height);
      EXPECT_NEAR(g.pixelX, static_cast<double>(map_.UTMScaleX), 1e-9) << info.out;
      EXPECT_NEAR(g.pixelY, static_cast<double>(-map_.UTMScaleX), 1e-9) << info.out;
      EXPECT_NEAR(g.originX, static_cast<double>(map_.UTMOriginX), 1e-3) << info.out;
      EXPECT_NEAR(g.originY, static_cast<double>(map_.UTMOriginY), 1e-3) << info.out;
      EXPECT_NE(info.out.find("Color Table (RGB with "), std::string::npos) << info.out;
      if (std::string(source) == "INTERNAL") {
        const std::string epsg = "ID[\"EPSG\"," + std::to_string(26700 + map_.UTMZone) + "]]";
        EXPECT_NE(info.out.find(epsg), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("NAD27 / UTM zone " + std::to_string(map_.UTMZone) + "N"), std::string::npos);
      }
    }
  }
}

// A viewed part, 24-bit: GDAL finds at each ground position of the picture (by its world
// file) the colour the map has there.
TEST_F(ExportOracle, ExportedPixelsAreTheMapsPixelsAtTheSameGround) {
  if (!testsupport::HaveProgram("gdalinfo") || !testsupport::HaveProgram("gdallocationinfo"))
    GTEST_SKIP() << "GDAL tools (gdal-bin) are not installed";
  const fs::path out = demo_->path() / "view.png";
  const auto r = Export(out, {"--size", "900x700", "--world"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  LoadViewerImage();
  const auto info = testsupport::RunProgram({"gdalinfo", out.string()});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const Georeference g = ParseGdalinfo(info.out);
  ASSERT_GT(g.width, 100);
  // The origin lies on a pixel corner of the map.
  const double column = (g.originX - static_cast<double>(map_.UTMOriginX)) / static_cast<double>(map_.UTMScaleX);
  EXPECT_NEAR(column, std::round(column), 1e-6);
  // All ground positions in one run: gdallocationinfo reads them from standard input and
  // prints the three band values of each.
  std::string input;
  std::vector<QRgb> expected;
  for (int j = 5; j < g.height - 40; j += 37)
    for (int i = 5; i < g.width - 5; i += 41) {
      const double e = g.originX + (i + 0.5) * g.pixelX, n = g.originY + (j + 0.5) * g.pixelY;
      input += common::FixedText(e, 4) + " " + common::FixedText(n, 4) + "\n";
      expected.push_back(MapColourAt(e, n));
    }
  const auto loc = testsupport::RunProgram({"gdallocationinfo", "-valonly", "-geoloc", out.string()}, input);
  ASSERT_EQ(loc.exitCode, 0) << loc.err;
  const auto values = testsupport::NumberRows(loc.out);
  ASSERT_EQ(values.size(), expected.size() * 3) << loc.out;
  int compared = 0, equal = 0;
  for (size_t k = 0; k < expected.size(); ++k) {
    const QRgb got = qRgb(static_cast<int>(values[k * 3][0]), static_cast<int>(values[k * 3 + 1][0]),
                          static_cast<int>(values[k * 3 + 2][0]));
    ++compared;
    equal += got == expected[k];
  }
  EXPECT_GT(compared, 50);
  // Grid lines or labels the demo draws may cover a few.
  EXPECT_GE(equal * 100, compared * 95) << equal << " of " << compared;
}

// GIF and PCX as ImageMagick reads them: the same pixels as the PNG of the same export.
TEST_F(ExportOracle, ImageMagickReadsGifAndPcx) {
  if (!testsupport::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const fs::path png = demo_->path() / "same.png";
  ASSERT_EQ(Export(png, {"--size", "600x400", "--8bit"}).exitCode, 0);
  const QImage reference = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  for (const char* name : {"same.gif", "same.pcx"}) {
    SCOPED_TRACE(name);
    const fs::path out = demo_->path() / name;
    const auto r = Export(out, {"--size", "600x400", "--8bit"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto id = testsupport::RunProgram({"identify", "-format", "%m %w %h", out.string()});
    ASSERT_EQ(id.exitCode, 0) << id.err;
    EXPECT_EQ(id.out, (std::string(name).ends_with("gif") ? "GIF " : "PCX ") + std::to_string(reference.width()) + " " +
                          std::to_string(reference.height()));
    const fs::path back = out.string() + ".png";
    ASSERT_EQ(testsupport::RunProgram({"convert", out.string(), back.string()}).exitCode, 0);
    const QImage read = QImage(QString::fromStdString(back.string())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferentPixels(read, reference), 0);
  }
}

// Ghostscript draws the EPS at one pixel a point: the PNG's picture.
TEST_F(ExportOracle, GhostscriptDrawsTheEps) {
  if (!testsupport::HaveProgram("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  for (const char* depth : {"--8bit", ""}) {
    SCOPED_TRACE(depth);
    const fs::path png = demo_->path() / "eps.png", eps = demo_->path() / "eps.eps";
    std::vector<std::string> extra{"--size", "500x300"};
    if (*depth) extra.push_back(depth);
    ASSERT_EQ(Export(png, extra).exitCode, 0);
    const auto r = Export(eps, extra);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path drawn = demo_->path() / "gs.png";
    const auto gs = testsupport::RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                                             "-dEPSCrop", "-sOutputFile=" + drawn.string(), eps.string()});
    ASSERT_EQ(gs.exitCode, 0) << gs.err;
    const QImage a = QImage(QString::fromStdString(drawn.string())).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferentPixels(a, b), 0);
  }
}

// A run-length coded 8-bit bitmap as ImageMagick reads it.
TEST_F(ExportOracle, ImageMagickReadsTheRunLengthBitmap) {
  if (!testsupport::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(Export(demo_->path() / "first.png", {}).exitCode, 0);
  LoadViewerImage();
  QImage picture(image_->width, image_->height, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (const auto& c : image_->palette) table << qRgb(c.r, c.g, c.b);
  picture.setColorTable(table);
  for (int y = 0; y < image_->height; ++y)
    std::memcpy(picture.scanLine(y), image_->pixels.data() + static_cast<size_t>(y) * image_->width,
                static_cast<size_t>(image_->width));
  const fs::path bmp = demo_->path() / "rle.bmp";
  imagefiles::ImageWriteOptions options;
  options.compress = true;
  options.dpi = 160;
  ASSERT_EQ(imagefiles::WriteImageFile(picture, bmp.string(), imagefiles::ImageFileFormat::Bmp, options), 0);
  const auto id = testsupport::RunProgram({"identify", "-format", "%w %h %C %x", bmp.string()});
  ASSERT_EQ(id.exitCode, 0) << id.err;
  EXPECT_EQ(id.out.substr(0, id.out.find(' ', id.out.find("RLE"))),
            std::to_string(image_->width) + " " + std::to_string(image_->height) + " RLE");
  const fs::path back = demo_->path() / "rle.png";
  ASSERT_EQ(testsupport::RunProgram({"convert", bmp.string(), back.string()}).exitCode, 0);
  EXPECT_EQ(DifferentPixels(QImage(QString::fromStdString(back.string())), picture), 0);
}

}  // namespace
