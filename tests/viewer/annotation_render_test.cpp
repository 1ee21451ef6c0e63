// Annotations drawn into a picture, checked by the colours at the pixels where a symbol,
// a line and a label must (and must not) be.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "tests/annotations/testmap.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "annotations/annotationreader.h"
#include "geodesy/utm.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "tests/support/tempdir.h"
#include "viewer/render/annotationpainter.h"
#include "viewer/render/coveragemask.h"

namespace {

using namespace annotations;

using annotest::TestMap;

// The position at image pixel (x, y).
std::string At(double x, double y) {
  geodesy::LatLon ll;
  geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 420000 + 10 * x, 4515000 - 10 * y), geodesy::kNAD27, ll);
  char buf[96];
  std::snprintf(buf, sizeof buf, "N %.7f W %.7f", static_cast<double>(ll.Y), static_cast<double>(-ll.X));
  return buf;
}

struct Scene {
  testsupport::TempDir dir;
  AnnotationSet set;
  maplib::RecordingUserInterface ui;
  geodesy::ParserState parser;
  AnnotationEnvironment env;
  maplib::MapInfoRecord map = TestMap();
  viewer::AnnotationPainter painter;
  RenderParams params;

  Scene() {
    env.UI = &ui;
    env.Parser = &parser;
    parser.Extent = geodesy::MapExtent{-180, -64, 17, 72};
    params.width = 400;
    params.height = 300;
    params.mppX = 10;
    params.mppY = -10;
  }
  void Load(const std::string& text) {
    const auto file = dir / "scene.hwp";
    std::ofstream(file, std::ios::binary) << text;
    AnnotationReader reader(set, env);
    reader.LoadAnnotations(file, {}, {}, false, kKindUser);
  }
  QImage Draw() {
    QImage image(params.width, params.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    viewer::AnnotationContext ctx;
    ctx.map = &map;
    ctx.mapIndex = 0;
    ctx.env = &env;
    painter.DrawAnnotations(p, set, params, ctx);
    return image;
  }
};

bool Near(QColor c, QColor want, int tolerance = 40) {
  return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
         std::abs(c.blue() - want.blue()) <= tolerance;
}

// The share of pixels in a box that have the colour.
double Share(const QImage& im, QRect box, QColor want) {
  int hits = 0, all = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x, ++all) hits += Near(im.pixelColor(x, y), want);
  return all ? static_cast<double>(hits) / all : 0;
}

TEST(AnnotationRendering, SymbolsLinesAndLabelsWhereTheyBelong) {
  Scene s;
  s.Load("<Symbol Circle X=200 M=-1 Black _Red> " + At(100, 100) + ";\r\n" +  // a 20-pixel red disc, no label
         "<Symbol None M=-1> <Line AFTER Solid 3 Lime> " + At(200, 50) + ";\r\n" + At(300, 50) + ";\r\n" +
         "<Line OFF> <Font 20 Navy _Yellow brSolid E> <Pos 0> " + At(200, 200) + "; WWWWWW\r\n");
  const QImage im = s.Draw();
  EXPECT_TRUE(Near(im.pixelColor(100, 100), QColor(255, 0, 0))) << im.pixelColor(100, 100).name().toStdString();
  EXPECT_TRUE(Near(im.pixelColor(100, 114), Qt::white));         // outside the disc
  EXPECT_TRUE(Near(im.pixelColor(250, 50), QColor(0, 255, 0)));  // the joining line
  EXPECT_TRUE(Near(im.pixelColor(250, 56), Qt::white));
  // The label stands east of its point on a yellow box with navy letters.
  const QRect label(204, 190, 60, 20);
  EXPECT_GT(Share(im, label, QColor(255, 255, 0)), 0.3);
  EXPECT_GT(Share(im, label, QColor(0, 0, 128)), 0.05);
  EXPECT_EQ(Share(im, QRect(140, 190, 50, 20), QColor(255, 255, 0)), 0);  // nothing west of it
}

