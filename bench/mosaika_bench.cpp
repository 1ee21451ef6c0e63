// Seaming the demo's Tennessee block (3 x 3 quads of 1:24,000 across the UTM zone 16/17
// boundary) into one map, ours beside gdalwarp (nearest neighbour, the same output grid
// in zone 16, the same source pictures given to it as bitmaps with world files and their
// zone). Both write an uncompressed BMP. Before the timings, each runs once in a child
// process whose peak memory is printed; ours also once in strips of 16 MB.
//
// The demo: $CARTAVO_DEMO_DIR when it holds DB/TN.MI (scripts/run makes the full-size
// one in demo/), else a small demo made by the maker into a temporary folder.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imagefiles/georeffiles.h"
#include "maplib/bmp8.h"
#include "maplib/safewrite.h"
#include "mosaika/corners.h"
#include "mosaika/seamersession.h"
#include "mosaika/seamingrun.h"
#include "ratio.h"

namespace {

namespace fs = std::filesystem;

struct Block {
  fs::path work;
  mosaika::SeamerSession session;
  mosaika::MosaikaJob job;
  std::vector<int> maps;           // table indexes of the nine quads
  std::vector<fs::path> pictures;  // their bitmaps (with world files) by table index order of `maps`
  std::vector<std::string> warpArgs;
};

// The source maps as bitmap files, read whole for every run as the cache's are.
class FileLoader : public mosaika::SourceLoader {
 public:
  explicit FileLoader(const Block& b) : block_(b) {}
  bool Load(int index, fs::path& file, maplib::PaletteImage& image, std::string& error) override {
    for (size_t i = 0; i < block_.maps.size(); ++i)
      if (block_.maps[i] == index) {
        file = block_.pictures[i];
        return maplib::ReadBmp8(file, image, error);
      }
    error = "not in the block";
    return false;
  }

 private:
  const Block& block_;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "mosaika_bench: %s\n", what.c_str());
  std::exit(1);
}

Block& TheBlock() {
  static Block* block = [] {
    auto* b = new Block;
    b->work = fs::temp_directory_path() / ("cartavo-mosaika-bench-" + std::to_string(getpid()));
    fs::create_directories(b->work / "src");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("cartavo-mosaika-bench-" + std::to_string(getpid())), ec);
    });
    fs::path demo;
    if (const char* d = std::getenv("CARTAVO_DEMO_DIR"); d && fs::exists(fs::path(d) / "DB" / "TN.MI")) {
      demo = d;
    } else {
      demo = b->work / "demo";
      const std::string cmd = std::string(MKDEMO_PATH) + " " + demo.string() + " --small >/dev/null";
      if (std::system(cmd.c_str()) != 0) Fail("the demo maker failed");
    }
    std::printf("demo: %s\n", demo.c_str());
    maplib::SilentUserInterface quiet;
    fs::create_directories(b->work / "bin");
    if (!b->session.Load(b->work / "bin" / "mosaika", demo / "Cartavo.ini", quiet)) Fail("cannot read the demo's maps");
    b->session.config.CacheDir = b->work / "cache";
    b->session.config.CacheSizeCode = 6;
    fs::create_directories(b->session.config.CacheDir);
    b->job = mosaika::DefaultJob(b->work);
    b->job.northWest = {-84.25L, 36.875L, geodesy::kNAD27};
    b->job.southEast = {-83.875L, 36.5L, geodesy::kNAD27};
    b->job.toViewer = false;
    b->job.exportFile = b->work / "ours.bmp";
    b->job.recollar = false;
    // The nine quads and their pictures with world files and zones, for gdalwarp.
    mosaika::CacheSourceLoader cache(b->session, quiet);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const geodesy::LatLon centre{-84.25L + 0.125L * c + 0.0625L, 36.5L + 0.125L * r + 0.0625L, geodesy::kNAD27};
        const int index = b->session.table.FindMapAt(centre, 1, 0);
        if (index < 0) Fail("the demo has no 1:24,000 map at a quad of the block");
        const maplib::MapInfoRecord& rec = b->session.table[index];
        fs::path cached;
        maplib::PaletteImage img;
        std::string error;
        if (!cache.Load(index, cached, img, error)) Fail(error);
        const fs::path picture = b->work / "src" / (rec.Filename + ".bmp");
        fs::copy_file(cached, picture, fs::copy_options::overwrite_existing);
        const imagefiles::PictureGeoreference g{rec.UTMZone, rec.UTMOriginX, rec.UTMOriginY, rec.UTMScaleX,
                                                rec.UTMScaleY};
        maplib::WriteFileSafely(fs::path(picture).replace_extension(".bpw"), imagefiles::WorldFileText(g), nullptr);
        maplib::WriteFileSafely(picture.string() + ".aux.xml",
                                "<PAMDataset><SRS>EPSG:267" + std::to_string(rec.UTMZone) + "</SRS></PAMDataset>\n",
                                nullptr);
        b->maps.push_back(index);
        b->pictures.push_back(picture);
      }
    const mosaika::CornerGeometry g = mosaika::ComputeUTMCorners(b->session.table, b->job);
    const maplib::MapInfoRecord& base = b->session.table[g.baseMap];
    const mosaika::PixelSize area = mosaika::MapAreaPixels(g, base.UTMScaleX, base.UTMScaleY);
    const double s = static_cast<double>(base.UTMScaleX);
    const double west = static_cast<double>(g.northWest.Easting), north = static_cast<double>(g.northWest.Northing);
    const auto num = [](double v) {
      char t[64];
      std::snprintf(t, sizeof t, "%.6f", v);
      return std::string(t);
    };
    b->warpArgs = {"-overwrite",
                   "-q",
                   "-of",
                   "BMP",
                   "-r",
                   "near",
                   "-t_srs",
                   "EPSG:267" + std::to_string(base.UTMZone),
                   "-tr",
                   num(s),
                   num(s),
                   "-te",
                   num(west),
                   num(north - area.height * s),
                   num(west + area.width * s),
                   num(north)};
    std::printf("block: %lld x %lld pixels of %.4f m in zone %d from %zu maps\n", static_cast<long long>(area.width),
                static_cast<long long>(area.height), s, base.UTMZone, b->maps.size());
    return b;
  }();
  return *block;
}

