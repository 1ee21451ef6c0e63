/*
 * Keeps the measurement spike and its distance box. AddTo puts the box on a toolbar row.
 * FollowCursor rewrites its items with the distance from the spike to the cursor, and
 * SetMeasurementSpike stores a new spike in the session and marks it with a system annotation. The
 * unit is one value shared by options, the box and the panels' scale drawing. NextDistanceUnit and
 * SelectDistanceUnit change all three together. AddTo must run before UnitIndex or FollowCursor,
 * which use the box without a null check.
 */
#include "viewer/mapwindow/measurementspike.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QToolBar>

#include <algorithm>

#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/mapwindow/mapnavigator.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/mapwindow/statuspanels.h"
#include "viewer/measure/spikedistance.h"
#include "viewer/qtext.h"

namespace viewer {

MeasurementSpike::MeasurementSpike(MapView& view, maplib::Session& session, maplib::ViewerOptions& options,
                                   const MapCursor& cursor, annotations::AnnotationSet& set, StatusPanels& panels,
                                   MapNavigator& navigator)
    : view_(view),
      session_(session),
      options_(options),
      cursor_(cursor),
      set_(set),
      panels_(panels),
      navigator_(navigator) {}

void MeasurementSpike::AddTo(QToolBar& row) {
  box_ = new QComboBox(&row);
  box_->setObjectName("SpikeDistance");
  box_->setToolTip("Distance and bearing from the {Measurement Spike}; F4 changes the unit");
  for (const char* unit : {"Feet", "Yards", "Meters", "Miles", "Rods", "Chains", "Links"}) box_->addItem(unit);
  box_->setCurrentIndex(std::clamp(options_.SpikeDistanceUnit, 0, kSpikeUnitCount - 1));
  box_->setMinimumWidth(300);
  connect(box_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    options_.SpikeDistanceUnit = i;
    panels_.DrawScale();
  });
  row.addWidget(box_);
}

int MeasurementSpike::UnitIndex() const { return box_->currentIndex(); }

void MeasurementSpike::FollowCursor() {
  // Skips when no image or map is shown or the cursor is off the map.
  if (!view_.HasImage() || session_.CurrentMapIndex == -1 || !cursor_.onMap) return;
  const geodesy::UtmCoord at = PixelToUTM(session_.CurrentMap, cursor_.pixel.x, cursor_.pixel.y);
  if (auto items =
          UpdateSpikeDistance(session_.MeasurementSpike, session_.CurrentMap.UTMZone, at.Easting, at.Northing)) {
    QSignalBlocker block(box_);
    const int previous = box_->currentIndex();
    for (int i = 0; i < kSpikeUnitCount; ++i) box_->setItemText(i, ToQt((*items)[static_cast<size_t>(i)]));
    box_->setCurrentIndex(SpikeItemToReselect(previous));
  }
}

void MeasurementSpike::SetMeasurementSpike(const geodesy::LatLon& ll) {
  session_.MeasurementSpike = ll;
  // Starts from the factory style and gives the spike a red symbol with a yellow fill.
  annotations::AnnotationStyle style = annotations::FactoryStyle();
  style.Symbol.SymColor = annotations::kRed;
  style.Symbol.SymFill = annotations::kYellow;
  int slot = annotations::kSlotSpike;
  // Stored in the spike's own slot as a system annotation, then the viewport repaints to show it.
  set_.AddAnnotation(slot, "", "<{Spike}", annotations::kKindSystem, ll, "the {Measurement Spike} location", style, "");
  view_.viewport()->update();
}

void MeasurementSpike::SetSpikeAtCursor() {
  if (cursor_.onMap) SetMeasurementSpike(cursor_.latLon);
}

void MeasurementSpike::JumpToMeasurementSpike() { navigator_.ShowLatLon(session_.MeasurementSpike, view_.Scale()); }

// The unit advances modulo kSpikeUnitCount, so the last unit wraps back to 0.
void MeasurementSpike::NextDistanceUnit() { SelectDistanceUnit((options_.SpikeDistanceUnit + 1) % kSpikeUnitCount); }

void MeasurementSpike::SelectDistanceUnit(int unit) {
  options_.SpikeDistanceUnit = unit;
  if (box_) {
    // Blocking stops the box's handler; the option is already stored and the scale is drawn once
    // below.
    QSignalBlocker block(box_);
    box_->setCurrentIndex(unit);
  }
  panels_.DrawScale();
}

}  // namespace viewer
