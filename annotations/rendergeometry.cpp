/*
 * Turns annotations into canvas geometry without painting. FirstSweep walks the slots in order: it
 * fills each UTM cache, accumulates distance and area along chains of joined waypoints, and writes
 * ScreenCache and OnScreen. DrawnInSecondSweep and the nearest-waypoint searches read those
 * fields, so FirstSweep must run first for the map on screen. Symbol outlines, label blocks and
 * path walks depend only on their style and RenderParams. SlideShow keeps one pointer that carries
 * from call to call.
 */
#include "annotations/rendergeometry.h"

#include <algorithm>
#include <cmath>

#include "annotations/annokeywords.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/area.h"
#include "geodesy/utm.h"

namespace annotations {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Rad(double deg) { return deg * kPi / 180; }

// Turns an offset (pixels, y down) clockwise by `deg` degrees about the origin.
Pixel TurnClockwise(Pixel v, double deg) {
  // In y-down pixels this matrix turns clockwise on screen: (1, 0) turned 90 degrees gives (0, 1),
  // straight down.
  const double a = Rad(deg), c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A bearing (clockwise from north) and a length as a canvas offset.
Pixel Along(double bearing, double length) {
  // Bearing 0 gives (0, -length), straight up; bearing 90 gives (length, 0), to the right.
  const double a = Rad(bearing);
  return {length * std::sin(a), -length * std::cos(a)};
}

// Bits: 1 left, 2 right, 4 above, 8 below; 0 means inside, edges included.
int OutCode(double x, double y, const ClipRect& r) {
  int c = 0;
  if (x < r.left)
    c |= 1;
  else if (x > r.right)
    c |= 2;
  if (y < r.top)
    c |= 4;
  else if (y > r.bottom)
    c |= 8;
  return c;
}

}  // namespace

int PointsToPixels(double points, double dpi) {
  // Example: 12 points at 96 dpi give 16 pixels. The negated test also turns NaN into 1.
  const double v = std::nearbyint(dpi * points / 72);
  if (!(v >= 1)) return 1;
  return v > 1e6 ? 1000000 : static_cast<int>(v);
}

int FontPixels(double points, double dpi) { return std::max(6, PointsToPixels(points, dpi)); }

ClipRect ClipOf(const RenderParams& p) {
  // The right and bottom edges are inclusive, hence the minus one; a zero-size canvas gives a
  // rectangle that contains nothing.
  ClipRect r{0, 0, static_cast<double>(p.width - 1), static_cast<double>(p.height - 1)};
  if (p.collarTicks || p.grid) {
    r.left += 12;
    r.top += 12;
    r.right -= 12;
    r.bottom -= 12;
  }
  return r;
}

bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const ClipRect& r) {
  // A non-finite end would poison the edge arithmetic, so such a segment is dropped at once.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
  int c0 = OutCode(x0, y0, r), c1 = OutCode(x1, y1, r);
  // Each round moves one outside end onto an edge; a segment still unsettled after eight rounds
  // counts as having nothing left.
  for (int guard = 0; guard < 8; ++guard) {
    if (!(c0 | c1)) return true;
    // A shared outside bit puts both ends beyond the same edge, so no part can cross the
    // rectangle.
    if (c0 & c1) return false;
    const int c = c0 ? c0 : c1;
    double x = 0, y = 0;
    // No division by zero here: the other end lacks this bit, else the shared-bit test above would
    // have rejected the segment, so the coordinates differ across that edge.
    if (c & 8) {
      x = x0 + (x1 - x0) * (r.bottom - y0) / (y1 - y0);
      y = r.bottom;
    } else if (c & 4) {
      x = x0 + (x1 - x0) * (r.top - y0) / (y1 - y0);
      y = r.top;
    } else if (c & 2) {
      y = y0 + (y1 - y0) * (r.right - x0) / (x1 - x0);
      x = r.right;
    } else {
      y = y0 + (y1 - y0) * (r.left - x0) / (x1 - x0);
      x = r.left;
    }
    if (c == c0) {
      x0 = x;
      y0 = y;
      c0 = OutCode(x0, y0, r);
    } else {
      x1 = x;
      y1 = y;
      c1 = OutCode(x1, y1, r);
    }
  }
  return false;
}

