// Elevation profiles: sampling along segments in every direction, the statistics,
// the datum of the samples (Alaska included), negative ground and the chart's vertical
// axis.
#include "maplib/elevprofile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geodesy/datum.h"
#include "maplib/elevation.h"
#include "tests/maplib/tiletestutil.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
using geodesy::MakeLatLon;

constexpr long double kArcSec = 1.0L / 3600;
constexpr long double kHalfCell = 1.0L / 7200;

using Terrain = std::function<int32_t(int row, int col)>;  // tenths of a metre

// One 7.5' tile, 40112F1 (40.625..40.75 N, 112.0..112.125 W), holding `terrain`.
struct OneTile {
  testsupport::TempDir dir;
  IDZTileStore store;
  Terrain terrain;
  explicit OneTile(Terrain t) : terrain(std::move(t)) {
    tiletest::WriteTile(dir / "40" / "40112F1.idz", terrain);
    store.SetPlaces({{}, {}, dir.path()});
  }
  // What a WGS84 position inside the tile reads, found here by plain arithmetic: the
  // samples sit at cell centres, rows count north from 40.625, columns west from 112.
  long double Expected(const geodesy::LatLon& p) const {
    const int row = static_cast<int>(std::floor((p.Y - kHalfCell - 40.625L) / kArcSec));
    const int col = static_cast<int>(std::floor((-p.X + kHalfCell - 112) / kArcSec));
    return terrain(row, col) / 10.0L;
  }
};

double D(long double v) { return static_cast<double>(v); }

// Metres between two positions on a sphere; within half a percent of the ellipsoid here.
long double SphereMetres(const geodesy::LatLon& a, const geodesy::LatLon& b) {
  const long double r = 6371000, p1 = geodesy::DegToRad(a.Y), p2 = geodesy::DegToRad(b.Y);
  const long double dp = p2 - p1, dl = geodesy::DegToRad(b.X - a.X);
  const long double h =
      std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * r * std::asin(std::sqrt(h));
}

// What holds for every profile: cumulative distances start at 0, grow and end on the
// totals; climb and drop are the sums of the rises and falls; the extremes are the
// samples'.
void ExpectConsistent(const ElevProfile& p) {
  ASSERT_FALSE(p.Points.empty());
  EXPECT_EQ(p.Points.front().MapDist, 0);
  EXPECT_EQ(p.Points.front().GroundDist, 0);
  long double climb = 0, drop = 0, lo = p.Points[0].Elevation, hi = lo;
  for (size_t i = 1; i < p.Points.size(); ++i) {
    const ElevPoint &a = p.Points[i - 1], &b = p.Points[i];
    EXPECT_GT(b.MapDist, a.MapDist) << i;
    EXPECT_GE(b.GroundDist - a.GroundDist, b.MapDist - a.MapDist - 1e-9L) << i;
    const long double dz = b.Elevation - a.Elevation;
    (dz > 0 ? climb : drop) += dz;
    lo = std::min(lo, b.Elevation);
    hi = std::max(hi, b.Elevation);
  }
  for (const ElevPoint& e : p.Points) {
    EXPECT_EQ(e.PixelX, -1);
    EXPECT_NE(e.Position.Datum, geodesy::kNAD27);  // the grid's datum
  }
  EXPECT_EQ(p.Points.back().MapDist, p.MapDist);
  EXPECT_EQ(p.Points.back().GroundDist, p.GroundDist);
  EXPECT_NEAR(D(p.Climb), D(climb), 1e-9);
  EXPECT_NEAR(D(p.Drop), D(drop), 1e-9);
  EXPECT_GE(p.Climb, 0);
  EXPECT_LE(p.Drop, 0);
  EXPECT_EQ(p.MinElev, lo);
  EXPECT_EQ(p.MaxElev, hi);
  EXPECT_LE(D(p.MaxElev - p.MinElev), D(p.Climb - p.Drop) + 1e-9);
}

