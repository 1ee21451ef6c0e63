#include "viewer/mapwindow/mapwindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QPainter>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QFrame>

#include <fstream>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemView>
#include <QLineEdit>

#include "common/text1252.h"
#include "geodesy/coordformat.h"
#include "geodesy/utm.h"
#include "maplib/compressor.h"
#include "maplib/elevation.h"
#include "maplib/inifile.h"
#include "maplib/mapsettable.h"
#include "viewer/finddisk/datadisksearch.h"
#include "viewer/finddisk/extractingwindow.h"
#include "viewer/finddisk/finddiskdialog.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapinfo/factory.h"
#include "viewer/mapinfo/mapinfostore.h"
#include "viewer/mapinfo/mapinfowindow.h"
#include "viewer/mapinfo/mapinfoeditor.h"
#include "viewer/mapwindow/scaledialog.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/mapwindow/panels.h"
#include "viewer/measure/distanceareadialog.h"
#include "viewer/qtext.h"

namespace viewer {


MapWindow::MapWindow(maplib::Session& state, maplib::MapTable& table, maplib::IniFile& ini, LogWindow& logger,
               QWidget* parent)
    : QMainWindow(parent), state_(state), table_(table), ini_(ini), logger_(logger) {
  options_.Read(ini_);
  setObjectName("TuTopo");
  findDisk_ = new FindDiskDialog(this);
  extracting_ = new ExtractingWindow(this);
  view_ = new MapView(this);
  view_->setObjectName("Image1");
  view_->SetSmoothing(options_.HighQualityDisp);
  view_->viewport()->installEventFilter(this);
  setCentralWidget(view_);
  BuildToolbar();
  BuildMenus();

  scalePanel_ = new ScalePanel(this);
  scalePanel_->setObjectName("Scale");
  scalePanel_->setToolTip("Change the scale units by pressing F4");
  filePanel_ = new QLabel(this);
  filePanel_->setMinimumWidth(110);
  statusPanel_ = new QLabel(this);
  statusBar()->addWidget(scalePanel_);
  statusBar()->addWidget(filePanel_);
  statusBar()->addWidget(statusPanel_, 1);

  view_->overlay = [this](QPainter& p, const QRect&) {
    DrawMapAnnotations(p);  // the grid and frame lines too
    DrawLiveSegments(p);
  };
  connect(view_, &MapView::zoomChanged, this, [this](int percent) { state_.CurrentZoom = percent; });
  // The zoom box, the scale bar and the readouts follow 1.2 s after the view repaints,
  // so that a burst of repaints refreshes them once.
  zoomChange_ = new QTimer(this);
  zoomChange_->setSingleShot(true);
  connect(zoomChange_, &QTimer::timeout, this, &MapWindow::ZoomChangeTimer);
  connect(view_, &MapView::painted, this, [this] {
    if (!zoomChange_->isActive() || zoomChange_->remainingTime() < 1200) zoomChange_->start(1200);
  });
  // Typing into the zoom box: the first key empties it, and the refresh waits 4.5 s.
  zoomCombo_->lineEdit()->installEventFilter(this);
  housekeepingTimer_ = new QTimer(this);
  connect(housekeepingTimer_, &QTimer::timeout, this, &MapWindow::HousekeepingTick);
  housekeepingTimer_->start(500);
  logger_.statusLine = [this](const std::string& t) { Status(t); };

  maplib::IDZSearchPlaces places;
  places.cacheDir = state_.Config.IDZCacheDir;
  if (!state_.Config.DataDir.empty()) places.searchList.push_back(state_.Config.DataDir);
  for (const auto& p : state_.Config.DiskPathList) places.searchList.push_back(p);
  places.basePath = state_.Config.IDZBasePath;
  tiles_.SetPlaces(places);

  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1280, 800);
  const maplib::WindowBounds b = maplib::MainWindowBounds(options_, screen.width(), screen.height());
  setGeometry(b.Left, b.Top, b.Width, b.Height);
  if (options_.Maximized) setWindowState(Qt::WindowMaximized);
  setWindowTitle(ToQt("Cartavo: " + state_.MapSetName));
  SyncMapType();
  AnnotationEnvironmentRef();
  UpdateAnnotationFileLabel();
}

MapWindow::~MapWindow() = default;

