// The DXF drawing of a waypoint: the line scanner, the file look-up with its messages,
// the cache, and the placement on the screen (north up, clockwise turns, arcs from
// bulges, the limits against hostile input). Real drawings: LibreCAD's part library and
// OpenSCAD's examples; GDAL's DXF reader as the oracle for arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/dxf.h"
#include "maplib/userinterface.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace annotations;

// A square of 10 units with its east side a half circle bulging outward (bulge 1: half
// a turn, counter-clockwise from B to C in the file's y-north coordinates), starting at
// (100, 200) so that the offset shows. R12 as a minimal writer makes it: no header, no
// point on the POLYLINE itself.
//
//   D(100,210) ---- C(110,210)
//      |              )
//   A(100,200) ---- B(110,200)
const char* const kSquare =
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
    "  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n1\r\n"
    "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n100.0\r\n 20\r\n200.0\r\n"
    "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n110.0\r\n 20\r\n200.0\r\n 42\r\n1.0\r\n"
    "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n110.0\r\n 20\r\n210.0\r\n"
    "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n100.0\r\n 20\r\n210.0\r\n"
    "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n100.0\r\n 20\r\n200.0\r\n"
    "  0\r\nSEQEND\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

struct V {
  double x, y, bulge = 0;  // the file's coordinates: y north
};

