// The coordinate list's files: waypoint files written and read back, the exports, the
// clipboard text, GPX and the receiver folder on USB storage.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/numtext.h"
#include "geodesy/datum.h"
#include "gps/gpxfiles.h"
#include "gps/usbreceiver.h"
#include "gps/waypointfiles.h"
#include "tests/support/tempdir.h"

namespace {

using gps::CoordinateList;

// Reads in binary mode so CR LF endings come back exactly as written.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Drops one trailing CR per line, so lines compare the same whether the file ends them with CR LF
// or LF.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(FileText(file));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Fields are position; name; description; note; state, and the third line has an empty
// description.
const CoordinateList kThree = {
    "40.5000000 -111.2500000; CAMP; BASE CAMP; Elev=5.5Ft; 1",
    "40.6000000 -111.3000000; LAKE; BLUE LAKE; shore; 2",
    "40.7000000 -111.3500000; PEAK; ; Date=20241231_235959 Icon=18; 2",
};

TEST(WaypointFile, WritesIndividualWaypointsAndRoutes) {
  testsupport::TempDir dir;
  const auto file = dir / "w.hwp";
  std::vector<std::string> said;
  std::string error;
  auto count = gps::WriteListToWaypointFile(
      file, kThree, false, false, [&](const std::string& s) { said.push_back(s); }, error);
  ASSERT_TRUE(count) << error;
  // Without route marks the file has eight lines: the start comment, "<+>", "<@ GetDef>", the
  // three waypoints, "<->" and the end comment.
  EXPECT_EQ(*count, 8u);
  EXPECT_EQ(said.back(), "8 lines written to '" + file.string() + "'");
  auto lines = FileLines(file);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].rfind("; Start CRVGPS ", 0), 0u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 3),
            (std::vector<std::string>{"<+>", "<@ GetDef>"}));
  EXPECT_EQ(lines[3], kThree[0]);
  EXPECT_EQ(lines[6], "<->");
  EXPECT_EQ(lines[7].rfind("; End CRVGPS ", 0), 0u);
  EXPECT_NE(FileText(file).find("\r\n"), std::string::npos);

  // As a route the first waypoint follows "<S M=2 W=1>" and the other two sit between "<Line ON>"
  // and "<Line OFF>"; the body is what lies between the three header lines and the last two.
  ASSERT_TRUE(gps::WriteListToWaypointFile(file, kThree, true, false, {}, error)) << error;
  lines = FileLines(file);
  const std::vector<std::string> body(lines.begin() + 3, lines.end() - 2);
  EXPECT_EQ(body,
            (std::vector<std::string>{"<S M=2 W=1>", kThree[0], "<Line ON>", kThree[1], kThree[2], "<Line OFF>"}));

  // Appending keeps what the file holds.
  ASSERT_TRUE(gps::WriteListToWaypointFile(file, {kThree[0]}, false, true, {}, error)) << error;
  // A one-waypoint write adds six lines: its start comment, "<+>", "<@ GetDef>", the waypoint,
  // "<->" and its end comment.
  EXPECT_EQ(FileLines(file).size(), lines.size() + 6);
  EXPECT_EQ(FileLines(file)[0], lines[0]);

  // A folder cannot be written; the message names it.
  EXPECT_FALSE(gps::WriteListToWaypointFile(dir.path(), kThree, false, false, {}, error));
  EXPECT_FALSE(error.empty());
}

