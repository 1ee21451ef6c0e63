// cartavo-tool profile on the demo set, run as a user runs it: the elevations it prints
// are checked against the tile files themselves, read here with the tile codec alone and
// addressed by plain arithmetic; the totals against the sample lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "maplib/idzcodec.h"
#include "tests/mkdemo/demo_fixture.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Lines;
using testsupport::RunProgram;

// Half of a one-second cell in degrees (1/3600 ÷ 2); At shifts each point by it before truncating
// to a cell.
constexpr long double kHalfCell = 1.0L / 7200;

// The tiles of the demo as the files hold them, by name.
class TileFiles {
 public:
  // elev_ is the folder that holds one subfolder per latitude degree of .idz tiles; each tile is
  // decoded on first use and then kept in tiles_.
  explicit TileFiles(fs::path elev) : elev_(std::move(elev)) {}
  // The value (metres) stored for the cell whose sample is nearest to the WGS84 point,
  // south of 50.5 degrees; nullopt when the point lies within `edge` of a cell's side
  // (printed positions are rounded) or the tile is missing.
  std::optional<long double> At(long double lat, long double lon, long double edge = 1e-4L) {
    // Latitude moves south and west longitude moves west by half a cell before flooring. For
    // example, lat 36.5 gives y = 36.4998611, latDeg 36, s = 1799.5 and row 1799.
    const long double y = lat - kHalfCell, x = -lon + kHalfCell;  // west longitude
    const int latDeg = static_cast<int>(std::floor(y)), lonDeg = static_cast<int>(std::floor(x));
    // s counts arcseconds north of the degree line latDeg, and t counts arcseconds west of the
    // meridian lonDeg, so rows run northward and columns westward.
    const long double s = (y - latDeg) * 3600, t = (x - lonDeg) * 3600;
    // edge is in arcseconds. A shifted position within edge of a whole second is refused. With
    // edge 0 nothing is refused here, because both comparisons are strict.
    if (s - std::floor(s) < edge || std::ceil(s) - s < edge || t - std::floor(t) < edge || std::ceil(t) - t < edge)
      return std::nullopt;
    const int row = static_cast<int>(s), col = static_cast<int>(t);
    char name[16];
    // The tile name is the two-digit latitude degree, the three-digit west-longitude degree, a
    // letter for the 450-row band (A to H, A holding rows 0 to 449) and a digit 1 to 8 for the
    // 450-column band. For example, row 1799 falls in band 1799 / 450 = 3, which is 'D'.
    std::snprintf(name, sizeof name, "%02d%03d%c%d", latDeg, lonDeg, 'A' + row / 450, col / 450 + 1);
    auto it = tiles_.find(name);
    if (it == tiles_.end()) {
      // The tile is looked for in the folder named by its first two characters, the latitude
      // degree.
      std::ifstream in(elev_ / std::string(name, 2) / (std::string(name) + ".idz"), std::ios::binary);
      const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::vector<int32_t> values;
      // A tile that fails to decode is cached as an empty vector, so it is read only once and
      // every later lookup in it returns nullopt.
      if (!maplib::DecodeIdz(file, values)) values.clear();
      it = tiles_.emplace(name, std::move(values)).first;
    }
    if (it->second.empty()) return std::nullopt;
    // A tile holds 450 × 450 values, row-major, starting at its south-east corner; the index is
    // not range-checked. Values are tenths of a metre, so row 1799 and col 10 read entry 449 × 450
    // + 10 = 202060, and a stored 1234 gives 123.4 m.
    return it->second[static_cast<size_t>((row % 450) * 450 + col % 450)] / 10.0L;
  }

 private:
  fs::path elev_;
  // The cache is keyed by tile name.
  std::map<std::string, std::vector<int32_t>> tiles_;
};

// The fields follow the order of a printed sample line. Map and ground distances are in metres, as
// the leg check below compares them with metres.
struct Sample {
  double map, ground, elev, slope, lat, lon;
};

struct Printed {
  std::vector<Sample> samples;
  std::map<std::string, double> totals;
};