std::string Num(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// R12 entities text of the polylines, LF line ends.
std::string R12(const std::vector<std::vector<V>>& polylines, const std::string& header = "") {
  std::string t = header + "  0\nSECTION\n  2\nENTITIES\n";
  for (const auto& p : polylines) {
    t += "  0\nPOLYLINE\n  8\n0\n 66\n1\n";
    for (const V& v : p) {
      t += "  0\nVERTEX\n  8\n0\n 10\n" + Num(v.x) + "\n 20\n" + Num(v.y) + "\n";
      if (v.bulge != 0) t += " 42\n" + Num(v.bulge) + "\n";
    }
    t += "  0\nSEQEND\n";
  }
  return t + "  0\nENDSEC\n  0\nEOF\n";
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

bool SameSegment(const DxfSegment& a, const DxfSegment& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.bulge == b.bulge;
}

std::string Show(const std::vector<DxfSegment>& s) {
  std::string t;
  for (const DxfSegment& g : s)
    t += "(" + Num(g.x0) + "," + Num(g.y0) + ")-(" + Num(g.x1) + "," + Num(g.y1) + ") b=" + Num(g.bulge) + "\n";
  return t;
}

double Dist(const DxfPoint& a, const DxfPoint& b) { return std::hypot(a.first - b.first, a.second - b.second); }

// ---------------------------------------------------------------------------------------
// The scanner

TEST(DxfScan, SquareBecomesFourSegmentsWithYAndBulgeReversed) {
  const DxfDrawing d = ParseDxf(kSquare, false);
  // y grows south now, so the north side has negative y; the half circle's bulge is
  // reversed with it. The first vertex is the origin.
  const std::vector<DxfSegment> want = {
      {0, 0, 10, 0, 0}, {10, 0, 10, -10, -1}, {10, -10, 0, -10, 0}, {0, -10, 0, 0, 0}};
  ASSERT_EQ(d.segments.size(), want.size()) << Show(d.segments);
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(SameSegment(d.segments[i], want[i])) << i << "\n" << Show(d.segments);
  EXPECT_FALSE(d.truncated);
}

TEST(DxfScan, LinesAndValues) {
  struct Case {
    const char* name;
    std::string text;
    bool noOffset;
    std::vector<DxfSegment> want;
  };
  const std::string vertexHead = "  0\nVERTEX\n";
  const Case cases[] = {
      {"keywords in any letter case, values between blanks, LF, CR LF and lone CR line ends",
       "  0\rpolyline\r\n  0\nVertex\n 10\n  1.5  \r\n 20\r\n\t2e1\n  0\nvErTeX\n 10\n-3\n 20\n.5\n  0\nSeqEnd\n",
       true,
       {{1.5, -20, -3, -0.5, 0}}},
      {"a value that does not convert keeps the previous one",
       "  0\nPOLYLINE\n" + vertexHead + " 10\n1\n 20\n2\n" + vertexHead + " 10\nabc\n 20\n5\n" + vertexHead +
           " 10\n7\n 20\n1,5\n  0\nSEQEND\n",
       true,
       {{1, -2, 1, -5, 0}, {1, -5, 7, -5, 0}}},
      {"NaN, infinity and numbers beyond a double do not convert",
       "  0\nPOLYLINE\n" + vertexHead + " 10\n1\n 20\n2\n 42\n0.5\n" + vertexHead + " 10\nnan\n 20\ninf\n 42\n1e999\n" +
           vertexHead + " 10\n-1e400\n 20\n-INF\n  0\nSEQEND\n",
       true,
       {{1, -2, 1, -2, -0.5}, {1, -2, 1, -2, 0}}},
      {"the bulge belongs to the vertex it follows and is cleared after it",
       R12({{{0, 0, 0.5}, {1, 0}, {2, 0, -0.25}, {3, 0}}}),
       true,
       {{0, 0, 1, 0, -0.5}, {1, 0, 2, 0, 0}, {2, 0, 3, 0, 0.25}}},
      {"two polylines are not joined to each other",
       R12({{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}}}),
       true,
       {{0, 0, 1, 0, 0}, {5, -5, 6, -5, 0}}},
      {"vertices outside a polyline are not joined",
       vertexHead + " 10\n1\n 20\n1\n" + vertexHead + " 10\n2\n 20\n2\n  0\nSEQEND\n" + R12({{{0, 0}, {1, 0}}}) +
           vertexHead + " 10\n8\n 20\n8\n" + vertexHead + " 10\n9\n 20\n9\n  0\nSEQEND\n",
       true,
       {{0, 0, 1, 0, 0}}},
      {"a polyline without SEQEND drops its open vertex; the next POLYLINE starts afresh",
       "  0\nPOLYLINE\n" + vertexHead + " 10\n0\n 20\n0\n" + vertexHead + " 10\n1\n 20\n0\n" + vertexHead +
           " 10\n9\n 20\n9\n" + R12({{{4, 0}, {4, 1}}}),
       true,
       {{0, 0, 1, 0, 0}, {4, 0, 4, -1, 0}}},
      {"a polyline of one vertex draws nothing", R12({{{3, 3}}}), true, {}},
      {"LWPOLYLINE, LINE and ARC are not drawn",
       "  0\nLWPOLYLINE\n 90\n2\n 10\n0\n 20\n0\n 10\n5\n 20\n5\n  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
       "  0\nARC\n 10\n0\n 20\n0\n 40\n1\n",
       true,
       {}},
      {"a code line at the very end has no value and changes nothing",
       R12({{{0, 0}, {1, 1}}}) + " 10",
       true,
       {{0, 0, 1, -1, 0}}},
      {"the first x and y read in the file set the origin, a header's point too",
       R12({{{100, 200}, {110, 200}}},
           "  0\nSECTION\n  2\nHEADER\n  9\n$INSBASE\n 10\n3\n 20\n4\n 30\n0\n  0\nENDSEC\n"),
       false,
       {{97, -196, 107, -196, 0}}},
      {"the POLYLINE's own point is read like any other",
       "  0\nPOLYLINE\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n" + vertexHead + " 10\n5\n 20\n6\n" + vertexHead +
           " 10\n7\n 20\n6\n  0\nSEQEND\n",
       false,
       {{5, -6, 7, -6, 0}}},
      {"without the offset the file's coordinates stay",
       R12({{{100, 200}, {110, 200}}}),
       true,
       {{100, -200, 110, -200, 0}}},
  };
  for (const Case& c : cases) {
    const DxfDrawing d = ParseDxf(c.text, c.noOffset);
    ASSERT_EQ(d.segments.size(), c.want.size()) << c.name << "\n" << Show(d.segments);
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_TRUE(SameSegment(d.segments[i], c.want[i])) << c.name << " segment " << i << "\n" << Show(d.segments);
  }
}

TEST(DxfScan, ItTakesNoMoreThanItsSegmentLimit) {
  std::string t = "  0\nPOLYLINE\n";
  t.reserve((kDxfMaxSegments + 10) * 32);
  for (size_t i = 0; i < kDxfMaxSegments + 10; ++i) t += "  0\nVERTEX\n 10\n" + std::to_string(i) + "\n 20\n0\n";
  t += "  0\nSEQEND\n";
  const DxfDrawing d = ParseDxf(t, true);
  EXPECT_EQ(d.segments.size(), kDxfMaxSegments);
  EXPECT_TRUE(d.truncated);
  EXPECT_EQ(d.segments.back().x1, static_cast<double>(kDxfMaxSegments));
}

// ---------------------------------------------------------------------------------------
// The placement

constexpr double kPx = 500, kPy = 400;

TEST(DxfPlace, NorthOfTheStartIsDrawnAboveTheWaypoint) {
  // The file's y grows north, the screen's y grows south: C and D, 10 units north of
  // A, must come out above the waypoint (smaller pixel y), B and C east of it.
  const auto lines = PlaceDxf(ParseDxf(kSquare, false), kPx, kPy, 1, 0, 0.05);
  ASSERT_EQ(lines.size(), 4u);
  const DxfPoint a = lines[0].front(), b = lines[1].front(), c = lines[2].front(), d = lines[3].front();
  EXPECT_EQ(a, DxfPoint(kPx, kPy));
  EXPECT_EQ(b, DxfPoint(kPx + 200, kPy));
  EXPECT_EQ(c, DxfPoint(kPx + 200, kPy - 200));
  EXPECT_EQ(d, DxfPoint(kPx, kPy - 200));
  EXPECT_EQ(lines[3].back(), a);
}

TEST(DxfPlace, HalfCircleSideBulgesOutwardWithPiecesFromTheAngularStep) {
  // 20 pixels per unit: the east side is a 200-pixel chord, a half circle of radius 100
  // about (700, 300). Pieces 15 / 200 radians apart: ceil(pi / 0.075) = 42.
  const auto lines = PlaceDxf(ParseDxf(kSquare, false), kPx, kPy, 1, 0, 0.05);
  ASSERT_EQ(lines.size(), 4u);
  const DxfPolyline& arc = lines[1];
  ASSERT_EQ(arc.size(), 43u);
  EXPECT_EQ(arc.front(), DxfPoint(700, 400));
  EXPECT_EQ(arc.back(), DxfPoint(700, 200));  // exactly on the next vertex
  const DxfPoint centre(700, 300);
  for (const DxfPoint& p : arc) {
    EXPECT_NEAR(Dist(p, centre), 100, 1e-9);
    EXPECT_GE(p.first, 700 - 1e-9) << "the half circle must bulge out of the square, east";
  }
  // Equal steps of 0.075 radians but the last, which is shorter.
  for (size_t i = 1; i + 1 < arc.size(); ++i) EXPECT_NEAR(Dist(arc[i - 1], arc[i]), 200 * std::sin(0.0375), 1e-9);
  EXPECT_LT(Dist(arc[arc.size() - 2], arc.back()), 200 * std::sin(0.0375));
  // The straight sides are two points each.
  for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(lines[i].size(), 2u) << i;
}

TEST(DxfPlace, ArcsFollowTheBulge) {
  // One segment along the pixel x axis from (0, 0) to (chord, 0), bulges as stored (the
  // file's with the sign reversed): positive bulges arc upward on the screen (negative
  // y), the file's negative bulge being a clockwise turn that bulges north.
  struct Case {
    double bulge, chord;
    size_t pieces;  // ceil(included angle / (15 / (2 r)))
  };
  const double quarter = std::tan(std::numbers::pi / 8), threeQuarters = std::tan(3 * std::numbers::pi / 8);
  const Case cases[] = {
      {1, 200, 42},               // r 100: ceil(41.89)
      {-1, 200, 42},              // the other side
      {1, 20, 5},                 // r 10: ceil(4.19)
      {quarter, 200, 30},         // a quarter turn, r 141.42: ceil(29.62)
      {-threeQuarters, 200, 89},  // three quarters, r 141.42: ceil(88.86)
      {1, 4, 1},                  // r 2: one piece, the chord
      {0.0001, 200, 27},          // the smallest arc: r 500,000, ceil(26.67)
      {-5, 300, 0},               // nearly a full circle: pieces not checked here
  };
  for (const Case& c : cases) {
    const DxfDrawing d{{{0, 0, c.chord, 0, c.bulge}}};
    const auto lines = PlaceDxf(d, 0, 0, 1, 0, 1);
    ASSERT_EQ(lines.size(), 1u);
    const DxfPolyline& arc = lines[0];
    if (c.pieces) {
      EXPECT_EQ(arc.size(), c.pieces + 1) << c.bulge << " " << c.chord;
    }
    EXPECT_EQ(arc.front(), DxfPoint(0, 0));
    EXPECT_EQ(arc.back(), DxfPoint(c.chord, 0));
    const double angle = 4 * std::atan(std::fabs(c.bulge));
    const double r = c.chord / (2 * std::sin(angle / 2));
    // The centre lies on the chord's bisector; for a positive bulge (counter-clockwise in
    // pixel coordinates) below the chord for less than half a turn, above for more.
    const double cy = r * std::cos(angle / 2) * (c.bulge > 0 ? 1 : -1);
    for (const DxfPoint& p : arc) EXPECT_NEAR(Dist(p, {c.chord / 2, cy}), r, 1e-9 * r) << c.bulge;
    if (arc.size() > 8) {
      // The arc's farthest point from the chord is bulge x chord / 2 away, on the side
      // the sign says; the pieces cut the corner by at most r (1 - cos(step / 2)).
      double far = 0;
      for (const DxfPoint& p : arc) far = c.bulge > 0 ? std::min(far, p.second) : std::max(far, p.second);
      const double step = angle / static_cast<double>(arc.size() - 1) * 1.01;
      EXPECT_NEAR(far, -c.bulge * c.chord / 2, r * (1 - std::cos(step)) + 1e-9) << c.bulge;
    }
  }
}

TEST(DxfPlace, BulgesBelowTheThresholdAreStraight) {
  const struct {
    double bulge;
    bool arc;
  } cases[] = {{0, false},      {0.00009, false},      {-0.00009, false}, {0.0001, true},
               {-0.0001, true}, {std::nan(""), false}, {INFINITY, false}};
  for (const auto& c : cases) {
    const auto lines = PlaceDxf(DxfDrawing{{{0, 0, 200, 0, c.bulge}}}, 0, 0, 1, 0, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size() > 2, c.arc) << c.bulge;
  }
}

TEST(DxfPlace, RotationTurnsTheDrawingClockwise) {
  // From the origin to one point of the file (y north); where it lands, in pixels per
  // unit from the waypoint (y down).
  const double h = std::sqrt(0.5);
  const struct {
    double rotation;
    V to;
    DxfPoint want;
  } cases[] = {
      {0, {1, 0}, {1, 0}},   {0, {0, 1}, {0, -1}},    // east right, north up
      {90, {1, 0}, {0, 1}},  {90, {0, 1}, {1, 0}},    // east turns south, north turns east
      {180, {0, 1}, {0, 1}}, {-90, {0, 1}, {-1, 0}},  // north turns south; back: west
      {45, {0, 1}, {h, -h}}, {450, {0, 1}, {1, 0}},   // north-east; a turn and a quarter
  };
  for (const auto& c : cases) {
    const auto lines = PlaceDxf(ParseDxf(R12({{{0, 0}, c.to}}), false), kPx, kPy, 1, c.rotation, 0.1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].back().first, kPx + 10 * c.want.first, 1e-9) << c.rotation << " " << c.to.x << "," << c.to.y;
    EXPECT_NEAR(lines[0].back().second, kPy + 10 * c.want.second, 1e-9) << c.rotation << " " << c.to.x << "," << c.to.y;
  }
}

