// The maker's parts on their own: the terrain sample's reading and orientation, the
// drainage, and the tile naming against the elevation lookup's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "geodesy/coordparse.h"
#include "maplib/elevation.h"
#include "tools/mkdemo/hydrology.h"
#include "tools/mkdemo/namesstress.h"
#include "tools/mkdemo/terrain.h"
#include "tools/mkdemo/tiles.h"

namespace {

using namespace mkdemo;

constexpr const char* kSample = "/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz";

TEST(MkdemoTerrain, JacksboroSampleReadsNorthUp) {
  const RealDem dem = LoadJacksboroSample(kSample);
  if (!dem.loaded) GTEST_SKIP() << "terrain sample not installed: " << dem.error;
  const Grid& g = dem.grid;
  EXPECT_EQ(g.rows, 344);
  EXPECT_EQ(g.cols, 403);
  EXPECT_NEAR(g.step, 3.0 / 3600, 1e-9);
  // Cell centres: the extents given with the sample are the outer cell edges.
  EXPECT_NEAR(g.south - g.step / 2, 36.44625, 1e-6);
  EXPECT_NEAR(g.Lat(g.rows - 1) + g.step / 2, 36.7329167, 1e-6);
  EXPECT_NEAR(g.west - g.step / 2, -84.41375, 1e-6);
  // Jellico lies in the Clear Fork valley at about 300 m; read upside down, the same
  // place comes out 70 m higher, on the valley side.
  EXPECT_LT(g.Sample(36.58786, -84.12687), 345);
  EXPECT_GT(g.Sample(36.58786, -84.12687), 280);
  float lo = 1e9f, hi = -1e9f;
  for (float z : g.z) lo = std::min(lo, z), hi = std::max(hi, z);
  EXPECT_EQ(lo, 236);
  EXPECT_EQ(hi, 1076);
}

TEST(MkdemoTerrain, SameSeedSameReliefOtherSeedOther) {
  const GeoBox box{40.5, 40.6, -112.0, -111.9};
  const Grid a = MakeBaseTerrain(Relief::Wasatch, box, 9.0 / 3600, 3, nullptr);
  const Grid b = MakeBaseTerrain(Relief::Wasatch, box, 9.0 / 3600, 3, nullptr);
  const Grid c = MakeBaseTerrain(Relief::Wasatch, box, 9.0 / 3600, 4, nullptr);
  EXPECT_EQ(a.z, b.z);
  EXPECT_NE(a.z, c.z);
}

// A plane tilted down to the east with a pit in it: everything drains to the east edge,
// the pit included, and the area arriving at the edge is the whole grid's.
TEST(MkdemoHydrology, DrainageCrossesPitsAndAddsUp) {
  Grid g;
  g.Resize({40.0, 40.02, -112.0, -111.96}, 1.0 / 3600);
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.cols; ++c) g.at(r, c) = static_cast<float>(100 - 0.5 * c + 0.01 * std::abs(r - g.rows / 2));
  const int pr = g.rows / 2, pc = g.cols / 2;
  g.at(pr, pc) -= 20;  // the pit
  const Flow f = FloodFlow(g);
  const std::vector<float> area = Accumulate(g, f, 1.0);
  double atEdges = 0;
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.cols; ++c) {
      const size_t i = static_cast<size_t>(r) * g.cols + c;
      if (f.dir[i] == -1)
        atEdges += area[i];
      else
        ASSERT_GE(f.dir[i], 0);
    }
  EXPECT_NEAR(atEdges, static_cast<double>(g.rows) * g.cols, 1e-3);
  // Follow the pit's water: it leaves over the rim and reaches the east edge.
  int r = pr, c = pc, steps = 0;
  while (f.dir[static_cast<size_t>(r) * g.cols + c] >= 0 && steps++ < 10000) {
    const int d = f.dir[static_cast<size_t>(r) * g.cols + c];
    r += kD8Row[d], c += kD8Col[d];
  }
  EXPECT_EQ(c, g.cols - 1);
  EXPECT_GT(f.filled[static_cast<size_t>(pr) * g.cols + pc], g.at(pr, pc) + 19);
}

// Our tile names and boxes agree with the lookup's addressing: the cell of a position
// inside a tile names that tile.
TEST(MkdemoTileNames, NamesAndBoxesMatchTheLookup) {
  struct Case {
    double lat, lon;
    const char* name;
  };
  const Case cases[] = {
      {36.55, -84.2, "36084E2"},       {36.6249, -84.0001, "36084E1"}, {36.51, -83.99, "36083E8"},
      {40.7667, -111.8883, "40111G8"}, {40.74, -112.01, "40112F1"},    {40.99, -111.76, "40111H7"},
  };
  for (const Case& k : cases) {
    const maplib::TileId cell = maplib::TileCell(k.lat, -k.lon);
    EXPECT_EQ(cell.name, k.name);
    const GeoBox b = TileBox(k.name);
    EXPECT_TRUE(b.Contains(k.lat, k.lon)) << k.name;
    const auto names = TilesCovering({k.lat - 1e-4, k.lat + 1e-4, k.lon - 1e-4, k.lon + 1e-4});
    EXPECT_NE(std::find(names.begin(), names.end(), k.name), names.end()) << k.name;
  }
  EXPECT_EQ(TilesCovering({36.5, 36.875, -84.25, -83.875}).size(), 9u);
  EXPECT_EQ(TilePath("/e", "36084E1"), std::filesystem::path("/e/36/36084E1.idz"));
}

}  // namespace

// The stress place names: as many as asked, the same for a seed, every field within its
// slot, positions that read back, a spread of feature classes and many repeated names.
TEST(StressPlaceNames, RealisticRecordsMadeFromTheTowns) {
  mkdemo::Gazetteer g;
  g.towns = {{"Salt Lake City", "UT", "Salt Lake", 40.76, -111.89},
             {"Knoxville", "TN", "Knox", 35.96, -83.92},
             {"Boise", "ID", "Ada", 43.61, -116.2}};
  const auto records = mkdemo::MakeStressPlaceNames(g, 20000, 7);
  ASSERT_EQ(records.size(), 20000u);
  EXPECT_EQ(records, mkdemo::MakeStressPlaceNames(g, 20000, 7));
  EXPECT_NE(records, mkdemo::MakeStressPlaceNames(g, 20000, 8));
  std::map<std::string, size_t> types;
  std::set<std::string> names;
  for (const auto& r : records) {
    ASSERT_FALSE(r.Name.empty());
    EXPECT_LE(r.Name.size(), maplib::kPlaceNameCapacity);
    EXPECT_LE(r.TopoMap.size(), maplib::kPlaceTopoMapCapacity);
    geodesy::LatLon ll{};
    ASSERT_TRUE(geodesy::ParsePackedDMS(r.LatLon, ll)) << r.LatLon;
    EXPECT_LT(std::fabs(ll.Y - 40), 5) << r.Name;  // near one of the towns
    ++types[r.Type];
    names.insert(r.Name);
  }
  EXPECT_GE(types.size(), 20u);
  EXPECT_GT(types["stream"], types["summit"]);
  EXPECT_GT(names.size(), 2000u);   // varied...
  EXPECT_LT(names.size(), 20000u);  // ...with names repeated as in real gazetteers
  EXPECT_TRUE(names.count("Knoxville"));
}
