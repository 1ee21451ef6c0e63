// The map library's readers of outside files (INI, map information, place names) tell
// the problems they pass over to a sink, with the file, the line (a record's number in
// the binary files), the severity and the kind; their results stay what they were.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "common/diagnostics.h"
#include "maplib/inifile.h"
#include "maplib/mapinfo.h"
#include "maplib/placenames.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using common::DiagnosticCode;
using common::Severity;

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

struct Expected {
  int line;
  Severity severity;
  DiagnosticCode code;
};

// Expected diagnostics are listed in the order the sink must receive them; `missing` leaves the
// path unwritten so the reader meets an absent file.
struct ReaderCase {
  const char* what;
  std::string content;  // the file's bytes; null file when `missing`
  bool missing;
  // Reads the file into the sink; returns what the reader returned.
  std::function<bool(const fs::path&, common::DiagnosticSink&)> read;
  bool result;
  std::vector<Expected> expected;
};

// Constructing the IniFile reads the file. Loaded is false for a missing file, and the cases
// expect no diagnostic then, unlike the two binary readers.
bool ReadIni(const fs::path& p, common::DiagnosticSink& sink) {
  maplib::IniFile ini(p, &sink);
  return ini.Loaded();
}
// The records are thrown away; only the reader's result and what reached the sink are checked.
bool ReadMapInfo(const fs::path& p, common::DiagnosticSink& sink) {
  std::vector<maplib::MapInfoRecord> records;
  return maplib::ReadMapInfoFile(p, records, &sink);
}
bool ReadPlaceNames(const fs::path& p, common::DiagnosticSink& sink) {
  std::vector<maplib::PlaceNameRecord> records;
  return maplib::ReadPlaceNameFile(p, records, &sink);
}

TEST(MapLibDiagnostics, EachReaderProblemArrivesWithItsPlaceAndKind) {
  // Only the length of these zero-filled records matters: whole multiples read without complaint,
  // and extra bytes make a partial record.
  const std::string oneMapRecord(maplib::kMapInfoRecordSize, '\0');
  const std::string onePlace(maplib::kPlaceNameRecordSize, '\0');
  const ReaderCase cases[] = {
      {"a clean INI file", "; note\r\n[A]\r\nx=1\r\n\r\n", false, ReadIni, true, {}},
      {"stray INI lines",
       "[A]\r\nx=1\r\nnonsense\r\n\r\n[B\r\n",
       false,
       ReadIni,
       true,
       {{3, Severity::Warning, DiagnosticCode::IniStrayLine}, {5, Severity::Warning, DiagnosticCode::IniStrayLine}}},
      {"a missing INI file is no problem", "", true, ReadIni, false, {}},
      {"whole map records", oneMapRecord + oneMapRecord, false, ReadMapInfo, true, {}},
      {"a map record cut short",
       oneMapRecord + oneMapRecord + "abc",
       false,
       ReadMapInfo,
       true,
       {{3, Severity::Error, DiagnosticCode::MapInfoPartialRecord}}},
      {"missing map information",
       "",
       true,
       ReadMapInfo,
       false,
       {{0, Severity::Error, DiagnosticCode::MapInfoUnreadable}}},
      {"whole place records", onePlace, false, ReadPlaceNames, true, {}},
      {"a place record cut short",
       onePlace + "xy",
       false,
       ReadPlaceNames,
       true,
       {{2, Severity::Error, DiagnosticCode::PlaceNamesPartialRecord}}},
      {"missing place names",
       "",
       true,
       ReadPlaceNames,
       false,
       {{0, Severity::Error, DiagnosticCode::PlaceNamesUnreadable}}},
  };
  // Each case gets its own directory and sink, so nothing reported earlier is counted again.
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const fs::path file = dir / "input";
    if (!c.missing) WriteBytes(file, c.content);
    common::CollectingDiagnosticSink sink;
    EXPECT_EQ(c.read(file, sink), c.result);
    // Asserted rather than expected, so the loop below never indexes past what was reported.
    ASSERT_EQ(sink.reported.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const common::Diagnostic& d = sink.reported[i];
      EXPECT_EQ(d.file, file.string());
      EXPECT_EQ(d.line, c.expected[i].line);
      EXPECT_EQ(d.severity, c.expected[i].severity);
      EXPECT_EQ(d.code, c.expected[i].code) << common::CodeName(d.code);
      // Every diagnostic must carry a message, whatever its kind.
      EXPECT_FALSE(d.text.empty());
    }
  }
}

// Telling the sink changes nothing of what was read.
TEST(MapLibDiagnostics, AStrayLineStaysInTheFileAndKeysAroundItRead) {
  testsupport::TempDir dir;
  WriteBytes(dir / "x.ini", "[A]\r\nx=1\r\nnonsense\r\ny=2\r\n");
  common::CollectingDiagnosticSink sink;
  maplib::IniFile ini(dir / "x.ini", &sink);
  EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
  EXPECT_EQ(ini.ReadInteger("A", "y", 0), 2);
  // Text returns the file as read; the stray line is neither removed nor altered.
  EXPECT_EQ(ini.Text(), "[A]\r\nx=1\r\nnonsense\r\ny=2\r\n");
  ASSERT_EQ(sink.reported.size(), 1u);
  // The message quotes the ignored line after a fixed prefix.
  EXPECT_EQ(sink.reported[0].text, "Line ignored: nonsense");
}

}  // namespace
