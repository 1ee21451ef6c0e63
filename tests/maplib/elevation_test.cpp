// Elevation lookup: tile addressing, the cell value, smoothing across four tiles, the
// 2" cells of the north, datum marks and positions without tiles.
#include "maplib/elevation.h"

#include <gtest/gtest.h>

#include "geodesy/datum.h"
#include "tests/maplib/tiletestutil.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
namespace fs = std::filesystem;

// Half of a 1" cell in degrees (1/3600/2); the tests move positions by it the way a lookup does
// before addressing, latitude down and west longitude up.
constexpr long double kHalfCell = 1.0L / 7200;

// X carries longitude, negative to the west, and Y carries latitude.
geodesy::LatLon At(long double lat, long double lon, geodesy::GeodeticDatum datum) {
  geodesy::LatLon ll;
  ll.Y = lat;
  ll.X = lon;
  ll.Datum = datum;
  return ll;
}

TEST(TileCell, Addressing) {
  struct Case {
    const char* what;
    long double lat, west;
    const char* name;
    int row, col;
    long double fy, fx;
  } cases[] = {
      {"40 45 N 112 W moved half a cell", 40.75L - kHalfCell, 112 + kHalfCell, "40112F1", 449, 0, 0.5L, 0.5L},
      {"south-east corner of a degree", 40 + 0.25L / 3600, 112 + 0.75L / 3600, "40112A1", 0, 0, 0.25L, 0.25L},
      {"north-west corner of a degree", 40 + 3599.5L / 3600, 112 + 3599.5L / 3600, "40112H8", 449, 449, 0.5L, 0.5L},
      {"a single-digit latitude", 5 + 1000.5L / 3600, 80 + 10.5L / 3600, "05080C1", 100, 10, 0.5L, 0.5L},
      // From 50.5 degrees: 2" cells, tiles named after their south-east 7.5' quadrangle.
      {"Alaska", 61 + 180.5L / 1800, 149 + 1100.25L / 1800, "61149A5", 180, 200, 0.5L, 0.75L},
      {"Alaska last quarter", 61 + 1500.5L / 1800, 149 + 1400.5L / 1800, "61149G7", 150, 50, 0.5L, 0.5L},
      {"just below the band", 50.4999L, 100.5L + 0.25L / 3600, "50100D5", 449, 0, 0.64L, 0.75L},
  };
  for (const auto& c : cases) {
    // TileCell takes west longitude as a positive number. In the first case, 0.75° less half a
    // cell is 2699.5" into the degree: the sixth 450" quadrangle (F), row 449, fy 0.5. In the
    // south-east case, a point 0.75" west of the edge falls in column 0 with fx 0.25, so fx counts
    // from the cell's west side.
    const TileId cell = TileCell(c.lat, c.west);
    EXPECT_EQ(cell.name, c.name) << c.what;
    EXPECT_EQ(cell.row, c.row) << c.what;
    EXPECT_EQ(cell.col, c.col) << c.what;
    EXPECT_NEAR(static_cast<double>(cell.fy), static_cast<double>(c.fy), 1e-6) << c.what;
    EXPECT_NEAR(static_cast<double>(cell.fx), static_cast<double>(c.fx), 1e-6) << c.what;
  }
  // No tile: south of the equator, east of Greenwich, off the globe.
  for (auto [lat, west] : {std::pair{-0.5L, 100.0L}, {-45.0L, 70.0L}, {40.0L, -3.0L}, {91.0L, 100.0L}, {40.0L, 361.0L}})
    EXPECT_EQ(TileCell(lat, west).name, "") << static_cast<double>(lat) << " " << static_cast<double>(west);
}

