/*
 * Tests for the map cache. They cover the cache-size codes, which cached 8-bit bitmaps count as
 * whole, palette repair and extension, least-recently-used cleaning and emptying, and the order in
 * which map files are searched for. They also follow the prepare path, which extracts or unpacks a
 * map into the cache, writes its companion files and reuses the cached image on later calls. Small
 * helpers write filler files of exact sizes, backdate them, build a five-colour test image and
 * read raw words back from a bitmap header. The PrepareTest fixture sets up a data folder holding
 * one map, and each of its tests calls PrepareMapImage with different hooks.
 */
#include "maplib/mapcache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "common/binary.h"
#include "maplib/compressor.h"
#include "maplib/cvmfile.h"
#include "maplib/maptable.h"
#include "tests/support/process.h"
#include "tests/support/safewritetest.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

using namespace maplib;
using namespace std::chrono_literals;

// The file gets exactly n bytes, so the byte totals in the cleaning tests add up exactly: three
// 100-byte images make 300.
void WriteBytes(const fs::path& p, size_t n) { std::ofstream(p, std::ios::binary) << std::string(n, 'x'); }
// The modification time is set to now minus age. A negative age puts the file in the future, as
// the Mosaika and future-dated tests need.
void SetAge(const fs::path& p, std::chrono::seconds age) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

// 16 by 8 gives 128 pixels, all index 0. Only the palette matters to the palette and cache tests.
PaletteImage Scan() {
  PaletteImage im;
  im.width = 16;
  im.height = 8;
  // As scanned: near-white, near-black, a far grey, and a colour that is almost white
  // but farther than the first.
  im.palette = {{250, 248, 251}, {9, 12, 7}, {128, 128, 128}, {240, 240, 240}, {30, 40, 30}};
  im.pixels.assign(128, 0);
  return im;
}

// The palette starts after the 14-byte file header and the 40-byte info header, at byte 54. Each
// entry takes four bytes stored blue, green, red, so entry 3 sits at 66 and its bytes are reversed
// into Rgb.
Rgb PaletteEntry(const fs::path& bmp, int i) {
  std::ifstream in(bmp, std::ios::binary);
  std::string head(kBmp8HeaderSize, '\0');
  in.read(head.data(), kBmp8HeaderSize);
  const auto* e = reinterpret_cast<const uint8_t*>(head.data()) + 54 + 4 * i;
  return {e[2], e[1], e[0]};
}

// This reads a little-endian 32-bit word from the first 64 bytes. Offsets 46 and 50 are the info
// header's colours-used and colours-important counts.
uint32_t HeaderWord(const fs::path& bmp, size_t offset) {
  std::ifstream in(bmp, std::ios::binary);
  std::string head(64, '\0');
  in.read(head.data(), 64);
  return common::ReadU32LE(reinterpret_cast<const uint8_t*>(head.data()) + offset);
}

