// The map export without its window: regions and corners, the wizard's rules and
// settings, the world and information files, the picture encoders (read back by Qt's own
// readers) and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <regex>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "imagefiles/georeffiles.h"
#include "imagefiles/imageerrors.h"
#include "imagefiles/imagewriters.h"
#include "maplib/inifile.h"
#include "tests/support/safewritetest.h"
#include "tests/support/tempdir.h"
#include "viewer/export/exportplan.h"
#include "viewer/export/exportrenderer.h"
#include "viewer/export/mapexport.h"

namespace fs = std::filesystem;
using namespace viewer;

namespace {

// Reads in binary mode so the CRLF line ends of the world and information files reach the exact
// comparisons unchanged.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits on CRLF pairs only. A final CRLF adds no empty last line because the loop stops once at
// reaches the end, while a last piece without CRLF is kept: "a\r\nb\r\n" gives {"a","b"} and
// "a\r\n\r\nb" gives {"a","","b"}.
std::vector<std::string> CrlfLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// A 1:24,000 map record in zone 16: 2.54 m pixels, origin at the outer corner of pixel (0, 0).
maplib::MapInfoRecord TestMap() {
  maplib::MapInfoRecord r;
  r.Filename = "K36084E1";
  r.MapName = "Test Quad";
  r.UTMZone = 16;
  r.UTMOriginX = 740000;
  r.UTMOriginY = 4060000;
  // X grows east and Y is negative because rows run south. So 1000 x 800 pixels span 2540 m east
  // and 2032 m south, the numbers the tests below expect.
  r.UTMScaleX = 2.54L;
  r.UTMScaleY = -2.54L;
  r.Width = 1000;
  r.Height = 800;
  return r;
}

// A palette picture with a pattern that the run-length coders have to work for: runs,
// single pixels and bytes at and above 0xC0.
QImage PalettePicture(int w, int h) {
  QImage image(w, h, QImage::Format_Indexed8);
  QList<QRgb> table;
  // Index i maps to red i, green 255 - i and blue 7i mod 256. The red value differs for each
  // index, so colour comparisons after decoding also check the indices.
  for (int i = 0; i < 256; ++i) table << qRgb(i, 255 - i, (i * 7) & 0xFF);
  image.setColorTable(table);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The left third repeats the row number across each row, which gives long runs; the rest
      // changes from one pixel to the next.
      uchar v = static_cast<uchar>(x < w / 3 ? y : (x * 31 + y * 17) & 0xFF);
      // Columns 5, 16, 27 and so on hold 0xC7, which puts those high bytes in every row.
      if (x % 11 == 5) v = 0xC7;
      image.setPixel(x, y, v);
    }
  return image;
}

// Red, green and blue vary with x, y and x + y, so a decoder that swaps channels or rows changes
// the colours.
QImage RgbPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor((x * 13) & 0xFF, (y * 5) & 0xFF, (x + y) & 0xFF));
  return image;
}

// Compares the QRgb value of each pixel, so an indexed picture and an RGB one with the same
// colours match. Pictures of different sizes never match, including a null image from a failed
// decode.
bool SameColours(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

// Decodes bytes held in memory with Qt's reader for the named format. A failed read gives a null
// image, which SameColours then rejects by its size.
QImage Decode(const std::string& bytes, const char* format) {
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, format);
  return reader.read();
}

// Regions count both ends: 0..9 is ten pixels, and a view reaching past the image ends
// at its last pixel.
TEST(ExportPlan, RegionsIncludeTheirLastPixel) {
  // Regions keep inclusive right and bottom coordinates, so Width is 999 - 0 + 1 = 1000.
  EXPECT_EQ(EntireRegion(1000, 800), (PixelRegion{0, 0, 999, 799}));
  EXPECT_EQ(EntireRegion(1000, 800).Width(), 1000);
  // A view 640 x 480 at 100 % scrolled to (100, 50).
  EXPECT_EQ(ViewedRegion(100, 50, 740, 530, 1000, 800), (PixelRegion{100, 50, 739, 529}));
  // For {100, 50, 739, 529} the width is 739 - 100 + 1 = 640, the view's width in pixels.
  EXPECT_EQ(ViewedRegion(100, 50, 740, 530, 1000, 800).Width(), 640);
  // At 50 % a view edge at 201.0 image pixels shows pixel 200 last; one at 201.5 shows 201.
  EXPECT_EQ(ViewedRegion(0, 0, 201.0, 101.5, 1000, 800), (PixelRegion{0, 0, 200, 101}));
  // A view larger than the image.
  EXPECT_EQ(ViewedRegion(0, 0, 1500, 1200, 1000, 800), (PixelRegion{0, 0, 999, 799}));
}

