#pragma once
// The map window's readouts: the zoom box, the position readout with one item per
// coordinate style, the elevation box, and in the status bar the scale panel, the
// annotation-file label and the status line. The zoom box, the scale bar and the
// readouts follow 1.2 s after the view repaints, so that a burst of repaints refreshes
// them once.
#include <QObject>
#include <QString>

#include <string>

#include "maplib/mapsets.h"
#include "maplib/tilestore.h"
#include "maplib/vieweroptions.h"
#include "viewer/mapwindow/readout.h"

class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QTimer;
class QToolBar;

namespace viewer {

class MapView;
class ScalePanel;
struct MapCursor;

class StatusPanels : public QObject {
  Q_OBJECT
 public:
  StatusPanels(QMainWindow& window, const MapView& view, maplib::Session& session, maplib::ViewerOptions& options,
               MapCursor& cursor);

  // The widgets, each where the window places it.
  void AddZoomBox(QToolBar& bar);
  void AddPositionReadout(QToolBar& row);
  void AddElevationBox(QToolBar& row);
  void AddToStatusBar();  // the scale panel, the annotation-file label, the status line

  // The readout and the elevation follow the mouse to view position `p`.
  void FollowMouse(const QPoint& p);
  void ShowElevation();
  void DrawScale();
  // What the zoom-change timer would show after the next paint (the zoom box, the scale
  // bar), shown now: for a picture taken at once.
  void SettleNow();
  void NextCoordinateStyle();  // F3
  // The readout's coordinate style (0..7), as the options dialog chooses it.
  void SelectCoordinateStyle(int style);
  int CoordinateStyle() const;
  // The cursor's last position on a map, with its UTM form while it is over one.
  ReadoutPosition CursorPosition() const;
  // The readout written again, after the way positions are written changed.
  void RefreshPosition();
  // Shows or hides the elevation box and the menu command that belongs to it.
  void ShowElevationBox(bool shown);
  void SetSmoothingAction(QAction* a);  // "Smooth Elevation Grid", shown with the box
  void CopyCursorPosition();            // "&Copy Cursor Position to Clipboard"
  void ShowStatus(const std::string& text);
  // The elevation tiles the readout reads; the profiles read the same ones.
  maplib::IDZTileStore& Tiles() { return tiles_; }
  void ShowAnnotationFile(const QString& name, const QString& hint);

 signals:
  // A zoom chosen from the zoom box's list or typed into it.
  void zoomChosen(const QString& text);
  // A double-click on the annotation-file label.
  void annotationFileDoubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The readout text for the position under the cursor (current coordinate style).
  QString ReadoutText() const;
  // The position under the cursor in display style `style` (0..7).
  QString StyleText(int style) const;
  void ZoomChangeTimer();

  QMainWindow& window_;
  const MapView& view_;
  maplib::Session& session_;
  maplib::ViewerOptions& options_;
  MapCursor& cursor_;
  maplib::IDZTileStore tiles_;  // the elevation grid
  QComboBox* zoomCombo_ = nullptr;
  QComboBox* positionReadout_ = nullptr;   // one item per coordinate style
  QLabel* elevationBox_ = nullptr;         // shown with ShowElevationBox
  QAction* elevationBoxAction_ = nullptr;  // its place in the toolbar
  QAction* smoothingAction_ = nullptr;
  ScalePanel* scalePanel_ = nullptr;
  QLabel* filePanel_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  QTimer* zoomChange_ = nullptr;  // refreshes zoom box, scale bar and readouts after repaints
};

}  // namespace viewer
