#pragma once
// The map window's export commands: "E&xport Map to Clipboard, File or GIS", "&Export Map
// to GIS/CAD..." and the factory's "Special Export". Holds the wizard's settings for the
// whole run (read when the map window is made, written with the window's keys at exit),
// gathers what the export needs from the view, the map and the annotations, and runs it
// with the wizard and the progress window, or headless for the command line.
#include <memory>
#include <optional>
#include <string>

#include "maplib/mapsets.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "maplib/vieweroptions.h"
#include "viewer/export/exportplan.h"
#include "viewer/export/headlessexport.h"
#include "viewer/export/mapexport.h"

class QWidget;

namespace maplib {
class IniFile;
}

namespace viewer {

class AnnotationOverlay;
class ExportWizard;
class MapView;
class ProgressWindow;

class MapExportCommand {
 public:
  enum class Preset { AsLeft, Gis, Special };

  MapExportCommand(QWidget& window, const MapView& view, const maplib::Session& session, const maplib::MapTable& table,
                   const maplib::ViewerOptions& options, maplib::IniFile& ini, maplib::UserInterface& ui,
                   AnnotationOverlay& overlay);
  ~MapExportCommand();

  // Opens the wizard (with the preset's choices) and exports when the user says so.
  void Run(Preset preset);
  ExportOutcome RunHeadless(const HeadlessExport& request);

  ExportWizardModel& Model() { return model_; }
  // The wizard, made when first asked for (tests look at it).
  ExportWizard& Wizard();
  void WriteSettings();

 private:
  // The model's sizes and annotation boxes from the view and the window's switches.
  void Prepare();
  ExportSources Sources();

  QWidget& window_;
  const MapView& view_;
  const maplib::Session& session_;
  const maplib::MapTable& table_;
  const maplib::ViewerOptions& options_;
  maplib::IniFile& ini_;
  maplib::UserInterface& ui_;
  AnnotationOverlay& overlay_;
  ExportWizardModel model_;
  PixelRegion viewed_;
  std::unique_ptr<ExportWizard> wizard_;
  std::unique_ptr<ProgressWindow> progress_;
};

}  // namespace viewer
