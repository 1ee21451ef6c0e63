// The reduction of RGB pictures to a map file's palette.
#include "mapimport/palettereduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <tuple>

namespace {

using maplib::Rgb;

// Lays the picture out row by row with three bytes per pixel in r, g, b order, so pixel (x, y)
// starts at 3 * (y * w + x); in a 90-pixel-wide picture, pixel (2, 1) starts at byte 276.
std::vector<uint8_t> Picture(int w, int h, const std::function<Rgb(int, int)>& colour) {
  std::vector<uint8_t> rgb(static_cast<size_t>(3 * w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour(x, y);
      const size_t i = static_cast<size_t>(3 * (y * w + x));
      rgb[i] = c.r, rgb[i + 1] = c.g, rgb[i + 2] = c.b;
    }
  return rgb;
}

// Turns a pixel's palette index back into its colour, so the checks compare colours and do not
// depend on the order of the palette entries.
Rgb At(const maplib::PaletteImage& image, int x, int y) { return image.palette[image.at(x, y)]; }

TEST(PaletteReduce, FewColoursAreKeptExactlyWithoutDithering) {
  // 200 distinct colours (a scanned map expanded from its own palette): every pixel keeps
  // its colour, even with dithering asked for.
  auto colour = [](int x, int y) {
    // x / 3 runs 0..29 and 30 * (y / 3) runs 0..570, so k takes every value 0..599 and, taken mod
    // 200, every value 0..199; red equals k, so the 200 colours are distinct.
    const int k = (x / 3 + 30 * (y / 3)) % 200;
    return Rgb{static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k * 7 % 256)};
  };
  const auto rgb = Picture(90, 60, colour);
  const maplib::PaletteImage image = mapimport::ReduceToPalette(rgb.data(), 90, 60, nullptr);
  // Exactly 200 entries means no colour was merged and none was added.
  EXPECT_EQ(image.palette.size(), 200u);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) ASSERT_EQ(At(image, x, y), colour(x, y)) << x << "," << y;
}

TEST(PaletteReduce, PixelsWithoutDataBecomeWhiteInBothPaths) {
  // Four colours stay under the 256-entry limit, while up to 100000 colours force the reduction,
  // so both paths must whiten the pixels that have no data.
  for (const int colours : {4, 100000}) {
    // Reseeding on each pass makes each picture the same on every run.
    std::mt19937 random(7);
    auto colour = [&](int, int) {
      const uint32_t v = random() % static_cast<uint32_t>(colours);
      return Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16 | 0x20)};
    };
    const auto rgb = Picture(64, 64, colour);
    // One byte per pixel, where nonzero marks a pixel that has data.
    std::vector<uint8_t> valid(64 * 64, 1);
    for (int x = 0; x < 64; ++x) valid[static_cast<size_t>(x)] = 0;  // the top row has no data
    const maplib::PaletteImage image = mapimport::ReduceToPalette(rgb.data(), 64, 64, valid.data());
    ASSERT_LE(image.palette.size(), 256u);
    // The braced colour sits in parentheses because its commas would otherwise split the macro's
    // arguments.
    for (int x = 0; x < 64; ++x) EXPECT_EQ(At(image, x, 0), (Rgb{255, 255, 255})) << colours << " colours, x " << x;
  }
}

