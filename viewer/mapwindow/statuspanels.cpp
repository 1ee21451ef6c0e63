/*
 * Builds and drives the map window's readouts: the zoom box and position readout on the toolbars,
 * the elevation box, and the scale, file and status labels in the status bar. The Add methods must
 * run before the rest, which use the widget pointers they set. Mouse moves go through FollowMouse
 * to the cursor, the position readout and an elevation lookup in the tile store. Repaints of the
 * view restart a single-shot timer whose timeout rewrites the zoom box, the scale bar and the
 * readout, and typing in the zoom box holds that timer off.
 */
#include "viewer/mapwindow/statuspanels.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

#include "geodesy/coordformat.h"
#include "maplib/elevation.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/mapwindow/panels.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/qtext.h"

namespace viewer {

StatusPanels::StatusPanels(QMainWindow& window, const MapView& view, maplib::Session& session,
                           maplib::ViewerOptions& options, MapCursor& cursor)
    : window_(window), view_(view), session_(session), options_(options), cursor_(cursor) {
  zoomChange_ = new QTimer(this);
  zoomChange_->setSingleShot(true);
  connect(zoomChange_, &QTimer::timeout, this, &StatusPanels::ZoomChangeTimer);
  // A paint restarts the 1.2 s wait only if no wait is running or less than 1.2 s is left, so a
  // longer wait already set is kept: with 3 s of a 4.5 s typing wait left, a paint leaves it
  // alone; with 0.8 s left, it becomes 1.2 s.
  connect(&view_, &MapView::painted, this, [this] {
    if (!zoomChange_->isActive() || zoomChange_->remainingTime() < 1200) zoomChange_->start(1200);
  });

  // The tiles are searched in the data directory first, then in the disk paths in their order; an
  // empty data directory is left out.
  maplib::IDZSearchPlaces places;
  places.cacheDir = session_.Config.IDZCacheDir;
  if (!session_.Config.DataDir.empty()) places.searchList.push_back(session_.Config.DataDir);
  for (const auto& p : session_.Config.DiskPathList) places.searchList.push_back(p);
  places.basePath = session_.Config.IDZBasePath;
  tiles_.SetPlaces(places);
}

void StatusPanels::AddZoomBox(QToolBar& bar) {
  zoomCombo_ = new QComboBox(&bar);
  zoomCombo_->setObjectName("ZoomCombo");
  zoomCombo_->setEditable(true);
  zoomCombo_->addItems(
      {"200%", "150 %", "125 %", "100 %", "75 %", "50 %", "25 %", "Fit On Page", "Page Width", "Page Height"});
  zoomCombo_->setEditText("Zoom 100 %");
  // A typed zoom is not added to the list; textActivated passes the text on as zoomChosen.
  zoomCombo_->setInsertPolicy(QComboBox::NoInsert);
  connect(zoomCombo_, &QComboBox::textActivated, this, &StatusPanels::zoomChosen);
  bar.addWidget(zoomCombo_);
  // Typing into the zoom box: the first key empties it, and the refresh waits 4.5 s.
  zoomCombo_->lineEdit()->installEventFilter(this);
}

void StatusPanels::AddPositionReadout(QToolBar& row) {
  auto* positions = new PositionBox(&row);
  // Just before the list opens, every item is rewritten as its style name plus the cursor position
  // in that style, so the list previews all the styles.
  positions->beforePopup = [this] {
    for (int i = 0; i < 8; ++i) positionReadout_->setItemText(i, ToQt(StyleItemText(i, FromQt(StyleText(i)))));
  };
  positionReadout_ = positions;
  positionReadout_->setObjectName("CurCoordinates");
  for (int i = 0; i < geodesy::kCoordinateFormatCount; ++i) positionReadout_->addItem(ToQt(geodesy::CoorFormatName(i)));
  // The saved style is clamped to 0..7; this runs before the connect below, so it does not write
  // the option back.
  positionReadout_->setCurrentIndex(std::clamp(options_.PositionFormat, 0, 7));
  positionReadout_->setMinimumWidth(330);
  // A new style is stored in the options, and only its own item gets the position text.
  connect(positionReadout_, &QComboBox::currentIndexChanged, this, [this](int i) {
    options_.PositionFormat = i;
    positionReadout_->setItemText(i, ReadoutText());
  });
  row.addWidget(positionReadout_);
}

void StatusPanels::AddElevationBox(QToolBar& row) {
  elevationBox_ = new QLabel(&row);
  elevationBox_->setObjectName("cbElev");
  elevationBox_->setMinimumWidth(110);
  elevationBox_->setFrameShape(QFrame::StyledPanel);
  // The label is shown and hidden through its toolbar action.
  elevationBoxAction_ = row.addWidget(elevationBox_);
  elevationBoxAction_->setVisible(options_.ShowElevationBox);
}

void StatusPanels::AddToStatusBar() {
  scalePanel_ = new ScalePanel(&window_);
  scalePanel_->setObjectName("Scale");
  scalePanel_->setToolTip("Change the scale units by pressing F4");
  filePanel_ = new QLabel(&window_);
  filePanel_->setMinimumWidth(110);
  filePanel_->setObjectName("AnnotationFileLabel");
  // The filter turns a double-click on this label into annotationFileDoubleClicked.
  filePanel_->installEventFilter(this);
  statusPanel_ = new QLabel(&window_);
  window_.statusBar()->addWidget(scalePanel_);
  window_.statusBar()->addWidget(filePanel_);
  window_.statusBar()->addWidget(statusPanel_, 1);
}

QString StatusPanels::ReadoutText() const { return StyleText(std::clamp(options_.PositionFormat, 0, 7)); }

QString StatusPanels::StyleText(int style) const {
  // Off the map the readout shows only the style's name.
  if (!cursor_.onMap) return geodesy::CoorFormatName(style).c_str();
  return ToQt(PositionText(style, CursorPosition(), options_.Display()));
}

ReadoutPosition StatusPanels::CursorPosition() const {
  ReadoutPosition at{cursor_.latLon, std::nullopt};
  // The UTM form comes from the cursor's pixel on the current map, so it is in that map's zone;
  // off the map it stays empty.
  if (cursor_.onMap) at.mapUtm = PixelToUTM(session_.CurrentMap, cursor_.pixel.x, cursor_.pixel.y);
  return at;
}

void StatusPanels::SelectCoordinateStyle(int style) { positionReadout_->setCurrentIndex(style); }

int StatusPanels::CoordinateStyle() const { return positionReadout_->currentIndex(); }

void StatusPanels::RefreshPosition() { positionReadout_->setItemText(positionReadout_->currentIndex(), ReadoutText()); }

void StatusPanels::ShowElevationBox(bool shown) {
  options_.ShowElevationBox = shown;
  if (elevationBoxAction_) elevationBoxAction_->setVisible(shown);
  if (smoothingAction_) smoothingAction_->setVisible(shown);
  ShowElevation();
}

void StatusPanels::SetSmoothingAction(QAction* a) {
  smoothingAction_ = a;
  a->setVisible(options_.ShowElevationBox);
}

void StatusPanels::FollowMouse(const QPoint& p) {
  // When MoveTo reports false, the readouts keep what they show.
  if (!cursor_.MoveTo(p, view_, session_)) return;
  RefreshPosition();
  ShowElevation();
}

void StatusPanels::ShowElevation() {
  // Nothing is looked up while the box is hidden or the cursor is off the map; the box keeps its
  // last text.
  if (!options_.ShowElevationBox || !cursor_.onMap) return;
  geodesy::LatLon ll = cursor_.latLon;
  // The cursor's coordinates are handed to the lookup with their datum set to NAD27, and the
  // numbers are not converted here.
  ll.Datum = geodesy::kNAD27;
  const maplib::ElevationResult e = maplib::ElevationAt(tiles_, ll, options_.ElevationSmoothing);
  elevationBox_->setText(ToQt(ElevationText(e.found, e.elevation.Value, options_.ElevationUnit)));
}

void StatusPanels::DrawScale() {
  if (session_.CurrentMapIndex == -1) {
    // With no current map the panel gets an empty bar of width 0.
    scalePanel_->Set({});
    return;
  }
  scalePanel_->Set(
      ComputeScaleBar(session_.CurrentMap.UTMScaleX, view_.Scale(), options_.SpikeDistanceUnit, scalePanel_->width()));
}

void StatusPanels::NextCoordinateStyle() {
  // The index wraps from 7 to 0, and the index change stores the new style in the options through
  // the handler set up in AddPositionReadout.
  positionReadout_->setCurrentIndex((positionReadout_->currentIndex() + 1) % 8);
}

void StatusPanels::CopyCursorPosition() {
  if (!cursor_.onMap) return;
  // The copy uses the stored style, which the readout's handler keeps in step with its current
  // item.
  QGuiApplication::clipboard()->setText(ToQt(CopiedPosition(options_.PositionFormat, cursor_.latLon)));
}

void StatusPanels::ShowStatus(const std::string& text) { statusPanel_->setText(ToQt(text)); }

void StatusPanels::ShowAnnotationFile(const QString& name, const QString& hint) {
  filePanel_->setText(name);
  filePanel_->setToolTip(hint);
}

void StatusPanels::SettleNow() {
  // Stopping the timer keeps a pending timeout from repeating the work; unlike the timeout, this
  // does not move the readout to the mouse.
  zoomChange_->stop();
  // The combo box's signals are blocked while its display text is rewritten.
  QSignalBlocker block(zoomCombo_);
  zoomCombo_->setEditText(QString("Zoom: %1%").arg(view_.Scale()));
  DrawScale();
}

void StatusPanels::ZoomChangeTimer() {
  // Never close a list the user has open: try again in a second.
  for (QComboBox* box : window_.findChildren<QComboBox*>())
    if (box->view() && box->view()->isVisible()) {
      zoomChange_->start(1000);
      return;
    }
  // The stored mouse point is followed again because a zoom or scroll puts a different place under
  // it.
  if (view_.HasImage() && session_.MapDrawn) FollowMouse(cursor_.mouse);  // only once the mouse was over the map
  QSignalBlocker block(zoomCombo_);
  zoomCombo_->setEditText(QString("Zoom: %1%").arg(view_.Scale()));
  DrawScale();
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* e) {
  if (watched == filePanel_ && e->type() == QEvent::MouseButtonDblClick) {
    emit annotationFileDoubleClicked();
    return true;
  }
  if (zoomCombo_ && watched == zoomCombo_->lineEdit() && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Return and Enter leave the timer alone, so the combo box takes the typed text as it is.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
      // The timer is idle only at the first key of a burst, so only that key clears the shown
      // "Zoom: N%" text; each key restarts the wait so the display is not rewritten while the user
      // types.
      if (!zoomChange_->isActive()) zoomCombo_->lineEdit()->clear();
      zoomChange_->start(4500);
    }
  }
  // No key is consumed, so the line edit still receives each one after the clear.
  return false;
}

}  // namespace viewer