// The picture's corners are the outer corners of its pixels: the entire map spans its
// whole width in metres, not one pixel less.
TEST(ExportPlan, CornersSpanWholePixels) {
  const maplib::MapInfoRecord map = TestMap();
  const ExportCorners c = CornersOf(map, EntireRegion(1000, 800));
  // The north-west corner is the record's origin itself.
  EXPECT_DOUBLE_EQ(static_cast<double>(c.nw.Easting), 740000.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(c.nw.Northing), 4060000.0);
  // 1000 x 2.54 = 2540 m wide and 800 x 2.54 = 2032 m high. So the south-east corner lies at
  // 740000 + 2540 = 742540 east and 4060000 - 2032 = 4057968 north.
  EXPECT_NEAR(static_cast<double>(c.widthMetres), 2540.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(c.heightMetres), 2032.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(c.se.Easting), 742540.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(c.se.Northing), 4057968.0, 1e-9);
  // The corners form a rectangle aligned with the UTM grid: ne shares nw's northing and sw shares
  // nw's easting.
  EXPECT_EQ(c.ne.Northing, c.nw.Northing);
  EXPECT_EQ(c.sw.Easting, c.nw.Easting);
  // West of the zone's central meridian (87 W), north of 36 N.
  EXPECT_LT(c.nwLL.X, -84.0);
  EXPECT_GT(c.nwLL.Y, 36.0);
  // In latitude the north-west corner lies north of the south-west one.
  EXPECT_GT(c.nwLL.Y, c.swLL.Y);

  const ExportCorners part = CornersOf(map, {100, 50, 739, 529});
  // A region starting at pixel (100, 50) begins 100 x 2.54 = 254 m east and 50 x 2.54 = 127 m
  // south of the origin: 740254 and 4059873.
  EXPECT_NEAR(static_cast<double>(part.nw.Easting), 740254.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(part.nw.Northing), 4059873.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(part.widthMetres), 640 * 2.54, 1e-9);
}

// A resampled picture whose size was rounded still covers the region's ground exactly.
TEST(ExportPlan, PixelSizeComesFromTheGroundCovered) {
  const ExportCorners c = CornersOf(TestMap(), EntireRegion(1000, 800));
  // Same pixel count as the region, so the pixel stays 2.54 m.
  const PictureGeoreference same = GeoreferenceOf(c, 1000, 800);
  EXPECT_NEAR(static_cast<double>(same.pixelX), 2.54, 1e-12);
  EXPECT_NEAR(static_cast<double>(same.pixelY), -2.54, 1e-12);
  // Half the pixels over the same ground doubles the pixel: 2540 / 500 = 5.08 m.
  const PictureGeoreference half = GeoreferenceOf(c, 500, 400);
  EXPECT_NEAR(static_cast<double>(half.pixelX), 5.08, 1e-12);
  // 333 and 267 do not divide 1000 and 800 evenly. The pixel size is ground over count (2540 /
  // 333, about 7.6276 m), so 333 pixels from the west edge land on the east edge, 742540, within a
  // micrometre.
  const PictureGeoreference third = GeoreferenceOf(c, 333, 267);
  EXPECT_NEAR(static_cast<double>(third.west + 333 * third.pixelX), 742540.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(third.north + 267 * third.pixelY), 4057968.0, 1e-6);
}

