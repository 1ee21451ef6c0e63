// The tile store: search order, copying into the cache, the missing list, eviction of
// the least recently requested tile, and damaged tiles.
#include "maplib/tilestore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/maplib/tiletestutil.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
namespace fs = std::filesystem;

struct Places {
  testsupport::TempDir dir;
  fs::path cache = dir / "cache", base = dir / "base", data = dir / "data", disk = dir / "disk";
  Places() {
    for (const auto& p : {cache, base, data, disk}) fs::create_directories(p);
  }
  IDZSearchPlaces Search() const { return {cache, {data, disk}, base}; }
};

struct Store {
  IDZTileStore store;
  std::vector<std::string> said;
  explicit Store(const IDZSearchPlaces& p) {
    store.SetPlaces(p);
    store.onMessage = [this](const std::string& s) { said.push_back(s); };
  }
  int32_t First(int slot) const { return store.Values(slot)[0]; }
};

TEST(TileStore, SearchOrderAndWhereTheTileIsRead) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int32_t>> files;  // relative to the places folder
    int32_t expect;
    std::string openedFrom;
    bool copiedToCache;
  } cases[] = {
      {"cache first",
       {{"cache/40112F1.idz", 1}, {"base/40/40112F1.idz", 2}, {"data/40112F1.idz", 3}},
       1,
       "cache/40112F1.idz",
       false},
      {"base folder in place", {{"base/40/40112F1.idz", 2}, {"data/40112F1.idz", 3}}, 2, "base/40/40112F1.idz", false},
      {"data folder copied", {{"data/40112F1.idz", 3}, {"disk/40112F1.idz", 4}}, 3, "cache/40112F1.idz", true},
      {"second search folder", {{"disk/40112F1.idz", 4}}, 4, "cache/40112F1.idz", true},
      {"names in any case", {{"disk/40112f1.IDZ", 5}}, 5, "cache/40112F1.idz", true},
      {"base names in any case", {{"base/40/40112f1.Idz", 6}}, 6, "base/40/40112f1.Idz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Places p;
    for (const auto& [rel, value] : c.files) tiletest::WriteFlatTile(p.dir / rel, value);
    Store s(p.Search());
    const int slot = s.store.GetFileInCache("40112F1");
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(s.First(slot), c.expect);
    EXPECT_EQ(s.store.Slot(slot).path, p.dir / c.openedFrom);
    EXPECT_EQ(s.said, std::vector<std::string>{"Open " + (p.dir / c.openedFrom).string() + " as file 0"});
    if (c.copiedToCache) {
      EXPECT_TRUE(fs::exists(p.cache / "40112F1.idz"));
    } else if (c.expect != 1) {
      EXPECT_FALSE(fs::exists(p.cache / "40112F1.idz"));
    }
  }
}

TEST(TileStore, CopyFromAReadOnlyDiskBecomesWritableAndFresh) {
  Places p;
  const fs::path onDisk = p.disk / "40112F1.idz";
  tiletest::WriteFlatTile(onDisk, 7);
  fs::permissions(onDisk, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // An old stale copy in the cache is overwritten by nothing: the cache is looked in
  // first. So start with an empty cache and check the copy's state.
  Store s(p.Search());
  ASSERT_EQ(s.store.GetFileInCache("40112F1"), 0);
  const fs::path copy = p.cache / "40112F1.idz";
  EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(copy), std::chrono::minutes(1));
}

TEST(TileStore, UsedFileGetsTodaysDate) {
  Places p;
  const fs::path tile = p.base / "40" / "40112F1.idz";
  tiletest::WriteFlatTile(tile, 1);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  fs::last_write_time(tile, old);
  Store s(p.Search());
  ASSERT_EQ(s.store.GetFileInCache("40112F1"), 0);
  EXPECT_GT(fs::last_write_time(tile), old + std::chrono::hours(24));
}

TEST(TileStore, MissingTileIsLookedForOnce) {
  Places p;
  Store s(p.Search());
  EXPECT_EQ(s.store.GetFileInCache("40112F1"), -1);
  EXPECT_EQ(s.said, std::vector<std::string>{"Unable to find IDZ datafile: " + (p.cache / "40112F1.idz").string()});
  EXPECT_TRUE(s.store.IsMissing("40112F1"));
  // The disk is inserted later: the name stays missing until restart, silently.
  tiletest::WriteFlatTile(p.data / "40112F1.idz", 1);
  EXPECT_EQ(s.store.GetFileInCache("40112F1"), -1);
  EXPECT_EQ(s.said.size(), 1u);
  EXPECT_FALSE(fs::exists(p.cache / "40112F1.idz"));
  // Names of six characters or fewer are refused without a look or a word.
  for (const char* name : {"", "4011", "40112F"}) EXPECT_EQ(s.store.GetFileInCache(name), -1) << name;
  EXPECT_EQ(s.said.size(), 1u);
}

