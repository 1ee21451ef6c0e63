// cartavo-tool's annotation commands as a user runs them on hand-written files: the
// check names every warning with its file and line, and the rewrite turns a file into
// the viewer's own form, which then rewrites to itself.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::TempDir;

// Annotation files have CR LF line ends; fixtures are written with "\n" for reading.
void WriteHwp(const fs::path& p, const std::string& lines) {
  std::string crlf;
  for (char c : lines) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::ofstream(p, std::ios::binary) << crlf;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything after the first line, which holds the time of the write.
std::string AfterHeader(const std::string& text) {
  const size_t eol = text.find("\r\n");
  return eol == std::string::npos ? std::string() : text.substr(eol + 2);
}

testsupport::RunResult Check(const std::vector<fs::path>& files) {
  std::vector<std::string> argv{CARTAVO_TOOL_PATH, "anno-check"};
  for (const auto& f : files) argv.push_back(f.string());
  return RunProgram(argv);
}

// --- anno-check --------------------------------------------------------------------

TEST(AnnoCheck, CleanFileHasNoWarnings) {
  TempDir dir;
  const fs::path f = dir / "clean.hwp";
  // Styles, a comment tag, a push and pop, a continued line, a relative step and a
  // line without text: nothing here deserves a warning.
  WriteHwp(f,
           "; Filename: 'clean', written by hand\n"
           "\n"
           "<Font Bold Red 14 \"Arial\"> <Pos NE 6> <; first day>\n"
           "N 40.500000 W 111.500000; Trailhead; parking; fee area\n"
           "<+> <Line ON Dash 3 Green> <Symbol Circle X=100 ft Y=50 _Yellow>\n"
           "N 40 36 0 W 111 36 0; Spring; \\\n"
           "     water in season\n"
           "@ X=100 Y=50; Step\n"
           "<-> <@ SetDef>\n"
           "40.7 -111.7\n");
  const auto r = Check({f});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, f.string() + ": 4 waypoints, 0 warnings\n");
}

TEST(AnnoCheck, EveryWarningNamesItsFileAndLine) {
  TempDir dir;
  const fs::path f = dir / "trip.hwp";
  const std::string part = (dir / "part.hwp").string();
  WriteHwp(dir / "part.hwp",
           "N 40.9 W 111.9; From the part\n"
           "<Glitter>\n");
  WriteHwp(f,
           "N 40.5 W 111.5; One\n"
           "<Wrong tag> N 40.6 W 111.6; Two\n"
           "\n"
           "<Font Color=ZZ Wobbly> N 40.61 W 111.61; Three\n"
           "<I nothere.hwp>\n"
           "N 40.62 W 111.62; Four; \\\n"
           "  continued\n"
           "<Line Color=12G4>\n"
           "<I part.hwp>\n"
           "N 400 W 111.6; Five\n"
           "<X \"a.dxf\" W=2147483648> <Line 3000> <Symbol Circle W=-1> N 40.63 W 111.63; Six\n");
  const auto r = Check({f});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  // Each expected warning: where it is said, and a piece of what it says.
  const std::vector<std::pair<std::string, std::string>> expected{
      {f.string() + ":2: ", "Unknown Metatag '<Wrong>'"},
      {f.string() + ":4: ", "Bad color argument 'ZZ'"},
      {f.string() + ":4: ", "Unknown argument 'Wobbly' to <Font ...> Metatag"},
      {f.string() + ":5: ", "Can not open Map Annotation File: \"nothere.hwp\""},
      {f.string() + ":8: ", "Bad color argument '12G4'"},
      {part + ":2: ", "Unknown Metatag '<Glitter>'"},
      {f.string() + ":10: ", "Waypoint not placed, latitude 400.000000 is beyond 90 degrees"},
      {f.string() + ":11: ", "Pen width 'W=2147483648' to <X ...> Metatag is not 0 to 100 points; ignored"},
      {f.string() + ":11: ", "Pen width '3000' to <Line ...> Metatag is not 0 to 100 points; ignored"},
      {f.string() + ":11: ", "Pen width 'W=-1' to <Symbol ...> Metatag is not 0 to 100 points; ignored"},
  };
  ASSERT_EQ(out.size(), expected.size() + 1) << r.out;
  // The included waypoint counts: it is in the set, though never written back.
  EXPECT_EQ(out[0], f.string() + ": 6 waypoints, 10 warnings");
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].second);
    EXPECT_EQ(out[i + 1].substr(0, expected[i].first.size()), expected[i].first) << out[i + 1];
    EXPECT_NE(out[i + 1].find(expected[i].second), std::string::npos) << out[i + 1];
  }
}

