// The measuring aids of the map window: the spike box, the bombsight's traced distance
// and area, the pencil trace and the perimeter/area dialog.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "geodesy/utm.h"
#include "maplib/inifile.h"
#include "viewer/measure/bombsight.h"
#include "viewer/measure/distanceareadialog.h"
#include "viewer/measure/distareatokens.h"
#include "viewer/measure/pencil.h"
#include "viewer/measure/spikedistance.h"
#include "viewer/qtext.h"

namespace {

using viewer::DrawSegment;

// ---------------------------------------------------------------------------------------
// Spike box

TEST(SpikeBox, ThreeFourFiveInEveryUnit) {
  // 300 m east, 400 m north: 500 m at 36.9 degrees; the numbers worked out by hand.
  const char* expected[viewer::kSpikeUnitCount] = {
      "{(   984,  1,312)  1,640 Feet  @  36.9\xB0}",   "{( 328.1,  437.4)  546.8 Yards  @  36.9\xB0}",
      "{( 300.0,  400.0)  500.0 Meters  @  36.9\xB0}", "{( 0.186,  0.249)  0.311 Miles  @  36.9\xB0}",
      "{(  59.7,   79.5)   99.4 Rods  @  36.9\xB0}",   "{( 14.91,  19.88)  24.85 Chains  @  36.9\xB0}",
      "{( 1,491,  1,988)  2,485 Links  @  36.9\xB0}",
  };
  // SpikeDistanceItems gives one text per unit, in the order of the expected array: feet, yards,
  // meters, miles, rods, chains, links. For example, 300 m is 300 / 0.3048 = 984.25 ft, written
  // "984", and the bearing atan2(300, 400) is 36.87 degrees, written "36.9".
  const viewer::SpikeItems items = viewer::SpikeDistanceItems(300, 400);
  // The index is streamed so that a failure names the unit whose text differs.
  for (int i = 0; i < viewer::kSpikeUnitCount; ++i) EXPECT_EQ(items[i], expected[i]) << "item " << i;
}

// The cases pin the bearing as measured clockwise from north, with east 90, south 180 and west
// 270. Due north is written 360 rather than 0, and a zero offset is written 90.
TEST(SpikeBox, BearingsReadClockwiseFromNorthWithNorthAs360) {
  struct Case {
    long double dE, dN;
    const char* text;  // what the Meters item ends with
  } cases[] = {
      {0, 100, "@ 360.0\xB0}"},      {100, 0, "@  90.0\xB0}"},        {0, -100, "@ 180.0\xB0}"},
      {-100, 0, "@ 270.0\xB0}"},     {0, 0, "@  90.0\xB0}"},          {-100, 100, "@ 315.0\xB0}"},
      {100, -100, "@ 135.0\xB0}"},   {-0.0001L, 100, "@ 360.0\xB0}"},  // a hair west of north
      {-100, -0.0L, "@ 270.0\xB0}"},                                   // atan2 gives -180 here
  };
  // Each case checks only the tail of the Meters text, so the distance part of the text does not
  // matter here.
  for (const auto& c : cases) {
    // Index 2 is the Meters item, as the array in the first case shows.
    const std::string item = viewer::SpikeDistanceItems(c.dE, c.dN)[2];
    EXPECT_TRUE(item.ends_with(c.text)) << item << " for " << static_cast<double>(c.dE) << ", "
                                        << static_cast<double>(c.dN);
  }
  // SpikeBearing gives the raw value behind the texts: exactly 360 for due north and 90 when both
  // offsets are zero.
  EXPECT_EQ(viewer::SpikeBearing(0, 1), 360.0L);
  EXPECT_EQ(viewer::SpikeBearing(0, 0), 90.0L);
}

// The limit applies to the distance, not to each axis. 9,999,999.9 m along one axis is still
// measured, and 10,000,000 m is already too large. (-8,000,000, 6,000,000) has a hypotenuse of
// sqrt(64e12 + 36e12) = 10,000,000 m, so it is too large although neither axis reaches the limit.
TEST(SpikeBox, BeyondTenThousandKilometresSaysTooLarge) {
  const char* tooLarge[viewer::kSpikeUnitCount] = {
      "{distance to Spike too large} Feet",   "{distance to Spike too large} Yards",
      "{distance to Spike too large} Meters", "{distance to Spike too large} Miles",
      "{distance to Spike too large} Rods",   "{distance to Spike too large} Chains",
      "{distance to Spike too large} Links",
  };
  struct Case {
    long double dE, dN;
    bool tooFar;
  } cases[] = {{9999999.9L, 0, false}, {0, -9999999.9L, false}, {10000000, 0, true}, {-8000000, 6000000, true}};
  for (const auto& c : cases) {
    const viewer::SpikeItems items = viewer::SpikeDistanceItems(c.dE, c.dN);
    // All seven items switch to the too-large text together, so every unit must agree with the
    // case's expectation.
    for (int i = 0; i < viewer::kSpikeUnitCount; ++i) EXPECT_EQ(items[i] == tooLarge[i], c.tooFar) << items[i];
  }
}

TEST(SpikeBox, SpikeIsForcedIntoTheMapsZone) {
  // The spike lies in zone 11 by its longitude; the map is a zone-12 map, so both
  // positions must be measured in zone 12.
  geodesy::LatLon spike;
  // A zone-12 easting of 230,000 lies far enough west that its longitude falls in zone 11, which
  // the next assertion confirms.
  ASSERT_TRUE(geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 230000, 4510000), geodesy::kNAD27, spike));
  ASSERT_EQ(geodesy::ZoneOfLongitude(spike.X), 11);
  // The cursor is 300 m east and 400 m north of the spike in zone-12 terms. So the Meters item
  // must read exactly as in the 3-4-5 case, which only holds if both positions are taken in the
  // map's zone.
  const auto items = viewer::UpdateSpikeDistance(spike, 12, 230300, 4510400);
  // The result is optional: an empty one means the caller keeps the texts it already shows.
  ASSERT_TRUE(items);
  EXPECT_EQ((*items)[2], "{( 300.0,  400.0)  500.0 Meters  @  36.9\xB0}");
}