void MapWindow::WriteOptions() {
  const QRect g = normalGeometry();
  options_.Top = g.top();
  options_.Left = g.left();
  options_.Width = g.width();
  options_.Height = g.height();
  options_.HighQualityDisp = view_->Smoothing();
  options_.Write(ini_);
  if (dispDistArea_) dispDistArea_->WriteSettings();
}

int MapWindow::UsersMapType() const {
  const int id = scaleGroup_->checkedId();
  return id < 0 ? maplib::kMapUnknown : id;
}

void MapWindow::SyncMapType() {
  int enabled = 0;
  for (int type : {maplib::kMap250K, maplib::kMap100K, maplib::kMap63K, maplib::kMap24K}) {
    bool present = false;
    for (size_t i = 0; i < table_.Count() && !present; ++i)
      present = maplib::MapTypeOfFilename(table_[i].Filename) == type;
    QToolButton* b = ScaleButton(type);
    b->setEnabled(present);
    if (!present) b->setChecked(false);
    scaleActions_[type]->setVisible(present);
    enabled += present;
  }
  for (int type : {maplib::kMap24K, maplib::kMap100K, maplib::kMap250K})
    if (ScaleButton(type)->isEnabled()) {
      ScaleButton(type)->setChecked(true);
      break;
    }
  if (enabled < 2)
    for (auto& [type, action] : scaleActions_) action->setVisible(false);
  if (scaleMenuAction_) scaleMenuAction_->setVisible(enabled >= 2);
}

void MapWindow::SetMapScale() {
  if (QToolButton* b = ScaleButton(table_.TypeOf(state_.CurrentMapIndex)); b && b->isEnabled()) b->setChecked(true);
}

void MapWindow::ClearMap() {
  state_.CurrentMap = maplib::MapInfoRecord{};
  state_.CurrentMapIndex = -1;
  view_->Clear();
}

bool MapWindow::ShowMap(int index) {
  if (index == state_.CurrentMapIndex) {
    Status("");
    return true;
  }
  const bool saved = AutoSaveAnnotations("before another map");
  Status("Loading new map...");
  if (index < 0 || static_cast<size_t>(index) >= table_.Count()) {
    Status("Location not found in available map sets; index = " + std::to_string(index));
    return false;
  }
  maplib::PrepareRequest req;
  req.record = table_[index];
  req.cacheDir = state_.Config.CacheDir;
  req.search = {state_.Config.DataDir, state_.Config.DiskPathList, state_.MapSetCode};
  req.callerId = state_.Config.CvmCallerId;
  req.cacheSizeCode = options_.CacheSizeCode;
  maplib::PrepareHooks hooks;
  hooks.askForFile = MakeAskForFile(*findDisk_, state_.Config, table_, maplib::KnownMapSets(), table_[index],
                                    state_.MapSetCode, *this);
  hooks.extracting = MakeExtractingHook(*extracting_, table_[index].MapName);
  maplib::Compressor compressor(*this);
  const maplib::ContainerExpander expand = maplib::CompressorExpander(compressor);
  hooks.expandContainer = [&](const std::filesystem::path& src, const std::filesystem::path& dst, std::string& text) {
    setEnabled(false);  // no second load while the container unpacks
    const int code = expand(src, dst, text);
    setEnabled(true);
    return code;
  };
  const maplib::PrepareResult r = maplib::PrepareMapImage(req, cleaner_, *this, hooks);
  if (r.outcome == maplib::PrepareOutcome::NotFound) return false;
  if (r.outcome == maplib::PrepareOutcome::Failed) {
    state_.CurrentMapIndex = -1;
    return false;
  }

  ClearMap();
  state_.MapDrawn = false;
  ShowImage(r.image);
  // The companion's record when it is there and reads, else the table's.
  const auto info = state_.Config.CacheDir / (table_[index].Filename + ".mi");
  state_.CurrentMap = table_[index];
  if (std::filesystem::exists(info) && !maplib::ReadMapRecord(info, state_.CurrentMap, *this))
    state_.CurrentMap = table_[index];
  state_.CurrentMapName = state_.CurrentMap.MapName;
  state_.CurrentMapIndex = index;
  SetMapScale();
  DrawScale();
  AnnotationsAfterMapChange(saved, state_.CurrentMap.Filename);
  UpdateCaption();
  MoreInfo(state_.Config.CacheDir / (table_[index].Filename + ".TXT"));
  if (options_.CornerTicks) PlaceCornerTicks();
  maplib::TouchFile(r.image);
  Status("");
  return true;
}

