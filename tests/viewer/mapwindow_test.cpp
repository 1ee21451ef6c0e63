// The map window under the offscreen platform, on a one-map map set made here.
#include "viewer/mapwindow/mapwindow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

#include <memory>

#include "geodesy/utm.h"
#include "maplib/cvmfile.h"
#include "maplib/inifile.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "viewer/log/logwindow.h"

namespace {

using testfixture::Fixture;
using testfixture::Move;
using testfixture::RunEvents;
namespace fs = std::filesystem;

// ShowMap(0) both records the current map in the session and writes the map's bitmap under CACHE.
// The map is then shown at 100% and centred at (0, 0), so a viewport pixel stands for the image
// pixel of the same number, as the note on the mouse move records.
TEST(MapWindow, LoadsAMapAndReadsThePositionUnderTheMouse) {
  Fixture f;
  auto w = f.Window();
  viewer::MapWindow& window = *w;
  ASSERT_TRUE(window.ShowMap(0));
  EXPECT_EQ(f.session.CurrentMapIndex, 0);
  EXPECT_EQ(f.session.CurrentMapName, "Test Quad");
  EXPECT_TRUE(fs::exists(f.dir / "CACHE" / "K40111G1.bmp"));
  EXPECT_EQ(window.windowTitle(), "Cartavo: Test Quad");
  window.FitMap(viewer::ViewGeometry::Fit::Percent, 100);
  window.CenterMapAt(0, 0);
  QWidget* viewport = window.View()->viewport();
  Move(viewport, QPoint(100, 50), Qt::NoModifier);  // image pixel (100, 50): 421 000 E, 4 514 500 N
  auto* coords = window.findChild<QComboBox*>("CurCoordinates");
  // Index 3 picks the UTM style, the entry that the popup below labels "(UTM): ".
  coords->setCurrentIndex(3);
  EXPECT_EQ(coords->currentText(), "421,000.00M E, 4,514,500.00M N, Z 12");
  // MapDrawn is checked only after the first mouse move over the shown map.
  EXPECT_TRUE(f.session.MapDrawn);
  // Opening the list shows the position in every style.
  coords->showPopup();
  EXPECT_EQ(coords->itemText(3), "(UTM): 421,000.00M E, 4,514,500.00M N, Z 12");
  // Only the prefixes of the other styles are checked, so the test does not hang on their digits.
  EXPECT_EQ(coords->itemText(0).left(9), "(D M S): ");
  EXPECT_EQ(coords->itemText(4).left(12), "(MGRS 1km): ");
  coords->hidePopup();
}

// The zoom box takes its text only after the view repaints, so events are run for 1600 before it
// is read.
TEST(MapWindow, TheZoomBoxAndScaleBarFollowAfterTheViewRepaints) {
  Fixture f;
  auto w = f.Window();
  viewer::MapWindow& window = *w;
  ASSERT_TRUE(window.ShowMap(0));
  window.FitMap(viewer::ViewGeometry::Fit::Percent, 250);
  auto* zoom = window.findChild<QComboBox*>("ZoomCombo");
  RunEvents(1600);
  EXPECT_EQ(zoom->currentText(), "Zoom: 250%");
  auto* scale = window.findChild<QWidget*>("Scale");
  ASSERT_NE(scale, nullptr);
}

TEST(MapWindow, ShiftAndCtrlSwitchTheToolWhileHeld) {
  Fixture f;
  auto w = f.Window();
  viewer::MapWindow& window = *w;
  ASSERT_TRUE(window.ShowMap(0));
  QWidget* viewport = window.View()->viewport();
  QToolButton *bomb = nullptr, *hand = nullptr, *zoom = nullptr;
  // The tool buttons are found by their one-letter text.
  for (QToolButton* b : window.findChildren<QToolButton*>()) {
    if (b->text() == "B") bomb = b;
    if (b->text() == "M") hand = b;
    if (b->text() == "Z") zoom = b;
  }
  ASSERT_TRUE(bomb && hand && zoom);
  // The bomb is the tool chosen without modifiers. The modifiers carried by each mouse move switch
  // the tool only while they are held.
  bomb->setChecked(true);
  Move(viewport, QPoint(20, 20), Qt::NoModifier);
  Move(viewport, QPoint(21, 20), Qt::ShiftModifier);
  EXPECT_TRUE(hand->isChecked());
  Move(viewport, QPoint(22, 20), Qt::ControlModifier);
  EXPECT_TRUE(zoom->isChecked());
  Move(viewport, QPoint(23, 20), Qt::NoModifier);
  EXPECT_TRUE(bomb->isChecked());  // back to the tool chosen without modifiers
}

TEST(MapWindow, MissingMapsAndOutOfRangeIndexesFail) {
  Fixture f;
  // The window is built directly rather than through f.Window(), and no map is shown before these
  // calls.
  viewer::MapWindow window(f.session, f.table, f.ini, f.logger);
  // The set holds one map, so index 5 fails and CurrentMapIndex stays at -1.
  EXPECT_FALSE(window.ShowMap(5));
  EXPECT_EQ(f.session.CurrentMapIndex, -1);
  EXPECT_FALSE(window.LoadMapByName("No Such Map"));
  // Lookup by name ignores case: "test quad" finds "Test Quad".
  EXPECT_TRUE(window.LoadMapByName("test quad"));
  geodesy::LatLon far = geodesy::MakeLatLon(30, -100);
  EXPECT_FALSE(window.ShowLatLon(far, 100));
  EXPECT_EQ(f.session.CurrentMapIndex, 0);  // the map on screen stays
}

}  // namespace

namespace {

// Bounds no screen holds, as a damaged or hand-edited configuration may give them, are
// brought onto the screen when the window opens and so are not written back.
TEST(MapWindowBounds, StoredBoundsBeyondTheScreenAreBroughtOntoIt) {
  // Each case holds the four stored bounds. SCOPED_TRACE names the case in any failure.
  struct Case {
    const char* what;
    long long top, left, width, height;
  } const cases[] = {
      {"2^31 - 1 wide and high", 5, 5, 2147483647, 2147483647},
      {"far off to the right and below", 2000000000, 2000000000, 600, 400},
      {"far off to the left and above", -2000000000, -2000000000, 600, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture for each case, so each window reads only that case's bounds from its own
    // ini.
    testfixture::Fixture f;
    for (const auto& [key, value] :
         {std::pair{"Top", c.top}, {"Left", c.left}, {"Width", c.width}, {"Height", c.height}})
      f.ini.WriteInteger("_CRVmain", key, value);
    // The constructor reads the _CRVmain bounds and has to bring them inside the primary screen's
    // available area.
    viewer::MapWindow w(f.session, f.table, f.ini, f.logger);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.geometry()))
        << w.geometry().x() << "," << w.geometry().y() << " " << w.geometry().width() << "x" << w.geometry().height();
    // WriteOptions stores the corrected geometry, so the stored values must also fit the screen.
    w.WriteOptions();
    EXPECT_LE(f.ini.ReadInteger("_CRVmain", "Width", 0), screen.width());
    EXPECT_LE(f.ini.ReadInteger("_CRVmain", "Height", 0), screen.height());
    // Left's default of -1 and Top's default of INT32_MAX would fail their checks if WriteOptions
    // had left those keys out.
    EXPECT_GE(f.ini.ReadInteger("_CRVmain", "Left", -1), screen.left());
    EXPECT_LE(f.ini.ReadInteger("_CRVmain", "Top", INT32_MAX), screen.bottom());
  }
}

}  // namespace
