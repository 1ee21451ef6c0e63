// cartavo-tool as a user runs it: lines in, lines out, errors on their own line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

using testsupport::Lines;
using testsupport::RunProgram;

// Reads the tool's path from the build-time macro once, into a function-local static, so every
// test runs the same binary.
const std::string& Tool() {
  static const std::string path = CARTAVO_TOOL_PATH;
  return path;
}

// Each input line yields exactly one output line. A malformed or out-of-range line becomes an
// "error: " line in its place, and a blank line stays blank. Any error makes the whole run exit
// with 1, yet later lines are still converted.
TEST(CartavoTool, UtmAndBackWithErrorsOnTheirLines) {
  auto r = RunProgram({Tool(), "utm"}, "40.7666666667 -111.95\nnot numbers\n\n95 10\n36 -84.05\n");
  EXPECT_EQ(r.exitCode, 1);
  auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 5u);
  // Only the zone prefix is checked: (-111.95 + 180) / 6 = 11.3 gives zone 12, and (-84.05 + 180)
  // / 6 = 15.99 gives zone 16 on the last line.
  EXPECT_EQ(out[0].substr(0, 3), "12 ");
  EXPECT_EQ(out[1].substr(0, 7), "error: ");
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[3], "error: latitude out of range");
  EXPECT_EQ(out[4].substr(0, 3), "16 ");

  // With --zone the caller overrides the natural zone, so the point at -84.05 is projected into
  // zone 17 instead of 16, and one clean line exits with 0.
  auto forced = RunProgram({Tool(), "utm", "--zone", "17"}, "36 -84.05\n");
  EXPECT_EQ(forced.exitCode, 0);
  EXPECT_EQ(forced.out.substr(0, 3), "17 ");

  // Sends the first UTM line back through "geo" with a second line in zone 61, outside 1..60, so
  // the run exits 1 but still returns the first point.
  auto back = RunProgram({Tool(), "geo"}, out[0] + "\n61 500000 0\n");
  EXPECT_EQ(back.exitCode, 1);
  auto geo = Lines(back.out);
  ASSERT_EQ(geo.size(), 2u);
  double lat = 0, lon = 0;
  // Both fields must be read; streaming geo[0] shows the actual line when they are not.
  ASSERT_EQ(std::sscanf(geo[0].c_str(), "%lf %lf", &lat, &lon), 2) << geo[0];
  EXPECT_NEAR(lat, 40.7666666667, 1e-7);  // the easting and northing were written to 1 mm
  EXPECT_NEAR(lon, -111.95, 1e-7);
  EXPECT_EQ(geo[1], "error: zone must be 1..60");
}

// Converts a point from NAD27 to WGS84 and back, expecting the first eight characters of the
// latitude to survive. The return trip spells the datums in lower case, so datum names must match
// regardless of case.
TEST(CartavoTool, DatumShiftBothWays) {
  auto r = RunProgram({Tool(), "datum", "--from", "NAD27", "--to", "WGS84"}, "40.7666666667 -111.95\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto back = RunProgram({Tool(), "datum", "--from", "wgs84", "--to", "nad27"}, r.out);
  ASSERT_EQ(back.exitCode, 0);
  EXPECT_EQ(back.out.substr(0, 8), "40.76666");
  // The --region option must pick a different shift: the same point converted with "Alaska" and
  // with the default must not print the same text.
  auto alaska = RunProgram({Tool(), "datum", "--from", "NAD27", "--to", "WGS84", "--region", "Alaska"}, "61 -150\n");
  auto conus = RunProgram({Tool(), "datum", "--from", "NAD27", "--to", "WGS84"}, "61 -150\n");
  EXPECT_NE(alaska.out, conus.out);
}

// Style 0 gives hemisphere letters with degrees, minutes and seconds to three decimals. Style 2
// with --plain gives decimal degrees to six places. Style 4 begins with zone and band, "12T " for
// this point.
TEST(CartavoTool, FormatWritesUtf8) {
  auto r = RunProgram({Tool(), "format", "--style", "0"}, "40.7666666667 -111.95\n");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "N 40\xC2\xB0 46' 0.000\", W 111\xC2\xB0 57' 0.000\"\n");
  auto plain = RunProgram({Tool(), "format", "--style", "2", "--plain"}, "40.5 -111.25\n");
  EXPECT_EQ(plain.out, "N 40.500000 W 111.250000\n");
  auto mgrs = RunProgram({Tool(), "format", "--style", "4"}, "40.7666666667 -111.95\n");
  EXPECT_EQ(mgrs.out.substr(0, 4), "12T ");
}