Pixel UtmToCanvas(long double easting, long double northing, const maplib::MapInfoRecord& map, const RenderParams& p) {
  // mppY is negative, so a larger northing gives a smaller y. Example: mppX 10 and an easting 1000
  // m east of the map origin give 100 pixels before originX is taken off.
  return {static_cast<double>((easting - map.UTMOriginX) / p.mppX) - p.originX,
          static_cast<double>((northing - map.UTMOriginY) / p.mppY) - p.originY};
}

std::vector<JoinLine> FirstSweep(AnnotationSet& set, const maplib::MapInfoRecord& map, int mapIndex,
                                 const RenderParams& p, bool annotateCollars) {
  std::vector<JoinLine> lines;
  const ClipRect clip = ClipOf(p);
  // Printed or exported output leaves out the reserved slots below kFirstGeneralSlot.
  const bool output = p.mode != RenderMode::Screen;
  bool prevPlaced = false;
  int prevMode = kLineOff;
  Pixel prevPixel;
  geodesy::PlanePoint first{}, prev{};
  long double dist = 0, area = 0;
  bool chain = false;  // a run of joined waypoints is open
  for (int i = 0; i <= kLastSlot; ++i) {
    Annotation& a = set.Annotations[i];
    // A skipped slot breaks both the joining line and the accumulation chain, so nothing spans the
    // gap.
    if (!a.InUse || (output && i < kFirstGeneralSlot)) {
      prevPlaced = false;
      chain = false;
      continue;
    }
    // The UTM form in the zone of the map on screen, made once per map.
    if (a.UTMCache.Zone < 0 || a.ScreenCache.Map != mapIndex || a.UTMCache.Zone != map.UTMZone) {
      // A failed conversion still stores the map's zone, with zero easting and northing, so the
      // position is not tried again on every sweep.
      geodesy::UtmCoord u{0, 0, -1, geodesy::kNAD27};
      if (geodesy::TryLatLonToUTM(a.Position, geodesy::kNAD27, map.UTMZone, u))
        a.UTMCache = u;
      else
        a.UTMCache = geodesy::UtmCoord{0, 0, map.UTMZone, geodesy::kNAD27};
      a.ScreenCache.Map = mapIndex;
    }
    const geodesy::PlanePoint here{a.UTMCache.Easting, a.UTMCache.Northing};
    if (i >= kFirstGeneralSlot) {
      // The first general slot always starts a chain. Area is a fan of triangles from the chain's
      // first point: for A, B, C the second step adds TriangleArea(A, A, B) and the third
      // TriangleArea(A, B, C).
      if (i != kFirstGeneralSlot && a.Style.Line.LineMode == kLineOn && chain) {
        dist += std::hypot(here.X - prev.X, here.Y - prev.Y);
        area += geodesy::TriangleArea(first, prev, here);
      } else {
        dist = 0;
        area = 0;
        first = here;
      }
      prev = here;
      chain = true;
      a.Style.AccumDist = dist;
      a.Style.AccumArea = area;
    } else {
      a.Style.AccumDist = 0;
      a.Style.AccumArea = 0;
    }

    // Positions within 0.001 degree beyond the neatline still count as inside.
    const long double slack = 0.001L;
    const bool outside = a.Position.X < map.WestLon - slack || a.Position.X > map.EastLon + slack ||
                         a.Position.Y < map.SouthLat - slack || a.Position.Y > map.NorthLat + slack;
    const bool placed = annotateCollars || !outside;
    a.OnScreen = placed;
    Pixel px;
    if (placed) {
      px = UtmToCanvas(a.UTMCache.Easting, a.UTMCache.Northing, map, p);
      // Non-finite positions store -1, the unplaced mark; the clamp keeps llround within int64.
      a.ScreenCache.X = std::isfinite(px.x) ? static_cast<int64_t>(std::llround(std::clamp(px.x, -1e12, 1e12))) : -1;
      a.ScreenCache.Y = std::isfinite(px.y) ? static_cast<int64_t>(std::llround(std::clamp(px.y, -1e12, 1e12))) : -1;
    } else {
      a.ScreenCache.X = a.ScreenCache.Y = -1;
    }
    // A line joins this point to the previous one only when both are placed, this one is LineOn
    // and the previous is LineOn or LineStart; the clipped copy goes out and prevPixel keeps the
    // unclipped point.
    if (placed && prevPlaced && a.Style.Line.LineMode == kLineOn && (prevMode == kLineOn || prevMode == kLineStart)) {
      double x0 = prevPixel.x, y0 = prevPixel.y, x1 = px.x, y1 = px.y;
      if (ClipSegment(x0, y0, x1, y1, clip)) lines.push_back({i, {x0, y0}, {x1, y1}});
    }
    prevPlaced = placed;
    prevMode = a.Style.Line.LineMode;
    prevPixel = px;
  }
  return lines;
}