// A line that reads as six numbers is a sample. Any other line is taken as "key value", so a line
// with no number stores 0 under its first word, and a blank line stores 0 under "".
Printed Parse(const std::string& out) {
  Printed p;
  for (const std::string& line : Lines(out)) {
    std::istringstream in(line);
    Sample s{};
    if (in >> s.map >> s.ground >> s.elev >> s.slope >> s.lat >> s.lon) {
      p.samples.push_back(s);
    } else {
      std::istringstream kv(line);
      std::string key;
      double v = 0;
      kv >> key >> v;
      p.totals[key] = v;
    }
  }
  return p;
}

TEST(ProfileTool, ElevationsAreTheTileValuesAlongTheLine) {
  const auto& demo = mkdemotest::TheDemo();
  const fs::path elev = demo.dir / "ELEV";
  // A 24K quad of the Utah block: from its centre north-east, then back south.
  const maplib::MapInfoRecord* quad = nullptr;
  // The first 24K quad in the Utah table is used.
  for (size_t i = 0; i < demo.ut.table.Count() && !quad; ++i)
    if (maplib::MapTypeOfFilename(demo.ut.table[i].Filename) == maplib::kMap24K) quad = &demo.ut.table[i];
  ASSERT_NE(quad, nullptr);
  const double lat = static_cast<double>((quad->NorthLat + quad->SouthLat) / 2);
  const double lon = static_cast<double>((quad->WestLon + quad->EastLon) / 2);
  // Each position goes as one argument with six decimals. That rounding is why At stays away from
  // cell sides.
  auto at = [](double la, double lo) {
    char b[64];
    std::snprintf(b, sizeof b, "%.6f %.6f", la, lo);
    return std::string(b);
  };
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "cells");
    // The three positions are the centre, a point 0.02° north and 0.03° east of it, and a point
    // 0.03° south of that one.
    std::vector<std::string> args = {
        CARTAVO_TOOL_PATH,         "profile", "--base", elev.string(), at(lat, lon), at(lat + 0.02, lon + 0.03),
        at(lat - 0.01, lon + 0.03)};
    if (smooth) args.push_back("--smooth");
    const auto r = RunProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Printed p = Parse(r.out);
    // 0.03606 degrees, then 0.03: 259.6 + 216 half-second steps (twice as many
    // smoothed), and the first end.
    const size_t expected = smooth ? 520 + 432 + 1 : 260 + 216 + 1;
    // Two samples either way are allowed around the expected count.
    ASSERT_NEAR(static_cast<double>(p.samples.size()), static_cast<double>(expected), 2);
    // The tool's own count must equal the number of sample lines parsed.
    EXPECT_EQ(p.totals.at("samples"), static_cast<double>(p.samples.size()));
    TileFiles tiles(elev);
    int checked = 0;
    double climb = 0, drop = 0, lo = 1e9, hi = -1e9;
    for (size_t i = 0; i < p.samples.size(); ++i) {
      const Sample& s = p.samples[i];
      lo = std::min(lo, s.elev);
      hi = std::max(hi, s.elev);
      if (i > 0) {
        // Rises add into climb; falls and zero steps add into drop, so drop never goes above 0.
        const double dz = s.elev - p.samples[i - 1].elev;
        (dz > 0 ? climb : drop) += dz;
        // Map distance must rise strictly. Each ground step may fall short of its map step by at
        // most 0.002 m.
        EXPECT_GT(s.map, p.samples[i - 1].map) << i;
        EXPECT_GE(s.ground - p.samples[i - 1].ground, s.map - p.samples[i - 1].map - 0.002) << i;
      }
      // Smoothed elevations are not stored cell values, so only the cell run is matched sample by
      // sample.
      if (smooth) continue;
      const auto stored = tiles.At(s.lat, s.lon);
      // Samples near a cell side or over a missing tile are skipped.
      if (!stored) continue;
      ASSERT_NEAR(s.elev, static_cast<double>(*stored), 0.005) << "sample " << i << " at " << s.lat << " " << s.lon;
      ++checked;
    }
    if (!smooth) {
      // At most four samples of the cell run may go unchecked.
      EXPECT_GT(checked, static_cast<int>(p.samples.size()) - 5);
    }
    // Smoothed values lie between the stored values around them.
    if (smooth) {
      for (const Sample& s : p.samples) {
        // a and b end as the least and greatest stored values at the cell and its eight one-second
        // neighbours, looked up with edge 0 so that none is refused. If no value is found they
        // stay at 1e9 and -1e9, and both checks below fail.
        long double a = 1e9, b = -1e9;
        for (double dy : {-1.0, 0.0, 1.0})
          for (double dx : {-1.0, 0.0, 1.0})
            if (auto v = tiles.At(s.lat + dy / 3600, s.lon + dx / 3600, 0)) {
              a = std::min(a, *v);
              b = std::max(b, *v);
            }
        EXPECT_GE(s.elev, static_cast<double>(a) - 0.005);
        EXPECT_LE(s.elev, static_cast<double>(b) + 0.005);
      }
    }
    // The tool's climb and drop totals may differ from sums over the printed elevations by 0.01
    // per sample.
    EXPECT_NEAR(p.totals.at("climb"), climb, 0.01 * static_cast<double>(p.samples.size()));
    EXPECT_NEAR(p.totals.at("drop"), drop, 0.01 * static_cast<double>(p.samples.size()));
    EXPECT_GE(p.totals.at("climb"), 0);
    EXPECT_LE(p.totals.at("drop"), 0);
    EXPECT_NEAR(p.totals.at("min"), lo, 0.005);
    EXPECT_NEAR(p.totals.at("max"), hi, 0.005);
    // The distance totals must equal the running distances of the last sample.
    EXPECT_NEAR(p.totals.at("map_distance"), p.samples.back().map, 0.001);
    EXPECT_NEAR(p.totals.at("ground_distance"), p.samples.back().ground, 0.001);
    // Two legs of about 3.6 and 3.3 km (north-east, then south).
    const double leg1 = std::hypot(0.02 * 111000, 0.03 * 111000 * std::cos(lat * M_PI / 180));
    EXPECT_NEAR(p.totals.at("map_distance"), leg1 + 0.03 * 111000, 0.01 * (leg1 + 3330));
    EXPECT_EQ(p.samples.front().map, 0);
  }
}

