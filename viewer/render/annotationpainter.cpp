#include "viewer/render/annotationpainter.h"

#include <QPainterPath>

#include <cmath>

#include "viewer/annotations/tokens.h"
#include "viewer/qtext.h"

namespace viewer {

namespace fs = std::filesystem;
using annotations::Pixel;

QColor ColourOf(uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

Qt::PenStyle PenStyleOf(int pen) {
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine};
  return pen >= 0 && pen < 5 ? kStyles[pen] : Qt::SolidLine;
}

Qt::BrushStyle BrushStyleOf(int brush) {
  static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,   Qt::VerPattern,
                                               Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return brush >= 0 && brush < 8 ? kStyles[brush] : Qt::SolidPattern;
}

AnnotationPainter::FontEntry& AnnotationPainter::FontFor(const annotations::tTextStyle& t, double dpi) {
  const int px = annotations::FontPixels(t.FontSize, dpi);
  const std::string key = t.FontName + "\x01" + std::to_string(px) + "\x01" + std::to_string(t.FontStyle);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  if (fonts_.size() > 256) fonts_.clear();  // a file with hundreds of fonts: start again
  FontEntry e;
  e.font = QFont(ToQt(t.FontName == "Default" ? std::string("MS Sans Serif") : t.FontName));
  e.font.setPixelSize(px);
  e.font.setBold(t.FontStyle & annotations::kBold);
  e.font.setItalic(t.FontStyle & annotations::kItalic);
  e.font.setUnderline(t.FontStyle & annotations::kUnderline);
  e.metrics = std::make_unique<QFontMetricsF>(e.font);
  return fonts_.emplace(key, std::move(e)).first->second;
}

const QImage* AnnotationPainter::ImageFor(const std::string& name, const AnnotationContext& ctx) {
  auto it = images_.find(name);
  if (it != images_.end()) return it->second.get();
  fs::path written(name);
  if (!written.has_extension()) written += ".bmp";
  std::vector<fs::path> candidates{written};
  for (const fs::path& dir : ctx.imageFolders)
    if (!dir.empty()) candidates.push_back(dir / written.filename());
  std::unique_ptr<QImage> found;
  for (const fs::path& c : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(c, ec)) continue;
    QImage im(QString::fromStdString(c.string()));
    if (im.isNull()) continue;
    // Transparent where the picture has the colour of its bottom-left pixel.
    im = im.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = im.pixel(0, im.height() - 1);
    for (int y = 0; y < im.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(im.scanLine(y));
      for (int x = 0; x < im.width(); ++x)
        if (row[x] == key) row[x] = 0;
    }
    found = std::make_unique<QImage>(std::move(im));
    break;
  }
  if (images_.size() > 64) images_.clear();
  return images_.emplace(name, std::move(found)).first->second.get();
}

void AnnotationPainter::DrawSymbol(QPainter& p, const annotations::AnnoType& a, Pixel at,
                                   const annotations::RenderParams& params, const AnnotationContext& ctx, int& gap) {
  const annotations::TSymbolStyle& s = a.Style.Symbol;
  const annotations::SymbolShape shape = annotations::SymbolGeometry(s, params);
  gap = shape.gap;
  QPen pen(ColourOf(s.SymColor), annotations::PointsToPixels(s.SymWidth, params.dpi), PenStyleOf(s.SymPen));
  QBrush brush(ColourOf(s.SymFill), BrushStyleOf(s.SymBrush));
  p.setPen(pen);
  p.setBrush(brush);
  const QPointF c(at.x, at.y);
  if (shape.dotRadius >= 0) p.drawEllipse(c, shape.dotRadius, shape.dotRadius);
  switch (shape.kind) {
    case annotations::SymbolShape::Kind::Lines:
      for (size_t i = 0; i + 1 < shape.points.size(); i += 2)
        p.drawLine(c + QPointF(shape.points[i].x, shape.points[i].y), c + QPointF(shape.points[i + 1].x, shape.points[i + 1].y));
      if (shape.arrowHead && shape.points.size() >= 2) {
        const Pixel tail = shape.points[shape.points.size() - 2], tip = shape.points.back();
        const double len = std::hypot(tip.x - tail.x, tip.y - tail.y);
        if (len > 0) {
          const double ux = (tip.x - tail.x) / len, uy = (tip.y - tail.y) / len, h = std::min(len / 3, 4.0 * pen.widthF() + 6);
          const QPointF t = c + QPointF(tip.x, tip.y);
          p.drawLine(t, t + QPointF(-h * ux - h * 0.5 * uy, -h * uy + h * 0.5 * ux));
          p.drawLine(t, t + QPointF(-h * ux + h * 0.5 * uy, -h * uy - h * 0.5 * ux));
        }
      }
      break;
    case annotations::SymbolShape::Kind::Polygon: {
      QPolygonF poly;
      for (const Pixel& v : shape.points) poly << c + QPointF(v.x, v.y);
      p.drawPolygon(poly);
      break;
    }
    case annotations::SymbolShape::Kind::Ellipse:
      if (!shape.filled) p.setBrush(Qt::NoBrush);
      p.save();
      p.translate(c);
      p.rotate(shape.rotation);
      p.drawEllipse(QPointF(0, 0), shape.rx, shape.ry);
      p.restore();
      break;
    case annotations::SymbolShape::Kind::Image: {
      const QImage* im = ImageFor(s.SymImage, ctx);
      if (!im) {
        p.setPen(ColourOf(a.Style.Text.FontColor));
        p.setFont(FontFor(a.Style.Text, params.dpi).font);
        p.drawText(c, ToQt("[Image " + fs::path(s.SymImage).filename().string() + " missing!]"));
        break;
      }
      const Pixel size = annotations::ImageSymbolSize(s, im->width(), im->height(), params);
      p.drawImage(QRectF(at.x - size.x / 2, at.y - size.y / 2, size.x, size.y), *im);
      gap = static_cast<int>(std::max(size.x, size.y) / 2);
      break;
    }
    default: break;
  }
}

