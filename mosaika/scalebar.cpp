/*
 * Chooses and draws the three stacked scale bars of a collar. Bar lengths come from the map's
 * width: rounded down to 1, 2 or 5 times a power of ten for wide maps, picked from fixed short
 * lengths otherwise. DrawScaleBar and ScaleBarLeft turn each length into pixels with the same
 * geometry, one to draw and one only to measure the left edge.
 */
#include "mosaika/scalebar.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "geodesy/distance.h"
#include "geodesy/numberformat.h"
#include "imagefiles/qtext.h"

namespace mosaika {

namespace {

constexpr double kMetresPerMile = 1609.344, kMetresPerFoot = 0.3048;

// The largest of 1, 2, 5 times a power of ten that is at most `limit` (at least 1).
double RoundLength(double limit) {
  // p runs through 1, 10, 100 and so on; for a limit of 3700 the result is 2000, since 5000
  // exceeds it and p = 10000 ends the loop.
  double best = 1;
  for (double p = 1; p <= limit; p *= 10)
    for (double k : {1.0, 2.0, 5.0})
      if (k * p <= limit) best = k * p;
  return best;
}

std::string Count(double v) { return geodesy::FormatGrouped(0, 0, 0, v); }

}  // namespace

std::vector<ScaleBarPiece> ScaleBarPieces(double mapWidthMetres) {
  // A bar may take at most a quarter of the map's width, and never less than one metre.
  const double limit = std::max(mapWidthMetres / 4, 1.0);
  std::vector<ScaleBarPiece> pieces;
  // Wide example: a 20000 m map has a limit of 5000, giving "5 Kilometers", 10000 feet (16404
  // would fit) and 2 miles (3.1 would fit).
  if (mapWidthMetres > 3 * kMetresPerMile) {
    const double m = RoundLength(limit);
    pieces.push_back({m, m >= 2000 ? Count(m / 1000) + " Kilometers" : Count(m) + " Meters"});
    const double ft = RoundLength(limit / kMetresPerFoot);
    pieces.push_back({ft * kMetresPerFoot, Count(ft) + " Feet"});
    const double mi = RoundLength(limit / kMetresPerMile);
    pieces.push_back({mi * kMetresPerMile, Count(mi) + (mi == 1 ? " Mile" : " Miles")});
  } else {
    // Narrow example: a 4000 m map has a limit of 1000, giving 1 kilometre, 1000 feet (5000 feet
    // is 1524 m) and the half mile (804.7 m fits, 1609.3 does not).
    pieces.push_back(limit >= 1000 ? ScaleBarPiece{1000, "1 Kilometer"} : ScaleBarPiece{500, "0.5 Kilometer"});
    const double ft = limit >= 5000 * kMetresPerFoot ? 5000 : 1000;
    pieces.push_back({ft * kMetresPerFoot, std::to_string(static_cast<int>(ft)) + " Feet"});
    pieces.push_back(limit >= kMetresPerMile       ? ScaleBarPiece{kMetresPerMile, "1 Mile"}
                     : limit >= kMetresPerMile / 2 ? ScaleBarPiece{kMetresPerMile / 2, "\xBD Mile"}
                                                   : ScaleBarPiece{kMetresPerMile / 4, "\xBC Mile"});
  }
  return pieces;
}

int ScaleBarLeft(const QFontMetrics& m, int centreX, double metresPerPixel, double mapWidthMetres) {
  // Written as a negation so a NaN scale also returns early, before any division.
  if (!(metresPerPixel > 0)) return centreX;
  int leftEnd = centreX;
  for (const ScaleBarPiece& piece : ScaleBarPieces(mapWidthMetres)) {
    const int length = static_cast<int>(std::lround(piece.metres / metresPerPixel));
    // Same position as DrawScaleBar's "0" label: half the bar, the digit's width and a 4-pixel gap
    // left of the centre.
    leftEnd = std::min(leftEnd, centreX - length / 2 - m.horizontalAdvance("0") - 4);
  }
  return leftEnd;
}

int DrawScaleBar(QPainter& p, int centreX, int baseY, double metresPerPixel, double mapWidthMetres) {
  if (!(metresPerPixel > 0)) return centreX;
  const QFontMetrics m(p.font());
  const int rowHeight = m.height() + 8;
  int rightEnd = centreX;
  int y = baseY;
  for (const ScaleBarPiece& piece : ScaleBarPieces(mapWidthMetres)) {
    const int length = static_cast<int>(std::lround(piece.metres / metresPerPixel));
    const int left = centreX - length / 2, right = left + length;
    p.drawLine(left, y, right, y);
    // Five ticks at the quarters; the ends and middle are 6 pixels tall, the others 3.
    for (int k = 0; k <= 4; ++k) {
      const int x = left + length * k / 4;
      p.drawLine(x, y, x, y - (k % 2 == 0 ? 6 : 3));
    }
    const QString label = imagefiles::ToQt(piece.label);
    p.drawText(left - m.horizontalAdvance("0") - 4, y, "0");
    p.drawText(right + 4, y, label);
    rightEnd = std::max(rightEnd, right + 4 + m.horizontalAdvance(label));
    // Each next bar goes one font height plus 8 pixels higher.
    y -= rowHeight;
  }
  return rightEnd;
}

}  // namespace mosaika
