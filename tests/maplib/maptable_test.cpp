#include "maplib/maptable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geodesy/utm.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
using geodesy::MakeLatLon;

// A 7.5' quadrangle south-east corner (lat, lon) with its UTM corners.
MapInfoRecord Quad(const std::string& file, const std::string& name, long double south, long double west,
                   long double size = 0.125L, long double width = 0.125L) {
  MapInfoRecord r;
  r.Filename = file;
  r.MapName = name;
  r.MapSetCodeField = "UT";
  r.DiskNumbers = 1;
  r.SouthLat = south;
  r.NorthLat = south + size;
  r.WestLon = west;
  r.EastLon = west + width;
  r.UTMZone = 12;
  r.SemiMajorAxis = 6378206.4L;
  const auto nw = geodesy::LatLonToUTM(MakeLatLon(r.NorthLat, r.WestLon), geodesy::kNAD27, 12);
  const auto se = geodesy::LatLonToUTM(MakeLatLon(r.SouthLat, r.EastLon), geodesy::kNAD27, 12);
  r.WUTM = nw.Easting;
  r.NUTM = nw.Northing;
  r.EUTM = se.Easting;
  r.SUTM = se.Northing;
  return r;
}

// Two 24K quads side by side, a 100K map and a 250K map around them, and a 24K quad far away.
MapTable Sample() {
  MapTable t;
  t.Add(Quad("K40111G8", "Salt Lake City North", 40.75L, -112.0L));             // 0
  t.Add(Quad("K40111G7", "Fort Douglas", 40.75L, -111.875L));                   // 1
  t.Add(Quad("F40111E1", "Salt Lake City; 100K", 40.5L, -112.0L, 0.5L, 1.0L));  // 2
  t.Add(Quad("C40110A1", "Salt Lake City; 250K", 40.0L, -112.0L, 1.0L, 2.0L));  // 3
  t.Add(Quad("K37110A1", "Far Away", 37.0L, -110.125L));                        // 4
  return t;
}

TEST(MapTypes, ByFirstLetter) {
  struct Case {
    const char* name;
    MapType type;
  } cases[] = {{"K40111G8", kMap24K},  {"l1", kMap24K},     {"O2", kMap24K},  {"p3", kMap24K},
               {"C40110A1", kMap250K}, {"F1", kMap100K},    {"g1", kMap100K}, {"I61149A1", kMap63K},
               {"Z1", kMapZ},          {"X1", kMapUnknown}, {"", kMapUnknown}};
  for (const auto& c : cases) EXPECT_EQ(MapTypeOfFilename(c.name), c.type) << c.name;
  MapTable t = Sample();
  EXPECT_EQ(t.TypeOf(kMosaika24K), kMap24K);
  EXPECT_EQ(t.TypeOf(kMosaika63K), kMap63K);
  EXPECT_EQ(t.TypeOf(kMosaikaZ), kMapZ);
  EXPECT_EQ(t.TypeOf(-1), kMapUnknown);
  EXPECT_EQ(t.TypeOf(99), kMapUnknown);
  EXPECT_EQ(t.NameOf(1), "Fort Douglas");
  EXPECT_EQ(t.NameOf(99), "");
}

TEST(MapTable, PositionSearches) {
  struct Case {
    long double lat, lon;
    int type;
    int expected;
  } cases[] = {
      {40.8L, -111.95L, kMap24K, 0},    {40.8L, -111.8L, kMap24K, 1},  {40.8L, -111.95L, kMap100K, 2},
      {40.8L, -111.95L, kMap250K, 3},   {40.2L, -111.5L, kMap24K, -1},  // only the 250K map is there
      {40.2L, -111.5L, kMapUnknown, 3}, {40.8L, 248.05L, kMap24K, 0},   // +250-ish west longitude stored positive:
                                                                        // wrapped by -360
  };
  for (const auto& c : cases) {
    MapTable t = Sample();
    EXPECT_EQ(t.FindMapExactly(MakeLatLon(c.lat, c.lon), c.type), c.expected)
        << static_cast<double>(c.lat) << " " << static_cast<double>(c.lon);
  }
}

TEST(MapTable, SharedNeatlineBelongsToTheMapFoundFirst) {
  MapTable t = Sample();
  const auto onEdge = MakeLatLon(40.8L, -111.875L);
  EXPECT_EQ(t.FindMapExactly(onEdge, kMap24K), 0);  // first in table order
  EXPECT_EQ(t.FindMapExactly(MakeLatLon(40.8L, -111.8L), kMap24K), 1);
  EXPECT_EQ(t.LastFoundMap, 1);
  EXPECT_EQ(t.FindMapExactly(onEdge, kMap24K), 1);  // now the previously found map wins
}

