/*
 * Tests LandSurvey, which opens a township data file (.plx), builds or reuses an index (.pln) and
 * a meridian list (.ml) beside it, and answers lookups of a position with texts and of a
 * township's section with a position. The Fixture writes four records with WriteLandSurveyFile,
 * three townships on a regular grid and one empty record, then backdates the data file so files
 * made by Open are newer. Tests damage files, cut the data, or swap the rename call through
 * SetSafeWriteCallsForTesting, then check Open's result, Status(), and the diagnostics a
 * CollectingDiagnosticSink gathers, filtered by code with Texts(). CellCentre gives positions
 * inside known cells for the lookups.
 */
#include "maplib/landsurveyfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "common/daydate.h"
#include "maplib/safewrite.h"
#include "tests/support/nonregular.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using common::DiagnosticCode;
using geodesy::PlsTownship;
using geodesy::PlsTownshipId;
using maplib::LandSurvey;

// Degrees per grid cell; a township spans 24 cells each way.
constexpr long double kStepLat = 0.0036L, kStepLon = 0.0048L;  // about a quarter mile
constexpr long double kSouth = 40.5L, kWest = -112.0L;

// A township on a regular latitude/longitude grid, its south-west corner `dx`, `dy`
// townships from (kSouth, kWest).
PlsTownship GridTownship(PlsTownshipId id, int dx, int dy, double version) {
  // Point (e, f) sits e steps east and f steps north of the south-west corner. The box spans 24
  // steps each way from that corner, and its first field carries `version`.
  PlsTownship t;
  t.inUse = true;
  t.id = id;
  const long double s = kSouth + dy * 24 * kStepLat, w = kWest + dx * 24 * kStepLon;
  for (int e = 0; e < geodesy::kPlsGridSize; ++e)
    for (int f = 0; f < geodesy::kPlsGridSize; ++f) t.At(e, f) = {1, s + f * kStepLat, w + e * kStepLon, 1};
  t.box = {version, true, s + 24 * kStepLat, s, w + 24 * kStepLon, w};
  return t;
}

const PlsTownshipId kA{1, false, -1, false, 26}, kB{1, false, 1, false, 99}, kC{2, false, -1, false, 0};

// Records: A, an empty one, B (a meridian without a name) east of A, C (meridian 0)
// north of A.
std::vector<PlsTownship> Townships() {
  // Each record's number is its position, 0 to 3, the empty record included.
  std::vector<PlsTownship> v = {GridTownship(kA, 0, 0, common::DayNumberOf(2019, 3, 1)), PlsTownship{},
                                GridTownship(kB, 1, 0, common::DayNumberOf(2020, 6, 1)),
                                GridTownship(kC, 0, 1, common::DayNumberOf(2018, 1, 1))};
  for (size_t n = 0; n < v.size(); ++n) v[n].recordNumber = static_cast<int32_t>(n);
  return v;
}

// The centre of cell (e, f) of the township at (dx, dy).
geodesy::LatLon CellCentre(int dx, int dy, int e, int f) {
  // The 0.5 puts the point mid-cell: CellCentre(1, 0, 0, 0) is latitude 40.5 + 0.5 * 0.0036 =
  // 40.5018 and longitude -112 + 24.5 * 0.0048 = -111.8824.
  return geodesy::MakeLatLon(kSouth + (dy * 24 + f + 0.5L) * kStepLat, kWest + (dx * 24 + e + 0.5L) * kStepLon);
}