TEST(ExportPlan, WorldFileExtensions) {
  // The world file extension is built from the first and last letters of the extension plus w, in
  // lower case: tif gives tfw, jpeg gives jew. No extension, a two-letter one or a dot only in a
  // folder name gives .tfw.
  const std::pair<const char*, const char*> cases[] = {
      {"map.tif", ".tfw"}, {"map.bmp", ".bpw"}, {"map.png", ".pgw"},    {"map.gif", ".gfw"},
      {"map.pcx", ".pxw"}, {"map.eps", ".esw"}, {"map.jpeg", ".jew"},   {"MAP.TIF", ".tfw"},
      {"map", ".tfw"},     {"map.ab", ".tfw"},  {"dir.v2/map", ".tfw"}, {"map.BMP", ".bpw"},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(WorldFileExt(name), ext) << name;
  // Only the last path part's extension is replaced, in the case given, and one is appended when
  // there is none; the dot in the folder b.c is left alone.
  EXPECT_EQ(WithExtension("a/b.c/map.jpeg", ".BMP"), "a/b.c/map.BMP");
  EXPECT_EQ(WithExtension("a/b.c/map", ".txt"), "a/b.c/map.txt");
}

// The entire map is a fixed 5000 x 6000, unlike any viewed size used here, so a test can tell
// which source an output size came from.
ExportWizardModel ModelOf(int64_t viewedW, int64_t viewedH) {
  ExportWizardModel m;
  m.viewedWidth = viewedW;
  m.viewedHeight = viewedH;
  m.entireWidth = 5000;
  m.entireHeight = 6000;
  return m;
}

// The scale box, limited to 1..100, and the output boxes that follow it.
TEST(ExportWizardRules, ScaleDrivesTheOutputSize) {
  // Each case holds the text typed in the scale box, the scale it gives and the output boxes for a
  // 1000 x 800 view.
  struct Case {
    const char* scale;
    long double expected;
    const char* width;
    const char* height;
  };
  // 250 is limited to 100 and 0.5 is raised to 1 (1 % of 1000 x 800 is 10 x 8). Unreadable text
  // falls back to 100, and surrounding spaces are ignored (25 % gives 250 x 200).
  const Case cases[] = {{"50", 50, "500", "400"},
                        {"250", 100, "1000", "800"},
                        {"0.5", 1, "10", "8"},
                        {"abc", 100, "1000", "800"},
                        {" 25 ", 25, "250", "200"}};
  for (const Case& c : cases) {
    ExportWizardModel m = ModelOf(1000, 800);
    // The scale only counts with resampling on, as the case after the loop shows.
    m.settings.resample = true;
    m.scaleText = c.scale;
    m.ScaleEdited();
    EXPECT_EQ(m.Scale(), c.expected) << c.scale;
    EXPECT_EQ(m.finalWidthText, c.width) << c.scale;
    EXPECT_EQ(m.finalHeightText, c.height) << c.scale;
  }
  // Resampling off: the source size whatever the boxes say, scale 100.
  ExportWizardModel off = ModelOf(1000, 800);
  off.scaleText = "50";
  off.finalWidthText = "17";
  EXPECT_EQ(off.Scale(), 100);
  EXPECT_EQ(off.FinalWidth(), 1000);
  // UpdateStats overwrites the stale boxes with the source size.
  off.UpdateStats();
  EXPECT_EQ(off.finalWidthText, "1000");
  EXPECT_EQ(off.finalHeightText, "800");
  // The entire map is the source when chosen.
  off.settings.what = 1;
  // Setting what to 1 makes the 5000 x 6000 entire map the source.
  EXPECT_EQ(off.FinalWidth(), 5000);
  EXPECT_EQ(off.FinalHeight(), 6000);
}

TEST(ExportWizardRules, OutputBoxesDriveTheScale) {
  ExportWizardModel m = ModelOf(1000, 800);
  m.settings.resample = true;
  m.finalWidthText = "250";
  // 250 of 1000 is 25 %. The height follows the scale, 800 x 0.25 = 200, and the scale box shows
  // one decimal.
  m.WidthEdited();
  EXPECT_EQ(m.scaleText, "25.0");
  EXPECT_EQ(m.finalWidthText, "250");
  EXPECT_EQ(m.finalHeightText, "200");
  m.finalWidthText = "5000";  // beyond the source: 100 %
  m.WidthEdited();
  EXPECT_EQ(m.scaleText, "100.0");
  // The capped 100 % brings the height back to the full 800.
  EXPECT_EQ(m.finalHeightText, "800");
  // The height box is first limited to 5..500.
  m.finalHeightText = "4000";
  // 4000 becomes 500, so the scale is 500 / 800 = 62.5 % and the width is 1000 x 0.625 = 625.
  m.HeightEdited();
  EXPECT_EQ(m.finalHeightText, "500");
  EXPECT_EQ(m.scaleText, "62.5");
  EXPECT_EQ(m.finalWidthText, "625");
  // 1 becomes 5, which is below 1 % of 800: the scale's lower limit wins.
  m.finalHeightText = "1";
  // 5 / 800 is 0.625 %, which is raised to 1 %. The height box is then rewritten as 800 x 0.01 =
  // 8.
  m.HeightEdited();
  EXPECT_EQ(m.scaleText, "1.0");
  EXPECT_EQ(m.finalHeightText, "8");
  // An unreadable box gives the source size; the scale box shows one decimal when left.
  m.finalWidthText = "x";
  EXPECT_EQ(m.FinalWidth(), 1000);
  m.scaleText = "33.333";
  // ScaleLeft only reformats the text, so 33.333 becomes 33.3.
  m.ScaleLeft();
  EXPECT_EQ(m.scaleText, "33.3");
}

TEST(ExportWizardRules, DepthMemoryAndCaptions) {
  ExportWizardModel m = ModelOf(1000, 800);
  m.includeAnnotations = true;
  // With annotations the picture is 24-bit: 1000 x 800 x 3 = 2,400,000 bytes plus 56. At 8 bits it
  // is 800,000 plus the same 56.
  EXPECT_EQ(m.BitsPerPixel(), 24);
  EXPECT_EQ(m.MemoryText(), "Exported image will occupy 2,400,056 bytes in memory.");
  m.includeAnnotations = false;
  // With neither annotations nor the map name 8 bits suffice; force8Bit keeps 8 bits even with
  // annotations.
  m.settings.mapName = false;
  EXPECT_EQ(m.BitsPerPixel(), 8);
  m.includeAnnotations = true;
  m.force8Bit = true;
  EXPECT_EQ(m.BitsPerPixel(), 8);
  EXPECT_EQ(m.MemoryText(), "Exported image will occupy 800,056 bytes in memory.");
  m.settings.filename = "/data/out/map.png";
  // Both captions come from the file name: .txt for the information file and the world file
  // extension for .png.
  EXPECT_EQ(m.InfoFileCaption(), "Write description of map image to: /data/out/map.txt");
  EXPECT_EQ(m.WorldFileCaption(), "Write a .pgw worldfile to: /data/out/map.pgw");
}

TEST(ExportWizardRules, PresetsAndBrowseFilters) {
  ExportWizardModel m = ModelOf(1000, 800);
  m.settings.compress = m.settings.resample = true;
  // Builds the folder, the map's file name and .TIF, exports the entire map, turns the clipboard
  // off and the world and information files on, and turns compression and resampling off.
  // PresetForSpecial keeps the folder and uses .BMP.
  m.PresetForGis("/home/u/Cartavo/USER", "K36084E1");
  EXPECT_EQ(m.settings.filename, "/home/u/Cartavo/USER/K36084E1.TIF");
  EXPECT_EQ(m.settings.what, 1);
  EXPECT_FALSE(m.settings.toClipboard);
  EXPECT_TRUE(m.settings.worldFile && m.settings.infoFile);
  EXPECT_FALSE(m.settings.compress || m.settings.resample);
  m.PresetForSpecial("C36084A1");
  EXPECT_EQ(m.settings.filename, "/home/u/Cartavo/USER/C36084A1.BMP");

  // Filter indexes follow the extension in any case; an extension without a filter gives 7.
  // WithFilterExtension adds filter 2's .eps only when the name has no extension, and filter 7
  // adds nothing.
  EXPECT_EQ(ExportFilterIndex("x/map.png"), 5);
  EXPECT_EQ(ExportFilterIndex("x/MAP.Tif"), 6);
  EXPECT_EQ(ExportFilterIndex("map.jpeg"), 7);
  EXPECT_EQ(WithFilterExtension("/a/map", 2), "/a/map.eps");
  EXPECT_EQ(WithFilterExtension("/a/map.x", 2), "/a/map.x");
  EXPECT_EQ(WithFilterExtension("/a/map", 7), "/a/map");
}

TEST(ExportWizardRules, SettingsRoundTripThroughTheConfiguration) {
  maplib::IniFile ini;
  ExportSettings d;
  // Reading an empty configuration gives the defaults.
  d.Read(ini);
  EXPECT_EQ(d.filename, "default.bmp");
  EXPECT_TRUE(d.toClipboard && d.mapName);
  EXPECT_EQ(d.resampleScale, 50);
  ExportSettings s;
  s.what = 1;
  s.toClipboard = false;
  s.filename = "C:\\maps\\out.tif";
  s.worldFile = s.infoFile = s.compress = s.latLonGrid = s.resample = true;
  s.mapName = false;
  s.resampleScale = 37.5;
  s.Write(ini);
  // The values go under ExportWizard: the scale without trailing zeros and flags as "1". The world
  // file flag is stored as TFWFile.
  EXPECT_EQ(ini.ReadString("ExportWizard", "ResampleScale", ""), "37.5");
  EXPECT_EQ(ini.ReadString("ExportWizard", "TFWFile", ""), "1");
  ExportSettings back;
  back.Read(ini);
  EXPECT_EQ(back.filename, s.filename);
  EXPECT_EQ(back.what, 1);
  EXPECT_FALSE(back.toClipboard || back.mapName);
  EXPECT_TRUE(back.worldFile && back.infoFile && back.compress && back.latLonGrid && back.resample);
  EXPECT_EQ(back.resampleScale, 37.5L);
  // An unreadable stored scale falls back to the default 50 on reading.
  ini.WriteString("ExportWizard", "ResampleScale", "lots");
  back.Read(ini);
  EXPECT_EQ(back.resampleScale, 50);
}

// The world file holds the centre of the top-left pixel, half a pixel in from the outer
// north-west corner; 12 decimals in 14 characters.
TEST(GeoreferenceFiles, WorldFileHoldsThePixelCentre) {
  const ExportCorners c = CornersOf(TestMap(), EntireRegion(1000, 800));
  // Over 2540 x 2032 m, 500 x 400 pixels are 5.08 m each. The top-left centre lies half a pixel
  // in: 740000 + 2.54 = 740002.54 and 4060000 - 2.54 = 4059997.46. The four scale lines end in
  // CRLF, the two position lines in LF.
  const std::string text = imagefiles::WorldFileText(GeoreferenceOf(c, 500, 400));
  EXPECT_EQ(text,
            "5.080000000000\r\n0.000000000000\r\n0.000000000000\r\n-5.080000000000\r\n"
            "740002.540000000000\n4059997.460000000000\n");
  // Only the first line is checked here: 4 and 0.5 fill fourteen characters with twelve decimals,
  // then CRLF.
  const std::string small = imagefiles::WorldFileText(PictureGeoreference{16, 1, 2, 4, -4});
  EXPECT_EQ(small.substr(0, 16), "4.000000000000\r\n");
  EXPECT_EQ(imagefiles::WorldFileText(PictureGeoreference{16, 0, 0, 0.5L, -0.5L}).substr(0, 16), "0.500000000000\r\n");
}

TEST(GeoreferenceFiles, InformationFileHasItsFortySixLines) {
  const ExportCorners c = CornersOf(TestMap(), EntireRegion(1000, 800));
  // A fixed version, file name and date text make the first lines exact.
  const imagefiles::InfoFileFacts facts{"1.2.3", "/out/map.tif", "3/4/2024 10:11:12 AM"};
  const std::string text = imagefiles::InfoFileText(facts, 1000, 800, c);
  // The text must end with CRLF so that CrlfLines gives exactly 46 lines with no empty one at the
  // end.
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const auto lines = CrlfLines(text);
  ASSERT_EQ(lines.size(), 46u) << text;
  EXPECT_EQ(lines[0], "[FOR_PEOPLE]");
  EXPECT_EQ(lines[1], "; Exported Topo Map Image Information. 3/4/2024 10:11:12 AM");
  EXPECT_EQ(lines[2], "Cartavo Version = 1.2.3");
  EXPECT_EQ(lines[3], "Image Filename = /out/map.tif");
  EXPECT_EQ(lines[5], "Datum = NAD27");
  EXPECT_EQ(lines[7], "Image Size Pixels = 1,000  800");
  // Feet are metres / 0.3048: 2540 gives 8,333.3 and 2032 gives 6,666.7. Miles are feet / 5280:
  // 1.578 and 1.263. The 2.54 m pixel prints as 2.5 m and 8.3 ft.
  EXPECT_EQ(lines[8], "Image Size Meters = 2,540.0  2,032.0");
  EXPECT_EQ(lines[9], "Image Size Feet = 8,333.3  6,666.7");
  EXPECT_EQ(lines[10], "Image Size Miles = 1.578  1.263");
  EXPECT_EQ(lines[11], "Image Scale 1 Pixel = 2.5 Meters; 8.3 Feet");
  EXPECT_EQ(lines[13].rfind("North West Corner = ", 0), 0u);
  EXPECT_NE(lines[13].find("; "), std::string::npos);
  EXPECT_EQ(lines[16].rfind("South West Corner = ", 0), 0u);
  EXPECT_EQ(lines[18].rfind("CAD Insertion Point (SW Corner) = ", 0), 0u);
  // The trailing space belongs to the expected line.
  EXPECT_EQ(lines[19], "CAD Horz Scale = 2,540.000 (Meters); 8,333.333 (Feet) ");
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[22], "[FOR_MACHINES]");
  EXPECT_EQ(lines[23], "CartavoVersion=\"1.2.3\"");
  EXPECT_EQ(lines[25], "WidthMeters=2540.000");
  EXPECT_EQ(lines[26], "HeightMeters=2032.000");
  EXPECT_EQ(lines[27], "WidthPixels=1000");
  EXPECT_EQ(lines[29], "UTM_Zone=16");
  EXPECT_EQ(lines[30], "UTM_NWx=740000.000");
  EXPECT_EQ(lines[31], "UTM_NWy=4060000.000");
  EXPECT_EQ(lines[34], "UTM_SEx=742540.000");
  EXPECT_EQ(lines[35], "UTM_SEy=4057968.000");
  EXPECT_EQ(lines[38].rfind("NWLat=36.", 0), 0u);
  EXPECT_EQ(lines[39].rfind("NWLon=-84.", 0), 0u);
  EXPECT_EQ(lines[45].rfind("SWLon=-84.", 0), 0u);
}

