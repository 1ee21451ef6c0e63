/*
 * Gives each colour of a source palette an index in a growing output palette. The nearest existing
 * entry by RGB distance is reused when it lies under the tolerance. Otherwise the colour is
 * appended while room remains. Once the palette is full, the colour falls back to the nearest
 * entry and a warning is recorded.
 */
#include "mosaika/palettematch.h"

#include <cmath>
#include <cstdio>

#include "mosaika/mosaicimage.h"

namespace mosaika {

namespace {

// Straight Euclidean distance: (0,0,0) and (10,10,10) are sqrt(300), about 17.3, apart, under the
// default tolerance of 18, so they share an entry.
double Distance(const maplib::Rgb& a, const maplib::Rgb& b) {
  const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

std::string Padded(int value) {
  std::string t = std::to_string(value);
  while (t.size() < 3) t += ' ';
  return t;
}

}  // namespace

std::string ColourText(const maplib::Rgb& c) {
  // Integer division truncates, so a component of 128 gives 12800 / 255 = 50 and 255 gives 100.
  return "R" + Padded(c.r * 100 / 255) + " G" + Padded(c.g * 100 / 255) + " B" + Padded(c.b * 100 / 255);
}

PaletteMatch MatchPalette(const std::vector<maplib::Rgb>& source, size_t colourCount, std::vector<maplib::Rgb>& output,
                          double tolerance) {
  PaletteMatch m;
  const size_t count = std::min(colourCount, source.size());
  for (size_t k = 0; k < count && k < 256; ++k) {
    const maplib::Rgb& c = source[k];
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < output.size(); ++i) {
      const double d = Distance(c, output[i]);
      if (best < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
    }
    // The comparison is strict, so a colour exactly at the tolerance does not reuse that entry.
    if (best >= 0 && bestDistance < tolerance) {
      m.colourMap[k] = static_cast<uint8_t>(best);
    } else if (output.size() < static_cast<size_t>(kMaxPaletteEntries)) {
      output.push_back(c);
      m.colourMap[k] = static_cast<uint8_t>(output.size() - 1);
      ++m.newColours;
    } else {
      m.colourMap[k] = static_cast<uint8_t>(best);
      char distance[32];
      std::snprintf(distance, sizeof distance, "%6.3f", bestDistance);
      m.warnings.push_back("Warning: palette full, color " + ColourText(c) + " set to " + ColourText(output[best]) +
                           " Dist " + distance);
    }
  }
  return m;
}

}  // namespace mosaika