// Codes 7 and -1 lie outside 0..6 and fall back to the 40 MB default limit and its text.
TEST(CacheSize, LimitsAndTexts) {
  struct Case {
    int code;
    uint64_t limit;
    const char* text;
  } cases[] = {{0, 20000000, "  20 MBytes (space saving)"}, {1, 40000000, "  40 MBytes (default)"},
               {2, 100000000, "100 MBytes (medium)"},       {3, 200000000, "200 MBytes (pretty big)"},
               {4, 500000000, "500 MBytes (big)"},          {5, 1000000000, "    1 GBytes (really big)"},
               {6, 2000000000, "    2 GBytes (huge)"},      {7, 40000000, "  40 MBytes (default)"},
               {-1, 40000000, "  40 MBytes (default)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CacheSizeLimit(c.code), c.limit);
    EXPECT_EQ(CacheSizeText(c.code), c.text);
  }
}

// A cache image is used only when its header is whole and its file holds every row the
// header claims; anything else is made again from its map.
TEST(CacheValidity, WholeBitmapsAndMosaikaDates) {
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteBmp8(dir / "ok.bmp", Scan(), error));
  std::ifstream in(dir / "ok.bmp", std::ios::binary);
  const std::string good(std::istreambuf_iterator<char>(in), {});
  // This copies the whole bitmap and overwrites bytes from offset at onward. Offsets 18, 22 and 28
  // are the header's width, height and bits-per-pixel fields; for example bytes 0,0,0,0x40 at 22
  // read little-endian as 2^30.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string s = good;
    for (uint8_t b : bytes) s[at++] = static_cast<char>(b);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  } const cases[] = {
      {"a whole bitmap", good, true},
      {"one byte short", good.substr(0, good.size() - 1), false},
      {"the header alone", good.substr(0, kBmp8HeaderSize), false},
      {"not a bitmap", std::string(good.size(), 'x'), false},
      {"a height of 2^30 rows", patched(22, {0, 0, 0, 0x40}), false},
      {"a width of 0", patched(18, {0, 0, 0, 0}), false},
      {"24 bits a pixel claimed", patched(28, {24, 0}), false},
      {"cut inside the file header", good.substr(0, 20), false},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "c.bmp", std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(IsValidCacheImage(dir / "c.bmp"), c.valid) << c.what;
  }
  // A missing path and a directory that only looks like a bitmap are both rejected.
  EXPECT_FALSE(IsValidCacheImage(dir / "none.bmp"));
  fs::create_directories(dir / "folder.bmp");
  EXPECT_FALSE(IsValidCacheImage(dir / "folder.bmp"));
  // A Mosaika cache counts as valid while its MK_ copy of the .MI file carries the same
  // modification time as the source .MI. Copying the time makes them match.
  WriteBytes(dir / "src.MI", 328);
  WriteBytes(dir / "MK_src.MI", 328);
  fs::last_write_time(dir / "MK_src.MI", fs::last_write_time(dir / "src.MI"));
  EXPECT_TRUE(IsValidMosaikaCache(dir / "ok.bmp", dir / "MK_src.MI", dir / "src.MI"));
  SetAge(dir / "src.MI", -60s);  // the Mosaika map's information was rewritten
  EXPECT_FALSE(IsValidMosaikaCache(dir / "ok.bmp", dir / "MK_src.MI", dir / "src.MI"));
  // Without the MK_ companion the cache is not valid, whatever the dates.
  EXPECT_FALSE(IsValidMosaikaCache(dir / "ok.bmp", dir / "none.MI", dir / "src.MI"));
}

