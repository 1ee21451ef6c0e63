#pragma once
// The geometry of drawing annotations, without a canvas: drawing parameters, points to
// pixels, positions to canvas pixels, the clip rectangle, the two sweeps' placement and
// accumulation, symbol and wind-barb outlines, label blocks, paths and the slide show.
// The painter (viewer/render) turns these into drawing calls.
#include <cstdint>
#include <string>
#include <vector>

#include "annotations/annoset.h"
#include "maplib/mapinfo.h"

namespace annotations {

enum class RenderMode { Screen = 0, Printer = 1, Export = 2 };

struct RenderParams {
  double originX = 0, originY = 0;  // the canvas's top-left within the map image at the drawing scale
  bool frameLines = false;          // the map's frame lines (option "CornerTicks")
  RenderMode mode = RenderMode::Screen;
  bool collarTicks = false, grid = false;
  bool names = false, descriptions = true, notes = false;  // what makes up the labels
  double dpi = 96;
  int width = 0, height = 0;   // canvas pixels
  double mppX = 1, mppY = -1;  // ground metres per pixel; y negative (rows grow south)
};

// max(1, round(dpi x points / 72)); 0 points give 1 pixel.
int PointsToPixels(double points, double dpi);
// A font of `points` is max(6, PointsToPixels) pixels high.
int FontPixels(double points, double dpi);

struct Pixel {
  double x = 0, y = 0;
};

struct ClipRect {
  double left = 0, top = 0, right = 0, bottom = 0;  // inclusive
  bool Contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool Contains(const Pixel& p) const { return Contains(p.x, p.y); }
};
// The canvas, inset by 12 pixels on every side when collar ticks or the grid are drawn.
ClipRect ClipOf(const RenderParams& p);
// Cohen-Sutherland: cuts the segment to the rectangle; false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const ClipRect& r);

// A UTM position (in the map's zone) on the canvas.
Pixel UtmToCanvas(long double easting, long double northing, const maplib::MapInfoRecord& map, const RenderParams& p);

// A joining line of the first sweep, already clipped.
struct JoinLine {
  int slot;  // the annotation whose line attributes draw it
  Pixel from, to;
};
// The first sweep: UTM caches for the map on screen, running distance and area along
// joined waypoints, placement (ScreenCache, OnScreen) and the joining lines.
// `annotateCollars` false leaves annotations beyond the neatline (by more than 0.001
// degree) unplaced.
std::vector<JoinLine> FirstSweep(AnnotationSet& set, const maplib::MapInfoRecord& map, int mapIndex,
                                 const RenderParams& p, bool annotateCollars);
// Whether the second sweep draws this slot (in use, placed, reserved slots on the screen only).
bool DrawnInSecondSweep(const AnnotationSet& set, int slot, const RenderParams& p);

// Offsets (pixels, y down) of a symbol around its point.
struct SymbolShape {
  enum class Kind { None, Lines, Polygon, Ellipse, Image } kind = Kind::None;
  int dotRadius = -1;         // the dot at the point; none when negative
  int gap = 0;                // room the label keeps from the point
  bool filled = true;         // false for the ring
  std::vector<Pixel> points;  // Lines: pairs of ends; Polygon: the closed outline
  double rx = 0, ry = 0;      // Ellipse: half axes before the turn
  double rotation = 0;        // Ellipse: clockwise degrees
  bool arrowHead = false;     // Lines: the last pair gets a head at its second end
};
SymbolShape SymbolGeometry(const SymbolStyle& s, const RenderParams& p);

// The image symbol's size on the canvas: its own size taken as points when SymX is 0,
// else SymX metres wide (but at least SymMarker pixels), height in proportion.
Pixel ImageSymbolSize(const SymbolStyle& s, int imageWidth, int imageHeight, const RenderParams& p);

// The label: its text lines and where each line's top-left corner goes; the block is
// turned counter-clockwise by `angle` degrees about its centre.
struct LabelLayout {
  double angle = 0;  // 0 when below half a degree
  Pixel centre;
  std::vector<Pixel> lineOrigins;  // top-left of each line (unturned text drawn from there, turned by angle)
  double blockWidth = 0, blockHeight = 0;
};
// `lineWidths` in pixels, `lineHeight` the tallest line; `gap` the symbol's gap.
LabelLayout LayoutLabel(const std::vector<double>& lineWidths, double lineHeight, int direction, double rotation,
                        double offsetPixels, double gap, Pixel at);
// The label text of an annotation before token expansion: name, description, note as
// switched on, joined by "; ", empty parts skipped.
std::string LabelText(const Annotation& a, const RenderParams& p);
std::vector<std::string> SplitLabelLines(const std::string& text);  // at each "|"

// A path: its pen changes and segments, and the distance and area along it (metres).
struct PathSegment {
  uint32_t colour;  // BBGGRR
  int widthPixels;
  Pixel from, to;
};
struct PathResult {
  std::vector<PathSegment> segments;
  long double distance = 0, area = 0;
};
PathResult WalkPath(const std::string& path, Pixel start, const RenderParams& p, const ClipRect& clip);

// The slide show over the flagged annotations; the pointer lives for the run.
class SlideShow {
 public:
  struct Result {
    int slot = -1;  // the slide to centre on, -1 for none
    std::string text;
  };
  Result Start(const AnnotationSet& set);
  Result Next(const AnnotationSet& set);
  Result Previous(const AnnotationSet& set);

 private:
  Result Step(const AnnotationSet& set, int direction);
  int pointer_ = -1;
};

}  // namespace annotations
