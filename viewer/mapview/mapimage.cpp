#include "viewer/mapview/mapimage.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace viewer {

bool MapImage::Load(const QString& path, QString* error) {
  Clear();
  QImageReader reader(path);
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image)) {
    if (error) *error = reader.errorString();
    return false;
  }
  SetImage(image);
  return true;
}

void MapImage::SetImage(const QImage& image) {
  Clear();
  indexed_ = image.format() == QImage::Format_Indexed8;
  base_ = indexed_ ? image : image.convertToFormat(QImage::Format_RGB32);
}

void MapImage::Clear() {
  base_ = QImage();
  levels_.clear();
  tiles_.clear();
  tileUse_.clear();
}

size_t MapImage::CacheBytes() const {
  size_t bytes = 0;
  for (const auto& l : levels_) bytes += static_cast<size_t>(l.sizeInBytes());
  for (const auto& [key, t] : tiles_) bytes += static_cast<size_t>(t.image.sizeInBytes());
  return bytes;
}

int MapImage::LevelForScale(int scale) {
  // The coarsest copy that still has at least one image pixel per screen pixel.
  int k = 0;
  while (k < 6 && scale * (2 << k) <= 100) ++k;
  return k;
}

const QImage& MapImage::Tile(int tx, int ty) const {
  const int64_t key = (static_cast<int64_t>(ty) << 32) | static_cast<uint32_t>(tx);
  auto it = tiles_.find(key);
  if (it != tiles_.end()) {
    tileUse_.splice(tileUse_.begin(), tileUse_, it->second.use);
    return it->second.image;
  }
  if (tiles_.size() >= kMaxTiles) {
    tiles_.erase(tileUse_.back());
    tileUse_.pop_back();
  }
  const QRect r(tx * kTileSize, ty * kTileSize, kTileSize, kTileSize);
  QImage tile = base_.copy(r.intersected(base_.rect())).convertToFormat(QImage::Format_RGB32);
  tileUse_.push_front(key);
  return tiles_.emplace(key, CachedTile{std::move(tile), tileUse_.begin()}).first->second.image;
}

const QImage& MapImage::Level(int k) const {
  if (k <= 0) return base_;
  if (static_cast<int>(levels_.size()) < k) {
    const QImage& src = Level(k - 1);
    const int w = std::max(1, src.width() / 2), h = std::max(1, src.height() / 2);
    QImage dst(w, h, QImage::Format_RGB32);
    const bool fromIndexed = k == 1 && indexed_;
    const QVector<QRgb> table = fromIndexed ? src.colorTable() : QVector<QRgb>();
    auto colour = [&](const uchar* row, int x) -> QRgb {
      if (fromIndexed) {
        const uchar i = row[x];
        return i < table.size() ? table[i] : 0;
      }
      return reinterpret_cast<const QRgb*>(row)[x];
    };
    for (int y = 0; y < h; ++y) {
      const uchar* r0 = src.constScanLine(std::min(2 * y, src.height() - 1));
      const uchar* r1 = src.constScanLine(std::min(2 * y + 1, src.height() - 1));
      QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const int x0 = std::min(2 * x, src.width() - 1), x1 = std::min(2 * x + 1, src.width() - 1);
        const QRgb a = colour(r0, x0), b = colour(r0, x1), c = colour(r1, x0), d = colour(r1, x1);
        out[x] = qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                      (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                      (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4);
      }
    }
    levels_.push_back(std::move(dst));
  }
  return levels_[k - 1];
}

void MapImage::Paint(QPainter& p, const ViewGeometry& g, const QRect& viewRect, bool smooth,
                     const QColor& background) const {
  p.fillRect(viewRect, background);
  if (base_.isNull()) return;
  const double f = g.Scale() / 100.0;
  // The image's rectangle in view coordinates, clipped to what must be drawn.
  const PixelPoint origin = g.ImageToView(0, 0);
  const QRectF imageInView(origin.x, origin.y, base_.width() * f, base_.height() * f);
  const QRectF target = imageInView.intersected(QRectF(viewRect));
  if (target.isEmpty()) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth && g.Scale() != 100);
  p.setClipRect(viewRect);
  const int k = LevelForScale(g.Scale());
  if (k > 0 || !indexed_) {
    const QImage& level = Level(k);
    const double lf = f * (1 << k);  // view pixels per pixel of this copy
    const QRectF source((target.left() - origin.x) / lf, (target.top() - origin.y) / lf, target.width() / lf,
                        target.height() / lf);
    p.drawImage(target, level, source);
  } else {
    // Tiles under the target, in image pixels.
    const int x0 = static_cast<int>(std::floor((target.left() - origin.x) / f));
    const int y0 = static_cast<int>(std::floor((target.top() - origin.y) / f));
    const int x1 = static_cast<int>(std::ceil((target.right() - origin.x) / f));
    const int y1 = static_cast<int>(std::ceil((target.bottom() - origin.y) / f));
    for (int ty = std::max(0, y0 / kTileSize); ty <= std::min(base_.height() - 1, y1) / kTileSize; ++ty)
      for (int tx = std::max(0, x0 / kTileSize); tx <= std::min(base_.width() - 1, x1) / kTileSize; ++tx) {
        const QImage& tile = Tile(tx, ty);
        const QRectF dst(origin.x + tx * kTileSize * f, origin.y + ty * kTileSize * f, tile.width() * f,
                         tile.height() * f);
        p.drawImage(dst, tile);
      }
  }
  p.restore();
}

}  // namespace viewer
