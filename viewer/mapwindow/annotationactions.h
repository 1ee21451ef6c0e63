#pragma once
// What the user does with the annotations on the map: the slide show that steps the view
// from one flagged waypoint to the next, "What's This?" and deleting the nearest
// annotation, and the start position and spike of a file opened with them.
#include <QPoint>

#include <string>

#include "annotations/rendergeometry.h"
#include "maplib/userinterface.h"

class QWidget;

namespace viewer {

class AnnotationDocument;
class MapNavigator;
class MapView;
class MeasurementSpike;

class AnnotationActions {
 public:
  // `window` comes to the front for each slide.
  AnnotationActions(QWidget& window, MapView& view, maplib::UserInterface& ui, AnnotationDocument& annotations,
                    MapNavigator& navigator, MeasurementSpike& spike);

  // The file's start position (<A>) and its measurement spike.
  void GoToStartPosition();
  // The slide show (the keypad's "*", "+" and "-"); the status text.
  std::string SlideShowStart();
  std::string SlideShowNext();
  std::string SlideShowPrevious();
  // "What's This?" at view position `p`: names the annotation there in the status.
  void WhatsThis(const QPoint& p);
  // Deletes the annotation nearest to `p` after asking; from the menu, says when there
  // is none (the Delete key stays quiet).
  void DeleteNearestWaypoint(const QPoint& p, bool fromMenu);

 private:
  std::string ShowSlide(const annotations::SlideShow::Result& r);

  QWidget& window_;
  MapView& view_;
  maplib::UserInterface& ui_;
  AnnotationDocument& annotations_;
  MapNavigator& navigator_;
  MeasurementSpike& spike_;
  annotations::SlideShow slides_;
};

}  // namespace viewer
