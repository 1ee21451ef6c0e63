/*
 * Tests the pure helpers behind the map window's readouts: the scale bar's round length and width
 * for each unit, and the UTM grid lines for a map record, zoom and scroll position. They also
 * cover the elevation text, the mouse tool that Shift or Ctrl selects while held, and the text
 * copied for a position. Each test calls a helper with fixed inputs and compares its result.
 */
#include "viewer/mapwindow/readout.h"

#include <gtest/gtest.h>

#include "maplib/maptable.h"

namespace {

using viewer::ComputeScaleBar;

TEST(ScaleBar, RoundLengthsThatFitThePanel) {
  // The unit is an index into the scale bar's units; panel is the width in pixels that the bar
  // must fit.
  struct Case {
    long double metresPerPixel;
    int zoom, unit, panel;
    const char* caption;
    int width;
  } cases[] = {
      {8 * 0.3048L, 100, 0, 183, "1,000 Ft", 125},  // 8 ft a pixel: c = 1024 ft
      {2.4384L, 100, 2, 185, "200 Mt", 82},
      {2.4384L, 50, 3, 185, "0.2 Mi", 66},
      {2.4384L, 100, 4, 185, "50 Rods", 103},
      {2.4384L, 100, 5, 185, "10 Chains", 83},
      {2.4384L, 100, 6, 185, "1,000 Links", 83},
      {2.4384L, 0, 0, 185, "<?>", 0},
      {0, 100, 0, 185, "<?>", 0},
  };
  // The bar sits at the panel's right with a 4-pixel margin; for example 183 - 125 - 4 gives left
  // 54. A zero zoom or a zero scale gives the caption "<?>" and width 0, and then left is not
  // checked.
  for (const auto& c : cases) {
    const auto bar = ComputeScaleBar(c.metresPerPixel, c.zoom, c.unit, c.panel);
    EXPECT_EQ(bar.caption, c.caption) << static_cast<double>(c.metresPerPixel) << " " << c.unit;
    EXPECT_EQ(bar.width, c.width) << c.caption;
    if (bar.width > 0) {
      EXPECT_EQ(bar.left, c.panel - c.width - 4);
    }
  }
}

// The record places the origin at 415 000 E, 4 526 000 N with 2.5 m to a pixel. The negative Y
// scale makes northings fall as pixel rows grow.
maplib::MapInfoRecord Quad() {
  maplib::MapInfoRecord r;
  r.UTMZone = 12;
  r.UTMOriginX = 415000;
  r.UTMOriginY = 4526000;
  r.UTMScaleX = 2.5L;
  r.UTMScaleY = -2.5L;
  r.WUTM = 415500;
  r.EUTM = 426000;
  r.NUTM = 4525500;
  r.SUTM = 4511500;
  return r;
}

TEST(UtmGrid, OneKilometreOnLargeScalesTenOnOthers) {
  const maplib::MapInfoRecord r = Quad();
  // The arguments are the map type, a second type, the zoom, the horizontal and vertical scroll,
  // and the viewport size, here 1000 by 800.
  const auto g = viewer::ComputeUtmGrid(r, maplib::kMap24K, 0, 100, 0, 0, 1000, 800);
  EXPECT_EQ(g.spacing, 1000);
  ASSERT_FALSE(g.eastings.empty());
  // Easting 416 000 is 1000 m = 400 pixels east of the origin.
  EXPECT_EQ(g.eastings.front().position, 400);
  EXPECT_EQ(g.eastings.front().metres, 416000);
  EXPECT_EQ(g.eastings.size(), 2u);  // 416 and 417 km; 418 km would be at 1200 > 1000 - 13
  ASSERT_FALSE(g.northings.empty());
  // Northing 4 525 000 is 1000 m south of the origin's 4 526 000, which is 400 pixels down at 2.5
  // m a pixel.
  EXPECT_EQ(g.northings.front().metres, 4525000);
  EXPECT_EQ(g.northings.front().position, 400);
  // A 1:100,000 map gets 10 km lines. An unknown type whose second type is kMosaika24K still gets
  // 1 km lines.
  EXPECT_EQ(viewer::ComputeUtmGrid(r, maplib::kMap100K, 0, 100, 0, 0, 1000, 800).spacing, 10000);
  EXPECT_EQ(viewer::ComputeUtmGrid(r, maplib::kMapUnknown, maplib::kMosaika24K, 100, 0, 0, 1000, 800).spacing, 1000);
}

TEST(UtmGrid, LinesNearTheEdgeAreLeftOut) {
  const maplib::MapInfoRecord r = Quad();
  // Scrolled so that 416 km lands 11 pixels from the left edge: left out; at 12: drawn.
  auto g = viewer::ComputeUtmGrid(r, maplib::kMap24K, 0, 100, 389, 0, 1000, 800);
  EXPECT_EQ(g.eastings.front().metres, 417000);
  g = viewer::ComputeUtmGrid(r, maplib::kMap24K, 0, 100, 388, 0, 1000, 800);
  EXPECT_EQ(g.eastings.front().metres, 416000);
  EXPECT_EQ(g.eastings.front().position, 12);
}

TEST(ElevationBox, UnitsAndMissingData) {
  // The flag says whether there is an elevation; unit 1 gives metres and 0 gives feet. 1524 m
  // converts to 5000.0 Ft, and with no elevation only " -?- " and the unit are shown.
  EXPECT_EQ(viewer::ElevationText(true, 1524, 1), "1524.0 M");
  EXPECT_EQ(viewer::ElevationText(true, 1524, 0), "5000.0 Ft");
  EXPECT_EQ(viewer::ElevationText(false, 0, 1), " -?- M");
  EXPECT_EQ(viewer::ElevationText(false, 0, 0), " -?- Ft");
}

TEST(MouseTools, ShiftAndCtrlSwitchForAsLongAsTheyAreHeld) {
  using Tool = maplib::MouseTool;
  struct Case {
    Tool saved;
    bool shift, ctrl;
    Tool shown;
  } cases[] = {
      {Tool::Bomb, true, false, Tool::Hand}, {Tool::Hand, true, false, Tool::Zoom},
      {Tool::Zoom, true, false, Tool::Bomb}, {Tool::Draw, true, false, Tool::Hand},
      {Tool::Bomb, false, true, Tool::Zoom}, {Tool::Hand, false, true, Tool::Bomb},
      {Tool::Zoom, false, true, Tool::Hand}, {Tool::Draw, false, true, Tool::Hand},
      {Tool::Bomb, true, true, Tool::Hand},  {Tool::Draw, false, false, Tool::Draw},
  };
  // Shift steps Bomb to Hand, Hand to Zoom and Zoom to Bomb, while Ctrl steps the other way. Draw
  // becomes Hand with either key. Both keys together act as Shift, and no key keeps the saved
  // tool.
  for (const auto& c : cases) EXPECT_EQ(viewer::ToolWithModifiers(c.saved, c.shift, c.ctrl), c.shown);
}

TEST(CopiedPosition, MgrsStylesCopyAsUtm) {
  const geodesy::LatLon ll = geodesy::MakeLatLon(40.5L, -111.9L);
  // Style 2 gives hemisphere letters and six decimals. Style 7 copies the same text as style 3.
  EXPECT_EQ(viewer::CopiedPosition(2, ll), "N 40.500000 W 111.900000");
  EXPECT_EQ(viewer::CopiedPosition(7, ll), viewer::CopiedPosition(3, ll));
  EXPECT_EQ(viewer::CopiedPosition(3, ll).find(','), std::string::npos);  // plain text
}

}  // namespace
