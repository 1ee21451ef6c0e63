// The map window's side of the annotation set: the file commands with their dialogs,
// the annotation-file label and the caption, the saves and reloads around map changes,
// the corner ticks and the system markers.
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <cmath>

#include "geodesy/coordparse.h"
#include "annotations/annotationwriter.h"
#include "annotations/nearest.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// Each ";;"-separated entry is one choice in the dialog's file-type list, and the first is
// selected at the start. The open and save-as dialogs share this list, while export uses its own.
const QString kAnnotationFilter =
    "Text and WP Files (*.hwp *.wp *.txt);;WayPoint Files (*.hwp *.wp);;Text Files (*.txt);;All Files (*)";

// The dialog starts at the current annotation file when there is one, otherwise at `fallback`
// inside `dir`. For example, an empty current path with dir "/u" and fallback "default.hwp" gives
// "/u/default.hwp".
QString StartPath(const std::filesystem::path& current, const std::filesystem::path& dir, const char* fallback) {
  return QString::fromStdString((current.empty() ? dir / fallback : current).string());
}

}  // namespace

// The shared environment is refilled from the options and the logger on every call, so annotation
// code always sees option changes made since the last call. Every file command calls this before
// working on the set. DrawMapAnnotations keeps a pointer to the returned member, which stays valid
// because it is not a copy.
annotations::AnnotationEnvironment& MapWindow::AnnotationEnvironmentRef() {
  annoEnv_.UI = this;
  annoEnv_.Parser = &geodesy::GlobalParser();
  annoEnv_.LoggingOn = logger_.Logging();
  annoEnv_.CoorFormat = options_.DefCoorType;
  annoEnv_.Display = geodesy::DisplaySettings{options_.NWESLatLon, options_.DirAfterNum, options_.LatFirst};
  annoEnv_.DistUnits = SpikeUnit(options_.SpikeDistanceDisplayType);
  annoEnv_.AreaUnit = options_.AreaUnit;
  annoEnv_.AnnAllPositions = options_.AnnAllPositions;
  // The date formatter is installed only when none is set, so one placed earlier is kept. It
  // yields the locale's short date, a space, then the locale's long time.
  if (!annoEnv_.DateTimeText)
    annoEnv_.DateTimeText = [](std::time_t t) {
      const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
      const QLocale locale;
      return FromQt(locale.toString(when.date(), QLocale::ShortFormat) + " " +
                    locale.toString(when.time(), QLocale::LongFormat));
    };
  anno_.UI = this;
  return annoEnv_;
}

void MapWindow::LockAnnotations() {
  // The waypoint list, the waypoint editor and the annotation source editor hold slot
  // numbers; they close here once they exist.
  ++annoLocks_;
}

void MapWindow::UnLockAnnotations() {
  // An unmatched unlock leaves the count at zero instead of going negative. The label is refreshed
  // on every unlock, so the " *" follows changes made while locked.
  if (annoLocks_ > 0) --annoLocks_;
  UpdateAnnotationFileLabel();
}

void MapWindow::UpdateAnnotationFileLabel() {
  const auto& file = state_.Config.AnnotationFile;
  // The " *" marks unsaved changes in the set. With no annotation file the label shows no file
  // name and the tooltip is empty.
  filePanel_->setText(ToQt(file.filename().string() + (anno_.IsModified() ? " *" : "")));
  filePanel_->setToolTip(file.empty() ? QString() : ToQt("Showing annotations from " + file.string()));
}

void MapWindow::UpdateCaption() {
  std::string name;
  // An index below -1 means the map is named by CurrentMapName rather than by a table row. An
  // index of -1 or one past the table falls through to the map-set name. With no annotation title
  // and map "Foo", the caption reads "Cartavo: Foo".
  if (state_.CurrentMapIndex < -1) name = state_.CurrentMapName;
  else if (state_.CurrentMapIndex >= 0 && static_cast<size_t>(state_.CurrentMapIndex) < table_.Count())
    name = table_[state_.CurrentMapIndex].MapName;
  else name = state_.MapSetName;  // no map yet: the map set
  setWindowTitle(ToQt((anno_.Title.empty() ? std::string("Cartavo") : anno_.Title) + ": " + name));
}