void MapWindow::ShowImage(const std::filesystem::path& image) {
  QString error;
  if (!view_->SetFileName(QString::fromStdString(image.string()), &error))
    Log("Unable to show " + image.string() + ": " + FromQt(error));
}

void MapWindow::MoreInfo(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string text, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += "\n\r" + line;
  }
  Message(maplib::MessageKind::Information, text);
}

bool MapWindow::LoadMosaika(const std::filesystem::path& path) {
  Status("Loading Mosaika map...");
  const bool saved = AutoSaveAnnotations("before another map");
  maplib::Compressor compressor(*this);
  maplib::PrepareHooks hooks;
  hooks.expandContainer = maplib::CompressorExpander(compressor);
  hooks.extracting = MakeExtractingHook(*extracting_, path.stem().string());
  const maplib::PrepareResult r = maplib::PrepareMosaikaImage(path, state_.Config.CacheDir, state_.Config.CvmCallerId,
                                                              options_.CacheSizeCode, cleaner_, *this, hooks);
  if (r.outcome == maplib::PrepareOutcome::NotFound || r.outcome == maplib::PrepareOutcome::Failed) return false;
  const std::string base = path.stem().string();
  Status("Erasing current map");
  ClearMap();
  maplib::MapInfoRecord record;
  maplib::ReadMapRecord(path, record, *this);
  Status("Drawing map " + base + "...");
  ShowImage(r.image);
  maplib::TouchFile(r.image);
  state_.CurrentMapName = path.string();
  state_.CurrentMap = record;
  state_.CurrentMapIndex = maplib::MosaikaIndexOf(record);
  state_.MapDrawn = false;
  DrawScale();
  UpdateCaption();
  AnnotationsAfterMapChange(saved, base);
  Status("");
  show();
  return true;
}

bool MapWindow::ShowLatLon(const geodesy::LatLon& ll, int percent) {
  if (state_.CurrentMapIndex == -1 || !maplib::PointInMap(ll, state_.CurrentMap)) {
    int index = table_.FindMapAnyScale(ll, UsersMapType());
    if (index < 0) index = table_.FindMapAnyScale(ll, maplib::kMapUnknown);
    if (index < 0 || !ShowMap(index)) return false;
  }
  FitMap(ViewGeometry::Fit::Percent, percent);
  const maplib::ImagePoint p = LatLonToPixel(state_.CurrentMap, ll);
  CenterMapAt(static_cast<double>(p.x), static_cast<double>(p.y));
  SaveMapCenter();
  return true;
}

void MapWindow::ShowUTM(const geodesy::UtmCoord& utm, int percent) {
  int index = table_.FindMapAtUTMAnyScale(utm, UsersMapType());
  if (index < 0) index = table_.FindMapAtUTMAnyScale(utm, maplib::kMapUnknown);
  if (index >= 0 && index != state_.CurrentMapIndex && !ShowMap(index)) return;
  FitMap(ViewGeometry::Fit::Percent, percent);
  // A position given in another zone than the map's is carried into the map's zone
  // before it becomes a pixel.
  geodesy::UtmCoord inMapZone = utm;
  if (state_.CurrentMap.UTMZone > 0 && utm.Zone != state_.CurrentMap.UTMZone) {
    geodesy::LatLon ll;
    if (geodesy::TryUTMToLatLon(utm, geodesy::kNAD27, ll))
      geodesy::TryLatLonToUTM(ll, geodesy::kNAD27, state_.CurrentMap.UTMZone, inMapZone);
  }
  const maplib::ImagePoint p = maplib::UTMToPixel(state_.CurrentMap, inMapZone.Easting, inMapZone.Northing);
  CenterMapAt(static_cast<double>(p.x), static_cast<double>(p.y));
  SaveMapCenter();
}

bool MapWindow::LoadMapByName(const std::string& name) {
  int index = table_.FindMapByName(name, UsersMapType());
  if (index < 0) index = table_.FindMapByName(name, maplib::kMapUnknown);
  if (index < 0 || !ShowMap(index)) return false;
  FitMap(ViewGeometry::Fit::Page, 100);
  return true;
}