TEST(DxfPlace, ARotatedDrawingIsTheSameDrawingTurnedAboutTheWaypoint) {
  // Every point, arcs included: a rotation with a mirror in it would put the half
  // circle inside the square.
  const DxfDrawing d = ParseDxf(kSquare, false);
  const auto upright = PlaceDxf(d, kPx, kPy, 1, 0, 0.05);
  for (double deg : {30.0, 90.0, 180.0, -45.0, 400.0}) {
    const auto turned = PlaceDxf(d, kPx, kPy, 1, deg, 0.05);
    const double t = deg * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
    ASSERT_EQ(turned.size(), upright.size());
    for (size_t i = 0; i < upright.size(); ++i) {
      ASSERT_EQ(turned[i].size(), upright[i].size()) << deg;
      for (size_t j = 0; j < upright[i].size(); ++j) {
        const double dx = upright[i][j].first - kPx, dy = upright[i][j].second - kPy;
        // Clockwise as seen, with the screen's y down.
        EXPECT_NEAR(turned[i][j].first, kPx + dx * c - dy * s, 1e-9) << deg << " " << i << " " << j;
        EXPECT_NEAR(turned[i][j].second, kPy + dx * s + dy * c, 1e-9) << deg << " " << i << " " << j;
      }
    }
  }
}

