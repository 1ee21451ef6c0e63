/*
 * Stateless computations behind the map window's readouts: the spike units, the status panel's
 * scale bar, the kilometre grid lines, elevation and position texts, and the tool a held modifier
 * selects. Callers pass in map records, zoom, scroll and sizes and get values back. The static
 * tables are constant.
 */
#include "viewer/mapwindow/readout.h"

#include <cmath>

#include "common/numtext.h"
#include "geodesy/coordformat.h"
#include "maplib/maptable.h"

namespace viewer {

geodesy::DistanceUnit SpikeUnit(int index) {
  static constexpr geodesy::DistanceUnit kUnits[kSpikeUnitCount] = {geodesy::kFeet,  geodesy::kYards, geodesy::kMeters,
                                                                    geodesy::kMiles, geodesy::kRods,  geodesy::kChains,
                                                                    geodesy::kLinks};
  // Out-of-range indices fall back to entry 3, so SpikeUnit(9) gives kMiles.
  return kUnits[index >= 0 && index < kSpikeUnitCount ? index : 3];
}

ScaleBar ComputeScaleBar(long double metresPerImagePixel, int zoom, int unitIndex, int panelWidth) {
  static const char* const kLabels[kSpikeUnitCount] = {" Ft", " Yd", " Mt", " Mi", " Rods", " Chains", " Links"};
  static constexpr struct {
    double value;
    const char* text;
  } kSteps[] = {{50000, "50,000"}, {20000, "20,000"}, {10000, "10,000"}, {5000, "5,000"}, {2000, "2,000"},
                {1000, "1,000"},   {500, "500"},      {200, "200"},      {100, "100"},    {50, "50"},
                {20, "20"},        {10, "10"},        {5, "5"},          {2, "2"},        {1, "1"},
                {0.5, "0.5"},      {0.2, "0.2"},      {0.1, "0.1"},      {0.05, "0.05"},  {0.02, "0.02"},
                {0.01, "0.01"},    {0.005, "0.005"},  {0.002, "0.002"}};
  // A zero zoom, a non-positive or non-finite unit size, or no step short enough leaves this "<?>"
  // caption with no bar.
  ScaleBar bar{"<?>", 0, 0};
  if (zoom == 0) return bar;
  const int unit = unitIndex >= 0 && unitIndex < kSpikeUnitCount ? unitIndex : 3;
  // zoom is a percentage: 2 metres per image pixel at zoom 200 gives 1 metre per screen pixel.
  const long double metresPerPixel = metresPerImagePixel * 100 / zoom;
  const long double unitsPerPixel = metresPerPixel / geodesy::MetresPerUnit(SpikeUnit(unit));
  if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel)) return bar;
  const long double c = unitsPerPixel * (panelWidth - 55);
  for (const auto& s : kSteps)
    if (s.value < c) {
      bar.caption = std::string(s.text) + kLabels[unit];
      bar.width = static_cast<int>(std::lround(s.value / unitsPerPixel));
      bar.left = panelWidth - bar.width - 4;
      return bar;
    }
  return bar;
}

UtmGrid ComputeUtmGridAt(const maplib::MapInfoRecord& map, bool fine, long double metresPerPixel, double originX,
                         double originY, int viewWidth, int viewHeight) {
  UtmGrid grid;
  grid.spacing = fine ? 1000 : 10000;
  if (!(metresPerPixel > 0)) return grid;
  const long double m = metresPerPixel;
  const long double S = grid.spacing;
  auto lines = [&](long double a, long double b, long double origin, long double perPixel, double scroll, int extent,
                   std::vector<GridLine>& out) {
    // lo is a multiple of S one step below the range and hi one step above it: S = 1000 with
    // 500300 to 502700 gives candidate lines from 499000 through 503000.
    const long double lo = std::trunc(std::min(a, b) / S) * S - S, hi = std::max(a, b) + S;
    for (long double v = lo; v <= hi; v += S) {
      const long long p = std::llround((v - origin) / perPixel - scroll);
      // The pixel is the value's offset from the origin in pixels, less the scroll. Lines closer
      // than 12 pixels to either edge are dropped.
      if (p >= 12 && p <= extent - 13) out.push_back({static_cast<int>(p), std::llround(v)});
    }
  };
  lines(map.WUTM, map.EUTM, map.UTMOriginX, m, originX, viewWidth, grid.eastings);
  // Northings use a negative size per pixel, so the pixel row grows as the northing falls.
  lines(map.NUTM, map.SUTM, map.UTMOriginY, -m, originY, viewHeight, grid.northings);
  return grid;
}