bool MapWindow::GotoPlaceInString(const std::string& text, const std::string& caller) {
  geodesy::LatLon ll;
  std::string comment, cleaned;
  // Parsing and moving the view must both succeed, at the current zoom. Either failure is logged
  // with the caller's name and gives false.
  if (geodesy::ParseCoordinate(text, ll, comment, cleaned) && ShowLatLon(ll, state_.CurrentZoom)) return true;
  Log(caller + ": unable to go to '" + text + "'");
  return false;
}

// The spike is kept in the state and drawn as a system annotation in its fixed slot, with a red
// symbol and yellow fill. The repaint shows it at once.
void MapWindow::SetMeasurementSpike(const geodesy::LatLon& ll) {
  state_.MeasurementSpike = ll;
  annotations::AnnotationStyle style = annotations::FactoryStyle();
  style.Symbol.SymColor = annotations::kRed;
  style.Symbol.SymFill = annotations::kYellow;
  int slot = annotations::kSlotSpike;
  anno_.AddAnnotation(slot, "", "<{Spike}", annotations::kKindSystem, ll, "the {Measurement Spike} location", style, "");
  view_->viewport()->update();
}

// Cached annotation files and the pencil trace belong to the previous set, so they are dropped
// before loading. Positioning runs only after a successful open. An unreadable spike is only
// logged, while the label and caption are refreshed whether or not the open worked.
bool MapWindow::OpenAnnotations(const std::filesystem::path& file, bool startupPositioning) {
  AnnotationEnvironmentRef();
  annotationPainter_.ForgetFiles();
  if (pencil_) pencil_->Forget();
  const bool ok = annoFiles_.OpenAnnotations(file, state_.Config.AutoHWPDir, state_.CurrentMap.Filename,
                                             options_.DispAutoHWP);
  if (ok && startupPositioning) {
    if (!anno_.AutoPosition.empty()) GotoPlaceInString(anno_.AutoPosition, "Startup autoposition");
    if (!anno_.MSpike.empty()) {
      geodesy::LatLon ll;
      std::string comment, cleaned;
      if (geodesy::ParseCoordinate(anno_.MSpike, ll, comment, cleaned)) SetMeasurementSpike(ll);
      else Log("Startup autospike: unable to read '" + anno_.MSpike + "'");
    }
  }
  UpdateAnnotationFileLabel();
  UpdateCaption();
  view_->viewport()->update();
  return ok;
}

void MapWindow::NewAnnotationFile() {
  AnnotationLock lock(*this);
  AnnotationEnvironmentRef();
  if (pencil_) pencil_->Forget();
  annoFiles_.NewAnnotationFile(state_.Config.UserDir);
  UpdateCaption();
  view_->viewport()->update();
}

// Unsaved changes are offered for saving before the dialog, and cancelling the dialog leaves the
// current set loaded. The chosen file is opened with startup positioning, so its auto-position and
// spike apply.
void MapWindow::OpenAnnotationsDialog() {
  AnnotationLock lock(*this);
  AnnotationEnvironmentRef();
  annoFiles_.AskSaveChanges();
  QFileDialog dialog(this, "Open Map Annotation File",
                     StartPath(state_.Config.AnnotationFile, state_.Config.UserDir, "default.hwp"), kAnnotationFilter);
  dialog.setDefaultSuffix("hwp");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenAnnotations(dialog.selectedFiles().first().toStdString(), true);
}

bool MapWindow::SaveAnnotations() {
  // A set that has never had a file name goes through the save-as dialog instead.
  if (state_.Config.AnnotationFile.empty()) return SaveAnnotationsAs();
  AnnotationLock lock(*this);
  AnnotationEnvironmentRef();
  return annoFiles_.SaveAnnotations();
}

// The dialog runs before the lock, so cancelling returns false and changes nothing. The chosen
// path becomes the annotation file before the save, and it stays set even if writing fails.
bool MapWindow::SaveAnnotationsAs() {
  QFileDialog dialog(this, "Save Map Annotations To",
                     StartPath(state_.Config.AnnotationFile, state_.Config.UserDir, "Cartavo.HWP"), kAnnotationFilter);
  dialog.setDefaultSuffix("hwp");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  AnnotationLock lock(*this);
  AnnotationEnvironmentRef();
  state_.Config.AnnotationFile = dialog.selectedFiles().first().toStdString();
  return annoFiles_.SaveAnnotationsTo(state_.Config.AnnotationFile);
}