TEST(ImageErrors, TextsOfTheCodes) {
  // The text is the code's name and message with the code in brackets; 0 has an empty text. Codes
  // without a text, positive ones included, give the unknown form.
  EXPECT_EQ(imagefiles::ImageErrorText(-10), "BAD_CRT-Cannot create file (-10)");
  EXPECT_EQ(imagefiles::ImageErrorText(-3), "BAD_DSK-Disk full, file not written (-3)");
  EXPECT_EQ(imagefiles::ImageErrorText(-69), "TIFF_MOTYPE-Can't append an Intel-type TIF to a Motorola-type TIF (-69)");
  EXPECT_EQ(imagefiles::ImageErrorText(-48), "SCAN_NOADF-ADF is not connected, (-48)");
  EXPECT_EQ(imagefiles::ImageErrorText(0), " (0)");
  for (int code : {-40, -36, -35, -30, -29, -28, -7, -70, 5})
    EXPECT_EQ(imagefiles::ImageErrorText(code), "Unknown Victor error (" + std::to_string(code) + ")");
  // The action text starts with a space, hence the double space after "while"; the quote after
  // "message :" is never closed.
  EXPECT_EQ(imagefiles::ImageErrorMessage(-10, " saving output TIF file to a.tif (vic_SaveTIF)"),
            "Error while  saving output TIF file to a.tif (vic_SaveTIF). Returned message :'BAD_CRT-Cannot create "
            "file (-10)");
}