TEST(SpikeBox, SpikeOnTheFarSideOfTheEarthIsTooFar) {
  // On the equator 81 degrees west of the zone's meridian: some 16,000 km out in zone 12.
  const auto items = viewer::UpdateSpikeDistance(geodesy::MakeLatLon(0, -30), 12, 430000, 4510000);
  // A spike too far away still yields a result. Only its texts are replaced by the too-large
  // message.
  ASSERT_TRUE(items);
  // Index 3 is the Miles item.
  EXPECT_EQ((*items)[3], "{distance to Spike too large} Miles");
}

// Positions that cannot be measured give no result: a NaN easting or an infinite northing leaves
// the existing texts in place.
TEST(SpikeBox, PositionsThatCannotBeMeasuredLeaveTheTextsAlone) {
  const geodesy::LatLon spike = geodesy::MakeLatLon(40.7L, -111.9L);
  EXPECT_FALSE(viewer::UpdateSpikeDistance(spike, 12, std::numeric_limits<long double>::quiet_NaN(), 4510000));
  EXPECT_FALSE(viewer::UpdateSpikeDistance(spike, 12, 430000, std::numeric_limits<long double>::infinity()));
}

TEST(SpikeBox, PreviousItemIsSelectedAgainInsideTheList) {
  // Items 0 to 6 are reselected as they were. No selection (-1) and 7, which is past the seven
  // items, both fall back to item 0.
  const struct { int previous, selected; } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {6, 6}, {7, 0}};
  for (const auto& c : cases) EXPECT_EQ(viewer::SpikeItemToReselect(c.previous), c.selected) << c.previous;
}

// ---------------------------------------------------------------------------------------
// Bombsight: traced distance and area

// One metre a pixel: easting 1000 is pixel x 0, northing 2000 is pixel y 0.
struct Bombsight {
  // The trace keeps its state between events: the anchor, the running distance and the area, all
  // changed only by MouseDrag and Zero.
  viewer::BombsightTrace trace;
  int unit = 2;  // Meters
  // The value 0 turns area tracing off. The zeroing and no-area cases show that any nonzero value
  // turns it on.
  int areaUnits = 0;

  // The ground position is offset from (1000, 2000). The pixel is (e, -n) because screen y grows
  // downward while northing grows upward.
  viewer::DragResult Move(long double e, long double n, bool left = true, bool alt = false, bool bombTool = true) {
    viewer::DragEvent ev;
    ev.leftDown = left;
    ev.bombTool = bombTool;
    ev.alt = alt;
    ev.easting = 1000 + e;
    ev.northing = 2000 + n;
    ev.mouseX = static_cast<int>(e);
    ev.mouseY = static_cast<int>(-n);
    return trace.MouseDrag(ev, unit, areaUnits);
  }
  // Up releases the left button while keeping the bombsight tool, so only the button state
  // changes.
  viewer::DragResult Up(long double e = 0, long double n = 0) { return Move(e, n, false); }
  // Drags along the corners in 10 m steps, button held throughout.
  void DragThrough(std::vector<std::pair<int, int>> corners) {
    // The first corner only anchors the drag, and every later move is measured from the one before
    // it.
    Move(corners[0].first, corners[0].second);
    for (size_t i = 1; i < corners.size(); ++i) {
      const auto [e0, n0] = corners[i - 1];
      const auto [e1, n1] = corners[i];
      // The longest axis of a leg divided by 10 gives the step count, so (0,0) to (0,100) makes 10
      // moves of 10 m. A leg shorter than 10 makes no moves, which leaves the loop empty and
      // avoids dividing by zero.
      const int steps = std::max(std::abs(e1 - e0), std::abs(n1 - n0)) / 10;
      for (int s = 1; s <= steps; ++s) Move(e0 + (e1 - e0) * s / steps, n0 + (n1 - n0) * s / steps);
    }
  }
};

TEST(Bombsight, FirstEventOfADragOnlyAnchors) {
  Bombsight b;
  const auto r = b.Move(0, 0);
  // The first event of a drag starts it but draws nothing, reports no status and adds no distance.
  EXPECT_TRUE(r.dragging);
  EXPECT_FALSE(r.segment);
  EXPECT_FALSE(r.status);
  EXPECT_EQ(b.trace.Distance(), 0);
  const auto next = b.Move(30, 40);
  ASSERT_TRUE(next.segment);
  // 30 m east and 40 m north make a 50 m step, drawn from pixel (0,0) to (30,-40) in blue with
  // width 2.
  EXPECT_EQ(*next.segment, (DrawSegment{0, 0, 30, -40, annotations::kBlue, 2}));
  EXPECT_EQ(next.status, "Traced Distance [50.000 Meters]");
}

TEST(Bombsight, OnlyTheLeftButtonWithTheBombsightMeasures) {
  Bombsight b;
  // With the left button held but another tool active, no drag starts. A release does not start
  // one either, so nothing is measured.
  EXPECT_FALSE(b.Move(0, 0, /*left=*/true, false, /*bombTool=*/false).dragging);
  EXPECT_FALSE(b.Move(50, 0, /*left=*/true, false, /*bombTool=*/false).dragging);
  EXPECT_FALSE(b.Move(50, 0, /*left=*/false).dragging);
  EXPECT_EQ(b.trace.Distance(), 0);
}

// Holding Alt subtracts each step and draws it in red. Going 100 m out in blue and 100 m back with
// Alt leaves the distance at 0.
TEST(Bombsight, AltTakesTheWayBackOffInRed) {
  Bombsight b;
  b.Move(0, 0);
  for (int e = 10; e <= 100; e += 10) EXPECT_EQ(b.Move(e, 0).segment->colour, annotations::kBlue);
  EXPECT_EQ(b.trace.Distance(), 100);
  viewer::DragResult last;
  for (int e = 90; e >= 0; e -= 10) {
    last = b.Move(e, 0, true, /*alt=*/true);
    EXPECT_EQ(last.segment->colour, annotations::kRed);
  }
  EXPECT_EQ(b.trace.Distance(), 0);
  EXPECT_EQ(last.status, "Traced Distance [0.000 Meters]");
}