TEST(WaypointFile, ReadsBackWhatItWroteAndOtherAnnotationLines) {
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(gps::WriteListToWaypointFile(dir / "w.hwp", kThree, true, false, {}, error));
  CoordinateList read;
  ASSERT_TRUE(gps::ReadWaypointFileToList(dir / "w.hwp", read, {}, error)) << error;
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Position, name and description survive the round trip, while each state comes back as 0.
    const gps::LineFields want = gps::SplitLine(kThree[i]), got = gps::SplitLine(read[i]);
    EXPECT_EQ(got.Position, want.Position);
    EXPECT_EQ(got.Name, want.Name);
    EXPECT_EQ(got.Description, want.Description);
    EXPECT_EQ(got.State, 0);
  }
  EXPECT_EQ(gps::SplitLine(read[1]).Note, "shore");

  // Of these five lines only three give waypoints: the comment and the prose line are skipped, the
  // tag before "40.5" is removed, and the degrees, minutes and seconds line gives the same
  // position as the decimal ones.
  std::ofstream(dir / "other.txt") << "; a comment line\r\n"
                                   << "<T C=\"a > b\" S=2>40.5 -111.25; Hot Springs\r\n"
                                   << "Some prose without a position.\r\n"
                                   << "N 40 30 0 W 111 15 0; \"Camp 4\"; \"North side\"; my note\r\n"
                                   << "40.5 -111.25; Spring;\r\n";
  std::vector<std::string> said;
  read.clear();
  ASSERT_TRUE(gps::ReadWaypointFileToList(
      dir / "other.txt", read, [&](const std::string& s) { said.push_back(s); }, error));
  ASSERT_EQ(read.size(), 3u);
  // A lone text after the position becomes the description, the name HTSPRN is made from it, and
  // the note records the file name and line number.
  EXPECT_EQ(read[0], "40.5000000 -111.2500000; HTSPRN; Hot Springs; other.txt L2; 0");
  // The quotes are dropped, "Camp 4" gives the name CAMP4, and a given note is kept instead of the
  // file and line.
  EXPECT_EQ(read[1], "40.5000000 -111.2500000; CAMP4; North side; my note; 0");
  // With a trailing ";" the text is the name, upper-cased, and the description stays empty.
  EXPECT_EQ(read[2], "40.5000000 -111.2500000; SPRING; ; other.txt L5; 0");
  EXPECT_EQ(said.back(), "3 waypoints read from '" + (dir / "other.txt").string() + "'");

  EXPECT_FALSE(gps::ReadWaypointFileToList(dir / "missing.hwp", read, {}, error));
}

TEST(WaypointFile, TagsAreRemovedWithQuotedAngles) {
  // A ">" inside double quotes does not close the tag, and the unclosed "<unclosed" at the end is
  // dropped.
  EXPECT_EQ(gps::RemoveTags("<a>x<b \"q>r\" c>y<unclosed"), "xy");
  EXPECT_EQ(gps::RemoveTags("no tags"), "no tags");
}

TEST(Export, BothFormatsInWgs84) {
  const common::CivilDateTime now{2026, 3, 4, 5, 6, 7, 0};
  const std::string line = "40.5000000 -111.2500000; CAMP; BASE CAMP; my note; 0";
  // The list position is taken as NAD27 and exported in WGS84, so the expectations convert the
  // same point the same way.
  geodesy::LatLon nad27{-111.25, 40.5, geodesy::kNAD27};
  const geodesy::LatLon wgs = geodesy::DatumToWGS84(nad27);
  // Waypoint+ gives latitude before longitude at nine decimals, the date as month/day/year and the
  // time without zero padding, and leaves the note out.
  EXPECT_EQ(*gps::ExportLine(gps::ExportFormat::WaypointPlus, line, now),
            "Waypoint,D,CAMP," + common::FixedText(wgs.Y, 9) + "," + common::FixedText(wgs.X, 9) +
                ",3/4/2026,5:6:7,BASE CAMP");
  // The tab format uses six decimals, names the datum WGS84 and keeps the note.
  EXPECT_EQ(*gps::ExportLine(gps::ExportFormat::TabDelimited, line, now),
            common::FixedText(wgs.Y, 6) + "\t" + common::FixedText(wgs.X, 6) + "\tWGS84\tCAMP\tBASE CAMP\tmy note");
  EXPECT_FALSE(gps::ExportLine(gps::ExportFormat::TabDelimited, "prose", now));
}

TEST(Clipboard, CopiedLinesEndWithCrLfAndPasteTakesWaypointLinesOnly) {
  // Every line, the last one included, ends with CR LF.
  EXPECT_EQ(gps::ClipboardTextOf({"a", "b"}), "a\r\nb\r\n");
  const CoordinateList pasted =
      gps::LinesOfClipboardText("40.5 -111.25; CAMP; Base\nThis is prose.\r\n40.6 -111.3; LAKE; Blue; shore; 2\r\n");
  ASSERT_EQ(pasted.size(), 2u);
  // A pasted waypoint without a note gets " L1", an empty source name and the line number, and a
  // given state 2 comes back as 0.
  EXPECT_EQ(pasted[0], "40.5000000 -111.2500000; CAMP; Base;  L1; 0");
  EXPECT_EQ(pasted[1], "40.6000000 -111.3000000; LAKE; Blue; shore; 0");
  // Only the first characters of a long text are read.
  std::string huge(gps::kMostPastedCharacters, 'x');
  // The run of x fills the limit by itself, so the waypoint after it lies beyond what is read and
  // the x text counts as prose.
  EXPECT_TRUE(gps::LinesOfClipboardText(huge + "\n40.5 -111.25; CAMP; Base\n").empty());
}