TEST(ElevProfile, SegmentsInEveryDirection) {
  // Starts a tenth of a second off the half-second sample grid, so that no sample lies
  // on a cell edge.
  const long double lat0 = 40.68L + 0.1L * kArcSec, lon0 = -112.06L - 0.1L * kArcSec;
  const long double d = 0.0041L;  // 14.76": 29.52 steps
  struct Case {
    const char* what;
    Terrain terrain;
    geodesy::LatLon from, to;
    long double climb, drop;  // metres; climb < 0 or drop > 0: not checked
  } cases[] = {
      {"flat", [](int, int) { return 12345; }, MakeLatLon(lat0, lon0, geodesy::kWGS84),
       MakeLatLon(lat0 + d, lon0 + d, geodesy::kWGS84), 0, 0},
      {"climb north", [](int r, int) { return r * 10; }, MakeLatLon(lat0, lon0, geodesy::kWGS84),
       MakeLatLon(lat0 + d, lon0, geodesy::kWGS84), 15.0L, 0},
      {"descent south", [](int r, int) { return r * 10; }, MakeLatLon(lat0 + d, lon0, geodesy::kWGS84),
       MakeLatLon(lat0, lon0, geodesy::kWGS84), 0, -15.0L},
      {"climb west", [](int, int c) { return c * 20; }, MakeLatLon(lat0, lon0, geodesy::kWGS84),
       MakeLatLon(lat0, lon0 - d, geodesy::kWGS84), 30.0L, 0},
      {"descent east", [](int, int c) { return c * 20; }, MakeLatLon(lat0, lon0 - d, geodesy::kWGS84),
       MakeLatLon(lat0, lon0, geodesy::kWGS84), 0, -30.0L},
      {"rough diagonal", [](int r, int c) { return (r * 7 + c * 13) % 50 * 10; },
       MakeLatLon(lat0, lon0, geodesy::kWGS84), MakeLatLon(lat0 + d, lon0 - d / 2, geodesy::kWGS84), -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OneTile tile(c.terrain);
    {
      const ElevProfile p = BuildProfile(tile.store, {c.from, c.to}, false);
      ExpectConsistent(p);
      const long double degrees = std::hypot(c.to.X - c.from.X, c.to.Y - c.from.Y);
      EXPECT_EQ(p.Points.size(), static_cast<size_t>(std::ceil(degrees / kProfileStep)) + 1);
      EXPECT_EQ(p.Points.front().Position.X, c.from.X);
      EXPECT_EQ(p.Points.front().Position.Y, c.from.Y);
      EXPECT_EQ(p.Points.back().Position.X, c.to.X);
      EXPECT_EQ(p.Points.back().Position.Y, c.to.Y);
      for (const ElevPoint& e : p.Points) {
        ASSERT_NEAR(D(e.Elevation), D(tile.Expected(e.Position)), 1e-9);
        // On the line from `from` to `to`.
        const long double cross =
            (e.Position.X - c.from.X) * (c.to.Y - c.from.Y) - (e.Position.Y - c.from.Y) * (c.to.X - c.from.X);
        ASSERT_NEAR(D(cross), 0, 1e-15);
      }
      EXPECT_NEAR(D(p.MapDist), D(SphereMetres(c.from, c.to)), D(SphereMetres(c.from, c.to)) * 0.005);
      if (c.climb >= 0) {
        EXPECT_NEAR(D(p.Climb), D(c.climb), 0.05);
      }
      if (c.drop <= 0) {
        EXPECT_NEAR(D(p.Drop), D(c.drop), 0.05);
      }
      if (c.climb == 0 && c.drop == 0) {
        EXPECT_NEAR(D(p.GroundDist), D(p.MapDist), 1e-9);
      }
    }
  }
}

TEST(ElevProfile, SmoothingHalvesTheStepAndInterpolates) {
  OneTile tile([](int r, int) { return r * 10; });
  const auto from = MakeLatLon(40.68L + 0.1L * kArcSec, -112.06L, geodesy::kWGS84);
  const auto to = MakeLatLon(from.Y + 0.002L, from.X, geodesy::kWGS84);
  const ElevProfile plain = BuildProfile(tile.store, {from, to}, false);
  const ElevProfile smooth = BuildProfile(tile.store, {from, to}, true);
  EXPECT_EQ(plain.Points.size(), 16u);   // ceil(7.2 / 0.5) + 1
  EXPECT_EQ(smooth.Points.size(), 30u);  // ceil(7.2 / 0.25) + 1
  ExpectConsistent(smooth);
  // A 1 m per second ramp read bilinearly is the ramp itself.
  for (const ElevPoint& e : smooth.Points) {
    const long double rows = (e.Position.Y - kHalfCell - 40.625L) / kArcSec;
    EXPECT_NEAR(D(e.Elevation), D(rows), 1e-6);
  }
}

TEST(ElevProfile, ZeroLengthSegmentsEndAndAddNoRepeat) {
  // Both ends on one meridian and one parallel: no direction to walk in. One sample at the
  // point, and none more when the next segment starts where the last one ended.
  OneTile tile([](int r, int c) { return r + c; });
  const auto here = MakeLatLon(40.7L, -112.05L, geodesy::kWGS84);
  ElevProfile p;
  SampleSegment(tile.store, here, here, p, false);
  ASSERT_EQ(p.Points.size(), 1u);
  SampleSegment(tile.store, here, here, p, true);
  EXPECT_EQ(p.Points.size(), 1u);
  const auto north = MakeLatLon(40.7L + 0.001L, -112.05L, geodesy::kWGS84);
  SampleSegment(tile.store, here, north, p, false);
  EXPECT_EQ(p.Points.size(), 9u);  // the start is not repeated: 7.2 half-seconds, 8 more samples
  ExpectConsistent(p);
  EXPECT_EQ(BuildProfile(tile.store, {here}, false).Points.size(), 1u);
}

TEST(ElevProfile, MissingTilesAreSkipped) {
  OneTile tile([](int, int) { return 1000; });
  // From inside the tile west into 40112F2, which is missing: samples stop at the edge.
  const auto from = MakeLatLon(40.7L, -112.12L, geodesy::kWGS84), to = MakeLatLon(40.7L, -112.13L, geodesy::kWGS84);
  const ElevProfile p = BuildProfile(tile.store, {from, to}, false);
  ASSERT_FALSE(p.Points.empty());
  for (const ElevPoint& e : p.Points) EXPECT_GT(e.Position.X, -112.125L + kHalfCell - 1e-12L);
  EXPECT_EQ(BuildProfile(tile.store, {MakeLatLon(39.5L, -105, geodesy::kWGS84), MakeLatLon(39.51L, -105)}, false)
                .Points.size(),
            0u);
}

TEST(ElevProfile, NegativeGroundKeepsItsSign) {
  // Below sea level: -85.5 m falling to -90.4 m.
  OneTile tile([](int r, int) { return -855 - (r % 50); });
  const auto from = MakeLatLon(40.7L + 0.1L * kArcSec, -112.05L, geodesy::kWGS84);
  const ElevProfile p = BuildProfile(tile.store, {from, MakeLatLon(from.Y + 0.01L, from.X, geodesy::kWGS84)}, false);
  ExpectConsistent(p);
  EXPECT_LT(p.MaxElev, -85);
  EXPECT_NEAR(D(p.MinElev), -90.4, 1e-9);
}

TEST(ElevProfile, Nad27EndsMoveWithTheRowOfTheirLatitude) {
  testsupport::TempDir dir;
  auto index = [](int r, int c) { return r * 1000 + c; };
  tiletest::WriteTile(dir / "40" / "40112F1.idz", index);
  tiletest::WriteTile(dir / "61" / "61149G7.idz", index);
  IDZTileStore store;
  store.SetPlaces({{}, {}, dir.path()});
  struct Case {
    const char* what;
    geodesy::LatLon from, to;
    bool alaska;
  } cases[] = {
      {"CONUS", MakeLatLon(40.7L, -112.03L), MakeLatLon(40.7L, -112.04L), false},
      {"Alaska", MakeLatLon(61.87L, -149.85L), MakeLatLon(61.87L, -149.86L), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ElevProfile p = BuildProfile(store, {c.from, c.to}, false);
    ASSERT_GT(p.Points.size(), 2u);
    const geodesy::LatLon right = geodesy::ViewerToWGS84(c.from, c.alaska);
    const geodesy::LatLon wrong = geodesy::ViewerToWGS84(c.from, !c.alaska);
    EXPECT_EQ(p.Points.front().Position.X, right.X);
    EXPECT_EQ(p.Points.front().Position.Y, right.Y);
    EXPECT_GT(std::fabs(D(wrong.X - right.X)) + std::fabs(D(wrong.Y - right.Y)), 1e-5);
    // The profile reads what the position readout reads at the same NAD27 point.
    const ElevationResult readout = ElevationAt(store, c.from, false);
    ASSERT_TRUE(readout.found);
    EXPECT_EQ(p.Points.front().Elevation, readout.elevation.Value);
    // And the way back to the map datum returns the NAD27 position.
    const geodesy::LatLon back = ElevationMapPosition(p.Points.back().Position);
    EXPECT_EQ(back.Datum, geodesy::kNAD27);
    EXPECT_NEAR(D(back.X), D(c.to.X), 1e-7);
    EXPECT_NEAR(D(back.Y), D(c.to.Y), 1e-7);
  }
}

TEST(ElevProfile, ShownElevationSlopeAndChange) {
  ElevProfile p;
  const long double elev[] = {100, 110, 110, 90};
  const long double dist[] = {0, 10, 20, 40};
  for (int i = 0; i < 4; ++i) {
    p.MapDist = dist[i];
    AppendElevPoint(p, {}, elev[i], {});
  }
  EXPECT_EQ(ShownElevation(p, 1, false), 110);
  EXPECT_NEAR(D(ShownElevation(p, 0, true)), 105, 1e-12);        // two at the ends
  EXPECT_NEAR(D(ShownElevation(p, 2, true)), 310.0 / 3, 1e-12);  // three inside
  EXPECT_EQ(ShownElevation(p, 4, true), 0);
  EXPECT_EQ(ShownElevation(p, -1, false), 0);
  EXPECT_NEAR(D(SlopeDegrees(p, 0)), 45, 1e-12);    // one neighbour
  EXPECT_NEAR(D(SlopeDegrees(p, 1)), 22.5, 1e-12);  // (45 + 0) / 2
  EXPECT_NEAR(D(SlopeDegrees(p, 3)), -45, 1e-12);   // downhill is negative
  EXPECT_EQ(ElevationChange(p), -10);
  EXPECT_EQ(ElevationChange(ElevProfile{}), 0);
}

TEST(ElevProfile, ChartElevationAxis) {
  struct Case {
    const char* what;
    long double lo, hi, rounding;
    bool autoMax;
    long double plotMax;
    bool autoMin;
    long double plotMin;
    long double bottom, top;
  } cases[] = {
      {"feet", 4850, 5230, 100, true, 0, true, 0, 4800, 5300},
      {"metres", 1478, 1594, 20, true, 0, true, 0, 1460, 1600},
      {"below sea level rounds down", -35, 12, 20, true, 0, true, 0, -40, 20},
      {"all below sea level", -85.5L, -5, 20, true, 0, true, 0, -100, 0},
      {"manual", 100, 200, 20, false, 3000, false, 0, 0, 3000},
      {"equal manual limits", 100, 200, 20, false, 500, false, 500, 500, 520},
      {"manual top under the bottom", 100, 200, 100, false, 50, true, 0, 100, 200},
  };
  for (const auto& c : cases) {
    const ElevationAxis a = ChartElevationAxis(c.lo, c.hi, c.rounding, c.autoMax, c.plotMax, c.autoMin, c.plotMin);
    EXPECT_EQ(a.bottom, c.bottom) << c.what;
    EXPECT_EQ(a.top, c.top) << c.what;
    EXPECT_GT(a.top, a.bottom) << c.what;
  }
}

}  // namespace