// The area is the sum of the triangles fanned from the drag's anchor, so a closed square gives its
// full area wherever the drag starts. Clockwise is positive and counter-clockwise negative. Each
// case has a 400 m perimeter: in the third one, 50 + 100 + 100 + 100 + 50.
TEST(Bombsight, ASquareTracedInOneDragSweepsItsAreaSignedByDirection) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> corners;
    long double area;
    const char* statusEnd;
  } cases[] = {
      {"clockwise", {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, 10000, "; Area 10,000 Meters\xB2"},
      {"counter-clockwise", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, -10000, "; Area -10,000 Meters\xB2"},
      {"clockwise from the middle of a side",
       {{50, 0}, {0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, 0}},
       10000,
       "; Area 10,000 Meters\xB2"},
  };
  for (const auto& c : cases) {
    Bombsight b;
    // With area unit 4 the area is reported in square metres, as the "Meters²" ending shows.
    b.areaUnits = 4;  // square metres
    b.DragThrough(c.corners);
    EXPECT_NEAR(static_cast<double>(b.trace.Area()), static_cast<double>(c.area), 1e-6) << c.name;
    EXPECT_EQ(b.trace.Distance(), 400) << c.name;
    // UpdateTracedDistance builds the status from a given distance. It appends the area only when
    // area tracing is on.
    const auto status = b.trace.UpdateTracedDistance(b.trace.Distance(), b.unit, b.areaUnits);
    EXPECT_EQ(*status, std::string("Traced Distance [400.000 Meters]") + c.statusEnd) << c.name;
  }
}

TEST(Bombsight, NoAreaIsSweptWhileAreaTracingIsOff) {
  Bombsight b;
  // With area units left at 0 the square sweeps no area, and the status has no area part.
  b.DragThrough({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}});
  EXPECT_EQ(b.trace.Area(), 0);
  EXPECT_EQ(*b.trace.UpdateTracedDistance(400, b.unit, b.areaUnits), "Traced Distance [400.000 Meters]");
}

// Each drag fans its area from its own anchor. So two separate squares add up to 20,000 m², with
// no cross-term between them.
TEST(Bombsight, EachDragStartsAFanOfItsOwn) {
  // Two closed squares in two drags, far apart: each adds its own area.
  Bombsight b;
  b.areaUnits = 4;
  b.DragThrough({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}});
  // Two releases are needed: the stray-move cases show that one move without the button does not
  // end a drag.
  b.Up();
  b.Up();
  b.DragThrough({{500, 500}, {500, 600}, {600, 600}, {600, 500}, {500, 500}});
  EXPECT_NEAR(static_cast<double>(b.trace.Area()), 20000, 1e-6);
}

// A single move without the button is treated as a stray and the line goes on. A second one ends
// the drag, so the next press anchors again.
TEST(Bombsight, OneStrayMoveWithoutTheButtonDoesNotBreakTheLine) {
  struct Case {
    int strayMoves;
    bool joined;  // the next drag event continues the line across the gap
  } cases[] = {{1, true}, {2, false}, {5, false}};
  for (const auto& c : cases) {
    Bombsight b;
    b.Move(0, 0);
    b.Move(100, 0);
    // The stray moves at easting 150 add no distance and are not used as points of the line.
    for (int i = 0; i < c.strayMoves; ++i) b.Up(150, 0);
    const auto r = b.Move(200, 0);
    EXPECT_TRUE(r.dragging);
    if (c.joined) {
      ASSERT_TRUE(r.segment) << c.strayMoves;
      // When the line is joined, the segment runs straight from the last drag point (100) to the
      // new one (200), skipping the stray at 150.
      EXPECT_EQ(*r.segment, (DrawSegment{100, 0, 200, 0, annotations::kBlue, 2}));
      EXPECT_EQ(b.trace.Distance(), 200) << c.strayMoves;
    } else {
      // After the drag has ended, the move to 200 only anchors again: dragging is true, but there
      // is no segment and no added distance.
      EXPECT_FALSE(r.segment) << c.strayMoves;
      EXPECT_EQ(b.trace.Distance(), 100) << c.strayMoves;
    }
  }
}

TEST(Bombsight, StatusInTheSpikeBoxUnit) {
  // The box's index 4 is rods, which is not DistanceUnit 4 (survey feet).
  const struct {
    int unit;
    const char* text;
  } cases[] = {
      {0, "Traced Distance [328.08 Feet]"},    {1, "Traced Distance [109.361 Yards]"},
      {2, "Traced Distance [100.000 Meters]"}, {3, "Traced Distance [0.062,14 Miles]"},
      {4, "Traced Distance [19.9 Rods]"},      {5, "Traced Distance [4.97 Chains]"},
      {6, "Traced Distance [497.1 Links]"},
  };
  for (const auto& c : cases) {
    Bombsight b;
    b.unit = c.unit;
    b.Move(0, 0);
    // A 100 m step in each unit gives, for example, 100 / 5.0292 = 19.9 rods and 100 / 20.1168 =
    // 4.97 chains. The precision differs from unit to unit.
    EXPECT_EQ(b.Move(100, 0).status, c.text);
  }
}

