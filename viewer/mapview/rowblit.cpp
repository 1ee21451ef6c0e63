#include "viewer/mapview/rowblit.h"

#include <QPaintEngine>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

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

struct Work {
  uchar* bits = nullptr;
  qsizetype bytesPerLine = 0;
  std::vector<RowBlit> pieces;  // already clipped
  int top = 0, shares = 0;
  std::atomic<int> next{0};
  QSemaphore done;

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
          std::fill_n(out, b.to.width(), b.colour);
        }
      }
    }
  }
  // Takes shares until none are left; each one taken is counted done.
  void Drain() {
    for (int s = next.fetch_add(1); s < shares; s = next.fetch_add(1)) {
      Rows(top + s * kRowsPerShare, top + (s + 1) * kRowsPerShare);
      done.release();
    }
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
  auto work = std::make_shared<Work>();
  qint64 pixels = 0;
  QRect bounds;
  for (const RowBlit& b : blits) {
    for (const QRect& c : clip) {
      const QRect r = b.to.intersected(c).intersected(target.rect());
      if (r.isEmpty()) continue;
      RowBlit piece = b;
      piece.to = r;
      piece.fromAt = b.fromAt + (r.topLeft() - b.to.topLeft());
      work->pieces.push_back(piece);
      pixels += static_cast<qint64>(r.width()) * r.height();
      bounds |= r;
    }
  }
  if (work->pieces.empty()) return;
  // The painter already writes into these rows; bits() could hand out a copy instead.
  work->bits = const_cast<uchar*>(target.constBits());
  work->bytesPerLine = target.bytesPerLine();
  if (pixels < kShareAbove) {
    work->Rows(bounds.top(), bounds.bottom() + 1);
    return;
  }
  work->top = bounds.top();
  work->shares = (bounds.height() + kRowsPerShare - 1) / kRowsPerShare;
  // Helpers that start late find nothing left and return without touching the rows.
  QThreadPool* pool = QThreadPool::globalInstance();
  const int helpers = std::min(pool->maxThreadCount(), work->shares) - 1;
  for (int i = 0; i < helpers; ++i)
    if (!pool->tryStart([work] { work->Drain(); })) break;
  work->Drain();
  work->done.acquire(work->shares);
}

}  // namespace viewer