TEST(TileStore, SixthTileEvictsTheLeastRecentlyRequested) {
  Places p;
  const std::vector<std::string> names = {"40112A1", "40112B1", "40112C1", "40112D1", "40112E1", "40112F1"};
  for (size_t i = 0; i < names.size(); ++i) tiletest::WriteFlatTile(p.base / "40" / (names[i] + ".idz"), int32_t(i));
  Store s(p.Search());
  for (int i = 0; i < 5; ++i) ASSERT_EQ(s.store.GetFileInCache(names[i]), i);
  // A again: now B is the oldest.
  EXPECT_EQ(s.store.GetFileInCache(names[0]), 0);
  s.said.clear();
  EXPECT_EQ(s.store.GetFileInCache(names[5]), 1);
  EXPECT_EQ(s.First(1), 5);
  const fs::path b = p.base / "40" / "40112B1.idz", f = p.base / "40" / "40112F1.idz";
  EXPECT_EQ(s.said, (std::vector<std::string>{"Closing (1) " + b.string(), "Open " + f.string() + " as file 1"}));
  EXPECT_EQ(s.store.SlotCount(), 5);
  // The others stayed open.
  s.said.clear();
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(s.store.GetFileInCache(names[i]), i);
  EXPECT_TRUE(s.said.empty());
  // B comes back into the slot of the now least recently requested: F.
  EXPECT_EQ(s.store.GetFileInCache(names[1]), 1);
}

// A tile whose values are `v` everywhere but one, as its file's bytes.
std::string TileWithOne(int32_t v) {
  std::vector<int32_t> values(kIdzValues, 15000);
  values[1234] = v;
  std::string file;
  EXPECT_TRUE(EncodeIdz(values, file));
  return file;
}

TEST(TileStore, DamagedTileCountsAsMissing) {
  struct Case {
    const char* name;
    std::string content;
    const char* said;
  } cases[] = {{"not imploded", "this is not a tile", "is damaged"},
               {"empty", "", "is damaged"},
               {"header only", std::string("\x00\x06", 2), "is damaged"},
               // No checksum: damage shows as heights no ground has.
               {"a height of -85,745,517 m", TileWithOne(-857455170), "holds an elevation of -85745517 m"},
               {"a height of 100,000.1 m", TileWithOne(1000001), "holds an elevation of 100000 m"}};
  for (const auto& c : cases) {
    Places p;
    std::ofstream(p.cache / "40112F1.idz", std::ios::binary) << c.content;
    tiletest::WriteFlatTile(p.base / "40" / "40112G1.idz", 9);
    Store s(p.Search());
    EXPECT_EQ(s.store.GetFileInCache("40112F1"), -1) << c.name;
    EXPECT_TRUE(s.store.IsMissing("40112F1"));
    std::string said;
    for (const std::string& line : s.said) said += line + "\n";
    EXPECT_NE(said.find("Unable to read IDZ datafile: " + (p.cache / "40112F1.idz").string()), std::string::npos)
        << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // The slot it was to use is free for the next tile.
    EXPECT_EQ(s.store.GetFileInCache("40112G1"), 0);
    EXPECT_EQ(s.First(0), 9);
    EXPECT_EQ(s.store.SlotCount(), 1);
  }
}

TEST(TileStore, TheLowestAndHighestGroundIsRead) {
  for (const int32_t v : {kIdzLowestTenths, kIdzHighestTenths}) {
    Places p;
    std::ofstream(p.cache / "40112F1.idz", std::ios::binary) << TileWithOne(v);
    Store s(p.Search());
    ASSERT_EQ(s.store.GetFileInCache("40112F1"), 0) << v;
    EXPECT_EQ(s.store.Values(0)[1234], v);
  }
}

TEST(TileStore, WithoutACacheFolderSearchListTilesAreReadInPlace) {
  Places p;
  tiletest::WriteFlatTile(p.disk / "40112F1.idz", 3);
  Store s(IDZSearchPlaces{{}, {p.data, p.disk}, {}});
  ASSERT_EQ(s.store.GetFileInCache("40112F1"), 0);
  EXPECT_EQ(s.store.Slot(0).path, p.disk / "40112F1.idz");
  EXPECT_TRUE(fs::is_empty(p.cache));
}

}  // namespace
