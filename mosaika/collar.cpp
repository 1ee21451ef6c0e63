/*
 * Paints a map's margin furniture into one horizontal band of the output image at a time.
 * AnnotateMap wraps the band's pixels in a grayscale QImage and shifts the painter up by the
 * band's first row, so every helper draws in whole-image coordinates. Anything outside the band's
 * rows is dropped, which is why the same request must be drawn once per band. The grid helpers
 * turn longitudes, latitudes and UTM values into pixels through the band's map record. BoxedLabel
 * depends on the painter background set before the grids, and the logo is copied in pixel by pixel
 * after the painter is closed.
 */
#include "mosaika/collar.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "geodesy/coordformat.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "imagefiles/qtext.h"
#include "mosaika/scalebar.h"

namespace mosaika {

namespace {

// Palette entries the collar draws with.
constexpr int kInk = 0, kPaper = 1, kBlue = 2;

// A gray whose red, green and blue all equal i; a Grayscale8 surface converts it to the byte i, so
// Index(kBlue) writes the value 2 into the pixels.
QColor Index(int i) { return QColor(i, i, i); }

// Pixel-sized fonts without antialiasing, so glyph edges never create in-between values; a size
// below 1 is raised to 1.
QFont Font(const char* family, int pixels, bool bold) {
  QFont f(family);
  f.setPixelSize(std::max(pixels, 1));
  f.setBold(bold);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

// Draws `text` with its box placed at the anchor by `code` (see the table in the header
// of the run's documentation: 0 centre, 1 bottom centre, 2 bottom left, 3 left middle,
// 4 top left, 5 top centre, 6 top right, 7 right middle, 8 bottom right).
void Label(QPainter& p, int x, int y, int code, const QString& text) {
  // The box uses the painter's current font, so it must be set before the call. For example, code
  // 8 with w 60 and h 14 at (500, 300) puts the box at left 440, top 286.
  const QFontMetrics m(p.font());
  const int w = m.horizontalAdvance(text), h = m.height();
  int left = x, top = y;
  switch (code) {
    case 0: left = x - w / 2, top = y - h / 2; break;
    case 1: left = x - w / 2, top = y - h; break;
    case 2: top = y - h; break;
    case 3: top = y - h / 2; break;
    case 4: break;
    case 5: left = x - w / 2; break;
    case 6: left = x - w, top = y + 1; break;
    case 7: left = x - w, top = y - h / 2; break;
    case 8: left = x - w, top = y - h; break;
    default: break;
  }
  p.drawText(QRect(left, top, w, h), Qt::AlignLeft | Qt::AlignTop, text);
}

QString Text(const std::string& s) { return imagefiles::ToQt(s); }

struct Frame {
  int left, top, right, bottom;
};

// A grid label on a white box, so that it reads over the map.
void BoxedLabel(QPainter& p, int x, int y, int code, const QString& text) {
  // Opaque mode fills the text box with the painter's background, which AnnotateMap sets to the
  // paper entry before the grids; switching back keeps later text transparent.
  p.setBackgroundMode(Qt::OpaqueMode);
  Label(p, x, y, code, text);
  p.setBackgroundMode(Qt::TransparentMode);
}

// Projects on NAD27 into the record's own zone, then turns metres into pixels by subtracting the
// record's origin and dividing by its per-pixel scale.
QPointF PixelOf(const maplib::MapInfoRecord& r, long double lon, long double lat) {
  const geodesy::UtmCoord u = geodesy::LatLonToUTM({lon, lat, geodesy::kNAD27}, geodesy::kNAD27, r.UTMZone);
  return QPointF(static_cast<double>((u.Easting - r.UTMOriginX) / r.UTMScaleX),
                 static_cast<double>((u.Northing - r.UTMOriginY) / r.UTMScaleY));
}

void LatLonGrid(QPainter& p, const MosaicImage& img, const Frame& f, const CollarRequest& q) {
  const maplib::MapInfoRecord& r = img.record;
  const Collars& c = q.collars;
  p.setPen(QPen(Index(kBlue), 1, Qt::DotLine));
  p.setFont(Font("Sans Serif", c.mediumFont, false));
  // Line spacing in degrees: a tenth of a degree for source map types 2 and 3, one minute
  // otherwise.
  const long double step = (q.sourceMapType == 2 || q.sourceMapType == 3) ? 0.1L : 1.0L / 60;
  const QRect clip(f.left + 1, f.top + 1, f.right - f.left - 1, f.bottom - f.top - 1);  // inside the frame
  // Starts at the multiple of the step at or below the west edge, which can fall west of it and is
  // skipped. With west -105.37 and one-minute steps, floor(-6322.2) gives -6323 minutes, or
  // -105.3833, which is skipped; the first line drawn is at -105.3667.
  for (long double lon = std::floor(r.WestLon / step) * step; lon <= r.EastLon; lon += step) {
    if (lon < r.WestLon) continue;
    const QPointF a = PixelOf(r, lon, r.NorthLat), b = PixelOf(r, lon, r.SouthLat);
    // Clipping is set only for the line, because the labels are drawn outside the frame.
    p.setClipRect(clip);
    p.drawLine(a, b);
    p.setClipping(false);
    const QString label = Text(geodesy::DegMinText(lon));
    BoxedLabel(p, static_cast<int>(a.x()), f.top - c.smallFont - 3, 1, label);
    BoxedLabel(p, static_cast<int>(b.x()), f.bottom + c.smallFont + 3, 5, label);
  }
  for (long double lat = std::floor(r.SouthLat / step) * step; lat <= r.NorthLat; lat += step) {
    if (lat < r.SouthLat) continue;
    // Each parallel runs from a tenth of a degree west of the map to a tenth east of it and is
    // clipped to the frame. Its labels sit where it meets the map's own edges.
    const QPointF a = PixelOf(r, r.WestLon - 0.1L, lat), b = PixelOf(r, r.EastLon + 0.1L, lat);
    p.setClipRect(clip);
    p.drawLine(a, b);
    p.setClipping(false);
    const QPointF w = PixelOf(r, r.WestLon, lat), e = PixelOf(r, r.EastLon, lat);
    const QString label = Text(geodesy::DegMinText(lat));
    // Labels within 10 pixels of the frame's top or bottom are left out; the right-hand label is
    // drawn 5 pixels lower.
    if (w.y() > f.top + 10 && w.y() < f.bottom - 10) BoxedLabel(p, f.left - 4, static_cast<int>(w.y()), 7, label);
    if (e.y() > f.top + 10 && e.y() < f.bottom - 10) BoxedLabel(p, f.right + 4, static_cast<int>(e.y()) + 5, 3, label);
  }
}

void UtmGrid(QPainter& p, const MosaicImage& img, const Frame& f, const CollarRequest& q) {
  const maplib::MapInfoRecord& r = img.record;
  p.setPen(QPen(Index(kInk), 1, Qt::SolidLine));
  p.setFont(Font("Sans Serif", q.collars.mediumFont, false));
  // Grid spacing in metres: 10000 for source map types 2 and 3, 1000 otherwise. The edges are
  // ordered with min/max, so the loops run the same whichever way the record stores them.
  const long double step = (q.sourceMapType == 2 || q.sourceMapType == 3) ? 10000 : 1000;
  const long double west = std::min(r.WUTM, r.EUTM), east = std::max(r.WUTM, r.EUTM);
  // Easting labels that would run into the one before are left out (a fine grid on a
  // small-scale map).
  const QFontMetrics metrics(p.font());
  // Clear of the corner coordinates (half a longitude in the bold corner font).
  const int cornerHalf =
      QFontMetrics(Font("Sans Serif", q.collars.mediumFont, true)).horizontalAdvance(Text(" W 888\xB0 88' 88.888\" ")) /
      2;
  // labelsEnd is the right end of the last easting label placed. For example, a label 60 pixels
  // wide has half 34; at x 300 it is drawn only if labelsEnd < 266, and labelsEnd then becomes
  // 334.
  int labelsEnd = f.left + std::max(75, cornerHalf);
  for (long double e = std::floor(west / step) * step; e <= east; e += step) {
    const int x = static_cast<int>(std::lround((e - r.UTMOriginX) / r.UTMScaleX));
    if (x < f.left || x > f.right) continue;
    p.drawLine(x, f.top, x, f.bottom);
    const QString label = Text(geodesy::FormatGrouped(0, 0, 0, e));
    const int half = metrics.horizontalAdvance(label) / 2 + 4;
    if (x - half > labelsEnd && x + half < f.right - cornerHalf) {
      labelsEnd = x + half;
      BoxedLabel(p, x, f.top - 1, 1, label);
      BoxedLabel(p, x, f.bottom + 1, 5, label);
    }
  }
  const long double south = std::min(r.SUTM, r.NUTM), north = std::max(r.SUTM, r.NUTM);
  for (long double n = std::floor(south / step) * step; n <= north; n += step) {
    const int y = static_cast<int>(std::lround((n - r.UTMOriginY) / r.UTMScaleY));
    if (y < f.top || y > f.bottom) continue;
    p.drawLine(f.left, y, f.right, y);
    if (y > f.top + 10 && y < f.bottom - 10) {
      const QString label = Text(geodesy::FormatGrouped(0, 0, 0, n));
      BoxedLabel(p, f.left - 4, y, 7, label);
      BoxedLabel(p, f.right + 4, y + 5, 3, label);
    }
  }
}

void CornerCoordinates(QPainter& p, const MosaicImage& img, const Frame& f, const CollarRequest& q) {
  const maplib::MapInfoRecord& r = img.record;
  p.setPen(Index(kInk));
  p.setFont(Font("Sans Serif", q.collars.mediumFont, true));
  const auto lat = [](long double y) { return Text(" " + geodesy::LatText(geodesy::kFormatDMS, true, y) + " "); };
  const auto lon = [](long double x) { return Text(" " + geodesy::LonText(geodesy::kFormatDMS, true, x) + " "); };
  // Each corner's longitude just outside it, its latitude one line further out: the
  // collars are too narrow for the latitude beside the frame.
  const int h = QFontMetrics(p.font()).height();
  // Codes 1 and 5 centre each text on the corner's x, above the top edge and below the bottom
  // edge.
  for (const int x : {f.left, f.right}) {
    const long double longitude = x == f.left ? r.WestLon : r.EastLon;
    Label(p, x, f.top - 3, 1, lon(longitude));
    Label(p, x, f.top - 3 - h, 1, lat(r.NorthLat));
    Label(p, x, f.bottom + 3, 5, lon(longitude));
    Label(p, x, f.bottom + 3 + h, 5, lat(r.SouthLat));
  }
}

// Pastes a bitmap file with its bottom-left corner at (x, y), each colour turned into the
// nearest of the output's palette. The error text, empty on success.
std::string ApplyBitmapToImage(const std::filesystem::path& file, MosaicImage& band, int x, int y) {
  QImage logo;
  if (!logo.load(QString::fromStdString(file.string()))) return "Unable to read the bitmap " + file.string();
  // Converting to 32-bit RGB lets each scanline be read as QRgb values, whatever format the file
  // holds.
  logo = logo.convertToFormat(QImage::Format_RGB32);
  const std::vector<maplib::Rgb> palette = band.FullPalette();
  const size_t entries = std::max<size_t>(band.palette.size(), 1);
  for (int ly = 0; ly < logo.height(); ++ly) {
    // Bitmap row ly goes to image row y - height + ly. A 40-row logo at y 1000 fills rows 960 to
    // 999; rows the band does not hold and columns outside its width are skipped.
    const int64_t oy = y - logo.height() + ly;
    if (!band.HoldsRow(oy)) continue;
    uint8_t* row = band.Row(oy);
    const QRgb* in = reinterpret_cast<const QRgb*>(logo.constScanLine(ly));
    for (int lx = 0; lx < logo.width(); ++lx) {
      const int64_t ox = x + lx;
      if (ox < 0 || ox >= band.width) continue;
      // Picks the palette entry at the smallest squared RGB distance; on a tie the lower index
      // stays, because only a strictly smaller distance replaces it.
      int best = 0, bestD = 1 << 30;
      for (size_t i = 0; i < entries; ++i) {
        const int dr = qRed(in[lx]) - palette[i].r, dg = qGreen(in[lx]) - palette[i].g,
                  db = qBlue(in[lx]) - palette[i].b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) best = static_cast<int>(i), bestD = d;
      }
      row[ox] = static_cast<uint8_t>(best);
    }
  }
  return "";
}

}  // namespace

std::string CollarText(int zone, const std::string& usedMaps) {
  return "1927 North American Datum; 1,000-meter UTM grid zone " + std::to_string(zone) +
         "|Generated by Mosaika (https://cartavo.example.org)|Map compiled from USGS Quads: " + usedMaps;
}

std::vector<std::string> BreakCollarLine(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    // Finds the last ';', ',' or blank in positions 0 to width-1 and cuts just after it; with
    // none, the cut falls at width. For example, width 10 on "abc, defghij klm" gives "abc, ",
    // then "defghij ", then "klm".
    size_t cut = rest.find_last_of(";, ", width - 1);
    cut = cut == std::string::npos ? width : cut + 1;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
  }
  lines.push_back(rest);
  return lines;
}