TEST(Gpx, ListGoesOutAndComesBackWhole) {
  // The route states make the GPX hold a "<rte>"; the last description has a Latin-1 byte and XML
  // special characters that must come back unchanged.
  const CoordinateList list = {
      "40.5000000 -111.2500000; CAMP; BASE CAMP; Old mine Elev=10.0Ft Date=20241231_235959 Icon=18; 0",
      "40.6000000 -111.3000000; R1; RT1 TRIP; ; 3",
      "40.7000000 -111.3500000; R2; ; turn left; 2",
      "40.8000000 -111.4000000; R3; Caf\xe9 & <inn>; ; 3",
  };
  const std::string gpx = gps::GpxOfList(list);
  EXPECT_NE(gpx.find("<rte>"), std::string::npos);
  // Elev=10.0Ft becomes 10 × 0.3048 = 3.0480 metres.
  EXPECT_NE(gpx.find("<ele>3.0480</ele>"), std::string::npos) << gpx;
  // Date=20241231_235959 becomes the time 2024-12-31T23:59:59Z.
  EXPECT_NE(gpx.find("<time>2024-12-31T23:59:59Z</time>"), std::string::npos) << gpx;
  CoordinateList back;
  std::string error;
  ASSERT_TRUE(gps::ListOfGpx(gpx, back, {}, error)) << error;
  EXPECT_EQ(back, list);
  // A document without a gpx root and one with an unclosed element are both refused.
  EXPECT_FALSE(gps::ListOfGpx("<kml/>", back, {}, error));
  EXPECT_FALSE(gps::ListOfGpx("<gpx><wpt lat=\"1\" lon=\"2\"><name>x</wpt>", back, {}, error));
}

TEST(Gpx, TracksAndForeignTextsAreTakenIn) {
  // The waypoints with lat "north" and lat 95 are rejected, as is the track point without lat,
  // which leaves A and three track points.
  const std::string gpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
 <metadata><name>x</name></metadata>
 <wpt lat="45.1" lon="-120.2"><name>A;B</name><desc>line one
line two</desc><sym>Flag, Blue</sym></wpt>
 <wpt lat="north" lon="-120.2"><name>BAD</name></wpt><wpt lat="95" lon="0"/>
 <trk><name>T</name><trkseg><trkpt lon="-120.1"/><trkpt lat="45.2" lon="-120.3"/><trkpt lat="45.3" lon="-120.4"/></trkseg>
 <trkseg><trkpt lat="45.4" lon="-120.5"/></trkseg></trk>
</gpx>)";
  CoordinateList out;
  std::string error;
  ASSERT_TRUE(gps::ListOfGpx(gpx, out, {}, error)) << error;
  ASSERT_EQ(out.size(), 4u);
  // ";" separates the list's fields, so the name's ";" turns into ",", and the description's line
  // break becomes a space.
  EXPECT_EQ(gps::SplitLine(out[0]).Name, "A,B");
  EXPECT_EQ(gps::SplitLine(out[0]).Note, "line one line two");
  // A segment's first point gets 3 and the next 2, so the second segment's lone point is 3 again.
  const std::vector<int> states = {0, 3, 2, 3};
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(gps::SplitLine(out[i]).State, states[i]) << out[i];
}

TEST(UsbReceiver, FindsTheGpxFolderAndReadsAndWritesItLikeAFile) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "stick/GARMIN/Gpx");
  std::filesystem::create_directories(dir / "camera/DCIM");
  std::filesystem::create_directories(dir / "empty");
  // Only the stick with GARMIN/Gpx qualifies; the camera, the empty folder and the nonexistent
  // "gone" are passed over.
  const auto folders = gps::FindReceiverGpxFolders({dir / "camera", dir / "stick", dir / "empty", dir / "gone"});
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], dir / "stick/GARMIN/Gpx");

  CoordinateList read;
  std::string error;
  // A receiver folder with no files yet reads as a failure.
  EXPECT_FALSE(gps::ReadReceiverFolder(folders[0], read, {}, error));
  const CoordinateList list = {"40.5000000 -111.2500000; CAMP; BASE CAMP; note; 0"};
  // Two writes with the same stamp give two different files, so reading the folder afterwards
  // yields the waypoint twice.
  const auto first = gps::WriteReceiverFolder(folders[0], list, "20260101_120000", {}, error);
  const auto second = gps::WriteReceiverFolder(folders[0], list, "20260101_120000", {}, error);
  ASSERT_FALSE(first.empty()) << error;
  EXPECT_NE(first, second) << "a file already there is never replaced";
  ASSERT_TRUE(gps::ReadReceiverFolder(folders[0], read, {}, error)) << error;
  EXPECT_EQ(read, (CoordinateList{list[0], list[0]}));
}

}  // namespace
