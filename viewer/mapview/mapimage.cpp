#include "viewer/mapview/mapimage.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRegion>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/largebuffer.h"
#include "maplib/bmp8.h"
#include "viewer/mapview/rowblit.h"
#include "viewer/mapview/sharedwork.h"

namespace viewer {
namespace {

// A QImage whose pixels live in a block of common::AllocateLarge (see there why).
QImage LargeImage(int width, int height, QImage::Format format) {
  const QImage probe(1, 1, format);  // for the bytes per pixel
  const qsizetype bytesPerLine = ((static_cast<qsizetype>(width) * probe.depth() + 31) / 32) * 4;
  const size_t bytes = static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height);
  if (width <= 0 || height <= 0) return QImage();
  if (bytes < common::kLargeBlock) return QImage(width, height, format);
  void* block = common::AllocateLarge(bytes);
  if (!block) return QImage();
  auto* held = new std::pair<void*, size_t>(block, bytes);
  return QImage(
      static_cast<uchar*>(block), width, height, bytesPerLine, format,
      [](void* info) {
        auto* h = static_cast<std::pair<void*, size_t>*>(info);
        common::FreeLarge(h->first, h->second);
        delete h;
      },
      held);
}

class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads `bytes` at `offset`, retrying short reads. False on an error or the end of the file.
bool ReadAt(int fd, void* to, size_t bytes, off_t offset) {
  auto* p = static_cast<char*>(to);
  while (bytes > 0) {
    const ssize_t n = ::pread(fd, p, bytes, offset);
    if (n <= 0) return false;
    p += n;
    offset += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

enum class FastRead { Done, NotThisKind, Failed };

// The cache's uncompressed 8-bit bitmaps, read straight into the image's rows: a bitmap
// row is padded to four bytes exactly as a palette QImage's row is, so the rows are
// read in large batches, each into its place (bottom-up files turn over on the way).
// Anything else is left to Qt's readers.
FastRead ReadPaletteBitmap(const QString& path, QImage& image, QString& error) {
  const ScopedFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FastRead::NotThisKind;
  std::vector<uint8_t> head(static_cast<size_t>(std::min<off_t>(st.st_size, 64 * 1024)));
  if (!ReadAt(fd.get(), head.data(), head.size(), 0)) return FastRead::NotThisKind;
  maplib::Bmp8Layout layout;
  std::string why;
  if (!maplib::ParseBmp8Layout(head.data(), head.size(), static_cast<uint64_t>(st.st_size), layout, why))
    return FastRead::NotThisKind;
  QImage im = LargeImage(layout.width, layout.height, QImage::Format_Indexed8);
  if (im.isNull() || static_cast<size_t>(im.bytesPerLine()) != layout.stride) {
    error = QString("not enough memory for a %1 x %2 map image").arg(layout.width).arg(layout.height);
    return FastRead::Failed;
  }
  QVector<QRgb> colours;
  for (const maplib::Rgb& c : layout.palette) colours.push_back(qRgb(c.r, c.g, c.b));
  im.setColorTable(colours);
  const int batch = static_cast<int>(std::min<long>(1024, sysconf(_SC_IOV_MAX)));
  std::vector<iovec> rows(static_cast<size_t>(batch));
  for (int first = 0; first < layout.height; first += batch) {
    const int count = std::min(batch, layout.height - first);
    for (int i = 0; i < count; ++i) {
      const int stored = first + i;
      const int y = layout.bottomUp ? layout.height - 1 - stored : stored;
      rows[static_cast<size_t>(i)] = {im.scanLine(y), layout.stride};
    }
    const off_t offset = static_cast<off_t>(layout.dataOffset + static_cast<uint64_t>(first) * layout.stride);
    const ssize_t want = static_cast<ssize_t>(static_cast<size_t>(count) * layout.stride);
    const ssize_t got = ::preadv(fd.get(), rows.data(), count, offset);
    if (got == want) continue;
    // A short read: the rest of the batch row by row.
    for (int i = static_cast<int>(std::max<ssize_t>(got, 0) / static_cast<ssize_t>(layout.stride)); i < count; ++i)
      if (!ReadAt(fd.get(), rows[static_cast<size_t>(i)].iov_base, layout.stride,
                  offset + static_cast<off_t>(static_cast<size_t>(i) * layout.stride))) {
        error = "the file ends inside its pixel rows";
        return FastRead::Failed;
      }
  }
  image = std::move(im);
  return FastRead::Done;
}

// Each channel in a 16-bit lane of a 64-bit word, so that four pixels add up at once.
inline uint64_t Spread(QRgb c) {
  return (static_cast<uint64_t>(qRed(c)) << 32) | (static_cast<uint64_t>(qGreen(c)) << 16) | qBlue(c);
}

// Half the size in each direction, each pixel the rounded mean of the four it covers
// (so thin contour lines stay visible), as RGB.
QImage HalfSize(const QImage& src) {
  const int w = std::max(1, src.width() / 2), h = std::max(1, src.height() / 2);
  QImage dst = LargeImage(w, h, QImage::Format_RGB32);
  if (dst.isNull()) return dst;
  const bool indexed = src.format() == QImage::Format_Indexed8;
  uint64_t table[256] = {};
  if (indexed) {
    const QVector<QRgb> colours = src.colorTable();
    for (int i = 0; i < std::min<int>(256, static_cast<int>(colours.size())); ++i) table[i] = Spread(colours[i]);
  }
  const int dx = src.width() > 1 ? 1 : 0;
  constexpr uint64_t kRound = (uint64_t{2} << 32) | (uint64_t{2} << 16) | 2;
  for (int y = 0; y < h; ++y) {
    const uchar* r0 = src.constScanLine(std::min(2 * y, src.height() - 1));
    const uchar* r1 = src.constScanLine(std::min(2 * y + 1, src.height() - 1));
    QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
    if (indexed) {
      for (int x = 0; x < w; ++x) {
        const int x0 = 2 * x, x1 = x0 + dx;
        const uint64_t sum = table[r0[x0]] + table[r0[x1]] + table[r1[x0]] + table[r1[x1]] + kRound;
        out[x] = 0xFF000000u |
                 static_cast<QRgb>(((sum >> 34) & 0xFF) << 16 | ((sum >> 18) & 0xFF) << 8 | ((sum >> 2) & 0xFF));
      }
    } else {
      const auto* p0 = reinterpret_cast<const QRgb*>(r0);
      const auto* p1 = reinterpret_cast<const QRgb*>(r1);
      for (int x = 0; x < w; ++x) {
        const int x0 = 2 * x, x1 = x0 + dx;
        const uint64_t sum = Spread(p0[x0]) + Spread(p0[x1]) + Spread(p1[x0]) + Spread(p1[x1]) + kRound;
        out[x] = 0xFF000000u |
                 static_cast<QRgb>(((sum >> 34) & 0xFF) << 16 | ((sum >> 18) & 0xFF) << 8 | ((sum >> 2) & 0xFF));
      }
    }
  }
  return dst;
}

// Tile `r` (view pixels of the picture at `scale` percent) from `source`, the reduced
// copy k. Reads nothing else, so it runs on any thread.
QImage MakeTile(const QImage& source, int scale, int k, bool smooth, const QRect& r) {
  if (scale * (1 << k) == 100)
    return source.copy(r.intersected(source.rect())).convertToFormat(QImage::Format_RGB32);  // pixel for pixel
  // The source pixels under the tile with a margin, as RGB, drawn at the zoom with the
  // tile cutting them: a pixel on the tile's edge is filtered with its real neighbours,
  // so no seam shows where tiles meet.
  const double lf = scale / 100.0 * (1 << k);  // view pixels per pixel of the source
  const QRectF from(r.x() / lf, r.y() / lf, r.width() / lf, r.height() / lf);
  const QRect around = from.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(source.rect());
  const QImage part = source.copy(around).convertToFormat(QImage::Format_RGB32);
  QImage tile(r.size(), QImage::Format_RGB32);
  QPainter tp(&tile);
  tp.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  tp.translate(-r.x(), -r.y());
  tp.scale(lf, lf);
  tp.drawImage(QPointF(around.topLeft()), part);
  return tile;
}

}  // namespace

struct MapImage::TilesAhead {
  std::mutex lock;
  std::condition_variable idle;
  bool running = false;
  std::vector<std::pair<int64_t, QImage>> made;
  std::atomic<bool> stop{false};
};

MapImage::~MapImage() { StopTilesAhead(); }

bool MapImage::Load(const QString& path, QString* error) {
  Clear();
  QImage image;
  QString why;
  switch (ReadPaletteBitmap(path, image, why)) {
    case FastRead::Done: SetImage(image); return true;
    case FastRead::Failed:
      if (error) *error = why;
      return false;
    case FastRead::NotThisKind: break;
  }
  QImageReader reader(path);
  reader.setAutoTransform(false);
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
  StopTilesAhead();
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

const QImage& MapImage::ZoomedTile(int scale, bool smooth, int tx, int ty) const {
  UseTilesFor(scale, smooth);
  const int64_t key = TileKey(tx, ty);
  auto it = tiles_.find(key);
  if (it != tiles_.end()) {
    tileUse_.splice(tileUse_.begin(), tileUse_, it->second.use);
    return it->second.image;
  }
  const int k = LevelForScale(scale);
  KeepTile(key, MakeTile(Level(k), scale, k, smooth, TileRect(scale, tx, ty)));
  return tiles_.at(key).image;
}

QRect MapImage::TileRect(int scale, int tx, int ty) const {
  return QRect(tx * kTileSize, ty * kTileSize, kTileSize, kTileSize).intersected(ZoomedRect(scale));
}

void MapImage::MakeMissingTiles(int scale, bool smooth, const QRect& area) const {
  std::vector<std::pair<int64_t, QRect>> missing;
  for (int ty = area.top() / kTileSize; ty <= area.bottom() / kTileSize; ++ty)
    for (int tx = area.left() / kTileSize; tx <= area.right() / kTileSize; ++tx)
      if (!tiles_.count(TileKey(tx, ty))) missing.emplace_back(TileKey(tx, ty), TileRect(scale, tx, ty));
  if (missing.size() < 2) return;
  const int k = LevelForScale(scale);
  const QImage& source = Level(k);
  std::vector<QImage> made(missing.size());
  RunShared(static_cast<int>(missing.size()), [&](int i) {
    made[static_cast<size_t>(i)] = MakeTile(source, scale, k, smooth, missing[static_cast<size_t>(i)].second);
  });
  for (size_t i = 0; i < missing.size(); ++i) KeepTile(missing[i].first, std::move(made[i]));
}

void MapImage::UseTilesFor(int scale, bool smooth) const {
  if (scale == tileScale_ && smooth == tileSmooth_) return;
  StopTilesAhead();
  tiles_.clear();
  tileUse_.clear();
  tileScale_ = scale;
  tileSmooth_ = smooth;
}

void MapImage::KeepTile(int64_t key, QImage tile) const {
  if (tiles_.size() >= kMaxTiles) {
    tiles_.erase(tileUse_.back());
    tileUse_.pop_back();
  }
  tileUse_.push_front(key);
  tiles_.emplace(key, CachedTile{std::move(tile), tileUse_.begin()});
}

void MapImage::StopTilesAhead() const {
  if (ahead_) ahead_->stop = true;  // the thread lets go of its copy when it sees this
  ahead_.reset();
  aheadAsked_.clear();
  lastView_ = QRect();
}

void MapImage::TakeTilesAhead() const {
  if (!ahead_) return;
  std::vector<std::pair<int64_t, QImage>> made;
  {
    const std::lock_guard<std::mutex> hold(ahead_->lock);
    made.swap(ahead_->made);
  }
  for (auto& [key, tile] : made) {
    aheadAsked_.erase(key);
    if (!tiles_.count(key)) KeepTile(key, std::move(tile));
  }
}

void MapImage::MakeTilesAhead(int scale, bool smooth, const QRect& view) const {
  const QPoint moved = lastView_.isNull() ? QPoint() : view.center() - lastView_.center();
  lastView_ = view;
  if (ahead_) {
    const std::lock_guard<std::mutex> hold(ahead_->lock);
    if (ahead_->running) return;
  }
  const QRect picture = ZoomedRect(scale);
  const QRect around = view.adjusted(-2 * kTileSize, -2 * kTileSize, 2 * kTileSize, 2 * kTileSize).intersected(picture);
  // A view too large for the cache to hold it with its border is not worked ahead for.
  const int64_t aroundTiles = (around.width() / kTileSize + 2) * static_cast<int64_t>(around.height() / kTileSize + 2);
  if (around.isEmpty() || aroundTiles > static_cast<int64_t>(kMaxTiles) / 2) return;
  // The border tiles the view will reach first going on as it went since the last paint
  // (nearest first when it stood still); a few at a time, so that the next paint can turn
  // them where the view went meanwhile.
  const auto reach = [](int gapBefore, int gapAfter, int speed) {
    if (gapBefore <= 0 && gapAfter <= 0) return 0.0;  // within the view on this axis
    if (speed == 0) return HUGE_VAL;
    const int gap = speed > 0 ? gapAfter : gapBefore;
    return gap > 0 ? static_cast<double>(gap) / std::abs(speed) : HUGE_VAL;
  };
  struct Wanted {
    int64_t key;
    QRect r;
    double order;
  };
  std::vector<Wanted> wanted;
  for (int ty = around.top() / kTileSize; ty <= around.bottom() / kTileSize; ++ty)
    for (int tx = around.left() / kTileSize; tx <= around.right() / kTileSize; ++tx) {
      const int64_t key = TileKey(tx, ty);
      if (tiles_.count(key) || aheadAsked_.count(key)) continue;
      const QRect r = TileRect(scale, tx, ty);
      double order = 0;
      if (moved.isNull()) {
        const QPoint off = r.center() - view.center();
        if (!view.adjusted(-kTileSize, -kTileSize, kTileSize, kTileSize).intersects(r)) continue;
        order = std::hypot(off.x(), off.y());
      } else {
        order = std::max(reach(view.left() - r.right(), r.left() - view.right(), moved.x()),
                         reach(view.top() - r.bottom(), r.top() - view.bottom(), moved.y()));
        if (order == HUGE_VAL) continue;  // not on the way
      }
      wanted.push_back({key, r, order});
    }
  constexpr size_t kBatch = 8;
  std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.order < b.order; });
  if (wanted.size() > kBatch) wanted.resize(kBatch);
  if (wanted.empty()) return;
  if (!ahead_) ahead_ = std::make_shared<TilesAhead>();
  {
    const std::lock_guard<std::mutex> hold(ahead_->lock);
    ahead_->running = true;
  }
  for (const Wanted& w : wanted) aheadAsked_.insert(w.key);
  const int k = LevelForScale(scale);
  QThreadPool::globalInstance()->start([state = ahead_, source = Level(k), scale, k, smooth, wanted] {
    for (const Wanted& w : wanted) {
      if (state->stop) break;
      QImage tile = MakeTile(source, scale, k, smooth, w.r);
      const std::lock_guard<std::mutex> hold(state->lock);
      state->made.emplace_back(w.key, std::move(tile));
    }
    const std::lock_guard<std::mutex> hold(state->lock);
    state->running = false;
    state->idle.notify_all();
  });
}

void MapImage::WaitForTilesAhead() const {
  if (!ahead_) return;
  std::unique_lock<std::mutex> hold(ahead_->lock);
  ahead_->idle.wait(hold, [this] { return !ahead_->running; });
}

QRect MapImage::ZoomedRect(int scale) const {
  return QRect(0, 0, static_cast<int>(std::ceil(base_.width() * (scale / 100.0))),
               static_cast<int>(std::ceil(base_.height() * (scale / 100.0))));
}

const QImage& MapImage::Level(int k) const {
  if (k <= 0) return base_;
  if (static_cast<int>(levels_.size()) < k) {
    QImage half = HalfSize(Level(k - 1));
    levels_.push_back(std::move(half));
  }
  return levels_[k - 1];
}

void MapImage::Paint(QPainter& p, const ViewGeometry& g, const QRect& viewRect, bool smooth,
                     const QColor& background) const {
  // Rows are written straight into the painter's image when it allows, all at the end: the
  // tiles are held by reference until then, so a view needing more tiles than the cache
  // keeps is drawn tile by tile.
  const DirectTarget direct = DirectTargetOf(p);
  const int64_t viewTiles =
      (static_cast<int64_t>(viewRect.width()) / kTileSize + 2) * (viewRect.height() / kTileSize + 2);
  const bool writeRows = direct.image && background.alpha() == 255 && viewTiles <= static_cast<int64_t>(kMaxTiles) / 2;
  std::vector<RowBlit> blits;
  const auto fill = [&](const QRect& r) {
    if (writeRows)
      blits.push_back({r.translated(direct.offset), nullptr, {}, background.rgba()});
    else
      p.fillRect(r, background);
  };
  if (base_.isNull()) {
    fill(viewRect);
    if (writeRows) RunRowBlits(*direct.image, direct.clip & viewRect.translated(direct.offset), blits);
    return;
  }
  const int scale = g.Scale();
  const bool smoothed = smooth && scale != 100;
  UseTilesFor(scale, smoothed);
  TakeTilesAhead();
  // The picture at this zoom in view coordinates; the background only around it.
  const PixelPoint origin = g.ImageToView(0, 0);
  const QPoint at(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)));
  const QRect picture = ZoomedRect(scale).translated(at);
  for (const QRect& r : QRegion(viewRect).subtracted(QRegion(picture))) fill(r);
  const QRect target = picture.intersected(viewRect);
  // The tiles under the target, copied as they are.
  const QRect inPicture = target.translated(-at);
  if (!target.isEmpty()) {
    MakeMissingTiles(scale, smoothed, inPicture);  // after a zoom step or a jump
    for (int ty = inPicture.top() / kTileSize; ty <= inPicture.bottom() / kTileSize; ++ty)
      for (int tx = inPicture.left() / kTileSize; tx <= inPicture.right() / kTileSize; ++tx) {
        const QImage& tile = ZoomedTile(scale, smoothed, tx, ty);
        const QPoint tileAt = at + QPoint(tx * kTileSize, ty * kTileSize);
        const QRect shown = QRect(tileAt, tile.size()).intersected(viewRect);
        if (writeRows)
          blits.push_back({shown.translated(direct.offset), &tile, shown.topLeft() - tileAt, 0});
        else
          p.drawImage(shown.topLeft(), tile, shown.translated(-tileAt));
      }
  }
  if (writeRows) RunRowBlits(*direct.image, direct.clip & viewRect.translated(direct.offset), blits);
  // Once the view is drawn, so that the thread does not slow the drawing down.
  MakeTilesAhead(scale, smoothed, QRect(0, 0, g.ViewWidth(), g.ViewHeight()).translated(-at));
}

}  // namespace viewer
