// UTM forward and inverse: ours (double and extended series) beside GeographicLib's
// TransverseMercator and PROJ's utm, on the same points, per point.
#include <benchmark/benchmark.h>
#include <proj.h>
#include <GeographicLib/TransverseMercator.hpp>

#include <random>
#include <vector>

#include "geodesy/utm.h"
#include "ratio.h"

namespace {

using namespace geodesy;

// Each utm entry is our own forward projection of the ll entry at the same index, so the inverse
// benchmarks start from points our forward code produced.
struct Sample {
  std::vector<LatLon> ll;
  std::vector<UtmCoord> utm;
};

// 4096 points of zone 12 (Utah, Arizona, Montana), and their projections.
const Sample& Points() {
  // Built once on the first call; the fixed seed gives the same 4096 points on every run.
  static const Sample s = [] {
    Sample s;
    std::mt19937_64 rng(5);
    // UTM zone 12 spans longitudes -114 to -108, so every point stays inside it and matches the
    // fixed central meridian of -111 and PROJ's zone=12 used below.
    std::uniform_real_distribution<double> lat(31.3, 49.0), lon(-113.99, -108.01);
    for (int i = 0; i < 4096; ++i) {
      s.ll.push_back(MakeLatLon(lat(rng), lon(rng)));
      s.utm.push_back(LatLonToUTM(s.ll.back(), kNAD27, -1));
    }
    return s;
  }();
  return s;
}

// The ellipsoid our code uses for kNAD27, from which the GeographicLib projections get their
// semi-major axis and flattening.
const Ellipsoid& Clarke() { return EllipsoidOf(kNAD27, EllipsoidTable::Viewer); }

void BM_Forward_Ours(benchmark::State& state) {
  const auto& p = Points();
  for (auto _ : state)
    for (const auto& ll : p.ll) benchmark::DoNotOptimize(LatLonToUTM(ll, kNAD27, -1));
  // Counting every point as an item makes the ratio table compare time per point rather than per
  // pass over 4096 points.
  state.SetItemsProcessed(state.iterations() * p.ll.size());
}

void BM_Forward_OursExtended(benchmark::State& state) {
  const auto& p = Points();
  for (auto _ : state)
    for (const auto& ll : p.ll)
      benchmark::DoNotOptimize(detail::LatLonToUTMT<long double>(ll, kNAD27, -1, EllipsoidTable::Viewer));
  state.SetItemsProcessed(state.iterations() * p.ll.size());
}

void BM_Forward_GeographicLib(benchmark::State& state) {
  const auto& p = Points();
  // GeographicLib takes flattening, so the stored inverse flattening is turned over; 0.9996 is the
  // UTM central scale factor.
  const GeographicLib::TransverseMercator tm(static_cast<double>(Clarke().a), static_cast<double>(1 / Clarke().invF),
                                             0.9996);
  for (auto _ : state)
    for (const auto& ll : p.ll) {
      double x, y;
      // Arguments go central meridian, latitude, longitude, so ll.Y is latitude and ll.X
      // longitude; x comes back with no 500,000 m false easting added.
      tm.Forward(-111, static_cast<double>(ll.Y), static_cast<double>(ll.X), x, y);
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(y);
    }
  state.SetItemsProcessed(state.iterations() * p.ll.size());
}

PJ* ProjUtm() {
  // Created once and never destroyed; if creation fails it stays null and both PROJ benchmarks
  // skip with an error.
  static PJ* pj = proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=12 +a=6378206.4 +rf=294.978698");
  return pj;
}

void BM_Forward_Proj(benchmark::State& state) {
  const auto& p = Points();
  PJ* pj = ProjUtm();
  if (!pj) {
    state.SkipWithError("proj_create failed");
    return;
  }
  for (auto _ : state)
    for (const auto& ll : p.ll) {
      // PROJ's utm takes longitude then latitude, in radians, so the degrees are converted first.
      PJ_COORD c = proj_coord(proj_torad(static_cast<double>(ll.X)), proj_torad(static_cast<double>(ll.Y)), 0, 0);
      benchmark::DoNotOptimize(proj_trans(pj, PJ_FWD, c));
    }
  state.SetItemsProcessed(state.iterations() * p.ll.size());
}

void BM_Inverse_Ours(benchmark::State& state) {
  const auto& p = Points();
  for (auto _ : state)
    for (const auto& u : p.utm) benchmark::DoNotOptimize(UTMToLatLon(u, kNAD27));
  state.SetItemsProcessed(state.iterations() * p.utm.size());
}

void BM_Inverse_OursExtended(benchmark::State& state) {
  const auto& p = Points();
  for (auto _ : state)
    for (const auto& u : p.utm)
      benchmark::DoNotOptimize(detail::UTMToLatLonT<long double>(u, kNAD27, EllipsoidTable::Viewer));
  state.SetItemsProcessed(state.iterations() * p.utm.size());
}

void BM_Inverse_GeographicLib(benchmark::State& state) {
  const auto& p = Points();
  const GeographicLib::TransverseMercator tm(static_cast<double>(Clarke().a), static_cast<double>(1 / Clarke().invF),
                                             0.9996);
  for (auto _ : state)
    for (const auto& u : p.utm) {
      double lat, lon;
      // The 500,000 m false easting is taken off because GeographicLib's easting is measured from
      // the central meridian.
      tm.Reverse(-111, static_cast<double>(u.Easting) - 500000, static_cast<double>(u.Northing), lat, lon);
      benchmark::DoNotOptimize(lat);
      benchmark::DoNotOptimize(lon);
    }
  state.SetItemsProcessed(state.iterations() * p.utm.size());
}

void BM_Inverse_Proj(benchmark::State& state) {
  const auto& p = Points();
  PJ* pj = ProjUtm();
  if (!pj) {
    state.SkipWithError("proj_create failed");
    return;
  }
  for (auto _ : state)
    for (const auto& u : p.utm) {
      // The inverse takes easting then northing in metres, with no unit conversion.
      PJ_COORD c = proj_coord(static_cast<double>(u.Easting), static_cast<double>(u.Northing), 0, 0);
      benchmark::DoNotOptimize(proj_trans(pj, PJ_INV, c));
    }
  state.SetItemsProcessed(state.iterations() * p.utm.size());
}

BENCHMARK(BM_Forward_Ours);
BENCHMARK(BM_Forward_OursExtended);
BENCHMARK(BM_Forward_GeographicLib);
BENCHMARK(BM_Forward_Proj);
BENCHMARK(BM_Inverse_Ours);
BENCHMARK(BM_Inverse_OursExtended);
BENCHMARK(BM_Inverse_GeographicLib);
BENCHMARK(BM_Inverse_Proj);

// Runs at static initialisation, before main reads the pairs; in the extended-series pairs the
// "peer" is our own long double version, so a ratio above 1 means the double series is faster.
const bool kDeclared = [] {
  benchratio::Declare({"BM_Forward_Ours", "BM_Forward_GeographicLib", "UTM forward, ours vs GeographicLib"});
  benchratio::Declare({"BM_Forward_Ours", "BM_Forward_Proj", "UTM forward, ours vs PROJ utm"});
  benchratio::Declare({"BM_Forward_Ours", "BM_Forward_OursExtended", "UTM forward, double vs extended series"});
  benchratio::Declare({"BM_Inverse_Ours", "BM_Inverse_GeographicLib", "UTM inverse, ours vs GeographicLib"});
  benchratio::Declare({"BM_Inverse_Ours", "BM_Inverse_Proj", "UTM inverse, ours vs PROJ utm"});
  benchratio::Declare({"BM_Inverse_Ours", "BM_Inverse_OursExtended", "UTM inverse, double vs extended series"});
  return true;
}();

}  // namespace