TEST(AnnoCheck, IncludeLoopIsReportedAtTheReentrantOpen) {
  TempDir dir;
  const fs::path a = dir / "a.hwp", b = dir / "b.hwp";
  WriteHwp(a,
           "N 40.5 W 111.5; A1\n"
           "<I b.hwp>\n"
           "N 40.6 W 111.6; A2\n");
  WriteHwp(b,
           "N 40.7 W 111.7; B1\n"
           "<I a.hwp>\n"
           "N 40.8 W 111.8; B2\n");
  const auto r = Check({a});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  // a.hwp is read once: its two waypoints and both of b.hwp's.
  EXPECT_EQ(out[0], a.string() + ": 4 waypoints, 1 warnings");
  const std::string where = b.string() + ":2: Reentrant open on ";
  EXPECT_EQ(out[1].substr(0, where.size()), where) << out[1];
  // The chain holds both files, canonical, in the order they were opened.
  const size_t chain = out[1].find("chain \"");
  ASSERT_NE(chain, std::string::npos) << out[1];
  EXPECT_EQ(out[1].substr(chain), "chain \";" + fs::canonical(a).string() + ";" + fs::canonical(b).string() + "\"");
}

TEST(AnnoCheck, AnIncludeChainBeyondTheLimitIsAWarningAtTheSkippedInclude) {
  TempDir dir;
  for (int i = 0; i < 100; ++i)
    WriteHwp(dir / ("c" + std::to_string(i) + ".hwp"),
             "N 40.5 W 111.5; C" + std::to_string(i) + "\n<I c" + std::to_string(i + 1) + ".hwp>\n");
  const auto r = Check({dir / "c0.hwp"});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0], (dir / "c0.hwp").string() + ": 65 waypoints, 1 warnings");
  EXPECT_EQ(out[1], (dir / "c64.hwp").string() + ":2: Include nested more than 64 files deep, not read: \"c65.hwp\"");
}

TEST(AnnoCheck, SeveralFilesAndTheFullPool) {
  TempDir dir;
  const fs::path clean = dir / "clean.hwp", full = dir / "full.hwp", missing = dir / "missing.hwp";
  WriteHwp(clean, "N 40.5 W 111.5; One\n");
  // One waypoint more than the 39,951 general slots: the last is dropped with a warning
  // on its own line, and reading goes on.
  std::string many;
  for (int i = 0; i < 39952; ++i) many += "N 40.5 W 111.5\n";
  many += "<Nonsense>\n";
  WriteHwp(full, many);
  const auto r = Check({clean, full, missing});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out.substr(0, 2000);
  EXPECT_EQ(out[0], clean.string() + ": 1 waypoints, 0 warnings");
  EXPECT_EQ(out[1], full.string() + ": 39951 waypoints, 2 warnings");
  EXPECT_EQ(out[2], full.string() + ":39952: Annotation failed, no free annotations. (uWPI.GetNextAnnotation)");
  EXPECT_EQ(out[3].substr(0, full.string().size() + 8), full.string() + ":39953: ");
  // A file that cannot be read is no file of no waypoints: the cause goes to standard error.
  EXPECT_EQ(r.err, "cartavo-tool anno-check: cannot open " + missing.string() + ": no such file\n");
}

TEST(AnnoCheck, AWarningIsKnownByItsKindNotByItsWords) {
  TempDir dir;
  const fs::path f = dir / "words.hwp";
  // A missing include whose name reads like the progress line, and a comment tag that
  // reads like a warning: the first is a warning, the second is not.
  WriteHwp(f,
           "<I \"3 map notations made from x.hwp\">\n"
           "<; Unknown Metatag '<Glitter>'>\n"
           "N 40.5 W 111.5; One\n");
  const auto r = Check({f});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0], f.string() + ": 1 waypoints, 1 warnings");
  EXPECT_EQ(out[1], f.string() + ":1: Can not open Map Annotation File: \"3 map notations made from x.hwp\"");
}

TEST(AnnoCheck, TenThousandIncludesSideBySideTakeMemoryForTheirContentOnly) {
  // Each include once left its own copy of everything the main file had included before
  // it (and the loop message named every file read): 10,000 includes took 1.2 GB.
  TempDir dir;
  constexpr int kIncludes = 10000, kAgain = 2000;
  std::string main;
  for (int i = 0; i < kIncludes; ++i) {
    const std::string name = "part" + std::to_string(i) + ".hwp";
    WriteHwp(dir / name, "N 40." + std::to_string(1000 + i) + " W 111.5; place " + std::to_string(i) + "\n");
    main += "<I " + name + ">\n";
  }
  for (int i = 0; i < kAgain; ++i) main += "<I part" + std::to_string(i) + ".hwp>\n";  // read once already
  main += "N 40.5 W 111.5; last\n";
  WriteHwp(dir / "main.hwp", main);
  const auto r = Check({dir / "main.hwp"});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 1u + kAgain);
  EXPECT_EQ(out[0], (dir / "main.hwp").string() + ": " + std::to_string(kIncludes + 1) + " waypoints, " +
                        std::to_string(kAgain) + " warnings");
  // A re-read names the chain of files open at the time: just the main file.
  EXPECT_EQ(out[1].substr(out[1].find("chain \"")), "chain \";" + fs::canonical(dir / "main.hwp").string() + "\"");
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 300 * 1024) << "kB at the peak";
}

