#pragma once
// A line the measuring tools draw straight onto the window while the mouse moves. It
// is not kept: the next redraw of the map removes it.
#include "annotations/annotypes.h"

namespace viewer {

struct DrawSegment {
  int x1 = 0, y1 = 0;                // from, window pixels
  int x2 = 0, y2 = 0;                // to, window pixels
  annotations::BgrColor colour = 0;  // BBGGRR
  int width = 1;                     // pixels; 0 is the hairline (a one-pixel cosmetic pen)

  bool operator==(const DrawSegment&) const = default;
};

}  // namespace viewer
