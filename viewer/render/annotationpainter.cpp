/*
 * Draws a set of annotations with a QPainter and keeps what it has drawn for later passes. The
 * fonts, image files, symbol pictures and label pictures are held in caches keyed by their style
 * bytes. Joining lines, symbols and labels go through Place and PlaceLine. When the painter copies
 * pictures pixel for pixel, these wait in a pending list. PlacePending then uses a coverage mask
 * to leave out those wholly under opaque pictures placed later. Anything drawn directly (drawings,
 * paths, large symbols) first calls PlacePending, so the order of stacking stays as drawn.
 */
#include "viewer/render/annotationpainter.h"

#include <QPainterPath>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "annotations/dxf.h"
#include "annotations/tokens.h"
#include "geodesy/coordformat.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/maptable.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/qtext.h"

namespace viewer {

namespace fs = std::filesystem;
using annotations::Pixel;

// The low byte is red, then green, then blue; for example 0x0000FF gives pure red and 0xFF0000
// pure blue. The top byte is ignored.
QColor ColourOf(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Codes 0 to 4 pick solid, dash, dot, dash-dot and dash-dot-dot; any other code falls back to
// solid.
Qt::PenStyle PenStyleOf(int pen) {
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine};
  return pen >= 0 && pen < 5 ? kStyles[pen] : Qt::SolidLine;
}

// Codes 0 to 7 index the table; any other code falls back to a solid fill.
Qt::BrushStyle BrushStyleOf(int brush) {
  static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                               Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                               Qt::CrossPattern, Qt::DiagCrossPattern};
  return brush >= 0 && brush < 8 ? kStyles[brush] : Qt::SolidPattern;
}

// Fonts are cached by name, pixel size and style, joined with \x01 so that no two combinations run
// together into the same key.
AnnotationPainter::FontEntry& AnnotationPainter::FontFor(const annotations::TextStyle& t, double dpi) {
  const int px = annotations::FontPixels(t.FontSize, dpi);
  const std::string key = t.FontName + "\x01" + std::to_string(px) + "\x01" + std::to_string(t.FontStyle);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // Clearing the map destroys every earlier entry, so callers use the returned reference at once
  // and do not keep it.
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

// Looks for the file as written, with ".bmp" added when it has no extension. It then tries the
// same file name in each non-empty image folder, in order, and the first file that loads wins.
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
  // The result is stored even when nothing was found. A null entry stops later calls from
  // searching the disk again for the same name.
  if (images_.size() > 64) images_.clear();
  return images_.emplace(name, std::move(found)).first->second.get();
}

