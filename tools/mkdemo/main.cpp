// cartavo-mkdemo DIR [--small] [--seed N] [--png FOLDER] [--force]
//
// Writes two complete demo map sets into DIR, laid out as Cartavo.ini expects:
//   Cartavo.ini              directory keys pointing into DIR
//   DB/TN.MI, DB/UT.MI       map-information files
//   DB/TNNAMES.PNF ...       place names, sorted by normalised name
//   DB/UT.plx                Public Land Survey townships of the Salt Lake Meridian
//   MAPDATA/*.CVM, *.CV3     the maps (some with .TXT companions)
//   ELEV/36/36084E1.idz ...  1" elevation tiles covering the 1:24,000 quads
//   CACHE, USER, AutoHWP, IDZCACHE, Mosaika, UPDATE, BMP   empty working folders
// "TN" is the Jacksboro fault sample (east Tennessee) grown into synthetic terrain, on
// the UTM zone 16/17 boundary at 84 W; "UT" is synthetic terrain around the Salt Lake
// Meridian's initial point. The same seed gives the same files.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/daydate.h"
#include "common/text1252.h"
#include "geodesy/coordparse.h"
#include "geodesy/utm.h"
#include "maplib/bmp8.h"
#include "maplib/compressor.h"
#include "maplib/cvmfile.h"
#include "maplib/elevation.h"
#include "maplib/idzcodec.h"
#include "maplib/inifile.h"
#include "maplib/landsurveyfile.h"
#include "maplib/mapinfo.h"
#include "maplib/mapsettable.h"
#include "maplib/maptable.h"
#include "maplib/placenames.h"
#include "maplib/tilestore.h"
#include "maplib/winpath.h"
#include "tools/mkdemo/demoannotations.h"
#include "tools/mkdemo/democonfig.h"
#include "tools/mkdemo/landsurvey.h"
#include "tools/mkdemo/mapnaming.h"
#include "tools/mkdemo/namesstress.h"
#include "tools/mkdemo/png.h"
#include "tools/mkdemo/render.h"
#include "tools/mkdemo/tiles.h"
#include "tools/mkdemo/world.h"

namespace fs = std::filesystem;
using namespace mkdemo;

namespace {

// Changes whenever the maker's output changes, so that a run can tell whether an
// existing demo is current.
constexpr const char* kMakerVersion = "1";
// When this sample cannot be loaded, real.loaded is false and the TN set is made from synthetic
// terrain alone.
constexpr const char* kSampleNpz = "/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz";

// Seconds since `t0` on the monotonic clock, for the timings in the progress lines.
double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Decimal megabytes with one decimal; for example, 2500000 bytes gives "2.5 MB".
std::string Mb(uintmax_t bytes) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f MB", bytes / 1e6);
  return b;
}

// `dataDir` starts from the build's CARTAVO_DATA_DIR and `--data` replaces it. A `namesStress`
// above zero switches the run to the place-name-only mode.
struct Options {
  fs::path dir;
  bool small = false, force = false;
  uint64_t seed = 1;
  fs::path png;
  std::string dataDir;
  size_t namesStress = 0;  // --names-stress N: only the place-name file for measuring
};

// One map set's layout: the 3 x 3 block of 7.5' quads (south-west corner), the other
// scales that cover it, and where the terrain comes from.
struct SetPlan {
  // `code` names the set's files (TN.MI, TNNAMES.PNF) and is the key in both per-set maps;
  // `stateLine` goes into every map plan of the set.
  std::string code, stateLine;
  Relief relief;
  // The block spans 0.375 degrees each way from this corner, which is 0.125 degrees (7.5') for
  // each quad.
  double blockSouth, blockWest;  // NAD27, degrees east
  GeoBox region;                 // the base terrain (the 1:250,000 sheet and a margin)
  std::vector<GeoBox> maps100K, maps63K;
  GeoBox map250K;
  // The earliest year of the generation dates; each map adds 0 to 8 years picked from the seed.
  int firstYear;
};