// Export starts in the user folder with a ".prn" suffix. It passes a freshly refilled environment
// directly to the writer.
void MapWindow::ExportAnnotationsDialog() {
  QFileDialog dialog(this, "Export Annotations to Text File", QString::fromStdString(state_.Config.UserDir.string()),
                     "Text Files (*.prn *.txt);;All Files (*)");
  dialog.setDefaultSuffix("prn");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  annotations::ExportAnnotations(anno_, dialog.selectedFiles().first().toStdString(), AnnotationEnvironmentRef());
}

// Every slot below kFirstGeneralSlot is freed, then any remaining corner-tick annotations are
// cleared. The pencil trace is also forgotten.
void MapWindow::ClearSystemAnnotations() {
  AnnotationLock lock(*this);
  for (int slot = 0; slot < annotations::kFirstGeneralSlot; ++slot) anno_.FreeSlot(slot);
  anno_.ClearAnnotations(annotations::kKindCornerTick, false);
  if (pencil_) pencil_->Forget();
  view_->viewport()->update();
}

// The result is true when nothing is left unsaved: either there were no changes or the automatic
// save cleared the modified flag. A failed automatic save gives false.
bool MapWindow::AutoSaveAnnotations(const std::string& when) {
  if (anno_.IsModified()) {
    AnnotationEnvironmentRef();
    annoFiles_.AutoSave(when);
    UpdateAnnotationFileLabel();
  }
  return !anno_.IsModified();
}

// Slot-holding editors are locked out while the set is reloaded or trimmed. The pencil trace and
// live segments are discarded first.
void MapWindow::AnnotationsAfterMapChange(bool saved, const std::string& autoKey) {
  AnnotationLock lock(*this);
  if (pencil_) pencil_->Forget();
  liveSegments_.clear();
  AnnotationEnvironmentRef();
  if (saved) {
    // The set is on disk: read it again with the automatic file of the new map.
    annotationPainter_.ForgetFiles();
    annoReader_.LoadAnnotations(state_.Config.AnnotationFile, state_.Config.AutoHWPDir, autoKey, options_.DispAutoHWP,
                                annotations::kKindUser);
  } else {
    // Changes that could not be saved stay in memory rather than be replaced by the
    // file; the automatic file of the new map waits for the next successful save.
    Log("Annotations not reloaded for the new map: the changes are not saved yet.");
    anno_.ClearAnnotations(annotations::kKindSystem, false);
  }
  // Each annotation's UTM zone and screen placement were worked out for the previous map. Marking
  // them stale (zone -1) makes them be computed again for the new one.
  for (auto& a : anno_.Annotations) {
    a.UTMCache.Zone = -1;
    a.ScreenCache = annotations::ScreenPlacement{};
  }
}

// The corners are moved 0.00001 inward so each point lies inside the map, in the order NW, SW, SE,
// NE to match kHelp. Eight slots from kSlotFirstCornerTick are used: the first four hold the exact
// corners and the next four the corners rounded to an eighth. For example, 44.06 × 8 = 352.48,
// which rounds to 352 and gives 44.0.
void MapWindow::PlaceCornerTicks() {
  const maplib::MapInfoRecord& m = state_.CurrentMap;
  constexpr long double kIn = 0.00001L;
  const geodesy::LatLon corners[4] = {geodesy::MakeLatLon(m.NorthLat - kIn, m.WestLon + kIn),
                                       geodesy::MakeLatLon(m.SouthLat + kIn, m.WestLon + kIn),
                                       geodesy::MakeLatLon(m.SouthLat + kIn, m.EastLon - kIn),
                                       geodesy::MakeLatLon(m.NorthLat - kIn, m.EastLon - kIn)};
  static const char* kHelp[4] = {" the NW Corner Tick", " the SW Corner Tick", " the SE Corner Tick",
                                 " the NE Corner Tick"};
  auto eighth = [](long double v) { return std::nearbyint(v * 8) / 8; };
  for (int i = 0; i < 4; ++i) {
    int slot = annotations::kSlotFirstCornerTick + i;
    anno_.AddAnnotation(slot, "", "", annotations::kKindCornerTick, corners[i], kHelp[i], annotations::FactoryStyle(), "");
    slot = annotations::kSlotFirstCornerTick + 4 + i;
    anno_.AddAnnotation(slot, "", "", annotations::kKindCornerTick,
                        geodesy::MakeLatLon(eighth(corners[i].Y), eighth(corners[i].X)), kHelp[i],
                        annotations::FactoryStyle(), "");
  }
}