bool DrawnInSecondSweep(const AnnotationSet& set, int slot, const RenderParams& p) {
  const Annotation& a = set.Annotations[slot];
  return a.InUse && a.OnScreen && (p.mode == RenderMode::Screen || slot >= kFirstGeneralSlot);
}

SymbolShape SymbolGeometry(const SymbolStyle& s, const RenderParams& p) {
  SymbolShape shape;
  // A negative SymMarker means no dot; otherwise the dot radius is at least 2 pixels and the label
  // keeps that much room from the point.
  if (s.SymMarker >= 0) {
    shape.dotRadius = std::max(2, PointsToPixels(s.SymMarker, p.dpi));
    shape.gap = shape.dotRadius;
  }
  // SymX and SymY are metres, divided by the absolute pixel size so the sign of mppY does not flip
  // them.
  const double X = static_cast<double>(s.SymX) / std::fabs(p.mppX);
  const double Y = static_cast<double>(s.SymY) / std::fabs(p.mppY);  // north, so upwards on the canvas
  const double rot = static_cast<double>(s.SymRotation);
  // Symbol corners are given with y up; `at` flips y and then turns clockwise by SymRotation.
  auto at = [&](double x, double y) { return TurnClockwise({x, -y}, rot); };
  auto outline = [&](std::initializer_list<std::pair<double, double>> corners) {
    shape.kind = SymbolShape::Kind::Polygon;
    for (auto [x, y] : corners) shape.points.push_back(at(x, y));
  };
  switch (s.SymKind) {
    case kSymbolLine:
    case kSymbolArrow:
      shape.kind = SymbolShape::Kind::Lines;
      shape.points = {{0, 0}, at(X, Y)};
      shape.arrowHead = s.SymKind == kSymbolArrow;
      break;
    case kSymbolTriangle: {
      // The corners lie on a circle of radius side / sqrt 3, at bearings rot, rot+120 and rot+240;
      // side 30 gives a radius of about 17.3 pixels.
      const double side = std::max(X, Y);
      shape.kind = SymbolShape::Kind::Polygon;
      for (double b : {0.0, 120.0, 240.0}) shape.points.push_back(Along(rot + b, side / std::sqrt(3.0)));
      break;
    }
    case kSymbolCircle:
    case kSymbolRing:
      shape.kind = SymbolShape::Kind::Ellipse;
      // X is the diameter, so the radius is X / 2.
      shape.rx = shape.ry = X / 2;
      shape.filled = s.SymKind == kSymbolCircle;
      break;
    case kSymbolEllipse:
      shape.kind = SymbolShape::Kind::Ellipse;
      shape.rx = X / 2;
      shape.ry = Y / 2;
      shape.rotation = rot;
      break;
    case kSymbolSquare: outline({{X / 2, X / 2}, {X / 2, -X / 2}, {-X / 2, -X / 2}, {-X / 2, X / 2}}); break;
    case kSymbolRectangle: outline({{X / 2, Y / 2}, {X / 2, -Y / 2}, {-X / 2, -Y / 2}, {-X / 2, Y / 2}}); break;
    // The point is the rectangle's bottom-left corner here, its bottom centre in the next case and
    // its bottom right in the one after.
    case kSymbolRectBL: outline({{0, 0}, {0, Y}, {X, Y}, {X, 0}}); break;
    case kSymbolRectBC: outline({{X / 2, 0}, {X / 2, Y}, {-X / 2, Y}, {-X / 2, 0}}); break;
    case kSymbolRectBR: outline({{0, 0}, {0, Y}, {-X, Y}, {-X, 0}}); break;
    case kSymbolCross:
      shape.kind = SymbolShape::Kind::Lines;
      shape.points = {at(-X / 2, -Y / 2), at(X / 2, Y / 2), at(X / 2, -Y / 2), at(-X / 2, Y / 2)};
      break;
    case kSymbolWind: {
      // Sizes in multiples of SymWidth points; the staff points into the direction
      // SymRotation, the barbs stand to its right.
      shape.kind = SymbolShape::Kind::Lines;
      // w is SymWidth points in pixels, unrounded; SymX is the speed, and above 120 the staff is
      // 9w longer.
      const double w = s.SymWidth * p.dpi / 72;
      double speed = static_cast<double>(s.SymX);
      double L = 26 * w + (speed > 120 ? 9 * w : 0);
      // `along` runs out along the bearing rot, and `side` toward rot + 90, which is to the
      // staff's right.
      auto P = [&](double side, double along) {
        const Pixel u = Along(rot, 1), r = Along(rot + 90, 1);
        return Pixel{along * u.x + side * r.x, along * u.y + side * r.y};
      };
      shape.points.push_back({0, 0});
      shape.points.push_back(P(0, L));
      // Each 50 of speed draws a pennant as two lines (out 10w, back to the staff 6w lower) and
      // moves 9w inward; the guard caps the pennants at 100.
      for (int guard = 0; speed >= 50 && guard < 100; ++guard) {
        shape.points.push_back(P(0, L));
        shape.points.push_back(P(10 * w, L - 3 * w));
        shape.points.push_back(P(10 * w, L - 3 * w));
        shape.points.push_back(P(0, L - 6 * w));
        L -= 9 * w;
        speed -= 50;
      }
      // Each 10 gives a full barb 10w long that slants 3w toward the tip; barbs are 3w apart.
      // Example: speed 65 gives a pennant at 26w, a barb at 17w and a half barb at 14w.
      for (int guard = 0; speed >= 10 && guard < 100; ++guard) {
        shape.points.push_back(P(0, L));
        shape.points.push_back(P(10 * w, L + 3 * w));
        L -= 3 * w;
        speed -= 10;
      }
      if (speed >= 5) {
        shape.points.push_back(P(0, L));
        shape.points.push_back(P(5 * w, L + 1.5 * w));
      }
      break;
    }
    case kSymbolImage: shape.kind = SymbolShape::Kind::Image; break;
    default: break;
  }
  return shape;
}

