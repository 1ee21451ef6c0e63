// cartavo-tool names on a small place-name file made here.
#include <gtest/gtest.h>

#include "maplib/placenames.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::Lines;
using testsupport::RunProgram;

// Writes the five records below into UTNAMES.PNF in the test's folder and returns that path; a
// failed write marks the test failed but still returns the path, so the cases then fail on their
// output.
std::string MakeFile(const testsupport::TempDir& dir) {
  // Bearden's position cannot be parsed and is printed as "?"; the café name is stored as one
  // Windows-1252 byte and must match a UTF-8 query and print back as UTF-8.
  const std::vector<maplib::PlaceNameRecord> records = {
      {"Bear Creek", "stream", "Utah", "400000N1110000W", "", "Alpine", {}},
      {"Bear Lake", "lake", "Rich", "415800N1112000W", "5924", "Garden City", {}},
      {"Bearden", "ppl", "Utah", "not a position", "", "Alpine", {}},
      {"Polar Bear", "summit", "Uinta", "403000N1103000W", "11000", "Hayden", {}},
      {"Caf\xE9 Spring", "spring", "Iron", "373000N1130000W", "", "Cedar", {}},  // Windows-1252 e acute
  };
  std::string error;
  EXPECT_TRUE(maplib::WritePlaceNameFile(dir / "UTNAMES.PNF", records, error)) << error;
  return (dir / "UTNAMES.PNF").string();
}

TEST(NamesTool, PrefixAndSubstringSearches) {
  testsupport::TempDir dir;
  const std::string pnf = MakeFile(dir);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> lines;
  };
  // A query that finds nothing exits 1 with no output. Positions come out in decimal degrees, west
  // negative: 415800N1112000W gives 41 + 58/60 = 41.966666667 and -(111 + 20/60) = -111.333333333.
  // Prefix matching ignores case, and "BEAR-L" still finds Bear Lake.
  const Case cases[] = {
      {{"bear"},
       0,
       {"Bear Creek\tstream\tUtah\t40.000000000 -111.000000000", "Bearden\tppl\tUtah\t?",
        "Bear Lake\tlake\tRich\t41.966666667 -111.333333333"}},  // BEARD before BEARL
      {{"BEAR-L"}, 0, {"Bear Lake\tlake\tRich\t41.966666667 -111.333333333"}},
      {{"caf\xC3\xA9"}, 0, {"Caf\xC3\xA9 Spring\tspring\tIron\t37.500000000 -113.000000000"}},  // UTF-8 both ways
      {{"Bears"}, 1, {}},
      {{"Zz"}, 1, {}},
      {{" "}, 1, {}},
      {{"--substring", "r b"}, 0, {"Polar Bear\tsummit\tUinta\t40.500000000 -110.500000000"}},
      {{"--substring", "ear"},
       0,
       {"Bear Creek\tstream\tUtah\t40.000000000 -111.000000000", "Bearden\tppl\tUtah\t?",
        "Bear Lake\tlake\tRich\t41.966666667 -111.333333333",
        "Polar Bear\tsummit\tUinta\t40.500000000 -110.500000000"}},
      {{"--substring", ""}, 1, {}},
  };
  // Each case adds its own arguments after the fixed program, subcommand and file arguments.
  for (const auto& c : cases) {
    std::vector<std::string> argv = {CARTAVO_TOOL_PATH, "names", "--pnf", pnf};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = RunProgram(argv);
    // The case's last argument is attached to any failure, so the failing case can be told apart.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(Lines(r.out), c.lines);
  }
}

// Exit 1 is for a file that cannot be read, whether it is missing or is a folder; exit 2 is for a
// command line without a query or without --pnf.
TEST(NamesTool, BadFilesAndCommandLines) {
  testsupport::TempDir dir;
  const auto missing = RunProgram({CARTAVO_TOOL_PATH, "names", "--pnf", (dir / "NO.PNF").string(), "x"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cartavo-tool names: "), std::string::npos);
  const auto folder = RunProgram({CARTAVO_TOOL_PATH, "names", "--pnf", dir.path().string(), "x"});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "names", "x"}).exitCode, 2);
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "names", "--pnf", "f"}).exitCode, 2);

  // A partial record at the end: told on standard error, the whole records still found.
  const std::string pnf = MakeFile(dir);
  {
    // Seven bytes appended after the whole records leave a partial record at the end of the file.
    std::FILE* f = std::fopen(pnf.c_str(), "ab");
    std::fputs("partial", f);
    std::fclose(f);
  }
  const auto cut = RunProgram({CARTAVO_TOOL_PATH, "names", "--pnf", pnf, "polar"});
  EXPECT_EQ(cut.exitCode, 0);
  EXPECT_EQ(Lines(cut.out).size(), 1u);
  EXPECT_NE(cut.err.find("end inside a record"), std::string::npos) << cut.err;
}

}  // namespace