TEST(MapTable, AnyScalePrefersTheNearestLargeScaleMap) {
  MapTable t = Sample();
  // 0.01 degrees north of the 24K quads but inside the 100K map: the 24K quad is taken.
  EXPECT_EQ(t.FindMapAnyScale(MakeLatLon(40.885L, -111.95L), kMapUnknown), 0);
  // 0.02 degrees away: beyond the 0.0125 tolerance, the 100K map.
  t.LastFoundMap = -1;
  EXPECT_EQ(t.FindMapAnyScale(MakeLatLon(40.895L, -111.95L), kMapUnknown), 2);
  EXPECT_EQ(t.FindMapAnyScale(MakeLatLon(40.895L, -111.95L), kMap24K), -1);
  EXPECT_EQ(t.FindMapAnyScale(MakeLatLon(10, 10), kMapUnknown), -1);
}

TEST(MapTable, UtmSearches) {
  MapTable t = Sample();
  const auto inside = geodesy::LatLonToUTM(MakeLatLon(40.8L, -111.95L), geodesy::kNAD27, -1);
  EXPECT_EQ(t.FindMapAtUTM(inside, kMap24K, 0), 0);
  geodesy::UtmCoord near = inside;
  near.Northing = t[0].NUTM + 1000;  // 1 km north of the quad
  EXPECT_EQ(t.FindMapAtUTM(near, kMap24K, 0), -1);
  EXPECT_EQ(t.FindMapAtUTMAnyScale(near, kMap24K), 0);
  near.Northing = t[0].NUTM + 2000;
  EXPECT_EQ(t.FindMapAtUTMAnyScale(near, kMap24K), -1);
  geodesy::UtmCoord otherZone = inside;
  otherZone.Zone = 13;  // the zone term puts it ~670 km away
  EXPECT_EQ(t.FindMapAtUTMAnyScale(otherZone, kMap24K), -1);
  // A record's zone is whatever its file holds; the zones' difference must not overflow
  // (the sanitizer build checks), and such a record is merely far away.
  for (int32_t zone : {INT32_MIN, INT32_MAX}) {
    MapTable damaged = Sample();
    MapInfoRecord r = damaged[0];
    r.UTMZone = zone;
    damaged.Add(r);
    EXPECT_EQ(damaged.FindMapAtUTM(near, kMap24K, 1e6L), 0) << zone;
  }
}

TEST(MapTable, NameSearches) {
  MapTable t = Sample();
  EXPECT_EQ(t.FindMapByName("  fort douglas ", kMapUnknown), 1);
  EXPECT_EQ(t.FindMapByName("Fort Douglas", kMap100K), -1);
  EXPECT_EQ(t.FindMapByName("Salt Lake City", kMapUnknown), -1);  // the full name carries "; 100K"
  EXPECT_EQ(t.FindMapByNameAndSet("salt lake city", kMapUnknown), 2);
  EXPECT_EQ(t.FindMapByNameAndSet("Salt Lake City; 250", kMapUnknown), 3);
  EXPECT_EQ(t.FindMapByNameAndSet("Salt Lake City; 63K", kMapUnknown), -1);
}

TEST(MapTable, DiskLists) {
  MapTable t;
  MapInfoRecord a = Quad("K40111G8", "A", 40.75L, -112);
  a.DiskNumbers = 0b1100;  // disks 3 and 4
  MapInfoRecord b = a;
  b.MapSetCodeField = "ID";
  b.DiskNumbers = 255;
  b.XDiskNumbers = (1u << 8) | (1u << 9);  // disks 9 and 10
  MapInfoRecord c = a;
  c.DiskNumbers = 0b10;
  c.Filename = "K40111G7";
  t.Add(a);
  t.Add(b);
  t.Add(c);
  auto names = [](const std::string& code) { return code == "UT" ? std::string("Utah") : std::string("Idaho"); };
  EXPECT_EQ(t.DiskListText("k40111g8.cvm", names), "Utah disks 3, 4; Idaho disks 9, 10");
  EXPECT_EQ(t.DiskListText("K40111G7", names), "Utah disk 2");
  EXPECT_EQ(t.DiskListText("nothing", names), "");
  // The lists come from an index of the file names; a record changed or added after a
  // list was made is in the next one.
  t.At(2).Filename = "K40111G8";
  EXPECT_EQ(t.DiskListText("K40111G8", names), "Utah disks 3, 4; Idaho disks 9, 10; Utah disk 2");
  EXPECT_EQ(t.DiskListText("K40111G7", names), "");
  t.Add(c);
  EXPECT_EQ(t.DiskListText("K40111G7", names), "Utah disk 2");
  t.Clear();
  EXPECT_EQ(t.DiskListText("K40111G8", names), "");
}

