/*
 * Tests for the fixed-size binary map information record and the files that hold a list of them.
 * They check where each field lands when encoded, how long texts are cut and damaged length bytes
 * clamped, and that a reader skips a partial trailing record and reports impossible values through
 * a diagnostic sink. They also check that a failed rewrite leaves the old file and no temporary
 * behind, and that pixel and UTM coordinates convert both ways. Sample gives every field a
 * distinct value so that a misplaced field shows up.
 */
#include "maplib/mapinfo.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "common/binary.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;

MapInfoRecord Sample() {
  MapInfoRecord r;
  r.XDiskNumbers = 0x300;
  r.Ack = "Map by USGS";
  r.MapSetCodeField = "UT";
  r.DiskNumbers = 255;
  r.Filename = "K40111G8";
  r.MapName = "Salt Lake City North; 24K";
  r.Keywords = "Davis Salt Lake";
  r.Height = 7400;
  r.Width = 6000;
  r.GenDate = 36526.5L;
  r.WestLon = -112;
  r.EastLon = -111.875L;
  r.NorthLat = 40.875L;
  r.SouthLat = 40.75L;
  r.WUTM = 415577.123L;
  r.NUTM = 4525366.5L;
  r.EUTM = 426167.25L;
  r.SUTM = 4511363.75L;
  r.UTMZone = 12;
  r.UTMScale = 0.9996L;
  r.LonAtUTMOrigin = -111;
  r.FalseEasting = 500000;
  r.UTMOriginX = 415000;
  r.UTMOriginY = 4526000;
  r.UTMScaleX = 2.4384L;
  r.UTMScaleY = -2.4384L;
  r.EllipsoidName = "Clarke 1866";
  r.SemiMajorAxis = 6378206.4L;
  r.DenFlatRatio = 294.9786982L;
  return r;
}

TEST(MapInfoRecord, FieldsSitAtTheirOffsets) {
  uint8_t b[kMapInfoRecordSize];
  EncodeMapInfo(Sample(), b);
  // Texts are stored as a length byte followed by the characters: 11 at offset 4 and then "Map by
  // USGS" from 5. Likewise 8 at 25 is followed by the filename from 26.
  EXPECT_EQ(common::ReadU32LE(b + 0), 0x300u);
  EXPECT_EQ(b[4], 11);  // "Map by USGS"
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 5), 11), "Map by USGS");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 22), 2), "UT");
  EXPECT_EQ(b[24], 255);
  EXPECT_EQ(b[25], 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 26), 8), "K40111G8");
  EXPECT_EQ(common::ReadI32LE(b + 96), 7400);
  EXPECT_EQ(common::ReadI32LE(b + 100), 6000);
  // Floating fields are 10-byte extended values placed back to back. GenDate is at 104 and WestLon
  // at 114, and SUTM lands at 184 after six more fields.
  EXPECT_EQ(common::ReadExtended(b + 104), 36526.5L);
  EXPECT_EQ(common::ReadExtended(b + 114), -112);
  EXPECT_EQ(common::ReadExtended(b + 134), 40.875L);
  EXPECT_EQ(common::ReadExtended(b + 184), 4511363.75L);
  EXPECT_EQ(common::ReadI32LE(b + 196), 12);
  EXPECT_EQ(common::ReadExtended(b + 270), 2.4384L);
  EXPECT_EQ(common::ReadExtended(b + 280), -2.4384L);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 291), 11), "Clarke 1866");
  EXPECT_EQ(common::ReadExtended(b + 306), 6378206.4L);
  EXPECT_EQ(common::ReadExtended(b + 316), 294.9786982L);
  EXPECT_EQ(DecodeMapInfo(b), Sample());
}

TEST(MapInfoRecord, LongTextsAreCutAndDamagedLengthsClamped) {
  MapInfoRecord r = Sample();
  r.Filename = "TOOLONGNAME";
  r.MapName = std::string(40, 'x');
  uint8_t b[kMapInfoRecordSize];
  EncodeMapInfo(r, b);
  // The filename keeps 8 characters and the map name 30.
  EXPECT_EQ(DecodeMapInfo(b).Filename, "TOOLONGN");
  EXPECT_EQ(DecodeMapInfo(b).MapName.size(), 30u);
  // Byte 21 is the set code's length. A value of 200 is clamped to the field's two characters.
  b[21] = 200;  // MapSetCodeField length byte damaged
  EXPECT_EQ(DecodeMapInfo(b).MapSetCodeField.size(), 2u);
}