int MapWindow::FitMap(ViewGeometry::Fit mode, double percent) {
  const int z = view_->FitMap(mode, percent);
  state_.CurrentZoom = z;
  return z;
}

void MapWindow::CenterMapAt(double x, double y) { view_->CenterMapAt(x, y); }

void MapWindow::SaveMapCenter() {
  if (state_.CurrentMapIndex == -1) return;
  const PixelPoint c = view_->PictureCenter();
  viewCenter_ = PixelToUTM(state_.CurrentMap, c.x, c.y);
}

void MapWindow::RestoreMapCenter() {
  if (viewCenter_.Zone < 0 || !view_->HasImage()) return;
  const maplib::ImagePoint p = maplib::UTMToPixel(state_.CurrentMap, viewCenter_.Easting, viewCenter_.Northing);
  if (p.x >= 0 && p.y >= 0 && p.x < view_->Image().Width() && p.y < view_->Image().Height())
    CenterMapAt(static_cast<double>(p.x), static_cast<double>(p.y));
}

void MapWindow::ApplyZoomText(const QString& text) {
  const std::string t = common::UpperAscii(FromQt(text));
  if (t.find("FIT") != std::string::npos) FitMap(ViewGeometry::Fit::Page);
  else if (t.find("WIDTH") != std::string::npos) FitMap(ViewGeometry::Fit::Width);
  else if (t.find("HEIGHT") != std::string::npos) FitMap(ViewGeometry::Fit::Height);
  else {
    std::string digits;
    for (char c : t)
      if ((c >= '0' && c <= '9') || c == '.') digits += c;
    bool ok = false;
    const double v = QString::fromStdString(digits).toDouble(&ok);
    if (!ok) Log("User typed unknown zoom: '" + FromQt(text) + "'");
    FitMap(ViewGeometry::Fit::Percent, ok ? v : 100);
  }
  SaveMapCenter();
}

void MapWindow::MapTypeClick(int type) {
  if (state_.CurrentMapIndex == -1) return;
  const int zoom = view_->Scale();
  const PixelPoint c = view_->PictureCenter();
  geodesy::LatLon ll;
  if (!PixelToLatLon(state_.CurrentMap, c.x, c.y, ll)) return;
  int index = table_.FindMapExactly(ll, type);
  if (index < 0) index = AskForScale(ll);
  if (index >= 0 && ShowMap(index)) ShowLatLon(ll, zoom);
  SetMapScale();
}

void MapWindow::NextMapTypeClick() {
  if (state_.CurrentMapIndex == -1) return;
  const int zoom = view_->Scale();
  geodesy::LatLon ll = cursorLatLon_;
  if (!cursorOnMap_) {
    const PixelPoint c = view_->PictureCenter();
    if (!PixelToLatLon(state_.CurrentMap, c.x, c.y, ll)) return;
  }
  const int index = AskForScale(ll);
  if (index >= 0 && ShowMap(index)) ShowLatLon(ll, zoom);
}

int MapWindow::AskForScale(const geodesy::LatLon& ll) {
  const std::string position = geodesy::FormatCoordinate(options_.DefCoorType, ll, true);
  const std::vector<ScaleChoice> choices = ScaleChoices(table_, ll);
  if (choices.empty()) {
    Message(maplib::MessageKind::Information, NoMapAtCursorText(position));
    return -1;
  }
  ScaleDialog dialog(position, choices, state_.CurrentMapIndex, this);
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen() < 0) return state_.CurrentMapIndex;
  return ChoiceMapIndex(table_, choices[static_cast<size_t>(dialog.Chosen())].text);
}

QString MapWindow::ReadoutText() const { return StyleText(std::clamp(options_.DefCoorType, 0, 7)); }

QString MapWindow::StyleText(int style) const {
  if (!cursorOnMap_) return geodesy::CoorFormatName(style).c_str();
  // UTM in the map's own zone; the MGRS styles from the position's own zone.
  if (style == geodesy::kFormatUTM)
    return ToQt(geodesy::FormatUTM(PixelToUTM(state_.CurrentMap, cursorPixel_.x, cursorPixel_.y), true));
  return ToQt(geodesy::FormatCoordinate(style, cursorLatLon_, true));
}