// Every encoder's bytes read back by Qt's own readers to the same colours, 8-bit and
// 24-bit, odd widths included (row padding).
TEST(ImageEncoders, ReadBackByQt) {
  // Width 37 leaves BMP rows padded to four bytes, 64 x 5 is short and wide, and 1 x 1 is the
  // smallest picture.
  for (const QSize size : {QSize(37, 23), QSize(64, 5), QSize(1, 1)}) {
    const QImage palette = PalettePicture(size.width(), size.height());
    const QImage rgb = RgbPicture(size.width(), size.height());
    std::string bytes;
    for (bool rle : {false, true}) {
      ASSERT_EQ(imagefiles::EncodeBmp(palette, rle, 160, bytes), imagefiles::kImageOk);
      const QImage back = Decode(bytes, "bmp");
      EXPECT_EQ(back.format(), QImage::Format_Indexed8);
      EXPECT_TRUE(SameColours(back, palette)) << "rle " << rle << " " << size.width();
      // 160 dpi / 0.0254 = 6299.2, stored as 6299 dots per metre; 250 dpi gives 9842.5, stored as
      // 9843.
      EXPECT_EQ(back.dotsPerMeterX(), 6299);  // 160 dpi
    }
    ASSERT_EQ(imagefiles::EncodeBmp(rgb, true, 250, bytes),
              imagefiles::kImageOk);  // run-length coding is for 8-bit only
    // Byte 30 is the first byte of the BMP header's compression field; 0 there means uncompressed,
    // so the run-length request was ignored.
    EXPECT_EQ(bytes[30], 0);
    EXPECT_TRUE(SameColours(Decode(bytes, "bmp"), rgb));
    for (const QImage* image : {&palette, &rgb}) {
      ASSERT_EQ(imagefiles::EncodePng(*image, true, 250, bytes), imagefiles::kImageOk);
      const QImage png = Decode(bytes, "png");
      EXPECT_TRUE(SameColours(png, *image));
      EXPECT_EQ(png.dotsPerMeterX(), 9843);
      ASSERT_EQ(imagefiles::EncodeTif(*image, true, 250, nullptr, bytes), imagefiles::kImageOk);
      EXPECT_TRUE(SameColours(Decode(bytes, "tiff"), *image));
    }
    // GIF is encoded from the palette picture only.
    ASSERT_EQ(imagefiles::EncodeGif(palette, bytes), imagefiles::kImageOk);
    EXPECT_TRUE(SameColours(Decode(bytes, "gif"), palette));
  }
}

