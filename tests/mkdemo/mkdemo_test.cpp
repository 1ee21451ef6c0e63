// Whole-program tests of cartavo-mkdemo: everything it writes is read back with the
// project's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "annotations/annotationreader.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/coordparse.h"
#include "geodesy/utm.h"
#include "maplib/appconfig.h"
#include "maplib/bmp8.h"
#include "maplib/compressor.h"
#include "maplib/cvmfile.h"
#include "maplib/elevation.h"
#include "maplib/inifile.h"
#include "maplib/landsurveyfile.h"
#include "maplib/mapcache.h"
#include "maplib/maprestore.h"
#include "maplib/tilestore.h"
#include "maplib/vieweroptions.h"
#include "tests/mkdemo/demo_fixture.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using mkdemotest::TheDemo;

namespace {

// Returns pointers into the table's own records, in table order, so front() is the first map of
// that type in the table. A record's type comes from its file name, not from any other field. The
// pointers stay valid only while the table lives, which holds for the shared demo.
std::vector<const maplib::MapInfoRecord*> OfType(const maplib::MapTable& t, int type) {
  std::vector<const maplib::MapInfoRecord*> out;
  for (const auto& r : t.Records())
    if (maplib::MapTypeOfFilename(r.Filename) == type) out.push_back(&r);
  return out;
}

// Takes the plain mean of the neatline bounds: a quad from 36.5 to 36.625 N has its centre at
// 36.5625 N.
geodesy::LatLon Centre(const maplib::MapInfoRecord& r) {
  return geodesy::MakeLatLon((r.NorthLat + r.SouthLat) / 2, (r.WestLon + r.EastLon) / 2);
}

TEST(MkdemoLayout, ConfigurationPointsIntoTheDemoFolder) {
  const auto& demo = TheDemo();
  maplib::IniFile ini(demo.dir / "Cartavo.ini");
  ASSERT_TRUE(ini.Loaded());
  // Defaults are rooted at the demo's bin folder first, and the ini then overrides them. So a
  // folder the ini does not set would still point under bin and fail the comparison below.
  maplib::AppConfig cfg = maplib::DefaultConfig(demo.dir / "bin");
  maplib::RecordingUserInterface ui;
  maplib::ReadViewerConfig(cfg, ini, ui);
  // Each configured folder is paired with the demo subfolder it must resolve to.
  const std::pair<fs::path, const char*> folders[] = {
      {cfg.DBDir, "DB"},           {cfg.DataDir, "MAPDATA"},  {cfg.CacheDir, "CACHE"},     {cfg.UserDir, "USER"},
      {cfg.AutoHWPDir, "AutoHWP"}, {cfg.IDZBasePath, "ELEV"}, {cfg.MosaikaDir, "Mosaika"}, {cfg.UpdateDir, "UPDATE"}};
  for (const auto& [path, sub] : folders) {
    // weakly_canonical lets a relative or differently spelled path in the ini compare equal to the
    // absolute demo path.
    EXPECT_EQ(fs::weakly_canonical(path), fs::weakly_canonical(demo.dir / sub)) << sub;
    EXPECT_TRUE(fs::is_directory(demo.dir / sub)) << sub;
  }
  // IDZCACHE is not one of the configured folders, but the maker must still create it.
  EXPECT_TRUE(fs::is_directory(demo.dir / "IDZCACHE"));
  EXPECT_EQ(cfg.StartMapSet, "TN");
  // The demo ships elevation tiles, so the viewer shows the ground's height from the start.
  maplib::ViewerOptions options;
  options.Read(ini);
  EXPECT_TRUE(options.ShowElevationBox);
  // The first view: the first 1:24,000 map of TN, centred inside it, at a zoom where the
  // map fills a window on a 1600 x 1000 screen.
  const maplib::MapSetRestore first = maplib::ReadMapRestore(ini, "TN");
  const auto& quad = *OfType(demo.tn.table, maplib::kMap24K).front();
  EXPECT_EQ(first.MapName, quad.MapName);
  EXPECT_GT(first.CenterX, 0);
  EXPECT_LT(first.CenterX, quad.Width);
  EXPECT_GT(first.CenterY, 0);
  EXPECT_LT(first.CenterY, quad.Height);
  // The lower bound is the zoom, in percent, at which the map's width fills 1560 pixels, capped at
  // 400. A width of 5200 gives 100*1560/5200 = 30, so the allowed range is 30..400. A width of 300
  // gives 520, which the cap turns into 400.
  EXPECT_GE(first.Zoom, std::min(400, static_cast<int>(100.0 * 1560 / quad.Width)));
  EXPECT_LE(first.Zoom, 400);
}

TEST(MkdemoMapTable, EverySetHoldsEveryScale) {
  const auto& demo = TheDemo();
  for (const char* code : {"TN", "UT"}) {
    const auto& t = demo.Set(code).table;
    // Nine quads is the 3 x 3 block that the tiling test below checks edge by edge.
    EXPECT_EQ(OfType(t, maplib::kMap24K).size(), 9u) << code;
    EXPECT_GE(OfType(t, maplib::kMap100K).size(), 1u) << code;
    EXPECT_EQ(OfType(t, maplib::kMap250K).size(), 1u) << code;
    std::set<std::string> names, files;
    for (const auto& r : t.Records()) {
      EXPECT_EQ(r.MapSetCodeField, code);
      EXPECT_EQ(r.Ack, "Map by USGS");
      EXPECT_NE(r.DiskNumbers, 0);
      EXPECT_TRUE(names.insert(r.MapName).second) << "duplicate map name " << r.MapName;
      EXPECT_TRUE(files.insert(r.Filename).second) << "duplicate file name " << r.Filename;
      // The path comes from the fixture's lookup under MAPDATA, so an empty result means the
      // record names no file that can be opened.
      EXPECT_FALSE(mkdemotest::MapFileOf(demo, r).empty()) << r.Filename;
    }
  }
  // Only the Utah set is required to carry 1:63,360 maps.
  EXPECT_GE(OfType(demo.ut.table, maplib::kMap63K).size(), 2u);
  // The TN quads straddle the zone 16/17 boundary at 84 W.
  std::set<int> zones;
  for (const auto* r : OfType(demo.tn.table, maplib::kMap24K)) zones.insert(r->UTMZone);
  EXPECT_EQ(zones, (std::set<int>{16, 17}));
  // Both packings and the text companions are used.
  int cv3 = 0, txt = 0;
  // Each comparison adds a bool. The extension test is case-sensitive, so only upper-case .CV3 and
  // .TXT files count.
  for (const auto& e : fs::directory_iterator(demo.dir / "MAPDATA")) {
    cv3 += e.path().extension() == ".CV3";
    txt += e.path().extension() == ".TXT";
  }
  EXPECT_GE(cv3, 2);
  EXPECT_GE(txt, 2);
}

TEST(MkdemoRecords, GeoreferencingIsExactAndConsistent) {
  const auto& demo = TheDemo();
  for (const char* code : {"TN", "UT"})
    for (const auto& r : demo.Set(code).table.Records()) {
      SCOPED_TRACE(r.Filename);
      EXPECT_GT(r.UTMScaleX, 0);
      EXPECT_LT(r.UTMScaleY, 0);
      // Square pixels: the Y scale is the X scale negated, because image rows run southward.
      EXPECT_DOUBLE_EQ(static_cast<double>(r.UTMScaleX), -static_cast<double>(r.UTMScaleY));
      // The zone comes from the centre longitude. A quad spanning 84.125 to 84.0 W has its centre
      // at -84.0625, and (-84.0625+180)/6 = 15.99 gives zone 16. The neighbour spanning 84.0 to
      // 83.875 W gives 16.01, which is zone 17.
      EXPECT_EQ(r.UTMZone, geodesy::ZoneOfLongitude((r.WestLon + r.EastLon) / 2));
      EXPECT_EQ(r.EllipsoidName, "Clarke 1866");
      EXPECT_DOUBLE_EQ(static_cast<double>(r.SemiMajorAxis), 6378206.4);
      EXPECT_NEAR(static_cast<double>(r.DenFlatRatio), 294.978698, 1e-6);
      EXPECT_DOUBLE_EQ(static_cast<double>(r.LonAtUTMOrigin), static_cast<double>(geodesy::CentralMeridian(r.UTMZone)));
      EXPECT_DOUBLE_EQ(static_cast<double>(r.FalseEasting), 500000.0);
      // The corners are the projected neatline corners and lie inside the image, with
      // a collar on every side.
      const auto nw = geodesy::LatLonToUTM(geodesy::MakeLatLon(r.NorthLat, r.WestLon), geodesy::kNAD27, r.UTMZone);
      const auto se = geodesy::LatLonToUTM(geodesy::MakeLatLon(r.SouthLat, r.EastLon), geodesy::kNAD27, r.UTMZone);
      EXPECT_NEAR(static_cast<double>(r.WUTM), static_cast<double>(nw.Easting), 1e-6);
      EXPECT_NEAR(static_cast<double>(r.NUTM), static_cast<double>(nw.Northing), 1e-6);
      EXPECT_NEAR(static_cast<double>(r.EUTM), static_cast<double>(se.Easting), 1e-6);
      EXPECT_NEAR(static_cast<double>(r.SUTM), static_cast<double>(se.Northing), 1e-6);
      // Both neatline corners must fall more than 10 pixels inside every image edge. That margin
      // is the collar.
      for (const auto& [e, n] : {std::pair{r.WUTM, r.NUTM}, std::pair{r.EUTM, r.SUTM}}) {
        const maplib::ImagePoint p = maplib::UTMToPixel(r, e, n);
        EXPECT_GT(p.x, 10);
        EXPECT_GT(p.y, 10);
        EXPECT_LT(p.x, r.Width - 10);
        EXPECT_LT(p.y, r.Height - 10);
      }
      EXPECT_GT(r.GenDate, 25000);  // a date in the 1970s or later
    }
}

TEST(MkdemoRecords, QuadsTileTheBlockAndTheSmallerScalesCoverThem) {
  const auto& demo = TheDemo();
  for (const char* code : {"TN", "UT"}) {
    const auto quads = OfType(demo.Set(code).table, maplib::kMap24K);
    int sharedEdges = 0;
    for (const auto* a : quads) {
      // Each quad is exactly 7.5 minutes on each side.
      EXPECT_NEAR(static_cast<double>(a->NorthLat - a->SouthLat), 0.125, 1e-12);
      EXPECT_NEAR(static_cast<double>(a->EastLon - a->WestLon), 0.125, 1e-12);
      for (const auto* b : quads) {
        // Neighbours are found by exact floating-point equality, so adjacent quads must share
        // bit-identical bounds. A rounding difference would lower the edge count below 12.
        const bool eastNeighbour = a->EastLon == b->WestLon && a->NorthLat == b->NorthLat && a->SouthLat == b->SouthLat;
        const bool northNeighbour = a->NorthLat == b->SouthLat && a->WestLon == b->WestLon && a->EastLon == b->EastLon;
        sharedEdges += eastNeighbour + northNeighbour;
      }
    }
    EXPECT_EQ(sharedEdges, 12) << code;  // a 3 x 3 block has 6 east-west and 6 north-south edges
    // For each smaller scale, a single map must hold both the quad's NW and SE corners. Coverage
    // split across two maps does not count.
    for (const auto* q : quads)
      for (int type : {maplib::kMap100K, maplib::kMap250K}) {
        bool covered = false;
        for (const auto* m : OfType(demo.Set(code).table, type))
          covered = covered || (maplib::PointInMap(geodesy::MakeLatLon(q->NorthLat, q->WestLon), *m) &&
                                maplib::PointInMap(geodesy::MakeLatLon(q->SouthLat, q->EastLon), *m));
        EXPECT_TRUE(covered) << q->Filename << " type " << type;
      }
  }
}

TEST(MkdemoMapTable, FindMapAnyScaleReturnsEachQuadAtItsCentre) {
  const auto& demo = TheDemo();
  for (const char* code : {"TN", "UT"}) {
    maplib::MapTable t = demo.Set(code).table;
    for (size_t i = 0; i < t.Count(); ++i) {
      if (maplib::MapTypeOfFilename(t[i].Filename) != maplib::kMap24K) continue;
      // The quad's own index must come back, not a smaller-scale map covering the same point.
      EXPECT_EQ(t.FindMapAnyScale(Centre(t[i]), 0), static_cast<int>(i)) << t[i].Filename;
    }
  }
}

TEST(MkdemoMaps, EveryMapUnpacksToABitmapOfTheRecordedSize) {
  const auto& demo = TheDemo();
  testsupport::TempDir tmp;
  maplib::SilentUserInterface ui;
  maplib::Compressor compressor(ui);
  for (const char* code : {"TN", "UT"})
    for (const auto& r : demo.Set(code).table.Records()) {
      SCOPED_TRACE(r.Filename);
      const fs::path src = mkdemotest::MapFileOf(demo, r), bmp = tmp / (r.Filename + ".bmp");
      // .CVM files go through the extractor. Anything else, which here means the .CV3 packing,
      // goes through the Compressor.
      if (src.extension() == ".CVM") {
        ASSERT_EQ(maplib::DLL_ExtractMap(src, bmp, maplib::kDefaultCvmCallerId), maplib::kExtractOk);
      } else {
        ASSERT_EQ(compressor.Explode(src, bmp), maplib::kCompressOk);
      }
      maplib::PaletteImage img;
      std::string error;
      ASSERT_TRUE(maplib::ReadBmp8(bmp, img, error)) << error;
      EXPECT_EQ(img.width, r.Width);
      EXPECT_EQ(img.height, r.Height);
      // As on a scan, white and black are only nearly so: the palette repair finds both
      // and makes them exact.
      auto nearest = [&](int v) {
        int best = 1000;
        for (const auto& c : img.palette)
          best = std::min(best, std::abs(c.r - v) + std::abs(c.g - v) + std::abs(c.b - v));
        return best;
      };
      // Before the repair, the whitest and blackest entries are close to white and black but never
      // exact.
      EXPECT_GT(nearest(255), 0);
      EXPECT_LT(nearest(255), 120);
      EXPECT_GT(nearest(0), 0);
      EXPECT_LT(nearest(0), 120);
      // FixPalette rewrites the bitmap in place, so the file is read again to see the exact
      // colours.
      ASSERT_EQ(maplib::FixPalette(bmp), 0);
      ASSERT_TRUE(maplib::ReadBmp8(bmp, img, error)) << error;
      EXPECT_EQ(nearest(255), 0);
      EXPECT_EQ(nearest(0), 0);
      // The collar corner is paper; the neatline corner is ink.
      EXPECT_EQ(img.palette[img.at(1, 1)], (maplib::Rgb{255, 255, 255}));
      const maplib::ImagePoint nw = maplib::UTMToPixel(r, r.WUTM, r.NUTM);
      EXPECT_EQ(img.palette[img.at(static_cast<int>(nw.x), static_cast<int>(nw.y))], (maplib::Rgb{0, 0, 0}));
      // Removing each bitmap keeps at most one extracted map on disk at a time.
      fs::remove(bmp);
    }
}

TEST(MkdemoPlaceNames, SortedAndEachOnTheMapItNames) {
  const auto& demo = TheDemo();
  for (const char* code : {"TN", "UT"}) {
    const auto& set = demo.Set(code);
    ASSERT_GT(set.names.size(), 20u) << code;
    std::map<std::string, int> kinds;
    for (size_t i = 0; i < set.names.size(); ++i) {
      const auto& p = set.names[i];
      SCOPED_TRACE(p.Name);
      if (i > 0) {
        // The order only has to be non-decreasing under ComparePlaceNames, so equal names may
        // follow each other.
        EXPECT_LE(maplib::ComparePlaceNames(set.names[i - 1].Name, p.Name), 0);
      }
      ++kinds[p.Type];
      EXPECT_FALSE(p.County.empty());
      long long feet;
      EXPECT_TRUE(common::ParseInt(p.Elevation, feet));
      geodesy::LatLon ll;
      ASSERT_TRUE(geodesy::ParsePackedDMS(p.LatLon, ll)) << p.LatLon;
      // A negative index means no map of that name exists, and the assert stops this case before
      // indexing.
      const int m = set.table.FindMapByName(p.TopoMap, 0);
      ASSERT_GE(m, 0) << p.TopoMap;
      EXPECT_TRUE(maplib::PointInMap(ll, set.table[m])) << p.LatLon << " on " << p.TopoMap;
    }
    // Each of these six feature classes must occur at least once in every set.
    for (const char* kind : {"ppl", "summit", "gap", "lake", "stream", "spring"})
      EXPECT_GT(kinds[kind], 0) << code << " " << kind;
  }
}

TEST(MkdemoTiles, SummitElevationsAreTheTileElevations) {
  const auto& demo = TheDemo();
  maplib::IDZTileStore store;
  // Only the elevation tile folder is given. The other two places are left empty.
  store.SetPlaces({{}, {}, demo.dir / "ELEV"});
  int total = 0;
  for (const char* code : {"TN", "UT"}) {
    const auto& set = demo.Set(code);
    // Every quad's corners and centre have ground under them.
    for (const auto* q : OfType(set.table, maplib::kMap24K))
      for (const auto& ll : {Centre(*q), geodesy::MakeLatLon(q->NorthLat - 1e-6, q->WestLon + 1e-6),
                             geodesy::MakeLatLon(q->SouthLat + 1e-6, q->EastLon - 1e-6)})
        EXPECT_TRUE(maplib::ElevationAt(store, ll, false).found) << q->Filename;
    int summits = 0;
    for (const auto& p : set.names) {
      if (p.Type != "summit") continue;
      geodesy::LatLon ll;
      ASSERT_TRUE(geodesy::ParsePackedDMS(p.LatLon, ll));
      // Only summits named on 1:24,000 quads are checked. The name lookup's result is used
      // directly as an index here.
      if (maplib::MapTypeOfFilename(set.table[set.table.FindMapByName(p.TopoMap, 0)].Filename) != maplib::kMap24K)
        continue;
      const maplib::ElevationResult e = maplib::ElevationAt(store, ll, false);
      ASSERT_TRUE(e.found) << p.Name;
      // The name file holds feet, rounded from the tile's metres: 1000 m is 3280.84 ft, which
      // gives "3281".
      EXPECT_EQ(p.Elevation, std::to_string(std::lround(e.elevation.Value / 0.3048L))) << p.Name;
      // A summit stands above the ground 300 m around it.
      const long double d = 300.0L / 111000;
      long double around = 0;
      for (const auto& off : {std::pair{d, 0.0L}, std::pair{-d, 0.0L}, std::pair{0.0L, d}, std::pair{0.0L, -d}}) {
        const auto a = maplib::ElevationAt(store, geodesy::MakeLatLon(ll.Y + off.first, ll.X + off.second), false);
        ASSERT_TRUE(a.found);
        // This builds the mean of the four probe heights.
        around += a.elevation.Value / 4;
      }
      EXPECT_GT(e.elevation.Value, around) << p.Name;
      ++summits;
    }
    EXPECT_GT(summits, 0) << code;
    total += summits;
  }
  EXPECT_GT(total, 10);
}

TEST(MkdemoProgram, SameSeedSameFilesAndCurrentDemoIsKept) {
  const auto& demo = TheDemo();
  testsupport::TempDir again;
  std::string out;
  // The byte-for-byte comparison below can pass only if this run uses the same arguments that made
  // the shared demo.
  ASSERT_EQ(mkdemotest::RunMaker({again.path().string(), "--small", "--seed", "7"}, out), 0) << out;
  for (const auto& e : fs::recursive_directory_iterator(demo.dir)) {
    // Cartavo.ini is skipped because its folders resolve into its own demo folder, as the layout
    // test shows. The two folders' copies can therefore differ.
    if (!e.is_regular_file() || e.path().filename() == "Cartavo.ini") continue;
    const fs::path other = again.path() / fs::relative(e.path(), demo.dir);
    ASSERT_TRUE(fs::exists(other)) << other;
    std::ifstream a(e.path(), std::ios::binary), b(other, std::ios::binary);
    const std::string ta((std::istreambuf_iterator<char>(a)), {}), tb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_TRUE(ta == tb) << "differs: " << e.path().filename();
  }
  // A second run into a current demo leaves it alone.
  const auto before = fs::last_write_time(again / "DB" / "TN.MI");
  ASSERT_EQ(mkdemotest::RunMaker({again.path().string(), "--small", "--seed", "7"}, out), 0) << out;
  EXPECT_NE(out.find("current"), std::string::npos) << out;
  EXPECT_EQ(fs::last_write_time(again / "DB" / "TN.MI"), before);
}

TEST(MkdemoProgram, WithoutTheGazetteerTownsAreMadeUp) {
  testsupport::TempDir dir, noData;
  std::string out;
  // Pointing --data at an empty folder takes the gazetteer away, so the maker must invent its
  // towns.
  ASSERT_EQ(mkdemotest::RunMaker({(dir / "demo").string(), "--small", "--data", noData.path().string()}, out), 0)
      << out;
  EXPECT_NE(out.find("made up"), std::string::npos) << out;
  for (const char* code : {"TN", "UT"}) {
    std::vector<maplib::PlaceNameRecord> names;
    ASSERT_TRUE(maplib::ReadPlaceNameFile(dir / "demo" / "DB" / (std::string(code) + "NAMES.PNF"), names));
    int towns = 0;
    // Each record of type "ppl" counts as a town, and every set needs more than three.
    for (const auto& p : names) towns += p.Type == "ppl";
    EXPECT_GT(towns, 3) << code;
  }
}

// The demo's annotation files read without a warning, and a user's own annotation file
// is never replaced by a later run.
TEST(MkdemoAnnotations, CleanFilesAndTheUsersFileIsKept) {
  const auto& demo = TheDemo();
  annotations::AnnotationSet set;
  maplib::RecordingUserInterface ui;
  geodesy::ParserState parser;
  annotations::AnnotationEnvironment env;
  env.UI = &ui;
  env.Parser = &parser;
  annotations::AnnotationReader reader(set, env);
  const auto& quad = *OfType(demo.tn.table, maplib::kMap24K).front();
  // The user file and the AutoHWP folder are both read for the first TN quad.
  reader.LoadAnnotations(demo.dir / "USER" / "Cartavo.hwp", demo.dir / "AutoHWP", quad.Filename, true,
                         annotations::kKindUser);
  // Every logged line is checked, so a single unknown keyword or unopenable file fails the test.
  for (const auto& line : ui.logged) {
    EXPECT_EQ(line.find("Unknown"), std::string::npos) << line;
    EXPECT_EQ(line.find("Can not open"), std::string::npos) << line;
  }
  EXPECT_EQ(set.Title, "Cartavo Demo");
  int own = 0, automatic = 0, lines = 0;
  for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i) {
    const auto& a = set.Annotations[i];
    if (!a.InUse) continue;
    (a.Kind == annotations::kKindAuto ? automatic : own) += 1;
    lines += a.Style.Line.LineMode != annotations::kLineOff;
    EXPECT_TRUE(maplib::PointInMap(a.Position, quad)) << a.Desc;
  }
  EXPECT_GT(own, 2);
  EXPECT_GT(automatic, 0);
  EXPECT_GT(lines, 1);