// Zero clears both totals whatever the unit. Its message depends only on whether the area unit is
// 0, so units 4 and 2 read the same.
TEST(Bombsight, ZeroingClearsDistanceAndAreaAndSaysWhetherAreaIsTraced) {
  const struct {
    int areaUnits;
    const char* text;
  } cases[] = {
      {0, "Distance zeroed, area disabled (see 'Coordinate and System Options' to enable)."},
      {4, "Distance and Area zeroed."},
      {2, "Distance and Area zeroed."},
  };
  for (const auto& c : cases) {
    Bombsight b;
    b.areaUnits = c.areaUnits;
    b.DragThrough({{0, 0}, {0, 100}, {100, 100}});
    EXPECT_EQ(b.trace.Zero(c.areaUnits), c.text);
    EXPECT_EQ(b.trace.Distance(), 0);
    EXPECT_EQ(b.trace.Area(), 0);
  }
}

// Zeroing keeps the drag and its last point. The next move is measured from that point but not
// drawn, and drawing resumes with the move after it.
TEST(Bombsight, ZeroingInTheMiddleOfADragDrawsNothingUntilTheNextPixel) {
  Bombsight b;
  b.Move(0, 0);
  b.Move(50, 0);
  b.trace.Zero(0);
  const auto r = b.Move(80, 0);  // still the same drag: measured from 50, not drawn
  EXPECT_FALSE(r.segment);
  // The distance is 30: the 50 m before the zeroing is gone, and the move from 50 to 80 is still
  // counted.
  EXPECT_EQ(b.trace.Distance(), 30);
  EXPECT_TRUE(b.Move(90, 0).segment);
}

// ---------------------------------------------------------------------------------------
// Pencil

// Records the window's side: the lock depth must never go below 0 and the dialog is
// only asked under the lock.
struct FakeHost : viewer::PencilHost {
  // depth is the number of outstanding locks. It is raised by LockAnnotations and lowered by
  // UnLockAnnotations.
  int locks = 0, unlocks = 0, depth = 0;
  bool unlockedTooOften = false;
  std::vector<bool> asked;  // the area choice offered, per dialog shown
  // The default answer is the text the dialog returns for "Default Units" perimeter and area, as
  // the DistAreaText cases show.
  std::string answer = " %DIST% %AREA%";
  // When set, AskDistArea throws after recording the request. This checks that the pencil releases
  // its lock on that path too.
  bool throwInDialog = false;

  void LockAnnotations() override {
    ++locks;
    ++depth;
  }
  void UnLockAnnotations() override {
    ++unlocks;
    if (--depth < 0) unlockedTooOften = true;
  }
  std::string AskDistArea(bool areaEnabled) override {
    // The dialog must only be shown while at least one annotation lock is held.
    EXPECT_GT(depth, 0) << "the dialog is shown with the annotations locked";
    asked.push_back(areaEnabled);
    if (throwInDialog) throw std::runtime_error("dialog failed");
    return answer;
  }
};

// One metre a pixel with the view scrolled by (100, 50): the cursor at (e, n) metres
// from the origin is buffer pixel (e, -n) and window pixel (e - 100, -n - 50).
struct Pencil : ::testing::Test {
  // The UTM of the stroke's first point, which the finished annotation must carry as its base
  // coordinate.
  static constexpr long double kE0 = 430000, kN0 = 4510000;
  annotations::AnnotationSet set;
  FakeHost host;
  // The pencil writes its trace into set and goes through host for locking and for the
  // perimeter/area question.
  viewer::PencilTrace pencil{set, host};
  viewer::PenSettings pen;
  annotations::AnnotationStyle style = annotations::FactoryStyle();
  std::string file = "/home/u/trails.hwp";

  // Each event carries the window pixel (buffer pixel minus the scroll), the cursor's UTM in zone
  // 12 and a lat/lon. The lat/lon is a plain scaling of 1e-5 degree per metre, so the origin is
  // (40, -111).
  viewer::TraceResult Move(long double e, long double n, bool left) {
    viewer::TraceEvent ev;
    ev.leftDown = left;
    ev.scrollX = 100;
    ev.scrollY = 50;
    ev.mouseX = static_cast<int>(e) - 100;
    ev.mouseY = static_cast<int>(-n) - 50;
    ev.cursorUTM = geodesy::MakeUTM(12, kE0 + e, kN0 + n);
    ev.cursorLatLon = geodesy::MakeLatLon(40 + n / 1e5L, -111 + e / 1e5L);
    return pencil.MouseTrace(ev, pen, style, file);
  }
  viewer::TraceResult Down(long double e, long double n) { return Move(e, n, true); }
  // The stroke ends with the third move without the button.
  viewer::TraceResult Release() {
    EXPECT_FALSE(Move(0, 0, false).redraw);
    EXPECT_FALSE(Move(0, 0, false).redraw);
    return Move(0, 0, false);
  }
  void Stroke(const std::vector<std::pair<long double, long double>>& points) {
    for (const auto& [e, n] : points) Down(e, n);
  }
  // The annotation in the slot the pencil currently writes to.
  const annotations::Annotation& Trace() const { return set.Annotations[pencil.Slot()]; }

  void TearDown() override {
    // Each test must leave the locks balanced and must never unlock more often than it locked.
    EXPECT_EQ(host.locks, host.unlocks) << "every lock is undone";
    EXPECT_FALSE(host.unlockedTooOften);
  }
};