// Run-length coding shrinks a map-like picture (long runs of paper colour).
TEST(ImageEncoders, RunLengthBitmapIsSmallerForMaps) {
  // A two-colour palette with a line every 23 columns across plain paper, like a map sheet.
  QImage map(400, 300, QImage::Format_Indexed8);
  map.setColorTable({qRgb(255, 255, 240), qRgb(150, 90, 40)});
  map.fill(0);
  for (int x = 0; x < 400; x += 23)
    for (int y = 0; y < 300; ++y) map.setPixel(x, y, 1);
  std::string plain, rle;
  ASSERT_EQ(imagefiles::EncodeBmp(map, false, 160, plain), imagefiles::kImageOk);
  ASSERT_EQ(imagefiles::EncodeBmp(map, true, 160, rle), imagefiles::kImageOk);
  // The run-length file must be less than a quarter of the plain one.
  EXPECT_LT(rle.size() * 4, plain.size());
  EXPECT_EQ(rle[30], 1);  // BI_RLE8
  EXPECT_TRUE(SameColours(Decode(rle, "bmp"), map));
}

TEST(ImageEncoders, BitmapResolutionPatch) {
  std::string bytes;
  // Encoded at resolution 0, then patched to 250 dpi across and 160 dpi down. Bytes that do not
  // start as a bitmap must come back unchanged.
  ASSERT_EQ(imagefiles::EncodeBmp(PalettePicture(4, 4), false, 0, bytes), imagefiles::kImageOk);
  imagefiles::SetBmpResolution(bytes, 250, 160);
  EXPECT_EQ(Decode(bytes, "bmp").dotsPerMeterX(), 9843);
  EXPECT_EQ(Decode(bytes, "bmp").dotsPerMeterY(), 6299);
  std::string notBmp = "GIF89a" + std::string(100, 'x');
  const std::string before = notBmp;
  imagefiles::SetBmpResolution(notBmp, 250, 250);
  EXPECT_EQ(notBmp, before);
}

