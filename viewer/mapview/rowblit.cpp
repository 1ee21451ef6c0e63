#include "viewer/mapview/rowblit.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "viewer/mapview/sharedwork.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace viewer {
namespace {

bool IsRgbTarget(QImage::Format f) {
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// Below this many pixels the rows are written by the caller alone: handing out the work
// would cost more than it saves.
constexpr qint64 kShareAbove = 200'000;
// Rows per share of the work, so that a core held up elsewhere does not hold up the frame.
constexpr int kRowsPerShare = 64;

// Fills a row of pixels. Large flat areas are written past the caches: nothing reads them
// back soon, and the memory need not first be read into the cache to be overwritten.
void FillRow(QRgb* out, int count, QRgb colour) {
#if defined(__SSE2__)
  int i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(out + i) & 15) != 0; ++i) out[i] = colour;
  const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 4 <= count; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), four);
  for (; i < count; ++i) out[i] = colour;
#else
  std::fill_n(out, count, colour);
#endif
}

struct Work {
  uchar* bits = nullptr;
  qsizetype bytesPerLine = 0;
  std::vector<RowBlit> pieces;  // already clipped

  void Rows(int y0, int y1) const {
    for (const RowBlit& b : pieces) {
      const int from = std::max(y0, b.to.top()), to = std::min(y1, b.to.bottom() + 1);
      const size_t bytes = static_cast<size_t>(b.to.width()) * 4;
      for (int y = from; y < to; ++y) {
        auto* out = reinterpret_cast<QRgb*>(bits + y * bytesPerLine) + b.to.left();
        if (b.from) {
          const uchar* in = b.from->constScanLine(b.fromAt.y() + (y - b.to.top())) + b.fromAt.x() * 4;
          std::memcpy(out, in, bytes);
        } else {
          FillRow(out, b.to.width(), b.colour);
        }
      }
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed rows are in memory before the part counts as done
#endif
  }
};

}  // namespace

DirectTarget DirectTargetOf(QPainter& painter) {
  QPaintEngine* engine = painter.isActive() ? painter.paintEngine() : nullptr;
  if (!engine || engine->type() != QPaintEngine::Raster) return {};
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return {};
  auto* image = static_cast<QImage*>(device);
  if (!IsRgbTarget(image->format()) || !image->isDetached()) return {};
  if (painter.opacity() < 1.0) return {};
  const QPainter::CompositionMode mode = painter.compositionMode();
  if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) return {};
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return {};
  DirectTarget d;
  d.image = image;
  d.offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  d.clip = QRegion(image->rect());
  const QRegion system = engine->systemClip();  // the widget's part of a window, what is to be painted
  if (!system.isEmpty()) d.clip &= system;
  if (painter.hasClipping()) d.clip &= painter.clipRegion().translated(d.offset);
  return d;
}

void RunRowBlits(QImage& target, const QRegion& clip, const std::vector<RowBlit>& blits) {
  Work work;
  qint64 pixels = 0;
  QRect bounds;
  for (const RowBlit& b : blits) {
    for (const QRect& c : clip) {
      const QRect r = b.to.intersected(c).intersected(target.rect());
      if (r.isEmpty()) continue;
      RowBlit piece = b;
      piece.to = r;
      piece.fromAt = b.fromAt + (r.topLeft() - b.to.topLeft());
      work.pieces.push_back(piece);
      pixels += static_cast<qint64>(r.width()) * r.height();
      bounds |= r;
    }
  }
  if (work.pieces.empty()) return;
  // The painter already writes into these rows; bits() could hand out a copy instead.
  work.bits = const_cast<uchar*>(target.constBits());
  work.bytesPerLine = target.bytesPerLine();
  if (pixels < kShareAbove) {
    work.Rows(bounds.top(), bounds.bottom() + 1);
    return;
  }
  const int top = bounds.top();
  RunShared((bounds.height() + kRowsPerShare - 1) / kRowsPerShare,
            [&work, top](int i) { work.Rows(top + i * kRowsPerShare, top + (i + 1) * kRowsPerShare); });
}

}  // namespace viewer