// Draws one symbol centred on c. The dot and the shape share the pen and brush set here, except
// that an unfilled ellipse drops its brush.
void AnnotationPainter::PaintSymbol(QPainter& p, const annotations::SymbolShape& shape,
                                    const annotations::SymbolStyle& s, QPointF c, double dpi) {
  QPen pen(ColourOf(s.SymColor), annotations::PointsToPixels(s.SymWidth, dpi), PenStyleOf(s.SymPen));
  p.setPen(pen);
  p.setBrush(QBrush(ColourOf(s.SymFill), BrushStyleOf(s.SymBrush)));
  if (shape.dotRadius >= 0) p.drawEllipse(c, shape.dotRadius, shape.dotRadius);
  switch (shape.kind) {
    case annotations::SymbolShape::Kind::Lines:
      // Points are taken in pairs as separate segments; an odd last point is not drawn as a line.
      for (size_t i = 0; i + 1 < shape.points.size(); i += 2)
        p.drawLine(c + QPointF(shape.points[i].x, shape.points[i].y),
                   c + QPointF(shape.points[i + 1].x, shape.points[i + 1].y));
      // The head follows the last segment. For example, tail (0,0), tip (30,0) and pen width 1
      // give h = min(10, 10) = 10, with barbs to (-10,5) and (-10,-5) from the tip.
      if (shape.arrowHead && shape.points.size() >= 2) {
        const Pixel tail = shape.points[shape.points.size() - 2], tip = shape.points.back();
        const double len = std::hypot(tip.x - tail.x, tip.y - tail.y);
        if (len > 0) {
          const double ux = (tip.x - tail.x) / len, uy = (tip.y - tail.y) / len,
                       h = std::min(len / 3, 4.0 * pen.widthF() + 6);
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
      // save and restore keep the rotation from reaching anything the caller draws later.
      p.save();
      p.translate(c);
      p.rotate(shape.rotation);
      p.drawEllipse(QPointF(0, 0), shape.rx, shape.ry);
      p.restore();
      break;
    default: break;
  }
}

const AnnotationPainter::Sprite* AnnotationPainter::SymbolSprite(QPainter& p, const annotations::SymbolStyle& s,
                                                                 const annotations::RenderParams& params) {
  // The key is the raw bytes of everything the picture depends on (no text formatting:
  // this runs for every symbol of every pass).
  struct Key {
    double y, x, rotation, mppX, mppY, dpi;
    uint32_t colour, fill;
    int32_t marker, width;
    uint8_t kind, pen, brush;
  } k;
  // Zeroing first clears the padding bytes, so memcmp and the byte string compare only the fields
  // set below.
  std::memset(&k, 0, sizeof k);
  k.y = static_cast<double>(s.SymY);
  k.x = static_cast<double>(s.SymX);
  k.rotation = static_cast<double>(s.SymRotation);
  k.mppX = params.mppX;
  k.mppY = params.mppY;
  k.dpi = params.dpi;
  k.colour = s.SymColor;
  k.fill = s.SymFill;
  k.marker = s.SymMarker;
  k.width = s.SymWidth;
  k.kind = s.SymKind;
  k.pen = s.SymPen;
  k.brush = s.SymBrush;
  // Neighbouring waypoints mostly share their style: the last one found is checked first.
  if (lastSymbol_ && lastSymbol_->key.size() == sizeof k && std::memcmp(lastSymbol_->key.data(), &k, sizeof k) == 0)
    return lastSymbol_;
  const std::string buf(reinterpret_cast<const char*>(&k), sizeof k);
  auto it = symbols_.find(buf);
  // An entry with no picture records that this style is drawn directly. It returns null and is
  // never made the last symbol.
  if (it != symbols_.end() && it->second.width > 0) lastSymbol_ = &it->second;
  if (it != symbols_.end()) return it->second.width > 0 ? &it->second : nullptr;
  if (symbols_.size() > 512) {
    // Placements hold pointers to images in symbols_, so they must be drawn before the map is
    // cleared; lastSymbol_ would dangle too.
    PlacePending(p);  // waiting placements point into the pictures
    symbols_.clear();
    lastSymbol_ = nullptr;
  }
  Sprite sprite;
  sprite.key = buf;
  const annotations::SymbolShape shape = annotations::SymbolGeometry(s, params);
  // The extent of everything the symbol draws, with room for the pen.
  double reach = std::max(0, shape.dotRadius);
  for (const Pixel& v : shape.points) reach = std::max({reach, std::fabs(v.x), std::fabs(v.y)});
  reach = std::max({reach, shape.rx, shape.ry});
  if (shape.arrowHead) reach += 4.0 * annotations::PointsToPixels(s.SymWidth, params.dpi) + 6;
  reach += annotations::PointsToPixels(s.SymWidth, params.dpi) + 2;
  // Large symbols (and images) are drawn each time; a picture of them would cost more.
  if (shape.kind != annotations::SymbolShape::Kind::Image && reach <= 256) {
    // The side is odd, so the centre falls in the middle of a pixel. For example, reach 5.3 gives
    // side 13 and mid 6.5, and the offset places the picture's middle on the symbol's point.
    const int side = static_cast<int>(std::ceil(reach)) * 2 + 1;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter sp(&picture);
    sp.setRenderHint(QPainter::Antialiasing, true);
    const double mid = side / 2.0;
    PaintSymbol(sp, shape, s, QPointF(mid, mid), params.dpi);
    sp.end();
    sprite.Made(std::move(picture));
    sprite.offset = QPointF(-mid, -mid);
  }
  // Symbols too large for a picture are stored with width 0, so the next call returns null at
  // once.
  auto& stored = symbols_.emplace(sprite.key, std::move(sprite)).first->second;
  return stored.width > 0 ? &stored : nullptr;
}

// gap is set for DrawLabel: how far the label keeps from the symbol's point.
void AnnotationPainter::DrawSymbol(QPainter& p, const annotations::Annotation& a, Pixel at,
                                   const annotations::RenderParams& params, const AnnotationContext& ctx, int& gap) {
  const annotations::SymbolStyle& s = a.Style.Symbol;
  const QPointF c(at.x, at.y);
  if (s.SymKind != annotations::kSymbolImage) {
    if (const Sprite* sprite = SymbolSprite(p, s, params)) {
      // A negative marker means no gap; otherwise the gap is at least 2 pixels.
      gap = s.SymMarker >= 0 ? std::max(2, annotations::PointsToPixels(s.SymMarker, params.dpi)) : 0;
      Place(p, *sprite, (c + sprite->offset).toPoint());  // whole pixels: a plain copy
      return;
    }
  }
  // Anything drawn directly must not be covered by pictures still waiting that were placed before
  // it.
  PlacePending(p);
  const annotations::SymbolShape shape = annotations::SymbolGeometry(s, params);
  gap = shape.gap;
  // A symbol sized beyond any screen (a typing slip of many digits) is not drawn: the
  // painter would spend its time on coordinates nobody can see.
  double reach = std::max({0.0, shape.rx, shape.ry});
  for (const Pixel& v : shape.points) reach = std::max({reach, std::fabs(v.x), std::fabs(v.y)});
  // The test is written as !(reach < 1e6), so a NaN reach is skipped too.
  if (!(reach < 1e6)) return;
  PaintSymbol(p, shape, s, c, params.dpi);
  if (shape.kind != annotations::SymbolShape::Kind::Image) return;
  const QImage* im = ImageFor(s.SymImage, ctx);
  // A missing image is shown as a text note in the label's font and colour.
  if (!im) {
    p.setPen(ColourOf(a.Style.Text.FontColor));
    p.setFont(FontFor(a.Style.Text, params.dpi).font);
    p.drawText(c, ToQt("[Image " + fs::path(s.SymImage).filename().string() + " missing!]"));
    return;
  }
  const Pixel size = annotations::ImageSymbolSize(s, im->width(), im->height(), params);
  p.drawImage(QRectF(at.x - size.x / 2, at.y - size.y / 2, size.x, size.y), *im);
  // The label keeps clear of half the larger side of the image as drawn.
  gap = static_cast<int>(std::max(size.x, size.y) / 2);
}

void AnnotationPainter::PaintLabelLines(QPainter& p, const annotations::TextStyle& t, const FontEntry& f,
                                        const std::vector<QString>& lines, const std::vector<double>& widths) {
  // Lines from the block's top-left corner at (0, 0).
  p.setFont(f.font);
  const double ascent = f.metrics->ascent(), lineHeight = f.metrics->height();
  // TextBackStyle 1 is a halo around the letters and 0 is a box behind each line; any other value
  // draws neither.
  const bool halo = t.TextBackStyle == 1;
  const bool box = t.TextBackStyle == 0;
  const QColor fore = ColourOf(t.FontColor), back = ColourOf(t.TextBackColor);
  for (size_t k = 0; k < lines.size(); ++k) {
    const double top = lineHeight * static_cast<double>(k);
    // Each line's box is only as wide as that line.
    if (box) p.fillRect(QRectF(0, top, widths[k], lineHeight), back);
    if (halo) {
      p.setPen(back);
      const int reach = t.FontSize > 11 ? 2 : 1;
      // The text is drawn again in the back colour at every offset in a square around it: 8 copies
      // for reach 1 and 24 for reach 2. The foreground is then drawn on top.
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
          if (dx != 0 || dy != 0) p.drawText(QPointF(dx, top + ascent + dy), lines[k]);
    }
    p.setPen(fore);
    p.drawText(QPointF(0, top + ascent), lines[k]);
  }
}

// Each slot has one picture, which is drawn again only when its style, font name or text changes.
const AnnotationPainter::Sprite& AnnotationPainter::LabelSprite(int slot, const annotations::Annotation& a,
                                                                const std::string& text, double dpi) {
  const annotations::TextStyle& t = a.Style.Text;
  struct Key {
    double rotation, dpi;
    uint32_t fontColour, backColour;
    int32_t size;
    uint8_t style, backStyle;
  } k;
  std::memset(&k, 0, sizeof k);
  k.rotation = static_cast<double>(t.TextRotation);
  k.dpi = dpi;
  k.fontColour = t.FontColor;
  k.backColour = t.TextBackColor;
  k.size = t.FontSize;
  k.style = t.FontStyle;
  k.backStyle = t.TextBackStyle;
  // Growing to the full slot count at once means the vector is resized only once. This requires
  // slot < kSlotCount.
  if (labels_.size() <= static_cast<size_t>(slot)) labels_.resize(annotations::kSlotCount);
  Sprite& sprite = labels_[slot];
  // The key is the style's bytes, the font name and the text; compared in place, so an
  // unchanged label costs no allocation.
  const size_t fontAt = sizeof k, textAt = sizeof k + t.FontName.size() + 1;
  // The stored key is laid out as style bytes, then font name, then '\0', then text. Checking the
  // length and the '\0' first stops a different split between name and text from matching.
  if (sprite.key.size() == textAt + text.size() && std::memcmp(sprite.key.data(), &k, sizeof k) == 0 &&
      sprite.key.compare(fontAt, t.FontName.size(), t.FontName) == 0 && sprite.key[textAt - 1] == '\0' &&
      sprite.key.compare(textAt, text.size(), text) == 0)
    return sprite;
  std::string key;
  key.reserve(textAt + text.size());
  key.append(reinterpret_cast<const char*>(&k), sizeof k);
  key += t.FontName;
  key += '\0';
  key += text;
  sprite = Sprite{};
  sprite.key = std::move(key);
  FontEntry& f = FontFor(t, dpi);
  std::vector<QString> lines;
  for (const std::string& l : annotations::SplitLabelLines(text)) {
    lines.push_back(ToQt(l));
    sprite.lineWidths.push_back(f.metrics->horizontalAdvance(lines.back()));
  }
  sprite.lineHeight = f.metrics->height();
  const double w = *std::max_element(sprite.lineWidths.begin(), sprite.lineWidths.end());
  const double h = sprite.lineHeight * static_cast<double>(lines.size());
  // The angle is brought into [0, 360): for example -90 becomes 270. Angles that are not finite,
  // and angles under half a degree, count as unturned.
  double angle = std::fmod(static_cast<double>(t.TextRotation), 360.0);
  if (!std::isfinite(angle)) angle = 0;
  if (angle < 0) angle += 360;
  if (angle < 0.5) angle = 0;
  // The fast case needs an RGB32 picture, whose missing alpha channel makes Made mark it opaque.
  // This lets PlacePending hide whatever lies wholly under it.
  if (angle == 0 && lines.size() == 1 && t.TextBackStyle == 0) {
    // One unturned line on its box: an opaque picture of exactly the box, which is
    // copied, not blended, when placed.
    const int iw = std::max(1, static_cast<int>(std::ceil(w))), ih = std::max(1, static_cast<int>(std::ceil(h)));
    QImage picture(iw, ih, QImage::Format_RGB32);
    picture.fill(ColourOf(t.TextBackColor));
    QPainter sp(&picture);
    sp.setRenderHint(QPainter::TextAntialiasing, true);
    PaintLabelLines(sp, t, f, lines, sprite.lineWidths);
    sp.end();
    sprite.Made(std::move(picture));
    sprite.offset = QPointF(-w / 2, -h / 2);
    return sprite;
  }
  // The block turned about its centre, with room for the halo.
  const double rad = angle * 3.14159265358979323846 / 180;
  // This is the box of the turned block plus 6 pixels of margin for the halo. For example, w 100,
  // h 20 at 90 degrees gives bw 26 and bh 106.
  const double bw = std::fabs(w * std::cos(rad)) + std::fabs(h * std::sin(rad)) + 6;
  const double bh = std::fabs(h * std::cos(rad)) + std::fabs(w * std::sin(rad)) + 6;
  const int iw = std::max(1, static_cast<int>(std::ceil(bw))), ih = std::max(1, static_cast<int>(std::ceil(bh)));
  // The key is already set, so a repeat call returns this empty picture without drawing it again,
  // and DrawLabel skips it.
  if (static_cast<qint64>(iw) * ih > 16 * 1024 * 1024) return sprite;  // absurd: drawn as nothing
  QImage picture(iw, ih, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter sp(&picture);
  sp.setRenderHint(QPainter::TextAntialiasing, true);
  sp.translate(iw / 2.0, ih / 2.0);
  // Qt turns positive angles clockwise on screen, so the angle is negated to turn the text
  // counter-clockwise.
  if (angle != 0) sp.rotate(-angle);
  sp.translate(-w / 2, -h / 2);
  PaintLabelLines(sp, t, f, lines, sprite.lineWidths);
  sp.end();
  sprite.Made(std::move(picture));
  sprite.offset = QPointF(-iw / 2.0, -ih / 2.0);
  return sprite;
}

void AnnotationPainter::DrawLabel(QPainter& p, int slot, const annotations::Annotation& a, Pixel at, int gap,
                                  const annotations::RenderParams& params, const AnnotationContext& ctx) {
  // An empty label is skipped both before and after its tokens are expanded.
  std::string text = annotations::LabelText(a, params);
  if (text.empty()) return;
  if (ctx.env) text = annotations::ExpandTokens(text, a, *ctx.env);
  if (text.empty()) return;
  const Sprite& sprite = LabelSprite(slot, a, text, params.dpi);
  if (sprite.width == 0) return;
  const annotations::TextStyle& t = a.Style.Text;
  // The layout uses the block's unturned line sizes, the symbol's gap and the text offset to find
  // the label's centre. The picture's offset then turns that centre into its top-left corner,
  // rounded to whole pixels.
  const annotations::LabelLayout layout = annotations::LayoutLabel(
      sprite.lineWidths, sprite.lineHeight, t.TextDirection, static_cast<double>(t.TextRotation),
      annotations::PointsToPixels(t.TextOffset, params.dpi), gap, at);
  Place(p, sprite, (QPointF(layout.centre.x, layout.centre.y) + sprite.offset).toPoint());
}

void AnnotationPainter::Sprite::Made(QImage picture) {
  image = std::move(picture);
  width = image.isNull() ? 0 : image.width();
  height = image.isNull() ? 0 : image.height();
  // Labels made as RGB32 have no alpha channel and so count as opaque; ARGB pictures never do.
  opaque = !image.hasAlphaChannel();
}

void AnnotationPainter::Place(QPainter& p, const Sprite& sprite, QPoint at) {
  if (!deferring_) {
    p.drawImage(at, sprite.image);
    return;
  }
  // Only a pointer to the sprite's image is kept. The sprite must stay in its cache until
  // PlacePending runs. The position is stored in device pixels.
  pending_.push_back(Placement{&sprite.image, at + deviceOffset_, sprite.width, sprite.height, sprite.opaque, -1});
}

void AnnotationPainter::PlaceLine(QPainter& p, const QLineF& line, const QPen& pen, const QColor& background) {
  if (!deferring_) {
    p.setPen(pen);
    p.setBackground(background);
    p.drawLine(line);
    return;
  }
  // Every pixel the stroke may touch, smoothing and caps included.
  const double reach = std::max(1.0, pen.widthF()) / 2 + 2;
  const QRectF r = QRectF(line.p1(), line.p2()).normalized().adjusted(-reach, -reach, reach, reach);
  if (!(r.width() < 1e6 && r.height() < 1e6)) {  // beyond any screen: not worth a mask
    PlacePending(p);
    p.setPen(pen);
    p.setBackground(background);
    // Opaque background mode fills the gaps of dashes with the line's back colour.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.drawLine(line);
    p.setBackgroundMode(Qt::TransparentMode);
    return;
  }
  const int x0 = static_cast<int>(std::floor(r.left())), y0 = static_cast<int>(std::floor(r.top()));
  const int x1 = static_cast<int>(std::ceil(r.right())), y1 = static_cast<int>(std::ceil(r.bottom()));
  pending_.push_back(
      Placement{nullptr, QPoint(x0, y0) + deviceOffset_, x1 - x0, y1 - y0, false, static_cast<int>(lines_.size())});
  lines_.push_back(PendingLine{line, pen, background});
}

void AnnotationPainter::PlacePending(QPainter& p) {
  if (pending_.empty()) return;
  const size_t n = pending_.size();
  shows_.assign(n, 1);
  // A single placement is always drawn. Placements that lie wholly off the device count as hidden,
  // because the mask's Hidden reports true for them.
  if (n > 1) {
    // Last to first: what is under opaque pictures placed later never shows.
    coverage_.Reset(deviceSize_.width(), deviceSize_.height());
    for (size_t i = n; i-- > 0;) {
      const Placement& pl = pending_[i];
      const int x0 = pl.at.x(), y0 = pl.at.y(), x1 = x0 + pl.width, y1 = y0 + pl.height;
      if (coverage_.Hidden(x0, y0, x1, y1)) {
        shows_[i] = 0;
      } else if (pl.opaque) {
        coverage_.Cover(x0, y0, x1, y1);
      }
    }
  }
  bool opaqueBackground = false;  // lines fill the gaps of their dashes
  // Drawing goes first to last, so the visible pictures stack as they were placed.
  for (size_t i = 0; i < n; ++i) {
    if (!shows_[i]) continue;
    const Placement& pl = pending_[i];
    if (pl.line < 0) {
      // Subtracting the offset turns device pixels back into the painter's coordinates.
      p.drawImage(pl.at - deviceOffset_, *pl.image);
      continue;
    }
    if (!opaqueBackground) p.setBackgroundMode(Qt::OpaqueMode);
    opaqueBackground = true;
    const PendingLine& l = lines_[pl.line];
    p.setPen(l.pen);
    p.setBackground(l.background);
    p.drawLine(l.line);
  }
  if (opaqueBackground) p.setBackgroundMode(Qt::TransparentMode);
  pending_.clear();
  lines_.clear();
}

void AnnotationPainter::DrawDxf(QPainter& p, const annotations::Annotation& a, Pixel at,
                                const annotations::RenderParams& params, const annotations::ClipRect& clip,
                                const AnnotationContext& ctx) {
  // The key pairs the drawing's name with the annotation file that names it, since the same name
  // can be looked up from different files.
  const std::string key = a.Style.DxfFile + '\0' + a.SourceFile;
  if (missingDxf_.count(key)) return;  // said once; not looked for on every repaint
  PlacePending(p);
  annotations::DxfDrawing drawing;
  // Without an environment, LoadDxf gets a default one to report to.
  static const annotations::AnnotationEnvironment quiet;
  if (!annotations::LoadDxf(a.Style.DxfFile, a.SourceFile, a.Style.DxfNoOffset, ctx.env ? *ctx.env : quiet, drawing)) {
    missingDxf_.insert(key);
    return;
  }
  p.setPen(QPen(ColourOf(a.Style.DxfColor), annotations::PointsToPixels(a.Style.DxfWidth, params.dpi), Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin));
  for (const annotations::DxfPolyline& line :
       annotations::PlaceDxf(drawing, at.x, at.y, static_cast<double>(a.Style.DxfScale),
                             static_cast<double>(a.Style.DxfRotation), std::fabs(params.mppX))) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      double x0 = line[i].first, y0 = line[i].second, x1 = line[i + 1].first, y1 = line[i + 1].second;
      // Each segment is cut to the clip rectangle before drawing; segments wholly outside it are
      // skipped.
      if (annotations::ClipSegment(x0, y0, x1, y1, clip)) p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    }
  }
}

// Clearing the report sets means files still missing after the annotation file is read again are
// reported again. Cached drawings and images are loaded anew.
void AnnotationPainter::ForgetFiles() {
  missingDxf_.clear();
  brokenSaid_.clear();
  lastSymbol_ = nullptr;
  images_.clear();
  annotations::ClearDxfCache();
}

void AnnotationPainter::DrawAnnotations(QPainter& p, annotations::AnnotationSet& set,
                                        const annotations::RenderParams& params, const AnnotationContext& ctx) {
  // Nothing is drawn without a map or with a zero scale, since pixel positions cannot be worked
  // out.
  if (!ctx.map || ctx.map->UTMScaleX == 0 || params.mppX == 0 || params.mppY == 0) return;
  const annotations::ClipRect clip = annotations::ClipOf(params);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);

  // Lines and pictures may wait and be left out when hidden only where the painter
  // copies pictures unchanged to whole device pixels.
  const QTransform& t = p.deviceTransform();
  // Placements may wait only when drawImage copies pixels one for one: a whole-pixel translation,
  // full opacity and SourceOver. Only then does a later opaque picture truly hide an earlier one.
  deferring_ = skipHidden_ && p.device() && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
               t.dy() == std::floor(t.dy()) && p.opacity() == 1.0 &&
               p.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (deferring_) {
    deviceOffset_ = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    deviceSize_ = QSize(p.device()->width(), p.device()->height());
  }
  // Anything left over from a pass stopped by an exception is dropped.
  pending_.clear();
  lines_.clear();

  // Joining lines, under everything else. A pen other than solid is drawn one point wide
  // (the annotation keeps its width).
  p.setBackgroundMode(deferring_ ? Qt::TransparentMode : Qt::OpaqueMode);
  for (const annotations::JoinLine& l :
       annotations::FirstSweep(set, *ctx.map, ctx.mapIndex, params, ctx.annotateCollars)) {
    const annotations::LineStyle& s = set.Annotations[l.slot].Style.Line;
    const int width = annotations::PointsToPixels(s.LinePen == 0 ? s.LineWidth : 1, params.dpi);
    PlaceLine(p, QLineF(l.from.x, l.from.y, l.to.x, l.to.y),
              QPen(ColourOf(s.LineColor), width, PenStyleOf(s.LinePen), Qt::RoundCap, Qt::RoundJoin),
              ColourOf(s.LineBackColor));
  }
  p.setBackgroundMode(Qt::TransparentMode);

  for (int i = 0; i <= annotations::kLastSlot; ++i) {
    if (!annotations::DrawnInSecondSweep(set, i, params)) continue;
    annotations::Annotation& a = set.Annotations[i];
    // The positions of drawings and paths are worked out from this point even when the point
    // itself lies off the clip.
    const Pixel at = annotations::UtmToCanvas(a.UTMCache.Easting, a.UTMCache.Northing, *ctx.map, params);
    try {
      if (!a.Style.DxfFile.empty()) DrawDxf(p, a, at, params, clip, ctx);
      if (!a.Style.Path.empty()) {
        const annotations::PathResult path = annotations::WalkPath(a.Style.Path, at, params, clip);
        a.Style.AccumDist = 0;
        a.Style.AccumArea = 0;
        // The distance and area are kept only when the name or description holds a '%' token that
        // could show them.
        if (a.Name.find('%') != std::string::npos || a.Desc.find('%') != std::string::npos) {
          a.Style.AccumDist = path.distance;
          a.Style.AccumArea = path.area;
        }
        if (!path.segments.empty()) PlacePending(p);
        for (const annotations::PathSegment& s : path.segments) {
          p.setPen(QPen(ColourOf(s.colour), s.widthPixels, Qt::SolidLine, Qt::RoundCap));
          p.drawLine(QPointF(s.from.x, s.from.y), QPointF(s.to.x, s.to.y));
        }
      }
      // Symbols and labels are drawn only when the annotation's point is inside the clip.
      if (!clip.Contains(at)) continue;
      int gap = 0;
      DrawSymbol(p, a, at, params, ctx, gap);
      DrawLabel(p, i, a, at, gap, params, ctx);
    } catch (const std::exception& e) {
      // One broken annotation never stops the others. Said once per annotation, not on
      // every repaint.
      if (ctx.env && brokenSaid_.insert(a.WhatsThis + '\0' + e.what()).second)
        ctx.env->Report(a.SourceFile, 0, common::Severity::Error, common::DiagnosticCode::AnnotationDrawFailed,
                        "Unable to draw " + a.WhatsThis + ": " + e.what());
    }
  }
  // Pictures still waiting are drawn before restore resets the painter.
  PlacePending(p);
  p.restore();
}

}  // namespace viewer