TEST(DxfPlace, ScaleAndPixelSize) {
  // B, 10 units east of the start, lands DxfScale x 10 / metres-per-pixel pixels east.
  const struct {
    double scale, mpp, east;
  } cases[] = {{1, 0.05, 200}, {2, 0.05, 400}, {1, 0.1, 100}, {0.3048, 0.3048, 10}, {-1, 0.1, -100}, {0, 1, 0}};
  const DxfDrawing d = ParseDxf(kSquare, false);
  for (const auto& c : cases) {
    const auto lines = PlaceDxf(d, kPx, kPy, c.scale, 0, c.mpp);
    ASSERT_EQ(lines.size(), 4u) << c.scale;
    EXPECT_NEAR(lines[0].back().first, kPx + c.east, 1e-9) << c.scale << " " << c.mpp;
    EXPECT_NEAR(lines[0].back().second, kPy, 1e-9);
    EXPECT_NEAR(lines[2].front().second, kPy - c.east, 1e-9) << c.scale;  // C, 10 units north
  }
}

TEST(DxfPlace, NoPlacementWithoutSoundNumbers) {
  const DxfDrawing d = ParseDxf(kSquare, false);
  const struct {
    const char* name;
    double scale, rotation, mpp, px;
  } cases[] = {{"zero pixel size", 1, 0, 0, 0},
               {"negative pixel size", 1, 0, -1, 0},
               {"NaN pixel size", 1, 0, NAN, 0},
               {"infinite pixel size", 1, 0, INFINITY, 0},
               {"NaN scale", NAN, 0, 1, 0},
               {"infinite scale", INFINITY, 0, 1, 0},
               {"scale overflowing the pixel size", 1e300, 0, 1e-300, 0},
               {"NaN rotation", 1, NAN, 1, 0},
               {"infinite rotation", 1, INFINITY, 1, 0},
               {"NaN waypoint", 1, 0, 1, NAN}};
  for (const auto& c : cases) EXPECT_TRUE(PlaceDxf(d, c.px, 0, c.scale, c.rotation, c.mpp).empty()) << c.name;
}

