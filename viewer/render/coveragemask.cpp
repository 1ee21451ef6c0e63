/*
 * Marks which device pixels are already covered by opaque pictures, one bit per pixel in rows of
 * 64-bit words. Cover sets the bits of a rectangle and widens the band of rows it has touched.
 * Hidden reports whether every pixel of a rectangle is set. Reset clears only that band when the
 * size is unchanged, and rebuilds the array otherwise.
 */
#include "viewer/render/coveragemask.h"

#include <algorithm>
#include <cstring>

namespace viewer {

void CoverageMask::Reset(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // This is the number of words in a row, rounded up: a width of 100 needs 2.
  const int words = (width + 63) / 64;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    words_ = words;
    bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(height_), 0);
  } else if (dirtyBottom_ > dirtyTop_) {
    std::memset(bits_.data() + static_cast<size_t>(dirtyTop_) * words_, 0,
                static_cast<size_t>(dirtyBottom_ - dirtyTop_) * words_ * sizeof(uint64_t));
  }
  // The band [dirtyTop_, dirtyBottom_) is empty whenever dirtyBottom_ <= dirtyTop_.
  dirtyTop_ = dirtyBottom_ = 0;
}

bool CoverageMask::Cut(int& x0, int& y0, int& x1, int& y1) const {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  return x0 < x1 && y0 < y1;
}

namespace {

// The bits of columns [from, to) that fall in word `w`.
uint64_t WordBits(int w, int from, int to) {
  // For example, word 1 with columns [70, 100) gives bits 6 to 35; with hi at 64 the shift is
  // avoided, since shifting a 64-bit 1 by 64 is undefined.
  const int lo = std::max(from - w * 64, 0), hi = std::min(to - w * 64, 64);
  const uint64_t upper = hi == 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1;
  return upper & ~((uint64_t{1} << lo) - 1);
}

}  // namespace

bool CoverageMask::Hidden(int x0, int y0, int x1, int y1) const {
  // A rectangle wholly off the mask shows nothing, so it counts as hidden.
  if (!Cut(x0, y0, x1, y1)) return true;
  // Rows outside the touched band have no bits set, so a rectangle reaching them cannot be hidden.
  if (y0 < dirtyTop_ || y1 > dirtyBottom_) return false;
  // x1 is exclusive, so the last word is the one that holds column x1 - 1.
  const int w0 = x0 / 64, w1 = (x1 - 1) / 64;
  for (int y = y0; y < y1; ++y) {
    const uint64_t* row = bits_.data() + static_cast<size_t>(y) * words_;
    for (int w = w0; w <= w1; ++w) {
      const uint64_t need = WordBits(w, x0, x1);
      if ((row[w] & need) != need) return false;
    }
  }
  return true;
}

void CoverageMask::Cover(int x0, int y0, int x1, int y1) {
  if (!Cut(x0, y0, x1, y1)) return;
  if (dirtyBottom_ <= dirtyTop_) {
    dirtyTop_ = y0;
    dirtyBottom_ = y1;
  } else {
    dirtyTop_ = std::min(dirtyTop_, y0);
    dirtyBottom_ = std::max(dirtyBottom_, y1);
  }
  const int w0 = x0 / 64, w1 = (x1 - 1) / 64;
  for (int y = y0; y < y1; ++y) {
    uint64_t* row = bits_.data() + static_cast<size_t>(y) * words_;
    for (int w = w0; w <= w1; ++w) row[w] |= WordBits(w, x0, x1);
  }
}

}  // namespace viewer