TEST_F(Pencil, ATwoSegmentStrokeBecomesAnAnnotation) {
  style.Path = "5,5";  // the default style's own path does not leak into the trace
  Down(0, 0);
  // The first press takes a free slot at or above the first general slot straight away, before any
  // segment exists.
  ASSERT_GE(pencil.Slot(), annotations::kFirstGeneralSlot);
  set.ClearModified();
  // A point is committed once the cursor is 20 m or more from the last committed point. At 10 m
  // nothing is drawn yet.
  Down(10, 0);  // not yet 20 m from the start: pending
  const auto first = Down(25, 0);
  ASSERT_TRUE(first.segment);
  // Window pixels are buffer pixels minus the scroll, so the start (0,0) becomes (-100,-50) and
  // (25,0) becomes (-75,-50).
  EXPECT_EQ(*first.segment, (DrawSegment{-100, -50, -75, -50, annotations::kBlue, 2}));
  const auto second = Down(25.4L, -30.2L);
  ASSERT_TRUE(second.segment);
  // The offset is written in whole metres as (0,-30). The drawn end is buffer (25,30), which is
  // window (-75,-20).
  EXPECT_EQ(*second.segment, (DrawSegment{-75, -50, -75, -20, annotations::kBlue, 2}));
  EXPECT_EQ(pencil.Segments(), 2);
  Down(30, -35);  // pending (5, -5) from the last committed point (25, -30)
  const int slot = pencil.Slot();
  // Release writes the pending end, asks the dialog and keeps the trace, because it has two
  // segments.
  EXPECT_TRUE(Release().redraw);
  EXPECT_FALSE(pencil.Tracing());

  const annotations::Annotation& a = set.Annotations[slot];
  EXPECT_TRUE(a.InUse);
  // The path holds offsets from point to point, each after a ";": 25 m east, 30 m south, then the
  // pending 5 m east and 5 m south. The start point is not in the path; it is the annotation's
  // position.
  EXPECT_EQ(a.Style.Path, ";25,0;0,-30;5,-5");
  EXPECT_EQ(a.Desc, host.answer);
  EXPECT_TRUE(set.IsModified());
  EXPECT_EQ(a.Level, 0);
  EXPECT_EQ(a.Kind, annotations::kKindUser);
  EXPECT_EQ(a.WhatsThis, "a base coordinate for a freehand draw.");
  EXPECT_EQ(a.SourceFile, file);
  EXPECT_EQ(a.Position.Y, 40);
  EXPECT_EQ(a.Position.X, -111);
  EXPECT_EQ(a.UTMCache.Easting, kE0);
  EXPECT_EQ(a.UTMCache.Northing, kN0);
  EXPECT_EQ(a.UTMCache.Zone, 12);
  // The screen cache is left at -1 in every field.
  EXPECT_EQ(a.ScreenCache.Map, -1);
  EXPECT_EQ(a.ScreenCache.X, -1);
  EXPECT_EQ(a.ScreenCache.Y, -1);
  EXPECT_TRUE(a.Name.empty() && a.Note.empty() && a.RelText.empty() && a.PassThrough.empty());
  EXPECT_EQ(a.Style.Text.FontName, style.Text.FontName);
  // The finished trace is the only general annotation in use.
  EXPECT_EQ(set.UsedGeneralCount(), 1);
}

TEST_F(Pencil, TheEndIsWrittenEvenWhenItIsNoStep) {
  Stroke({{0, 0}, {25, 0}, {25, -30}});
  const int slot = pencil.Slot();
  Release();
  // Release always writes the end offset, even a zero one when the stroke ends on its last
  // committed point.
  EXPECT_EQ(set.Annotations[slot].Style.Path, ";25,0;0,-30;0,0");
}

TEST_F(Pencil, StrokesOfLessThanTwoSegmentsLeaveNoAnnotation) {
  const std::vector<std::vector<std::pair<long double, long double>>> strokes = {
      {{0, 0}},                     // a click
      {{0, 0}, {15, 15}},           // never more than 20 m
      {{0, 0}, {21, 0}, {30, 10}},  // one segment
  };
  // Each of these strokes ends with fewer than two segments. In the third one, (30,10) is only
  // (9,10) from the committed (21,0). The slot is freed and no dialog is shown.
  for (const auto& s : strokes) {
    Stroke(s);
    // Tracing is already true after a single press, before any segment is committed.
    ASSERT_TRUE(pencil.Tracing());
    EXPECT_TRUE(Release().redraw);
    EXPECT_EQ(set.UsedGeneralCount(), 0) << s.size() << " points";
    EXPECT_EQ(pencil.Segments(), 0);
    EXPECT_TRUE(host.asked.empty());
  }
}

TEST_F(Pencil, MovesWithoutTheButtonAfterTheStrokeDoNothingMore) {
  Stroke({{0, 0}, {25, 0}, {25, -30}});
  Release();
  // Once the stroke has ended, further moves without the button neither redraw nor ask the dialog
  // again.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Move(0, 0, false).redraw);
  EXPECT_EQ(host.asked.size(), 1u);
}

TEST_F(Pencil, TwoStrayMovesWithoutTheButtonDoNotEndTheStroke) {
  Stroke({{0, 0}, {25, 0}});
  const int slot = pencil.Slot();
  Move(25, 0, false);
  Move(25, 0, false);
  // The press at 300 m follows only two stray moves, so it becomes a second segment of 275 m from
  // (25,0) in one step.
  Down(300, 0);  // far from the last point, but still the same stroke
  EXPECT_EQ(pencil.Slot(), slot);
  EXPECT_EQ(pencil.Segments(), 2);
  EXPECT_EQ(Trace().Style.Path, ";25,0;275,0");
}

// A shape counts as closed when its end lies fewer than 20 pixels from the start on both axes. At
// 19 both ways it is closed; at 20 on either axis it is open. Only a closed shape is offered the
// area.
TEST_F(Pencil, OnlyAClosedShapeIsOfferedTheArea) {
  struct Case {
    const char* name;
    std::vector<std::pair<long double, long double>> points;
    bool closed;
  } cases[] = {
      {"back at the start", {{0, 0}, {0, 30}, {30, 30}, {30, 0}, {0, 0}}, true},
      {"19 pixels short both ways", {{0, 0}, {40, 0}, {40, 40}, {19, 19}}, true},
      {"20 pixels east of the start", {{0, 0}, {40, 0}, {40, 40}, {20, 0}}, false},
      {"20 pixels south of the start", {{0, 0}, {40, 0}, {40, 40}, {0, -20}}, false},
      {"an open line", {{0, 0}, {30, 0}, {60, 0}}, false},
  };
  for (const auto& c : cases) {
    host.asked.clear();
    Stroke(c.points);
    Release();
    ASSERT_EQ(host.asked.size(), 1u) << c.name;
    EXPECT_EQ(host.asked[0], c.closed) << c.name;
    // Forget drops the pencil's memory of the kept trace, so the next press starts a new trace
    // instead of continuing this one.
    pencil.Forget();
  }
}

