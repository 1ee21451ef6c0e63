// gpsbabel reads the coordinate list's exports and GPX, and a GPX file taken through
// gpsbabel comes back as the same list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "common/numtext.h"
#include "geodesy/datum.h"
#include "gps/gpxfiles.h"
#include "gps/waypointfiles.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::RunProgram;

// A list across the country, every kind of note word and line state.
gps::CoordinateList SampleList() {
  gps::CoordinateList list;
  for (int i = 0; i < 40; ++i) {
    const double lat = 25.5 + i * 0.61, lon = -124.3 + i * 1.37;
    std::string note;
    if (i % 3 == 0) note = "Elev=" + common::FixedText(100.0 + i * 37.5, 1) + "Ft";
    if (i % 4 == 0)
      note += std::string(note.empty() ? "" : " ") + "Date=2024" + (i < 20 ? "06" : "11") + "15_1" +
              std::to_string(i % 10) + "3045";
    if (i % 5 == 0) note += std::string(note.empty() ? "" : " ") + "Icon=" + std::to_string(i + 1);
    if (i % 7 == 0) note = note.empty() ? "camp site" : "camp site " + note;
    const int state = i < 25 ? 0 : i == 25 || i == 33 ? 3 : 2;
    list.push_back(gps::PositionText(geodesy::LatLon{lon, lat, geodesy::kNAD27}) + "; P" + std::to_string(i) +
                   "; POINT " + std::to_string(i) + "; " + note + "; " + std::to_string(state));
  }
  return list;
}