TEST(CartavoTool, ParseReadsEveryFormAndContinuesRelativeInput) {
  // The "@ X=0 Y=0" line is a zero offset from the previous position, so line two must repeat line
  // one exactly. The unparseable third line prints an error and sets exit code 1.
  auto r = RunProgram({Tool(), "parse"},
                      "N 40\xC2\xB0 46' 0.000\", W 111\xC2\xB0 57' 0.000\"\n"
                      "@ X=0 Y=0\n"
                      "garbage\n");
  EXPECT_EQ(r.exitCode, 1);
  auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "40.766666667 -111.950000000");
  EXPECT_EQ(out[1], "40.766666667 -111.950000000");
  EXPECT_EQ(out[2], "error: not a coordinate");
  // With no earlier absolute position, a relative line has nothing to move from and is reported as
  // an error.
  auto rel = RunProgram({Tool(), "parse"}, "@ X=5\n");
  EXPECT_EQ(rel.out, "error: relative position before any position\n");
}

TEST(CartavoTool, ParseReadsTheMgrsReferencesFormatWrites) {
  std::string refs;
  // Collects the references that format styles 4 to 7 write for one point, then appends a compact
  // ten-digit reference and two invalid ones.
  for (int style = 4; style <= 7; ++style) {
    auto f = RunProgram({Tool(), "format", "--style", std::to_string(style)}, "40.7666666667 -111.95\n");
    ASSERT_EQ(f.exitCode, 0) << f.err;
    refs += f.out;
  }
  auto r = RunProgram({Tool(), "parse"}, refs + "12TVA1981913077\n61T VA 19 13\n12T VL 19 13\n");
  EXPECT_EQ(r.exitCode, 1);
  auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 7u);
  // One tolerance per parsed line, loosest for the first (1e-2 degrees) and 1e-5 for the last two,
  // the last being the compact reference "12TVA1981913077".
  const double tolerance[] = {1e-2, 1e-3, 1e-4, 1e-5, 1e-5};
  for (size_t i = 0; i < 5; ++i) {
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(out[i].c_str(), "%lf %lf", &lat, &lon), 2) << out[i];
    EXPECT_NEAR(lat, 40.7666666667, tolerance[i]) << out[i];
    EXPECT_NEAR(lon, -111.95, tolerance[i]) << out[i];
  }
  // A zone outside 1..60 and a 100 km square that does not reach the given latitude band are each
  // rejected with their own message.
  EXPECT_EQ(out[5], "error: zone 61 is no UTM zone (1 to 60)");
  EXPECT_EQ(out[6], "error: square VL of zone 12 does not reach into band T");
}

TEST(CartavoTool, SpcReadsEastingNorthingInTheZonesUnit) {
  // The origin of Alabama East in 1927 (survey feet), the same zone by its code, and in
  // 1983 in its survey feet, in metres, and by its name in any case.
  auto r27 = RunProgram({Tool(), "spc", "--system", "27", "--zone", "ALE"}, "500000 0\nnot numbers\n\n1e12 1e12\n");
  EXPECT_EQ(r27.exitCode, 1);
  // The number error quotes only the first token that failed, "not". A point far outside the zone
  // gives "no position in this zone" rather than a projected value.
  EXPECT_EQ(r27.out, "30.500000000 -85.833333333\nerror: not a number: not\n\nerror: no position in this zone\n");
  struct Case {
    std::vector<std::string> options;
    std::string input;
  } cases[] = {
      {{"--system", "27", "--zone", "0101"}, "500000 0\n"},
      {{"--system", "83", "--zone", "ale"}, "656166.6667 0\n"},
      {{"--system", "83", "--zone", "101", "--unit", "METERS"}, "200000 0\n"},
      {{"--system", "27", "--zone", "ALE", "--unit", "ME"}, "152400.3048006096 0\n"},
  };
  // Every case must print exactly the same text as the first run, so zone lookup and unit
  // conversion have to agree to nine decimals. c.options[3] is the zone and labels a failure.
  for (const auto& c : cases) {
    std::vector<std::string> argv{Tool(), "spc"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    auto r = RunProgram(argv, c.input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "30.500000000 -85.833333333\n") << c.options[3];
  }
  // Each option set must exit with 2. They are: system 84, lower-case "ale" under system 27
  // (though it is accepted under 83 above), zone MIE under 83, a missing --zone, and unit "X".
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--system", "84", "--zone", "ALE"},
                                              {"--system", "27", "--zone", "ale"},
                                              {"--system", "83", "--zone", "MIE"},
                                              {"--system", "83"},
                                              {"--system", "83", "--zone", "ALE", "--unit", "X"}}) {
    std::vector<std::string> argv{Tool(), "spc"};
    argv.insert(argv.end(), bad.begin(), bad.end());
    EXPECT_EQ(RunProgram(argv, "1 1\n").exitCode, 2) << bad.back();
  }
}