// --- anno-rewrite ------------------------------------------------------------------

TEST(AnnoRewrite, HandWrittenFileTakesTheViewersForm) {
  TempDir dir;
  WriteHwp(dir / "part.hwp", "N 41 W 112; Only in the part\n");
  WriteHwp(dir / "in.hwp",
           "; my notes\n"
           "<T \"Wasatch walks\">\n"
           "<Font Bold Red 14 \"Arial\">\n"
           "40.5 -111.5; Trailhead; parking lot\n"
           "<Line ON Dash 3 Green>\n"
           "N 40 36 0 W 111 36 0; Spring; water; note\n"
           "@ X=100 Y=50;Step\n"
           "<I part.hwp>\n"
           "<href \"http://example.org/x\"> N 40.7 W 111.7;Camp;\n"
           "N 40.8 W 111.8; <> a <b> c\n");
  const fs::path out = dir / "out.hwp";
  const auto r = RunProgram({CARTAVO_TOOL_PATH, "anno-rewrite", (dir / "in.hwp").string(), out.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = Slurp(out);
  const auto lines = Lines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("; Filename: 'out', Cartavo\\.EXE  [^,]+, Auto-Written .+")))
      << lines[0];
  // Positions with hemisphere letters and six decimals, relative steps as written, one
  // style line (two blanks in front) before each change, the included waypoint left to
  // its include, the link at the end, and a text holding "<" after an empty tag.
  EXPECT_EQ(AfterHeader(text),
            "\r\n"
            "<T \"Wasatch walks\">\r\n"
            "  <Font 14 Red NORM Bold>\r\n"
            "N 40.500000 W 111.500000; Trailhead; parking lot \r\n"
            "  <Line AFTER Dash 3 Green>\r\n"
            "N 40.600000 W 111.600000; Spring; water; note \r\n"
            "@ X=100 Y=50; Step \r\n"
            "<I part.hwp>\r\n"
            "N 40.700000 W 111.700000; Camp;  <href \"http://example.org/x\">\r\n"
            "N 40.800000 W 111.800000; <> a <b> c\r\n"
            "\r\n");
}

struct RewriteCase {
  const char* name;
  std::vector<std::string> options;
  const char* styleLine;  // the style line of the one symbol waypoint
};