TEST(PaletteReduce, ManyColoursKeepTheAverageColourOfEveryRegion) {
  // A smooth two-axis gradient with noise: more than 256 colours, so the median cut and
  // the dithering decide. Every 8x8 region keeps its mean colour closely, and without
  // dithering each pixel is near its own colour.
  std::mt19937 random(3);
  const int w = 256, h = 128;
  // Inside the colour cube, away from its faces, where a box's mean colour cannot reach.
  auto base = [](int x, int y) {
    // Red spans 40..193, green 40..167 and blue 60..187; the red noise of at most 4 keeps red
    // within 36..197, so the clamp never changes a value.
    return Rgb{static_cast<uint8_t>(40 + x * 3 / 5), static_cast<uint8_t>(40 + y),
               static_cast<uint8_t>(60 + (x + y) / 3)};
  };
  auto noisy = [&](int x, int y) {
    Rgb c = base(x, y);
    const int n = static_cast<int>(random() % 9) - 4;
    c.r = static_cast<uint8_t>(std::clamp(c.r + n, 0, 255));
    return c;
  };
  const auto rgb = Picture(w, h, noisy);
  for (const bool dither : {true, false}) {
    mapimport::ReduceOptions options;
    options.dither = dither;
    const maplib::PaletteImage image = mapimport::ReduceToPalette(rgb.data(), w, h, nullptr, options);
    ASSERT_LE(image.palette.size(), 256u);
    // More than 128 entries shows that the reduction fills much of the 256 limit instead of
    // collapsing to a few colours.
    ASSERT_GT(image.palette.size(), 128u);
    double worstRegion = 0, worstPixel = 0;
    for (int by = 0; by < h; by += 8)
      for (int bx = 0; bx < w; bx += 8) {
        // Each region sums 64 pixels, so dividing the difference by 64 gives the error of its mean
        // colour per channel.
        double sum[3] = {0, 0, 0}, want[3] = {0, 0, 0};
        for (int y = by; y < by + 8; ++y)
          for (int x = bx; x < bx + 8; ++x) {
            const Rgb got = At(image, x, y);
            const size_t i = static_cast<size_t>(3 * (y * w + x));
            sum[0] += got.r, sum[1] += got.g, sum[2] += got.b;
            want[0] += rgb[i], want[1] += rgb[i + 1], want[2] += rgb[i + 2];
            for (int c = 0; c < 3; ++c)
              worstPixel = std::max(worstPixel, std::fabs(double((&got.r)[c]) - rgb[i + static_cast<size_t>(c)]));
          }
        for (int c = 0; c < 3; ++c) worstRegion = std::max(worstRegion, std::fabs(sum[c] - want[c]) / 64);
      }
    // The dithered bound is tighter, since dithering carries each pixel's error on to its
    // neighbours; plain nearest-colour mapping can shift a whole region the same way.
    EXPECT_LT(worstRegion, dither ? 5.0 : 12.0) << (dither ? "dithered" : "nearest");
    if (!dither) {
      // Only checked without dithering, where each pixel takes the entry nearest its own colour.
      EXPECT_LT(worstPixel, 24.0);
    }
  }
}

TEST(PaletteReduce, MedianCutGivesOneEntryPerColourUpToTheLimitAndNeverMore) {
  // 1 << 15 gives 32768 cells, five bits per channel; 0x7FFF is the top cell in every channel,
  // whose centre is 31 * 8 + 4 = 252.
  std::vector<uint32_t> histogram(1u << 15, 0);
  const uint32_t keys[] = {0, 0x7FFF, 0x1234, 0x4321, 0x0421};
  for (uint32_t k : keys) histogram[k] = 10;
  EXPECT_EQ(mapimport::MedianCutPalette(histogram, 256).size(), 5u);
  // Five occupied cells with a limit of three give exactly three entries.
  EXPECT_EQ(mapimport::MedianCutPalette(histogram, 3).size(), 3u);
  const auto palette = mapimport::MedianCutPalette(histogram, 256);
  // Each entry is its cell's centre: black's cell gives (4, 4, 4), white's (252, 252, 252).
  std::set<std::tuple<int, int, int>> entries;
  for (const Rgb& c : palette) entries.insert({c.r, c.g, c.b});
  EXPECT_TRUE(entries.count({4, 4, 4}));
  EXPECT_TRUE(entries.count({252, 252, 252}));
  // A histogram with no counts still yields a single entry.
  EXPECT_EQ(mapimport::MedianCutPalette(std::vector<uint32_t>(1u << 15, 0), 256).size(), 1u);
}

TEST(PaletteReduce, NearestEntryPrefersTheLowerIndexOnTies) {
  const std::vector<Rgb> palette = {{0, 0, 0}, {10, 10, 10}, {20, 20, 20}, {10, 10, 10}};
  // (11, 9, 10) lies at squared distance 2 from both entry 1 and entry 3; the lower index wins.
  EXPECT_EQ(mapimport::NearestEntry(palette, 11, 9, 10), 1);
  // (15, 15, 15) is 5 away in each channel from entries 1, 2 and 3, so index 1 wins.
  EXPECT_EQ(mapimport::NearestEntry(palette, 15, 15, 15), 1);
  // White is nearest to (20, 20, 20), the brightest entry.
  EXPECT_EQ(mapimport::NearestEntry(palette, 255, 255, 255), 2);
}

}  // namespace