  testsupport::TempDir dir;
  std::string out;
  ASSERT_EQ(mkdemotest::RunMaker({dir.path().string(), "--small"}, out), 0) << out;
  // The user file is replaced between the runs, and even --force must leave it byte for byte, CRLF
  // included.
  std::ofstream(dir / "USER" / "Cartavo.hwp", std::ios::binary) << "N 36.5 W 84.2; mine\r\n";
  ASSERT_EQ(mkdemotest::RunMaker({dir.path().string(), "--small", "--force"}, out), 0) << out;
  std::ifstream in(dir / "USER" / "Cartavo.hwp", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "N 36.5 W 84.2; mine\r\n");
}

TEST(MkdemoProgram, BadCommandLinesAreRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--seed"}, {"a", "b"}, {"dir", "--bogus"}}) {
    std::string out;
    EXPECT_EQ(mkdemotest::RunMaker(args, out), 2);
    EXPECT_NE(out.find("usage"), std::string::npos);
  }
}

// The Utah set's land survey, copied out of the demo (opening it writes the index beside
// it) and decoded record by record.
struct DemoLandSurvey {
  testsupport::TempDir dir;
  // Members are initialized in declaration order, so dir must stay declared before plx, whose
  // initializer uses it.
  fs::path plx = dir / "UT.plx";
  std::vector<geodesy::PlsTownship> records;
  DemoLandSurvey() {
    // Working on a copy keeps the index that opening writes out of the shared demo folder.
    fs::copy_file(TheDemo().dir / "DB" / "UT.plx", plx);
    const maplib::FileBytes bytes = maplib::ReadRegularFile(plx);
    EXPECT_TRUE(bytes.ok());
    // The file must be a whole number of fixed-size records.
    EXPECT_EQ(bytes.bytes.size() % geodesy::kPlsRecordSize, 0u);
    std::vector<uint8_t> record(geodesy::kPlsRecordSize);
    for (size_t n = 0; n < bytes.bytes.size() / geodesy::kPlsRecordSize; ++n) {
      std::memcpy(record.data(), bytes.bytes.data() + n * record.size(), record.size());
      // Each record is unscrambled with its own index before it is decoded, so records cannot be
      // decoded out of position.
      geodesy::PlsScramble(record.data(), static_cast<uint32_t>(n));
      records.push_back(geodesy::DecodePlsTownship(record.data()));
    }
  }
};