TEST(ImageEncoders, FormatsByExtensionAndTheirActions) {
  // The extension is matched in any case, but only exact ones count: .tiff and .jpeg are unknown,
  // and a dot in a folder name is not an extension.
  EXPECT_EQ(imagefiles::ImageFormatOfName("a.BMP"), imagefiles::ImageFileFormat::Bmp);
  EXPECT_EQ(imagefiles::ImageFormatOfName("a.tif"), imagefiles::ImageFileFormat::Tif);
  EXPECT_EQ(imagefiles::ImageFormatOfName("a.tiff"), imagefiles::ImageFileFormat::Unknown);
  EXPECT_EQ(imagefiles::ImageFormatOfName("a.jpeg"), imagefiles::ImageFileFormat::Unknown);
  EXPECT_EQ(imagefiles::ImageFormatOfName("dir.png/a"), imagefiles::ImageFileFormat::Unknown);
  // The action text starts with a space because ImageErrorMessage puts it straight after "Error
  // while ".
  EXPECT_EQ(imagefiles::SaveAction(imagefiles::ImageFileFormat::Bmp, "m.bmp"),
            " saving output bitmap file to m.bmp (vic_SaveBMP)");
  EXPECT_EQ(imagefiles::SaveAction(imagefiles::ImageFileFormat::Tif, "m.tif"),
            " saving output TIF file to m.tif (vic_SaveTIF)");
}