// TN has no 1:63,360 maps and UT has four quarter-degree sheets around its block. Each set has two
// 1:100,000 sheets of half a degree by one side by side, and one 1:250,000 sheet of one degree by
// two.
std::vector<SetPlan> Plans() {
  SetPlan tn{"TN",
             "TENNESSEE-KENTUCKY",
             Relief::Appalachian,
             36.5,
             -84.25,
             {35.9, 37.1, -85.12, -82.88},
             {{36.5, 37.0, -85.0, -84.0}, {36.5, 37.0, -84.0, -83.0}},
             {},
             {36.0, 37.0, -85.0, -83.0},
             1978};
  SetPlan ut{"UT",
             "UTAH",
             Relief::Wasatch,
             40.625,
             -112.125,
             {39.9, 41.1, -113.12, -110.88},
             {{40.5, 41.0, -113.0, -112.0}, {40.5, 41.0, -112.0, -111.0}},
             {{40.5, 40.75, -112.25, -112.0},
              {40.5, 40.75, -112.0, -111.75},
              {40.75, 41.0, -112.25, -112.0},
              {40.75, 41.0, -112.0, -111.75}},
             {40.0, 41.0, -113.0, -111.0},
             1975};
  return {tn, ut};
}

// A sheet that spans two zones still gets a single zone, taken from its middle longitude.
int ZoneOfBox(const GeoBox& b) { return geodesy::ZoneOfLongitude((b.west + b.east) / 2); }

// West longitudes are written as positive numbers with std::to_string's six decimals, east edge
// first; for example, a neatline from -84.25 to -84.125 reads "84.125000 to 84.250000 W".
std::string SpanText(const GeoBox& b) {
  return "neatline " + std::to_string(b.south) + " to " + std::to_string(b.north) + " N, " + std::to_string(-b.east) +
         " to " + std::to_string(-b.west) + " W";
}

// `world` points into `worlds`, which outlives the render threads; `record` is also copied into
// recordsBySet for the .MI file and the place-name lookup.
struct Job {
  MapPlan map;
  maplib::MapInfoRecord record;
  const World* world = nullptr;
  bool png = false;
};

uintmax_t FolderSize(const fs::path& dir) {
  uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

// Prints the synopsis to stderr and returns exit code 2, both for --help and for any bad argument.
int Usage() {
  std::fprintf(stderr,
               "usage: cartavo-mkdemo DIR [--small] [--seed N] [--png FOLDER] [--force]\n"
               "  writes the demo map sets TN and UT into DIR (skipped when DIR holds a current demo\n"
               "  made with the same options, unless --force)\n"
               "       cartavo-mkdemo DIR --names-stress N [--seed N]\n"
               "  writes only DIR/USNAMES.PNF, a place-name file of N records made from the\n"
               "  gazetteer's towns, for measuring the place-name search\n");
  return 2;
}

}  // namespace

