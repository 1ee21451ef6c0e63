#include "maplib/placenamesearch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "tests/support/nonregular.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using maplib::PlaceNameRecord;
using maplib::PlaceNameSet;

struct Sink : common::DiagnosticSink {
  std::vector<common::Diagnostic> seen;
  void Report(const common::Diagnostic& d) override { seen.push_back(d); }
};

// Writes `names` as a place-name file (sorted by the writer) and returns its path.
fs::path WriteNames(const testsupport::TempDir& dir, const std::vector<std::string>& names,
                    const std::string& file = "UTNAMES.PNF") {
  std::vector<PlaceNameRecord> records;
  for (size_t i = 0; i < names.size(); ++i)
    records.push_back({names[i], "summit", "Utah", "400000N1110000W", std::to_string(i), "Map " + names[i], {}});
  std::string error;
  EXPECT_TRUE(maplib::WritePlaceNameFile(dir / file, records, error)) << error;
  return dir / file;
}

// Distinct names "A0000" ... in sorted order.
std::vector<std::string> Numbered(size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "A%05zu", i);
    names.push_back(text);
  }
  return names;
}

TEST(PlaceNameSet, ReadsRecordsByIndexAndKeepsTheLastOne) {
  testsupport::TempDir dir;
  const auto path = WriteNames(dir, {"Zion", "Alta", "Moab"});
  PlaceNameSet set;
  ASSERT_TRUE(set.Open(path));
  EXPECT_EQ(set.Count(), 3u);
  EXPECT_EQ(set.LastIndex(), 2u);
  EXPECT_EQ(set.Record(0).Name, "Alta");
  EXPECT_EQ(set.Record(2).Name, "Zion");
  EXPECT_EQ(set.Record(2).TopoMap, "Map Zion");
  // The kept record answers without the file: rewriting it underneath does not show.
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2 * maplib::kPlaceNameRecordSize + 1);
    f.write("X", 1);
  }
  EXPECT_EQ(set.Record(2).Name, "Zion");
  EXPECT_EQ(set.Record(1).Name, "Moab");
  EXPECT_EQ(set.Record(2).Name, "Xion");
  // Past the end and closed: empty records.
  EXPECT_EQ(set.Record(3), PlaceNameRecord{});
  set.Close();
  EXPECT_EQ(set.Record(0), PlaceNameRecord{});
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_EQ(set.LastIndex(), 0u);
  EXPECT_EQ(set.FindNearest("Moab"), 0u);
}

TEST(PlaceNameSet, DamagedAndMissingFilesLeaveItClosedOrCut) {
  testsupport::TempDir dir;
  PlaceNameSet set;
  Sink sink;
  EXPECT_FALSE(set.Open(dir / "NONAMES.PNF", &sink));
  EXPECT_FALSE(set.IsOpen());
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].code, common::DiagnosticCode::PlaceNamesUnreadable);

  // A partial record at the end is left out and told.
  const auto path = WriteNames(dir, {"Alta", "Moab"});
  std::ofstream(path, std::ios::app | std::ios::binary) << std::string(100, 'Q');
  sink.seen.clear();
  ASSERT_TRUE(set.Open(path, &sink));
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.Record(1).Name, "Moab");
  EXPECT_EQ(set.Record(2), PlaceNameRecord{});
  EXPECT_EQ(set.FindNearest("Zzz"), 1u);
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].code, common::DiagnosticCode::PlaceNamesPartialRecord);
  EXPECT_EQ(sink.seen[0].line, 3);

  // Less than one record: open, empty, every search at 0.
  std::ofstream(dir / "TINY.PNF", std::ios::binary) << std::string(50, 'x');
  ASSERT_TRUE(set.Open(dir / "TINY.PNF"));
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_EQ(set.FindNearest("A"), 0u);
  EXPECT_TRUE(maplib::FindPlaceNamesContaining(set, "X").empty());

  // A damaged length byte is read as the field's capacity, not beyond.
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.put(static_cast<char>(250));
  }
  ASSERT_TRUE(set.Open(path));
  EXPECT_EQ(set.Record(0).Name.size(), maplib::kPlaceNameCapacity);
  EXPECT_EQ(maplib::FindPlaceNamesContaining(set, "Moab"), (std::vector<size_t>{1}));
}

TEST(PlaceNameSet, RefusesWhatIsNoRegularFile) {
  for (const auto kind : testsupport::kNonRegularKinds) {
    SCOPED_TRACE(testsupport::NonRegularName(kind));
    testsupport::TempDir dir;
    testsupport::MakeNonRegular(kind, dir / "UTNAMES.PNF");
    PlaceNameSet set;
    Sink sink;
    EXPECT_FALSE(set.Open(dir / "UTNAMES.PNF", &sink));
    EXPECT_FALSE(set.IsOpen());
    EXPECT_EQ(sink.seen.size(), 1u);
    EXPECT_EQ(set.FindNearest("A"), 0u);
  }
}

// The search reaches every record by its own name, for sizes around the powers of two
// where a halving step that loses its remainder misses records (the first and the last
// among them).
TEST(PlaceNameFindNearest, ReachesEveryRecordOfTheFile) {
  for (size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 127, 128, 129, 1000, 1025}) {
    SCOPED_TRACE(n);
    testsupport::TempDir dir;
    const auto names = Numbered(n);
    PlaceNameSet set;
    ASSERT_TRUE(set.Open(WriteNames(dir, names)));
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(set.FindNearest(names[i]), i) << names[i];
  }
}

