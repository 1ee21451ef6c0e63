/*
 * Reduces an RGB picture to an 8-bit palette image. ReduceToPalette first collects distinct 24-bit
 * colours, and keeps them exactly, in sorted order, when there are few enough. Otherwise it builds
 * a 15-bit histogram with per-cell colour sums, and MedianCutPalette splits the 5-bit cube into
 * boxes whose means become the palette. NearestEntry then maps every cell centre to an entry.
 * Pixels are looked up in that table, either directly or after Floyd-Steinberg error diffusion.
 * Pixels without data become white and are left out of the colour choice.
 */
#include "mapimport/palettereduce.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace mapimport {

using maplib::PaletteImage;
using maplib::Rgb;

namespace {

// Keeps the top five bits of each channel, with red highest: (200, 100, 50) gives
// (25<<10)|(12<<5)|6 = 25990.
constexpr uint32_t Key15(int r, int g, int b) {
  return (static_cast<uint32_t>(r >> 3) << 10) | (static_cast<uint32_t>(g >> 3) << 5) | static_cast<uint32_t>(b >> 3);
}

// A box of the 5-bit colour cube: [lo, hi] per channel, inclusive.
struct Box {
  std::array<int, 3> lo{}, hi{};
  uint64_t count = 0;
};

// The inverse of Key15 for one channel: c = 0 reads bits 10..14 (red), 1 green, 2 blue.
int Channel(uint32_t key, int c) { return static_cast<int>((key >> (10 - 5 * c)) & 31); }

// Shrinks the box to the colours it really holds and counts them.
void Fit(Box& box, const std::vector<uint32_t>& h) {
  // lo starts at the top and hi at the bottom, so the first non-empty cell sets both. A box with
  // no pixels keeps its old bounds and gets a count of zero.
  std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
  uint64_t count = 0;
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const uint32_t n =
            h[(static_cast<uint32_t>(r) << 10) | (static_cast<uint32_t>(g) << 5) | static_cast<uint32_t>(b)];
        if (n == 0) continue;
        count += n;
        lo = {std::min(lo[0], r), std::min(lo[1], g), std::min(lo[2], b)};
        hi = {std::max(hi[0], r), std::max(hi[1], g), std::max(hi[2], b)};
      }
  box.count = count;
  if (count > 0) box.lo = lo, box.hi = hi;
}

// Splits `box` at the median of its longest side; false when it holds one cell.
bool Split(Box& box, Box& other, const std::vector<uint32_t>& h) {
  // Picks the axis with the widest span; the strict comparison gives ties to the lower channel,
  // red before green before blue.
  int axis = 0;
  for (int c = 1; c < 3; ++c)
    if (box.hi[c] - box.lo[c] > box.hi[axis] - box.lo[axis]) axis = c;
  if (box.hi[axis] == box.lo[axis]) return false;
  // Pixel counts per slice along the chosen axis; 32 slices cover every 5-bit value.
  std::array<uint64_t, 32> slab{};
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const int v[3] = {r, g, b};
        slab[static_cast<size_t>(v[axis])] +=
            h[(static_cast<uint32_t>(r) << 10) | (static_cast<uint32_t>(g) << 5) | static_cast<uint32_t>(b)];
      }
  uint64_t below = 0;
  int cut = box.lo[axis];
  // Advances cut until at least half the box's pixels lie at or below it, never past hi-1, so the
  // upper half always keeps at least one slice. Example: lo 0, hi 3, slabs 1,1,1,10 (count 13). At
  // cut 0 below is 1, at cut 1 below is 2, and the loop ends at cut 2, giving halves 0..2 and
  // 3..3.
  for (; cut < box.hi[axis] - 1; ++cut) {
    below += slab[static_cast<size_t>(cut)];
    if (below * 2 >= box.count) break;
  }
  other = box;
  box.hi[axis] = cut;
  other.lo[axis] = cut + 1;
  // Both halves are refitted, so their bounds shrink to occupied cells and their counts come from
  // the histogram again.
  Fit(box, h);
  Fit(other, h);
  return true;
}

}  // namespace

