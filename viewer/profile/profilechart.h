#pragma once
// The elevation-over-distance chart of a profile, drawn by one routine onto any painter
// (the window, an export bitmap, a printer page), with every size derived from the
// device's resolution.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

#include "geodesy/distance.h"
#include "maplib/elevprofile.h"

class QPainter;

namespace viewer {

// How the chart looks; the profile window's properties.
struct ProfileChartStyle {
  geodesy::DistanceUnit elevationUnit = geodesy::kFeet;
  geodesy::DistanceUnit distanceUnit = geodesy::kMiles;
  QFont titleFont, gridFont, labelFont;
  QColor titleColour{0, 0, 255}, gridColour{0, 0, 0}, labelColour{255, 0, 0};
  QColor lineColour{0, 0, 255};
  bool smooth = true;    // the line and labels follow the 3-sample mean
  bool incStats = true;  // the statistics line under the chart
  bool autoMax = true, autoMin = true;
  long double plotMax = 3000, plotMin = 0;  // manual limits, metres
};

// Which font a text drawn by the chart is written in (the window's hot spots).
enum class ChartFont { Title, Grid, Label };

struct ChartHotSpot {
  QRect rect;
  QString caption;  // "Title Font", "Grid Label Font", "Label Font"
  ChartFont font;
};

// Draws samples first..last of `profile` into `rect` at `dpi`. Sets every sample's PixelX
// (-1 outside the drawn range) and fills `hotSpots`. A profile that cannot be drawn
// (fewer than two samples, all outside the manual limits, too small a rectangle) gets
// its message written centred instead. Returns the texts written that way, empty when
// the chart was drawn.
QString DrawProfile(QPainter& painter, maplib::ElevProfile& profile, const ProfileChartStyle& style, int last,
                    int first, const QRect& rect, int dpi, std::vector<ChartHotSpot>* hotSpots = nullptr);

// The tick step for a span: 2, 5 or 10 times the power of ten of v (1.x -> 2, 2..4.x -> 5,
// 5..9.x -> 10); a power of ten from 10 up stays itself (1 gives 2, 10 gives 10); 0 for
// |v| < 1e-30.
long double NiceStep(long double v);
// The multiple the vertical axis is rounded to: 100 for feet, 20 for metres, 10 otherwise.
long double ElevationRounding(geodesy::DistanceUnit unit);
// The colour a label's colour part names ("RED", "COLOR=00FF00" as BBGGRR, ...), or
// `fallback`.
QColor LabelColour(const std::string& part, const QColor& fallback);

// The samples shown for the zoom slider at `zoom` of `zoomMax` and the scroll bar at
// `scroll` of `scrollMax`: at most zoom shows all, at most zoom 21.
struct VisibleRange {
  int first = 0, last = 0;
};
VisibleRange ProfileRange(int samples, int zoom, int zoomMax, int scroll, int scrollMax);

// The sample whose PixelX is nearest to x (the first on ties); -1 outside 0..width or
// without samples.
int FindNearestSample(const maplib::ElevProfile& profile, int x, int width);

// The read-out of sample `index`: the whole profile's figures, then the sample's.
QString ProfileReadout(const maplib::ElevProfile& profile, const ProfileChartStyle& style, int index);

}  // namespace viewer