// Reads the whole file as bytes, so CR LF endings stay as written.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// gpsbabel's unicsv output: each row by the header's column names.
using Row = std::map<std::string, std::string>;
std::vector<std::string> CsvCells(const std::string& line) {
  // Starts with one empty cell; a comma outside quotes opens the next one, quote marks only switch
  // quoting on and off and are dropped, and CR is dropped, so a,"b,c"\r gives a and b,c.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      cells.emplace_back();
    else if (c != '\r')
      cells.back() += c;
  }
  return cells;
}
std::vector<Row> UnicsvRows(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  std::string line;
  // The first line is the header; empty text gives no header and no rows.
  std::getline(in, line);
  const std::vector<std::string> header = CsvCells(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = CsvCells(line);
    Row row;
    // Cells are paired with column names up to the shorter of the two, so a short row just lacks
    // the last columns.
    for (size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

class ListFilesOracle : public testing::Test {
 protected:
  void SetUp() override {
    // Every test here needs gpsbabel and is skipped without it.
    if (!testsupport::HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  }
  // The export read by gpsbabel with a style file, as rows of number, lat, lon, name, desc.
  std::vector<Row> Babel(const std::filesystem::path& file, const std::string& style) {
    // Each call overwrites the style file and out.csv; a failed run is only an EXPECT, so whatever
    // out.csv then holds is still parsed.
    std::ofstream(dir / "style.txt") << style;
    auto r = RunProgram({"gpsbabel", "-i", "xcsv,style=" + (dir / "style.txt").string(), "-f", file.string(), "-o",
                         "unicsv", "-F", (dir / "out.csv").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return UnicsvRows(FileText(dir / "out.csv"));
  }
  testsupport::TempDir dir;
};

TEST_F(ListFilesOracle, GpsbabelReadsBothExportFormats) {
  const gps::CoordinateList list = SampleList();
  // A fixed time keeps the exported files the same on every run.
  const common::CivilDateTime now{2026, 1, 2, 3, 4, 5, 0};
  std::string error;
  // Eight comma fields per record: the third is the short name, the fourth and fifth latitude and
  // longitude, the eighth the description.
  const std::string plusStyle =
      "FIELD_DELIMITER COMMA\nRECORD_DELIMITER NEWLINE\nBADCHARS COMMA\n"
      "IFIELD IGNORE,\"\",\"%s\"\nIFIELD IGNORE,\"\",\"%s\"\nIFIELD SHORTNAME,\"\",\"%s\"\n"
      "IFIELD LAT_DECIMAL,\"\",\"%f\"\nIFIELD LON_DECIMAL,\"\",\"%f\"\nIFIELD IGNORE,\"\",\"%s\"\n"
      "IFIELD IGNORE,\"\",\"%s\"\nIFIELD DESCRIPTION,\"\",\"%s\"\n";
  // Tab fields: latitude, longitude, an ignored field (the datum name, checked below), short name,
  // description, notes.
  const std::string tabStyle =
      "FIELD_DELIMITER TAB\nRECORD_DELIMITER NEWLINE\n"
      "IFIELD LAT_DECIMAL,\"\",\"%f\"\nIFIELD LON_DECIMAL,\"\",\"%f\"\nIFIELD IGNORE,\"\",\"%s\"\n"
      "IFIELD SHORTNAME,\"\",\"%s\"\nIFIELD DESCRIPTION,\"\",\"%s\"\nIFIELD NOTES,\"\",\"%s\"\n";
  const std::pair<gps::ExportFormat, std::string> formats[] = {{gps::ExportFormat::WaypointPlus, plusStyle},
                                                               {gps::ExportFormat::TabDelimited, tabStyle}};
  for (const auto& [format, style] : formats) {
    const auto file = dir / "export.txt";
    ASSERT_TRUE(gps::ExportCoordinates(file, list, format, now, geodesy::Nad27Region::CONUS, error)) << error;
    const auto rows = Babel(file, style);
    ASSERT_EQ(rows.size(), list.size());
    // Each list position is converted from NAD27 to WGS84 for the comparison; unicsv's six
    // decimals round by up to 5e-7 degrees.
    const double tolerance = 1.5e-6;  // unicsv writes six decimals
    for (size_t i = 0; i < list.size(); ++i) {
      const gps::LineFields f = gps::SplitLine(list[i]);
      geodesy::LatLon nad27;
      ASSERT_TRUE(gps::ReadPositionField(f.Position, nad27));
      const geodesy::LatLon wgs = geodesy::DatumToWGS84(nad27);
      Row row = rows[i];
      EXPECT_EQ(row["Name"], f.Name);
      EXPECT_NEAR(std::stod(row["Latitude"]), static_cast<double>(wgs.Y), tolerance) << i;
      EXPECT_NEAR(std::stod(row["Longitude"]), static_cast<double>(wgs.X), tolerance) << i;
      EXPECT_EQ(row["Description"], f.Description);
    }
  }
  // export.txt was last written in the tab format, whose datum column says WGS84.
  EXPECT_NE(FileText(dir / "export.txt").find("\tWGS84\t"), std::string::npos);
}

TEST_F(ListFilesOracle, GpxThroughGpsbabelLosesNothing) {
  const gps::CoordinateList list = SampleList();
  std::string error;
  ASSERT_TRUE(gps::WriteListToGpx(dir / "ours.gpx", list, {}, error)) << error;
  auto r = RunProgram(
      {"gpsbabel", "-i", "gpx", "-f", (dir / "ours.gpx").string(), "-o", "gpx", "-F", (dir / "babel.gpx").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  gps::CoordinateList back;
  ASSERT_TRUE(gps::ReadGpxToList(dir / "babel.gpx", back, {}, error)) << error;
  ASSERT_EQ(back.size(), list.size());
  // The GPX written here, after passing through gpsbabel's reader and writer, must read back into
  // the same list, line for line.
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(back[i], list[i]);

  // gpsbabel's own reading of our points: waypoints and the two routes.
  r = RunProgram(
      {"gpsbabel", "-i", "gpx", "-f", (dir / "ours.gpx").string(), "-o", "unicsv", "-F", (dir / "w.csv").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = UnicsvRows(FileText(dir / "w.csv"));
  // Only the 25 lines of state 0, numbers 0 to 24, come out as waypoints.
  ASSERT_EQ(rows.size(), 25u) << "the waypoints; the routes are not written as waypoints";
  Row first = rows[0];
  EXPECT_EQ(first["Name"], "P0");
  EXPECT_EQ(first["Description"], "POINT 0");
  EXPECT_EQ(first["Notes"], "camp site");
  // The 100 ft elevation of point 0 in metres: 100 × 0.3048 = 30.48.
  EXPECT_NEAR(std::stod(first["Altitude"]), 100 * 0.3048, 0.05);
  EXPECT_EQ(first["Symbol"], "1");
  EXPECT_EQ(first["Date"], "2024/06/15");
  EXPECT_EQ(first["Time"], "10:30:45");
  // -r makes gpsbabel handle routes, and the <rte> elements in its output are counted.
  r = RunProgram({"gpsbabel", "-r", "-i", "gpx", "-f", (dir / "ours.gpx").string(), "-o", "gpx", "-F",
                  (dir / "routes.gpx").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string routes = FileText(dir / "routes.gpx");
  size_t count = 0;
  // Each search starts one past the last match, so every occurrence is counted once.
  for (size_t at = routes.find("<rte>"); at != std::string::npos; at = routes.find("<rte>", at + 1)) ++count;
  EXPECT_EQ(count, 2u);
}

}  // namespace
