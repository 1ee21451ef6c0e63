#pragma once
// The map view: a scrolling, zooming view of one map image with an overlay hook for the
// annotations and a zoom tool. The map window drives it; it knows nothing of maps.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QRubberBand>

#include <functional>

#include "viewer/mapview/mapimage.h"
#include "viewer/mapview/viewgeometry.h"

namespace viewer {

class MapView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit MapView(QWidget* parent = nullptr);

  // An empty path clears the view.
  bool SetFileName(const QString& path, QString* error = nullptr);
  void SetImage(const QImage& image);
  void Clear();
  bool HasImage() const { return !image_.IsNull(); }
  const MapImage& Image() const { return image_; }

  const ViewGeometry& Geometry() const { return geometry_; }
  int Scale() const { return geometry_.Scale(); }
  void SetScale(int percent);
  int FitMap(ViewGeometry::Fit mode, double percent = 100);
  void CenterMapAt(double x, double y);
  PixelPoint PictureCenter() const { return geometry_.PictureCenter(); }
  int64_t ScrollX() const { return geometry_.ScrollX(); }
  int64_t ScrollY() const { return geometry_.ScrollY(); }
  void SetScroll(int64_t x, int64_t y);
  void ScrollBy(int64_t dx, int64_t dy) { SetScroll(ScrollX() + dx, ScrollY() + dy); }

  // Window point <-> image pixel.
  PixelPoint ViewToImage(const QPoint& p) const { return geometry_.ViewToImage(p.x(), p.y()); }
  QPointF ImageToView(double x, double y) const;

  void SetSmoothing(bool on);
  bool Smoothing() const { return smooth_; }
  // The zoom tool: a click zooms in twice around the point, a dragged rectangle fills
  // the view, a right click zooms out by half.
  void SetZoomTool(bool on) { zoomTool_ = on; }
  bool ZoomTool() const { return zoomTool_; }

  // The wheel zooms by 2 percentage points a notch around the view centre.
  // Called after each paint with the painter on the viewport (annotations).
  std::function<void(QPainter&, const QRect& exposed)> overlay;

 signals:
  void scrolled();
  void zoomChanged(int percent);
  void painted();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void SyncScrollBars();
  void ZoomAround(const QPoint& viewPoint, int percent);

  MapImage image_;
  ViewGeometry geometry_;
  bool smooth_ = true;
  bool zoomTool_ = false;
  bool syncing_ = false;
  QPoint pressAt_;
  QRubberBand* band_ = nullptr;
};

}  // namespace viewer