// Keeps report order, so whole sequences of messages can be compared.
std::vector<std::string> Texts(const common::CollectingDiagnosticSink& sink, DiagnosticCode code) {
  std::vector<std::string> v;
  for (const auto& d : sink.reported)
    if (d.code == code) v.push_back(d.text);
  return v;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates, so shorter bytes replace the file entirely.
void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

struct Fixture {
  testsupport::TempDir dir;
  fs::path plx = dir / "UT.plx", pln = dir / "UT.pln", ml = dir / "UT.ml";
  // Only the data file exists until the first Open writes the index and the list.
  Fixture() {
    std::string error;
    EXPECT_TRUE(maplib::WriteLandSurveyFile(plx, Townships(), error)) << error;
    // The data file a minute in the past, so that files written now are newer.
    fs::last_write_time(plx, fs::file_time_type::clock::now() - std::chrono::minutes(1));
  }
};

// Open swaps the given extension for .plx, finds no such file, and reports the same text once as
// status and once as a diagnostic. Every query then answers empty or false.
TEST(LandSurveyFile, BeforeOpenAndWithoutTheDataFile) {
  testsupport::TempDir dir;
  common::CollectingDiagnosticSink sink;
  LandSurvey pls(&sink);
  EXPECT_EQ(pls.Status(), "PLS system is un-initialized - 0");
  EXPECT_FALSE(pls.Open(dir / "UT.MI"));  // the extension is made .plx
  const std::string expected = "PLS data file " + (dir / "UT.plx").string() + " is unavailable.";
  EXPECT_EQ(pls.Status(), expected);
  EXPECT_EQ(Texts(sink, DiagnosticCode::LandSurveyUnavailable), std::vector<std::string>{expected});
  EXPECT_FALSE(pls.Active());
  EXPECT_EQ(pls.MeridianList(), "");
  EXPECT_EQ(pls.Lookup(kWest, kSouth), geodesy::PlsTexts{});
  EXPECT_EQ(pls.Text(geodesy::MakeLatLon(kSouth, kWest), 0), "");
  EXPECT_FALSE(pls.SectionPosition(kA, 1));
}

// The first Open reports both missing files, the generation, and three entries: one per non-empty
// record of four.
TEST(LandSurveyFile, FirstOpenBuildsTheIndexAndLaterOpensUseItDespiteTheEmptyRecord) {
  Fixture x;
  common::CollectingDiagnosticSink sink;
  LandSurvey pls(&sink);
  ASSERT_TRUE(pls.Open(x.plx));
  const std::vector<std::string> rebuild = {
      " NDX file " + x.pln.string() + " not found, NDX rebuild forced.",
      " Meridian file " + x.ml.string() + " not found, NDX rebuild forced.",
      "Generating (new) index file " + x.pln.string(),
      "Index file " + x.pln.string() + " written with 3 records.",
  };
  EXPECT_EQ(Texts(sink, DiagnosticCode::LandSurveyIndexRebuilt), rebuild);
  const auto loaded = Texts(sink, DiagnosticCode::LandSurveyLoaded);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].rfind("3 townships, loaded in ", 0), 0u) << loaded[0];
  // The version in the messages is the latest among the records, B's.
  const std::string tail = " seconds from " + x.plx.string() + "; Ver 6/1/2020";
  EXPECT_EQ(loaded[0].substr(loaded[0].size() - tail.size()), tail) << loaded[0];
  EXPECT_EQ(pls.Status(), "PLS system is initialized with 3 townships, using " + x.plx.string() + "; Ver 6/1/2020");

  // One entry per non-empty record, the list of meridians in order of first occurrence,
  // both dated like the data file.
  EXPECT_EQ(fs::file_size(x.pln), 3 * geodesy::kPlsIndexEntrySize);
  // One entry per distinct meridian in order of first occurrence, A's with its name and B's by
  // number only; C's meridian 0 does not appear.
  EXPECT_EQ(Bytes(x.ml), "Salt Lake; PM26\t99; PM99\t\r\n");
  EXPECT_EQ(pls.MeridianList(), "Salt Lake; PM26\t99; PM99\t");
  // The index carries the data file's time, so it does not count as older on the next Open.
  EXPECT_EQ(fs::last_write_time(x.pln), fs::last_write_time(x.plx));
  ASSERT_EQ(pls.Index().size(), 3u);
  // The second entry names record 2, so the empty record 1 is skipped and the numbers keep file
  // order.
  EXPECT_EQ(pls.Index()[1].recordNumber, 2u);
  EXPECT_EQ(pls.Index()[1].id, kB);

  // Again: the index is used as it is, although the data file's size would call for four
  // entries.
  const std::string index = Bytes(x.pln);
  common::CollectingDiagnosticSink again;
  LandSurvey reopened(&again);
  ASSERT_TRUE(reopened.Open(x.plx));
  EXPECT_EQ(Texts(again, DiagnosticCode::LandSurveyIndexRebuilt), std::vector<std::string>{});
  EXPECT_EQ(Texts(again, DiagnosticCode::LandSurveyLoaded)[0], "Using index file " + x.pln.string());
  EXPECT_EQ(reopened.MeridianList(), pls.MeridianList());
  EXPECT_EQ(reopened.Status(), pls.Status());
  EXPECT_EQ(Bytes(x.pln), index);
}