void AnnotationPainter::DrawLabel(QPainter& p, const annotations::AnnoType& a, Pixel at, int gap,
                                  const annotations::RenderParams& params, const AnnotationContext& ctx) {
  std::string text = annotations::LabelText(a, params);
  if (text.empty()) return;
  if (ctx.env) text = annotations::ExpandTokens(text, a, *ctx.env);
  if (text.empty()) return;
  const annotations::tTextStyle& t = a.Style.Text;
  FontEntry& f = FontFor(t, params.dpi);
  std::vector<QString> lines;
  std::vector<double> widths;
  for (const std::string& l : annotations::SplitLabelLines(text)) {
    lines.push_back(ToQt(l));
    widths.push_back(f.metrics->horizontalAdvance(lines.back()));
  }
  const double lineHeight = f.metrics->height();
  const annotations::LabelLayout layout =
      annotations::LayoutLabel(widths, lineHeight, t.TextDirection, static_cast<double>(t.TextRotation),
                               annotations::PointsToPixels(t.TextOffset, params.dpi), gap, at);
  p.setFont(f.font);
  const double ascent = f.metrics->ascent();
  const bool halo = t.TextBackStyle == 1;
  const bool box = t.TextBackStyle == 0;
  const QColor fore = ColourOf(t.FontColor), back = ColourOf(t.TextBackColor);
  for (size_t k = 0; k < lines.size(); ++k) {
    p.save();
    p.translate(layout.lineOrigins[k].x, layout.lineOrigins[k].y);
    if (layout.angle != 0) p.rotate(-layout.angle);
    if (box) p.fillRect(QRectF(0, 0, widths[k], lineHeight), back);
    if (halo) {
      p.setPen(back);
      const int reach = t.FontSize > 11 ? 2 : 1;
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
          if (std::max(std::abs(dx), std::abs(dy)) == 1 || std::max(std::abs(dx), std::abs(dy)) == 2)
            p.drawText(QPointF(dx, ascent + dy), lines[k]);
    }
    p.setPen(fore);
    p.drawText(QPointF(0, ascent), lines[k]);
    p.restore();
  }
}

void AnnotationPainter::DrawAnnotations(QPainter& p, annotations::tAnnoSet& set, const annotations::RenderParams& params,
                                        const AnnotationContext& ctx) {
  if (!ctx.map || ctx.map->UTMScaleX == 0 || params.mppX == 0 || params.mppY == 0) return;
  const annotations::ClipRect clip = annotations::ClipOf(params);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);

  // Joining lines. A pen other than solid is drawn one point wide (the annotation keeps
  // its width).
  p.setBackgroundMode(Qt::OpaqueMode);
  for (const annotations::JoinLine& l : annotations::FirstSweep(set, *ctx.map, ctx.mapIndex, params, ctx.annotateCollars)) {
    const annotations::tLineStyle& s = set.Annotations[l.slot].Style.Line;
    const int width = annotations::PointsToPixels(s.LinePen == 0 ? s.LineWidth : 1, params.dpi);
    QPen pen(ColourOf(s.LineColor), width, PenStyleOf(s.LinePen), Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBackground(ColourOf(s.LineBackColor));
    p.drawLine(QPointF(l.from.x, l.from.y), QPointF(l.to.x, l.to.y));
  }
  p.setBackgroundMode(Qt::TransparentMode);

  for (int i = 0; i <= annotations::kLastSlot; ++i) {
    if (!annotations::DrawnInSecondSweep(set, i, params)) continue;
    annotations::AnnoType& a = set.Annotations[i];
    const Pixel at = annotations::UtmToCanvas(a.UTMCache.Easting, a.UTMCache.Northing, *ctx.map, params);
    try {
      if (!a.Style.Path.empty()) {
        const annotations::PathResult path = annotations::WalkPath(a.Style.Path, at, params, clip);
        a.Style.AccumDist = 0;
        a.Style.AccumArea = 0;
        if (a.Name.find('%') != std::string::npos || a.Desc.find('%') != std::string::npos) {
          a.Style.AccumDist = path.distance;
          a.Style.AccumArea = path.area;
        }
        for (const annotations::PathSegment& s : path.segments) {
          p.setPen(QPen(ColourOf(s.colour), s.widthPixels, Qt::SolidLine, Qt::RoundCap));
          p.drawLine(QPointF(s.from.x, s.from.y), QPointF(s.to.x, s.to.y));
        }
      }
      if (!clip.Contains(at)) continue;
      int gap = 0;
      DrawSymbol(p, a, at, params, ctx, gap);
      DrawLabel(p, a, at, gap, params, ctx);
    } catch (...) {
      // One broken annotation never stops the others.
    }
  }
  p.restore();
}

}  // namespace viewer