// Builds each set's world, writes its elevation tiles and plans its maps, then renders all the
// maps. It then writes the .MI, .PNF, .plx, annotation and ini files, and the stamp last.
int main(int argc, char** argv) {
  Options opt;
  opt.dataDir = CARTAVO_DATA_DIR;
  // An option that needs a value but comes last falls through to Usage, because it starts with a
  // dash. The first bare argument is DIR, and a second bare argument is an error.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--small")
      opt.small = true;
    else if (a == "--force")
      opt.force = true;
    else if (a == "--seed" && i + 1 < argc)
      opt.seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--png" && i + 1 < argc)
      opt.png = argv[++i];
    else if (a == "--data" && i + 1 < argc)
      opt.dataDir = argv[++i];
    else if (a == "--names-stress" && i + 1 < argc)
      opt.namesStress = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--help" || a == "-h")
      return Usage();
    else if (!a.empty() && a[0] != '-' && opt.dir.empty())
      opt.dir = a;
    else
      return Usage();
  }
  if (opt.dir.empty()) return Usage();
  // Stress mode writes only the place-name file; it skips the stamp check and every other output.
  if (opt.namesStress > 0) return WriteStressPlaceNames(opt.dir, opt.dataDir, opt.namesStress, opt.seed);
  const auto t0 = std::chrono::steady_clock::now();
  std::error_code ec;
  fs::create_directories(opt.dir, ec);
  // DIR is made absolute and normalised because WriteDemoConfiguration builds every folder key in
  // Cartavo.ini from it.
  opt.dir = fs::absolute(opt.dir).lexically_normal();

  // The stamp holds the maker version, the seed and the size, for example "cartavo-mkdemo 1 seed 7
  // small". --png and --data are not part of it, so changing them alone still counts as current.
  const std::string stamp = std::string("cartavo-mkdemo ") + kMakerVersion + " seed " + std::to_string(opt.seed) +
                            (opt.small ? " small" : " full");
  const fs::path stampPath = opt.dir / "MKDEMO.STAMP";
  {
    std::ifstream in(stampPath);
    std::string line;
    // Current: made with these options by this very maker (not an older build of it).
    std::error_code e1, e2;
    // If either write time cannot be read, newerMaker stays false and the stamp text alone
    // decides.
    const auto made = fs::last_write_time(stampPath, e1), built = fs::last_write_time("/proc/self/exe", e2);
    const bool newerMaker = !e1 && !e2 && built > made;
    // The run is skipped only when it is not forced, the maker is not newer than the stamp, the
    // first line matches exactly and Cartavo.ini exists.
    if (!opt.force && !newerMaker && std::getline(in, line) && line == stamp && fs::exists(opt.dir / "Cartavo.ini")) {
      std::printf("%s: demo map sets are current (%s)\n", opt.dir.string().c_str(), stamp.c_str());
      return 0;
    }
  }
  // The stamp is removed before anything is written, so a run that stops part way leaves no stamp
  // and the next run rebuilds.
  fs::remove(stampPath, ec);

  const fs::path db = opt.dir / "DB", data = opt.dir / "MAPDATA", elev = opt.dir / "ELEV";
  for (const char* sub :
       {"DB", "MAPDATA", "ELEV", "CACHE", "USER", "AutoHWP", "IDZCACHE", "Mosaika", "UPDATE", "BMP", "Images"})
    fs::create_directories(opt.dir / sub, ec);
  if (!opt.png.empty()) fs::create_directories(opt.png, ec);

  const RealDem real = LoadJacksboroSample(kSampleNpz);
  if (!real.loaded) std::printf("warning: no terrain sample (%s); TN is synthetic throughout\n", real.error.c_str());

  // Resolution: scans at 250 dpi give 2.44 m a pixel at 1:24,000; --small draws the
  // same maps at a tenth of that.
  const double dpiFactor = opt.small ? 8.0 : 1.0;
  const double baseStep = opt.small ? 9.0 / 3600 : 3.0 / 3600;
  // One or two workers; the max with 1 covers hardware_concurrency reporting 0.
  const unsigned threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));

  // Worlds are held on the heap so that the Job::world pointers stay valid while this vector
  // grows.
  std::vector<std::unique_ptr<World>> worlds;
  std::vector<Job> jobs;
  std::map<std::string, std::vector<maplib::MapInfoRecord>> recordsBySet;
  std::map<std::string, std::vector<maplib::PlaceNameRecord>> namesBySet;
  size_t tileCount = 0;

  for (const SetPlan& plan : Plans()) {
    const auto ts = std::chrono::steady_clock::now();
    // The user's seed is mixed with a constant for each set, so TN and UT differ under the same
    // --seed and each one repeats under it.
    const uint64_t seed = Mix(opt.seed ^ (plan.code == "TN" ? 0x544E : 0x5554));
    auto w = std::make_unique<World>();
    w->code = plan.code;
    w->relief = plan.relief;
    w->region = plan.region;
    const GeoBox block{plan.blockSouth, plan.blockSouth + 0.375, plan.blockWest, plan.blockWest + 0.375};
    // The 1" grid and the tiles: the block and every tile it reaches after the datum
    // shift (tens of metres), plus a margin.
    {
      // The corners are converted from the viewer's datum to WGS84, in which the tiles are laid
      // out; Y is the latitude and X the longitude.
      const geodesy::LatLon sw = geodesy::ViewerToWGS84(geodesy::MakeLatLon(block.south, block.west));
      const geodesy::LatLon ne = geodesy::ViewerToWGS84(geodesy::MakeLatLon(block.north, block.east));
      const double m = 2.0 / 3600;  // two cells
      w->tileBox = {static_cast<double>(sw.Y) - m, static_cast<double>(ne.Y) + m, static_cast<double>(sw.X) - m,
                    static_cast<double>(ne.X) + m};
    }
    w->base =
        MakeBaseTerrain(plan.relief, plan.region, baseStep, seed, plan.relief == Relief::Appalachian ? &real : nullptr);
    HydrologyOptions ho;
    ho.streamMinKm2 = opt.small ? 1.5f : 0.35f;
    ho.reservoirs = 3;
    // In UT, every cell below 1280 m inside this box becomes one terminal lake at that level.
    if (plan.relief == Relief::Wasatch) {
      ho.sinkLevel = 1280.0f;
      ho.sinkBox = {40.6, 41.2, -113.2, -111.9};
    }
    // AnalyseHydrology flattens the lakes into w->base, so it must run before the fine grid is
    // made from the base.
    w->hydro = AnalyseHydrology(w->base, ho, seed);
    const std::vector<std::string> tiles = TilesCovering(w->tileBox);
    // fineBox becomes the union of tileBox and every tile it reaches, with a margin, so that the
    // 1" grid covers each tile whole.
    GeoBox fineBox = w->tileBox;
    for (const std::string& t : tiles) {
      const GeoBox b = TileBox(t);
      fineBox = {std::min(fineBox.south, b.south) - 0.002, std::max(fineBox.north, b.north) + 0.002,
                 std::min(fineBox.west, b.west) - 0.002, std::max(fineBox.east, b.east) + 0.002};
    }
    w->fine = MakeFineTerrain(w->base, fineBox, 1.0 / 3600, seed);
    // The order matters. The streams are refined on the fine grid, the channels are cut along the
    // refined lines, and the lakes are laid on last, so that lake cells end flat at their level
    // after the cuts.
    RefineStreams(w->hydro, w->fine);
    CutChannels(w->hydro, w->fine, ho.streamMinKm2);
    ApplyLakes(w->base, w->hydro, w->fine);

    MakeWoodland(*w, seed);
    const Gazetteer gaz = LoadGazetteer(opt.dataDir, plan.region);
    if (!gaz.loaded) std::printf("note: %s; %s towns are made up\n", gaz.error.c_str(), plan.code.c_str());
    MakePlacesAndRoads(*w, gaz, seed);
    std::printf("%s: terrain %dx%d, 1\" grid %dx%d, %zu streams, %zu lakes, %zu roads, %zu places (%.1f s)\n",
                plan.code.c_str(), w->base.cols, w->base.rows, w->fine.cols, w->fine.rows, w->hydro.streams.size(),
                w->hydro.lakes.size(), w->roads.size(), w->places.size(), Seconds(ts));

    // Elevation tiles, on both cores.
    {
      // Tiles are handed out through the atomic counter. Each thread writes only the errors[i]
      // slot of its own tile, so no lock is needed.
      std::atomic<size_t> next{0};
      std::vector<std::string> errors(tiles.size());
      auto work = [&] {
        for (size_t i; (i = next++) < tiles.size();) {
          std::string file;
          // A tile that fails is recorded and the loop goes on; the run fails only after every
          // thread has joined.
          if (!maplib::EncodeIdz(TileValues(w->fine, tiles[i]), file)) {
            errors[i] = "cannot encode tile " + tiles[i];
            continue;
          }
          const fs::path p = TilePath(elev, tiles[i]);
          std::error_code e;
          fs::create_directories(p.parent_path(), e);
          std::ofstream out(p, std::ios::binary | std::ios::trunc);
          out.write(file.data(), static_cast<std::streamsize>(file.size()));
          // Checking the stream after the write catches a failed open as well as a failed write.
          if (!out) errors[i] = "cannot write " + p.string();
        }
      };
      std::vector<std::thread> pool;
      for (unsigned k = 0; k < threads; ++k) pool.emplace_back(work);
      for (auto& t : pool) t.join();
      // The first error in tile order is reported and ends the run with exit code 1.
      for (const std::string& e : errors)
        if (!e.empty()) {
          std::fprintf(stderr, "cartavo-mkdemo: %s\n", e.c_str());
          return 1;
        }
      tileCount += tiles.size();
    }
    // Elevations of the places inside the tiles are what the viewer's lookup reads there.
    maplib::IDZTileStore store;
    // Only the third folder of the store is set, to the ELEV folder just written.
    store.SetPlaces({{}, {}, elev});
    for (Place& p : w->places) {
      geodesy::LatLon ll;
      // The position goes through the same packed text that is written into the names file, so the
      // lookup uses the rounded position. A place whose text does not parse, or whose point is not
      // found in a tile, keeps its terrain elevation.
      if (!geodesy::ParsePackedDMS(maplib::PackedLatLonText(p.latNad, p.lonNad), ll)) continue;
      const maplib::ElevationResult e = maplib::ElevationAt(store, ll, false);
      if (e.found) p.elevationM = static_cast<float>(e.elevation.Value);
    }

    // The maps.
    const double s24 = 2.4384 * dpiFactor;
    const int collar = opt.small ? 40 : 200;
    const int textScale = opt.small ? 1 : 3;
    std::set<std::string> names;
    std::vector<MapPlan> mapPlans;
    // The generation date of map k is the first day of a month picked from the seed, in the years
    // firstYear to firstYear+8; for TN that is 1978 to 1986.
    auto date = [&](int k) {
      return static_cast<double>(common::DayNumberOf(plan.firstYear + static_cast<int>(Mix(seed + k) % 9),
                                                     1 + static_cast<int>(Mix(seed + k + 99) % 12), 1));
    };
    // Row 0 is the south row and col 0 the west column. mapPlans[0..8] therefore run west to east,
    // then south to north: k 4 is the centre quad and k 8 the north-east one.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        MapPlan mp;
        mp.neat = {block.south + row * 0.125, block.south + (row + 1) * 0.125, block.west + col * 0.125,
                   block.west + (col + 1) * 0.125};
        const std::string code = QuadCode(mp.neat.south, mp.neat.east);
        mp.filename = "K" + code;
        mapPlans.push_back(mp);
      }
    // Quads are named after what they hold; other scales after their largest places.
    for (MapPlan& mp : mapPlans) {
      mp.name = NameForMap(*w, mp.neat, names);
      names.insert(common::UpperAscii(mp.name));
      mp.title = common::UpperAscii(mp.name) + " QUADRANGLE";
      mp.series = "7.5-MINUTE SERIES (TOPOGRAPHIC)";
      mp.scaleDenominator = 24000;
      mp.metresPerPixel = s24;
      // The quads use 20-foot contours for the Appalachian relief and 40-foot contours for the
      // Wasatch relief.
      mp.contourInterval = plan.relief == Relief::Appalachian ? 20 : 40;
      mp.contourFeet = true;
      mp.maxRank = 3;
      mp.useFine = true;
      mp.streamMinKm2 = opt.small ? 1.5f : 0.35f;
    }
    for (size_t k = 0; k < plan.maps63K.size(); ++k) {
      MapPlan mp;
      mp.neat = plan.maps63K[k];
      mp.filename = "I" + QuadCode(mp.neat.south, mp.neat.east);
      // The base name goes into `names` without the " 63K" suffix, which is appended only to
      // mp.name.
      std::string n = NameForMap(*w, mp.neat, names);
      mp.name = n + " 63K";
      names.insert(common::UpperAscii(n));
      mp.title = common::UpperAscii(n) + " QUADRANGLE";
      mp.series = "15-MINUTE SERIES (TOPOGRAPHIC)";
      mp.scaleDenominator = 63360;
      // 63360 x 0.0254 / 250 is about 6.44 m a pixel at 250 dpi.
      mp.metresPerPixel = 63360 * 0.0254 / 250 * dpiFactor;
      mp.contourInterval = 80, mp.contourFeet = true, mp.maxRank = 3, mp.useFine = false;
      mp.streamMinKm2 = opt.small ? 2.0f : 1.0f;
      mapPlans.push_back(mp);
    }
    for (const GeoBox& b : plan.maps100K) {
      MapPlan mp;
      mp.neat = b;
      mp.filename = "F" + QuadCode(b.south, b.east);
      std::string n = NameForMap(*w, b, names);
      names.insert(common::UpperAscii(n));
      mp.name = n + " 100K";
      mp.title = common::UpperAscii(n) + ", " + plan.code;
      mp.series = "30 X 60 MINUTE QUADRANGLE";
      mp.scaleDenominator = 100000;
      // 100000 x 0.0254 / 200 = 12.7 m a pixel at 200 dpi.
      mp.metresPerPixel = 100000 * 0.0254 / 200 * dpiFactor;
      // The 1:100,000 sheets use metric contours: 20 m for the Appalachian relief and 50 m for the
      // Wasatch relief.
      mp.contourInterval = plan.relief == Relief::Appalachian ? 20 : 50, mp.contourFeet = false;
      mp.maxRank = 2, mp.useFine = false, mp.streamMinKm2 = opt.small ? 4.0f : 2.5f;
      mapPlans.push_back(mp);
    }
    {
      MapPlan mp;
      mp.neat = plan.map250K;
      mp.filename = "C" + QuadCode(mp.neat.south, mp.neat.east);
      std::string n = NameForMap(*w, mp.neat, names);
      mp.name = n + " 250K";
      mp.title = common::UpperAscii(n);
      mp.series = "1:250,000-SCALE SERIES";
      mp.scaleDenominator = 250000;
      // 250000 x 0.0254 / 200 = 31.75 m a pixel.
      mp.metresPerPixel = 250000 * 0.0254 / 200 * dpiFactor;
      mp.contourInterval = 200, mp.contourFeet = true, mp.maxRank = 1, mp.useFine = false;
      mp.streamMinKm2 = opt.small ? 15.0f : 12.0f;
      mp.companionText = "This " + plan.code + " 1:250,000 demonstration map was drawn by cartavo-mkdemo from " +
                         (plan.relief == Relief::Appalachian
                              ? std::string("the Jacksboro fault elevation sample and synthetic terrain")
                              : std::string("synthetic terrain")) +
                         ".\r\nPlace names of towns come from a public gazetteer; the others are made up.\r\n";
      mapPlans.push_back(mp);
    }
    for (size_t k = 0; k < mapPlans.size(); ++k) {
      MapPlan& mp = mapPlans[k];
      mp.setCode = plan.code;
      mp.stateLine = plan.stateLine;
      mp.zone = ZoneOfBox(mp.neat);
      mp.collarPx = collar, mp.textScale = textScale;
      // Disks: the southern quads on disk 1, the northern row on disk 2; the smaller
      // scales on both.
      mp.disks = mp.scaleDenominator == 24000 ? (mp.neat.south >= block.south + 0.25 - 1e-9 ? 2 : 1) : 3;
      mp.genDate = date(static_cast<int>(k));
      // The north-east quad and one 1:63,360 map go into the container format.
      mp.cv3 = (mp.scaleDenominator == 24000 && k == 8) ||
               (mp.scaleDenominator == 63360 && mp.filename == mapPlans[9].filename);
      // Only the centre quad, k 4, gets a companion text.
      if (mp.scaleDenominator == 24000 && k == 4)
        mp.companionText = "Quadrangle " + mp.name + " (" + mp.filename + "), " + SpanText(mp.neat) +
                           ".\r\nDemonstration map: relief from elevation data, names partly made up.\r\n";
      Job job;
      job.map = mp;
      job.record = MakeRecord(mp);
      job.world = w.get();
      job.png = !opt.png.empty();
      recordsBySet[plan.code].push_back(job.record);
      jobs.push_back(std::move(job));
    }

    // Place names: each on the largest-scale map that holds it.
    const auto& recs = recordsBySet[plan.code];
    for (const Place& p : w->places) {
      maplib::PlaceNameRecord r;
      r.Name = p.name;
      static const char* kTypes[] = {"ppl", "summit", "gap", "lake", "stream", "spring"};
      // The list follows the order of PlaceKind, so a kind beyond the six entries would index past
      // its end.
      r.Type = kTypes[static_cast<int>(p.kind)];
      r.County = p.county;
      r.LatLon = maplib::PackedLatLonText(p.latNad, p.lonNad);
      // Feet, rounded; for example, 500 m gives 1640.
      r.Elevation = std::to_string(std::lround(p.elevationM / 0.3048));
      geodesy::LatLon ll;
      geodesy::ParsePackedDMS(r.LatLon, ll);
      // Map types are tried in the order 1, 4, 3, 2, and within a type the first record whose box
      // holds the point wins. A place outside every map of the set gets no record.
      for (int type : {1, 4, 3, 2})
        for (const auto& rec : recs)
          if (r.TopoMap.empty() && maplib::MapTypeOfFilename(rec.Filename) == type && ll.Y >= rec.SouthLat &&
              ll.Y <= rec.NorthLat && ll.X >= rec.WestLon && ll.X <= rec.EastLon)
            r.TopoMap = rec.MapName;
      if (!r.TopoMap.empty()) namesBySet[plan.code].push_back(r);
    }
    worlds.push_back(std::move(w));
  }

  // Render and pack the maps, largest first, on both cores.
  std::vector<size_t> order(jobs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Maps are sorted by pixel count, largest first, so the longest renders start first and the two
  // workers finish close together; stable_sort keeps plan order among equal sizes.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return static_cast<long long>(jobs[a].record.Width) * jobs[a].record.Height >
           static_cast<long long>(jobs[b].record.Width) * jobs[b].record.Height;
  });
  std::atomic<size_t> next{0};
  std::atomic<int> done{0};
  std::mutex printMutex;
  std::vector<std::string> errors;
  // The BMPs handed to the compressor go in this folder, which is removed once the pool has
  // joined.
  const fs::path tmp = data / ".pack";
  fs::create_directories(tmp, ec);
  auto work = [&] {
    // Each worker has its own silent interface and compressor, so nothing here is shared between
    // threads.
    maplib::SilentUserInterface ui;
    maplib::Compressor compressor(ui);
    for (size_t k; (k = next++) < order.size();) {
      Job& job = jobs[order[k]];
      const auto tm = std::chrono::steady_clock::now();
      const maplib::PaletteImage img = RenderMap(job.map, job.record, *job.world);
      std::string error;
      fs::path out = data / (job.map.filename + (job.map.cv3 ? ".CV3" : ".CVM"));
      bool ok;
      if (job.map.cv3) {
        const fs::path bmp = tmp / (job.map.filename + ".bmp");
        ok = maplib::WriteBmp8(bmp, img, error);
        if (ok) {
          const int rc = compressor.Compress(bmp, out, 2, false);
          ok = rc == maplib::kCompressOk;
          if (!ok) error = maplib::CompressorErrorText(rc);
        }
        std::error_code e;
        // The BMP is removed whether or not the compression succeeded.
        fs::remove(bmp, e);
      } else {
        ok = maplib::WriteCvm(out, img, maplib::kDefaultCvmCallerId, error, 1);
      }
      if (ok && !job.map.companionText.empty()) {
        std::ofstream txt(data / (job.map.filename + ".TXT"), std::ios::binary | std::ios::trunc);
        txt << job.map.companionText;
        ok = static_cast<bool>(txt);
        if (!ok) error = "cannot write the .TXT companion";
      }
      if (ok && job.png) {
        // The reduction is 10 for full maps and 2 for --small maps.
        const int factor = opt.small ? 2 : 10;
        ok = WritePngReduced(opt.png / (job.map.filename + "_small.png"), img, factor, error) &&
             WritePngCrop(opt.png / (job.map.filename + "_crop.png"), img, img.width / 2, img.height / 2, 1600, 1200,
                          error) &&
             WritePngCrop(opt.png / (job.map.filename + "_corner.png"), img, 0, 0, 1400, 1000, error);
        // And around the first town on the map, if there is one.
        for (const Place& p : job.world->places) {
          // The town must lie strictly inside the record's box; only the first such town gives a
          // crop.
          if (!ok || p.kind != PlaceKind::Town ||
              !(p.latNad > job.record.SouthLat && p.latNad < job.record.NorthLat && p.lonNad > job.record.WestLon &&
                p.lonNad < job.record.EastLon))
            continue;
          // The town is projected in NAD27 and the map's own zone, the same projection the
          // record's pixel mapping uses.
          const auto u = geodesy::LatLonToUTM(geodesy::MakeLatLon(p.latNad, p.lonNad), geodesy::kNAD27, job.map.zone);
          const maplib::ImagePoint c = maplib::UTMToPixel(job.record, u.Easting, u.Northing);
          ok = WritePngCrop(opt.png / (job.map.filename + "_town.png"), img, static_cast<int>(c.x),
                            static_cast<int>(c.y), 1000, 750, error);
          break;
        }
      }
      // The lock covers `errors`, `done` and stdout. A failed map is recorded and the worker goes
      // on, so every map is tried before the run fails.
      std::lock_guard<std::mutex> lock(printMutex);
      if (!ok) {
        errors.push_back(job.map.filename + ": " + error);
        continue;
      }
      // `done` is incremented under the lock, so the counters print in the order maps finish.
      std::printf("[%2d/%zu] %s  %-30s %5dx%-5d zone %d  %8s  %.1f s\n", ++done, jobs.size(),
                  out.filename().string().c_str(), job.map.name.c_str(), img.width, img.height, job.map.zone,
                  Mb(fs::file_size(out)).c_str(), Seconds(tm));
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < threads; ++k) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  fs::remove_all(tmp, ec);
  if (!errors.empty()) {
    for (const std::string& e : errors) std::fprintf(stderr, "cartavo-mkdemo: %s\n", e.c_str());
    return 1;
  }

  // std::map iterates TN before UT.
  for (const auto& [code, recs] : recordsBySet) {
    if (!maplib::WriteMapInfoFile(db / (code + ".MI"), recs)) {
      std::fprintf(stderr, "cartavo-mkdemo: cannot write %s.MI\n", code.c_str());
      return 1;
    }
    std::string error;
    // operator[] gives an empty list when no place of the set fell on a map, so the names file is
    // still written.
    if (!maplib::WritePlaceNameFile(db / (code + "NAMES.PNF"), namesBySet[code], error)) {
      std::fprintf(stderr, "cartavo-mkdemo: %s\n", error.c_str());
      return 1;
    }
  }

  // The Public Land Survey of the Utah set, over its 1:250,000 sheet.
  for (const SetPlan& plan : Plans()) {
    // Only the UT plan is used, to take its 1:250,000 box.
    if (plan.code != "UT") continue;
    if (std::string error; !maplib::WriteLandSurveyFile(db / "UT.plx", SaltLakeTownships(plan.map250K), error)) {
      std::fprintf(stderr, "cartavo-mkdemo: %s\n", error.c_str());
      return 1;
    }
  }

  // The annotation files on the first 1:24,000 quadrangle of the first set, where the
  // viewer opens the first time, showing the walk (a window on a 1600 x 1000 screen).
  std::optional<maplib::MapSetRestore> firstView;
  // `jobs` keeps plan order, since only `order` was sorted. The first TN quad here is therefore
  // the south-west one.
  for (const Job& job : jobs) {
    if (job.world->code != "TN" || job.map.scaleDenominator != 24000) continue;
    std::string error;
    if (!WriteDemoAnnotations(opt.dir / "USER" / "Cartavo.hwp", opt.dir / "AutoHWP", job.record, job.world->places,
                              error)) {
      std::fprintf(stderr, "cartavo-mkdemo: %s\n", error.c_str());
      return 1;
    }
    // The view size is the 1600 x 1000 screen less the window's frame and bars.
    firstView = FirstView(job.record, job.world->places, 1560, 880);
    break;
  }

  // The configuration: every folder key points into DIR.
  if (std::string error; !WriteDemoConfiguration(opt.dir, firstView, error)) {
    // A failure here leaves no stamp, so the next run rebuilds everything.
    std::fprintf(stderr, "cartavo-mkdemo: cannot write Cartavo.ini: %s\n", error.c_str());
    return 1;
  }
  // The stamp is written only after every other file, so its presence marks a complete demo.
  std::ofstream(stampPath) << stamp << "\n";
  std::printf("%zu maps, %zu elevation tiles, %zu + %zu place names; %s on disk in %s (%.1f s)\n", jobs.size(),
              tileCount, namesBySet["TN"].size(), namesBySet["UT"].size(), Mb(FolderSize(opt.dir)).c_str(),
              opt.dir.string().c_str(), Seconds(t0));
  return 0;
}
