/*
 * Carries out outside programs' requests on the map window through its own parts: the navigator,
 * the annotation store and actions, and the window geometry. Positions are labelled NAD27 before
 * use, and annotation changes are followed by a viewport repaint. Failed saves and writes throw,
 * so the caller sees them.
 */
#include "viewer/programlinks/maprequests.h"

#include <filesystem>
#include <stdexcept>

#include "annotations/annotypes.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/mapwindow/mapwindowparts.h"

namespace viewer {

void MapRequests::Log(const std::string& line) { window_.Log(line); }

void MapRequests::ShowUTM(const geodesy::UtmCoord& utm) { window_.Parts().navigator.ShowUTM(utm, 100); }

void MapRequests::ShowLatLon(const geodesy::LatLon& ll) {
  geodesy::LatLon nad27 = ll;
  // The datum is only relabelled, not converted, so incoming coordinates are taken as NAD27 as
  // they stand.
  nad27.Datum = geodesy::kNAD27;
  window_.ShowLatLon(nad27, window_.CurrentZoom());
}

// The zoom keeps the point in the middle of the view where it is.
void MapRequests::SetZoom(int percent) {
  // The centre is read before FitMap because refitting can move it; CenterMapAt then puts it back.
  const PixelPoint c = window_.MapCenter();
  window_.FitMap(ViewGeometry::Fit::Percent, percent);
  window_.CenterMapAt(c.x, c.y);
}

void MapRequests::ShowGpsMarker(const geodesy::LatLon& ll) {
  // The factory style is the base, so each field not set below keeps its default.
  annotations::AnnotationStyle style = annotations::FactoryStyle();
  annotations::SymbolStyle& s = style.Symbol;
  s.SymKind = annotations::kSymbolCross;
  s.SymY = s.SymX = 120;
  s.SymMarker = 3;
  s.SymRotation = 0;
  s.SymColor = 0xFF0000;  // blue, as BGR
  s.SymFill = 0x00FFFF;   // yellow
  s.SymWidth = 2;
  s.SymPen = 2;
  geodesy::LatLon at = ll;
  at.Datum = geodesy::kNAD27;
  int slot = annotations::kSlotGps;
  window_.Annotations().AddAnnotation(slot, "GPSPOS", "", 0, at, "position from GPS receiver.", style, "GPS position");
  RedrawAnnotations();
}

void MapRequests::RemoveGpsMarker() {
  window_.Annotations().FreeSlot(annotations::kSlotGps);
  RedrawAnnotations();
}

void MapRequests::RedrawAnnotations() { window_.View()->viewport()->update(); }

void MapRequests::LoadAnnotationFile(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;  // a missing file changes nothing
  window_.OpenAnnotations(file, false);
  RedrawAnnotations();
}

bool MapRequests::HasAnnotationFile() { return !window_.Parts().session.Config.AnnotationFile.empty(); }

void MapRequests::SaveAnnotationFile() {
  if (!window_.Parts().annotations.SaveAnnotations()) throw std::runtime_error("the annotation file was not saved");
}

void MapRequests::WriteAnnotationFile(const std::string& file) {
  if (!window_.Parts().annotations.WriteAnnotationsTo(file)) throw std::runtime_error("cannot write " + file);
  // The callback runs only after a successful write, since a failed write has already thrown.
  if (written) written(file);
}

// Each slide step shows the text it returns in the status bar.
void MapRequests::SlideFirst() { window_.Status(window_.Parts().annotationActions.SlideShowStart()); }
void MapRequests::SlideNext() { window_.Status(window_.Parts().annotationActions.SlideShowNext()); }
void MapRequests::SlidePrevious() { window_.Status(window_.Parts().annotationActions.SlideShowPrevious()); }

void MapRequests::SetWindow(int left, int width, int top, int height) {
  QRect r = window_.geometry();
  // Each edge is moved before its size is set, so the size grows from the new left and top. For
  // example, left 10 and width 800 span x 10 to 809.
  r.moveLeft(left);
  r.setWidth(width);
  r.moveTop(top);
  r.setHeight(height);
  window_.setGeometry(r);
}

void MapRequests::NextMapType() { window_.Parts().navigator.NextMapTypeClick(); }

}  // namespace viewer
