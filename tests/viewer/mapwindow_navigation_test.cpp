// Moving about the map window under the offscreen platform: keys and the wheel zoom and
// scroll, a double-click on the collar opens the neighbouring map.
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

#include "tests/viewer/mapwindow_fixture.h"
#include "viewer/mapwindow/mapwindowparts.h"

namespace {

using testfixture::Fixture;
using testfixture::Move;

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &press);
}

TEST(MapWindowNavigation, KeysZoomAndScroll) {
  Fixture f;
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  w->FitMap(viewer::ViewGeometry::Fit::Percent, 200);  // 800 x 600 in a smaller view
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int zoom;
  } zooms[] = {{Qt::Key_PageDown, Qt::NoModifier, 210}, {Qt::Key_PageDown, Qt::ShiftModifier, 211},
               {Qt::Key_Minus, Qt::NoModifier, 201},    {Qt::Key_PageUp, Qt::ShiftModifier, 200},
               {Qt::Key_Equal, Qt::NoModifier, 210},    {Qt::Key_Home, Qt::NoModifier, 100}};
  for (const Case& c : zooms) {
    Key(w.get(), c.key, c.mods);
    EXPECT_EQ(w->CurrentZoom(), c.zoom) << c.key;
  }
  w->FitMap(viewer::ViewGeometry::Fit::Percent, 300);
  w->View()->SetScroll(0, 0);
  const int vw = w->View()->Geometry().ViewWidth(), vh = w->View()->Geometry().ViewHeight();
  Key(w.get(), Qt::Key_Right);
  EXPECT_EQ(w->View()->ScrollX(), vw / 4);
  Key(w.get(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(w->View()->ScrollY(), std::max(vh / 32, 2));
  Key(w.get(), Qt::Key_End);
  EXPECT_EQ(w->CurrentZoom(), 100);
  EXPECT_EQ(w->View()->ScrollX(), w->View()->Geometry().MaxScrollX());
}

TEST(MapWindowNavigation, TheWheelZoomsTwoPointsANotchAroundTheCentre) {
  Fixture f;
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  w->FitMap(viewer::ViewGeometry::Fit::Percent, 300);
  w->CenterMapAt(200, 150);
  QWidget* viewport = w->View()->viewport();
  const QPoint at(50, 50);
  QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &up);
  EXPECT_EQ(w->CurrentZoom(), 302);
  QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &down);
  EXPECT_EQ(w->CurrentZoom(), 297);  // three notches ask for 6 points; at most 5 an event
  EXPECT_NEAR(w->MapCenter().x, 200, 2);
  EXPECT_NEAR(w->MapCenter().y, 150, 2);
}

TEST(MapWindowNavigation, ADoubleClickOnTheCollarOpensTheNeighbour) {
  // Two maps with 500 m collars; the east one's neatline starts where the west one's ends.
  Fixture f(false);
  f.AddMap("K40111G1", "West Quad", 420000, 500);
  f.AddMap("K40111G2", "East Quad", 423000, 500);
  auto w = f.Window();
  w->SetUnattended();
  ASSERT_TRUE(w->ShowMap(0));
  w->FitMap(viewer::ViewGeometry::Fit::Percent, 100);
  w->CenterMapAt(0, 0);
  QWidget* viewport = w->View()->viewport();
  Move(viewport, QPoint(200, 150), Qt::NoModifier);  // the map has been seen: MapDrawn
  // Inside the neatline a double-click only centres.
  QMouseEvent inside(QEvent::MouseButtonDblClick, QPoint(200, 150), viewport->mapToGlobal(QPoint(200, 150)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &inside);
  EXPECT_EQ(f.session.CurrentMapIndex, 0);
  // On the east collar (423 700 E): the east map, with the marker where the click was.
  w->CenterMapAt(0, 0);
  const QPoint collar(370, 150);
  Move(viewport, collar, Qt::NoModifier);
  QMouseEvent onCollar(QEvent::MouseButtonDblClick, collar, viewport->mapToGlobal(collar), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &onCollar);
  EXPECT_EQ(f.session.CurrentMapIndex, 1);
  EXPECT_EQ(f.session.CurrentMapName, "East Quad");
  const annotations::Annotation& mark = w->Annotations().Annotations[annotations::kSlotDoubleClick];
  EXPECT_TRUE(mark.InUse);
  EXPECT_EQ(mark.Desc, "<");
  EXPECT_EQ(mark.WhatsThis, " where you double clicked to view this map");
}

}  // namespace

namespace {

bool AnyLabelSays(QWidget& w, const QString& text) {
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->text() == text) return true;
  return false;
}

TEST(MapWindowNavigation, APlaceInALineIsShownAtFullSizeOrTheLineIsRefused) {
  Fixture f;
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  w->FitMap(viewer::ViewGeometry::Fit::Percent, 50);
  viewer::MapNavigator& nav = w->Parts().navigator;
  const auto& log = f.logger.Buffer().Lines();

  // A waypoint line: the coordinate before the waypoint text.
  EXPECT_TRUE(nav.GotoPlaceInString("  40.770678 -111.924224 ; Spring;desc  ", "Waypoint list"));
  EXPECT_EQ(w->CurrentZoom(), 100);
  EXPECT_TRUE(AnyLabelSays(*w, "40.770678 -111.924224 shown."));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Waypoint list positioned map display to 40.770678 -111.924224");

  EXPECT_FALSE(nav.GotoPlaceInString("no place here; at all", "Log"));
  EXPECT_TRUE(AnyLabelSays(*w, "Unable to find a coordinate on this line."));
  EXPECT_EQ(log.back(), "Log could not find a valid coordinate on line \"no place here to jump to.");

  const size_t lines = log.size();
  EXPECT_FALSE(nav.GotoPlaceInString("   ", "Log"));  // nothing to do, nothing said
  EXPECT_EQ(log.size(), lines);
}

}  // namespace