// The arguments are the cell and its east, north and north-east neighbours. So c1 = 300 - 100, c2
// = 200 - 100 and c3 = 500 - 300 - 200 + 100. The value is c0 + c1 fx + c2 fy + c3 fx fy, e.g. 100
// + 50 + 75 + 18.75 = 243.75 at (0.25, 0.75).
TEST(Surface, FitAndValue) {
  const SurfaceCoefficients c = SurfaceFit(100, 300, 200, 500);
  EXPECT_EQ(c.c0, 100);
  EXPECT_EQ(c.c1, 200);
  EXPECT_EQ(c.c2, 100);
  EXPECT_EQ(c.c3, 100);
  struct Case {
    long double fx, fy, z;
  } cases[] = {{0, 0, 100}, {1, 0, 300}, {0, 1, 200}, {1, 1, 500}, {0.5L, 0.5L, 275}, {0.25L, 0.75L, 243.75L}};
  for (const auto& k : cases)
    EXPECT_NEAR(static_cast<double>(SurfaceValue(c, k.fx, k.fy)), static_cast<double>(k.z), 1e-12);
}

// The four tiles around 40 45 N 112 W; only the cells a lookup there may read hold
// their value, every other cell 99999 (so a wrong cell shows).
struct FourTiles {
  // The cell at 40 45 N 112 W is row 449, column 0 of 40112F1. Its north neighbour is row 0 of the
  // G tile, its east neighbour is column 449 of degree 111, and the north-east one is both. Their
  // 100, 200, 300 and 500 m match the surface fit case.
  testsupport::TempDir dir;
  IDZTileStore store;
  explicit FourTiles(bool withNorthEast = true) {
    auto only = [](int row, int col, int32_t value) {
      return [=](int r, int c) { return r == row && c == col ? value : 99999; };
    };
    tiletest::WriteTile(dir / "40" / "40112F1.idz", only(449, 0, 1000));    // 100 m
    tiletest::WriteTile(dir / "40" / "40112G1.idz", only(0, 0, 2000));      // north
    tiletest::WriteTile(dir / "40" / "40111F8.idz", only(449, 449, 3000));  // east
    if (withNorthEast) tiletest::WriteTile(dir / "40" / "40111G8.idz", only(0, 449, 5000));
    // Tiles are found under a subfolder, named by the two-digit latitude, of the directory given
    // as the third place.
    store.SetPlaces({{}, {}, dir.path()});
  }
};

TEST(Elevation, CellAndSmoothAcrossFourTiles) {
  FourTiles t;
  // All three marks read the same cell, so none of them moves the position.
  for (geodesy::GeodeticDatum mark : {geodesy::kNAD83, geodesy::kWGS84, geodesy::kWGS72}) {
    const auto cell = ElevationAt(t.store, At(40.75L, -112, mark), false);
    EXPECT_TRUE(cell.found);
    EXPECT_EQ(cell.elevation.Units, geodesy::kMeters);
    EXPECT_NEAR(static_cast<double>(cell.elevation.Value), 100.0, 1e-9);  // stored 1000 tenths
    // fx = fy = 0.5: 100 + 0.5*200 + 0.5*100 + 0.25*100
    const auto smooth = ElevationAt(t.store, At(40.75L, -112, mark), true);
    EXPECT_TRUE(smooth.found);
    EXPECT_NEAR(static_cast<double>(smooth.elevation.Value), 275.0, 1e-9);
  }
}

TEST(Elevation, MissingNeighbourGivesThePlainCellValue) {
  // Without the north-east tile the lookup drops smoothing altogether and returns the cell's 100
  // m, not a partial blend.
  FourTiles t(false);
  const auto r = ElevationAt(t.store, At(40.75L, -112, geodesy::kWGS84), true);
  EXPECT_TRUE(r.found);
  EXPECT_NEAR(static_cast<double>(r.elevation.Value), 100.0, 1e-9);
}

TEST(Elevation, NoTileNoElevation) {
  FourTiles t;
  struct Case {
    const char* what;
    long double lat, lon;
  } cases[] = {{"no tile written there", 39.5L, -105.5L},
               {"east of Greenwich", 40.75L, 12},
               {"south of the equator", -12.5L, -60},
               {"off the globe", 95, -112}};
  for (const auto& c : cases)
    for (bool smooth : {false, true}) {
      const auto r = ElevationAt(t.store, At(c.lat, c.lon, geodesy::kWGS84), smooth);
      EXPECT_FALSE(r.found) << c.what;
      EXPECT_EQ(r.elevation.Value, 0) << c.what;
      EXPECT_EQ(r.elevation.Units, geodesy::kMeters) << c.what;
    }
}

