#pragma once
// What the viewer does for a request that came through a shared block. The viewer's map
// window implements it; tests and the fuzz target use fakes. An action that fails throws;
// the request processing logs the failure and goes on with the next request.
#include <string>

#include "geodesy/coordinates.h"

namespace ipc {

class ViewerActions {
 public:
  virtual ~ViewerActions() = default;
  // A line for the viewer's log.
  virtual void Log(const std::string& line) = 0;
  // The map of the user's map type holding the position (else any map), at 100 percent.
  virtual void ShowUTM(const geodesy::UtmCoord& utm) = 0;
  // The position at the view's current zoom.
  virtual void ShowLatLon(const geodesy::LatLon& ll) = 0;
  virtual void SetZoom(int percent) = 0;
  // The GPS marker at a position, or none.
  virtual void ShowGpsMarker(const geodesy::LatLon& ll) = 0;
  virtual void RemoveGpsMarker() = 0;
  virtual void RedrawAnnotations() = 0;
  // Makes the file the current annotation file and loads it; nothing when it is missing.
  virtual void LoadAnnotationFile(const std::string& file) = 0;
  virtual bool HasAnnotationFile() = 0;
  virtual void SaveAnnotationFile() = 0;
  virtual void WriteAnnotationFile(const std::string& file) = 0;
  virtual void SlideFirst() = 0;
  virtual void SlideNext() = 0;
  virtual void SlidePrevious() = 0;
  virtual void SetWindow(int left, int width, int top, int height) = 0;
  virtual void NextMapType() = 0;
};

}  // namespace ipc