TEST(Palette, RepairMakesWhiteAndBlackExact) {
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteBmp8(dir / "m.bmp", Scan(), error));
  // (250,248,251) is nearest white and becomes exact white, and (9,12,7) becomes exact black. The
  // comment further down shows that the second near-white entry is left alone.
  ASSERT_EQ(FixPalette(dir / "m.bmp"), 0);
  EXPECT_EQ(PaletteEntry(dir / "m.bmp", 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(PaletteEntry(dir / "m.bmp", 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(PaletteEntry(dir / "m.bmp", 3), (Rgb{240, 240, 240}));  // only the nearest one
  EXPECT_EQ(PaletteEntry(dir / "m.bmp", 4), (Rgb{30, 40, 30}));

  PaletteImage grey = Scan();
  grey.palette = {{128, 128, 128}, {200, 190, 180}};  // nothing within 120 of either
  ASSERT_TRUE(WriteBmp8(dir / "g.bmp", grey, error));
  // No entry is close enough to snap, yet the call still succeeds with 0 and leaves the palette as
  // written.
  EXPECT_EQ(FixPalette(dir / "g.bmp"), 0);
  EXPECT_EQ(PaletteEntry(dir / "g.bmp", 1), (Rgb{200, 190, 180}));

  WriteBytes(dir / "junk.bmp", 2000);
  // A file that is not a bitmap and a missing file both give -1.
  EXPECT_EQ(FixPalette(dir / "junk.bmp"), -1);
  EXPECT_EQ(FixPalette(dir / "missing.bmp"), -1);
}

TEST(Palette, AddColourOnlyWhenNotAlreadyThere) {
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteBmp8(dir / "m.bmp", Scan(), error));
  // Red is appended as entry 5. Both header counts then go from 5 to 6.
  ASSERT_EQ(AddPaletteColor(dir / "m.bmp", {255, 0, 0}), 0);
  EXPECT_EQ(PaletteEntry(dir / "m.bmp", 5), (Rgb{255, 0, 0}));
  EXPECT_EQ(HeaderWord(dir / "m.bmp", 46), 6u);
  EXPECT_EQ(HeaderWord(dir / "m.bmp", 50), 6u);
  ASSERT_EQ(AddPaletteColor(dir / "m.bmp", {250, 2, 1}), 0);  // within 10 of the red just added
  // The near-red colour is not appended, because the count stays at 6.
  EXPECT_EQ(HeaderWord(dir / "m.bmp", 50), 6u);
  PaletteImage full = Scan();
  full.palette.resize(16, Rgb{1, 2, 3});
  ASSERT_TRUE(WriteBmp8(dir / "full.bmp", full, error));
  // With 16 entries already in the palette the add is refused with -1.
  EXPECT_EQ(AddPaletteColor(dir / "full.bmp", {255, 0, 0}), -1);
}

TEST(CleanCache, DeletesLeastRecentlyUsedWithCompanions) {
  testsupport::TempDir dir;
  for (const char* base : {"K1", "K2", "K3"}) {
    WriteBytes(dir / (std::string(base) + ".bmp"), 100);
    WriteBytes(dir / (std::string(base) + ".mi"), 328);
  }
  WriteBytes(dir / "K2.TXT", 10);
  SetAge(dir / "K1.bmp", 100s);
  SetAge(dir / "K2.bmp", 300s);  // the oldest
  SetAge(dir / "K3.bmp", 200s);
  std::string message;
  // The total is 300 bytes against a limit of 300. K2 is the oldest image, so it goes, and the
  // true flag takes its same-named companions with it.
  EXPECT_EQ(CleanCache(dir.path(), "*.bmp", 300, message, true), 1);  // at exactly the limit: one goes
  EXPECT_TRUE(message.empty());
  EXPECT_FALSE(fs::exists(dir / "K2.bmp"));
  EXPECT_FALSE(fs::exists(dir / "K2.mi"));
  EXPECT_FALSE(fs::exists(dir / "K2.TXT"));
  EXPECT_TRUE(fs::exists(dir / "K1.mi"));
  // K1 and K3 remain, 200 bytes against 101. K3 is older (200 s against 100 s), and deleting it
  // leaves 100 bytes, within the limit.
  EXPECT_EQ(CleanCache(dir.path(), "*.BMP", 101, message, false), 1);  // pattern case-insensitive
  EXPECT_FALSE(fs::exists(dir / "K3.bmp"));
  EXPECT_TRUE(fs::exists(dir / "K3.mi"));  // companions stay without the flag
}

TEST(CleanCache, NeverDeletesFilesDatedInTheFuture) {
  testsupport::TempDir dir;
  WriteBytes(dir / "F.bmp", 1000);
  SetAge(dir / "F.bmp", -3600s);
  std::string message;
  // The file is 1000 bytes against a limit of 10, but its date is an hour ahead, so nothing is
  // deleted and the call returns 0.
  EXPECT_EQ(CleanCache(dir.path(), "*.bmp", 10, message, true), 0);
  EXPECT_TRUE(fs::exists(dir / "F.bmp"));
}

TEST(CleanCache, AFileThatCannotBeDeletedStopsWithAMessageOncePerRun) {
  testsupport::TempDir dir;
  WriteBytes(dir / "A.bmp", 1500);
  WriteBytes(dir / "B.bmp", 1500);
  // A is the older file, so it is the first one the cleaner tries to delete.
  SetAge(dir / "A.bmp", 100s);
  // An immutable file resists even root.
  if (testsupport::RunProgram({"chattr", "+i", (dir / "A.bmp").string()}).exitCode != 0)
    GTEST_SKIP() << "cannot make a file immutable here";
  std::string message;
  // 3,000 bytes against a limit of 1,000 is 2,000 over. The undeletable file stops the run, and
  // the message names it along with both figures.
  EXPECT_EQ(CleanCache(dir.path(), "*.bmp", 1000, message, true), 0);
  EXPECT_EQ(message, "A read-only file in the map cache (" + dir.path().string() +
                         "/A.bmp) is preventing the automatic deletion of cached maps. Currently the map cache "
                         "occupies 3,000 bytes, 2,000 bytes more than allocated.");
  RecordingUserInterface ui;
  CacheCleaner cleaner;
  cleaner.AutoCacheCleanup(dir.path(), 0, ui);  // 20 MB: nothing to do
  EXPECT_TRUE(ui.messages.empty());
  // EmptyCache deletes what it can and reports the rest.
  EXPECT_FALSE(EmptyCache(dir.path(), ui));
  // The immutable flag is cleared before the asserts below. A failing ASSERT would otherwise
  // return early and leave a file the temporary folder cannot remove.
  testsupport::RunProgram({"chattr", "-i", (dir / "A.bmp").string()});
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "A read-only file: " + dir.path().string() + "/A.bmp could not be deleted!");
  EXPECT_EQ(ui.messages[1].text,
            "There was a problem clearing the cache (" + dir.path().string() + "/), files may persist.");
  // EmptyCache went past the locked file and removed the other one.
  EXPECT_FALSE(fs::exists(dir / "B.bmp"));
}

TEST(EmptyCache, KeepsCompanions) {
  testsupport::TempDir dir;
  WriteBytes(dir / "K1.bmp", 200);
  WriteBytes(dir / "K1.mi", 328);
  RecordingUserInterface ui;
  // The bitmap is removed but the .mi companion stays, and success is reported with one message.
  EXPECT_TRUE(EmptyCache(dir.path(), ui));
  EXPECT_FALSE(fs::exists(dir / "K1.bmp"));
  EXPECT_TRUE(fs::exists(dir / "K1.mi"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Map Cache (" + dir.path().string() + "/) Cleared.");
}

TEST(FindMapFile, SearchOrder) {
  testsupport::TempDir dir;
  const fs::path data = dir / "MAPDATA", maps = dir / "MAPS", ut = dir / "E" / "UT", other = dir / "OTHER";
  for (const auto& d : {data, maps, ut, other}) fs::create_directories(d);
  WriteBytes(data / "k40111g8.cvm", 10);  // lower case on the data disc
  WriteBytes(maps / "K40111G8.CV3", 10);
  WriteBytes(ut / "K40111G7.CVM", 10);
  WriteBytes(maps / "K40111G7.CVM", 10);
  WriteBytes(other / "K40111G6.CVM", 10);
  RecordingUserInterface ui;
  // The fields are the data folder, the disk paths in their listed order, and the map-set code
  // "ut". That code matches the folder E/UT whatever the letter case.
  MapFileSearch where{data, {maps, ut, other}, "ut"};
  // A .CV3 anywhere comes before a .CVM in the data folder.
  EXPECT_EQ(FindMapFile("K40111G8", where, ui), maps / "K40111G8.CV3");
  // The map set's own folder comes before the other disk paths...
  EXPECT_EQ(FindMapFile("K40111G7", where, ui), ut / "K40111G7.CVM");
  // ...but not in the seamer's order.
  EXPECT_EQ(FindMapFile("K40111G7", where, ui, false), maps / "K40111G7.CVM");
  // A map found only in the last disk path is still found.
  EXPECT_EQ(FindMapFile("K40111G6", where, ui), other / "K40111G6.CVM");
  where.diskPaths.clear();
  // With no disk paths the data folder is searched. The upper-case request finds a lower-case file
  // there, so names match regardless of case.
  EXPECT_EQ(FindMapFile("K40111G8", where, ui), data / "k40111g8.cvm");
  // No match yields an empty result.
  EXPECT_FALSE(FindMapFile("K40111G6", where, ui));
  EXPECT_FALSE(FindMapFile("../MAPS/K40111G8", where, ui));  // names never leave the folder
  EXPECT_EQ(ui.statuses.front(), "Looking for file 'K40111G8'");
}

TEST(FindMapFile, VolumeCheckAndDialogText) {
  // The set code is matched against the volume label regardless of case.
  EXPECT_TRUE(VolumeHoldsMapSet("[UT_DISK2]", "UT"));
  EXPECT_TRUE(VolumeHoldsMapSet("[ut_disk2]", "UT"));
  EXPECT_FALSE(VolumeHoldsMapSet("[ID_DISK1]", "UT"));
  EXPECT_EQ(WrongVolumeQuestion("[ID_DISK1]"),
            "The volume '[ID_DISK1]' does not appear to hold the correct Cartavo data disk. The current disk may be "
            "from another state set Would you like to use this volume anyway?");
  EXPECT_EQ(MapNotFoundText("Provo", "Utah disk 3"),
            "The map 'Provo' can not be found on the current disk.\r\n\r\nThis map can be found on: Utah disk "
            "3\r\n\r\nPlease check the CD-ROM drive letter below (it may be incorrect), or exchange CD disks, then "
            "press OK.");
}

// dir is declared before data and cache, and members are built in declaration order, so both paths
// are made from an already existing temporary folder.
class PrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(cache);
    std::string error;
    PaletteImage im = Scan();
    // The map is written with the default caller id. The extraction-error test later asks with a
    // different id.
    ASSERT_TRUE(WriteCvm(data / "K40111G8.CVM", im, kDefaultCvmCallerId, error));
    std::ofstream(data / "K40111G8.txt") << "Revised 1998";
    request.record.Filename = "K40111G8";
    request.record.MapName = "Salt Lake City North";
    request.cacheDir = cache;
    request.search.dataDir = data;
    request.callerId = kDefaultCvmCallerId;
  }
  testsupport::TempDir dir;
  fs::path data = dir / "MAPDATA", cache = dir / "CACHE";
  PrepareRequest request;
  CacheCleaner cleaner;
  RecordingUserInterface ui;
};

TEST_F(PrepareTest, ExtractsRepairsAndWritesCompanionsThenUsesTheCache) {
  int around = 0;
  PrepareHooks hooks;
  // The hook receives the source and a flag. It runs once when extraction starts and once when it
  // ends, hence the count of 2 below.
  hooks.extracting = [&](const fs::path&, bool) { ++around; };
  PrepareResult r = PrepareMapImage(request, cleaner, ui, hooks);
  ASSERT_EQ(r.outcome, PrepareOutcome::Unpacked) << r.text;
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(around, 2);
  EXPECT_EQ(PaletteEntry(r.image, 0), (Rgb{255, 255, 255}));  // repaired
  std::vector<MapInfoRecord> mi;
  ASSERT_TRUE(ReadMapInfoFile(cache / "K40111G8.mi", mi));
  EXPECT_EQ(mi.at(0).MapName, "Salt Lake City North");
  EXPECT_TRUE(fs::exists(cache / "K40111G8.TXT"));
  // The second call finds a valid image in the cache and does not extract again.
  EXPECT_EQ(PrepareMapImage(request, cleaner, ui, hooks).outcome, PrepareOutcome::Cached);
  // An image cut short by an interrupted extraction is extracted again.
  fs::resize_file(r.image, 50);
  EXPECT_EQ(PrepareMapImage(request, cleaner, ui, hooks).outcome, PrepareOutcome::Unpacked);
}

// A disk that runs full while a map is extracted or unpacked into the cache leaves no
// cut-off image there that a later load would take for a cached one, nor its ".mi"
// companion; with room again the map is extracted.
TEST_F(PrepareTest, AFullDiskLeavesNoPartialImageInTheCache) {
  std::string error;
  ASSERT_TRUE(WriteBmp8(dir / "map.bmp", Scan(), error));
  Compressor compressor(ui);
  // A real container is built so the loop below can cover both extraction of a .CVM and unpacking
  // of a .CV3.
  ASSERT_EQ(compressor.Compress(dir / "map.bmp", data / "K40111G4.CV3", 2, false), 0);
  PrepareHooks hooks;
  hooks.expandContainer = CompressorExpander(compressor);
  for (const std::string name : {"K40111G8", "K40111G4"}) {  // a ".CVM" and a ".CV3"
    request.record.Filename = name;
    PrepareResult r;
    {
      // The disk stays full only inside this scope. The second prepare call below runs with room
      // again.
      testsupport::FullDisk full(500);
      r = PrepareMapImage(request, cleaner, ui, hooks);
    }
    EXPECT_NE(r.code, 0) << name;
    EXPECT_FALSE(fs::exists(cache / (name + ".bmp"))) << name;
    EXPECT_FALSE(fs::exists(cache / (name + ".mi"))) << name;
    r = PrepareMapImage(request, cleaner, ui, hooks);
    EXPECT_EQ(r.outcome, PrepareOutcome::Unpacked) << name;
    EXPECT_EQ(r.code, 0) << name;
    EXPECT_TRUE(IsValidCacheImage(cache / (name + ".bmp"))) << name;
  }
}

// The cache's files are the user's: a private umask keeps them private, an open one
// lets others read them.
TEST_F(PrepareTest, CacheFilesFollowTheUmask) {
  // With umask 077 the files must come out 0600, and with 022 they must come out 0644: 0666 with
  // the mask bits removed.
  for (const mode_t mask : {mode_t{077}, mode_t{022}}) {
    SCOPED_TRACE(mask);
    fs::remove_all(cache);
    fs::create_directories(cache);
    const mode_t old = ::umask(mask);
    // The previous umask is restored right after the call, before any assert, so a failure cannot
    // leave the process's mask changed.
    const PrepareResult r = PrepareMapImage(request, cleaner, ui, {});
    ::umask(old);
    ASSERT_EQ(r.outcome, PrepareOutcome::Unpacked) << r.text;
    for (const char* name : {"K40111G8.bmp", "K40111G8.mi", "K40111G8.TXT"}) {
      struct stat st {};
      ASSERT_EQ(::stat((cache / name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << name;
    }
  }
}

TEST_F(PrepareTest, MissingMapsAskAndThenGiveUp) {
  // There is no K40111G7 in the data folder, so the dialog hook is asked exactly once.
  request.record.Filename = "K40111G7";
  int asked = 0;
  PrepareHooks hooks;
  hooks.askForFile = [&]() -> std::optional<fs::path> {
    ++asked;
    return std::nullopt;
  };
  const PrepareResult r = PrepareMapImage(request, cleaner, ui, hooks);
  EXPECT_EQ(r.outcome, PrepareOutcome::NotFound);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ui.logged.back(), "Unable to find file: Salt Lake City North (K40111G7)...");
  // The dialog's answer is used.
  hooks.askForFile = [&]() -> std::optional<fs::path> { return data / "K40111G8.CVM"; };
  // The path the dialog returns is extracted even though its name differs from the requested one.
  EXPECT_EQ(PrepareMapImage(request, cleaner, ui, hooks).outcome, PrepareOutcome::Unpacked);
}

TEST_F(PrepareTest, ExtractionErrorsAreShownAndLogged) {
  // 99 differs from the id the map was written with. Extraction fails with kExtractBadCode, the
  // code's name and number are logged, and no .mi companion is written.
  request.callerId = 99;
  const PrepareResult r = PrepareMapImage(request, cleaner, ui, {});
  EXPECT_EQ(r.outcome, PrepareOutcome::Failed);
  EXPECT_EQ(r.code, kExtractBadCode);
  EXPECT_EQ(ui.logged.back(), "Extract Error: BadCode (-1)");
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_FALSE(fs::exists(cache / "K40111G8.mi"));
}

TEST_F(PrepareTest, ContainersGoThroughTheExpander) {
  std::ofstream(data / "K40111G5.CV3") << "packed";
  request.record.Filename = "K40111G5";
  PrepareHooks hooks;
  // The hook checks that it gets the container in the data folder and the cache bitmap as
  // destination. It then fails with 6 and a text, which PrepareMapImage logs after the container
  // path.
  hooks.expandContainer = [&](const fs::path& src, const fs::path& dst, std::string& text) {
    text = "Extracted file has bad CRC! Filesystem error?";
    EXPECT_EQ(src, data / "K40111G5.CV3");
    EXPECT_EQ(dst, cache / "K40111G5.bmp");
    return 6;
  };
  const PrepareResult r = PrepareMapImage(request, cleaner, ui, hooks);
  EXPECT_EQ(r.outcome, PrepareOutcome::Failed);  // never shown
  EXPECT_EQ(r.code, 6);
  EXPECT_EQ(ui.logged.back(),
            "Error exploading " + (data / "K40111G5.CV3").string() + ": Extracted file has bad CRC! Filesystem error?");
  // After the failure neither the bitmap nor its .mi companion is left in the cache.
  EXPECT_FALSE(fs::exists(cache / "K40111G5.bmp"));
  EXPECT_FALSE(fs::exists(cache / "K40111G5.mi"));
}

TEST_F(PrepareTest, ARealContainerUnpacksThroughTheCompressor) {
  std::string error;
  ASSERT_TRUE(WriteBmp8(dir / "map.bmp", Scan(), error));
  Compressor compressor(ui);
  ASSERT_EQ(compressor.Compress(dir / "map.bmp", data / "K40111G4.CV3", 2, false), 0);
  request.record.Filename = "K40111G4";
  PrepareHooks hooks;
  hooks.expandContainer = CompressorExpander(compressor);
  const PrepareResult r = PrepareMapImage(request, cleaner, ui, hooks);
  ASSERT_EQ(r.outcome, PrepareOutcome::Unpacked) << r.text;
  EXPECT_EQ(r.code, 0);
  PaletteImage back;
  ASSERT_TRUE(ReadBmp8(r.image, back, error));
  // The pixels survive compression and unpacking unchanged, and the palette repair runs on the
  // unpacked image as well.
  EXPECT_EQ(back.pixels, Scan().pixels);
  EXPECT_EQ(back.palette[0], (Rgb{255, 255, 255}));  // repaired after unpacking
  EXPECT_TRUE(fs::exists(cache / "K40111G4.mi"));
}

TEST_F(PrepareTest, MosaikaMapsAreCachedUntilTheirInformationChanges) {
  const fs::path mosaika = dir / "Mosaika";
  fs::create_directories(mosaika);
  std::string error;
  ASSERT_TRUE(WriteCvm(mosaika / "Wasatch.CVM", Scan(), kDefaultCvmCallerId, error));
  MapInfoRecord info;
  info.MapName = "Wasatch";
  info.UTMScaleX = 2.4384L;
  ASSERT_TRUE(WriteMapRecord(mosaika / "Wasatch.CVM", info));
  // The .MI is dated ten minutes back, so the rewrite below surely gets a different modification
  // time.
  SetAge(mosaika / "Wasatch.MI", 600s);

  PrepareResult r = PrepareMosaikaImage(mosaika / "Wasatch.CVM", cache, kDefaultCvmCallerId, 1, cleaner, ui, {});
  ASSERT_EQ(r.outcome, PrepareOutcome::Unpacked) << r.text;
  EXPECT_EQ(r.image, cache / "MK_Wasatch.bmp");
  // The cached copy takes an MK_ prefix, and its .MI copy carries the source .MI's date. That date
  // is what IsValidMosaikaCache compares.
  EXPECT_EQ(fs::last_write_time(cache / "MK_Wasatch.MI"), fs::last_write_time(mosaika / "Wasatch.MI"));
  EXPECT_EQ(PrepareMosaikaImage(mosaika / "Wasatch.CVM", cache, kDefaultCvmCallerId, 1, cleaner, ui, {}).outcome,
            PrepareOutcome::Cached);
  ASSERT_TRUE(WriteMapRecord(mosaika / "Wasatch.CVM", info));  // rewritten: a new date
  EXPECT_EQ(PrepareMosaikaImage(mosaika / "Wasatch.CVM", cache, kDefaultCvmCallerId, 1, cleaner, ui, {}).outcome,
            PrepareOutcome::Unpacked);

  MapInfoRecord back;
  ASSERT_TRUE(ReadMapRecord(mosaika / "Wasatch.cv3", back, ui));  // any extension, the ".MI" beside it
  EXPECT_EQ(back.MapName, "Wasatch");
  // A scale of 2.4384 metres per pixel selects the 24K index, and 6.437376 selects the 63K index.
  EXPECT_EQ(MosaikaIndexOf(back), kMosaika24K);
  back.UTMScaleX = 6.437376L;
  EXPECT_EQ(MosaikaIndexOf(back), kMosaika63K);

  fs::remove(mosaika / "Wasatch.CVM");
  fs::remove(cache / "MK_Wasatch.bmp");
  r = PrepareMosaikaImage(mosaika / "Wasatch.CVM", cache, kDefaultCvmCallerId, 1, cleaner, ui, {});
  // Once both the source and the cached image are gone, the map is reported as not found with its
  // full path.
  EXPECT_EQ(r.outcome, PrepareOutcome::NotFound);
  EXPECT_EQ(ui.logged.back(), "Unable to find file: " + (mosaika / "Wasatch.CVM").string() + "...");
  EXPECT_FALSE(ReadMapRecord(mosaika / "Other.CVM", back, ui));
  // Reading a record for a map with no .MI fails, and the shown message starts with "Exception in
  // ReadMI ".
  EXPECT_EQ(ui.messages.back().text.rfind("Exception in ReadMI ", 0), 0u);
}

TEST_F(PrepareTest, SeamerVariantWritesNoCompanionsAndRefusesReentry) {
  SeamerMapCache seamer;
  fs::path image;
  const std::vector<MapInfoRecord> table{request.record};
  // The table has one entry, so index 3 is out of range. The call fails with a status line and a
  // message.
  EXPECT_FALSE(seamer.GetMapInCache(table, 3, true, request, ui, {}, image));
  EXPECT_EQ(ui.statuses.back(), "Needed location not found on available map set.");
  EXPECT_NE(ui.messages.back().text.find("(Map Index Out of Range)."), std::string::npos);

  // A nested call while the first one is still busy (the dialog lets events run) is refused.
  bool nestedResult = true;
  PrepareHooks hooks;
  hooks.extracting = [&](const fs::path&, bool starting) {
    if (starting) {
      fs::path other;
      // This runs inside the outer call's extraction, while the seamer is still busy, so the
      // nested call must return false.
      nestedResult = seamer.GetMapInCache(table, 0, false, request, ui, {}, other);
    }
  };
  ASSERT_TRUE(seamer.GetMapInCache(table, 0, false, request, ui, hooks, image));
  EXPECT_FALSE(nestedResult);
  EXPECT_TRUE(IsValidCacheImage(image));
  // The seamer writes the image only, with no .mi or .TXT companions, and it is no longer busy
  // afterwards.
  EXPECT_FALSE(fs::exists(cache / "K40111G8.mi"));
  EXPECT_FALSE(fs::exists(cache / "K40111G8.TXT"));
  EXPECT_FALSE(seamer.Busy());
}

}  // namespace