// Tiles whose value names the cell: row * 1000 + column tenths.
void WriteIndexTile(const fs::path& p) {
  // For example, row 150, column 50 holds 150050 tenths, 15005 m.
  tiletest::WriteTile(p, [](int r, int c) { return r * 1000 + c; });
}

TEST(Elevation, NorthOfFiftyAndAHalfCellsAreTwoSeconds) {
  testsupport::TempDir dir;
  WriteIndexTile(dir / "61" / "61149G7.idz");
  IDZTileStore store;
  store.SetPlaces({{}, {}, dir.path()});
  // After the half-cell move: s = 1500.25 (row 150 of the G tile), t = 1400.25 (column 50,
  // fx 0.75).
  const auto pos = At(61 + 1500.25L / 1800 + kHalfCell, -(149 + 1400.25L / 1800 - kHalfCell), geodesy::kWGS84);
  const auto cell = ElevationAt(store, pos, false);
  ASSERT_TRUE(cell.found);
  EXPECT_NEAR(static_cast<double>(cell.elevation.Value), 15005.0, 1e-6);
  // The neighbours are 1" away: half a 2" cell. North stays in row 150, east is column 49.
  // 15005 + 0.75 * (15004.9 - 15005)
  const auto smooth = ElevationAt(store, pos, true);
  ASSERT_TRUE(smooth.found);
  EXPECT_NEAR(static_cast<double>(smooth.elevation.Value), 15004.925, 1e-6);
}

TEST(Elevation, Nad27IsShiftedOnceWithTheRowOfItsLatitude) {
  testsupport::TempDir dir;
  // Index tiles in the degrees of both test points, so any two lookups that read different cells
  // give different values.
  for (const char* name : {"40112F1", "40112E1", "40112F2", "40112E2", "40112G1", "40112G2"})
    WriteIndexTile(dir / "40" / (std::string(name) + ".idz"));
  for (const char* name : {"61149G7", "61149G5", "61149E7", "61149E5"})
    WriteIndexTile(dir / "61" / (std::string(name) + ".idz"));
  IDZTileStore store;
  store.SetPlaces({{}, {}, dir.path()});
  struct Case {
    const char* what;
    long double lat, lon;
    bool alaska;
  } cases[] = {{"CONUS", 40.7L, -112.03L, false}, {"Alaska", 61.87L, -149.85L, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const geodesy::LatLon nad27 = At(c.lat, c.lon, geodesy::kNAD27);
    // The shifted position carries mark 1, which ElevationAt takes as already converted.
    const geodesy::LatLon shifted = geodesy::ViewerToWGS84(nad27, c.alaska);
    ASSERT_EQ(shifted.Datum, 1);
    const auto viaNad27 = ElevationAt(store, nad27, false);
    const auto viaShifted = ElevationAt(store, shifted, false);  // mark 1: not shifted again
    const auto unshifted = ElevationAt(store, At(c.lat, c.lon, geodesy::kWGS84), false);
    ASSERT_TRUE(viaNad27.found);
    EXPECT_EQ(viaNad27.elevation.Value, viaShifted.elevation.Value);
    EXPECT_NE(viaNad27.elevation.Value, unshifted.elevation.Value);  // the shift spans cells
    // And the other region's row would have read another cell.
    const geodesy::LatLon wrongRow = geodesy::ViewerToWGS84(nad27, !c.alaska);
    // This repeats the half-cell move the lookup makes. Only when the other region's shift lands
    // in another cell can the two values be told apart, so otherwise the check is skipped.
    if (TileCell(wrongRow.Y - kHalfCell, -(wrongRow.X - kHalfCell)).row !=
            TileCell(shifted.Y - kHalfCell, -(shifted.X - kHalfCell)).row ||
        TileCell(wrongRow.Y - kHalfCell, -(wrongRow.X - kHalfCell)).col !=
            TileCell(shifted.Y - kHalfCell, -(shifted.X - kHalfCell)).col) {
      EXPECT_NE(viaNad27.elevation.Value, ElevationAt(store, wrongRow, false).elevation.Value);
    }
  }
}

}  // namespace