TEST(AnnotationRendering, HaloOnAClearBackground) {
  Scene s;
  s.Load("<Font 20 Black _Yellow brClear> <Symbol None M=-1> " + At(100, 150) + "; HHHHH\r\n");
  const QImage im = s.Draw();
  // No box, but a yellow rim around the black letters.
  const QRect label(100, 135, 90, 30);
  const double yellow = Share(im, label, QColor(255, 255, 0)), black = Share(im, label, Qt::black);
  EXPECT_GT(yellow, 0.05);
  EXPECT_GT(black, 0.05);
  EXPECT_LT(yellow, 0.6);
}

TEST(AnnotationRendering, PrinterPagesLeaveOutReservedMarkersAndTheGridMarginStaysClear) {
  Scene s;
  int slot = kSlotSpike;
  AnnotationStyle spike = FactoryStyle();
  spike.Symbol.SymKind = kSymbolCircle;
  spike.Symbol.SymX = 200;
  spike.Symbol.SymFill = 0x0000FF;
  geodesy::LatLon ll;
  geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 421000, 4514000), geodesy::kNAD27, ll);
  s.set.AddAnnotation(slot, "", "", kKindSystem, ll, "", spike, "");
  EXPECT_TRUE(Near(s.Draw().pixelColor(100, 100), QColor(255, 0, 0)));
  s.params.mode = RenderMode::Printer;
  EXPECT_TRUE(Near(s.Draw().pixelColor(100, 100), Qt::white));

  // With the grid on, an annotation 8 pixels from the edge draws no symbol.
  Scene edge;
  edge.Load("<Symbol Circle X=100 M=-1 _Red> " + At(8, 150) + ";\r\n" + At(100, 150) + ";\r\n");
  edge.params.grid = true;
  const QImage im = edge.Draw();
  EXPECT_TRUE(Near(im.pixelColor(8, 150), Qt::white));
  EXPECT_TRUE(Near(im.pixelColor(100, 150), QColor(255, 0, 0)));
}

TEST(AnnotationRendering, PathsAndTheirDistanceInTheLabel) {
  Scene s;
  s.Load("<Symbol None M=-1> <Font 12 Black> <| 0,800> " + At(100, 100) + "; %METERS%\r\n");
  const QImage im = s.Draw();
  EXPECT_TRUE(Near(im.pixelColor(100, 50), QColor(0, 0, 255)));  // the blue path, 80 px north
  EXPECT_TRUE(Near(im.pixelColor(106, 50), Qt::white));
  const Annotation& a = s.set.Annotations[kFirstGeneralSlot];
  EXPECT_NEAR(static_cast<double>(a.Style.AccumDist), 800, 1e-9);
}