TEST_F(Pencil, CancelLeavesTheDescriptionEmptyButKeepsTheTrace) {
  // An empty answer is what a cancelled dialog returns. The trace stays in use with an empty
  // description.
  host.answer = "";
  Stroke({{0, 0}, {25, 0}, {25, -30}});
  const int slot = pencil.Slot();
  Release();
  EXPECT_TRUE(set.Annotations[slot].InUse);
  EXPECT_EQ(set.Annotations[slot].Desc, "");
}

// A pen change is written into the path as words before the next offset: a width as a number and a
// colour as "Red" or "Color=" with hex digits. When both change, the colour comes first.
TEST_F(Pencil, PencilChangesAreWrittenBeforeTheNextSegment) {
  struct Case {
    annotations::BgrColor colour;
    int width;
    const char* path;
  } cases[] = {
      {annotations::kBlue, 2, ";25,0;0,-30;0,0"},  // unchanged: offsets only
      {annotations::kBlue, 4, ";25,0;4;0,-30;0,0"},  {annotations::kBlue, 0, ";25,0;0;0,-30;0,0"},  // the hairline
      {annotations::kRed, 2, ";25,0;Red;0,-30;0,0"}, {0x123456, 7, ";25,0;Color=123456;7;0,-30;0,0"},
  };
  for (const auto& c : cases) {
    pen = {};
    Stroke({{0, 0}, {25, 0}});
    // The pen is changed mid-stroke, after the first segment and before the second.
    pen = {c.colour, c.width};
    // (25,-10) is only 10 m from (25,0), so no segment is committed. The pen words are still
    // written here, ahead of the (0,-30) step.
    Down(25, -10);  // the words go in here, before any step
    const auto r = Down(25, -30);
    ASSERT_TRUE(r.segment);
    EXPECT_EQ(r.segment->colour, c.colour);
    EXPECT_EQ(r.segment->width, c.width);
    const int slot = pencil.Slot();
    Release();
    EXPECT_EQ(set.Annotations[slot].Style.Path, c.path);
    pencil.Forget();
  }
}

TEST_F(Pencil, ANewTraceStartsFromBlueWidthTwo) {
  // A pencil left red and 4 wide by the last trace is written again for the new one.
  pen = {annotations::kRed, 4};
  Stroke({{0, 0}, {25, 0}, {25, -30}});
  const int first = pencil.Slot();
  Release();
  Stroke({{500, 0}, {525, 0}, {525, -30}});
  const int second = pencil.Slot();
  Release();
  EXPECT_NE(first, second);
  // Both traces begin with ";Red;4". Each new trace starts from blue with width 2, so a pen that
  // differs is written again.
  EXPECT_EQ(set.Annotations[first].Style.Path, ";Red;4;25,0;0,-30;0,0");
  EXPECT_EQ(set.Annotations[second].Style.Path, ";Red;4;25,0;0,-30;0,0");
}

// The table fits a choice made from the signs of the first segment: east with north gives 5, east
// without north gives 7, north without east gives 3, and the rest give 1. That is why (21,5) gives
// 5 but (25,0) gives 7.
TEST_F(Pencil, TheLabelStandsAwayFromTheFirstSegment) {
  const struct {
    long double e, n;
    int direction;
  } cases[] = {
      {25, 25, 5}, {25, 0, 7},    {25, -25, 7}, {0, 25, 3},  {-25, 25, 3}, {0, -25, 1},
      {-25, 0, 1}, {-25, -25, 1}, {21, 5, 5},   {21, -5, 7}, {-5, 21, 3},  {5, -21, 7},
  };
  for (const auto& c : cases) {
    // Each case starts a fresh trace, because the previous one was released and forgotten.
    Down(0, 0);
    Down(c.e, c.n);
    ASSERT_EQ(pencil.Segments(), 1);
    EXPECT_EQ(Trace().Style.Text.TextDirection, c.direction)
        << static_cast<double>(c.e) << ", " << static_cast<double>(c.n);
    EXPECT_EQ(Trace().Style.Text.TextOffset, 1);
    Down(c.e + 100, c.n + 100);  // the second segment leaves it alone
    EXPECT_EQ(Trace().Style.Text.TextDirection, c.direction);
    Release();
    pencil.Forget();
  }
}

TEST_F(Pencil, SegmentsAdvanceByTheWrittenMetresSoThePathDoesNotDrift) {
  // Each step is 21.4 m but written as 21: the next one is measured from the written end.
  Down(0, 0);
  // The cursor goes to 21.4, 42.8, 64.2, 85.6 and 107. Steps are rounded and measured from the
  // written end: 21, then 42.8 - 21 = 21.8 written as 22, then 64.2 - 43 = 21.2 written as 21, and
  // so on.
  for (int i = 1; i <= 5; ++i) Down(21.4L * i, 0);
  const int slot = pencil.Slot();
  Release();
  // The final (0,0) is the end written at release, because the release moves are at the origin.
  EXPECT_EQ(set.Annotations[slot].Style.Path, ";21,0;22,0;21,0;22,0;21,0;0,0");
}

// A press within 10 pixels of the kept trace's last committed point, on both axes, continues that
// trace. At 11 pixels a new one starts.
TEST_F(Pencil, APressNearTheEndOfAKeptTraceContinuesIt) {
  const struct {
    int offset;  // pixels from the last committed point, both axes
    bool continues;
  } cases[] = {{0, true}, {10, true}, {-10, true}, {11, false}, {-11, false}};
  for (const auto& c : cases) {
    Stroke({{0, 0}, {25, 0}, {25, -30}});
    const int slot = pencil.Slot();
    Release();
    // The offset moves the press away from (25,-30) by the same number of pixels in x and in y.
    Down(25 + c.offset, -30 - c.offset);
    EXPECT_EQ(pencil.Slot() == slot, c.continues) << c.offset;
    if (c.continues) {
      Down(60, -30);
      // Continuing keeps the old path, including its written (0,0) end, and appends the 35 m east
      // step from (25,-30) to (60,-30).
      EXPECT_EQ(set.Annotations[slot].Style.Path, ";25,0;0,-30;0,0;35,0");
    }
    Release();
    pencil.Forget();
    set.ClearAnnotations(annotations::kKindAuto, true);
  }
}