// "T1S R12HW S5 PM26": the words pls-find takes.
std::string SectionWords(const geodesy::PlsTownshipId& id, int section) {
  // This writes the letter, the absolute number, "H" for a half unit, and the direction from the
  // sign. A township of -1 gives "T1S", and a range of -12 that is a half range gives "R12HW".
  // Zero takes the minus direction.
  auto part = [](const char* letter, int32_t n, bool half, const char* plus, const char* minus) {
    return letter + std::to_string(std::abs(n)) + (half ? "H" : "") + (n > 0 ? plus : minus);
  };
  return part("T", id.township, id.townshipHalf, "N", "S") + " " + part("R", id.range, id.rangeHalf, "E", "W") + " S" +
         std::to_string(section) + " PM" + std::to_string(id.meridian);
}

TEST(MkdemoLandSurvey, SaltLakeTownshipsCoverTheUtahSheetWithTheirIrregularities) {
  DemoLandSurvey demo;
  maplib::LandSurvey pls;
  ASSERT_TRUE(pls.Open(demo.plx)) << pls.Status();
  EXPECT_EQ(pls.MeridianList(), "Salt Lake; PM26\t");
  ASSERT_GT(demo.records.size(), 150u);
  // The index skips the one empty record, which is record 5.
  EXPECT_EQ(pls.Index().size(), demo.records.size() - 1);  // one empty record
  EXPECT_FALSE(demo.records[5].inUse);

  // Nearly every point of the 1:250,000 sheet (40..41 N, 111..113 W) is described; only
  // the unsurveyed half of the half township and the missing corners leave gaps.
  int described = 0, total = 0;
  // The grid is 25 x 25 cell centres over two degrees of longitude and one of latitude. For k = 0
  // and i = 0 the point is 112.96 W, 40.02 N. An empty first description counts as not described.
  for (int i = 0; i < 25; ++i)
    for (int k = 0; k < 25; ++k, ++total)
      described += !pls.Lookup(-113 + (k + 0.5L) * 2 / 25, 40 + (i + 0.5L) / 25)[0].empty();
  // At most 3 of the 625 points may go undescribed.
  EXPECT_GE(described, total - 3);

  // The initial point: the corner of T1N R1E, T1N R1W, T1S R1E and T1S R1W.
  const auto ip = pls.Lookup(-111.890833L + 0.0005L, 40.769722L + 0.0005L);
  EXPECT_EQ(ip[0], "SW\xBC SW\xBC Sec 31 T 1N R 1E PM Salt Lake");

  const geodesy::PlsTownship* half = nullptr;
  const geodesy::PlsTownship *t4s = nullptr, *t5s = nullptr;
  int unknown = 0;
  for (const auto& t : demo.records) {
    if (!t.inUse) continue;
    // The last in-use half township is the one kept.
    if (t.id.townshipHalf) half = &t;
    if (t.id.township == -4 && t.id.range == -5) t4s = &t;
    if (t.id.township == -5 && t.id.range == -5) t5s = &t;
    for (const auto& c : t.corners) unknown += !c.Known();
  }
  ASSERT_TRUE(half);
  const auto p = pls.SectionPosition(half->id, 1);
  ASSERT_TRUE(p);
  // Only the text from the ninth byte on is compared, which leaves out the quarter-quarter prefix
  // that the example above shows is eight bytes long.
  EXPECT_EQ(pls.Lookup(p->X, p->Y)[0].substr(8), "Sec  1 T 9HS R 3W PM Salt Lake");
  // 12 x 25 = 300 unknown corners.
  EXPECT_GT(unknown, 12 * 25);  // the half township's south half and a few more
  // The first standard parallel south is a correction line: the range line meets it at
  // two corners some hundred metres apart.
  ASSERT_TRUE(t4s && t5s);
  // The corners agree in latitude within 0.0003 degrees (about 33 m). They differ in longitude by
  // more than 0.001 degrees, about 85 m at 40 N.
  EXPECT_NEAR(static_cast<double>(t4s->At(0, 0).lat), static_cast<double>(t5s->At(0, 24).lat), 0.0003);
  EXPECT_GT(std::fabs(static_cast<double>(t4s->At(0, 0).lon - t5s->At(0, 24).lon)), 0.001);
}

