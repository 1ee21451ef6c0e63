#pragma once
// Writing ready RGB pixels straight into the image a painter draws on: opaque tiles and
// flat colour, row by row, the rows shared out among the machine's cores. A full view is
// several megabytes of memory to write on every frame while the map is dragged; one core
// alone does not reach the memory's speed. Used only where the result is exactly what the
// painter would have drawn (an RGB target, a whole-pixel offset, no opacity or blending).
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <vector>

class QPainter;

namespace viewer {

struct RowBlit {
  QRect to;                      // in the target image
  const QImage* from = nullptr;  // RGB32; null fills `to` with `colour`
  QPoint fromAt;                 // the pixel of `from` that lands on to.topLeft()
  QRgb colour = 0;
};

// Where `painter` draws, when rows may be written there directly: the image, the offset
// from the painter's coordinates to the image's, and the part of the image it may touch.
struct DirectTarget {
  QImage* image = nullptr;
  QPoint offset;
  QRegion clip;
};

// The painter's target as above, or no image when the painter must draw itself (a printer,
// a picture, a scaled or rotated painter, opacity, a composition mode that blends, a
// palette or 16-bit target, an image shared with others).
DirectTarget DirectTargetOf(QPainter& painter);

// Writes the blits (in the target's coordinates, each inside the target) into `target`,
// clipped to `clip`; later blits are written over earlier ones.
void RunRowBlits(QImage& target, const QRegion& clip, const std::vector<RowBlit>& blits);

}  // namespace viewer