// A drawing's vertex north of its first one is drawn above the waypoint; the drawing turns
// clockwise with its rotation.
TEST(AnnotationRendering, DxfDrawingsNorthUpAndTurned) {
  const std::string dxf =
      "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\n0\n 66\n1\n  0\nVERTEX\n  8\n0\n 10\n500.0\n 20\n"
      "300.0\n  0\nVERTEX\n  8\n0\n 10\n500.0\n 20\n600.0\n  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
  for (double rotation : {0.0, 90.0}) {
    Scene s;
    std::ofstream(s.dir / "mast.dxf", std::ios::binary) << dxf;
    s.Load("<Symbol None M=-1> <X \"mast.dxf\" S=0.5 R=" + std::to_string(rotation) + " Red W=2> " + At(200, 150) +
           ";\r\n");
    const QImage im = s.Draw();
    // 300 drawing units of half a metre: 150 m, 15 pixels; north first, east when turned.
    const QPoint on = rotation == 0 ? QPoint(200, 142) : QPoint(208, 150);
    const QPoint off = rotation == 0 ? QPoint(200, 158) : QPoint(192, 150);
    EXPECT_TRUE(Near(im.pixelColor(on), QColor(255, 0, 0)))
        << rotation << " " << im.pixelColor(on).name().toStdString();
    EXPECT_TRUE(Near(im.pixelColor(off), Qt::white)) << rotation;
  }
  // A missing drawing is said once in the log, not at every pass.
  Scene missing;
  missing.Load("<X \"gone.dxf\"> " + At(200, 150) + ";\r\n");
  missing.Draw();
  missing.Draw();
  int said = 0;
  for (const auto& line : missing.ui.logged)
    said += line.find("DXF File : gone.dxf could not be found.") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// The map's overlays: the grid every kilometre on a 1:24,000 map, labelled only on paper;
// graticule ticks; the red frame lines.
TEST(AnnotationRendering, GridTicksAndFrameLines) {
  auto draw = [](annotations::RenderParams params) {
    QImage image(params.width, params.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const maplib::MapInfoRecord map = TestMap();
    viewer::AnnotationContext ctx;
    ctx.map = &map;
    ctx.mapIndex = 0;
    ctx.mapType = maplib::kMap24K;
    viewer::AnnotationPainter().DrawOverlays(p, params, ctx);
    return image;
  };
  auto darkInColumn = [](const QImage& im, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += im.pixelColor(x, y).lightness() < 100;
    return n;
  };
  annotations::RenderParams params;
  params.width = 400;
  params.height = 300;
  params.mppX = 10;
  params.mppY = -10;
  params.grid = true;
  const QImage screen = draw(params);
  EXPECT_GT(darkInColumn(screen, 100, 20, 280), 60);  // the 421 000 E line, dotted
  EXPECT_EQ(darkInColumn(screen, 150, 20, 90), 0);    // between lines
  EXPECT_EQ(darkInColumn(screen, 110, 0, 12), 0);     // no label on the screen
  params.mode = annotations::RenderMode::Printer;
  const QImage paper = draw(params);
  int labelInk = 0;
  for (int x = 80; x <= 120; ++x) labelInk += darkInColumn(paper, x, 0, 11);
  EXPECT_GT(labelInk, 20);  // "421,000" written at the top of its line

  annotations::RenderParams frame;
  frame.width = 400;
  frame.height = 300;
  frame.mppX = 10;
  frame.mppY = -10;
  frame.originX = -20;
  frame.frameLines = true;
  const QImage framed = draw(frame);
  EXPECT_TRUE(Near(framed.pixelColor(20, 150), QColor(255, 0, 0)));
  EXPECT_TRUE(Near(framed.pixelColor(21, 150), Qt::white));

  annotations::RenderParams ticks = frame;
  ticks.frameLines = false;
  ticks.collarTicks = true;
  const QImage ticked = draw(ticks);
  int blue = 0;
  for (int y = 0; y < ticked.height(); ++y)
    for (int x = 0; x < ticked.width(); ++x) blue += Near(ticked.pixelColor(x, y), QColor(0, 0, 255), 60);
  EXPECT_GT(blue, 100);  // minute lines cross the 4 x 3 km map
}

// Sizes and angles far beyond any screen draw nothing of their own and stop nothing else.
TEST(AnnotationRendering, AbsurdSizesAreLeftOut) {
  Scene s;
  s.Load("<Symbol Circle X=99999999999999 M=-1 _Red> <Font 12 Black R=99999999999999> " + At(100, 100) +
         "; huge\r\n<Symbol Circle X=200 M=-1 _Lime> " + At(300, 100) + ";\r\n");
  const QImage im = s.Draw();
  EXPECT_TRUE(Near(im.pixelColor(300, 100), QColor(0, 255, 0)));
  EXPECT_FALSE(Near(im.pixelColor(150, 150), QColor(255, 0, 0)));
}

TEST(AnnotationRendering, MissingImageSaysSo) {
  Scene s;
  s.Load("<Symbol Image \"nothere.bmp\" M=-1> <Font 12 Red> " + At(100, 100) + ";\r\n");
  const QImage im = s.Draw();
  EXPECT_GT(Share(im, QRect(100, 85, 120, 20), QColor(255, 0, 0)), 0.02);
}

// Many overlapping waypoints of every picture kind (boxed, haloed, turned and two-line
// labels; discs, squares and triangles; solid and dashed joining lines) and one path in
// the middle, which makes the painter place what waits before drawing it.
void Crowd(Scene& s, int count) {
  std::mt19937 rng(5);
  double x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    if (i % 8 == 0) {
      x = 20 + rng() % 360;
      y = 20 + rng() % 260;
    } else {
      x = std::clamp(x + static_cast<double>(rng() % 41) - 20, 2.0, 398.0);
      y = std::clamp(y + static_cast<double>(rng() % 41) - 20, 2.0, 298.0);
    }
    AnnotationStyle st = FactoryStyle();
    static constexpr uint8_t kSymbols[] = {kSymbolCircle, kSymbolSquare, kSymbolTriangle, kSymbolNone};
    st.Symbol.SymKind = kSymbols[i % 4];
    st.Symbol.SymX = 40 + 10 * (i % 5);
    st.Symbol.SymFill = 0x00FF00u * static_cast<uint32_t>(i % 3);
    st.Text.FontSize = 7 + i % 6;
    st.Text.TextBackStyle = i % 5 == 1 ? 1 : 0;
    st.Text.TextBackColor = i % 2 ? 0x00FFFF : 0xFFFFFF;
    st.Text.FontColor = 0x000080u * static_cast<uint32_t>(i % 2);
    st.Text.TextRotation = i % 7 == 3 ? 30 : 0;
    st.Text.TextDirection = static_cast<uint8_t>(i % 9);
    st.Line.LineMode = i % 8 == 0 ? kLineStart : i % 8 < 5 ? kLineOn : kLineOff;
    st.Line.LinePen = static_cast<uint8_t>(i % 3 == 0 ? 1 : 0);
    st.Line.LineWidth = 1 + i % 3;
    st.Line.LineColor = 0xFF0000;
    st.Line.LineBackColor = 0x00FF00;
    if (i == count / 2) st.Path = "0,300,90,300";
    geodesy::LatLon ll;
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 420000 + 10 * x, 4515000 - 10 * y), geodesy::kNAD27, ll);
    int slot = -1;
    const std::string desc = i % 6 == 5 ? "N" + std::to_string(i) + "|two" : "W" + std::to_string(i);
    s.set.AddAnnotation(slot, "", desc, kKindUser, ll, "", st, "");
  }
}

