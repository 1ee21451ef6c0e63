// The geometry of drawing annotations: pixels, clipping, placement, symbols, labels,
// paths and the slide show.
#include <gtest/gtest.h>

#include "tests/annotations/testmap.h"

#include <cmath>

#include "annotations/rendergeometry.h"
#include "geodesy/area.h"
#include "geodesy/utm.h"

using namespace annotations;

namespace {

using annotest::TestMap;

RenderParams Params(double zoomPercent = 100) {
  RenderParams p;
  p.width = 400;
  p.height = 300;
  p.mppX = 10 / (zoomPercent / 100);
  p.mppY = -p.mppX;
  return p;
}

geodesy::LatLon LL(long double e, long double n) {
  geodesy::LatLon ll;
  geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, e, n), geodesy::kNAD27, ll);
  return ll;
}

void Add(AnnotationSet& set, int slot, long double e, long double n, uint8_t lineMode = kLineOff) {
  Annotation& a = set.Annotations[slot];
  a.InUse = true;
  a.Position = LL(e, n);
  a.Style = FactoryStyle();
  a.Style.Line.LineMode = lineMode;
}

}  // namespace

TEST(RenderGeometry, PointsFontsAndPixels) {
  struct Case {
    double points, dpi;
    int pixels, font;
  } cases[] = {{0, 96, 1, 6}, {1, 96, 1, 6}, {2, 96, 3, 6}, {11, 96, 15, 15}, {12, 300, 50, 50}, {-4, 96, 1, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(PointsToPixels(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
    EXPECT_EQ(FontPixels(c.points, c.dpi), c.font) << c.points << " pt at " << c.dpi;
  }
  const maplib::MapInfoRecord map = TestMap();
  RenderParams p = Params(200);  // 5 m a pixel
  p.originX = 100;
  p.originY = 50;
  const Pixel px = UtmToCanvas(421000, 4514000, map, p);
  EXPECT_DOUBLE_EQ(px.x, 1000 / 5.0 - 100);
  EXPECT_DOUBLE_EQ(px.y, 1000 / 5.0 - 50);
}

TEST(RenderGeometry, ClipRectangleAndCohenSutherland) {
  RenderParams p = Params();
  ClipRect r = ClipOf(p);
  EXPECT_EQ(r.right, 399);
  p.grid = true;
  r = ClipOf(p);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.bottom, 299 - 12);
  struct Case {
    double x0, y0, x1, y1;
    bool visible;
    double cx0, cy0, cx1, cy1;
  } cases[] = {
      {50, 50, 100, 100, true, 50, 50, 100, 100},      // inside
      {0, 100, 400, 100, true, 12, 100, 387, 100},     // across, cut at both sides
      {0, 0, 5, 5, false, 0, 0, 0, 0},                 // in the margin
      {-100, 150, 100, 150, true, 12, 150, 100, 150},  // one end outside
      {0, 0, 400, 300, true, 16, 12, 383, 287},        // the diagonal: cut at top and bottom
  };
  for (const Case& c : cases) {
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    ASSERT_EQ(ClipSegment(x0, y0, x1, y1, r), c.visible) << c.x0 << "," << c.y0;
    if (!c.visible) continue;
    EXPECT_NEAR(x0, c.cx0, 0.5);
    EXPECT_NEAR(y0, c.cy0, 0.5);
    EXPECT_NEAR(x1, c.cx1, 0.5);
    EXPECT_NEAR(y1, c.cy1, 0.5);
  }
}

TEST(FirstSweep, PlacementAccumulationAndJoiningLines) {
  const maplib::MapInfoRecord map = TestMap();
  AnnotationSet set;
  // A 300 x 400 m right triangle walked clockwise (north up): 420 500/4 514 500, north
  // 400 m, then east 300 m.
  Add(set, 50, 420500, 4514500, kLineStart);
  Add(set, 51, 420500, 4514900, kLineOn);
  Add(set, 52, 420800, 4514900, kLineOn);
  Add(set, 53, 421000, 4513000, kLineOff);
  const auto lines = FirstSweep(set, map, 0, Params(), true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].slot, 51);
  EXPECT_NEAR(lines[0].from.x, 50, 0.01);
  EXPECT_NEAR(lines[0].from.y, 50, 0.01);
  EXPECT_NEAR(lines[0].to.y, 10, 0.01);
  EXPECT_NEAR(static_cast<double>(set.Annotations[51].Style.AccumDist), 400, 0.01);
  EXPECT_NEAR(static_cast<double>(set.Annotations[52].Style.AccumDist), 700, 0.01);
  // Clockwise is positive: half of 300 x 400.
  EXPECT_NEAR(static_cast<double>(set.Annotations[52].Style.AccumArea), 60000, 0.5);
  EXPECT_EQ(set.Annotations[53].Style.AccumDist, 0);  // a new run
  EXPECT_EQ(set.Annotations[52].ScreenCache.X, 80);
  EXPECT_EQ(set.Annotations[52].ScreenCache.Y, 10);
  EXPECT_EQ(set.Annotations[52].ScreenCache.Map, 0);
  EXPECT_TRUE(set.Annotations[52].OnScreen);
  EXPECT_EQ(set.Annotations[52].UTMCache.Zone, 12);
}

TEST(FirstSweep, AWaypointBeyondTheCollarBreaksBothLinesWhenCollarsAreNotAnnotated) {
  const maplib::MapInfoRecord map = TestMap();
  AnnotationSet set;
  Add(set, 50, 420500, 4514500, kLineStart);
  Add(set, 51, 430000, 4514500, kLineOn);  // well east of the map
  Add(set, 52, 421500, 4514000, kLineOn);
  EXPECT_TRUE(FirstSweep(set, map, 0, Params(), false).empty());
  EXPECT_FALSE(set.Annotations[51].OnScreen);
  EXPECT_EQ(set.Annotations[51].ScreenCache.X, -1);
  // Annotated collars place it (off the canvas) and both lines are drawn as far as they show.
  EXPECT_EQ(FirstSweep(set, map, 0, Params(), true).size(), 2u);
}

TEST(FirstSweep, ReservedSlotsOnlyOnTheScreenAndAFreeSlotBreaksTheChain) {
  const maplib::MapInfoRecord map = TestMap();
  AnnotationSet set;
  Add(set, kSlotSpike, 421000, 4514000);
  Add(set, 50, 420500, 4514500, kLineStart);
  Add(set, 52, 421500, 4514000, kLineOn);  // slot 51 is free
  RenderParams printer = Params();
  printer.mode = RenderMode::Printer;
  EXPECT_TRUE(FirstSweep(set, map, 0, printer, true).empty());
  EXPECT_FALSE(DrawnInSecondSweep(set, kSlotSpike, printer));
  EXPECT_TRUE(DrawnInSecondSweep(set, 50, printer));
  FirstSweep(set, map, 0, Params(), true);
  EXPECT_TRUE(DrawnInSecondSweep(set, kSlotSpike, Params()));
}

TEST(FirstSweep, TheUtmFormIsRemadeForAnotherMap) {
  maplib::MapInfoRecord map = TestMap();
  AnnotationSet set;
  Add(set, 50, 421000, 4514000);
  FirstSweep(set, map, 0, Params(), true);
  EXPECT_NEAR(static_cast<double>(set.Annotations[50].UTMCache.Easting), 421000, 0.01);
  map.UTMZone = 11;  // another map, in the zone to the west
  FirstSweep(set, map, 7, Params(), true);
  EXPECT_EQ(set.Annotations[50].UTMCache.Zone, 11);
  EXPECT_GT(set.Annotations[50].UTMCache.Easting, 900000);
  EXPECT_EQ(set.Annotations[50].ScreenCache.Map, 7);
}

TEST(Symbols, OutlinesForEachKind) {
  RenderParams p = Params();  // 10 m a pixel
  SymbolStyle s = FactoryStyle().Symbol;
  s.SymX = 100;
  s.SymY = 50;
  struct Case {
    uint8_t kind;
    SymbolShape::Kind shape;
    std::vector<Pixel> points;
  } cases[] = {
      {kSymbolLine, SymbolShape::Kind::Lines, {{0, 0}, {10, -5}}},
      {kSymbolSquare, SymbolShape::Kind::Polygon, {{5, -5}, {5, 5}, {-5, 5}, {-5, -5}}},
      {kSymbolRectangle, SymbolShape::Kind::Polygon, {{5, -2.5}, {5, 2.5}, {-5, 2.5}, {-5, -2.5}}},
      {kSymbolRectBL, SymbolShape::Kind::Polygon, {{0, 0}, {0, -5}, {10, -5}, {10, 0}}},
      {kSymbolRectBC, SymbolShape::Kind::Polygon, {{5, 0}, {5, -5}, {-5, -5}, {-5, 0}}},
      {kSymbolRectBR, SymbolShape::Kind::Polygon, {{0, 0}, {0, -5}, {-10, -5}, {-10, 0}}},
      {kSymbolCross, SymbolShape::Kind::Lines, {{-5, 2.5}, {5, -2.5}, {5, 2.5}, {-5, -2.5}}},
  };
  for (const Case& c : cases) {
    s.SymKind = c.kind;
    const SymbolShape shape = SymbolGeometry(s, p);
    EXPECT_EQ(shape.kind, c.shape) << int(c.kind);
    ASSERT_EQ(shape.points.size(), c.points.size()) << int(c.kind);
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(shape.points[i].x, c.points[i].x, 1e-9) << int(c.kind) << " point " << i;
      EXPECT_NEAR(shape.points[i].y, c.points[i].y, 1e-9) << int(c.kind) << " point " << i;
    }
  }
  // Turned clockwise: a line pointing north turned by 90 degrees points east.
  s.SymKind = kSymbolLine;
  s.SymX = 0;
  s.SymRotation = 90;
  const SymbolShape turned = SymbolGeometry(s, p);
  EXPECT_NEAR(turned.points[1].x, 5, 1e-9);
  EXPECT_NEAR(turned.points[1].y, 0, 1e-9);
  // The triangle: side max(X, Y), vertices side/sqrt(3) from the point, the first up.
  s.SymKind = kSymbolTriangle;
  s.SymX = 0;
  s.SymY = 173.2050808;
  s.SymRotation = 0;
  const SymbolShape tri = SymbolGeometry(s, p);
  ASSERT_EQ(tri.points.size(), 3u);
  EXPECT_NEAR(tri.points[0].x, 0, 1e-6);
  EXPECT_NEAR(tri.points[0].y, -10, 1e-6);
  EXPECT_NEAR(std::hypot(tri.points[1].x - tri.points[2].x, tri.points[1].y - tri.points[2].y), 17.3205, 1e-3);
  // Circle, ring and the dot with its gap.
  s.SymKind = kSymbolRing;
  s.SymX = 100;
  s.SymMarker = 3;
  const SymbolShape ring = SymbolGeometry(s, p);
  EXPECT_EQ(ring.kind, SymbolShape::Kind::Ellipse);
  EXPECT_FALSE(ring.filled);
  EXPECT_DOUBLE_EQ(ring.rx, 5);
  EXPECT_EQ(ring.dotRadius, 4);
  EXPECT_EQ(ring.gap, 4);
  s.SymMarker = -1;
  EXPECT_EQ(SymbolGeometry(s, p).dotRadius, -1);
}