bool SeamOurs(uint64_t memoryLimit) {
  Block& b = TheBlock();
  FileLoader loader(b);
  maplib::SilentUserInterface quiet;
  mosaika::RunOptions options;
  options.autoRun = true;
  options.memoryLimit = memoryLimit;
  options.cacheDir = b.work;
  return mosaika::RunSeaming(b.session.table, b.job, options, loader, quiet).result == mosaika::RunResult::Done;
}

bool SeamGdalwarp() {
  Block& b = TheBlock();
  GDALAllRegister();
  std::vector<GDALDatasetH> sources;
  for (const fs::path& p : b.pictures) sources.push_back(GDALOpen(p.c_str(), GA_ReadOnly));
  std::vector<char*> args;
  for (std::string& a : b.warpArgs) args.push_back(a.data());
  args.push_back(nullptr);
  GDALWarpAppOptions* o = GDALWarpAppOptionsNew(args.data(), nullptr);
  int usageError = 0;
  GDALDatasetH out = GDALWarp((b.work / "gdal.bmp").c_str(), nullptr, static_cast<int>(sources.size()), sources.data(),
                              o, &usageError);
  GDALWarpAppOptionsFree(o);
  const bool ok = out != nullptr;
  if (out) GDALClose(out);
  for (GDALDatasetH s : sources) GDALClose(s);
  return ok;
}

// Runs `work` once in a child process; its peak resident memory in megabytes.
double PeakMegabytes(const std::function<bool()>& work) {
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss / 1024.0;
}

void BM_SeamBlock_Ours(benchmark::State& state) {
  for (auto _ : state)
    if (!SeamOurs(0)) state.SkipWithError("the seaming run failed");
}

void BM_SeamBlock_Gdalwarp(benchmark::State& state) {
  for (auto _ : state)
    if (!SeamGdalwarp()) state.SkipWithError("gdalwarp failed");
}

BENCHMARK(BM_SeamBlock_Ours)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeamBlock_Gdalwarp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kDeclared = [] {
  benchratio::Declare({"BM_SeamBlock_Ours/iterations:3/real_time", "BM_SeamBlock_Gdalwarp/iterations:3/real_time",
                       "seaming the Tennessee 3 x 3 block vs gdalwarp (nearest)"});
  return true;
}();

// The peak memory of one run of each, printed before the timings.
const bool kMemory = [] {
  if (std::getenv("MOSAIKA_BENCH_NO_MEMORY")) return false;
  TheBlock();
  const double ours = PeakMegabytes([] { return SeamOurs(0); });
  const double strips = PeakMegabytes([] { return SeamOurs(16u << 20); });
  const double gdal = PeakMegabytes(SeamGdalwarp);
  std::printf("peak memory: ours %.1f MB (in 16 MB strips %.1f MB), gdalwarp %.1f MB\n", ours, strips, gdal);
  return true;
}();

}  // namespace