std::string AnnotateMap(MosaicImage& band, const CollarRequest& q) {
  if (band.rows <= 0) return "";
  // The QImage shares the band's buffer and stride instead of copying them, so painting writes
  // straight into the band.
  QImage surface(band.pixels.data(), static_cast<int>(band.width), static_cast<int>(band.rows),
                 static_cast<qsizetype>(band.stride), QImage::Format_Grayscale8);
  const Collars& c = q.collars;
  const Frame f{static_cast<int>(band.areaLeft), static_cast<int>(band.areaTop),
                static_cast<int>(band.areaLeft + band.areaWidth), static_cast<int>(band.areaTop + band.areaHeight)};
  int scaleEnd = 0;
  {
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    // Rows above or below this band fall outside the surface after the shift and are dropped.
    p.translate(0, -static_cast<double>(band.firstRow));
    p.setPen(QPen(Index(kInk), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f.left, f.top, f.right - f.left, f.bottom - f.top);
    p.setFont(Font("Times New Roman", c.largeFont, true));
    Label(p, f.right + c.largeFont / 2, 2, 6, Text(q.mapName));
    Label(p, f.right + c.right - 15, f.bottom + c.bottom - 15, 8, Text(q.title));
    p.setFont(Font("Sans Serif", c.smallFont, false));
    const double metresPerPixel = std::fabs(static_cast<double>(band.record.UTMScaleX));
    const double widthMetres = static_cast<double>(band.areaWidth) * metresPerPixel;
    const int centreX = f.left + static_cast<int>(band.areaWidth / 2);
    // Lines end before the scale bar: on a narrow map the usual 80 characters would run
    // under it.
    const int room = q.scale ? ScaleBarLeft(QFontMetrics(Font("Sans Serif", c.smallFont, false)), centreX,
                                            metresPerPixel, widthMetres) -
                                   10
                             : std::numeric_limits<int>::max();
    int y = f.bottom + c.largeFont + c.smallFont;
    size_t start = 0;
    // The <= test also draws the piece after a final '|', and an empty text, as one empty piece.
    while (start <= q.collarText.size()) {
      const size_t bar = std::min(q.collarText.find('|', start), q.collarText.size());
      const std::string piece = q.collarText.substr(start, bar - start);
      // Each piece starts at 80 characters and shrinks one at a time until every line, drawn from
      // x 5, ends before room; the search stops at 12. Without a scale bar, room is the largest
      // int, so 80 always fits.
      size_t width = 80;
      auto fits = [&](size_t w) {
        for (const std::string& line : BreakCollarLine(piece, w))
          if (5 + p.fontMetrics().horizontalAdvance(Text(line)) > room) return false;
        return true;
      };
      while (width > 12 && !fits(width)) --width;
      for (const std::string& line : BreakCollarLine(piece, width)) {
        Label(p, 5, y, 4, Text(line));
        y += c.smallFont + 4;
      }
      start = bar + 1;
    }
    p.setBackground(Index(kPaper));
    if (q.latLonGrid) LatLonGrid(p, band, f, q);
    if (q.utmGrid) UtmGrid(p, band, f, q);
    // Corner coordinates are drawn after the grids, so their text lies on top of grid lines and
    // labels.
    CornerCoordinates(p, band, f, q);
    if (q.scale) {
      p.setPen(QPen(Index(kInk), 2));
      p.setFont(Font("Sans Serif", c.smallFont, false));
      scaleEnd = DrawScaleBar(p, centreX, f.bottom + c.bottom - 6, metresPerPixel, widthMetres);
    }
  }
  // The logo is only added with a scale bar. It is pasted after the painter's scope ends, so
  // painting is finished before pixels are written directly. It goes 5 pixels right of scaleEnd,
  // with its bottom edge at f.bottom + c.bottom - 2.
  if (!q.scale) return "";
  return ApplyBitmapToImage(q.logoFile, band, scaleEnd + 5, f.bottom + c.bottom - 2);
}

}  // namespace mosaika