void MapWindow::MouseMovedTo(const QPoint& p) {
  lastMouse_ = p;
  if (!view_->HasImage() || state_.CurrentMapIndex == -1) return;
  cursorPixel_ = view_->ViewToImage(p);
  state_.MapDrawn = true;
  geodesy::LatLon ll;
  cursorOnMap_ = PixelToLatLon(state_.CurrentMap, cursorPixel_.x, cursorPixel_.y, ll);
  cursorLatLon_ = cursorOnMap_ ? ll : geodesy::LatLon{};
  positionReadout_->setItemText(positionReadout_->currentIndex(), ReadoutText());
  ShowElevation();
}

void MapWindow::ShowElevation() {
  if (!options_.DisplayNED || !cursorOnMap_) return;
  geodesy::LatLon ll = cursorLatLon_;
  ll.Datum = geodesy::kNAD27;
  const maplib::ElevationResult e = maplib::ElevationAt(tiles_, ll, options_.ElevSmoothing);
  elevationBox_->setText(ToQt(ElevationText(e.found, e.elevation.Value, options_.ElevUnits)));
}

maplib::MouseTool MapWindow::PressedTool() const {
  if (handButton_->isChecked()) return maplib::MouseTool::Hand;
  if (zoomButton_->isChecked()) return maplib::MouseTool::Zoom;
  if (pencilButton_->isChecked()) return maplib::MouseTool::Draw;
  return maplib::MouseTool::Bomb;
}

void MapWindow::PressTool(maplib::MouseTool tool) {
  switch (tool) {
    case maplib::MouseTool::Hand: handButton_->setChecked(true); break;
    case maplib::MouseTool::Zoom: zoomButton_->setChecked(true); break;
    case maplib::MouseTool::Draw: pencilButton_->setChecked(true); break;
    default: bombsightButton_->setChecked(true); break;
  }
}

void MapWindow::ApplyModifiers(Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers & Qt::ShiftModifier, ctrl = modifiers & Qt::ControlModifier;
  if (shift || ctrl) {
    hadModifiers_ = true;  // before pressing: the switch is temporary, savedTool_ stays
    PressTool(ToolWithModifiers(savedTool_, shift, ctrl));
    return;
  }
  if (hadModifiers_) {
    hadModifiers_ = false;
    PressTool(savedTool_);
  }
  savedTool_ = PressedTool();
}

void MapWindow::DoubleClickAt(const QPoint& p) {
  if (!state_.MapDrawn) {
    Status("Please wait for current map to draw before changing map.");
    if (logger_.Logging()) Log("Unable to process double-click request for new map: current map not yet defined.");
    return;
  }
  const PixelPoint px = view_->ViewToImage(p);
  geodesy::LatLon ll;
  if (!PixelToLatLon(state_.CurrentMap, px.x, px.y, ll)) return;
  if (WithinNeatline(state_.CurrentMap, ll)) {
    CenterMapAt(px.x, px.y);
    SaveMapCenter();
    return;
  }
  int index = table_.FindMapExactly(ll, UsersMapType());
  if (index < 0) index = AskForScale(ll);
  if (index >= 0 && ShowMap(index) && ShowLatLon(ll, view_->Scale())) MarkDoubleClick(ll);
}

void MapWindow::ZoomChangeTimer() {
  // Never close a list the user has open: try again in a second.
  for (QComboBox* box : findChildren<QComboBox*>())
    if (box->view() && box->view()->isVisible()) {
      zoomChange_->start(1000);
      return;
    }
  if (view_->HasImage() && state_.MapDrawn) MouseMovedTo(lastMouse_);  // only once the mouse was over the map
  QSignalBlocker block(zoomCombo_);
  zoomCombo_->setEditText(QString("Zoom: %1%").arg(view_->Scale()));
  DrawScale();
}

void MapWindow::HousekeepingTick() {
  // When the map window has just been minimised, its helper windows go out of the way.
  const bool minimized = isMinimized();
  if (minimized && !wasMinimized_) logger_.hide();
  wasMinimized_ = minimized;
  UpdateAnnotationFileLabel();  // the " *" follows the modified flag
}