TEST(Symbols, WindBarbs) {
  RenderParams p = Params();
  p.dpi = 72;  // one point a pixel
  SymbolStyle s = FactoryStyle().Symbol;
  s.SymKind = kSymbolWind;
  s.SymWidth = 2;
  auto count = [&](double speed, double& staff) {
    s.SymX = speed;
    const SymbolShape shape = SymbolGeometry(s, p);
    staff = std::hypot(shape.points[1].x, shape.points[1].y);
    return (shape.points.size() - 2) / 2;  // segments besides the staff
  };
  double staff = 0;
  // 75: one pennant (two segments), two full barbs, one half barb.
  EXPECT_EQ(count(75, staff), 5u);
  EXPECT_NEAR(staff, 52, 1e-9);
  // 125: two pennants (four segments), then 25 = two full barbs and a half barb.
  EXPECT_EQ(count(125, staff), 7u);
  EXPECT_NEAR(staff, 52 + 18, 1e-9);  // longer by nine widths above 120
  s.SymRotation = 90;                 // the staff points east; the barbs stand to its right (south)
  s.SymX = 10;
  const SymbolShape east = SymbolGeometry(s, p);
  EXPECT_NEAR(east.points[1].x, 52, 1e-9);
  EXPECT_NEAR(east.points[1].y, 0, 1e-9);
  EXPECT_GT(east.points[3].y, 0);
}