TEST(DxfPlace, SegmentsThatDoNotComeOutFiniteAreLeftOut) {
  const DxfDrawing d{{{0, 0, 1, 0, 0}, {0, 0, 1e308, 0, 0}, {-1e308, 0, 1e308, 0, 1}, {1, 0, 2, 0, 0}}};
  const auto lines = PlaceDxf(d, 0, 0, 1000, 0, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].back(), DxfPoint(1000, 0));
  EXPECT_EQ(lines[1].back(), DxfPoint(2000, 0));
}

TEST(DxfPlace, AbsurdArcsStayFiniteAndBounded) {
  // Bulges near infinity (nearly a full turn of an enormous circle) and radii of
  // millions of pixels ask for billions of pieces; an arc gets at most kDxfMaxArcPieces.
  const struct {
    const char* name;
    DxfSegment seg;
    double scale;
  } cases[] = {{"huge bulge", {0, 0, 100, 0, 1e300}, 1},
               {"huge negative bulge", {0, 0, 100, 0, -1e300}, 1},
               {"huge radius from the scale", {0, 0, 1, 0, 1}, 1e12},
               {"the largest finite bulge on a long chord", {0, 0, 1e6, 0, 1.7e308}, 1e6}};
  for (const auto& c : cases) {
    const auto lines = PlaceDxf(DxfDrawing{{c.seg}}, 0, 0, c.scale, 0, 1);
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_LE(lines[0].size(), static_cast<size_t>(kDxfMaxArcPieces) + 1) << c.name;
    EXPECT_GT(lines[0].size(), 2u) << c.name;
    for (const DxfPoint& p : lines[0]) EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second)) << c.name;
    EXPECT_EQ(lines[0].back(), DxfPoint(c.seg.x1 * c.scale, 0)) << c.name;
  }
}

TEST(DxfPlace, ADrawingOfManyHugeArcsStaysWithinThePointBudget) {
  DxfDrawing d;
  const size_t n = 3 * kDxfMaxPlacedPoints / kDxfMaxArcPieces;  // three times the budget at the cap
  for (size_t i = 0; i < n; ++i) d.segments.push_back({0, double(i), 1e6, double(i), 1});
  const auto lines = PlaceDxf(d, 0, 0, 1, 0, 1);
  ASSERT_EQ(lines.size(), n);
  size_t total = 0;
  for (const auto& l : lines) {
    total += l.size();
    EXPECT_GE(l.size(), 9u);  // a half circle keeps at least 8 pieces
    EXPECT_EQ(l.back().first, 1e6);
  }
  EXPECT_LE(total, kDxfMaxPlacedPoints + 18 * n);
  EXPECT_EQ(lines.front().size(), static_cast<size_t>(kDxfMaxArcPieces) + 1);
}