// A one-segment trace is freed at release, so a press at its end must not revive it. It starts a
// new trace anchored at (25,0).
TEST_F(Pencil, APressNearADiscardedTraceStartsANewOne) {
  Stroke({{0, 0}, {25, 0}});  // one segment: discarded at the release
  const int discarded = pencil.Slot();
  Release();
  EXPECT_FALSE(set.Annotations[discarded].InUse);
  Down(25, 0);  // right at the end of the discarded trace
  EXPECT_TRUE(Trace().InUse);
  Stroke({{50, 0}, {50, 30}});
  const int slot = pencil.Slot();
  Release();
  EXPECT_TRUE(set.Annotations[slot].InUse);
  // The new trace's path runs from (25,0): 25 m east to (50,0), then 30 m north.
  EXPECT_EQ(set.Annotations[slot].Style.Path, ";25,0;0,30;0,0");
  EXPECT_EQ(set.UsedGeneralCount(), 1);
  EXPECT_EQ(host.asked.size(), 1u);
}

// The slot is freed without the pencil knowing. The next press finds it no longer in use and
// starts afresh, with an empty path and no segments.
TEST_F(Pencil, ATraceFreedBehindItsBackIsNotContinued) {
  Stroke({{0, 0}, {25, 0}, {25, -30}});
  const int slot = pencil.Slot();
  set.DeleteAnnotation(slot);
  Down(60, -30);
  EXPECT_TRUE(Trace().InUse);
  EXPECT_EQ(Trace().Style.Path, "");
  EXPECT_EQ(pencil.Segments(), 0);
}

TEST_F(Pencil, WithoutAFreeSlotEveryMoveTriesAgainAndNothingIsDrawn) {
  // Every general slot is marked in use, so no slot can be taken.
  for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i) set.Annotations[i].InUse = true;
  for (const auto& [e, n] : std::vector<std::pair<long double, long double>>{{0, 0}, {25, 0}, {25, -30}})
    EXPECT_FALSE(Down(e, n).segment);
  EXPECT_EQ(pencil.Slot(), -1);
  // Each of the three presses locked and unlocked once while it looked for a slot.
  EXPECT_EQ(host.locks, 3);
  // Release still asks for a redraw, but with no slot there is no dialog and the set stays
  // unmodified.
  EXPECT_TRUE(Release().redraw);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_FALSE(set.IsModified());
}

// When the dialog throws on the stroke's final move, the lock is undone and the stroke is ended,
// so the next move does not ask again.
TEST_F(Pencil, TheLockIsUndoneWhenTheDialogFails) {
  host.throwInDialog = true;
  Stroke({{0, 0}, {25, 0}, {25, -30}});
  Move(0, 0, false);
  Move(0, 0, false);
  EXPECT_THROW(Move(0, 0, false), std::runtime_error);
  EXPECT_EQ(host.depth, 0);
  EXPECT_FALSE(pencil.Tracing()) << "a failed dialog is not asked again on the next move";
}

TEST(PencilWidth, CheckMarkItem) {
  const struct {
    int width, item;
  } cases[] = {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 2}, {-1, 2}};
  // Widths 1 to 9 check their own item. The hairline 0 and anything out of range, such as 10 or
  // -1, check item 2.
  for (const auto& c : cases) EXPECT_EQ(viewer::CheckedPenWidthItem(c.width), c.item) << c.width;
}

// ---------------------------------------------------------------------------------------
// "Display Distance and Area"