bool FineGrid(int mapType, int mapIndex) {
  // 1 km lines for the 24K and 63K map types and the two mosaic indices; 10 km lines otherwise.
  return mapType == maplib::kMap24K || mapType == maplib::kMap63K || mapIndex == maplib::kMosaika24K ||
         mapIndex == maplib::kMosaika63K;
}

UtmGrid ComputeUtmGrid(const maplib::MapInfoRecord& map, int mapType, int mapIndex, int zoom, long long scrollX,
                       long long scrollY, int viewWidth, int viewHeight) {
  // Without a zoom or a UTM scale, the grid has its spacing but no lines.
  if (zoom <= 0 || map.UTMScaleX == 0) return UtmGrid{FineGrid(mapType, mapIndex) ? 1000 : 10000, {}, {}};
  return ComputeUtmGridAt(map, FineGrid(mapType, mapIndex), map.UTMScaleX * 100 / zoom, static_cast<double>(scrollX),
                          static_cast<double>(scrollY), viewWidth, viewHeight);
}

std::string ElevationText(bool found, long double metres, int elevUnits) {
  // Only 1 selects metres; any other value gives feet, converted from metres, with one decimal.
  const bool metric = elevUnits == 1;
  if (!found) return metric ? " -?- M" : " -?- Ft";
  return metric ? common::FixedText(metres, 1) + " M" : common::FixedText(metres * geodesy::kFeetPerMetre, 1) + " Ft";
}

maplib::MouseTool ToolWithModifiers(maplib::MouseTool saved, bool shift, bool ctrl) {
  // Shift is tested first, so Shift with Ctrl acts as Shift alone. Shift steps Bomb to Hand to
  // Zoom to Bomb, and Ctrl steps the other way. Draw gives Hand under either.
  if (shift) {
    switch (saved) {
      case maplib::MouseTool::Bomb: return maplib::MouseTool::Hand;
      case maplib::MouseTool::Hand: return maplib::MouseTool::Zoom;
      case maplib::MouseTool::Zoom: return maplib::MouseTool::Bomb;
      case maplib::MouseTool::Draw: return maplib::MouseTool::Hand;
    }
  }
  if (ctrl) {
    switch (saved) {
      case maplib::MouseTool::Bomb: return maplib::MouseTool::Zoom;
      case maplib::MouseTool::Hand: return maplib::MouseTool::Bomb;
      case maplib::MouseTool::Zoom: return maplib::MouseTool::Hand;
      case maplib::MouseTool::Draw: return maplib::MouseTool::Hand;
    }
  }
  return saved;
}

std::string PositionText(int style, const ReadoutPosition& at, const geodesy::DisplaySettings& display) {
  // UTM uses the map's own UTM position when the readout has one; otherwise the style formats the
  // latitude and longitude.
  if (style == geodesy::kFormatUTM && at.mapUtm) return geodesy::FormatUTM(*at.mapUtm, true, display);
  return geodesy::FormatCoordinate(style, at.latLon, true, display);
}

std::string StyleItemText(int style, const std::string& text) {
  return "(" + geodesy::CoorFormatName(style) + "): " + text;
}

std::string CopiedPosition(int style, const geodesy::LatLon& ll) {
  // Styles from kFormatMGRS1km onward are copied as UTM.
  return geodesy::FormatCoordinate(style >= geodesy::kFormatMGRS1km ? geodesy::kFormatUTM : style, ll, false);
}

}  // namespace viewer