// A write that cannot be made leaves nothing under the name: a missing folder is
// "cannot create", a disk that fills part-way "disk full", and an old picture stays whole.
TEST(ImageEncoders, FailedWritesLeaveNoHalfPicture) {
  testsupport::TempDir dir;
  const QImage image = RgbPicture(200, 100);
  std::string detail;
  // The detail receives the system's error text for the missing folder.
  EXPECT_EQ(imagefiles::WriteImageFile(image, (dir / "no" / "such.bmp").string(), imagefiles::ImageFileFormat::Bmp, {},
                                       &detail),
            imagefiles::kImageCannotCreate);
  EXPECT_NE(detail.find("No such file or directory"), std::string::npos) << detail;
  const fs::path target = dir / "map.bmp";
  std::ofstream(target) << "old picture";
  {
    // Inside this scope the write runs out of room part-way. The old bytes must stay, and a
    // directory count of 1 shows no other file was left.
    testsupport::FullDisk full(1000);
    EXPECT_EQ(imagefiles::WriteImageFile(image, target.string(), imagefiles::ImageFileFormat::Bmp, {}),
              imagefiles::kImageDiskFull);
  }
  EXPECT_EQ(Slurp(target), "old picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The picture keeps the map's own pixels unless something is drawn or it is resampled;
// an 8-bit picture with drawing keeps the map's palette.
TEST(ExportPicture, RegionPixelsAndPalette) {
  const QImage map = PalettePicture(120, 90);
  ExportPictureRequest r;
  // The inclusive region {10, 20, 59, 49} is 50 x 30, the same as the requested size, so no
  // resampling happens.
  r.region = {10, 20, 59, 49};
  r.width = 50;
  r.height = 30;
  r.bitsPerPixel = 8;
  const QImage same = RenderExportPicture(map, r);
  EXPECT_EQ(same.format(), QImage::Format_Indexed8);
  EXPECT_TRUE(SameColours(same, map.copy(10, 20, 50, 30)));
  r.bitsPerPixel = 24;
  const QImage rgb = RenderExportPicture(map, r);
  EXPECT_EQ(rgb.format(), QImage::Format_RGB888);
  EXPECT_TRUE(SameColours(rgb.convertToFormat(QImage::Format_RGB32), map.copy(10, 20, 50, 30)));
  r.bitsPerPixel = 8;
  r.draw = [](QPainter& p) { p.fillRect(0, 0, 5, 5, QColor(255, 0, 0)); };
  const QImage drawn = RenderExportPicture(map, r);
  EXPECT_EQ(drawn.format(), QImage::Format_Indexed8);
  EXPECT_EQ(drawn.colorTable(), map.colorTable());
  // Outside the red 5 x 5 square, picture pixel (20, 20) is map pixel (10 + 20, 20 + 20).
  EXPECT_EQ(drawn.pixel(20, 20), map.pixel(30, 40));
  // A size smaller than the region forces resampling to 25 x 15.
  r.width = 25;
  r.height = 15;
  r.draw = nullptr;
  EXPECT_EQ(RenderExportPicture(map, r).size(), QSize(25, 15));
}

// The whole run on a small map: the picture, the world file and the information file,
// all named after the file actually written; an unknown extension asks first.
TEST(MapExportRun, WritesThePictureAndItsFiles) {
  testsupport::TempDir dir;
  const maplib::MapInfoRecord map = TestMap();
  const QImage image = PalettePicture(1000, 800);
  ExportSources s;
  s.mapImage = &image;
  s.map = &map;
  s.mapType = 1;
  // A 640 x 480 view starting at pixel (100, 50), matching the model's viewed size.
  s.viewed = {100, 50, 739, 529};
  ExportWizardModel m = ModelOf(640, 480);
  m.entireWidth = 1000;
  m.entireHeight = 800;
  m.settings.toClipboard = false;
  m.settings.worldFile = m.settings.infoFile = true;
  m.settings.mapName = false;
  m.includeAnnotations = false;
  m.settings.filename = (dir / "view.png").string();
  // Records the questions asked and the messages shown, and answers each question with ui.answer.
  maplib::RecordingUserInterface ui;
  std::vector<std::string> steps;
  ExportHooks hooks;
  hooks.ui = &ui;
  hooks.progress = [&](const std::string& t) { steps.push_back(t); };
  // A fixed date text keeps the information file free of the clock.
  hooks.dateTime = [] { return std::string("now"); };
  ExportOutcome out = RunMapExport(m, s, hooks);
  ASSERT_TRUE(out.done) << out.failure;
  EXPECT_EQ(out.worldFile, (dir / "view.pgw").string());
  EXPECT_EQ(Slurp(dir / "view.pgw").substr(0, 16), "2.540000000000\r\n");
  // 740000 + 100 x 2.54 + 1.27 = 740255.27 and 4060000 - 50 x 2.54 - 1.27 = 4059871.73: the viewed
  // corner moved half a pixel in.
  EXPECT_NE(Slurp(dir / "view.pgw").find("740255.270000000000\n4059871.730000000000\n"), std::string::npos);
  EXPECT_EQ(QImage(QString::fromStdString((dir / "view.png").string())).size(), QSize(640, 480));
  // Progress texts are numbered; the first reports resampling and the last the information file.
  EXPECT_EQ(steps.front(), "1. Resampling image");
  EXPECT_EQ(steps.back(), "8. Writing image information file");
  EXPECT_NE(Slurp(dir / "view.txt").find("WidthPixels=640\r\n"), std::string::npos);

  // ".jpeg": asked; Yes writes a bitmap with its world file named after it.
  m.settings.filename = (dir / "pic.jpeg").string();
  // Answers yes, so the picture goes out as a bitmap with an upper-case .BMP extension, a .bpw
  // world file and no .jew.
  ui.answer = true;
  out = RunMapExport(m, s, hooks);
  ASSERT_TRUE(out.done) << out.failure;
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0],
            "The choosen file extension '.JPEG' is not supported.  Would you like to save the image as a bitmap?");
  EXPECT_TRUE(fs::exists(dir / "pic.BMP"));
  EXPECT_TRUE(fs::exists(dir / "pic.bpw"));
  EXPECT_TRUE(fs::exists(dir / "pic.txt"));
  EXPECT_FALSE(fs::exists(dir / "pic.jew"));
  // No: nothing at all.
  ui.answer = false;
  // Answering no must leave neither a world file nor an information file.
  m.settings.filename = (dir / "other.jpeg").string();
  out = RunMapExport(m, s, hooks);
  EXPECT_FALSE(out.done);
  EXPECT_FALSE(fs::exists(dir / "other.jew"));
  EXPECT_FALSE(fs::exists(dir / "other.txt"));

  // A folder that is not there: the message names the action and the code.
  m.settings.filename = (dir / "none" / "x.tif").string();
  // A TIF in a missing folder fails with code -10, and the message repeats the save action and the
  // code text.
  out = RunMapExport(m, s, hooks);
  EXPECT_FALSE(out.done);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "Error while  saving output TIF file to " + m.settings.filename +
                                         " (vic_SaveTIF). Returned message :'BAD_CRT-Cannot create file (-10)");
}

}  // namespace

// The writers' version line of the start-up log.
TEST(ImageWriters, VersionTextNamesTheLibrariesInTheLogsForm) {
  // Must match "Ver n.n; xVer giflib n.n; (Qt 6.n.n)" exactly, as the log's line form.
  const std::string text = imagefiles::ImageWritersVersionText();
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(Ver \d+\.\d+; xVer giflib \d+\.\d+; \(Qt 6\.\d+\.\d+\))"))) << text;
}