std::vector<Rgb> MedianCutPalette(const std::vector<uint32_t>& histogram15, int maxColours,
                                  const std::vector<std::array<uint64_t, 3>>* sums) {
  // Grows the box list by splitting the most populous splittable box, until maxColours boxes exist
  // or none can be split. Each box then becomes its mean colour.
  std::vector<Box> boxes(1);
  boxes[0].hi = {31, 31, 31};
  Fit(boxes[0], histogram15);
  // An empty histogram yields a single white entry.
  if (boxes[0].count == 0) return {Rgb{255, 255, 255}};
  // done runs parallel to boxes and marks those found to be a single cell, so they are not picked
  // again.
  std::vector<bool> done(1, false);
  while (static_cast<int>(boxes.size()) < maxColours) {
    // The most populous box that can still be split.
    int pick = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
      if (!done[i] && (pick < 0 || boxes[i].count > boxes[static_cast<size_t>(pick)].count)) pick = static_cast<int>(i);
    if (pick < 0) break;
    Box other;
    if (!Split(boxes[static_cast<size_t>(pick)], other, histogram15)) {
      done[static_cast<size_t>(pick)] = true;
      continue;
    }
    // The split box keeps its slot in shrunk form; its other half is appended along with a
    // matching done flag.
    boxes.push_back(other);
    done.push_back(false);
  }
  std::vector<Rgb> palette;
  for (const Box& box : boxes) {
    uint64_t sum[3] = {0, 0, 0}, count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
      for (int g = box.lo[1]; g <= box.hi[1]; ++g)
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          const uint32_t key =
              (static_cast<uint32_t>(r) << 10) | (static_cast<uint32_t>(g) << 5) | static_cast<uint32_t>(b);
          const uint64_t n = histogram15[key];
          // With sums, the mean is taken over the real 8-bit colours. Without them, each cell
          // counts as its centre, so cell 31 stands for 252.
          if (sums) {
            for (size_t c = 0; c < 3; ++c) sum[c] += (*sums)[key][c];
          } else {
            // The centre of the 5-bit cell: 8 * v + 4.
            sum[0] += n * static_cast<uint64_t>(r * 8 + 4), sum[1] += n * static_cast<uint64_t>(g * 8 + 4);
            sum[2] += n * static_cast<uint64_t>(b * 8 + 4);
          }
          count += n;
        }
    // A box holding no pixels adds no entry, so the palette can be shorter than the box list.
    if (count == 0) continue;
    // Rounded mean (sum + count/2) / count: a sum of 1000 over 3 pixels gives 1001 / 3 = 333.
    palette.push_back(Rgb{static_cast<uint8_t>((sum[0] + count / 2) / count),
                          static_cast<uint8_t>((sum[1] + count / 2) / count),
                          static_cast<uint8_t>((sum[2] + count / 2) / count)});
  }
  return palette;
}

int NearestEntry(const std::vector<Rgb>& palette, int r, int g, int b) {
  // bestDistance starts at -1, so the first entry is always taken and the strict < keeps the lower
  // index on ties. An empty palette returns 0.
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    const long dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<int>(i);
  }
  return best;
}

