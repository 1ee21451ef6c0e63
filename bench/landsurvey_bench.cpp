// The land-survey lookup on the mouse-move path: the cursor moves within one township,
// whose record is kept, so a lookup is the index scan, the cell search and the seven
// texts (five UTM projections among them). Beside it, the UTM forward projection of the
// same points, ours and PROJ's, per point. Also the lookup that moves to another
// township each time (a record read and decoded).
#include <benchmark/benchmark.h>
#include <proj.h>

#include <filesystem>
#include <random>
#include <vector>

#include "geodesy/utm.h"
#include "maplib/landsurveyfile.h"
#include "ratio.h"

namespace {

using namespace geodesy;

constexpr long double kStepLat = 0.0036L, kStepLon = 0.0048L;
constexpr int kSide = 15;  // 15 x 15 townships, a state's worth of index to scan

// A data file of kSide x kSide townships on a regular grid from 40 N 113 W, opened.
maplib::LandSurvey& Survey() {
  static maplib::LandSurvey pls;
  static const bool opened = [] {
    const auto dir = std::filesystem::temp_directory_path() / "cartavo-pls-bench";
    std::filesystem::create_directories(dir);
    std::vector<PlsTownship> v;
    for (int dy = 0; dy < kSide; ++dy)
      for (int dx = 0; dx < kSide; ++dx) {
        PlsTownship t;
        t.inUse = true;
        t.id = {dy + 1, false, dx + 1, false, 26};
        const long double s = 40 + dy * 24 * kStepLat, w = -113 + dx * 24 * kStepLon;
        for (int e = 0; e < kPlsGridSize; ++e)
          for (int f = 0; f < kPlsGridSize; ++f) t.At(e, f) = {1, s + f * kStepLat, w + e * kStepLon, 1};
        t.box = {40000, true, s + 24 * kStepLat, s, w + 24 * kStepLon, w};
        v.push_back(t);
      }
    std::string error;
    return maplib::WriteLandSurveyFile(dir / "BENCH.plx", v, error) && pls.Open(dir / "BENCH.plx");
  }();
  (void)opened;
  return pls;
}

// 256 points inside the township in the middle of the grid.
const std::vector<LatLon>& Points() {
  static const std::vector<LatLon> points = [] {
    std::mt19937_64 rng(11);
    const long double s = 40 + 7 * 24 * kStepLat, w = -113 + 7 * 24 * kStepLon;
    std::uniform_real_distribution<double> f(0.01, 23.99);
    std::vector<LatLon> v;
    for (int i = 0; i < 256; ++i) v.push_back(MakeLatLon(s + f(rng) * kStepLat, w + f(rng) * kStepLon));
    return v;
  }();
  return points;
}

void BM_Lookup_SameTownship(benchmark::State& state) {
  auto& pls = Survey();
  if (!pls.Active()) {
    state.SkipWithError("the data file could not be made");
    return;
  }
  const auto& p = Points();
  for (auto _ : state)
    for (const auto& ll : p) benchmark::DoNotOptimize(pls.Lookup(ll.X, ll.Y));
  state.SetItemsProcessed(state.iterations() * p.size());
}

void BM_Lookup_OtherTownshipEachTime(benchmark::State& state) {
  auto& pls = Survey();
  if (!pls.Active()) {
    state.SkipWithError("the data file could not be made");
    return;
  }
  const auto& p = Points();
  size_t i = 0;
  for (auto _ : state) {
    const LatLon& ll = p[i++ % p.size()];
    const long double shift = (i % 2) * 24 * kStepLon;  // to the township east and back
    benchmark::DoNotOptimize(pls.Lookup(ll.X + shift, ll.Y));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_UtmForward_Ours(benchmark::State& state) {
  const auto& p = Points();
  for (auto _ : state)
    for (const auto& ll : p) benchmark::DoNotOptimize(LatLonToUTM(ll, kNAD27, -1));
  state.SetItemsProcessed(state.iterations() * p.size());
}

void BM_UtmForward_Proj(benchmark::State& state) {
  static PJ* pj = proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=12 +a=6378206.4 +rf=294.978698");
  if (!pj) {
    state.SkipWithError("proj_create failed");
    return;
  }
  const auto& p = Points();
  for (auto _ : state)
    for (const auto& ll : p) {
      PJ_COORD c = proj_coord(proj_torad(static_cast<double>(ll.X)), proj_torad(static_cast<double>(ll.Y)), 0, 0);
      benchmark::DoNotOptimize(proj_trans(pj, PJ_FWD, c));
    }
  state.SetItemsProcessed(state.iterations() * p.size());
}

BENCHMARK(BM_Lookup_SameTownship);
BENCHMARK(BM_Lookup_OtherTownshipEachTime);
BENCHMARK(BM_UtmForward_Ours);
BENCHMARK(BM_UtmForward_Proj);

const bool kDeclared = [] {
  benchratio::Declare(
      {"BM_Lookup_SameTownship", "BM_UtmForward_Ours", "PLS lookup in the kept township vs our UTM forward"});
  benchratio::Declare({"BM_Lookup_SameTownship", "BM_UtmForward_Proj", "PLS lookup in the kept township vs PROJ utm"});
  return true;
}();

}  // namespace
