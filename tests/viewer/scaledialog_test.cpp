/*
 * Tests the Change Map Scale choices and dialog. ScaleChoices lists, in series order from 1:24,000
 * to 1:250,000, the maps that contain a point, each with a numbered access key and the map's name.
 * ChoiceMapIndex turns a choice's text back into its table index. The dialog preselects the choice
 * whose table index is the current map and falls back to the first choice.
 */
#include "viewer/mapwindow/scaledialog.h"

#include <gtest/gtest.h>
#include <QRadioButton>

namespace {

// The record is built from its south-west corner and its height and width in degrees.
maplib::MapInfoRecord Map(const std::string& file, const std::string& name, long double south, long double west,
                          long double height, long double width) {
  maplib::MapInfoRecord r;
  r.Filename = file;
  r.MapName = name;
  r.SouthLat = south;
  r.NorthLat = south + height;
  r.WestLon = west;
  r.EastLon = west + width;
  return r;
}

maplib::MapTable Table() {
  maplib::MapTable t;
  // The table indices are 0 for the 250K map, 1 for the 24K map and 2 for the 100K map. The point
  // 40.8 N, 111.95 W lies inside all three.
  t.Add(Map("C40110A1", "Salt Lake City 250K", 40, -112, 1, 2));
  t.Add(Map("K40111G8", "North Salt Lake", 40.75L, -112, 0.125L, 0.125L));
  t.Add(Map("F40111E1", "Salt Lake City 100K", 40.5L, -112, 0.5L, 1));
  return t;
}

TEST(ChangeScale, ChoicesInSeriesOrderWithTheirTexts) {
  maplib::MapTable t = Table();
  const auto choices = viewer::ScaleChoices(t, geodesy::MakeLatLon(40.8L, -111.95L));
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].text, "&1  1:24,000 \xB7 North Salt Lake");
  EXPECT_EQ(choices[1].text, "&2  1:100,000 \xB7 Salt Lake City 100K");
  EXPECT_EQ(choices[2].text, "&3  1:250,000 \xB7Salt Lake City 250K");
  for (const auto& c : choices) EXPECT_EQ(viewer::ChoiceMapIndex(t, c.text), c.index) << c.text;
  EXPECT_TRUE(viewer::ScaleChoices(t, geodesy::MakeLatLon(30, -100)).empty());
  EXPECT_EQ(viewer::NoMapAtCursorText("N 30, W 100"),
            "Current Cursor Location: \r\n  N 30, W 100\r\n\r\nNo map, at any scale, exists in this map set for that "
            "cursor location.");
}

TEST(ChangeScale, DialogPreselectsTheCurrentMap) {
  maplib::MapTable t = Table();
  const auto choices = viewer::ScaleChoices(t, geodesy::MakeLatLon(40.8L, -111.95L));
  // The current map is table index 2, the 1:100,000 map, which is the second choice.
  viewer::ScaleDialog dialog("N 40.8, W 111.95", choices, 2, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Change Map Scale");
  EXPECT_EQ(dialog.Chosen(), 1);  // the 100K map, index 2 in the table
  const auto buttons = dialog.findChildren<QRadioButton*>();
  ASSERT_EQ(buttons.size(), 3);
  // A current index that no choice has makes the dialog select the first choice.
  viewer::ScaleDialog other("", choices, 99, nullptr);
  EXPECT_EQ(other.Chosen(), 0);
}

}  // namespace