TEST(MapTable, ExtentAndEmptyTable) {
  MapTable empty;
  EXPECT_EQ(empty.SetExtent().West, 0);
  EXPECT_EQ(empty.SetExtent().North, 0);
  EXPECT_EQ(empty.FindMapAnyScale(MakeLatLon(40.8L, -111.9L), kMapUnknown), -1);
  EXPECT_EQ(empty.FindMapAtUTMAnyScale(geodesy::MakeUTM(12, 420000, 4510000), kMapUnknown), -1);
  MapTable t = Sample();
  EXPECT_EQ(t.SetExtent().West, -112);
  EXPECT_EQ(t.SetExtent().East, -110);
  EXPECT_EQ(t.SetExtent().South, 37);
  EXPECT_EQ(t.SetExtent().North, 41);
}

TEST(MapTable, LoadSetsTheStateCodeAndSaveTheAcknowledgement) {
  testsupport::TempDir dir;
  MapTable t = Sample();
  ASSERT_TRUE(t.Save(dir / "UT.MI"));
  EXPECT_EQ(t[0].Ack, "Map by USGS");
  ASSERT_TRUE(std::filesystem::copy_file(dir / "UT.MI", dir / "__.MI"));
  auto code = [](const std::string& base) { return base == "UT" ? std::string("UT") : std::string("XX"); };
  MapTable loaded;
  ASSERT_TRUE(loaded.Load(dir / "UT.MI", false, code));
  EXPECT_EQ(loaded.Count(), 5u);
  EXPECT_EQ(loaded[0].Ack, "Map by USGS");
  EXPECT_EQ(loaded.SetExtent().West, -112);
  MapInfoRecord other = loaded[0];
  other.MapSetCodeField = "ZZ";
  MapTable all;
  all.Add(other);
  ASSERT_TRUE(all.Save(dir / "__.MI"));
  ASSERT_TRUE(loaded.Load(dir / "__.MI", true, code));  // the All-States file keeps its codes
  EXPECT_EQ(loaded.Count(), 6u);
  EXPECT_EQ(loaded[5].MapSetCodeField, "ZZ");
  EXPECT_FALSE(loaded.Load(dir / "missing.MI", false, code));
  EXPECT_EQ(loaded.Count(), 0u);
}

// A record that cannot be real is left out of the table, and the table then refuses to
// rewrite the file, which would lose it.
TEST(MapTable, LeavesOutRecordsThatCannotBeRealAndKeepsTheirFile) {
  testsupport::TempDir dir;
  MapInfoRecord bad = Quad("K40111G7", "Fort Douglas", 40.75L, -111.875L);
  bad.SouthLat = std::numeric_limits<long double>::quiet_NaN();
  ASSERT_TRUE(WriteMapInfoFile(dir / "UT.MI", {Quad("K40111G8", "Salt Lake City North", 40.75L, -112.0L), bad}));
  const auto before = std::filesystem::file_size(dir / "UT.MI");
  MapTable t;
  common::CollectingDiagnosticSink sink;
  ASSERT_TRUE(t.Load(dir / "UT.MI", false, nullptr, &sink));
  ASSERT_EQ(t.Count(), 1u);
  EXPECT_EQ(t[0].Filename, "K40111G8");
  EXPECT_EQ(t.LeftOutRecords(), 1u);
  EXPECT_TRUE(std::isfinite(static_cast<double>(t.SetExtent().South)));
  ASSERT_EQ(sink.reported.size(), 1u);
  EXPECT_EQ(sink.reported[0].line, 2);
  EXPECT_FALSE(t.Save(dir / "UT.MI"));
  EXPECT_EQ(std::filesystem::file_size(dir / "UT.MI"), before);
  t.Clear();
  EXPECT_EQ(t.LeftOutRecords(), 0u);
}

TEST(MapTable, LoadStopsAtTheCapacity) {
  testsupport::TempDir dir;
  std::vector<MapInfoRecord> many(kMapTableCapacity + 2, Quad("K1", "q", 40, -112));
  ASSERT_TRUE(WriteMapInfoFile(dir / "BIG.MI", many));
  MapTable t;
  EXPECT_FALSE(t.Load(dir / "BIG.MI", false, nullptr));
  EXPECT_EQ(t.Count(), kMapTableCapacity);
}

}  // namespace
