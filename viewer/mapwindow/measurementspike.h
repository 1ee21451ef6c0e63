#pragma once
// The {Measurement Spike}: the point the spike box measures from. Its marker on the map,
// the box with the distance and bearing from the spike to the cursor in every unit,
// and its commands (F6 puts it under the cursor, Alt+K jumps to it, F4 the next unit).
#include <QObject>

#include "annotations/annoset.h"
#include "geodesy/coordinates.h"
#include "maplib/mapsets.h"
#include "maplib/vieweroptions.h"

class QComboBox;
class QToolBar;

namespace viewer {

class MapNavigator;
class MapView;
class StatusPanels;
struct MapCursor;

class MeasurementSpike : public QObject {
 public:
  MeasurementSpike(MapView& view, maplib::Session& session, maplib::ViewerOptions& options, const MapCursor& cursor,
                   annotations::AnnotationSet& set, StatusPanels& panels, MapNavigator& navigator);

  void AddTo(QToolBar& row);  // the spike box
  QComboBox* Box() const { return box_; }
  int UnitIndex() const;  // the box's unit (0..6)
  // The box measures from the spike to the cursor.
  void FollowCursor();
  // Puts the spike and its marker at `ll`.
  void SetMeasurementSpike(const geodesy::LatLon& ll);
  void SetSpikeAtCursor();            // F6
  void JumpToMeasurementSpike();      // Alt+K
  void NextDistanceUnit();            // F4: the spike box and the scale bar
  void SelectDistanceUnit(int unit);  // 0..6, as the options dialog chooses it

 private:
  MapView& view_;
  maplib::Session& session_;
  maplib::ViewerOptions& options_;
  const MapCursor& cursor_;
  annotations::AnnotationSet& set_;
  StatusPanels& panels_;
  MapNavigator& navigator_;
  QComboBox* box_ = nullptr;
};

}  // namespace viewer