TEST(Labels, BlockCentreForEveryDirection) {
  const Pixel at{100, 100};
  // A 40 x 20 block (two lines of 10), offset 3 and gap 2: g = 5, W = 20, H = 10.
  const std::vector<double> widths{40, 30};
  const Pixel expected[] = {{100, 85}, {125, 85}, {125, 100}, {125, 115}, {100, 115},
                            {75, 115}, {75, 100}, {75, 85},   {100, 100}};
  for (int d = 0; d < 9; ++d) {
    const LabelLayout l = LayoutLabel(widths, 10, d, 0, 3, 2, at);
    EXPECT_DOUBLE_EQ(l.centre.x, expected[d].x) << d;
    EXPECT_DOUBLE_EQ(l.centre.y, expected[d].y) << d;
  }
  const LabelLayout l = LayoutLabel(widths, 10, 2, 0, 3, 2, at);
  ASSERT_EQ(l.lineOrigins.size(), 2u);
  EXPECT_DOUBLE_EQ(l.lineOrigins[0].x, 105);  // the block's left edge
  EXPECT_DOUBLE_EQ(l.lineOrigins[0].y, 90);   // the block's top
  EXPECT_DOUBLE_EQ(l.lineOrigins[1].y, 100);  // the next line below it
}

TEST(Labels, RotatedBlocks) {
  const Pixel at{0, 0};
  // Turned 90 degrees, a 40 x 10 block stands 10 wide and 40 high.
  const LabelLayout l = LayoutLabel({40}, 10, 2, 90, 0, 0, at);
  EXPECT_DOUBLE_EQ(l.angle, 90);
  EXPECT_NEAR(l.centre.x, 5, 1e-9);
  // The first line's top-left corner, turned counter-clockwise about the centre.
  EXPECT_NEAR(l.lineOrigins[0].x, 5 - 5, 1e-9);
  EXPECT_NEAR(l.lineOrigins[0].y, 20, 1e-9);
  EXPECT_DOUBLE_EQ(LayoutLabel({40}, 10, 2, 0.4, 0, 0, at).angle, 0);  // under half a degree: none
  EXPECT_DOUBLE_EQ(LayoutLabel({40}, 10, 2, -90, 0, 0, at).angle, 270);
}

