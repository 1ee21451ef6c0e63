#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "maplib/bmp8.h"
#include "tests/support/tempdir.h"
#include "viewer/mapview/mapimage.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapview/viewgeometry.h"

namespace {

using viewer::MapImage;
using viewer::ViewGeometry;

ViewGeometry Geometry(int iw, int ih, int vw, int vh, int scale = 100) {
  ViewGeometry g;
  g.SetImageSize(iw, ih);
  g.SetViewSize(vw, vh);
  g.SetScale(scale);
  return g;
}

TEST(ViewGeometry, CentringStaysWithinTheImage) {
  struct Case {
    int scale;
    double x, y;
    int64_t sx, sy;
  } cases[] = {
      {100, 500, 400, 400, 350},                        // middle: the pixel lands in the centre
      {100, 990, 790, 800, 700},                        // near the right/bottom edge: the edge meets the view's edge
      {100, 3, 3, 0, 0},                                // near the top-left: never negative
      {200, 500, 400, 900, 750}, {10, 500, 400, 0, 0},  // image smaller than the view
  };
  for (const auto& c : cases) {
    ViewGeometry g = Geometry(1000, 800, 200, 100, c.scale);
    g.CenterMapAt(c.x, c.y);
    EXPECT_EQ(g.ScrollX(), c.sx) << c.scale << " " << c.x;
    EXPECT_EQ(g.ScrollY(), c.sy) << c.scale << " " << c.y;
  }
}

TEST(ViewGeometry, ZoomLimitsAndFits) {
  struct Case {
    ViewGeometry::Fit mode;
    double percent;
    int scale;
  } cases[] = {
      {ViewGeometry::Fit::Percent, 4, 5},       {ViewGeometry::Fit::Percent, 800, 700},
      {ViewGeometry::Fit::Percent, 123.4, 123}, {ViewGeometry::Fit::Page, 0, 13},  // min(100/800, 200/1000)
      {ViewGeometry::Fit::Width, 0, 20},        {ViewGeometry::Fit::Height, 0, 13},
  };
  for (const auto& c : cases) {
    ViewGeometry g = Geometry(1000, 800, 200, 100);
    EXPECT_EQ(g.FitMap(c.mode, c.percent), c.scale);
  }
  ViewGeometry empty = Geometry(0, 0, 200, 100);
  EXPECT_EQ(empty.FitMap(ViewGeometry::Fit::Page), 100);  // nothing to fit: factor 1
}

TEST(ViewGeometry, ZoomKeepsTheCentrePixelAndPointsRoundTrip) {
  ViewGeometry g = Geometry(6000, 7400, 1200, 800);
  g.CenterMapAt(3000, 4000);
  const auto before = g.PictureCenter();
  g.FitMap(ViewGeometry::Fit::Percent, 250);
  const auto after = g.PictureCenter();
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y, before.y, 1);
  const auto v = g.ImageToView(3210.5, 4321.25);
  const auto back = g.ViewToImage(v.x, v.y);
  EXPECT_NEAR(back.x, 3210.5, 1e-9);
  EXPECT_NEAR(back.y, 4321.25, 1e-9);
}

// An indexed test image: one-pixel vertical stripes alternating palette 1 and 2 on
// the left half, solid palette 3 on the right half, a single black pixel at (10, 10).
QImage Stripes(int w = 2000, int h = 1500) {
  QImage im(w, h, QImage::Format_Indexed8);
  im.setColorTable({qRgb(255, 255, 255), qRgb(200, 0, 0), qRgb(0, 0, 200), qRgb(0, 160, 0), qRgb(0, 0, 0)});
  for (int y = 0; y < h; ++y) {
    uchar* row = im.scanLine(y);
    for (int x = 0; x < w; ++x) row[x] = x < w / 2 ? (x % 2 ? 2 : 1) : 3;
  }
  im.setPixel(10, 10, 4);
  return im;
}

QImage Render(const MapImage& m, const ViewGeometry& g, bool smooth = false) {
  QImage out(g.ViewWidth(), g.ViewHeight(), QImage::Format_RGB32);
  QPainter p(&out);
  m.Paint(p, g, out.rect(), smooth, QColor(128, 128, 128));
  return out;
}