bool MapWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == zoomCombo_->lineEdit() && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
      if (!zoomChange_->isActive()) zoomCombo_->lineEdit()->clear();
      zoomChange_->start(4500);
    }
    return false;
  }
  if (watched != view_->viewport()) return QMainWindow::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (!dragging_) ApplyModifiers(m->modifiers());
      if (dragging_ && handButton_->isChecked()) {
        const QPoint d = m->pos() - dragFrom_;
        dragFrom_ = m->pos();
        view_->ScrollBy(-d.x(), -d.y());
        SaveMapCenter();
        return true;
      }
      MouseMovedTo(m->pos());
      MeasureOnMove(m->pos(), m->buttons(), m->modifiers());
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      ApplyModifiers(m->modifiers());
      if (m->button() == Qt::LeftButton && handButton_->isChecked()) {
        dragging_ = true;
        dragFrom_ = m->pos();
        view_->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (dragging_) {
        dragging_ = false;
        view_->viewport()->setCursor(Qt::OpenHandCursor);
        return true;
      }
      break;
    case QEvent::MouseButtonDblClick:
      DoubleClickAt(static_cast<QMouseEvent*>(e)->pos());
      return true;
    case QEvent::ContextMenu: {
      auto* c = static_cast<QContextMenuEvent*>(e);
      ShowMapContextMenu(c->pos(), c->globalPos());
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, e);
}

void MapWindow::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) ApplyModifiers(e->modifiers());
  QMainWindow::keyReleaseEvent(e);
}

void MapWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) {
    ApplyModifiers(e->modifiers());
    return;
  }
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  // The keypad's "*", "+" and "-" run the slide show.
  if (e->modifiers() & Qt::KeypadModifier) {
    switch (e->key()) {
      case Qt::Key_Asterisk: SlideShowStart(); return;
      case Qt::Key_Plus: SlideShowNext(); return;
      case Qt::Key_Minus: SlideShowPrevious(); return;
      default: break;
    }
  }
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QMainWindow::keyPressEvent(e);
    return;
  }
  auto zoomBy = [&](int points) {
    view_->SetScale(view_->Scale() + points);
    RestoreMapCenter();
  };
  const int vw = view_->Geometry().ViewWidth(), vh = view_->Geometry().ViewHeight();
  const int sx = shift ? std::max(vw / 32, 2) : vw / 4, sy = shift ? std::max(vh / 32, 2) : vh / 4;
  switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Minus: zoomBy(shift ? -1 : -10); break;
    case Qt::Key_PageDown:
    case Qt::Key_Equal: zoomBy(shift ? 1 : 10); break;
    case Qt::Key_Home:
      if (!shift) {
        view_->SetScale(100);
        RestoreMapCenter();
      }
      break;
    case Qt::Key_End:
      view_->SetScale(100);
      if (shift) view_->SetScroll(0, 0);
      else view_->SetScroll(view_->Geometry().MaxScrollX(), view_->Geometry().MaxScrollY());
      SaveMapCenter();
      break;
    case Qt::Key_Left: view_->ScrollBy(-sx, 0); SaveMapCenter(); break;
    case Qt::Key_Right: view_->ScrollBy(sx, 0); SaveMapCenter(); break;
    case Qt::Key_Up: view_->ScrollBy(0, -sy); SaveMapCenter(); break;
    case Qt::Key_Down: view_->ScrollBy(0, sy); SaveMapCenter(); break;
    case Qt::Key_B: bombsightButton_->setChecked(true); break;
    case Qt::Key_D: handButton_->setChecked(true); break;
    case Qt::Key_Z: zoomButton_->setChecked(true); break;
    case Qt::Key_P: pencilButton_->setChecked(true); break;
    case Qt::Key_Delete: DeleteNearestWaypoint(lastMouse_, false); break;
    default: QMainWindow::keyPressEvent(e); return;
  }
}

void MapWindow::closeEvent(QCloseEvent* e) {
  options_.Tool = savedTool_;
  options_.Scale = scale250kButton_->isChecked()   ? maplib::ScaleButton::b250K
                   : scale100kButton_->isChecked() ? maplib::ScaleButton::b100K
                                         : maplib::ScaleButton::b24K;
  AnnotationEnvironmentRef();
  annoFiles_.AskSaveChanges();
  e->accept();
}

std::filesystem::path MapWindow::MapSetFile() const {
  // The file the map set was loaded from, in whatever case it is spelt on disk.
  return maplib::MapSetFilesOf(state_.Config.DBDir, state_.MapSetCode).MapInfo;
}

