#pragma once
// Which pixels of a canvas are already hidden under opaque pictures, one bit a pixel.
// Pictures are placed last to first: a picture whose rectangle is wholly under opaque
// ones placed after it never shows, and need not be drawn.
#include <cstdint>
#include <vector>

namespace viewer {

class CoverageMask {
 public:
  // An empty mask for a canvas of `width` x `height` pixels; only the rows marked since
  // the last reset are cleared.
  void Reset(int width, int height);
  // Rectangles are [x0, x1) x [y0, y1), cut to the canvas. An empty one counts as hidden.
  bool Hidden(int x0, int y0, int x1, int y1) const;
  void Cover(int x0, int y0, int x1, int y1);

 private:
  bool Cut(int& x0, int& y0, int& x1, int& y1) const;

  int width_ = 0, height_ = 0, words_ = 0;
  int dirtyTop_ = 0, dirtyBottom_ = 0;  // rows [top, bottom) may hold marks
  std::vector<uint64_t> bits_;
};

}  // namespace viewer
