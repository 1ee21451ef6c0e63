#pragma once
// The demo maker's drawing surface: the demo maps' palette (indices and colours) and a
// canvas of palette indices with the few primitives the map renderer draws with.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "maplib/bmp8.h"
#include "tools/mkdemo/font.h"

namespace mkdemo {

using maplib::PaletteImage;
using maplib::Rgb;

// Palette. The collar paper and the ink are near-white and near-black, as on a scan,
// so that the viewer's palette repair has work to do.
enum : uint8_t {
  kCollar = 0,
  kInk = 1,
  kClear = 2,  // 6 shades, darkest first
  kWood = 8,   // 6 shades
  kContour = 14,
  kIndex = 15,
  kWater = 16,
  kLake = 17,
  kRoad = 18,
  kTown = 19,
  kBrownText = 20,
  kRoadWhite = 21,
  kPaletteSize = 22,
};
constexpr int kShades = 6;

inline std::vector<Rgb> MakePalette() {
  std::vector<Rgb> p(kPaletteSize);
  auto rgb = [](int r, int g, int b) {
    return Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  };
  p[kCollar] = rgb(252, 251, 246);
  p[kInk] = rgb(14, 12, 16);
  const Rgb clear = rgb(250, 249, 243), wood = rgb(200, 230, 184);
  for (int k = 0; k < kShades; ++k) {
    const double f = 0.74 + 0.052 * k;  // level 5 is the colour itself
    p[kClear + k] =
        rgb(static_cast<int>(clear.r * f), static_cast<int>(clear.g * f), static_cast<int>(clear.b * f + (1 - f) * 40));
    p[kWood + k] =
        rgb(static_cast<int>(wood.r * f), static_cast<int>(wood.g * f), static_cast<int>(wood.b * f + (1 - f) * 40));
  }
  p[kContour] = rgb(178, 116, 62);
  p[kIndex] = rgb(146, 86, 38);
  p[kWater] = rgb(36, 118, 206);
  p[kLake] = rgb(168, 214, 240);
  p[kRoad] = rgb(214, 50, 38);
  p[kTown] = rgb(244, 214, 210);
  p[kBrownText] = rgb(130, 74, 30);
  p[kRoadWhite] = rgb(246, 246, 242);  // further from white than the collar paper
  return p;
}

struct Rect {
  int x0, y0, x1, y1;  // inclusive-exclusive
  bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class Canvas {
 public:
  Canvas(PaletteImage& img) : img_(img), W(img.width), H(img.height), bg(img.pixels.size(), kCollar) {}

  bool InMap(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H && bg[Idx(x, y)] != kCollar; }
  void Put(int x, int y, uint8_t c, bool collarToo) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    if (!collarToo && bg[Idx(x, y)] == kCollar) return;
    img_.pixels[Idx(x, y)] = c;
  }
  uint8_t Get(int x, int y) const { return img_.pixels[Idx(x, y)]; }

  // A thick segment: every pixel centre within width/2 of it.
  void Segment(double x0, double y0, double x1, double y1, double width, uint8_t c, bool collarToo = false) {
    const double h = width / 2;
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - h)),
              bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + h));
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - h)),
              by1 = static_cast<int>(std::ceil(std::max(y0, y1) + h));
    if (bx1 < 0 || by1 < 0 || bx0 >= W || by0 >= H) return;
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = std::max(by0, 0); y <= std::min(by1, H - 1); ++y)
      for (int x = std::max(bx0, 0); x <= std::min(bx1, W - 1); ++x) {
        const double px = x + 0.5 - x0, py = y + 0.5 - y0;
        const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        const double ex = px - t * dx, ey = py - t * dy;
        if (ex * ex + ey * ey <= h * h) Put(x, y, c, collarToo);
      }
  }
  void Polyline(const std::vector<std::pair<double, double>>& pts, double width, uint8_t c, bool collarToo = false) {
    for (size_t i = 1; i < pts.size(); ++i)
      Segment(pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second, width, c, collarToo);
  }
  void Disc(double cx, double cy, double r, uint8_t c, bool onBackgroundOnly) {
    for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
        if (!InMap(x, y) || (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) > r * r) continue;
        if (onBackgroundOnly) {
          if (Get(x, y) != bg[Idx(x, y)] || bg[Idx(x, y)] == kLake) continue;
          bg[Idx(x, y)] = c;
        }
        Put(x, y, c, false);
      }
  }
  // Text with its top-left corner at (x, y). A halo puts back the plain ground around
  // the letters, which cuts contours and lines under them, as on a printed map.
  void Text(int x, int y, std::string_view text, int scale, uint8_t c, bool halo) {
    for (int pass = halo ? 0 : 1; pass < 2; ++pass) {
      int gx = x;
      for (unsigned char ch : text) {
        const uint8_t* rows = GlyphRows(ch);
        if (!rows) rows = GlyphRows('?');
        for (int r = 0; rows && r < kGlyphH; ++r)
          for (int col = 0; col < kGlyphW; ++col) {
            if (!(rows[r] & (0x10 >> col))) continue;
            const int px = gx + col * scale, py = y + r * scale;
            if (pass == 0) {
              const int hs = std::max(1, scale / 2 + 1);
              for (int yy = py - hs; yy < py + scale + hs; ++yy)
                for (int xx = px - hs; xx < px + scale + hs; ++xx)
                  if (xx >= 0 && yy >= 0 && xx < W && yy < H) img_.pixels[Idx(xx, yy)] = bg[Idx(xx, yy)];
            } else {
              for (int yy = py; yy < py + scale; ++yy)
                for (int xx = px; xx < px + scale; ++xx) Put(xx, yy, c, true);
            }
          }
        gx += kGlyphAdvance * scale;
      }
    }
  }

  size_t Idx(int x, int y) const { return static_cast<size_t>(y) * W + x; }

  PaletteImage& img_;
  const int W, H;
  std::vector<uint8_t> bg;  // the ground under the lines: shades, woodland, lakes, collar
  std::vector<Rect> taken;  // labels placed so far
};

}  // namespace mkdemo