TEST(DistAreaText, PerimeterThenAreaWhenTheShapeIsClosed) {
  // Perimeter items 1 to 5 give %DIST%, %FEET%, %YARDS%, %METERS% and %MILES%. Area items 1 to 6
  // give %AREA%, %SQFEET%, %ACRES%, %SQMILES%, %SQMETERS% and %HECTARES%. Each token is preceded
  // by a space. Item 0, a rejected dialog or an item out of range gives nothing, and the area
  // token is dropped when area is disabled.
  const struct {
    bool accepted;
    int dist, area;
    bool areaEnabled;
    const char* text;
  } cases[] = {
      {false, 1, 1, true, ""},
      {true, 0, 0, true, ""},
      {true, 1, 1, true, " %DIST% %AREA%"},
      {true, 2, 2, true, " %FEET% %SQFEET%"},
      {true, 3, 3, true, " %YARDS% %ACRES%"},
      {true, 4, 4, true, " %METERS% %SQMILES%"},
      {true, 5, 5, true, " %MILES% %SQMETERS%"},
      {true, 0, 6, true, " %HECTARES%"},
      {true, 4, 6, false, " %METERS%"},
      {true, 9, -1, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(viewer::DistAreaText(c.accepted, c.dist, c.area, c.areaEnabled), c.text)
        << c.accepted << " " << c.dist << " " << c.area << " " << c.areaEnabled;
}

// The radio buttons' texts in findChildren order, which the cases compare as the items' order.
QStringList RadioTexts(const QGroupBox* box) {
  QStringList out;
  for (const QRadioButton* b : box->findChildren<QRadioButton*>()) out << b->text();
  return out;
}

// The first group box with exactly this title, or nullptr if there is none.
QGroupBox* Group(const QWidget& w, const QString& title) {
  for (QGroupBox* g : w.findChildren<QGroupBox*>())
    if (g->title() == title) return g;
  return nullptr;
}

// Button texts are matched with their "&" mnemonic marker, as Qt stores it.
QPushButton* Button(const QWidget& w, const QString& text) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Clicks the item-th radio button of the box. The index must be in range, since QList::at requires
// it.
void Check(const QGroupBox* box, int item) { box->findChildren<QRadioButton*>().at(item)->click(); }

TEST(DistanceAreaDialog, ItemsAndTexts) {
  // An empty configuration, so both groups start at item 0.
  maplib::IniFile ini{""};
  viewer::DistanceAreaDialog d(ini);
  EXPECT_EQ(d.windowTitle(), "Display Distance and Area");
  const QList<QLabel*> labels = d.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Would you like to annotate the perimeter and area for the shape you just traced?");
  const QGroupBox* dist = Group(d, "Perimeter Display");
  const QGroupBox* area = Group(d, "Area Display");
  ASSERT_TRUE(dist && area);
  EXPECT_EQ(RadioTexts(dist), (QStringList{"None", "Default Units", "Feet", "Yards", "Meters", "Miles"}));
  EXPECT_EQ(RadioTexts(area), (QStringList{"None", "Default Units", viewer::ToQt("Feet\xB2"), "Acres",
                                           viewer::ToQt("Miles\xB2"), viewer::ToQt("Meters\xB2"), "Hectars"}));
  // ToQt turns the "\xB2" byte into the superscript two, as the comparison with a UTF-8 literal
  // shows.
  EXPECT_EQ(RadioTexts(area)[2], QString::fromUtf8("Feet²"));
  EXPECT_TRUE(Button(d, "&OK"));
  EXPECT_TRUE(Button(d, "&Cancel"));
  EXPECT_EQ(d.DistType(), 0);
  EXPECT_EQ(d.AreaType(), 0);
}

TEST(DistanceAreaDialog, AreaGroupOnlyForClosedShapes) {
  maplib::IniFile ini{""};
  viewer::DistanceAreaDialog d(ini);
  QGroupBox* area = Group(d, "Area Display");
  // Item 4 of the perimeter group is Meters and item 5 of the area group is square metres.
  Check(Group(d, "Perimeter Display"), 4);
  Check(area, 5);
  // Disabling the area group drops the area token from the result but keeps the choice, so
  // enabling it again brings back %SQMETERS%.
  d.SetAreaEnabled(false);
  EXPECT_FALSE(area->isEnabledTo(&d));
  EXPECT_EQ(d.ResultText(), " %METERS%");
  d.SetAreaEnabled(true);
  EXPECT_TRUE(area->isEnabledTo(&d));
  EXPECT_EQ(d.ResultText(), " %METERS% %SQMETERS%");
}

TEST(DistanceAreaDialog, ExecuteGivesTheTokensOnOkAndNothingOnCancel) {
  const struct {
    const char* button;
    bool areaEnabled;
    const char* text;
  } cases[] = {{"&OK", true, " %FEET% %ACRES%"}, {"&OK", false, " %FEET%"}, {"&Cancel", true, ""}};
  for (const auto& c : cases) {
    maplib::IniFile ini{""};
    // Stored items 2 and 3 are feet and acres, which the expected texts confirm.
    ini.WriteInteger("DispDistArea", "DistType", 2);
    ini.WriteInteger("DispDistArea", "AreaType", 3);
    viewer::DistanceAreaDialog d(ini);
    // Starts at the opposite value, so the check fails if the timer never fires.
    bool shownWithArea = !c.areaEnabled;
    // A zero-delay timer fires once Execute's modal loop is running. It records the area group's
    // state and presses the button.
    QTimer::singleShot(0, &d, [&] {
      shownWithArea = Group(d, "Area Display")->isEnabled();
      Button(d, c.button)->click();
    });
    // Execute returns the tokens on OK, without the area token when area is disabled, and an empty
    // text on Cancel.
    EXPECT_EQ(d.Execute(c.areaEnabled), c.text) << c.button;
    EXPECT_EQ(shownWithArea, c.areaEnabled) << c.button;
  }
}

TEST(DistanceAreaDialog, ChoicesLiveInTheConfiguration) {
  maplib::IniFile ini{""};
  // The section and key are given in different case and are still found.
  ini.WriteInteger("dispdistarea", "DISTTYPE", 5);  // names compare without case
  ini.WriteInteger("DispDistArea", "AreaType", 6);
  {
    viewer::DistanceAreaDialog d(ini);
    EXPECT_EQ(d.DistType(), 5);
    EXPECT_EQ(d.AreaType(), 6);
    Check(Group(d, "Perimeter Display"), 1);
    Check(Group(d, "Area Display"), 2);
    // WriteSettings stores the current items at once, without closing the dialog.
    d.WriteSettings();
    EXPECT_EQ(ini.ReadInteger("DispDistArea", "DistType", -1), 1);
    EXPECT_EQ(ini.ReadInteger("DispDistArea", "AreaType", -1), 2);
    Check(Group(d, "Perimeter Display"), 3);
  }  // written again when the dialog goes
  EXPECT_EQ(ini.ReadInteger("DispDistArea", "DistType", -1), 3);
  EXPECT_EQ(ini.ReadInteger("DispDistArea", "AreaType", -1), 2);

  maplib::IniFile fresh{""};
  {
    viewer::DistanceAreaDialog d(fresh);
    EXPECT_EQ(d.DistType(), 0);
    EXPECT_EQ(d.AreaType(), 0);
  }
  // Destroying a dialog on an empty configuration still writes both keys, as 0.
  EXPECT_EQ(fresh.ReadInteger("DispDistArea", "DistType", -1), 0);
  EXPECT_EQ(fresh.ReadInteger("DispDistArea", "AreaType", -1), 0);

  maplib::IniFile odd{""};
  odd.WriteInteger("DispDistArea", "DistType", 17);  // edited by hand: falls back to "None"
  viewer::DistanceAreaDialog d(odd);
  EXPECT_EQ(d.DistType(), 0);
}

}  // namespace
