// The waypoint list on a full pool of 39,951 waypoints (names, descriptions with a
// position token, notes): opening the window (the set compacted, the rows counted, the
// first screen drawn) and scrolling it a page at a time. The peer is a plain
// QTableWidget holding the same texts, one item per cell, filled when opened: what the
// list would cost with a widget item per row.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "annotations/annoset.h"
#include "ratio.h"
#include "viewer/qtext.h"
#include "viewer/waypoints/waypointlist.h"
#include "viewer/waypoints/waypointlistwindow.h"

namespace {

using namespace annotations;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "waypointlist_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  (void)app;
}

struct Pool {
  std::unique_ptr<AnnotationSet> set = std::make_unique<AnnotationSet>();
  AnnotationEnvironment env;
  Pool() {
    env.CoorFormat = geodesy::kFormatDMS;
    for (int i = 0; i < kGeneralSlotCount; ++i) {
      int slot = -1;
      const auto ll = geodesy::MakeLatLon(40.2L + (i % 200) * 0.001L, -111.6L + (i / 200) * 0.001L);
      set->AddAnnotation(slot, "WP" + std::to_string(i), "Spring %DMS%", kKindUser, ll, "", FactoryStyle(),
                         "note " + std::to_string(i));
    }
  }
  viewer::WaypointListHooks Hooks() {
    viewer::WaypointListHooks h;
    h.environment = [this]() -> AnnotationEnvironment& { return env; };
    return h;
  }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

constexpr int kWidth = 700, kHeight = 420;

void BM_OpenList_Ours(benchmark::State& state) {
  EnsureApp();
  Pool& pool = ThePool();
  for (auto _ : state) {
    viewer::WaypointListWindow list(*pool.set, nullptr, pool.Hooks());
    list.resize(kWidth, kHeight);
    list.LoadGrid();
    const QPixmap shot = list.grab();  // laid out and the first screen of rows drawn
    benchmark::DoNotOptimize(shot.cacheKey());
  }
  state.SetItemsProcessed(state.iterations());
}

// The same texts in one widget item per cell.
void FillTableWidget(QTableWidget& table, Pool& pool) {
  table.setColumnCount(viewer::kWaypointColumnCount);
  table.setRowCount(kGeneralSlotCount);
  table.verticalHeader()->hide();
  table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 4);
  for (int r = 0; r < kGeneralSlotCount; ++r) {
    const int slot = viewer::SlotOfRow(r);
    for (int c = 0; c < viewer::kWaypointColumnCount; ++c)
      table.setItem(r, c,
                    new QTableWidgetItem(viewer::ToQt(viewer::WaypointColumnText(
                        pool.set->Annotations[slot], slot, static_cast<viewer::WaypointColumn>(c), pool.env))));
  }
}

void BM_OpenList_TableWidget(benchmark::State& state) {
  EnsureApp();
  Pool& pool = ThePool();
  for (auto _ : state) {
    QTableWidget table;
    table.resize(kWidth, kHeight);
    FillTableWidget(table, pool);
    const QPixmap shot = table.grab();
    benchmark::DoNotOptimize(shot.cacheKey());
  }
  state.SetItemsProcessed(state.iterations());
}

// One page further down (back to the top at the end), the rows drawn.
void ScrollPages(benchmark::State& state, QAbstractScrollArea& view) {
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    const QPixmap shot = view.viewport()->grab();
    benchmark::DoNotOptimize(shot.cacheKey());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ScrollList_Ours(benchmark::State& state) {
  EnsureApp();
  Pool& pool = ThePool();
  viewer::WaypointListWindow list(*pool.set, nullptr, pool.Hooks());
  list.resize(kWidth, kHeight);
  list.LoadGrid();
  list.grab();
  ScrollPages(state, *list.Table());
}

void BM_ScrollList_TableWidget(benchmark::State& state) {
  EnsureApp();
  QTableWidget table;
  table.resize(kWidth, kHeight);
  FillTableWidget(table, ThePool());
  table.grab();
  ScrollPages(state, table);
}

BENCHMARK(BM_OpenList_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenList_TableWidget)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollList_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollList_TableWidget)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kDeclared = [] {
  benchratio::Declare({"BM_OpenList_Ours/real_time", "BM_OpenList_TableWidget/real_time",
                       "waypoint list of 39,951 opened and drawn, ours vs QTableWidget"});
  benchratio::Declare({"BM_ScrollList_Ours/real_time", "BM_ScrollList_TableWidget/real_time",
                       "waypoint list scrolled a page and drawn, ours vs QTableWidget"});
  return true;
}();

}  // namespace