Pixel ImageSymbolSize(const SymbolStyle& s, int imageWidth, int imageHeight, const RenderParams& p) {
  // With SymX 0 the image's own pixels count as points: 100 at 144 dpi gives 200. Otherwise SymX
  // 50 m at 2 m per pixel gives 25 pixels, and a 100 x 50 image comes out 12.5 high.
  if (imageWidth <= 0 || imageHeight <= 0) return {0, 0};
  if (s.SymX == 0)
    return {static_cast<double>(PointsToPixels(imageWidth, p.dpi)),
            static_cast<double>(PointsToPixels(imageHeight, p.dpi))};
  double w = static_cast<double>(s.SymX) / std::fabs(p.mppX);
  w = std::max(w, static_cast<double>(s.SymMarker));
  return {w, w * imageHeight / imageWidth};
}

LabelLayout LayoutLabel(const std::vector<double>& lineWidths, double lineHeight, int direction, double rotation,
                        double offsetPixels, double gap, Pixel at) {
  LabelLayout l;
  const double w = lineWidths.empty() ? 0 : *std::max_element(lineWidths.begin(), lineWidths.end());
  const double h = lineHeight * static_cast<double>(lineWidths.size());
  l.blockWidth = w;
  l.blockHeight = h;
  // fmod keeps the sign, so -30 becomes 330 after the correction; angles under half a degree snap
  // to 0.
  double a = std::fmod(rotation, 360.0);
  if (!std::isfinite(a)) a = 0;
  if (a < 0) a += 360;
  if (a < 0.5) a = 0;
  l.angle = a;
  const double c = std::cos(Rad(a)), s = std::sin(Rad(a));
  // Half the bounding box of the turned block, truncated. Example: a 100 x 20 block at 90 degrees
  // gives W 10 and H 50.
  const double bw = std::fabs(w * c) + std::fabs(h * s), bh = std::fabs(h * c) + std::fabs(w * s);
  const double W = std::trunc(bw / 2), H = std::trunc(bh / 2);
  const double g = offsetPixels + gap;
  const double x = at.x, y = at.y;
  // Directions 0 to 7 go clockwise from straight above; the centre sits so that the box edge
  // stands g from the point. Any other value centres the block on the point.
  switch (direction) {
    case 0: l.centre = {x, y - g - H}; break;
    case 1: l.centre = {x + g + W, y - g - H}; break;
    case 2: l.centre = {x + g + W, y}; break;
    case 3: l.centre = {x + g + W, y + g + H}; break;
    case 4: l.centre = {x, y + g + H}; break;
    case 5: l.centre = {x - g - W, y + g + H}; break;
    case 6: l.centre = {x - g - W, y}; break;
    case 7: l.centre = {x - g - W, y - g - H}; break;
    default: l.centre = {x, y}; break;
  }
  for (size_t k = 0; k < lineWidths.size(); ++k) {
    // Counted with y upwards, then turned counter-clockwise by the angle.
    const double ox = -w / 2, oy = h / 2 - lineHeight * static_cast<double>(k);
    const double rx = ox * c - oy * s, ry = ox * s + oy * c;
    l.lineOrigins.push_back({l.centre.x + rx, l.centre.y - ry});
  }
  return l;
}

