// Painting a 1920 x 1080 view of a 26-megapixel palette map while panning: ours (tiles
// of the picture at the view's zoom, made once, those bordering the view made ahead)
// beside Qt drawing the visible part straight from the palette image, the way a plain
// image label would; and ours on the first frame after a zoom step, when the tiles are
// made. Each frame moves the view 40 x 23 pixels, two ways: as a drag shows it, where
// between two frames (1/60 s at a drag's pace) the tiles bordering the view are made
// ahead, and frames back to back, as fast as they can be drawn (80,000 pixels a second
// here), where some new tiles are made inside the frames' time.
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <random>

#include "ratio.h"
#include "viewer/mapview/mapimage.h"

namespace {

// A map-like picture: white ground, brown contour rings, blue lines, green tint.
const QImage& Map() {
  static const QImage im = [] {
    QImage m(5700, 4600, QImage::Format_Indexed8);
    m.setColorTable({qRgb(252, 252, 250), qRgb(3, 3, 3), qRgb(170, 110, 60), qRgb(40, 90, 220), qRgb(200, 230, 190)});
    std::mt19937 rng(3);
    for (int y = 0; y < m.height(); ++y) {
      uchar* row = m.scanLine(y);
      for (int x = 0; x < m.width(); ++x) {
        const int r = ((x - 2800) * (x - 2800) + (y - 2300) * (y - 2300)) / 900;
        row[x] = r % 40 == 0 ? 2 : (x + 2 * y) % 997 < 3 ? 3 : ((x / 300 + y / 300) % 3 == 0 ? 4 : 0);
      }
    }
    return m;
  }();
  return im;
}

viewer::ViewGeometry View(int scale) {
  viewer::ViewGeometry g;
  g.SetImageSize(Map().width(), Map().height());
  g.SetViewSize(1920, 1080);
  g.SetScale(scale);
  return g;
}

void Pan(benchmark::State& state, bool ours, bool dragPace) {
  const int scale = static_cast<int>(state.range(0));
  viewer::MapImage image;
  image.SetImage(Map());
  viewer::ViewGeometry g = View(scale);
  QImage target(1920, 1080, QImage::Format_RGB32);
  int64_t step = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    // Pan 40 view pixels a frame across the map, as a drag does.
    g.SetScroll((step * 40) % std::max<int64_t>(1, g.MaxScrollX()), (step * 23) % std::max<int64_t>(1, g.MaxScrollY()));
    ++step;
    const Clock::time_point start = Clock::now();
    {
      QPainter p(&target);
      if (ours) {
        image.Paint(p, g, target.rect(), true, Qt::gray);
      } else {
        const double f = scale / 100.0;
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.fillRect(target.rect(), Qt::gray);
        p.drawImage(QRectF(0, 0, 1920, 1080), Map(), QRectF(g.ScrollX() / f, g.ScrollY() / f, 1920 / f, 1080 / f));
      }
    }
    const std::chrono::duration<double> spent = Clock::now() - start;
    state.SetIterationTime(spent.count());
    if (dragPace) image.WaitForTilesAhead();
  }
  state.SetItemsProcessed(state.iterations());
}

// The first frame after each change of zoom (one step up or down from the zoom given),
// when every tile of the view is made afresh: what a zoom costs once before panning.
void BM_ZoomStep_Ours(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  viewer::MapImage image;
  image.SetImage(Map());
  QImage target(1920, 1080, QImage::Format_RGB32);
  int64_t step = 0;
  for (auto _ : state) {
    viewer::ViewGeometry g = View(scale + (step++ % 2 ? 1 : -1));
    g.SetScroll(g.MaxScrollX() / 2, g.MaxScrollY() / 2);
    QPainter p(&target);
    image.Paint(p, g, target.rect(), true, Qt::gray);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Drag_Ours(benchmark::State& s) { Pan(s, true, true); }
void BM_Drag_PlainQt(benchmark::State& s) { Pan(s, false, true); }
void BM_Pan_Ours(benchmark::State& s) { Pan(s, true, false); }
void BM_Pan_PlainQt(benchmark::State& s) { Pan(s, false, false); }
constexpr int kZooms[] = {100, 67, 33, 10, 5, 200, 700};
void EveryZoom(benchmark::internal::Benchmark* b) {
  for (int z : kZooms) b->Arg(z);
}
BENCHMARK(BM_Drag_Ours)->Apply(EveryZoom)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Drag_PlainQt)->Apply(EveryZoom)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Pan_Ours)->Apply(EveryZoom)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Pan_PlainQt)->Apply(EveryZoom)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ZoomStep_Ours)->Arg(67)->Arg(33)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kDeclared = [] {
  for (int z : kZooms)
    benchratio::Declare({"BM_Drag_Ours/" + std::to_string(z) + "/manual_time",
                         "BM_Drag_PlainQt/" + std::to_string(z) + "/manual_time",
                         "map view frame at " + std::to_string(z) + " % while dragging, ours vs plain Qt"});
  for (int z : kZooms)
    benchratio::Declare({"BM_Pan_Ours/" + std::to_string(z) + "/manual_time",
                         "BM_Pan_PlainQt/" + std::to_string(z) + "/manual_time",
                         "map view frame at " + std::to_string(z) + " %, frames back to back, ours vs plain Qt"});
  for (int z : {67, 33, 200})
    benchratio::Declare({"BM_ZoomStep_Ours/" + std::to_string(z) + "/real_time",
                         "BM_Pan_PlainQt/" + std::to_string(z) + "/manual_time",
                         "first frame after a zoom step near " + std::to_string(z) + " %, ours vs plain Qt"});
  return true;
}();

}  // namespace
