/*
 * Carries out the map window's print commands on a PrinterSetup. The view is shaped like the page,
 * a scale is forced on it through the zoom, and a region of the map image or the profile is drawn
 * into a PrintTarget. forced_ records a scale together with the zoom and view size it was set for;
 * PrintViewedMap uses it only while it still belongs to them and asks the user otherwise. During a
 * map print the window is disabled, and each exit goes through Finish. Unattended runs answer
 * questions with Cancel, ask for no PDF file and report to a progress that is never cancelled.
 */
#include "viewer/mapwindow/printcommands.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QToolBar>

#include <cmath>

#include "maplib/inifile.h"
#include "maplib/userinterface.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/annotationoverlay.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/mapwindow/panels.h"
#include "viewer/print/printingwindow.h"
#include "viewer/profile/profilewindow.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// Progress nobody watches (unattended runs).
class SilentProgress : public PrintProgress {
 public:
  // Steps are dropped and Cancelled is always false, so a print runs to its end.
  void Step(const std::string&) override {}
  bool Cancelled() const override { return false; }
};

}  // namespace

PrintCommands::PrintCommands(MapWindow& window, MapView& view, const maplib::Session& session,
                             const maplib::MapTable& table, maplib::IniFile& ini, const maplib::ViewerOptions& options,
                             AnnotationOverlay& overlay, maplib::UserInterface& ui, const bool& unattended)
    : window_(window),
      view_(view),
      session_(session),
      table_(table),
      ini_(ini),
      options_(options),
      overlay_(overlay),
      ui_(ui),
      unattended_(unattended),
      silent_(std::make_unique<SilentProgress>()) {
  // The settings come from the ini file here and are written back only by WriteSettings.
  settings_.Read(ini_);
  // The overlay asks for its drawing resolution: the preview DPI derived from view and printer
  // while preview is on, 96 otherwise. The lambda holds this, which is why the destructor clears
  // it.
  overlay_.drawingDpi = [this] { return preview_ ? PreviewDpi(Facts(), printer_.Facts()) : 96.0; };
  confirm = [this](const std::string& question) {
    if (unattended_) return false;
    return QMessageBox::question(&window_, "Cartavo", ToQt(question), QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
  };
  askPdfFile = [this](const std::string& last) {
    return FromQt(QFileDialog::getSaveFileName(&window_, "Print to PDF File", ToQt(last), "PDF Files (*.pdf)"));
  };
}

PrintCommands::~PrintCommands() { overlay_.drawingDpi = nullptr; }

void PrintCommands::AddPreviewButton(QToolBar& bar) {
  previewButton_ = MakeToolButton("PV", "Print Preview: resizes annotations for printer prevue.", &bar);
  previewButton_->setObjectName("btPriPV");
  bar.addWidget(previewButton_);
  connect(previewButton_, &QToolButton::toggled, this, [this](bool down) { SetPreview(down); });
}

void PrintCommands::SetPreviewAction(QAction* action) { previewAction_ = action; }

void PrintCommands::SetPreview(bool on) {
  preview_ = on;
  // Each control is set only when it differs, so the toggled handler that calls back into
  // SetPreview stops after one round.
  if (previewAction_ && previewAction_->isChecked() != on) previewAction_->setChecked(on);
  if (previewButton_ && previewButton_->isChecked() != on) previewButton_->setChecked(on);
  view_.viewport()->update();
}

ViewFacts PrintCommands::Facts() const {
  ViewFacts f;
  f.zoom = view_.Scale();
  f.viewWidth = view_.viewport()->width();
  f.viewHeight = view_.viewport()->height();
  if (view_.HasImage()) {
    f.imageWidth = view_.Image().Width();
    f.imageHeight = view_.Image().Height();
  }
  f.utmScaleX = session_.CurrentMap.UTMScaleX;
  f.utmScaleY = session_.CurrentMap.UTMScaleY;
  return f;
}

std::string PrintCommands::MapName() const {
  return session_.CurrentMapIndex < -1 ? session_.CurrentMapName : session_.CurrentMap.MapName;
}

int PrintCommands::Zoom() const { return view_.Scale(); }
int PrintCommands::MapType() const { return table_.TypeOf(session_.CurrentMapIndex); }

std::optional<long double> PrintCommands::ViewedScale() const {
  return ViewedPrinterScale(forced_, Facts(), printer_.Facts());
}

bool PrintCommands::SizeViewToMatchPrinter() {
  if (!view_.HasImage()) return false;
  // Kept so the window can be put back when no page-shaped rectangle fits.
  const QRect before = window_.geometry();
  const PixelPoint centre = view_.PictureCenter();
  if (window_.isMaximized() || window_.isFullScreen()) window_.showNormal();
  const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
  // Without any screen, a 1280 by 800 area is assumed.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  const QRect now = window_.geometry();
  const int frameWidth = now.width() - view_.viewport()->width();
  const int frameHeight = now.height() - view_.viewport()->height();
  // Coordinates go in relative to the screen's available area and are moved back by it when the
  // result is applied.
  const std::optional<WindowRect> r =
      WindowForPage({now.left() - area.left(), now.top() - area.top(), now.width(), now.height()}, frameWidth,
                    frameHeight, area.width(), area.height(), printer_.Facts());
  if (!r) {
    window_.setGeometry(before);
    return false;
  }
  window_.setGeometry(r->left + area.left(), r->top + area.top(), r->width, r->height);
  QApplication::sendPostedEvents();  // the view takes its new size now
  window_.CenterMapAt(centre.x, centre.y);
  return true;
}

void PrintCommands::PageChanged() {
  // The second pass measures the frame again after the first resize, which may have changed it,
  // for instance through scroll bars that came or went.
  SizeViewToMatchPrinter();
  SizeViewToMatchPrinter();
}

void PrintCommands::ForceScale(long double s) {
  // With no image or no UTM scale nothing changes, and forced_ keeps its old value.
  if (!view_.HasImage() || session_.CurrentMap.UTMScaleX == 0) return;
  PageChanged();
  const PixelPoint centre = view_.PictureCenter();
  const int zoom = ZoomForScale(s, view_.viewport()->width(), printer_.Facts(), session_.CurrentMap.UTMScaleX);
  // A zoom of zero or less leaves the zoom as it was, but the scale is still recorded below.
  if (zoom > 0) {
    window_.FitMap(ViewGeometry::Fit::Percent, zoom);
    window_.CenterMapAt(centre.x, centre.y);
    window_.SaveMapCenter();
  }
  // Scroll bars that come or go with the new zoom change the view's size: the scale
  // belongs to the view as it is once they have.
  QApplication::sendPostedEvents();
  forced_ = {s, view_.Scale(), view_.viewport()->width(), view_.viewport()->height()};
  const std::string text = ScaleForcedText(s, printer_.Facts());
  ui_.Status(text);
  ui_.Log(text);
}

void PrintCommands::Nudge(int zoom) {
  if (!view_.HasImage()) return;
  const PixelPoint centre = view_.PictureCenter();
  window_.FitMap(ViewGeometry::Fit::Percent, zoom);
  window_.CenterMapAt(centre.x, centre.y);
  window_.SaveMapCenter();
  QApplication::sendPostedEvents();
  // The nudged zoom voids the old forced scale. The scale the view shows at the new zoom becomes
  // the forced one, or none when it cannot be found.
  forced_ = {};
  if (const std::optional<long double> s = ViewedScale())
    forced_ = {*s, view_.Scale(), view_.viewport()->width(), view_.viewport()->height()};
}

void PrintCommands::ShowScaleDialog() {
  // Made once, as a child of the map window.
  if (!dialog_) dialog_ = new PrintScaleDialog(*this, settings_, &window_);
  // With no printer only a message is shown; preview and page shaping are skipped.
  if (!printer_.Available()) {
    ui_.Message(maplib::MessageKind::Information, kNoPrinterText);
  } else {
    SetPreview(true);
    PageChanged();
  }
  dialog_->Open();
}

bool PrintCommands::PrintViewedMap() {
  if (!view_.HasImage()) return false;
  // The view's opposite corners are mapped into image pixels and floored: an 800 by 600 viewport
  // maps (0,0) and (799,599).
  const QPoint last(view_.viewport()->width() - 1, view_.viewport()->height() - 1);
  const PixelPoint a = view_.ViewToImage(QPoint(0, 0)), b = view_.ViewToImage(last);
  const ImageRect rect{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                       static_cast<int>(std::floor(b.x)), static_cast<int>(std::floor(b.y))};
  long double s = forced_.metresPerInch;
  // A scale forced for another zoom or view size no longer matches what is shown.
  if (!forced_.BelongsTo(view_.Scale(), view_.viewport()->width(), view_.viewport()->height())) {
    // The scale the question states is the one printed.
    const std::optional<long double> stated = ViewedScale();
    if (!stated) return false;
    if (!confirm(ConfirmViewedText(MapName(), printer_.Name(), *stated))) return false;
    s = *stated;
  }
  return PrintMapRegion(rect, s);
}

bool PrintCommands::PrintEntireMap() {
  if (!view_.HasImage()) return false;
  const int w = view_.Image().Width(), h = view_.Image().Height();
  if (!confirm(ConfirmEntireText(printer_.Name(), w, h))) return false;
  // The region is the whole image, from 0 to width - 1 and height - 1, with -1 passed in place of
  // a scale.
  return PrintMapRegion({0, 0, w - 1, h - 1}, -1);
}

bool PrintCommands::ChoosePdfFile() {
  if (!printer_.IsPdf()) return true;
  const std::string last = FromQt(printer_.Printer().outputFileName());
  // Unattended, the last output file is reused, and an empty name ends the print.
  if (unattended_) return !last.empty();
  // Without askPdfFile the last name is kept; an empty answer cancels the print.
  const std::string file = askPdfFile ? askPdfFile(last) : last;
  if (file.empty()) return false;
  printer_.Printer().setOutputFileName(ToQt(file));
  return true;
}

PrintProgress& PrintCommands::Progress(const QString& heading) {
  if (unattended_) return *silent_;
  if (!printing_) printing_ = new PrintingWindow(&window_);
  printing_->Start(heading);
  return *printing_;
}

void PrintCommands::Finish(const std::string& status, const std::string& failure) {
  lastStatus_ = status;
  lastFailure_ = failure;
  if (printing_) printing_->hide();
  // Enables the window that PrintMapRegion disabled. Failure text goes only into the log, in
  // parentheses after the status.
  window_.setEnabled(true);
  ui_.Status(status);
  ui_.Log(failure.empty() ? status : status + " (" + failure + ")");
}

bool PrintCommands::PrintMapRegion(const ImageRect& rect, long double s) {
  // The file is chosen before the window is disabled, so a cancelled choice leaves everything as
  // it was.
  if (!ChoosePdfFile()) return false;
  const std::string name = MapName(), printerName = printer_.Name();
  ui_.Status("Printing " + CutName("Printing ", name, 39) + " to " + printerName);
  PrintProgress& progress = Progress(ToQt("Printing\n" + name + "\non\n" + printerName));
  window_.setEnabled(false);
  PrintTarget target(printer_, "Cartavo: " + CutName("Cartavo: ", name, 45));
  progress.Step("Begin printing...");
  QPainter painter;
  std::string error;
  if (!target.Begin(painter, error)) {
    Finish("Print job failed with error code: 4", error);
    return false;
  }
  MapPage page;
  page.image = &view_.Image().Base();
  page.rect = rect;
  page.metresPerInch = s;
  page.utmScaleX = session_.CurrentMap.UTMScaleX;
  page.utmScaleY = session_.CurrentMap.UTMScaleY;
  page.printer = printer_.Facts();
  page.highDefinition = settings_.highDefinition;
  page.annotate = [this](QPainter& p, const annotations::RenderParams& r) { overlay_.DrawWith(p, r); };
  page.switches.grid = options_.KilometreGrid;
  page.switches.frameLines = options_.CornerTicks;
  page.switches.names = options_.ShowWaypointName;
  page.switches.descriptions = options_.ShowWaypointDescription;
  page.switches.notes = options_.ShowWaypointNote;
  if (settings_.includeNameAndScale) page.captionName = name;
  const PageOutcome outcome = DrawMapPage(painter, page, progress);
  progress.Step("Finish print job...");
  const bool keep = outcome.kind == PageOutcome::Kind::Printed;
  // End runs whatever the outcome, so the target is closed before any result is reported.
  const bool ended = target.End(painter, !keep, error);
  // Cancellation is reported before drawing errors, and a failed End counts only when the page was
  // printed.
  if (outcome.kind == PageOutcome::Kind::Cancelled) {
    Finish("Print job canceled by user.", "");
    return false;
  }
  if (!keep) {
    Finish("Print job failed with error code: " + std::to_string(outcome.errorCode), "");
    return false;
  }
  if (!ended) {
    Finish("Print job failed with error code: 5", error);
    return false;
  }
  Finish("Image printed on " + printerName, "");
  return true;
}

void PrintCommands::PrintProfile(ProfileWindow& profile) {
  if (!ChoosePdfFile()) return;
  const std::string printerName = printer_.Name();
  profile.setEnabled(false);
  PrintProgress& progress = Progress(ToQt("Printing Profile\nto\n" + printerName));
  progress.Step("Begin printing...");
  // Example: at 300 dpi on an 8.5 by 11 inch page, the area starts at (75, 75) and is 2400 by 3150
  // pixels.
  const PrinterFacts f = printer_.Facts();
  // A quarter inch kept free at the top and left, as much again at the right and bottom.
  const QRect area(static_cast<int>(std::lround(0.25 * f.dpiX)), static_cast<int>(std::lround(0.25 * f.dpiY)),
                   static_cast<int>(std::lround((f.PageWidthInches() - 0.5) * f.dpiX)),
                   static_cast<int>(std::lround((f.PageHeightInches() - 0.5) * f.dpiY)));
  progress.Step("Drawing profile...");
  PrintTarget target(printer_, "Cartavo: Profile");
  QPainter painter;
  std::string error;
  bool drawn = false;
  if (target.Begin(painter, error)) {
    // RenderProfile's returned text is empty when the drawing succeeded.
    drawn = profile.RenderProfile(painter, area, static_cast<int>(std::lround(f.dpiX))).isEmpty();
    progress.Step("Finish print job...");
    // A cancel during drawing discards the page, and a failed End also counts as not printed.
    const bool keep = drawn && !progress.Cancelled();
    if (!target.End(painter, !keep, error)) drawn = false;
    drawn = drawn && keep;
  }
  if (printing_) printing_->hide();
  profile.setEnabled(true);
  // Unlike map prints, this writes only the log; the status line is left as it was.
  lastStatus_ = drawn ? "Profile printed on " + printerName : "Profile not printed";
  lastFailure_ = error;
  ui_.Log(error.empty() ? lastStatus_ : lastStatus_ + " (" + error + ")");
}

void PrintCommands::WriteSettings() { settings_.Write(ini_); }

}  // namespace viewer
