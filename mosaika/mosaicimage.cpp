/*
 * Allocates, frees and colours the band of a MosaicImage: the pixel buffer with rows padded to
 * four bytes, and the 256-entry palette with the background at index 255.
 */
#include "mosaika/mosaicimage.h"

#include <new>

namespace mosaika {

std::vector<maplib::Rgb> InitialPalette() {
  return {{0, 0, 0},       {255, 255, 255}, {0, 50, 210},   {0, 151, 164},   {203, 0, 23},
          {131, 66, 37},   {201, 234, 157}, {137, 51, 128}, {167, 226, 226}, {255, 184, 184},
          {218, 179, 214}, {209, 209, 209}, {207, 164, 142}};
}

bool MosaicImage::AllocateBand(int64_t first, int64_t count) {
  // The old band is freed first, so after any failure below the image holds no band.
  ReleaseBand();
  if (width <= 0 || count <= 0) return false;
  // Rows are padded to a multiple of four: a width of 1001 gives 1004 bytes per row.
  const size_t rowBytes = (static_cast<size_t>(width) + 3) / 4 * 4;
  try {
    pixels.assign(rowBytes * static_cast<size_t>(count), kBackground);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  stride = rowBytes;
  firstRow = first;
  rows = count;
  return true;
}

void MosaicImage::ReleaseBand() {
  // Swapping with an empty vector gives the memory back, which clear() would keep.
  std::vector<uint8_t>().swap(pixels);
  rows = 0;
}

std::vector<maplib::Rgb> MosaicImage::FullPalette() const {
  std::vector<maplib::Rgb> full(256, maplib::Rgb{0, 0, 0});
  for (size_t i = 0; i < palette.size() && i < kMaxPaletteEntries; ++i) full[i] = palette[i];
  full[kBackground] = kBackgroundColour;
  return full;
}

}  // namespace mosaika