// All system annotations are cleared first, so the previous double-click mark and the spike marker
// disappear before the new mark is placed.
void MapWindow::MarkDoubleClick(const geodesy::LatLon& ll) {
  anno_.ClearAnnotations(annotations::kKindSystem, false);
  annotations::AnnotationStyle style = annotations::FactoryStyle();
  style.Symbol.SymColor = annotations::kRed;
  style.Symbol.SymFill = annotations::kYellow;
  int slot = annotations::kSlotDoubleClick;
  anno_.AddAnnotation(slot, "", "<", annotations::kKindSystem, ll, " where you double clicked to view this map", style,
                      "");
  view_->viewport()->update();
}

// The origin is the scroll position, so annotations are placed relative to the visible corner.
annotations::RenderParams MapWindow::ScreenRenderParams() const {
  annotations::RenderParams r;
  r.originX = static_cast<double>(view_->ScrollX());
  r.originY = static_cast<double>(view_->ScrollY());
  r.frameLines = options_.CornerTicks;
  r.mode = annotations::RenderMode::Screen;
  r.collarTicks = false;
  r.grid = options_.Grid1K;
  r.names = options_.DispWPName;
  r.descriptions = options_.DispWPDesc;
  r.notes = options_.DispWPNote;
  r.dpi = 96;
  r.width = view_->viewport()->width();
  r.height = view_->viewport()->height();
  // The scale is the map's units per pixel at 100% divided by zoom/100. For example, 2 at 200%
  // gives 1. The zoom is clamped to at least 1 so that a zero scale cannot divide by zero.
  const int zoom = std::max(1, view_->Scale());
  r.mppX = static_cast<double>(state_.CurrentMap.UTMScaleX) / (zoom / 100.0);
  // The Y scale has the same size as X but the opposite sign.
  r.mppY = -r.mppX;  // square pixels
  return r;
}

// The menu action means "display" and the toolbar button means "hide", so they take opposite
// states. Each is changed only when it differs, and only once it exists.
void MapWindow::SetAnnotationsShown(bool on) {
  showAnnotations_ = on;
  if (displayAnnotationsAction_ && displayAnnotationsAction_->isChecked() != on) displayAnnotationsAction_->setChecked(on);
  if (hideAnnotationsButton_ && hideAnnotationsButton_->isChecked() == on) hideAnnotationsButton_->setChecked(!on);
  view_->viewport()->update();
}

void MapWindow::DrawMapAnnotations(QPainter& p) {
  // Without an image or with a zero map scale, the metres per pixel would be meaningless, so
  // nothing is drawn.
  if (!view_->HasImage() || state_.CurrentMap.UTMScaleX == 0) return;
  const annotations::RenderParams params = ScreenRenderParams();
  AnnotationContext ctx;
  ctx.map = &state_.CurrentMap;
  ctx.mapIndex = state_.CurrentMapIndex;
  ctx.mapType = table_.TypeOf(state_.CurrentMapIndex);
  annotationPainter_.DrawOverlays(p, params, ctx);
  // Overlays are drawn even when annotations are hidden; only the annotations themselves follow
  // the hide setting.
  if (!showAnnotations_) return;
  ctx.annotateCollars = options_.AnnotateCollars;
  ctx.env = &AnnotationEnvironmentRef();
  // Annotation images are looked up next to the annotation file, then in the images folder, then
  // in the program folder.
  ctx.imageFolders = {state_.Config.AnnotationFile.parent_path(), state_.Config.ImagesDir, state_.Config.ProgramDir};
  annotationPainter_.DrawAnnotations(p, anno_, params, ctx);
}

