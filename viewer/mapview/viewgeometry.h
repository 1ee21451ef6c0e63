#pragma once
// The zoom and scroll model of the map view, without a window: an image of SizeX x SizeY
// pixels shown at an integer zoom percent (5..700) in a view of a given size, scrolled
// by a position counted in zoomed pixels (image pixel x Scale/100).
#include <cstdint>

namespace viewer {

struct PixelPoint {
  double x = 0, y = 0;
};

class ViewGeometry {
 public:
  static constexpr int kMinZoom = 5, kMaxZoom = 700;

  void SetImageSize(int width, int height);
  void SetViewSize(int width, int height);
  int SizeX() const { return sizeX_; }
  int SizeY() const { return sizeY_; }
  int ViewWidth() const { return viewW_; }
  int ViewHeight() const { return viewH_; }

  int Scale() const { return scale_; }
  // Clamped to 5..700; the scroll position is kept (and clamped).
  void SetScale(int percent);

  // Zoomed size of the image, and the largest scroll position on each axis.
  int64_t ZoomedWidth() const;
  int64_t ZoomedHeight() const;
  int64_t MaxScrollX() const;
  int64_t MaxScrollY() const;
  int64_t ScrollX() const { return scrollX_; }
  int64_t ScrollY() const { return scrollY_; }
  // Clamped to 0..MaxScroll.
  void SetScroll(int64_t x, int64_t y);
  void ScrollBy(int64_t dx, int64_t dy) { SetScroll(scrollX_ + dx, scrollY_ + dy); }

  // View point (pixels from the view's top-left) <-> image pixel (fractional).
  PixelPoint ViewToImage(double vx, double vy) const;
  PixelPoint ImageToView(double ix, double iy) const;

  // The image pixel at the centre of the view.
  PixelPoint PictureCenter() const;
  // Scrolls so that the pixel is at the centre, within the image: an image smaller
  // than the view scrolls to 0, a pixel near an edge brings that edge to the view's.
  void CenterMapAt(double x, double y);

  // The zoom of mode 0 (whole image), 1 (width), 2 (height) or 3 (`percent`), with the
  // factor clamped to 0.05..7 and rounded to a whole percent; keeps the centre pixel.
  enum class Fit { Page = 0, Width = 1, Height = 2, Percent = 3 };
  int FitMap(Fit mode, double percent = 100);

 private:
  int sizeX_ = 0, sizeY_ = 0, viewW_ = 1, viewH_ = 1;
  int scale_ = 100;
  int64_t scrollX_ = 0, scrollY_ = 0;
};

}  // namespace viewer