PaletteImage ReduceToPalette(const uint8_t* rgb, int width, int height, const uint8_t* valid,
                             const ReduceOptions& options) {
  // Clamped to 2..256 so that every index fits in a byte.
  const int maxColours = std::clamp(options.maxColours, 2, 256);
  PaletteImage out;
  out.width = width;
  out.height = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  out.pixels.assign(count, 0);
  // A null valid counts every pixel as having data.
  auto isValid = [&](size_t i) { return valid == nullptr || valid[i] != 0; };
  auto colour24 = [&](size_t i) {
    return (static_cast<uint32_t>(rgb[3 * i]) << 16) | (static_cast<uint32_t>(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
  };

  // Few colours: kept exactly.
  std::vector<uint64_t> seen((1u << 24) / 64, 0);
  // seen is a bitset with one bit per 24-bit colour; colours lists each colour in the order it
  // first appears.
  std::vector<uint32_t> colours;
  bool anyInvalid = false;
  // Scanning stops as soon as maxColours + 1 colours are found, since the exact path is then ruled
  // out. Pixels without data count as white 0xFFFFFF.
  for (size_t i = 0; i < count && static_cast<int>(colours.size()) <= maxColours; ++i) {
    const uint32_t c = isValid(i) ? colour24(i) : (anyInvalid = true, 0xFFFFFFu);
    // Word c >> 6 and bit c & 63: for 0xFFFFFF that is word 262143, bit 63.
    uint64_t& word = seen[c >> 6];
    const uint64_t bit = uint64_t{1} << (c & 63);
    if (!(word & bit)) word |= bit, colours.push_back(c);
  }
  if (static_cast<int>(colours.size()) <= maxColours) {
    // Sorting makes the palette order depend only on the set of colours, not on where they occur.
    std::sort(colours.begin(), colours.end());
    // A full 2^24 table from colour to entry; only the kept colours are ever looked up.
    std::vector<uint8_t> indexOf(1u << 24, 0);
    for (size_t k = 0; k < colours.size(); ++k) {
      const uint32_t c = colours[k];
      indexOf[c] = static_cast<uint8_t>(k);
      out.palette.push_back(Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
    // The palette is empty only when the picture has no pixels.
    if (out.palette.empty()) out.palette.push_back(Rgb{255, 255, 255});
    for (size_t i = 0; i < count; ++i) out.pixels[i] = indexOf[isValid(i) ? colour24(i) : 0xFFFFFFu];
    return out;
  }

  // Median cut over the valid pixels; white joins the palette for the pixels without data.
  std::vector<uint32_t> histogram(1u << 15, 0);
  // Per-cell channel sums let the median-cut entries be means of the real colours rather than of
  // cell centres.
  std::vector<std::array<uint64_t, 3>> sums(1u << 15, std::array<uint64_t, 3>{0, 0, 0});
  for (size_t i = 0; i < count; ++i) {
    if (!isValid(i)) continue;
    const uint32_t key = Key15(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    ++histogram[key];
    for (size_t c = 0; c < 3; ++c) sums[key][c] += rgb[3 * i + c];
  }
  // One slot is held back for white when pixels without data were seen during the scan.
  out.palette = MedianCutPalette(histogram, anyInvalid ? maxColours - 1 : maxColours, &sums);
  int white = -1;
  // An entry that came out exactly white is reused rather than added again; the last such entry
  // wins.
  for (size_t k = 0; k < out.palette.size(); ++k)
    if (out.palette[k] == Rgb{255, 255, 255}) white = static_cast<int>(k);
  if (anyInvalid && white < 0) {
    white = static_cast<int>(out.palette.size());
    out.palette.push_back(Rgb{255, 255, 255});
  }
  // The nearest entry of every 5-bit cell's centre.
  std::vector<uint8_t> nearest(1u << 15);
  // One palette search per 5-bit cell (32768) replaces one per pixel. Every pixel is matched by
  // its cell's centre, so without dithering all colours in a cell get the same entry.
  for (uint32_t key = 0; key < nearest.size(); ++key)
    nearest[key] = static_cast<uint8_t>(
        NearestEntry(out.palette, Channel(key, 0) * 8 + 4, Channel(key, 1) * 8 + 4, Channel(key, 2) * 8 + 4));

  if (!options.dither) {
    for (size_t i = 0; i < count; ++i)
      out.pixels[i] =
          isValid(i) ? nearest[Key15(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2])] : static_cast<uint8_t>(white);
    return out;
  }
  // Floyd-Steinberg, in sixteenths, along each row left to right; the error does not
  // cross into or out of pixels without data.
  const size_t w = static_cast<size_t>(width);
  // Each error row has one padding pixel at each end (w+2 slots of three channels). Slot x+1 is
  // the pixel itself, and x and x+2 are its neighbours, so the row ends need no bounds checks.
  std::vector<int> errThis(3 * (w + 2), 0), errNext(3 * (w + 2), 0);
  for (int y = 0; y < height; ++y) {
    // errNext is cleared before it gathers the following row's error.
    std::fill(errNext.begin(), errNext.end(), 0);
    for (size_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      // An invalid pixel neither uses the error carried into it nor passes any on.
      if (!isValid(i)) {
        out.pixels[i] = static_cast<uint8_t>(white);
        continue;
      }
      int v[3];
      for (int c = 0; c < 3; ++c)
        v[c] = std::clamp(rgb[3 * i + static_cast<size_t>(c)] + errThis[3 * (x + 1) + static_cast<size_t>(c)] / 16, 0,
                          255);
      const uint8_t index = nearest[Key15(v[0], v[1], v[2])];
      out.pixels[i] = index;
      const Rgb& p = out.palette[index];
      const int e[3] = {v[0] - p.r, v[1] - p.g, v[2] - p.b};
      for (int c = 0; c < 3; ++c) {
        const size_t k = static_cast<size_t>(c);
        // Weights 7 (right), 3 (below left), 5 (below) and 1 (below right) sum to 16. An error of
        // 8 adds 56 sixteenths, which is 3 levels, to the next pixel.
        errThis[3 * (x + 2) + k] += e[c] * 7;
        errNext[3 * x + k] += e[c] * 3;
        errNext[3 * (x + 1) + k] += e[c] * 5;
        errNext[3 * (x + 2) + k] += e[c];
      }
    }
    // The swapped-in row holds the error for the row below; the old buffer is cleared at the top
    // of the next pass.
    std::swap(errThis, errNext);
  }
  return out;
}

}  // namespace mapimport