// Exit code 2 marks argument errors, whose last stderr line starts with the usage text; exit code
// 1 marks a line that cannot be profiled from the tiles. Nothing goes to stdout in any case. Only
// the start of the first error line is compared, so the reason after "\"north\": " is left open.
TEST(ProfileTool, ErrorsAndExitCodes) {
  const auto& demo = mkdemotest::TheDemo();
  const std::string elev = (demo.dir / "ELEV").string(), none = (demo.dir / "no-such-folder").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exit;
    std::string firstErrorLine;
  } cases[] = {
      {"one position", {"--base", elev, "36.1 -84.1"}, 2, "cartavo-tool profile: give at least two positions"},
      {"a bad position", {"--base", elev, "36.1 -84.1", "north"}, 2, "cartavo-tool profile: \"north\": "},
      {"latitude off the globe",
       {"--base", elev, "36.1 -84.1", "91 -84"},
       2,
       "cartavo-tool profile: \"91 -84\": latitude out of range"},
      {"no tile places",
       {"36.1 -84.1", "36.2 -84.1"},
       2,
       "cartavo-tool profile: --base, --cache or --search is needed"},
      {"a missing folder",
       {"--base", none, "36.1 -84.1", "36.2 -84.1"},
       1,
       "cartavo-tool profile: no elevation tiles in " + none + ": no such folder"},
      {"no ground there",
       {"--base", elev, "10.1 -60.1", "10.2 -60.1"},
       1,
       "cartavo-tool profile: not enough elevations along the line to profile"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {CARTAVO_TOOL_PATH, "profile"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = RunProgram(argv);
    EXPECT_EQ(r.exitCode, c.exit) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    const auto lines = Lines(r.err);
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines[0].substr(0, c.firstErrorLine.size()), c.firstErrorLine) << c.what;
    if (c.exit == 2) {
      // rfind at position 0 returns 0 only when the line starts with the usage text.
      EXPECT_EQ(lines.back().rfind("usage: cartavo-tool profile --base DIR", 0), 0u) << c.what;
    }
  }
}

}  // namespace