// ---------------------------------------------------------------------------------------
// Files: look-up, messages, cache

struct DxfFiles : ::testing::Test {
  testsupport::TempDir dir;
  maplib::RecordingUserInterface ui;
  AnnotationEnvironment env;
  void SetUp() override {
    env.UI = &ui;
    ClearDxfCache();
  }
  std::string Source() const { return (dir / "maps/trip.hwp").string(); }
};

TEST_F(DxfFiles, MissingFileMessages) {
  const std::string beside = (dir / "maps/nothere.dxf").string();
  const struct {
    const char* name;
    std::string written, source;
    bool logging;
    std::vector<std::string> logged;
  } cases[] = {
      {"logging on",
       "nothere.dxf",
       Source(),
       true,
       {"DXF File : nothere.dxf could not be found.", "DXF File Not Found: " + beside}},
      {"logging off: only the first line",
       "nothere.dxf",
       Source(),
       false,
       {"DXF File : nothere.dxf could not be found."}},
      {"a Windows name: its bare name beside the source",
       "C:\\CAD\\nothere.dxf",
       Source(),
       true,
       {"DXF File : C:\\CAD\\nothere.dxf could not be found.", "DXF File Not Found: " + beside}},
      {"no source file: the name as written",
       "/no/such/place.dxf",
       "",
       true,
       {"DXF File : /no/such/place.dxf could not be found.", "DXF File Not Found: /no/such/place.dxf"}},
  };
  for (const auto& c : cases) {
    ui.logged.clear();
    env.LoggingOn = c.logging;
    DxfDrawing d{{{1, 2, 3, 4, 0}}};
    EXPECT_FALSE(LoadDxf(c.written, c.source, false, env, d)) << c.name;
    EXPECT_EQ(ui.logged, c.logged) << c.name;
  }
}

