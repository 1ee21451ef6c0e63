#pragma once
// One map export from start to end, as the wizard's "Export" or a headless run asks: the
// picture, then the clipboard or the picture file, the world file and the information
// file, with the progress steps and the error messages the user sees. The windows give
// what it needs through ExportSources and ExportHooks, so the run itself is headless.
#include <QImage>
#include <QPainter>

#include <functional>
#include <string>

#include "annotations/rendergeometry.h"
#include "maplib/mapinfo.h"
#include "maplib/userinterface.h"
#include "viewer/export/exportplan.h"

namespace viewer {

struct ExportSources {
  const QImage* mapImage = nullptr;  // the map image on screen
  const maplib::MapInfoRecord* map = nullptr;
  int mapType = 0;
  PixelRegion viewed;        // what the view shows
  int sourceResolution = 0;  // 0: by the map type
  // Draws the annotations (and the grid and ticks the parameters ask for).
  std::function<void(QPainter&, const annotations::RenderParams&)> drawAnnotations;
  // The map window's label switches, which the annotations follow.
  bool names = false, descriptions = true, notes = false;
};

struct ExportHooks {
  maplib::UserInterface* ui = nullptr;               // error messages, the question of an unknown extension
  std::function<void(const std::string&)> progress;  // the progress window's step text
  std::function<bool(const QImage&)> toClipboard;    // false when the clipboard took nothing
  std::function<std::string()> dateTime;             // the current date and time as the user reads them
};

struct ExportOutcome {
  bool done = false;                           // everything asked for was made
  std::string imageFile, worldFile, infoFile;  // what was written
  int width = 0, height = 0;
  std::string failure;  // one line: what failed, naming the file, and why
};

// The parameters the annotations are drawn with on a picture of the region.
annotations::RenderParams ExportRenderParams(const ExportWizardModel& model, const ExportSources& sources,
                                             const PixelRegion& region, const PictureGeoreference& g);

ExportOutcome RunMapExport(const ExportWizardModel& model, const ExportSources& sources, ExportHooks& hooks);

}  // namespace viewer