// Each case opens once to get sound files, damages them, and reopens. The reopen must log its own
// reason and the generation message, rebuild the index and the list byte for byte as before, and
// find B through its entry.
TEST(LandSurveyFile, EachReasonForARebuildIsLoggedAndTheIndexIsMadeWholeAgain) {
  // Sets the file's time five seconds before the other's.
  const auto older = [](const fs::path& p, const fs::path& than) {
    fs::last_write_time(p, fs::last_write_time(than) - std::chrono::seconds(5));
  };
  const struct {
    const char* what;
    std::function<void(Fixture&)> damage;
    std::function<std::string(Fixture&)> reason;
  } cases[] = {
      {"index missing", [](Fixture& x) { fs::remove(x.pln); },
       [](Fixture& x) { return " NDX file " + x.pln.string() + " not found, NDX rebuild forced."; }},
      {"list missing", [](Fixture& x) { fs::remove(x.ml); },
       [](Fixture& x) { return " Meridian file " + x.ml.string() + " not found, NDX rebuild forced."; }},
      {"index older", [&](Fixture& x) { older(x.pln, x.plx); },
       [](Fixture&) { return std::string(" NDX file older than PLS file, NDX rebuild forced."); }},
      {"list older", [&](Fixture& x) { older(x.ml, x.plx); },
       [](Fixture&) { return std::string(" Meridian list file older than PLS file, NDX rebuild forced."); }},
      {"index cut", [](Fixture& x) { Put(x.pln, Bytes(x.pln).substr(0, 200)); },
       [](Fixture&) { return std::string(" NDX file size incorrect, NDX rebuild forced."); }},
      {"more entries than records",
       [](Fixture& x) {
         // Twice the entries the records call for.
         const std::string b = Bytes(x.pln);
         Put(x.pln, b + b);
       },
       [](Fixture&) { return std::string(" NDX file size incorrect, NDX rebuild forced."); }},
      {"an entry short", [](Fixture& x) { Put(x.pln, Bytes(x.pln).substr(76)); },
       [](Fixture&) { return std::string(" NDX file size incorrect, NDX rebuild forced."); }},
      {"empty", [](Fixture& x) { Put(x.pln, ""); },
       [](Fixture&) { return std::string(" NDX file size incorrect, NDX rebuild forced."); }},
      {"an entry naming the empty record",
       [](Fixture& x) {
         // Entries are 76 bytes, so byte 76 starts entry 2; its first byte set to 1 points it at
         // the empty record.
         std::string b = Bytes(x.pln);
         b[76] = 1;  // entry 2 names record 1
         Put(x.pln, b);
       },
       [](Fixture&) { return std::string(" NDX file damaged, NDX rebuild forced."); }},
      {"record number beyond the data file",
       [](Fixture& x) {
         // Byte 77 becomes 0x10; with the first byte still 2 this reads 0x10 * 256 + 2 = 4098.
         std::string b = Bytes(x.pln);
         b[76 + 1] = 0x10;  // entry 2 names record 4098
         Put(x.pln, b);
       },
       [](Fixture&) { return std::string(" NDX file damaged, NDX rebuild forced."); }},
      {"record numbers out of order",
       [](Fixture& x) {
         const std::string b = Bytes(x.pln);
         // Swaps the first two entries, so record numbers run 2, 0, 3.
         Put(x.pln, b.substr(76, 76) + b.substr(0, 76) + b.substr(152));
       },
       [](Fixture&) { return std::string(" NDX file damaged, NDX rebuild forced."); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture x;
    {
      LandSurvey first;
      ASSERT_TRUE(first.Open(x.plx));
    }
    const std::string index = Bytes(x.pln), list = Bytes(x.ml);
    c.damage(x);
    common::CollectingDiagnosticSink sink;
    LandSurvey pls(&sink);
    ASSERT_TRUE(pls.Open(x.plx));
    const auto logged = Texts(sink, DiagnosticCode::LandSurveyIndexRebuilt);
    EXPECT_TRUE(Has(logged, c.reason(x))) << (logged.empty() ? "nothing logged" : logged[0]);
    EXPECT_TRUE(Has(logged, "Generating (new) index file " + x.pln.string()));
    EXPECT_EQ(Bytes(x.pln), index);
    EXPECT_EQ(Bytes(x.ml), list);
    EXPECT_EQ(pls.Index().size(), 3u);
    // A point inside B must still give texts naming B's meridian after the rebuild.
    EXPECT_EQ(pls.Lookup(CellCentre(1, 0, 5, 5).X, CellCentre(1, 0, 5, 5).Y)[6].substr(0, 4), "PM99");
  }
}

// Stands in for rename, failing as on a read-only file system.
int FailRename(const char*, const char*) {
  errno = EROFS;
  return -1;
}

TEST(LandSurveyFile, AnIndexThatCannotBeWrittenServesFromMemory) {
  Fixture x;
  common::CollectingDiagnosticSink sink;
  LandSurvey pls(&sink);
  // Swapped in only around Open and restored before any check, so a failing check cannot leave
  // other tests with the failing rename.
  maplib::SetSafeWriteCallsForTesting(nullptr, FailRename);
  const bool opened = pls.Open(x.plx);
  maplib::SetSafeWriteCallsForTesting(nullptr, nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(Texts(sink, DiagnosticCode::LandSurveyIndexUnwritable).size(), 1u);
  // No index file appears, yet the index held in memory serves lookups and the meridian list.
  EXPECT_FALSE(fs::exists(x.pln));
  EXPECT_EQ(pls.Index().size(), 3u);
  EXPECT_EQ(pls.MeridianList(), "Salt Lake; PM26\t99; PM99\t");
  const auto p = CellCentre(0, 0, 22, 18);  // section 12, q = 10
  EXPECT_EQ(pls.Lookup(p.X, p.Y)[0], "SW\xBC NE\xBC Sec 12 T 1N R 1W PM Salt Lake");
}

// Two rounds so each township is read again after others were read in between; texts must not
// change.
TEST(LandSurveyFile, LookupTextsAndSectionPositions) {
  Fixture x;
  LandSurvey pls;
  ASSERT_TRUE(pls.Open(x.plx));
  // Moving between townships reads each one's record (the last one is kept).
  for (int round = 0; round < 2; ++round) {
    const auto a = CellCentre(0, 0, 22, 18), b = CellCentre(1, 0, 0, 0), c = CellCentre(0, 1, 3, 23);
    EXPECT_EQ(pls.Lookup(a.X, a.Y)[0], "SW\xBC NE\xBC Sec 12 T 1N R 1W PM Salt Lake");
    EXPECT_EQ(pls.Lookup(b.X, b.Y)[0], "SW\xBC SW\xBC Sec 31 T 1N R 1E PM 99");
    EXPECT_EQ(pls.Lookup(c.X, c.Y)[0], "NE\xBC NE\xBC Sec  6 T 2N R 1W PM 0");
  }
  const auto a = CellCentre(0, 0, 22, 18);
  const geodesy::PlsTexts texts = pls.Lookup(a.X, a.Y);
  // Text for each form equals the matching entry of Lookup; forms 7 and -1 fall outside and give
  // the configuration message.
  for (int form = 0; form < geodesy::kPlsFormCount; ++form) EXPECT_EQ(pls.Text(a, form), texts[form]) << form;
  EXPECT_EQ(pls.Text(a, 7), "Please check PLS configuration.");
  EXPECT_EQ(pls.Text(a, -1), "Please check PLS configuration.");
  // One degree south of every township: no texts.
  const auto outside = geodesy::MakeLatLon(kSouth - 1, kWest);
  EXPECT_EQ(pls.Text(outside, 1), "");
  EXPECT_EQ(pls.Lookup(outside.X, outside.Y), geodesy::PlsTexts{});

  // The position for section 12 of B must look up as section 12 of B; substr(8) skips the leading
  // quarter part.
  const auto p = pls.SectionPosition(kB, 12);
  ASSERT_TRUE(p);
  EXPECT_EQ(pls.Lookup(p->X, p->Y)[0].substr(8), "Sec 12 T 1N R 1E PM 99");
  // This id differs from kB only in its second field and names no township.
  EXPECT_FALSE(pls.SectionPosition({1, true, 1, false, 99}, 12));  // no such township
  EXPECT_FALSE(pls.SectionPosition(kB, 37));

  // Close returns the object to its state before Open.
  pls.Close();
  EXPECT_FALSE(pls.Active());
  EXPECT_EQ(pls.MeridianList(), "");
  EXPECT_FALSE(pls.SectionPosition(kB, 12));
  EXPECT_EQ(pls.Lookup(a.X, a.Y), geodesy::PlsTexts{});
}

TEST(LandSurveyFile, DamagedDataFilesGiveAClearStatus) {
  // The fixture's temporary folder is removed when the lambda ends; only the bytes are kept.
  const std::string whole = [] {
    Fixture x;
    return Bytes(x.plx);
  }();
  // No whole record: refused.
  for (const std::string& bytes : {std::string(), std::string(100, 'x'), whole.substr(0, 20183)}) {
    testsupport::TempDir dir;
    Put(dir / "UT.plx", bytes);
    common::CollectingDiagnosticSink sink;
    LandSurvey pls(&sink);
    EXPECT_FALSE(pls.Open(dir / "UT.plx")) << bytes.size();
    EXPECT_EQ(pls.Status(), "PLS data file " + (dir / "UT.plx").string() + " holds no township record.");
    EXPECT_FALSE(pls.Active());
  }
  // Not a regular file: unavailable, without waiting for a writer or reading endlessly.
  for (const auto kind : testsupport::kNonRegularKinds) {
    SCOPED_TRACE(testsupport::NonRegularName(kind));
    testsupport::TempDir dir;
    testsupport::MakeNonRegular(kind, dir / "UT.plx");
    LandSurvey pls;
    EXPECT_FALSE(pls.Open(dir / "UT.plx"));
    EXPECT_EQ(pls.Status(), "PLS data file " + (dir / "UT.plx").string() + " is unavailable.");
  }
  // A partial record at the end: logged and left out.
  {
    testsupport::TempDir dir;
    // One whole record plus 50 bytes: the record is indexed and the tail reported once as damage.
    Put(dir / "UT.plx", whole.substr(0, geodesy::kPlsRecordSize + 50));
    common::CollectingDiagnosticSink sink;
    LandSurvey pls(&sink);
    ASSERT_TRUE(pls.Open(dir / "UT.plx"));
    EXPECT_EQ(Texts(sink, DiagnosticCode::LandSurveyDataDamaged).size(), 1u);
    EXPECT_EQ(pls.Index().size(), 1u);
  }
  // Records of random bytes: opened; lookups everywhere give texts or nothing.
  {
    testsupport::TempDir dir;
    std::mt19937 rng(7);
    // Three record sizes of random bytes. Only the index's record numbers are checked; the lookups
    // and section positions below must just return.
    std::string bytes(geodesy::kPlsRecordSize * 3, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    Put(dir / "UT.plx", bytes);
    LandSurvey pls;
    ASSERT_TRUE(pls.Open(dir / "UT.plx"));
    for (const auto& e : pls.Index()) EXPECT_LT(e.recordNumber, 3u);
    for (int i = 0; i < 50; ++i) pls.Lookup(kWest + i * 0.01L, kSouth + i * 0.01L);
    for (const auto& e : pls.Index()) pls.SectionPosition(e.id, 1 + e.recordNumber);
  }
  // A data file that shrinks after it was opened: the lookup fails cleanly.
  {
    Fixture x;
    LandSurvey pls;
    ASSERT_TRUE(pls.Open(x.plx));
    fs::resize_file(x.plx, 100);
    const auto b = CellCentre(1, 0, 0, 0);
    EXPECT_EQ(pls.Text(b, 0), "Error computing PLS...");
    EXPECT_EQ(pls.Lookup(b.X, b.Y), geodesy::PlsTexts{});
  }
}

}  // namespace