TEST(PlaceNameFindNearest, PrefixesStandAtTheirFirstMatchOrNextToWhereTheyWouldBe) {
  testsupport::TempDir dir;
  // Sorted: Ash, Ash Creek, Ash Flat, Bald Knob, O'Brien, OBrien Gap, St. Paul, St Paul, Zion
  PlaceNameSet set;
  ASSERT_TRUE(set.Open(WriteNames(
      dir, {"Zion", "Ash Flat", "Bald Knob", "Ash", "St. Paul", "St Paul", "Ash Creek", "O'Brien", "OBrien Gap"})));
  ASSERT_EQ(set.Record(0).Name, "Ash");
  ASSERT_EQ(set.Record(6).Name, "St. Paul");  // '.' sorts before 'P'
  struct Case {
    const char* text;
    size_t index;
  };
  const Case cases[] = {
      {"ash", 0},         // exact, any case
      {"ashc", 1},        // a prefix: its first record
      {"ash-f", 2},       // hyphens and blanks do not count
      {"As", 0},          // prefix of three: the first
      {"Ashz", 3},        // between two names: the next one
      {"B", 3},           //
      {"Bald Knobs", 4},  // past a name, before the next
      {"O'", 4},          // apostrophes count
      {"OB", 5},          //
      {"St.", 6},         // dots count: "ST." only begins "St. Paul"
      {"StP", 7},         //
      {"Zion", 8},        // the last record
      {"Zz", 8},          // past the end: the last record
      {"", 0},            // nothing typed
      {" - ", 0},         // nothing left after normalising
      {"0", 0},           // before everything: the first
  };
  for (const auto& c : cases) EXPECT_EQ(set.FindNearest(c.text), c.index) << '"' << c.text << '"';
  EXPECT_TRUE(maplib::PlaceNameStartsWith("Ash Creek", "ash-c"));
  EXPECT_FALSE(maplib::PlaceNameStartsWith("St Paul", "St."));
}

TEST(PlaceNameSubstring, MatchesNormalisedTextsAnywhereInFileOrder) {
  testsupport::TempDir dir;
  PlaceNameSet set;
  ASSERT_TRUE(set.Open(WriteNames(dir, {"Bear Creek", "Little Bear Lake", "Bearden", "Big Cottonwood", "Polar Bear",
                                        "St. Bernard", "be-ar Hollow"})));
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"bear", {"Bear Creek", "Bearden", "be-ar Hollow", "Little Bear Lake", "Polar Bear"}},
      {"R C", {"Bear Creek"}},  // blanks removed from both
      {"t. b", {"St. Bernard"}},
      {"Cottonwood", {"Big Cottonwood"}},
      {"xyz", {}},
      {"", {}},  // an empty pattern matches nothing
      {"--", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    for (size_t i : maplib::FindPlaceNamesContaining(set, c.pattern)) found.push_back(set.Record(i).Name);
    EXPECT_EQ(found, c.names) << c.pattern;
  }
}

TEST(PlaceNameSubstring, StepsReportProgressAndStop) {
  testsupport::TempDir dir;
  const auto names = Numbered(10000);
  PlaceNameSet set;
  ASSERT_TRUE(set.Open(WriteNames(dir, names)));

  // In steps: the same matches as at once, whatever the step.
  maplib::PlaceNameSubstringSearch search(set, "1");
  size_t steps = 0;
  while (search.Step(333)) ++steps;
  EXPECT_EQ(steps, 10000 / 333);
  EXPECT_EQ(search.Scanned(), 10000u);
  EXPECT_EQ(search.Matches(), maplib::FindPlaceNamesContaining(set, "1"));
  EXPECT_EQ(search.Matches().size(), 3439u);  // numbers below 10000 with a digit 1: 10^4 - 9^4
  EXPECT_FALSE(search.Step(1));

  std::vector<size_t> reports;
  std::atomic<bool> stop{false};
  bool stopped = true;
  FindPlaceNamesContaining(
      set, "A", [&](size_t scanned, size_t) { reports.push_back(scanned); }, &stop, &stopped);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(reports, (std::vector<size_t>{2345, 4690, 7035, 9380}));

  reports.clear();
  const auto found = FindPlaceNamesContaining(
      set, "A",
      [&](size_t scanned, size_t matches) {
        reports.push_back(scanned);
        EXPECT_EQ(matches, scanned);
        if (scanned >= 4690) stop = true;
      },
      &stop, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(found.size(), 4690u);
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace

namespace {

TEST(PlaceNameTexts, StatusLinesAndColumns) {
  EXPECT_EQ(maplib::SubstringSearchProgressText(2345, 2700000, 1234),
            "Searching 2,345 of 2,700,000 records, found 1,234 matches...");
  EXPECT_EQ(maplib::SubstringSearchProgressText(0, 0, 0), "Searching 0 of 0 records, found 0 matches...");
  EXPECT_EQ(maplib::SubstringSearchDoneText(7), "Found 7 matches.");
  const PlaceNameRecord r{"Alta", "ppl", "Salt Lake", "403518N1113812W", "8530", "Dromedary Peak", {}};
  const char* headings[] = {"Name", "Type", "County", "TopoMap", "Elevation", "Lat/Lon", "?"};
  const char* fields[] = {"Alta", "ppl", "Salt Lake", "Dromedary Peak", "8530", "403518N1113812W", "?"};
  for (int c = 0; c <= 6; ++c) {
    EXPECT_EQ(maplib::PlaceColumnHeading(c), headings[c]);
    EXPECT_EQ(maplib::PlaceColumnText(r, c), fields[c]);
  }
  EXPECT_EQ(maplib::PlaceColumnHeading(-1), "?");
}

}  // namespace
