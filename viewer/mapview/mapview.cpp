/*
 * The map view as a scroll area: a MapImage draws the picture while a ViewGeometry holds the zoom,
 * the scroll offset and the view size. Each setter changes the geometry first, then brings the
 * scroll bars into line with it and asks for a repaint, then emits zoomChanged or scrolled. Scroll
 * bar moves feed back into the geometry through scrollContentsBy. With the zoom tool on, a left
 * drag zooms to the dragged rectangle, a left click doubles the zoom and a right click halves it.
 */
#include "viewer/mapview/mapview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace viewer {

MapView::MapView(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);
  // Paint fills what lies outside the picture with the background and draws tiles over the
  // picture, so Qt need not clear the viewport first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  geometry_.SetViewSize(viewport()->width(), viewport()->height());
}

bool MapView::SetFileName(const QString& path, QString* error) {
  if (path.isEmpty()) {
    Clear();
    return true;
  }
  const bool ok = image_.Load(path, error);
  // Load clears the old image before reading, so on failure the size passed here is that of the
  // now empty image.
  geometry_.SetImageSize(image_.Width(), image_.Height());
  SyncScrollBars();
  viewport()->update();
  return ok;
}

void MapView::SetImage(const QImage& image) {
  image_.SetImage(image);
  geometry_.SetImageSize(image_.Width(), image_.Height());
  SyncScrollBars();
  viewport()->update();
}

void MapView::Clear() {
  image_.Clear();
  geometry_.SetImageSize(0, 0);
  SyncScrollBars();
  viewport()->update();
}

void MapView::SetScale(int percent) {
  const int before = geometry_.Scale();
  geometry_.SetScale(percent);
  SyncScrollBars();
  viewport()->update();
  // Emitted only when the geometry ended up at a different zoom, not on every call.
  if (geometry_.Scale() != before) emit zoomChanged(geometry_.Scale());
}

int MapView::FitMap(ViewGeometry::Fit mode, double percent) {
  const int before = geometry_.Scale();
  geometry_.FitMap(mode, percent);
  SyncScrollBars();
  viewport()->update();
  if (geometry_.Scale() != before) emit zoomChanged(geometry_.Scale());
  // Fitting can move the scroll offset even when the zoom stays, so scrolled is always emitted.
  emit scrolled();
  return geometry_.Scale();
}

void MapView::CenterMapAt(double x, double y) {
  geometry_.CenterMapAt(x, y);
  SyncScrollBars();
  viewport()->update();
  emit scrolled();
}

void MapView::SetScroll(int64_t x, int64_t y) {
  const int64_t beforeX = geometry_.ScrollX(), beforeY = geometry_.ScrollY();
  geometry_.SetScroll(x, y);
  // Dragging a map that the view holds whole, or against its edge, moves nothing.
  if (geometry_.ScrollX() == beforeX && geometry_.ScrollY() == beforeY) return;
  SyncScrollBars();
  viewport()->update();
  emit scrolled();
}

QPointF MapView::ImageToView(double x, double y) const {
  const PixelPoint p = geometry_.ImageToView(x, y);
  return {p.x, p.y};
}

void MapView::SetSmoothing(bool on) {
  smooth_ = on;
  viewport()->update();
}

void MapView::SyncScrollBars() {
  // Scroll bars count zoomed pixels; maps up to 2^31 zoomed pixels wide fit.
  syncing_ = true;
  const auto clampInt = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT32_MAX)); };
  horizontalScrollBar()->setRange(0, clampInt(geometry_.MaxScrollX()));
  verticalScrollBar()->setRange(0, clampInt(geometry_.MaxScrollY()));
  horizontalScrollBar()->setPageStep(geometry_.ViewWidth());
  verticalScrollBar()->setPageStep(geometry_.ViewHeight());
  // A single step is a 32nd of the view, at least 2 pixels: an 800 pixel wide view steps by 25.
  horizontalScrollBar()->setSingleStep(std::max(2, geometry_.ViewWidth() / 32));
  verticalScrollBar()->setSingleStep(std::max(2, geometry_.ViewHeight() / 32));
  horizontalScrollBar()->setValue(clampInt(geometry_.ScrollX()));
  verticalScrollBar()->setValue(clampInt(geometry_.ScrollY()));
  syncing_ = false;
}

void MapView::scrollContentsBy(int, int) {
  // A change made by SyncScrollBars itself, with the geometry already right.
  if (syncing_) return;
  geometry_.SetScroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->update();
  emit scrolled();
}

void MapView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  // Only the exposed rectangle is drawn; the overlay then draws over the map.
  image_.Paint(p, geometry_, e->rect(), smooth_, palette().color(QPalette::Dark));
  if (overlay && HasImage()) overlay(p, e->rect());
  emit painted();
}

void MapView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  geometry_.SetViewSize(viewport()->width(), viewport()->height());
  SyncScrollBars();
}

void MapView::ZoomAround(const QPoint& viewPoint, int percent) {
  // The image point under viewPoint is taken at the old zoom and then centred, so the clicked
  // point moves to the middle of the view.
  const PixelPoint at = geometry_.ViewToImage(viewPoint.x(), viewPoint.y());
  SetScale(percent);
  CenterMapAt(at.x, at.y);
}

void MapView::wheelEvent(QWheelEvent* e) {
  // A notch (120) is 2 percentage points, at most 5 per event; the view centre stays.
  const int delta = std::clamp(e->angleDelta().y() / 60, -5, 5);
  if (delta == 0 || !HasImage()) return;
  const PixelPoint centre = PictureCenter();
  SetScale(Scale() + delta);
  CenterMapAt(centre.x, centre.y);
  e->accept();
}

void MapView::mousePressEvent(QMouseEvent* e) {
  if (!zoomTool_ || !HasImage()) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  pressAt_ = e->pos();
  if (e->button() == Qt::LeftButton) {
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    band_->setGeometry(QRect(pressAt_, QSize()));
    band_->show();
  }
}

void MapView::mouseMoveEvent(QMouseEvent* e) {
  // The band is visible only during a left drag with the zoom tool.
  if (zoomTool_ && band_ && band_->isVisible()) band_->setGeometry(QRect(pressAt_, e->pos()).normalized());
  QAbstractScrollArea::mouseMoveEvent(e);
}

void MapView::mouseReleaseEvent(QMouseEvent* e) {
  if (!zoomTool_ || !HasImage()) {
    QAbstractScrollArea::mouseReleaseEvent(e);
    return;
  }
  if (e->button() == Qt::RightButton) {
    // Integer halving: 75 percent becomes 37.
    ZoomAround(e->pos(), Scale() / 2);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  const QRect r = band_ ? band_->geometry() : QRect();
  if (band_) band_->hide();
  if (r.width() > 8 && r.height() > 8) {
    // Fill the view with the dragged rectangle.
    const PixelPoint a = ViewToImage(r.topLeft()), b = ViewToImage(r.bottomRight());
    // View pixels per image pixel on each axis: an 800 pixel wide view over a band 200 image
    // pixels wide gives 4, so 400 percent; the smaller factor keeps the whole band in view.
    const double fx = geometry_.ViewWidth() / std::max(1.0, b.x - a.x);
    const double fy = geometry_.ViewHeight() / std::max(1.0, b.y - a.y);
    SetScale(static_cast<int>(std::min(fx, fy) * 100));
    CenterMapAt((a.x + b.x) / 2, (a.y + b.y) / 2);
  } else {
    // A band of 8 pixels or less either way counts as a click.
    ZoomAround(e->pos(), Scale() * 2);
  }
}

}  // namespace viewer