void MapWindow::RunFactoryCommand(int which) {
  if (!state_.Config.MasterOfUniverse || state_.CurrentMapIndex < 0) return;
  const std::filesystem::path logFolder = MapChangeLogFolder(QCoreApplication::applicationDirPath().toStdString());
  if (which == 0) {
    MapInfoEditor editor(state_, table_, logFolder, &ini_, this);
    editor.Execute(MapSetFile());
    return;
  }
  MapInfoStore store{&table_, MapSetFile(), logFolder, {}, {}};
  const int index = state_.CurrentMapIndex;
  bool done = false;
  if (which == 1) {
    done = FixUTMMapCorners(store, index, state_.CurrentMap);
  } else {
    if (!Confirm(which == 2 ? kFactoryConfirmText : kReprojectConfirmText)) return;
    done = which == 2 ? MoveLRCorner(store, index, state_.CurrentMap, cursorPixel_.x, cursorPixel_.y)
                      : ReprojectNAD83ToNAD27(store, index, state_.CurrentMap, cursorPixel_.x, cursorPixel_.y);
  }
  if (!done) {
    Log("Unable to write the map information of " + state_.CurrentMap.MapName + " to " + MapSetFile().string());
    return;
  }
  // The cache's companion would otherwise bring the old georeferencing back on reload.
  maplib::WriteMapInfoFile(state_.Config.CacheDir / (state_.CurrentMap.Filename + ".mi"), {state_.CurrentMap});
  if (which == 1) return;
  // Reload with the new georeferencing; after the reprojection at 100 %, at the lower-right end.
  const int zoom = view_->Scale();
  state_.CurrentMapIndex = -1;
  if (!ShowMap(index)) return;
  if (which == 3) {
    view_->SetScale(100);
    view_->SetScroll(view_->Geometry().MaxScrollX(), view_->Geometry().MaxScrollY());
  } else {
    view_->SetScale(zoom);
    RestoreMapCenter();
  }
}

void MapWindow::ResetAllWindowSizes() {
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1280, 800);
  const maplib::WindowBounds b = maplib::DefaultMainWindowBounds(screen.width(), screen.height());
  setWindowState(Qt::WindowNoState);
  setGeometry(b.Left, b.Top, b.Width, b.Height);
  logger_.ReasonableScreen();
}

void MapWindow::DrawScale() {
  if (state_.CurrentMapIndex == -1) {
    scalePanel_->Set({});
    return;
  }
  scalePanel_->Set(ComputeScaleBar(state_.CurrentMap.UTMScaleX, view_->Scale(), options_.SpikeDistanceDisplayType,
                                   scalePanel_->width()));
}

void MapWindow::NextCoordinateStyle() { positionReadout_->setCurrentIndex((positionReadout_->currentIndex() + 1) % 8); }

void MapWindow::NextDistanceUnit() {
  options_.SpikeDistanceDisplayType = (options_.SpikeDistanceDisplayType + 1) % kSpikeUnitCount;
  if (spikeDistance_) {
    QSignalBlocker block(spikeDistance_);
    spikeDistance_->setCurrentIndex(options_.SpikeDistanceDisplayType);
  }
  DrawScale();
}

void MapWindow::CopyCursorPosition() {
  if (!cursorOnMap_) return;
  QGuiApplication::clipboard()->setText(ToQt(CopiedPosition(options_.DefCoorType, cursorLatLon_)));
}

void MapWindow::Log(const std::string& line) { logger_.Log(line); }

void MapWindow::Status(const std::string& text) {
  statusPanel_->setText(ToQt(text));
  if (!text.empty()) ProcessEvents();
}

void MapWindow::Message(maplib::MessageKind kind, const std::string& text) {
  if (unattended_) {
    logger_.ForceLog(text);
    return;
  }
  const QString t = ToQt(text);
  switch (kind) {
    case maplib::MessageKind::Error: QMessageBox::critical(this, "Cartavo", t); break;
    case maplib::MessageKind::Warning: QMessageBox::warning(this, "Cartavo", t); break;
    default: QMessageBox::information(this, "Cartavo", t); break;
  }
}

bool MapWindow::Confirm(const std::string& question) {
  if (unattended_) {
    logger_.ForceLog(question + " (No)");
    return false;
  }
  return QMessageBox::question(this, "Cartavo", ToQt(question)) == QMessageBox::Yes;
}

void MapWindow::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace viewer
