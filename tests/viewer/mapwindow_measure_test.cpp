// The measuring aids in the map window under the offscreen platform: the spike box
// follows the mouse, a bombsight drag adds up its length, the pencil leaves a path
// annotation.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "tests/viewer/mapwindow_fixture.h"
#include "viewer/mapwindow/mapwindowparts.h"

namespace {

using testfixture::Fixture;

// Sends only move events carrying `buttons` as the held state, with no press or release. The
// window sees a drag or a plain hover from the button state alone.
void Drag(QWidget* w, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons, mods);
  QApplication::sendEvent(w, &e);
}

// True when any label in the window, the status labels included, starts with `starting`.
bool StatusShows(viewer::MapWindow& w, const std::string& starting) {
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->text().startsWith(QString::fromStdString(starting))) return true;
  return false;
}

struct MeasureFixture : Fixture {
  std::unique_ptr<viewer::MapWindow> w;
  QWidget* viewport = nullptr;
  MeasureFixture() {
    w = Window();
    w->SetUnattended();
    EXPECT_TRUE(w->ShowMap(0));
    // At 100% and centred at (0, 0), the tests take a viewport pixel to be an image pixel of 10 m.
    // For example, 30 pixels across is 300 m.
    w->FitMap(viewer::ViewGeometry::Fit::Percent, 100);
    w->CenterMapAt(0, 0);
    viewport = w->View()->viewport();
  }
};

TEST(MapWindowMeasure, TheSpikeBoxMeasuresFromTheSpikeToTheMouse) {
  MeasureFixture f;
  // The spike at image pixel (100, 100): 421 000 E, 4 514 000 N.
  geodesy::LatLon spike;
  geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 421000, 4514000), geodesy::kNAD27, spike);
  f.w->SetMeasurementSpike(spike);
  f.w->Parts().spike.Box()->setCurrentIndex(2);     // metres
  // From (100, 100) to (130, 60) is 30 pixels east and 40 north, so 300 m and 400 m. That makes
  // √(300² + 400²) = 500 m at atan(300/400) ≈ 36.9°.
  Drag(f.viewport, QPoint(130, 60), Qt::NoButton);  // 300 m east, 400 m north
  EXPECT_EQ(f.w->Parts().spike.Box()->currentText().toStdString(), "{( 300.0,  400.0)  500.0 Meters  @  36.9\u00B0}");
  EXPECT_EQ(f.w->Parts().spike.Box()->currentIndex(), 2);
  // Item 0 holds the same offset in feet: 300 / 0.3048 ≈ 984 and 400 / 0.3048 ≈ 1 312.
  EXPECT_TRUE(f.w->Parts().spike.Box()->itemText(0).startsWith("{(   984,  1,312)"));
  // F6 puts the spike under the mouse.
  f.w->Parts().spike.SetSpikeAtCursor();
  Drag(f.viewport, QPoint(130, 60), Qt::NoButton);
  EXPECT_TRUE(f.w->Parts().spike.Box()->currentText().startsWith("{(   0.0,    0.0)    0.0 Meters"))
      << f.w->Parts().spike.Box()->currentText().toStdString();
}

TEST(MapWindowMeasure, ABombsightDragAddsUpItsLengthUntilZeroed) {
  MeasureFixture f;
  f.w->Parts().spike.Box()->setCurrentIndex(2);
  // Adds the length of each leg, not the straight line between the ends: 300 + 400 = 700 m, where
  // the direct distance would be 500.
  Drag(f.viewport, QPoint(50, 50), Qt::LeftButton);  // the first event anchors
  Drag(f.viewport, QPoint(80, 50), Qt::LeftButton);  // 300 m east
  Drag(f.viewport, QPoint(80, 90), Qt::LeftButton);  // 400 m south
  EXPECT_NEAR(static_cast<double>(f.w->Parts().traces.Bombsight().Distance()), 700, 1e-6);
  EXPECT_TRUE(StatusShows(*f.w, "Traced Distance ["));
  f.w->Parts().traces.ZeroTracedDistance();
  EXPECT_EQ(f.w->Parts().traces.Bombsight().Distance(), 0);
  EXPECT_TRUE(StatusShows(*f.w, "Distance zeroed, area disabled"));
}

TEST(MapWindowMeasure, APencilStrokeBecomesAPathAnnotation) {
  MeasureFixture f;
  for (QToolButton* b : f.w->findChildren<QToolButton*>())
    if (b->text() == "P") b->setChecked(true);
  Drag(f.viewport, QPoint(50, 50), Qt::LeftButton);
  // Pixel steps become 10 m offsets with north as positive: 5 pixels right gives "50,0", 8 pixels
  // down gives "0,-80", and 1 pixel right gives "10,0".
  Drag(f.viewport, QPoint(55, 50), Qt::LeftButton);  // 50 m: a segment
  Drag(f.viewport, QPoint(55, 58), Qt::LeftButton);  // 80 m south: another
  Drag(f.viewport, QPoint(56, 58), Qt::LeftButton);
  // Moves with no button held end the stroke and turn it into the path annotation.
  for (int i = 0; i < 3; ++i) Drag(f.viewport, QPoint(56, 58), Qt::NoButton);  // released
  const int slot = f.w->Parts().traces.Pencil().Slot();
  ASSERT_GE(slot, annotations::kFirstGeneralSlot);
  const annotations::Annotation& a = f.w->Annotations().Annotations[slot];
  EXPECT_TRUE(a.InUse);
  EXPECT_EQ(a.Style.Path, ";50,0;0,-80;10,0");
  EXPECT_EQ(a.WhatsThis, "a base coordinate for a freehand draw.");
  EXPECT_TRUE(f.w->Annotations().IsModified());
}

}  // namespace