TEST(AnnoRewrite, OutputRewritesToItself) {
  const RewriteCase cases[] = {
      {"feet", {}, "  <Symbol Circle Y=164.0420 Feet X=100.0000 Feet>"},
      {"meters", {"--units", "meters"}, "  <Symbol Circle Y=50.0000 Meters X=30.4800 Meters>"},
      {"yards, all positions",
       {"--units", "yards", "--all-positions"},
       "  <Pos E 3> <Symbol Circle Y=54.6807 Yards X=33.3333 Yards>"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteHwp(dir / "in.hwp",
             "<Symbol Circle X=100 ft Y=50>\n"
             "N 40.5 W 111.5; Peak; elev. 11,068 ft\n"
             "<Font Italic Color=3366CC \"Times New Roman\"> <Line ON 2> \\\n"
             "  <X \"trail.dxf\" S=2 R=10 Blue W=2 NOOFS> <| 10,20;30,-40;Red;3>\n"
             "@ X=500 Y=-250 ; Saddle\n"
             "N 40.51 W 111.51; \"quoted; text\"; with; too many; fields\n");
    auto rewrite = [&](const fs::path& in, const fs::path& out) {
      std::vector<std::string> argv{CARTAVO_TOOL_PATH, "anno-rewrite"};
      argv.insert(argv.end(), c.options.begin(), c.options.end());
      argv.push_back(in.string());
      argv.push_back(out.string());
      return RunProgram(argv);
    };
    const auto first = rewrite(dir / "in.hwp", dir / "once.hwp");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto second = rewrite(dir / "once.hwp", dir / "twice.hwp");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::string once = Slurp(dir / "once.hwp"), twice = Slurp(dir / "twice.hwp");
    const auto lines = Lines(once);
    ASSERT_GE(lines.size(), 4u) << once;
    EXPECT_EQ(lines[2], c.styleLine) << once;
    EXPECT_EQ(AfterHeader(twice), AfterHeader(once));
    // And the check finds nothing to say about the writer's own form.
    const auto check = Check({dir / "once.hwp"});
    EXPECT_EQ(check.out, (dir / "once.hwp").string() + ": 3 waypoints, 0 warnings\n");
  }
}

// Metatags no waypoint carries (after the last one, or a file of includes only) are
// written back at the end instead of being dropped.
TEST(AnnoRewrite, KeepsMetatagsAfterTheLastWaypoint) {
  struct Case {
    const char* name;
    const char* in;
    const char* body;  // what follows the header line and the blank line
  } const cases[] = {
      {"include after the last waypoint", "N 40.5 W 111.5; One\n<I part.hwp>\n",
       "N 40.500000 W 111.500000; One \r\n<I part.hwp>\r\n\r\n"},
      {"includes only", "<I part.hwp>\n<I \"other part.hwp\">\n", "<I part.hwp><I \"other part.hwp\">\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteHwp(dir / "part.hwp", "N 41 W 112; In the part\n");
    WriteHwp(dir / "other part.hwp", "N 41.1 W 112.1; In the other part\n");
    WriteHwp(dir / "in.hwp", c.in);
    const auto r =
        RunProgram({CARTAVO_TOOL_PATH, "anno-rewrite", (dir / "in.hwp").string(), (dir / "out.hwp").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(AfterHeader(Slurp(dir / "out.hwp")), std::string("\r\n") + c.body);
    // Read back, the includes bring their waypoints again.
    const auto check = Check({dir / "out.hwp"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
}

// More waypoints than the set holds: nothing is written (OUT may be IN) and the message
// says how many were left out and where the first one is.
TEST(AnnoRewrite, RefusesToDropWaypointsOfAFullSet) {
  TempDir dir;
  std::string many;
  for (int i = 0; i < 40000; ++i)
    many += "N 40." + std::to_string(10000 + i) + " W 111.5; P" + std::to_string(i) + "\n";
  WriteHwp(dir / "in.hwp", many);
  const std::string before = Slurp(dir / "in.hwp");
  for (const fs::path& out : {dir / "out.hwp", dir / "in.hwp"}) {
    SCOPED_TRACE(out.string());
    const auto r = RunProgram({CARTAVO_TOOL_PATH, "anno-rewrite", (dir / "in.hwp").string(), out.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the annotation set is full after 39951 waypoints; 49 waypoints were left out, the first at " +
                         (dir / "in.hwp").string() + ":39952\n" + out.string() + " not written"),
              std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "out.hwp"));
  EXPECT_EQ(Slurp(dir / "in.hwp"), before);
}

TEST(AnnoRewrite, RefusesToDropWaypointsOffTheEarth) {
  TempDir dir;
  WriteHwp(dir / "in.hwp", "N 40.5 W 111.5; One\nN 40.6 W 211.5; Two\n");
  const auto r = RunProgram({CARTAVO_TOOL_PATH, "anno-rewrite", (dir / "in.hwp").string(), (dir / "out.hwp").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, (dir / "in.hwp").string() +
                       ":2: Waypoint not placed, longitude -211.500000 is beyond 180 degrees\n" +
                       (dir / "out.hwp").string() + " not written\n");
  EXPECT_FALSE(fs::exists(dir / "out.hwp"));
}

TEST(AnnoRewrite, ErrorsLeaveNoOutput) {
  TempDir dir;
  WriteHwp(dir / "in.hwp", "N 40.5 W 111.5; One\n");
  const auto missing =
      RunProgram({CARTAVO_TOOL_PATH, "anno-rewrite", (dir / "none.hwp").string(), (dir / "out.hwp").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
  const auto unit = RunProgram({CARTAVO_TOOL_PATH, "anno-rewrite", "--units", "furlongs", (dir / "in.hwp").string(),
                                (dir / "out.hwp").string()});
  EXPECT_EQ(unit.exitCode, 2);
  const auto noDir = RunProgram(
      {CARTAVO_TOOL_PATH, "anno-rewrite", (dir / "in.hwp").string(), (dir / "no" / "such" / "out.hwp").string()});
  EXPECT_EQ(noDir.exitCode, 1);
  EXPECT_EQ(RunProgram({CARTAVO_TOOL_PATH, "anno-rewrite", (dir / "in.hwp").string()}).exitCode, 2);
  EXPECT_FALSE(fs::exists(dir / "out.hwp"));
  EXPECT_FALSE(fs::exists(dir / "no"));
}

}  // namespace
