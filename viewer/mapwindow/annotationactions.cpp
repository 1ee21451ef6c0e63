/*
 * Carries out the user's annotation commands through the window's collaborators. Slide-show steps
 * come from annotations::SlideShow and pass through ShowSlide, which raises the window, moves the
 * navigator to the slot's position and shows the step's text. What's This and deletion ask the
 * annotations library for a slot at a view point, then report through the user interface; deletion
 * also locks the document and redraws.
 */
#include "viewer/mapwindow/annotationactions.h"

#include <QWidget>

#include "annotations/nearest.h"
#include "geodesy/coordparse.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/annotationdocument.h"
#include "viewer/mapwindow/mapnavigator.h"
#include "viewer/mapwindow/measurementspike.h"

namespace viewer {

AnnotationActions::AnnotationActions(QWidget& window, MapView& view, maplib::UserInterface& ui,
                                     AnnotationDocument& annotations, MapNavigator& navigator, MeasurementSpike& spike)
    : window_(window), view_(view), ui_(ui), annotations_(annotations), navigator_(navigator), spike_(spike) {}

void AnnotationActions::GoToStartPosition() {
  const annotations::AnnotationSet& set = annotations_.Set();
  // The start position is applied before the spike; a spike that does not parse is only logged,
  // and nothing else is undone.
  if (!set.AutoPosition.empty()) navigator_.GotoPlaceInString(set.AutoPosition, "Startup autoposition");
  if (!set.MSpike.empty()) {
    geodesy::LatLon ll;
    std::string comment, cleaned;
    if (geodesy::ParseCoordinate(set.MSpike, ll, comment, cleaned, annotations_.Environment().ParserRef()))
      spike_.SetMeasurementSpike(ll);
    else
      ui_.Log("Startup autospike: unable to read '" + set.MSpike + "'");
  }
}

std::string AnnotationActions::ShowSlide(const annotations::SlideShow::Result& r) {
  // With a negative slot the window stays where it is and only the text goes to the status.
  if (r.slot >= 0) {
    window_.raise();
    window_.activateWindow();
    // The current zoom is handed along with the position of the slot's annotation.
    navigator_.ShowLatLon(annotations_.Set().Annotations[r.slot].Position, view_.Scale());
  }
  ui_.Status(r.text);
  return r.text;
}

std::string AnnotationActions::SlideShowStart() { return ShowSlide(slides_.Start(annotations_.Set())); }
std::string AnnotationActions::SlideShowNext() { return ShowSlide(slides_.Next(annotations_.Set())); }
std::string AnnotationActions::SlideShowPrevious() { return ShowSlide(slides_.Previous(annotations_.Set())); }

void AnnotationActions::WhatsThis(const QPoint& p) {
  const annotations::AnnotationSet& set = annotations_.Set();
  // A negative slot gives the fallback message instead of indexing Annotations.
  const int slot = annotations::WhatsThisSlot(set, p.x(), p.y());
  ui_.Status(slot >= 0 ? "That's " + set.Annotations[slot].WhatsThis
                       : std::string("Not sure what your pointing at. Try moving a little closer to it."));
}

void AnnotationActions::DeleteNearestWaypoint(const QPoint& p, bool fromMenu) {
  const int slot = annotations::NearestWaypoint(annotations_.Set(), p.x(), p.y());
  if (slot < 0) {
    if (fromMenu) ui_.Message(maplib::MessageKind::Information, "There is not a nearby annotation, try moving closer.");
    return;
  }
  // Asked before the lock is taken, so a Cancel closes none of the windows that hold slot numbers.
  if (!ui_.Confirm("Are you sure you want to delete this coordinate annotation?")) return;
  // Taking the lock closes the slot-holding windows before the slot goes; its release at the end
  // refreshes the file label.
  AnnotationDocument::Lock lock(annotations_);
  annotations_.Set().DeleteAnnotation(slot);
  view_.viewport()->update();
}

}  // namespace viewer