// Leaving out the pictures hidden under opaque labels changes no pixel: on a plain
// canvas, through a painter moved by whole pixels, and on a second pass (pictures
// reused); a scaled painter places everything.
TEST(AnnotationRendering, HiddenPicturesLeftOutChangeNoPixel) {
  for (int count : {40, 3000}) {
    Scene skipping, all;
    Crowd(skipping, count);
    Crowd(all, count);
    all.painter.SetSkipHidden(false);
    for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(skipping.Draw(), all.Draw()) << count << " pass " << pass;
    struct Move {
      double dx, dy, scale;
    };
    for (const Move m : {Move{17, 9, 1}, Move{-30, 12, 1}, Move{0.5, 0, 1}, Move{0, 0, 1.5}}) {
      auto draw = [&](Scene& s) {
        QImage image(500, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(m.dx, m.dy);
        p.scale(m.scale, m.scale);
        viewer::AnnotationContext ctx;
        ctx.map = &s.map;
        ctx.mapIndex = 0;
        ctx.env = &s.env;
        s.painter.DrawAnnotations(p, s.set, s.params, ctx);
        return image;
      };
      EXPECT_EQ(draw(skipping), draw(all)) << count << " moved " << m.dx << "," << m.dy << " x" << m.scale;
    }
  }
}

// The mask against a plain array of booleans, over random rectangles that reach past
// every edge and word boundary; a reset clears what was marked.
TEST(CoverageMask, AgreesWithAPixelArray) {
  std::mt19937 rng(3);
  viewer::CoverageMask mask;
  for (const auto& [w, h] : {std::pair{130, 40}, std::pair{64, 3}, std::pair{1, 1}}) {
    for (int round = 0; round < 3; ++round) {
      mask.Reset(w, h);
      std::vector<char> plain(static_cast<size_t>(w) * h, 0);
      auto pick = [&](int limit) { return static_cast<int>(rng() % (limit + 20)) - 10; };
      for (int k = 0; k < 400; ++k) {
        int x0 = pick(w), x1 = pick(w), y0 = pick(h), y1 = pick(h);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        bool hidden = true;
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
          for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) hidden = hidden && plain[y * w + x];
        ASSERT_EQ(mask.Hidden(x0, y0, x1, y1), hidden)
            << w << "x" << h << " [" << x0 << "," << x1 << ")x[" << y0 << "," << y1 << ")";
        if (rng() % 3 == 0) {
          mask.Cover(x0, y0, x1, y1);
          for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) plain[y * w + x] = 1;
        }
      }
    }
  }
}

}  // namespace