TEST(MapInfoFile, PartialTrailingRecordIsIgnored) {
  testsupport::TempDir dir;
  const auto path = dir / "UT.MI";
  ASSERT_TRUE(WriteMapInfoFile(path, {Sample(), Sample()}));
  {
    std::ofstream extra(path, std::ios::binary | std::ios::app);
    extra << std::string(100, '\x01');
  }
  std::vector<MapInfoRecord> recs;
  // 100 bytes are fewer than one record, so only the two whole records are read back.
  ASSERT_TRUE(ReadMapInfoFile(path, recs));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1], Sample());
  std::vector<MapInfoRecord> none;
  EXPECT_FALSE(ReadMapInfoFile(dir / "missing.MI", none));
}

// A record with a corner, size or scale no map can have is named with its number; the
// reader still returns it as stored (the table leaves it out).
TEST(MapInfoFile, RecordsThatCannotBeRealAreNamed) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  struct Case {
    const char* what;
    std::function<void(MapInfoRecord&)> damage;
    const char* problem;  // empty: a real record
  } const cases[] = {
      {"as made", [](MapInfoRecord&) {}, ""},
      {"a map across the date line", [](MapInfoRecord& r) { r.EastLon = 181; }, ""},
      {"NaN north latitude", [&](MapInfoRecord& r) { r.NorthLat = nan; }, "north latitude nan is not a latitude"},
      {"south latitude 400", [](MapInfoRecord& r) { r.SouthLat = 400; }, "south latitude 400.000000 is not a latitude"},
      {"west longitude -1e30", [](MapInfoRecord& r) { r.WestLon = -1e30L; }, "west longitude "},
      {"negative width", [](MapInfoRecord& r) { r.Width = -5; }, "the picture size -5 x 7400 is no size"},
      {"zone 2^31 - 1", [](MapInfoRecord& r) { r.UTMZone = INT32_MAX; }, "UTM zone 2147483647 is no zone"},
      {"infinite scale", [&](MapInfoRecord& r) { r.UTMScaleY = -inf; }, "metres per row -inf is not real"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapInfoRecord r = Sample();
    c.damage(r);
    const std::string problem = MapRecordProblem(r);
    // Only the start of the problem text is compared (rfind at 0). A longitude of -1e30 prints as
    // a long number, so just its prefix is checked, and an east longitude of 181 is accepted.
    if (*c.problem == 0)
      EXPECT_EQ(problem, "");
    else
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
  }
  testsupport::TempDir dir;
  MapInfoRecord bad = Sample();
  bad.NorthLat = nan;
  bad.Filename = "K40111G7";
  ASSERT_TRUE(WriteMapInfoFile(dir / "UT.MI", {Sample(), bad}));
  std::vector<MapInfoRecord> recs;
  common::CollectingDiagnosticSink sink;
  ASSERT_TRUE(ReadMapInfoFile(dir / "UT.MI", recs, &sink));
  // The bad record is still returned, but it is reported once, with its 1-based record number as
  // the line, its code and its filename.
  EXPECT_EQ(recs.size(), 2u);
  ASSERT_EQ(sink.reported.size(), 1u);
  EXPECT_EQ(sink.reported[0].file, (dir / "UT.MI").string());
  EXPECT_EQ(sink.reported[0].line, 2);
  EXPECT_EQ(sink.reported[0].code, common::DiagnosticCode::MapRecordOutOfRange);
  EXPECT_EQ(sink.reported[0].text, "Map record 2 (K40111G7): north latitude nan is not a latitude");
}

TEST(MapInfoFile, AFailedRewriteLeavesTheMapSetFileAsItWas) {
  testsupport::TempDir dir;
  const auto path = dir / "UT.MI";
  ASSERT_TRUE(WriteMapInfoFile(path, {Sample(), Sample()}));
  // A file-size limit makes the write fail half way, as a full disc would.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = WriteMapInfoFile(path, std::vector<MapInfoRecord>(50, Sample()));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  std::vector<MapInfoRecord> recs;
  ASSERT_TRUE(ReadMapInfoFile(path, recs));
  EXPECT_EQ(recs.size(), 2u);
  // Only UT.MI remains in the folder, still holding its two old records.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

TEST(MapInfoRecord, PixelsAndUtm) {
  const MapInfoRecord r = Sample();
  long double e, n;
  // e = 415000 + 100 × 2.4384 = 415243.84, and n = 4526000 + 200 × (-2.4384) = 4525512.32.
  PixelToUTM(r, 100, 200, e, n);
  EXPECT_NEAR(static_cast<double>(e), 415243.84, 1e-9);
  EXPECT_NEAR(static_cast<double>(n), 4525512.32, 1e-9);
  // One metre is about 0.41 of a pixel in each direction, which rounds back to pixel 100, 200.
  const ImagePoint p = UTMToPixel(r, e + 1.0L, n - 1.0L);  // rounds to the nearest pixel
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
  MapInfoRecord zero;
  // An all-zero record, with scales of zero, gives x = 0.
  EXPECT_EQ(UTMToPixel(zero, 5, 5).x, 0);
}

}  // namespace