TEST(MapImage, DrawsEveryZoomFromTheRightSource) {
  MapImage m;
  m.SetImage(Stripes());
  // 100 %: exact pixels, through tiles.
  ViewGeometry g = Geometry(2000, 1500, 400, 300);
  QImage v = Render(m, g);
  EXPECT_EQ(v.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_EQ(v.pixel(2, 1), qRgb(200, 0, 0));
  EXPECT_EQ(v.pixel(5, 1), qRgb(0, 0, 200));
  // 300 %: pixel (10, 10) covers view pixels 30..32.
  g = Geometry(2000, 1500, 400, 300, 300);
  v = Render(m, g);
  EXPECT_EQ(v.pixel(31, 31), qRgb(0, 0, 0));
  EXPECT_EQ(v.pixel(34, 31), qRgb(0, 0, 200));  // image pixel 11, an odd stripe
  // 25 %: a reduced copy that averages the stripes into purple, keeps the green.
  g = Geometry(2000, 1500, 600, 400, 25);
  v = Render(m, g);
  const QRgb purple = v.pixel(50, 50);
  EXPECT_NEAR(qRed(purple), 100, 2);
  EXPECT_NEAR(qBlue(purple), 100, 2);
  EXPECT_EQ(v.pixel(400, 50), qRgb(0, 160, 0));
  // Outside the image: background.
  EXPECT_EQ(v.pixel(599, 399), qRgb(128, 128, 128));
  EXPECT_EQ(MapImage::LevelForScale(100), 0);
  EXPECT_EQ(MapImage::LevelForScale(51), 0);
  EXPECT_EQ(MapImage::LevelForScale(50), 1);
  EXPECT_EQ(MapImage::LevelForScale(25), 2);
  EXPECT_EQ(MapImage::LevelForScale(5), 4);
}

TEST(MapImage, TileCacheStaysBounded) {
  MapImage m;
  m.SetImage(Stripes(2000, 1500));
  ViewGeometry g = Geometry(2000, 1500, 300, 300);
  for (int i = 0; i < 60; ++i) {
    g.SetScroll((i * 97) % 1700, (i * 53) % 1200);
    Render(m, g);
  }
  // 8 x 6 tiles of 256 x 256 RGB at most, never the whole image converted twice.
  EXPECT_LE(m.CacheBytes(), 8u * 6 * 256 * 256 * 4);
}

// The reduced copies are exact rounded means of the four pixels each covers, from the
// palette at the first step and from RGB after it (odd sizes drop the last column/row).
TEST(MapImage, ReducedCopiesAreRoundedMeans) {
  QImage im(302, 206, QImage::Format_Indexed8);
  QVector<QRgb> colours;
  for (int i = 0; i < 256; ++i) colours.push_back(qRgb((i * 37) % 256, (i * 101) % 256, 255 - i));
  im.setColorTable(colours);
  uint32_t state = 7;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      im.scanLine(y)[x] = static_cast<uchar>((state = state * 1103515245u + 12345u) >> 24);
  auto half = [](const QImage& src) {
    QImage out(src.width() / 2, src.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        const QRgb a = src.pixel(2 * x, 2 * y), b = src.pixel(2 * x + 1, 2 * y), c = src.pixel(2 * x, 2 * y + 1),
                   d = src.pixel(2 * x + 1, 2 * y + 1);
        out.setPixel(x, y,
                     qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                          (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                          (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4));
      }
    return out;
  };
  MapImage m;
  m.SetImage(im);
  const QImage level1 = half(im), level2 = half(level1);
  for (const auto& [scale, want] : {std::pair{50, level1}, std::pair{25, level2}}) {
    const QImage got = Render(m, Geometry(im.width(), im.height(), want.width(), want.height(), scale));
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) wrong += got.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(wrong, 0) << scale << " %";
  }
}

// Above 50 % the view is made of tiles scaled one by one; where tiles meet, the picture
// must be what scaling the whole image at once gives (no seam lines).
TEST(MapImage, TilesMeetWithoutSeams) {
  QImage im(900, 700, QImage::Format_Indexed8);
  QVector<QRgb> colours;
  for (int i = 0; i < 256; ++i) colours.push_back(qRgb(i, (i * 7) % 256, 255 - i));
  im.setColorTable(colours);
  uint32_t state = 11;  // noise: any difference in filtering shows
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      im.scanLine(y)[x] = static_cast<uchar>((state = state * 1103515245u + 12345u) >> 24);
  const QImage rgb = im.convertToFormat(QImage::Format_RGB32);
  MapImage m;
  m.SetImage(im);
  for (int scale : {67, 150, 300}) {
    const ViewGeometry g = Geometry(im.width(), im.height(), 500, 400, scale);
    const QImage got = Render(m, g, true);
    QImage want(500, 400, QImage::Format_RGB32);
    {
      QPainter p(&want);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.scale(scale / 100.0, scale / 100.0);
      p.drawImage(QPointF(0, 0), rgb);
    }
    int worst = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 500; ++x) {
        const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
        worst = std::max(
            {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LE(worst, 2) << scale << " %";
  }
}

// After each paint the tiles bordering the view are made on a pool thread; the next paint
// takes them in. What it shows must be what a fresh image shows there, also when the zoom
// or the picture changes while tiles are being made.
TEST(MapImage, TilesMadeAheadShowWhatTilesMadeOnDemandShow) {
  const QImage picture = Stripes(2000, 1500);
  MapImage m;
  m.SetImage(picture);
  const auto fresh = [&](const ViewGeometry& g) {
    MapImage other;
    other.SetImage(picture);
    return Render(other, g, true);
  };
  ViewGeometry g = Geometry(2000, 1500, 600, 400, 150);
  Render(m, g, true);
  const size_t viewTiles = 3u * 2 * 256 * 256 * 4;
  EXPECT_EQ(m.CacheBytes(), viewTiles);
  m.WaitForTilesAhead();
  Render(m, g, true);
  EXPECT_GT(m.CacheBytes(), viewTiles) << "the border was made ahead and taken in";
  for (const QPoint step : {QPoint(300, 0), QPoint(300, 170), QPoint(0, 260), QPoint(-500, -90)}) {
    m.WaitForTilesAhead();
    g.SetScroll(g.ScrollX() + step.x(), g.ScrollY() + step.y());
    EXPECT_EQ(Render(m, g, true), fresh(g)) << step.x() << "," << step.y();
  }
  // A zoom step, then another picture, each while tiles are being made.
  g.SetScale(300);
  EXPECT_EQ(Render(m, g, true), fresh(g));
  QImage other = picture;
  other.setColorTable({qRgb(9, 9, 9), qRgb(90, 0, 0), qRgb(0, 90, 0), qRgb(0, 0, 90), qRgb(1, 1, 1)});
  m.SetImage(other);
  MapImage expected;
  expected.SetImage(other);
  g.SetScroll(g.ScrollX() + 256, g.ScrollY());
  EXPECT_EQ(Render(m, g, true), Render(expected, g, true));
}

// Where the painter allows it the view's rows are written straight into its image; the
// result must be what the painter itself draws (a 24-bit image makes it draw), with the
// painter's offset and clip, over the background and tile edges, in one band or many.
TEST(MapImage, WritesRowsExactlyAsThePainterDraws) {
  MapImage m;
  m.SetImage(Stripes(2000, 1500));
  struct Case {
    const char* name;
    int scale;
    QSize view;
    QPoint scroll, shift;
    QRegion clip;
    QImage::Format format;
  };
  const Case cases[] = {
      {"whole view, many bands", 100, {1200, 900}, {333, 201}, {}, {}, QImage::Format_RGB32},
      {"zoomed in, edge of the map", 150, {1000, 700}, {99999, 99999}, {}, {}, QImage::Format_RGB32},
      {"reduced copy with background", 25, {900, 700}, {}, {}, {}, QImage::Format_ARGB32_Premultiplied},
      {"small view, caller alone", 300, {120, 90}, {500, 400}, {}, {}, QImage::Format_RGB32},
      {"shifted and clipped",
       100,
       {700, 500},
       {1000, 700},
       {37, 19},
       QRegion(5, 5, 300, 200) + QRegion(400, 250, 200, 300),
       QImage::Format_ARGB32},
  };
  for (const Case& c : cases) {
    ViewGeometry g = Geometry(2000, 1500, c.view.width(), c.view.height(), c.scale);
    g.SetScroll(c.scroll.x(), c.scroll.y());
    const QSize canvas = c.view + QSize(c.shift.x() * 2, c.shift.y() * 2);
    auto draw = [&](QImage::Format format) {
      QImage out(canvas, format);
      out.fill(qRgb(7, 77, 177));  // what is outside the clip must stay
      QPainter p(&out);
      p.translate(c.shift);
      if (!c.clip.isEmpty()) p.setClipRegion(c.clip);
      m.Paint(p, g, QRect(QPoint(), c.view), true, QColor(128, 128, 128));
      p.end();
      return out.convertToFormat(QImage::Format_RGB32);
    };
    const QImage direct = draw(c.format), drawn = draw(QImage::Format_RGB888);
    int differ = 0;
    QPoint firstDiffering;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if (direct.pixel(x, y) != drawn.pixel(x, y) && differ++ == 0) firstDiffering = QPoint(x, y);
    EXPECT_EQ(differ, 0) << c.name << ", first at " << firstDiffering.x() << "," << firstDiffering.y();
    EXPECT_NE(direct.pixel(c.shift + QPoint(6, 6)), qRgb(7, 77, 177)) << c.name;
  }
}

// A map view inside a window (its viewport away from the window's corner) asked to repaint
// two parts of itself paints those and nothing between or around them.
TEST(MapView, RepaintsOnlyWhatItIsAskedTo) {
  QWidget window;
  window.resize(700, 500);
  auto* view = new viewer::MapView(&window);
  view->setGeometry(40, 30, 620, 440);
  view->SetImage(Stripes(2000, 1500));
  const QRgb marker = qRgb(1, 2, 3);
  view->overlay = [marker](QPainter& p, const QRect& exposed) { p.fillRect(exposed, marker); };
  window.show();
  QCoreApplication::processEvents();
  view->viewport()->repaint();  // all marker now
  view->overlay = nullptr;
  const QRect a(100, 80, 50, 40), b(200, 150, 30, 30);
  view->viewport()->repaint(QRegion(a) + QRegion(b));
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
  ASSERT_FALSE(shot.isNull());
  const QPoint at = view->viewport()->mapTo(&window, QPoint());
  int mapInside = 0, mapOutside = 0;
  for (int y = 60; y < 200; ++y)
    for (int x = 80; x < 250; ++x) {
      const bool map = shot.pixel(at + QPoint(x, y)) != marker;
      (a.contains(x, y) || b.contains(x, y) ? mapInside : mapOutside) += map;
    }
  EXPECT_EQ(mapInside, 50 * 40 + 30 * 30);
  EXPECT_EQ(mapOutside, 0);
}

// Scrolling repaints the view only when the view moved: a map that fits the view, or a
// drag against the map's edge, draws nothing.
TEST(MapView, RepaintsWhenTheViewMovesOnly) {
  viewer::MapView view;
  view.resize(640, 480);
  view.SetImage(Stripes(2000, 1500));
  view.show();
  int paints = 0, scrolls = 0;
  QObject::connect(&view, &viewer::MapView::painted, [&] { ++paints; });
  QObject::connect(&view, &viewer::MapView::scrolled, [&] { ++scrolls; });
  const auto settle = [&] {
    paints = scrolls = 0;
    QCoreApplication::processEvents();
    paints = 0;
  };
  struct Case {
    int scale;
    QPoint at, by;
    bool moves;
  };
  const Case cases[] = {
      {100, {500, 400}, {40, 23}, true},
      {100, {0, 0}, {-40, -23}, false},  // against the top left corner
      {10, {0, 0}, {40, 23}, false},     // the whole map in the view
  };
  for (const Case& c : cases) {
    view.SetScale(c.scale);
    view.SetScroll(c.at.x(), c.at.y());
    settle();
    view.ScrollBy(c.by.x(), c.by.y());
    QCoreApplication::processEvents();
    EXPECT_EQ(paints > 0, c.moves) << c.scale << " %";
    EXPECT_EQ(scrolls > 0, c.moves) << c.scale << " %";
  }
}

// A palette bitmap as the cache stores it, optionally top-down (negative height, first
// row first), with pseudo-random pixels over `colours` palette entries.
maplib::PaletteImage TestBitmap(int w, int h, int colours) {
  maplib::PaletteImage pi;
  pi.width = w;
  pi.height = h;
  for (int i = 0; i < colours; ++i)
    pi.palette.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  pi.pixels.resize(static_cast<size_t>(w) * h);
  uint32_t state = static_cast<uint32_t>(w * 31 + h);
  for (auto& p : pi.pixels) p = static_cast<uint8_t>(((state = state * 1103515245u + 12345u) >> 16) % colours);
  return pi;
}

void MakeTopDown(const std::filesystem::path& file, const maplib::PaletteImage& pi) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t stride = (static_cast<size_t>(pi.width) + 3) & ~size_t{3};
  std::string rows;
  for (int r = pi.height - 1; r >= 0; --r) rows += bytes.substr(maplib::kBmp8HeaderSize + r * stride, stride);
  bytes.replace(maplib::kBmp8HeaderSize, rows.size(), rows);
  const int32_t negative = -pi.height;
  std::memcpy(&bytes[22], &negative, 4);  // little-endian machine, as the format
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(MapImage, ReadsTheCachesBitmapsPixelForPixel) {
  struct Case {
    int w, h, colours;
    bool topDown;
  } cases[] = {
      {1, 1, 2, false},        {3, 5, 256, false},   // rows padded to four bytes
      {641, 480, 5, false},    {641, 480, 5, true},  // both row orders
      {2100, 2100, 17, false},                       // large enough for the huge-page block
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.topDown ? " top-down" : "");
    const maplib::PaletteImage pi = TestBitmap(c.w, c.h, c.colours);
    const auto file = dir / (label + ".bmp");
    std::string error;
    ASSERT_TRUE(maplib::WriteBmp8(file, pi, error)) << error;
    if (c.topDown) MakeTopDown(file, pi);
    MapImage m;
    QString qerror;
    ASSERT_TRUE(m.Load(QString::fromStdString(file.string()), &qerror)) << label << qerror.toStdString();
    const QImage& im = m.Base();
    ASSERT_EQ(im.format(), QImage::Format_Indexed8) << label;
    ASSERT_EQ(im.size(), QSize(c.w, c.h)) << label;
    ASSERT_EQ(im.colorCount(), c.colours) << label;
    for (int i = 0; i < c.colours; ++i) {
      const maplib::Rgb& p = pi.palette[static_cast<size_t>(i)];
      EXPECT_EQ(im.color(i), qRgb(p.r, p.g, p.b)) << label << " colour " << i;
    }
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) wrong += im.constScanLine(y)[x] != pi.at(x, y);
    EXPECT_EQ(wrong, 0) << label;
  }
}

TEST(MapImage, OtherPicturesGoThroughQtAndDamageIsRefused) {
  testsupport::TempDir dir;
  QImage rgb(40, 30, QImage::Format_RGB32);
  rgb.fill(qRgb(10, 200, 30));
  rgb.setPixel(39, 29, qRgb(250, 0, 0));
  ASSERT_TRUE(rgb.save(QString::fromStdString((dir / "map.png").string())));
  ASSERT_TRUE(rgb.save(QString::fromStdString((dir / "map24.bmp").string())));
  for (const char* name : {"map.png", "map24.bmp"}) {
    MapImage m;
    ASSERT_TRUE(m.Load(QString::fromStdString((dir / name).string()))) << name;
    EXPECT_EQ(m.Base().pixel(39, 29), qRgb(250, 0, 0)) << name;
  }
  // A bitmap cut inside its rows is not read past its end (the sanitizer builds check).
  std::string error;
  ASSERT_TRUE(maplib::WriteBmp8(dir / "cut.bmp", TestBitmap(300, 200, 9), error)) << error;
  std::filesystem::resize_file(dir / "cut.bmp", maplib::kBmp8HeaderSize + 300 * 100);
  MapImage cut;
  if (cut.Load(QString::fromStdString((dir / "cut.bmp").string()))) {
    EXPECT_EQ(cut.Width(), 300);
  }
  MapImage none;
  QString qerror;
  EXPECT_FALSE(none.Load(QString::fromStdString((dir / "none.bmp").string()), &qerror));
  EXPECT_FALSE(qerror.isEmpty());
  EXPECT_TRUE(none.IsNull());
}

TEST(MapView, ShowsABitmapFromTheCache) {
  testsupport::TempDir dir;
  maplib::PaletteImage pi;
  pi.width = 640;
  pi.height = 480;
  pi.palette = {{255, 255, 255}, {150, 100, 50}};
  pi.pixels.assign(640 * 480, 0);
  for (int x = 0; x < 640; ++x) pi.at(x, 240) = 1;  // a brown line across the middle
  std::string error;
  ASSERT_TRUE(maplib::WriteBmp8(dir / "K1.bmp", pi, error));

  viewer::MapView view;
  view.resize(322, 242);
  view.show();
  QString qerror;
  ASSERT_TRUE(view.SetFileName(QString::fromStdString((dir / "K1.bmp").string()), &qerror)) << qerror.toStdString();
  view.CenterMapAt(320, 240);
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view.horizontalScrollBar()->value(), view.ScrollX());
  const QPointF line = view.ImageToView(320, 240);
  const QImage shot = view.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixel(static_cast<int>(line.x()), static_cast<int>(line.y())), qRgb(150, 100, 50));
  EXPECT_EQ(shot.pixel(static_cast<int>(line.x()), static_cast<int>(line.y()) - 5), qRgb(255, 255, 255));
  EXPECT_FALSE(view.SetFileName(QString::fromStdString((dir / "none.bmp").string())));
  EXPECT_FALSE(view.HasImage());
  EXPECT_TRUE(view.SetFileName(""));
}

}  // namespace