TEST_F(DxfFiles, TheNameAsWrittenElseTheBareNameBesideTheSourceFile) {
  WriteFile(dir / "maps/House.DXF", R12({{{0, 0}, {1, 0}}}));
  WriteFile(dir / "elsewhere/plan.dxf", R12({{{0, 0}, {2, 0}}}));
  WriteFile(dir / "elsewhere/house.dxf", R12({{{0, 0}, {3, 0}}}));
  const struct {
    const char* name;
    std::string written;
    fs::path want;  // empty: not found
  } cases[] = {
      {"absolute as written", (dir / "elsewhere/plan.dxf").string(), dir / "elsewhere/plan.dxf"},
      {"as written wins over the one beside", (dir / "elsewhere/house.dxf").string(), dir / "elsewhere/house.dxf"},
      {"a Windows path: the bare name, any letter case", "C:\\CAD\\HOUSE.dxf", dir / "maps/House.DXF"},
      {"a relative name that is not here", "drawings/house.dxf", dir / "maps/House.DXF"},
      {"a missing folder as written", (dir / "gone/house.dxf").string(), dir / "maps/House.DXF"},
      {"not beside the source", "plan.dxf", {}},
      {"a folder name is no file", (dir / "maps").string(), {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindDxfFile(c.written, Source()), c.want) << c.name;

  DxfDrawing d;
  ASSERT_TRUE(LoadDxf("C:\\CAD\\HOUSE.dxf", Source(), true, env, d));
  ASSERT_EQ(d.segments.size(), 1u);
  EXPECT_EQ(d.segments[0].x1, 1);
  EXPECT_TRUE(ui.logged.empty());
}

TEST_F(DxfFiles, OffsetOrNotFromTheSameCachedFile) {
  // The cache keeps the file's coordinates: the offset is the waypoint's choice.
  WriteFile(dir / "maps/sq.dxf", kSquare);
  for (int round = 0; round < 2; ++round)
    for (bool noOffset : {false, true}) {
      DxfDrawing d;
      ASSERT_TRUE(LoadDxf("sq.dxf", Source(), noOffset, env, d));
      ASSERT_EQ(d.segments.size(), 4u);
      EXPECT_EQ(d.segments[0].x0, noOffset ? 100 : 0) << round;
      EXPECT_EQ(d.segments[0].y0, noOffset ? -200 : 0) << round;
      const auto lines = PlaceDxf(d, kPx, kPy, 1, 0, 0.05);
      EXPECT_EQ(lines[0].front(), noOffset ? DxfPoint(kPx + 2000, kPy - 4000) : DxfPoint(kPx, kPy));
    }
}

TEST_F(DxfFiles, TheCacheKnowsTheFileByPathSizeAndTime) {
  const fs::path p = dir / "maps/c.dxf";
  WriteFile(p, R12({{{0, 0}, {1, 0}}}));
  const auto stamp = fs::last_write_time(p);
  DxfDrawing d;
  ASSERT_TRUE(LoadDxf(p.string(), "", true, env, d));
  ASSERT_EQ(d.segments.size(), 1u);
  EXPECT_EQ(d.segments[0].x1, 1);

  // Same size, same time: the redraw takes the cached drawing without reading.
  WriteFile(p, R12({{{0, 0}, {7, 0}}}));
  fs::last_write_time(p, stamp);
  ASSERT_TRUE(LoadDxf(p.string(), "", true, env, d));
  EXPECT_EQ(d.segments[0].x1, 1);

  // A new time: read again.
  fs::last_write_time(p, stamp + std::chrono::seconds(5));
  ASSERT_TRUE(LoadDxf(p.string(), "", true, env, d));
  EXPECT_EQ(d.segments[0].x1, 7);

  // A new size with the old time: read again.
  WriteFile(p, R12({{{0, 0}, {7, 0}, {7, 8}}}));
  fs::last_write_time(p, stamp + std::chrono::seconds(5));
  ASSERT_TRUE(LoadDxf(p.string(), "", true, env, d));
  EXPECT_EQ(d.segments.size(), 2u);
}

TEST_F(DxfFiles, AFileBeyondTheSegmentLimitIsDrawnInPartAndSaysSo) {
  std::string t = "  0\nPOLYLINE\n";
  for (size_t i = 0; i < kDxfMaxSegments + 2; ++i) t += "  0\nVERTEX\n 10\n" + std::to_string(i % 100) + "\n 20\n0\n";
  WriteFile(dir / "maps/big.dxf", t + "  0\nSEQEND\n");
  DxfDrawing d;
  ASSERT_TRUE(LoadDxf("big.dxf", Source(), false, env, d));
  EXPECT_EQ(d.segments.size(), kDxfMaxSegments);
  EXPECT_TRUE(d.truncated);
  EXPECT_EQ(ui.logged, std::vector<std::string>{"DXF File : big.dxf is too large; only its first part is drawn."});
}

// ---------------------------------------------------------------------------------------
// Real drawings

bool HasPolylineLine(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= 8) {
      std::string head = line.substr(0, 8);
      for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (head == "POLYLINE") return true;
    }
  }
  return false;
}

TEST(DxfRealFiles, LibreCadPartsAndOpenScadExamples) {
  // Both packages come from scripts/setup. Their drawings are DXF 2000 and later, whose
  // polylines are LWPOLYLINE: the scanner must read every file without harm, find
  // segments in those that hold POLYLINE entities and draw nothing from the others.
  const struct {
    const char* package;
    fs::path folder;
    size_t least;
  } sources[] = {{"librecad-data", "/usr/share/librecad/library", 1000},
                 {"openscad", "/usr/share/openscad/examples", 4}};
  maplib::RecordingUserInterface ui;
  AnnotationEnvironment env;
  env.UI = &ui;
  for (const auto& src : sources) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(src.folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string ext = it->path().extension().string();
      for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (ext == ".dxf" && it->is_regular_file()) files.push_back(it->path());
    }
    ASSERT_GE(files.size(), src.least) << src.package
                                       << " is not installed (scripts/setup installs it): " << src.folder;
    size_t withPolylines = 0, segments = 0;
    for (const fs::path& f : files) {
      DxfDrawing d;
      ASSERT_TRUE(LoadDxf(f.string(), "", false, env, d)) << f;
      EXPECT_FALSE(d.truncated) << f;
      const bool polylines = HasPolylineLine(f);
      withPolylines += polylines;
      segments += d.segments.size();
      if (polylines) {
        EXPECT_GT(d.segments.size(), 0u) << f;
      } else {
        EXPECT_EQ(d.segments.size(), 0u) << f;
      }
      for (const auto& l : PlaceDxf(d, 100, 100, 0.5, 30, 0.25))
        for (const DxfPoint& p : l) ASSERT_TRUE(std::isfinite(p.first) && std::isfinite(p.second)) << f;
    }
    RecordProperty(std::string(src.package) + "_files", static_cast<int>(files.size()));
    RecordProperty(std::string(src.package) + "_with_polyline", static_cast<int>(withPolylines));
    RecordProperty(std::string(src.package) + "_segments", static_cast<int>(segments));
  }
  EXPECT_TRUE(ui.logged.empty());
}

