/*
 * Keeps zoom, view size and scroll position consistent: each setter ends in SetScroll, the only
 * place scrollX_ and scrollY_ are assigned, so the scroll stays within 0..MaxScroll for the
 * current sizes and zoom. View and image pixels convert by adding or subtracting the scroll and
 * dividing or multiplying by Scale/100.
 */
#include "viewer/mapview/viewgeometry.h"

#include <algorithm>
#include <cmath>

namespace viewer {

void ViewGeometry::SetImageSize(int width, int height) {
  sizeX_ = std::max(0, width);
  sizeY_ = std::max(0, height);
  SetScroll(scrollX_, scrollY_);
}

void ViewGeometry::SetViewSize(int width, int height) {
  viewW_ = std::max(1, width);
  viewH_ = std::max(1, height);
  SetScroll(scrollX_, scrollY_);
}

void ViewGeometry::SetScale(int percent) {
  scale_ = std::clamp(percent, kMinZoom, kMaxZoom);
  SetScroll(scrollX_, scrollY_);
}

// Example: a 1000-pixel-wide image at 150 percent is 1500 zoomed pixels wide; in a 600-pixel view
// MaxScrollX is 900.
int64_t ViewGeometry::ZoomedWidth() const { return static_cast<int64_t>(std::llround(sizeX_ * (scale_ / 100.0))); }
int64_t ViewGeometry::ZoomedHeight() const { return static_cast<int64_t>(std::llround(sizeY_ * (scale_ / 100.0))); }
int64_t ViewGeometry::MaxScrollX() const { return std::max<int64_t>(0, ZoomedWidth() - viewW_); }
int64_t ViewGeometry::MaxScrollY() const { return std::max<int64_t>(0, ZoomedHeight() - viewH_); }

void ViewGeometry::SetScroll(int64_t x, int64_t y) {
  scrollX_ = std::clamp<int64_t>(x, 0, MaxScrollX());
  scrollY_ = std::clamp<int64_t>(y, 0, MaxScrollY());
}

PixelPoint ViewGeometry::ViewToImage(double vx, double vy) const {
  const double f = scale_ / 100.0;
  return {(vx + scrollX_) / f, (vy + scrollY_) / f};
}

PixelPoint ViewGeometry::ImageToView(double ix, double iy) const {
  const double f = scale_ / 100.0;
  return {ix * f - scrollX_, iy * f - scrollY_};
}

PixelPoint ViewGeometry::PictureCenter() const { return ViewToImage(viewW_ / 2.0, viewH_ / 2.0); }

void ViewGeometry::CenterMapAt(double x, double y) {
  const double f = scale_ / 100.0;
  // The view's size in image pixels: at 200 percent an 800x600 view covers 400x300.
  const int64_t w = std::llround(viewW_ / f), h = std::llround(viewH_ / f);
  int64_t left = std::llround(x) - std::llround(w / 2.0);
  int64_t top = std::llround(y) - std::llround(h / 2.0);
  // The far edge is checked before zero, so an image smaller than the view makes left negative and
  // the max then gives 0.
  if (left + w > sizeX_) left = sizeX_ - w;
  if (top + h > sizeY_) top = sizeY_ - h;
  left = std::max<int64_t>(0, left);
  top = std::max<int64_t>(0, top);
  SetScroll(std::llround(left * f), std::llround(top * f));
}

int ViewGeometry::FitMap(Fit mode, double percent) {
  // Taken before the zoom changes, so the same image pixel is back at the centre afterwards.
  const PixelPoint centre = PictureCenter();
  double factor = 1;
  switch (mode) {
    case Fit::Page:
      if (sizeX_ > 0 && sizeY_ > 0)
        factor = std::min(static_cast<double>(viewH_) / sizeY_, static_cast<double>(viewW_) / sizeX_);
      break;
    case Fit::Width:
      if (sizeX_ > 0) factor = static_cast<double>(viewW_) / sizeX_;
      break;
    case Fit::Height:
      if (sizeY_ > 0) factor = static_cast<double>(viewH_) / sizeY_;
      break;
    case Fit::Percent: factor = std::isfinite(percent) ? percent / 100 : 1; break;
  }
  // Example: a 4000-pixel-high image in a 600-pixel view at Height gives 0.15, so 15 percent.
  factor = std::clamp(factor, 0.05, 7.0);
  SetScale(static_cast<int>(std::lround(factor * 100)));
  CenterMapAt(centre.x, centre.y);
  return scale_;
}

}  // namespace viewer
