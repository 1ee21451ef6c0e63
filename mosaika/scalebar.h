#pragma once
// The scale bar of a Mosaika's collar: three bars (metres, feet, miles) of round lengths
// stacked above a base line, centred on a point. Maps wider than three miles get the
// long lengths ("2 Kilometers", "10,000 Feet", "2 Miles"), narrower ones the short ones
// ("1 Kilometer", "5000 Feet", "1 Mile" and the fractions 0.5, ½, ¼).
#include <string>
#include <vector>

class QFontMetrics;
class QPainter;

namespace mosaika {

struct ScaleBarPiece {
  double metres = 0;  // the bar's length on the ground
  std::string label;  // its text at the right end
};

// The three bars for a map `mapWidthMetres` wide.
std::vector<ScaleBarPiece> ScaleBarPieces(double mapWidthMetres);

// Draws the bars with the painter's pen and font, their lowest base at `baseY`; returns
// the rightmost pixel drawn.
int DrawScaleBar(QPainter& p, int centreX, int baseY, double metresPerPixel, double mapWidthMetres);
// The leftmost pixel the bars drawn so would take, their "0" labels included.
int ScaleBarLeft(const QFontMetrics& m, int centreX, double metresPerPixel, double mapWidthMetres);

}  // namespace mosaika
