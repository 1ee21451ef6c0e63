/*
 * Draws the map-derived overlays in three optional layers: graticule ticks with their labels, the
 * UTM grid with its labels, and red frame lines. Every drawing happens between one painter save
 * and restore. Geographic points reach the canvas by converting them to NAD27 UTM in the map's own
 * zone and then to canvas pixels. Meridians and parallels are drawn as chains of short clipped
 * segments because they bend in UTM. Labels appear only when the render mode is not Screen.
 */
#include "viewer/render/annotationpainter.h"

#include <QPainterPath>

#include <cmath>

#include "geodesy/coordformat.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/maptable.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/qtext.h"

// The drawings over the map that come from the map itself rather than from annotations:
// the UTM grid, the graticule ticks and the frame lines.

namespace viewer {

using annotations::Pixel;

namespace {

// A label on a white box, centred on `at` (turned by `angle` degrees counter-clockwise).
void BoxedText(QPainter& p, const QFont& font, const QString& text, QPointF at, double angle, QColor colour) {
  // The box is the text's advance plus one pixel on each side, centred on the origin, so after the
  // translate the label is centred on `at`.
  const QFontMetricsF fm(font);
  const QRectF box(-fm.horizontalAdvance(text) / 2 - 1, -fm.height() / 2, fm.horizontalAdvance(text) + 2, fm.height());
  p.save();
  p.translate(at);
  // Qt rotates clockwise on a y-down canvas, so the angle is negated to turn the label
  // counter-clockwise.
  if (angle != 0) p.rotate(-angle);
  p.fillRect(box, Qt::white);
  p.setFont(font);
  p.setPen(colour);
  // The baseline sits at the box top plus the ascent, so the glyphs fill the box, starting one
  // pixel in from its left edge.
  p.drawText(QPointF(box.left() + 1, box.top() + fm.ascent()), text);
  p.restore();
}

}  // namespace

void AnnotationPainter::DrawOverlays(QPainter& p, const annotations::RenderParams& params,
                                     const AnnotationContext& ctx) {
  // Without a map or with a zero horizontal UTM scale, nothing at all is drawn.
  if (!ctx.map || ctx.map->UTMScaleX == 0) return;
  const maplib::MapInfoRecord& m = *ctx.map;
  const bool output = params.mode != annotations::RenderMode::Screen;
  const bool fine = FineGrid(ctx.mapType, ctx.mapIndex);
  const annotations::ClipRect clip = annotations::ClipOf(params);
  p.save();
  auto toCanvas = [&](long double lat, long double lon, Pixel& out) {
    geodesy::UtmCoord u{0, 0, -1, geodesy::kNAD27};
    if (!geodesy::TryLatLonToUTM(geodesy::MakeLatLon(lat, lon), geodesy::kNAD27, m.UTMZone, u)) return false;
    out = annotations::UtmToCanvas(u.Easting, u.Northing, m, params);
    return true;
  };
  // Meridians and parallels, each a polyline through UTM, clipped.
  auto graticuleLine = [&](long double lat0, long double lon0, long double lat1, long double lon1) {
    // A meridian or parallel is curved in UTM, so it is drawn as 16 chords between converted
    // points rather than one straight line between its ends.
    constexpr int kPieces = 16;
    Pixel prev;
    bool have = toCanvas(lat0, lon0, prev);
    for (int i = 1; i <= kPieces; ++i) {
      Pixel next;
      const long double t = static_cast<long double>(i) / kPieces;
      // A failed conversion clears `have` without moving `prev`, so the next good point starts a
      // new run instead of bridging the gap.
      if (!toCanvas(lat0 + (lat1 - lat0) * t, lon0 + (lon1 - lon0) * t, next)) {
        have = false;
        continue;
      }
      double x0 = prev.x, y0 = prev.y, x1 = next.x, y1 = next.y;
      // ClipSegment trims the copies, which leaves `prev` and `next` intact for the following
      // piece.
      if (have && annotations::ClipSegment(x0, y0, x1, y1, clip)) p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
      prev = next;
      have = true;
    }
  };
  if (params.collarTicks) {
    // Ticks fall every minute (1/60 degree) on a fine grid, and every tenth of a degree otherwise.
    const long double step = fine ? 1.0L / 60 : 0.1L;
    QPen pen(QColor(0, 0, 255), std::max(1, annotations::PointsToPixels(0.5, params.dpi)), Qt::DotLine);
    QFont font("Arial");
    font.setPixelSize(annotations::FontPixels(8, params.dpi));
    // The first meridian is the first multiple of `step` at or east of WestLon. For example,
    // WestLon -109.5 with step 0.1 gives ceil(-1095 - 1e-9) = -1095, so the line is at -109.5. The
    // 1e-9 tolerance keeps a bound that lies on a multiple.
    for (long double lon = std::ceil(m.WestLon / step - 1e-9L) * step; lon <= m.EastLon + 1e-9L; lon += step) {
      p.setPen(pen);
      // Each meridian runs one step past the north and south edges, so the clip rectangle, not the
      // loop, decides where it ends.
      graticuleLine(m.NorthLat + step, lon, m.SouthLat - step, lon);
      Pixel top;
      // The label's x is where the meridian stands one step north of the map. Its y is fixed 6
      // pixels above the clip rectangle.
      if (output && toCanvas(m.NorthLat + step, lon, top))
        BoxedText(p, font, ToQt(geodesy::LonText(geodesy::kFormatDMS, true, lon)), QPointF(top.x, clip.top - 6), 0,
                  QColor(0, 0, 255));
    }
    for (long double lat = std::ceil(m.SouthLat / step - 1e-9L) * step; lat <= m.NorthLat + 1e-9L; lat += step) {
      p.setPen(pen);
      graticuleLine(lat, m.WestLon - step, lat, m.EastLon + step);
      Pixel left;
      // Latitude labels are turned 90 degrees and set 6 pixels left of the clip rectangle, at the
      // parallel's height one step west of the map.
      if (output && toCanvas(lat, m.WestLon - step, left))
        BoxedText(p, font, ToQt(geodesy::LatText(geodesy::kFormatDMS, true, lat)), QPointF(clip.left - 6, left.y), 90,
                  QColor(0, 0, 255));
    }
  }
  if (params.grid) {
    const UtmGrid grid =
        ComputeUtmGridAt(m, fine, std::fabs(params.mppX), params.originX, params.originY, params.width, params.height);
    // The pen is half a point wide at the output dpi and never under one pixel. At 300 dpi,
    // lround(2.08) gives 2 pixels.
    QPen pen(Qt::black, std::max(1, static_cast<int>(std::lround(0.5 * params.dpi / 72))), Qt::DotLine);
    QFont font("Arial");
    // The font is 8 points at the output dpi, never below 6 pixels. At 96 dpi, 8*96/72 = 10.67
    // rounds to 11.
    font.setPixelSize(std::max(6, std::max(1, static_cast<int>(std::lround(8 * params.dpi / 72)))));
    // Easting labels are centred half a line below the top edge and northing labels half a line
    // right of the left edge, so they stay on the canvas.
    const double half = QFontMetricsF(font).height() / 2;
    for (const GridLine& l : grid.eastings) {
      p.setPen(pen);
      p.drawLine(QPointF(l.position, 0), QPointF(l.position, params.height));
      if (output)
        BoxedText(p, font, ToQt(geodesy::FormatGrouped(0, l.metres)), QPointF(l.position, half), 0, Qt::black);
    }
    for (const GridLine& l : grid.northings) {
      p.setPen(pen);
      p.drawLine(QPointF(0, l.position), QPointF(params.width, l.position));
      if (output)
        BoxedText(p, font, ToQt(geodesy::FormatGrouped(0, l.metres)), QPointF(half, l.position), 90, Qt::black);
    }
  }
  if (params.frameLines) {
    p.setPen(QPen(Qt::red, 1));
    // Each frame line crosses the whole canvas. The x positions come from the west and east UTM
    // bounds, and the y positions from the north and south bounds.
    for (long double e : {m.WUTM, m.EUTM}) {
      const double x = annotations::UtmToCanvas(e, m.NUTM, m, params).x;
      p.drawLine(QPointF(x, 0), QPointF(x, params.height));
    }
    for (long double n : {m.NUTM, m.SUTM}) {
      const double y = annotations::UtmToCanvas(m.WUTM, n, m, params).y;
      p.drawLine(QPointF(0, y), QPointF(params.width, y));
    }
  }
  // This pairs with the save above, so pens and fonts set here do not leak to the caller.
  p.restore();
}

}  // namespace viewer
