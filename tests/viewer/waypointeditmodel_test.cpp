// What the waypoint editor decides without its window.
#include <gtest/gtest.h>

#include "geodesy/utm.h"
#include "viewer/waypoints/waypointeditmodel.h"

using namespace viewer;

TEST(WaypointEditModel, EachSymbolKindEnablesItsBoxes) {
  using namespace annotations;
  const struct {
    int kind;
    SymbolControls expected;  // x, y, rotation, fill, icon preview
  } cases[] = {
      {kSymbolNone, {false, false, false, true, false}},    {kSymbolTriangle, {true, false, true, false, false}},
      {kSymbolSquare, {true, false, true, false, false}},   {kSymbolWind, {true, false, true, false, false}},
      {kSymbolCircle, {true, false, false, true, false}},   {kSymbolRing, {true, false, false, false, false}},
      {kSymbolRectangle, {true, true, true, false, false}}, {kSymbolRectBL, {true, true, true, false, false}},
      {kSymbolRectBC, {true, true, true, false, false}},    {kSymbolRectBR, {true, true, true, false, false}},
      {kSymbolImage, {true, false, false, false, true}},    {kSymbolLine, {true, true, true, true, false}},
      {kSymbolArrow, {true, true, true, true, false}},      {kSymbolEllipse, {true, true, true, true, false}},
      {kSymbolCross, {true, true, true, true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(SymbolControlsFor(c.kind), c.expected) << kSymbolKindNames[c.kind];
}

TEST(WaypointEditModel, PointOfBeginningMovesAQuarterFootPerPixel) {
  const PobShift s = PobShiftAt(40, -20);  // right of and above the centre
  EXPECT_DOUBLE_EQ(s.eastFeet, 10);
  EXPECT_DOUBLE_EQ(s.northFeet, 5);
  const geodesy::UtmCoord start = geodesy::MakeUTM(12, 421000, 4514000);
  const geodesy::UtmCoord moved = MovePointOfBeginning(start, s);
  // The feet shown become metres: 10 ft east is 3.048 m, not 32.8 m.
  EXPECT_NEAR(static_cast<double>(moved.Easting - start.Easting), 3.048, 1e-9);
  EXPECT_NEAR(static_cast<double>(moved.Northing - start.Northing), 1.524, 1e-9);
  EXPECT_EQ(moved.Zone, 12);
  EXPECT_EQ(PobHoverText(s), "Click mouse to move survey:  right 10.00,  up 5.00 feet");
  EXPECT_EQ(PobHoverText(PobShiftAt(-3, 6)), "Click mouse to move survey:  left 0.75,  down 1.50 feet");
}

TEST(WaypointEditModel, SurveyUnits) {
  ASSERT_EQ(DxfUnits().size(), 6u);
  EXPECT_STREQ(DxfUnits()[0].name, "Feet");
  EXPECT_EQ(DxfUnits()[0].metres, 0.3048L);
  EXPECT_STREQ(DxfUnits()[5].name, "Vara (33 1/3 Inches)");
}

TEST(WaypointEditModel, EditorPlacement) {
  const QRect screen(0, 0, 1000, 800);
  const QSize size(400, 300);
  // Below and right of the point when it fits there, else above it.
  EXPECT_EQ(EditorPosition(screen, size, {100, 100}), QPoint(115, 115));
  EXPECT_EQ(EditorPosition(screen, size, {100, 600}), QPoint(115, 285));
  // Beside on the left, vertically centred on the point, when below and above do not fit.
  EXPECT_EQ(EditorPosition(screen, size, {800, 400}), QPoint(385, 250));
  // Always on the screen.
  for (const QPoint at : {QPoint(990, 790), QPoint(5, 5), QPoint(-100, 2000), QPoint(500, 400)}) {
    const QPoint p = EditorPosition(screen, size, at);
    EXPECT_TRUE(screen.contains(QRect(p, size))) << at.x() << "," << at.y();
  }
  // Larger than the screen: its top left corner shows.
  EXPECT_EQ(EditorPosition(QRect(0, 0, 300, 200), size, {50, 50}), QPoint(0, 0));
}

TEST(WaypointEditModel, TokenHelperLines) {
  const std::vector<std::string> all = TokenHelperLines(true);
  const std::vector<std::string> without = TokenHelperLines(false);
  ASSERT_EQ(all.size(), 32u);
  ASSERT_EQ(without.size(), 25u);  // the seven land-survey tokens only with their data
  EXPECT_EQ(all[0], "%INC%       Level of included file Ex: (2)");
  EXPECT_EQ(TokenOfLine(all[0]), "%INC%");
  EXPECT_EQ(TokenOfLine(without.back()), "%MILES%");
  EXPECT_EQ(TokenOfLine(all[25]), "%PLSQQ%");
  EXPECT_EQ(TokenOfLine(all.back()), "%PLSSW%");
  for (const std::string& line : all) EXPECT_NE(line.find(' '), std::string::npos) << line;
}

TEST(WaypointEditModel, KeypadDigitsAndLabelDirections) {
  //                      digit: 8  9  6  3  2  1  4  7  5
  const int digits[] = {8, 9, 6, 3, 2, 1, 4, 7, 5};
  for (int direction = 0; direction < 9; ++direction)
    EXPECT_EQ(LabelDirectionOfKeypadDigit(digits[direction]), direction) << digits[direction];
  EXPECT_EQ(LabelDirectionOfKeypadDigit(0), -1);
  EXPECT_EQ(LabelDirectionOfKeypadDigit(10), -1);
}

TEST(WaypointEditModel, WhenAnEditIsWrittenAndReadBack) {
  annotations::AnnotationSet set;
  auto& a = set.Annotations[60];
  auto& next = set.Annotations[61];
  a.InUse = next.InUse = true;
  const struct {
    const char *pass, *rel, *nextRel;
    bool modified, moved, expected;
  } cases[] = {
      {"", "", "", true, true, false},
      {"<Line ON>", "", "", false, false, true},  // metatags: always
      {"", "@ X=10", "", true, false, true},      // relative and changed
      {"", "@ X=10", "", false, false, false},
      {"", "", "@ X=10", false, true, true},  // moved: the next one is relative to it
      {"", "", "@ X=10", true, false, false},
  };
  for (const auto& c : cases) {
    a.PassThrough = c.pass;
    a.RelText = c.rel;
    next.RelText = c.nextRel;
    EXPECT_EQ(NeedsRereadAfterEdit(set, 60, c.modified, c.moved), c.expected)
        << c.pass << "|" << c.rel << "|" << c.nextRel << "|" << c.modified << c.moved;
  }
  next.InUse = false;
  EXPECT_FALSE(NeedsRereadAfterEdit(set, 60, false, true));
}
