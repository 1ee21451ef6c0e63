// Opening a cached map up to its first frame: reading a 33 MB palette bitmap of the
// cache (5156 x 6423, the size of a 1:24,000 sheet) and drawing the first 1920 x 1080
// view of it, ours beside plain QImage loading of the same file (reading only). QImage
// is timed twice: on fresh memory, as for the first map a viewer opens (the C library
// hands out blocks this large as new pages, each written for the first time), and on
// memory the C library kept from the image before (it learns to after the first free).
#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "maplib/bmp8.h"
#include "ratio.h"
#include "viewer/mapview/mapimage.h"

namespace {

namespace fs = std::filesystem;

// A map-like picture: white ground, brown contour rings, blue lines, green tint; written
// the way the cache writes it.
const std::string& CachedMap() {
  static const std::string path = [] {
    const fs::path file = fs::temp_directory_path() / ("cartavo-mapopen-bench-" + std::to_string(getpid()) + ".bmp");
    maplib::PaletteImage m;
    m.width = 5156;
    m.height = 6423;
    m.palette = {{252, 252, 250}, {3, 3, 3}, {170, 110, 60}, {40, 90, 220}, {200, 230, 190}};
    m.pixels.resize(static_cast<size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        const int r = ((x - 2600) * (x - 2600) + (y - 3200) * (y - 3200)) / 900;
        m.at(x, y) = r % 40 == 0 ? 2 : (x + 2 * y) % 997 < 3 ? 3 : ((x / 300 + y / 300) % 3 == 0 ? 4 : 0);
      }
    std::string error;
    if (!maplib::WriteBmp8(file, m, error)) {
      std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
      std::exit(1);
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove(fs::temp_directory_path() / ("cartavo-mapopen-bench-" + std::to_string(getpid()) + ".bmp"), ec);
    });
    return file.string();
  }();
  return path;
}

void BM_OpenToFirstFrame_Ours(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const QString path = QString::fromStdString(CachedMap());
  QImage frame(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    viewer::MapImage image;
    if (!image.Load(path)) state.SkipWithError("cannot read the bitmap");
    viewer::ViewGeometry g;
    g.SetImageSize(image.Width(), image.Height());
    g.SetViewSize(frame.width(), frame.height());
    g.SetScale(scale);
    g.SetScroll(g.MaxScrollX() / 2, g.MaxScrollY() / 2);
    QPainter p(&frame);
    image.Paint(p, g, frame.rect(), true, Qt::gray);
  }
}

void OpenQImage(benchmark::State& state, bool freshMemory) {
  const QString path = QString::fromStdString(CachedMap());
  mallopt(M_MMAP_THRESHOLD, freshMemory ? 1 << 20 : 64 << 20);
  for (auto _ : state) {
    const QImage image(path);
    if (image.isNull()) state.SkipWithError("cannot read the bitmap");
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_OpenQImage_FreshMemory(benchmark::State& s) { OpenQImage(s, true); }
void BM_OpenQImage_ReusedMemory(benchmark::State& s) { OpenQImage(s, false); }

BENCHMARK(BM_OpenToFirstFrame_Ours)->Arg(100)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenQImage_FreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenQImage_ReusedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kDeclared = [] {
  for (int z : {100, 30})
    for (const char* memory : {"FreshMemory", "ReusedMemory"})
      benchratio::Declare({"BM_OpenToFirstFrame_Ours/" + std::to_string(z) + "/real_time",
                           std::string("BM_OpenQImage_") + memory + "/real_time",
                           "map read + first frame at " + std::to_string(z) + " % vs QImage reading alone, " +
                               (memory[0] == 'F' ? "fresh memory" : "reused memory")});
  return true;
}();

}  // namespace
