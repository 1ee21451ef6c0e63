#pragma once
// The picture behind the map view: a palette image of up to tens of megapixels drawn at
// any zoom without converting or scaling the whole image on a paint. The view is drawn
// from 256 x 256 tiles of the picture as shown at the current zoom, each made once (least
// recently used go first) and then only copied while the map is panned; a new zoom starts
// them afresh. Above 50 % a tile is made from the image itself, at 50 % and below from a
// reduced copy (each half the size of the one before, area-averaged so thin contour
// lines stay visible) made once when first needed. After each paint the tiles bordering
// the view are made ahead on a pool thread, so that a drag finds them ready.
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "viewer/mapview/viewgeometry.h"

class QPainter;

namespace viewer {

class MapImage {
 public:
  static constexpr int kTileSize = 256;

  MapImage() = default;
  MapImage(const MapImage&) = delete;
  MapImage& operator=(const MapImage&) = delete;
  ~MapImage();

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
  // Returns once the tiles being made ahead are made (the next paint takes them in).
  void WaitForTilesAhead() const;

 private:
  struct TilesAhead;
  static int64_t TileKey(int tx, int ty) { return (static_cast<int64_t>(ty) << 32) | static_cast<uint32_t>(tx); }
  // Tile (tx, ty) of the picture at `scale` percent: view pixels from tx * kTileSize.
  const QImage& ZoomedTile(int scale, bool smooth, int tx, int ty) const;
  QRect TileRect(int scale, int tx, int ty) const;
  // Makes the tiles of `area` (view pixels of the picture) the cache lacks, on all cores.
  void MakeMissingTiles(int scale, bool smooth, const QRect& area) const;
  // Starts the tiles from the cache afresh when the zoom or smoothing differs.
  void UseTilesFor(int scale, bool smooth) const;
  void KeepTile(int64_t key, QImage tile) const;
  // Tiles made ahead since the last paint go into the cache; then, unless some are still
  // being made, those bordering `view` (view pixels of the picture) that the cache lacks
  // are handed to a pool thread.
  void TakeTilesAhead() const;
  void MakeTilesAhead(int scale, bool smooth, const QRect& view) const;
  void StopTilesAhead() const;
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
  mutable std::shared_ptr<TilesAhead> ahead_;       // shared with the thread making them
  mutable std::unordered_set<int64_t> aheadAsked_;  // handed to it, not taken in yet
  mutable QRect lastView_;                          // where the view stood at the last paint
  static constexpr size_t kMaxTiles = 512;          // 128 MB of RGB tiles
};

}  // namespace viewer
