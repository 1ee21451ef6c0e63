#pragma once
// The picture behind the map view: a palette image of up to tens of megapixels drawn at
// any zoom without converting or scaling the whole image on a paint. The view is drawn
// from 256 x 256 tiles of the picture as shown at the current zoom, each made once (least
// recently used go first) and then only copied while the map is panned; a new zoom starts
// them afresh. Above 50 % a tile is made from the image itself, at 50 % and below from a
// reduced copy (each half the size of the one before, area-averaged so thin contour
// lines stay visible) made once when first needed.
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "viewer/mapview/viewgeometry.h"

class QPainter;

namespace viewer {

class MapImage {
 public:
  static constexpr int kTileSize = 256;

  // Reads any image Qt reads (the cache bitmaps are 8-bit palette bitmaps). False with
  // `error` set when it cannot; the previous image is then gone.
  bool Load(const QString& path, QString* error = nullptr);
  void SetImage(const QImage& image);
  void Clear();

  bool IsNull() const { return base_.isNull(); }
  int Width() const { return base_.width(); }
  int Height() const { return base_.height(); }
  const QImage& Base() const { return base_; }

  // Draws the part of the image that `geometry` shows inside `viewRect` (view
  // coordinates), filling what lies outside the image with `background`.
  void Paint(QPainter& painter, const ViewGeometry& geometry, const QRect& viewRect, bool smooth,
             const QColor& background) const;

  // Memory held by converted tiles and reduced copies, bytes.
  size_t CacheBytes() const;
  // The reduced copy used at `scale` percent: 0 the image itself, k: 1/2^k.
  static int LevelForScale(int scale);

 private:
  // Tile (tx, ty) of the picture at `scale` percent: view pixels from tx * kTileSize.
  const QImage& ZoomedTile(int scale, bool smooth, int tx, int ty) const;
  // The picture at `scale` percent, from (0, 0).
  QRect ZoomedRect(int scale) const;
  const QImage& Level(int k) const;

  QImage base_;
  bool indexed_ = false;
  mutable std::vector<QImage> levels_;  // levels_[k - 1] is 1/2^k
  struct CachedTile {
    QImage image;
    std::list<int64_t>::iterator use;
  };
  mutable std::unordered_map<int64_t, CachedTile> tiles_;
  mutable std::list<int64_t> tileUse_;  // most recent first
  mutable int tileScale_ = 0;           // the zoom and smoothing the tiles are made for
  mutable bool tileSmooth_ = false;
  static constexpr size_t kMaxTiles = 512;  // 128 MB of RGB tiles
};

}  // namespace viewer