// ---------------------------------------------------------------------------------------
// GDAL's DXF reader as the oracle: the same file, read by both, must give the same
// lines and arcs in the file's coordinates.

// The points of every LINESTRING in ogrinfo's feature dump.
std::vector<std::vector<DxfPoint>> OgrLines(const std::string& out) {
  std::vector<std::vector<DxfPoint>> lines;
  size_t at = 0;
  while ((at = out.find("LINESTRING (", at)) != std::string::npos) {
    at += 12;
    const size_t end = out.find(')', at);
    std::vector<DxfPoint> pts;
    std::string body = out.substr(at, end - at);
    for (char& ch : body)
      if (ch == ',') ch = ' ';
    std::istringstream in(body);
    double x, y;
    while (in >> x >> y) pts.push_back({x, y});
    lines.push_back(pts);
    at = end;
  }
  return lines;
}

double DistanceToLines(const DxfPoint& p, const std::vector<std::vector<DxfPoint>>& lines) {
  double best = INFINITY;
  for (const auto& l : lines)
    for (size_t i = 0; i + 1 < l.size(); ++i) {
      const double vx = l[i + 1].first - l[i].first, vy = l[i + 1].second - l[i].second;
      const double len2 = vx * vx + vy * vy;
      double t = len2 > 0 ? ((p.first - l[i].first) * vx + (p.second - l[i].second) * vy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, Dist(p, {l[i].first + t * vx, l[i].second + t * vy}));
    }
  return best;
}

TEST(DxfOracle, GdalDrawsTheSameLinesAndArcs) {
  ASSERT_TRUE(testsupport::HaveProgram("ogrinfo")) << "gdal-bin is not installed (scripts/setup installs it)";
  testsupport::TempDir dir;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"the square with a half-circle side", kSquare},
      {"arcs of both senses, minor and major",
       R12({{{0, 0, -0.5}, {30, 10, 2.5}, {40, -5, 0.2}, {20, -20, -3}, {0, -10, 0}, {-5, 5}},
            {{50, 50, 1}, {50, 60, -1}, {60, 60}}})},
  };
  for (const auto& c : cases) {
    const fs::path p = dir / "oracle.dxf";
    WriteFile(p, c.text);
    const auto r = testsupport::RunProgram({"ogrinfo", "-ro", "-al", "-q", p.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto gdal = OgrLines(r.out);
    ASSERT_FALSE(gdal.empty()) << c.name << "\n" << r.out;

    // Ours in the file's coordinates: 100 pixels per unit, placed at the origin without
    // the offset, y turned back to north.
    constexpr double k = 100;
    std::vector<std::vector<DxfPoint>> ours;
    for (const auto& l : PlaceDxf(ParseDxf(c.text, true), 0, 0, 1, 0, 1 / k)) {
      ours.emplace_back();
      for (const DxfPoint& p : l) ours.back().push_back({p.first / k, -p.second / k});
    }
    // GDAL breaks arcs every 4 degrees; with radii up to about 30 units its pieces cut
    // corners by up to 30 (1 - cos 2 deg) = 0.018 units. Ours are finer.
    size_t checked = 0;
    for (const auto& l : ours)
      for (const DxfPoint& q : l) {
        EXPECT_LT(DistanceToLines(q, gdal), 0.03) << c.name << " ours (" << q.first << ", " << q.second << ")";
        ++checked;
      }
    for (const auto& l : gdal)
      for (const DxfPoint& q : l) {
        EXPECT_LT(DistanceToLines(q, ours), 0.03) << c.name << " GDAL's (" << q.first << ", " << q.second << ")";
        ++checked;
      }
    EXPECT_GT(checked, 100u) << c.name;
  }
}

}  // namespace
