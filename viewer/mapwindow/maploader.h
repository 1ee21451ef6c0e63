#pragma once
// Putting a map on the screen: a map of the map set by its index or a Mosaika map by its
// file, each prepared in the cache (found on disk, unpacked, expanded) and then shown,
// with what follows a new map: its scale button, the scale bar, the annotation set read
// again for it, the caption, its text companion and the corner ticks.
#include <filesystem>

#include "maplib/mapcache.h"
#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "maplib/vieweroptions.h"

class QWidget;

namespace viewer {

class AnnotationDocument;
class ExtractingWindow;
class FindDiskDialog;
class MapView;
class ScaleButtons;
class StatusPanels;

class MapLoader {
 public:
  // `window` is disabled while a container unpacks; `findDisk` and `extracting` are its
  // "Map File Not Found" and "Extracting..." windows. `unattended`: nobody is there to
  // answer the dialog, so a missing map file is an error instead.
  MapLoader(QWidget& window, MapView& view, maplib::Session& session, const maplib::MapTable& table,
            const maplib::ViewerOptions& options, maplib::UserInterface& ui, AnnotationDocument& annotations,
            StatusPanels& panels, ScaleButtons& scales, FindDiskDialog& findDisk, ExtractingWindow& extracting,
            const bool& unattended);

  // Shows map `index` of the table; true when it is on screen (also when it already was).
  bool ShowMap(int index);
  bool LoadMosaika(const std::filesystem::path& path);
  void OpenMosaikaDialog();  // "Open &Mosaika Map..."
  void ClearMap();

 private:
  // Shows the map's text companion, if there is one, as an information message.
  void MoreInfo(const std::filesystem::path& path);
  void ShowImage(const std::filesystem::path& image);  // gives the cache image to the view
  void PlaceCornerTicks();

  QWidget& window_;
  MapView& view_;
  maplib::Session& session_;
  const maplib::MapTable& table_;
  const maplib::ViewerOptions& options_;
  maplib::UserInterface& ui_;
  AnnotationDocument& annotations_;
  StatusPanels& panels_;
  ScaleButtons& scales_;
  FindDiskDialog& findDisk_;
  ExtractingWindow& extracting_;
  const bool& unattended_;
  maplib::CacheCleaner cleaner_;
};

}  // namespace viewer
