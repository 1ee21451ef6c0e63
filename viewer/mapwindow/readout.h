#pragma once
// What the map window's readouts compute, without a window: the scale bar, the UTM grid
// lines over the view, the position in each coordinate style, and the copied cursor
// position.
#include <optional>
#include <string>
#include <vector>

#include "geodesy/coordformat.h"
#include "geodesy/coordinates.h"
#include "geodesy/distance.h"
#include "maplib/mapinfo.h"
#include "maplib/viewerchoices.h"

namespace viewer {

// The distance units of the spike box and the scale bar, in their list order.
inline constexpr int kSpikeUnitCount = 7;
geodesy::DistanceUnit SpikeUnit(int index);  // 0 Feet, 1 Yards, 2 Meters, 3 Miles, 4 Rods, 5 Chains, 6 Links

struct ScaleBar {
  std::string caption;  // "1,000 Ft"; "<?>" when it cannot be computed
  int width = 0;        // pixels
  int left = 0;         // pixels from the panel's left edge
};
// The bar for `metresPerImagePixel` (the map's UTMScaleX) at `zoom` percent in a panel of
// `panelWidth` pixels: the largest round length that fits in the panel less 55 pixels.
ScaleBar ComputeScaleBar(long double metresPerImagePixel, int zoom, int unitIndex, int panelWidth);

struct GridLine {
  int position;      // view pixels: x of an easting line, y of a northing line
  long long metres;  // its easting or northing
};
struct UtmGrid {
  int spacing = 0;  // metres
  std::vector<GridLine> eastings, northings;
};
// Grid lines of 1 km (1:24,000 and 1:63,360 maps, Mosaika maps) or 10 km (others) that
// fall at least 12 pixels inside the view. Square pixels are assumed (UTMScaleX both ways).
UtmGrid ComputeUtmGrid(const maplib::MapInfoRecord& map, int mapType, int mapIndex, int zoom, long long scrollX,
                       long long scrollY, int viewWidth, int viewHeight);
// The same at any drawing scale (screen, printer, export): `fine` for 1 km squares.
UtmGrid ComputeUtmGridAt(const maplib::MapInfoRecord& map, bool fine, long double metresPerPixel, double originX,
                         double originY, int viewWidth, int viewHeight);
// 1 km squares: 1:24,000 and 1:63,360 maps and Mosaika maps.
bool FineGrid(int mapType, int mapIndex);

// The elevation box: 1 decimal and " M" (unit 1) or converted to feet and " Ft" (unit
// 0); " -?- M" / " -?- Ft" when no elevation is known there.
std::string ElevationText(bool found, long double metres, int elevUnits);

// The mouse tools, and the tool that Shift or Ctrl switch to for as long as they are held.
maplib::MouseTool ToolWithModifiers(maplib::MouseTool saved, bool shift, bool ctrl);

// A position as the readouts write it: the cursor's, with its UTM form in the zone of
// the map shown (none: the UTM style uses the position's own zone).
struct ReadoutPosition {
  geodesy::LatLon latLon{};
  std::optional<geodesy::UtmCoord> mapUtm;
};
// The position in display style `style` (0..7) for a screen: UTM in the map's zone, the
// MGRS styles from the position's own zone.
std::string PositionText(int style, const ReadoutPosition& at, const geodesy::DisplaySettings& display);
// An item of a list of styles that shows the position in that style: "(D M S): " + text.
std::string StyleItemText(int style, const std::string& text);

// The cursor position as copied to the clipboard: the style's plain text, the MGRS
// styles as UTM (zone of the position).
std::string CopiedPosition(int style, const geodesy::LatLon& ll);

}  // namespace viewer