TEST(CartavoTool, LineKeepsTheLastPositionAndWritesTheComment) {
  // Each output line matches one input line, and text after ";" is written back after a tab. The
  // section line "SEC 12 T 3N R 5W" is not accepted by this command.
  auto r = RunProgram({Tool(), "line"},
                      "@ N45E 100 FT\n"
                      "40.5 -112 ; camp one\n"
                      "@ DUE NORTH 1 MI\n"
                      "SEC 12 T 3N R 5W\n"
                      "\n"
                      "@ DUE SOUTH 1 MI;back\n"
                      "500000 4500000 Z12\n"
                      "W 111 54 N 40 30;\n");
  EXPECT_EQ(r.exitCode, 1);
  auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 8u) << r.out;
  EXPECT_EQ(out[0], "error: relative position before any position");
  EXPECT_EQ(out[1], "40.500000000 -112.000000000\t camp one");
  double lat = 0, lon = 0;
  ASSERT_EQ(std::sscanf(out[2].c_str(), "%lf %lf", &lat, &lon), 2) << out[2];
  // 1609.344 m / 111000 m per degree is about 0.0145 degrees, so the latitude should be near
  // 40.5145, within 1e-3.
  EXPECT_NEAR(lat, 40.5 + 1609.344 / 111000, 1e-3);  // a mile north, on the grid's north
  EXPECT_EQ(out[3], "error: not a coordinate");
  EXPECT_EQ(out[4], "");
  EXPECT_EQ(out[5].substr(0, 21), "40.500000000 -112.000");  // and back: failed lines left the last position alone
  EXPECT_EQ(out[5].substr(out[5].size() - 5), "\tback");
  // Easting 500000 lies on zone 12's central meridian, -111, so the longitude comes out exactly
  // -111.000000000.
  EXPECT_EQ(out[6], "40.652759873 -111.000000000");
  // "W 111 54 N 40 30" is read with the longitude first: 111 + 54/60 = 111.9 west and 40 + 30/60 =
  // 40.5 north.
  EXPECT_EQ(out[7], "40.500000000 -111.900000000");  // an empty comment adds nothing

  // State Plane lines: the system follows the datum.
  auto spc = RunProgram({Tool(), "line", "--datum", "NAD83"}, "200000 0 ALE METERS\n");
  EXPECT_EQ(spc.exitCode, 0) << spc.err;
  // The zone origin given in NAD83 metres through "line" must equal that origin shifted from NAD83
  // to NAD27 by "datum", within 1e-8 degrees.
  auto ref = RunProgram({Tool(), "datum", "--from", "NAD83", "--to", "NAD27"}, "30.5 -85.8333333333333\n");
  double refLat = 0, refLon = 0;
  ASSERT_EQ(std::sscanf(spc.out.c_str(), "%lf %lf", &lat, &lon), 2) << spc.out;
  ASSERT_EQ(std::sscanf(ref.out.c_str(), "%lf %lf", &refLat, &refLon), 2) << ref.out;
  EXPECT_NEAR(lat, refLat, 1e-8);
  EXPECT_NEAR(lon, refLon, 1e-8);
  // A non-numeric --rotation is a usage error.
  EXPECT_EQ(RunProgram({Tool(), "line", "--rotation", "x"}).exitCode, 2);
}

// Exit code 2 marks command-line mistakes: no command, an unknown command, an unsupported datum,
// an option missing its value, an unknown style, and "datum" without --to. --help exits 0 and must
// name every command.
TEST(CartavoTool, UsageErrorsExitWithTwo) {
  EXPECT_EQ(RunProgram({Tool()}).exitCode, 2);
  EXPECT_EQ(RunProgram({Tool(), "nosuch"}).exitCode, 2);
  EXPECT_EQ(RunProgram({Tool(), "utm", "--datum", "OSGB36"}).exitCode, 2);
  EXPECT_EQ(RunProgram({Tool(), "utm", "--zone"}).exitCode, 2);
  EXPECT_EQ(RunProgram({Tool(), "format", "--style", "9"}).exitCode, 2);
  EXPECT_EQ(RunProgram({Tool(), "datum", "--from", "NAD27"}).exitCode, 2);
  auto help = RunProgram({Tool(), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* c : {"utm", "geo", "datum", "format", "parse", "line", "spc"})
    EXPECT_NE(help.out.find(c), std::string::npos) << c;
}

}  // namespace