// Every section: its position (pls-find) described again (pls) names that section.
TEST(MkdemoLandSurvey, EverySectionIsFoundAndDescribedAgainByTheTool) {
  DemoLandSurvey demo;
  std::string input;
  std::vector<std::pair<const geodesy::PlsTownship*, int>> sections;
  for (const auto& t : demo.records) {
    if (!t.inUse) continue;
    for (int s = 1; s <= 36; ++s) {
      // Each in-use township gives 36 input lines, and sections records them in the same order. So
      // output line i belongs to sections[i].
      input += SectionWords(t.id, s) + "\n";
      sections.push_back({&t, s});
    }
  }
  const auto found = testsupport::RunProgram({CARTAVO_TOOL_PATH, "pls-find", "--plx", demo.plx.string()}, input);
  ASSERT_EQ(found.exitCode, 0) << found.err;
  // The positions pls-find prints are fed straight to pls as its input.
  const auto described = testsupport::RunProgram({CARTAVO_TOOL_PATH, "pls", "--plx", demo.plx.string()}, found.out);
  const auto lines = testsupport::Lines(described.out);
  // This line count is what keeps the index pairing above valid.
  ASSERT_EQ(lines.size(), sections.size());
  int checked = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    const auto& [t, s] = sections[i];
    int e, f;
    geodesy::PlsSectionOrigin(s, e, f);
    // A section without its centre corner is shown at a corner of its outline (or the
    // township's middle), which may describe as the next section.
    if (!t->At(e + 2, f + 2).Known()) continue;
    ++checked;
    const std::string first = lines[i].substr(0, lines[i].find('\t'));
    // The first form, "SW¼ NE¼ Sec 12 ...", after the tool's UTF-8: the name is 10 bytes.
    EXPECT_EQ(first.substr(std::min<size_t>(first.size(), 10)), common::Utf8From1252(geodesy::PlsSectionText(t->id, s)))
        << SectionWords(t->id, s) << " -> " << lines[i];
    // Six tabs means seven tab-separated fields.
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 6) << lines[i];
  }
  // More than 90% of sections must be checked: with 7200 sections, more than 6480.
  EXPECT_GT(checked, static_cast<int>(sections.size()) * 9 / 10);
}

}  // namespace