// A negative slot means this step has no annotation, so only the text is shown. Otherwise the
// window is brought forward and the view is centred on the annotation at the current zoom.
std::string MapWindow::ShowSlide(const annotations::SlideShow::Result& r) {
  if (r.slot >= 0) {
    raise();
    activateWindow();
    ShowLatLon(anno_.Annotations[r.slot].Position, view_->Scale());
  }
  Status(r.text);
  return r.text;
}

std::string MapWindow::SlideShowStart() { return ShowSlide(slides_.Start(anno_)); }
std::string MapWindow::SlideShowNext() { return ShowSlide(slides_.Next(anno_)); }
std::string MapWindow::SlideShowPrevious() { return ShowSlide(slides_.Previous(anno_)); }

void MapWindow::WhatsThis(const QPoint& p) {
  // The status line repeats the nearest annotation's help text. For example, a spike gives "That's
  // the {Measurement Spike} location".
  const int slot = annotations::WhatsThisSlot(anno_, p.x(), p.y());
  Status(slot >= 0 ? "That's " + anno_.Annotations[slot].WhatsThis
                   : std::string("Not sure what your pointing at. Try moving a little closer to it."));
}

void MapWindow::DeleteNearestWaypoint(const QPoint& p, bool fromMenu) {
  const int slot = annotations::NearestWaypoint(anno_, p.x(), p.y());
  // Only the menu path reports that nothing is near; other callers return silently.
  if (slot < 0) {
    if (fromMenu) Message(maplib::MessageKind::Information, "There is not a nearby annotation, try moving closer.");
    return;
  }
  // The user is asked before the lock is taken, so a refusal leaves the editors untouched.
  if (!Confirm("Are you sure you want to delete this coordinate annotation?")) return;
  AnnotationLock lock(*this);
  anno_.DeleteAnnotation(slot);
  view_->viewport()->update();
}

void MapWindow::ShowMapContextMenu(const QPoint& at, const QPoint& global) {
  QMenu menu(this);
  QMenu* zoom = menu.addMenu("Zoom");
  const std::pair<const char*, double> zooms[] = {{"&400 %", 400}, {"&200 %", 200}, {"&100 %", 100}, {"&50 %", 50},
                                                  {"25 %", 25}};
  // "Fit On Page" does not save the centre, while each fixed percentage does.
  zoom->addAction("&Fit On Page", this, [this] { FitMap(ViewGeometry::Fit::Page); });
  for (const auto& [text, percent] : zooms)
    zoom->addAction(text, this, [this, percent = percent] {
      FitMap(ViewGeometry::Fit::Percent, percent);
      SaveMapCenter();
    });
  menu.addSeparator();
  // The delete item is hidden rather than disabled when no waypoint is near the click.
  const int nearest = annotations::NearestWaypoint(anno_, at.x(), at.y());
  QAction* del = menu.addAction(nearest >= 0 ? ToQt("Delete Waypoint " + anno_.Annotations[nearest].Name)
                                             : QString("No Near Waypoint"));
  del->setVisible(nearest >= 0);
  connect(del, &QAction::triggered, this, [this, at] { DeleteNearestWaypoint(at, true); });
  menu.addAction("{ Set Measurement Spike }", this, [this] { SetSpikeAtCursor(); });
  QMenu* pencil = menu.addMenu("Pencil Attributes");
  // The pencil submenu is usable only while the pencil tool button is on.
  pencil->setEnabled(pencilButton_->isChecked());
  pencil->addAction("Pencil Color", this, [this] { ChoosePenColour(); });
  QMenu* width = pencil->addMenu("Pencil Width");
  const int checked = CheckedPenWidthItem(options_.PenWidth);
  // Width 0 is "Hairline" and is not checkable. Widths 1 to 9 are checkable, and only the one
  // matching the current pen width is checked.
  for (int w = 0; w <= 9; ++w) {
    QAction* a = width->addAction(w == 0 ? QString("Hairline") : QString::number(w), this, [this, w] { SetPenWidth(w); });
    a->setCheckable(w != 0);
    a->setChecked(w != 0 && w == checked);
  }
  menu.addAction("What's This?", this, [this, at] { WhatsThis(at); });
  // The menu runs modally at the screen position, and the chosen action runs from within this
  // call.
  menu.exec(global);
}

}  // namespace viewer
