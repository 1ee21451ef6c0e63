// One drawing pass of the annotations over a 1920 x 1080 view: 10,000 and 39,951
// waypoints all on the view, each with a symbol and a one-word label, in runs of ten
// of which the first four are joined by lines. The peer draws the same dots and words with plain Qt calls
// at pixel positions worked out beforehand: the least a pass can cost.
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "geodesy/utm.h"
#include "ratio.h"
#include "viewer/render/annotationpainter.h"

namespace {

using namespace annotations;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "annodraw_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// A 1:24,000-like map: 2.44 m pixels, 5700 x 4600, in zone 12.
const maplib::MapInfoRecord& Map() {
  static const maplib::MapInfoRecord r = [] {
    maplib::MapInfoRecord m;
    m.UTMZone = 12;
    m.UTMOriginX = 420000;
    m.UTMOriginY = 4515000;
    m.UTMScaleX = 2.44;
    m.UTMScaleY = -2.44;
    geodesy::LatLon nw, se;
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 420000, 4515000), geodesy::kNAD27, nw);
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 420000 + 5700 * 2.44, 4515000 - 4600 * 2.44), geodesy::kNAD27, se);
    m.NorthLat = nw.Y;
    m.WestLon = nw.X;
    m.SouthLat = se.Y;
    m.EastLon = se.X;
    m.WUTM = 420000;
    m.NUTM = 4515000;
    m.EUTM = 420000 + 5700 * 2.44;
    m.SUTM = 4515000 - 4600 * 2.44;
    return m;
  }();
  return r;
}

struct Fixture {
  std::unique_ptr<AnnotationSet> set = std::make_unique<AnnotationSet>();
  std::vector<QPointF> pixels;
  std::vector<QString> words;
};

// `count` waypoints over the part of the map a 1920 x 1080 view at 100 % shows, or
// (`spread`) over the whole 5700 x 4600 map, of which the view shows the middle.
const Fixture& Waypoints(int count, bool spread = false) {
  static std::map<std::pair<int, bool>, Fixture> made;
  auto it = made.find({count, spread});
  if (it != made.end()) return it->second;
  Fixture& f = made[{count, spread}];
  const double W = spread ? 5700 : 1920, H = spread ? 4600 : 1080;
  std::mt19937 rng(11);
  AnnotationStyle style = FactoryStyle();
  style.Symbol.SymKind = kSymbolCircle;
  style.Symbol.SymX = 25;
  style.Text.FontSize = 8;
  double x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    // Runs of ten: a route walks on from a random start in short steps.
    if (i % 10 == 0) {
      x = static_cast<double>(rng() % static_cast<unsigned>(W - 120)) + 60;
      y = static_cast<double>(rng() % static_cast<unsigned>(H - 120)) + 60;
    } else {
      x = std::clamp(x + static_cast<double>(rng() % 61) - 30, 10.0, W - 10);
      y = std::clamp(y + static_cast<double>(rng() % 61) - 30, 10.0, H - 10);
    }
    geodesy::LatLon ll;
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 420000 + x * 2.44, 4515000 - y * 2.44), geodesy::kNAD27, ll);
    style.Line.LineMode = i % 10 == 0 ? kLineStart : i % 10 < 4 ? kLineOn : kLineOff;
    int slot = -1;
    f.set->AddAnnotation(slot, "", "WP" + std::to_string(i), kKindUser, ll, "", style, "");
    f.pixels.emplace_back(x, y);
    f.words.push_back(QString("WP%1").arg(i));
  }
  return f;
}

RenderParams Params() {
  RenderParams p;
  p.width = 1920;
  p.height = 1080;
  p.mppX = 2.44;
  p.mppY = -2.44;
  return p;
}

// One pass a frame; `spread`: the waypoints lie over the whole map and the view shows
// its middle.
void Pass(benchmark::State& state, bool spread, bool first = false) {
  EnsureApp();
  Fixture& f = const_cast<Fixture&>(Waypoints(static_cast<int>(state.range(0)), spread));
  QImage target(1920, 1080, QImage::Format_RGB32);
  viewer::AnnotationPainter painter;
  annotations::AnnotationEnvironment env;
  viewer::AnnotationContext ctx;
  ctx.map = &Map();
  ctx.mapIndex = 0;
  ctx.env = &env;
  RenderParams params = Params();
  if (spread) {
    params.originX = (5700 - 1920) / 2;
    params.originY = (4600 - 1080) / 2;
  }
  auto pass = [&] {
    target.fill(Qt::white);
    QPainter p(&target);
    painter.DrawAnnotations(p, *f.set, params, ctx);
  };
  // The first pass also makes the label and symbol pictures: timed on its own.
  if (!first) pass();
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      painter = viewer::AnnotationPainter();
      state.ResumeTiming();
    }
    pass();
  }
}

void Ours(benchmark::State& state) { Pass(state, false); }
void OursSpread(benchmark::State& state) { Pass(state, true); }
void OursFirstPass(benchmark::State& state) { Pass(state, false, true); }

void PlainQt(benchmark::State& state) {
  EnsureApp();
  const Fixture& f = Waypoints(static_cast<int>(state.range(0)));
  QImage target(1920, 1080, QImage::Format_RGB32);
  QFont font("Arial");
  font.setPixelSize(11);
  for (auto _ : state) {
    target.fill(Qt::white);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font);
    p.setBrush(Qt::yellow);
    for (size_t i = 0; i < f.pixels.size(); ++i) {
      p.setPen(Qt::blue);
      p.drawEllipse(f.pixels[i], 5, 5);
      p.drawText(f.pixels[i] + QPointF(10, 4), f.words[i]);
    }
  }
}

BENCHMARK(Ours)->Arg(10000)->Arg(39951)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursFirstPass)->Arg(39951)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OursSpread)->Arg(10000)->Arg(39951)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainQt)->Arg(10000)->Arg(39951)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kDeclared = [] {
  for (int n : {10000, 39951})
    benchratio::Declare({"Ours/" + std::to_string(n) + "/real_time", "PlainQt/" + std::to_string(n) + "/real_time",
                         "annotation pass, " + std::to_string(n) + " waypoints on 1920 x 1080, ours vs plain Qt"});
  return true;
}();

}  // namespace

namespace {
void SweepOnly(benchmark::State& state) {
  EnsureApp();
  Fixture& f = const_cast<Fixture&>(Waypoints(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(annotations::FirstSweep(*f.set, Map(), 0, Params(), true));
}
BENCHMARK(SweepOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