std::string LabelText(const Annotation& a, const RenderParams& p) {
  std::string out;
  auto add = [&](bool on, const std::string& part) {
    if (!on || part.empty()) return;
    if (!out.empty()) out += "; ";
    out += part;
  };
  add(p.names, a.Name);
  add(p.descriptions, a.Desc);
  add(p.notes, a.Note);
  return out;
}

// At least one line is always returned: an empty text gives one empty line and "a||b" gives "a",
// "" and "b".
std::vector<std::string> SplitLabelLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return lines;
}

PathResult WalkPath(const std::string& path, Pixel start, const RenderParams& p, const ClipRect& clip) {
  PathResult r;
  uint32_t colour = 0xFF0000;
  // The default pen is 2 points wide.
  int width = PointsToPixels(2, p.dpi);
  Pixel cur = start;
  long double east = 0, north = 0;  // metres from the waypoint
  const geodesy::PlanePoint first{0, 0};
  geodesy::PlanePoint prev{0, 0};
  size_t pos = 0;
  // Items are separated by ";". The loop runs while pos <= size so the last item is read, and npos
  // clamps to the end.
  while (pos <= path.size()) {
    const size_t semi = std::min(path.find(';', pos), path.size());
    const std::string item = common::Trim(std::string_view(path).substr(pos, semi - pos));
    pos = semi + 1;
    if (item.empty()) continue;
    const size_t comma = item.find(',');
    if (comma == std::string::npos) {
      // An item without a comma is tried first as a colour, then as a pen width in points.
      if (auto c = ParseColourArgument(item); c && c->valid)
        colour = c->value;
      else if (int32_t n = 0; ParsePlainInteger(item, n))
        width = PointsToPixels(n, p.dpi);
      continue;
    }
    int32_t dx = 0, dy = 0;
    if (!ParsePlainInteger(item.substr(0, comma), dx) || !ParsePlainInteger(item.substr(comma + 1), dy)) continue;
    // Steps are metres east and north; mppY is negative, so a northward step moves up the canvas.
    const Pixel next{cur.x + dx / p.mppX, cur.y + dy / p.mppY};
    // A segment is kept only when both ends lie inside the clip, never cut; the pen position moves
    // on regardless.
    if (clip.Contains(cur) && clip.Contains(next)) r.segments.push_back({colour, width, cur, next});
    cur = next;
    east += dx;
    north += dy;
    const geodesy::PlanePoint here{east, north};
    // Distance is the sum of step lengths ("30,40" adds 50 m); area is a fan of triangles from the
    // waypoint itself.
    r.distance += std::hypot(static_cast<long double>(dx), static_cast<long double>(dy));
    r.area += geodesy::TriangleArea(first, prev, here);
    prev = here;
  }
  return r;
}

SlideShow::Result SlideShow::Start(const AnnotationSet& set) {
  // Resetting to -1 makes the first step land on slot 0.
  pointer_ = -1;
  return Next(set);
}

SlideShow::Result SlideShow::Next(const AnnotationSet& set) { return Step(set, +1); }
SlideShow::Result SlideShow::Previous(const AnnotationSet& set) { return Step(set, -1); }

SlideShow::Result SlideShow::Step(const AnnotationSet& set, int direction) {
  // Steps are only ±1, so one wrap at each end is enough: -1 becomes kLastSlot and kLastSlot + 1
  // becomes 0.
  auto wrap = [](int v) { return v < 0 ? kLastSlot : v > kLastSlot ? 0 : v; };
  int at = wrap(pointer_ + direction);
  for (int n = 0; n < kSlotCount; ++n, at = wrap(at + direction)) {
    const Annotation& a = set.Annotations[at];
    if (a.InUse && a.Style.Slide) {
      pointer_ = at;
      return {at, "Slide " + a.Desc + " shown."};
    }
  }
  // The pointer is left where it was.
  return {-1, "No Slides found."};
}

}  // namespace annotations
