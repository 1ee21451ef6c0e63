#pragma once
// The requests of other programs carried out on the map window: each one through the
// window's own operations, as the user's command of the same name would.
#include <functional>

#include "ipc/vieweractions.h"

namespace viewer {

class MapWindow;

class MapRequests : public ipc::ViewerActions {
 public:
  explicit MapRequests(MapWindow& window) : window_(window) {}
  void Log(const std::string& line) override;
  void ShowUTM(const geodesy::UtmCoord& utm) override;
  void ShowLatLon(const geodesy::LatLon& ll) override;
  void SetZoom(int percent) override;
  void ShowGpsMarker(const geodesy::LatLon& ll) override;
  void RemoveGpsMarker() override;
  void RedrawAnnotations() override;
  void LoadAnnotationFile(const std::string& file) override;
  bool HasAnnotationFile() override;
  void SaveAnnotationFile() override;
  void WriteAnnotationFile(const std::string& file) override;
  void SlideFirst() override;
  void SlideNext() override;
  void SlidePrevious() override;
  void SetWindow(int left, int width, int top, int height) override;
  void NextMapType() override;

  // Called with the file after a successful write (the blocks publish it).
  std::function<void(const std::string&)> written;

 private:
  MapWindow& window_;
};

}  // namespace viewer