TEST(Labels, TextFromTheSwitchesAndLines) {
  Annotation a;
  a.Name = "Camp";
  a.Desc = "Lake|shore";
  a.Note = "";
  RenderParams p;
  p.names = true;
  p.descriptions = true;
  p.notes = true;
  EXPECT_EQ(LabelText(a, p), "Camp; Lake|shore");
  p.names = false;
  EXPECT_EQ(LabelText(a, p), "Lake|shore");
  EXPECT_EQ(SplitLabelLines("a|b||c"), (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(Paths, SegmentsPensAndAccumulation) {
  RenderParams p = Params();  // 10 m a pixel
  ClipRect clip = ClipOf(p);
  const PathResult r = WalkPath("Red;3;300,0;0,-400;Bogus;x,y;-300,400", {100, 100}, p, clip);
  ASSERT_EQ(r.segments.size(), 3u);
  EXPECT_EQ(r.segments[0].colour, 0x0000FFu);
  EXPECT_EQ(r.segments[0].widthPixels, 4);
  EXPECT_DOUBLE_EQ(r.segments[0].to.x, 130);
  EXPECT_DOUBLE_EQ(r.segments[1].to.y, 140);  // 400 m south is 40 pixels down
  EXPECT_NEAR(static_cast<double>(r.distance), 1200, 1e-9);
  // The closed 300-400-500 triangle, walked east, south, back: clockwise, positive.
  EXPECT_NEAR(static_cast<double>(r.area), 60000, 1e-6);
  // A vertex outside the clip breaks the path until the next one inside.
  const PathResult broken = WalkPath("0,2000;0,-2000;100,0", {100, 100}, p, clip);
  ASSERT_EQ(broken.segments.size(), 1u);
  EXPECT_DOUBLE_EQ(broken.segments[0].from.x, 100);
  EXPECT_DOUBLE_EQ(broken.segments[0].to.x, 110);
  // A single offset 100 m east: a line ten pixels long.
  const PathResult one = WalkPath("100,0", {50, 50}, p, clip);
  ASSERT_EQ(one.segments.size(), 1u);
  EXPECT_EQ(one.segments[0].colour, 0xFF0000u);  // blue
  EXPECT_NEAR(static_cast<double>(one.distance), 100, 1e-9);
}

TEST(SlideShow, StepsOverFlaggedWaypointsBothWays) {
  AnnotationSet set;
  SlideShow show;
  EXPECT_EQ(show.Start(set).text, "No Slides found.");
  for (int slot : {60, 70, 80}) {
    set.Annotations[slot].InUse = true;
    set.Annotations[slot].Style.Slide = slot != 70;
    set.Annotations[slot].Desc = "s" + std::to_string(slot);
  }
  EXPECT_EQ(show.Start(set).slot, 60);
  const auto next = show.Next(set);
  EXPECT_EQ(next.slot, 80);
  EXPECT_EQ(next.text, "Slide s80 shown.");
  EXPECT_EQ(show.Next(set).slot, 60);  // wraps around
  EXPECT_EQ(show.Previous(set).slot, 80);
}
