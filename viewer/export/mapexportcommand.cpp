/*
 * Runs a map export from the map window. The constructor reads the wizard settings from the ini
 * file, and Prepare fills the shared model from the view's visible region and the viewer options.
 * Sources then gives the export the map image, the current map and a callback that draws the
 * annotations, and RunMapExport does the work. Run goes through the wizard and the progress window
 * and logs the outcome. RunHeadless works on a copy of the model, so the stored settings stay as
 * they were. Prepare must run before Sources, because Sources copies the region that Prepare
 * stored in viewed_.
 */
#include "viewer/export/mapexportcommand.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QWidget>

#include "common/numtext.h"
#include "maplib/inifile.h"
#include "viewer/export/exportwizard.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/annotationoverlay.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// Formats the current local time with the default locale as the short date, a space and the long
// time; both kinds of run use it as their date-time hook.
std::string NowText() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  return FromQt(locale.toString(now.date(), QLocale::ShortFormat) + " " +
                locale.toString(now.time(), QLocale::LongFormat));
}

}  // namespace

MapExportCommand::MapExportCommand(QWidget& window, const MapView& view, const maplib::Session& session,
                                   const maplib::MapTable& table, const maplib::ViewerOptions& options,
                                   maplib::IniFile& ini, maplib::UserInterface& ui, AnnotationOverlay& overlay)
    : window_(window),
      view_(view),
      session_(session),
      table_(table),
      options_(options),
      ini_(ini),
      ui_(ui),
      overlay_(overlay) {
  model_.settings.Read(ini_);
  // The scale's text field starts from the stored resample scale with one decimal, so the wizard
  // shows it before any edit.
  model_.scaleText = common::FixedText(model_.settings.resampleScale, 1);
}

MapExportCommand::~MapExportCommand() = default;

ExportWizard& MapExportCommand::Wizard() {
  // Made on first use and then kept for later runs, with the map window as its parent.
  if (!wizard_) wizard_ = std::make_unique<ExportWizard>(model_, &window_);
  return *wizard_;
}

void MapExportCommand::WriteSettings() {
  long double scale = 0;
  // The edited text is stored back only when it parses as a number; otherwise the scale stored
  // before is written unchanged.
  if (common::ParseFloat(model_.scaleText, scale)) model_.settings.resampleScale = scale;
  model_.settings.Write(ini_);
}

void MapExportCommand::Prepare() {
  const ViewGeometry& g = view_.Geometry();
  const QSize client = view_.viewport()->size();
  // The view's corner (0,0) and the viewport's far corner, mapped to image pixels; ViewedRegion
  // builds the region from them and the image size.
  const PixelPoint first = g.ViewToImage(0, 0), end = g.ViewToImage(client.width(), client.height());
  const int64_t sizeX = view_.Image().Width(), sizeY = view_.Image().Height();
  viewed_ = ViewedRegion(first.x, first.y, end.x, end.y, sizeX, sizeY);
  // Both the viewed size and the entire size go into the model so the wizard can offer either
  // extent; the region itself stays in viewed_ for Sources.
  model_.viewedWidth = viewed_.Width();
  model_.viewedHeight = viewed_.Height();
  model_.entireWidth = sizeX;
  model_.entireHeight = sizeY;
  // The annotation boxes start from what the window shows.
  model_.includeAnnotations = overlay_.Shown();
  model_.utmGrid = options_.KilometreGrid;
  model_.names = options_.ShowWaypointName;
  model_.descriptions = options_.ShowWaypointDescription;
  model_.notes = options_.ShowWaypointNote;
  // Recomputed last, once every size and switch above is in place.
  model_.ScaleEdited();
  model_.UpdateStats();
}

ExportSources MapExportCommand::Sources() {
  ExportSources s;
  s.mapImage = &view_.Image().Base();
  s.map = &session_.CurrentMap;
  s.mapType = table_.TypeOf(session_.CurrentMapIndex);
  s.viewed = viewed_;
  // Captures this, so the sources are only valid while the command exists; the overlay draws with
  // the painter and parameters the export passes in.
  s.drawAnnotations = [this](QPainter& p, const annotations::RenderParams& params) {
    overlay_.DrawOnPicture(p, params);
  };
  s.names = options_.ShowWaypointName;
  s.descriptions = options_.ShowWaypointDescription;
  s.notes = options_.ShowWaypointNote;
  return s;
}

void MapExportCommand::Run(Preset preset) {
  // Without an image there is nothing to export; the Special preset is only honoured in factory
  // mode and otherwise does nothing.
  if (!view_.HasImage()) return;
  if (preset == Preset::Special && !session_.Config.FactoryMode) return;
  Prepare();
  // The presets change the freshly prepared model before the wizard opens, so the user still sees
  // and may change their choices.
  if (preset == Preset::Gis) model_.PresetForGis(session_.Config.UserDir.string(), session_.CurrentMap.Filename);
  if (preset == Preset::Special) model_.PresetForSpecial(session_.CurrentMap.Filename);
  // A cancelled wizard ends the run here, with no export and no log entry.
  if (!Wizard().Ask(preset == Preset::Special ? "** SPECIAL EXPORT **" : "Map Export Wizard")) return;

  if (!progress_) progress_ = std::make_unique<ProgressWindow>(&window_);
  ExportHooks hooks;
  hooks.ui = &ui_;
  hooks.progress = [this](const std::string& step) { progress_->ShowProgress("Exporting Map Image...", ToQt(step)); };
  hooks.toClipboard = [](const QImage& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->clear();
    clipboard->setImage(picture);
    return true;
  };
  hooks.dateTime = NowText;
  ExportSources sources = Sources();
  // Only the Special preset fixes the resolution; other runs leave 0, which takes the resolution
  // from the map type.
  if (preset == Preset::Special) sources.sourceResolution = 250;
  const ExportOutcome outcome = RunMapExport(model_, sources, hooks);
  progress_->hide();
  // A failure is logged with its reason; a success is logged only when an image file was written,
  // so a clipboard-only export logs nothing.
  if (!outcome.failure.empty())
    ui_.Log("Map export: " + outcome.failure);
  else if (!outcome.imageFile.empty())
    ui_.Log("Map exported to " + outcome.imageFile);
}

ExportOutcome MapExportCommand::RunHeadless(const HeadlessExport& request) {
  ExportOutcome outcome;
  // Unlike Run, a headless run reports a missing map as a failure instead of returning quietly.
  if (!view_.HasImage()) {
    outcome.failure = "no map is shown";
    return outcome;
  }
  Prepare();
  // A copy: a headless run leaves the stored settings as they were.
  ExportWizardModel model = model_;
  model.settings.toClipboard = false;
  model.settings.filename = request.output;
  model.settings.worldFile = request.worldFile;
  model.settings.infoFile = request.infoFile;
  model.settings.what = request.entire ? 1 : 0;
  model.settings.resample = request.scale.has_value();
  model.force8Bit = request.force8Bit;
  if (request.scale) {
    // Three decimals keep a command-line scale more exactly than the one decimal the constructor
    // uses.
    model.scaleText = common::FixedText(*request.scale, 3);
    model.ScaleEdited();
  }
  model.UpdateStats();
  maplib::SilentUserInterface quiet;  // no questions: an unknown extension fails
  // No progress or clipboard hook is set, so the export runs without any window.
  ExportHooks hooks;
  hooks.ui = &quiet;
  hooks.dateTime = NowText;
  outcome = RunMapExport(model, Sources(), hooks);
  return outcome;
}

}  // namespace viewer
