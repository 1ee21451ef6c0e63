/*
 * Draws a profile's elevation-over-distance chart onto any QPainter and supplies the helpers the
 * profile window uses around it. DrawProfile clamps the sample range, derives the elevation axis
 * and the plot frame, then draws title, horizontal grid, statistics, vertical grid, axes, labels
 * and finally the line. All drawing goes through a ChartPainter that offsets coordinates by the
 * target rectangle and converts point sizes with the given dpi. While drawing it writes each
 * sample's PixelX and records text boxes as hot spots, which FindNearestSample and the window's
 * menu read afterwards. ProfileRange turns zoom and scroll positions into the range passed in, and
 * ProfileReadout formats the figures for one sample.
 */
#include "viewer/profile/profilechart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "common/text1252.h"
#include "geodesy/numberformat.h"
#include "viewer/qtext.h"

namespace viewer {
namespace {

// Red comes from the low byte, green from the next and blue from the third; bits above the lowest
// 24 are ignored.
QColor FromBgr(uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Text placement around an anchor (x, y) for a text w wide and h high.
enum class Anchor { Centre, BottomCentre, LeftCentre, TopCentre, RightCentre };

// Every coordinate given to it is relative to rect_'s top-left corner, and it adds that offset
// itself, so the chart can be drawn into any sub-rectangle of a device. When spots_ is non-null,
// each text drawn with a caption is recorded as a hot spot.
class ChartPainter {
 public:
  ChartPainter(QPainter& p, const QRect& rect, int dpi, std::vector<ChartHotSpot>* spots)
      : p_(p), rect_(rect), dpi_(dpi), spots_(spots) {}

  // Device pixels for a size in points; at least 1.
  int P(double points) const { return std::max(1, static_cast<int>(std::lround(points * dpi_ / 72.0))); }
  // The metrics are built on the painter's device, so text widths and heights match the printer or
  // image resolution rather than the screen's.
  QFontMetrics Metrics(const QFont& f) const { return QFontMetrics(f, p_.device()); }

  // Draws `text` placed on (x, y) (relative to the rectangle) and returns its right end.
  int Text(const QFont& font, const QColor& colour, int x, int y, Anchor a, const QString& text,
           const QString& spot = {}, ChartFont target = ChartFont::Grid, bool onWhite = false) {
    const QFontMetrics fm = Metrics(font);
    // The width is the horizontal advance and the height the font's full line height, not the ink
    // of the glyphs.
    const int w = fm.horizontalAdvance(text), h = fm.height();
    int left = x, top = y;
    // With w = 40 and h = 12 at (100, 50), RightCentre gives left 60 and top 44, so the text ends
    // at x and is centred on y; LeftCentre keeps left at x, and TopCentre keeps top at y.
    switch (a) {
      case Anchor::Centre: left = x - w / 2, top = y - h / 2; break;
      case Anchor::BottomCentre: left = x - w / 2, top = y - h; break;
      case Anchor::LeftCentre: top = y - h / 2; break;
      case Anchor::TopCentre: left = x - w / 2; break;
      case Anchor::RightCentre: left = x - w, top = y - h / 2; break;
    }
    const QRect box(rect_.left() + left, rect_.top() + top, w, h);
    // The white fill blanks any grid line running behind a label.
    if (onWhite) p_.fillRect(box, Qt::white);
    p_.setFont(font);
    p_.setPen(colour);
    p_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    // The stored box includes the rectangle's offset, which is the frame the window tests mouse
    // positions against.
    if (spots_ && !spot.isEmpty()) spots_->push_back({box, spot, target});
    // The right end is returned relative to the rectangle, so the label loop can compare it with
    // other relative x values.
    return left + w;
  }
  void Line(const QColor& colour, double widthPoints, int x1, int y1, int x2, int y2) {
    // FlatCap makes the line stop exactly at its end points; the width is converted by P and so is
    // never below one pixel.
    p_.setPen(QPen(colour, P(widthPoints), Qt::SolidLine, Qt::FlatCap));
    p_.drawLine(rect_.left() + x1, rect_.top() + y1, rect_.left() + x2, rect_.top() + y2);
  }

 private:
  QPainter& p_;
  QRect rect_;
  int dpi_;
  std::vector<ChartHotSpot>* spots_;
};

std::string Units(long double metres, geodesy::DistanceUnit unit, int decimals) {
  return geodesy::DistUnitText(geodesy::Distance{metres, geodesy::kMeters}, unit, decimals, true);
}

// Elevations are rounded to whole units and distances given to three decimals; the first item
// reads Gain or Loss by the sign of ElevationChange.
QString StatisticsLine(const maplib::ElevProfile& p, const ProfileChartStyle& s) {
  const long double change = maplib::ElevationChange(p);
  const auto e = [&](long double m) { return Units(m, s.elevationUnit, 0); };
  const auto d = [&](long double m) { return Units(m, s.distanceUnit, 3); };
  return ToQt((change >= 0 ? "Gain " : "Loss ") + e(change) + "; " + "Climb  " + e(p.Climb) + "; " + "Drop " +
              e(p.Drop) + "; " + "Max " + e(p.MaxElev) + "; " + "Min " + e(p.MinElev) + "; " + "Dist: Map " +
              d(p.MapDist) + ", " + "Ground " + d(p.GroundDist));
}

}  // namespace

// Worked cases: v = 0.37 gives e = -1, m = 3.7, whole 3, so 5 × 0.1 = 0.5; v = 1 gives m = 1 with
// e = 0, so the result is 2; v = 100 gives m = 1 with e = 2 and is returned as 100; v = -7 works
// on |v| and gives 10.
long double NiceStep(long double v) {
  const long double a = std::fabs(v);
  if (a < 1e-30L) return 0;
  int e = static_cast<int>(std::floor(std::log10(a)));
  long double m = a / std::pow(10.0L, e);
  if (m >= 10) m /= 10, ++e;  // log10 of a power of ten may land a hair low
  // Together with the line above, this keeps m in [1, 10) even when floor(log10) lands one off in
  // either direction.
  if (m < 1) m *= 10, --e;
  // A power of ten from 10 up counts as 10 times the one below, and stays itself.
  if (m == 1 && e > 0) return a;
  const long double scale = std::pow(10.0L, e);
  const int whole = static_cast<int>(m);
  if (whole == 1) return 2 * scale;
  if (whole <= 4) return 5 * scale;
  return 10 * scale;
}

// The result is passed to ChartElevationAxis as the multiple the axis ends are rounded to.
long double ElevationRounding(geodesy::DistanceUnit unit) {
  if (unit == geodesy::kFeet || unit == geodesy::kSurveyFeet) return 100;
  if (unit == geodesy::kMeters) return 20;
  return 10;
}

// Matching is case-insensitive through the upper-cased copy. Once "COLOR=" appears anywhere,
// everything after the first '=' is read as hexadecimal, and text that does not parse yields
// fallback. Otherwise each table word is tried as a substring in table order, and the first one
// found wins.
QColor LabelColour(const std::string& part, const QColor& fallback) {
  std::string clean = part;
  std::replace(clean.begin(), clean.end(), '\t', ' ');
  for (size_t at = clean.find("  "); at != std::string::npos; at = clean.find("  ", at + 1)) clean.replace(at, 2, " ");
  clean = common::Trim(clean);
  std::string up = clean;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (up.find("COLOR=") != std::string::npos) {
    bool ok = false;
    // clean and up have equal lengths, and up holds "COLOR=", so clean holds an '=' and find
    // cannot return npos here.
    const uint32_t v = QString::fromStdString(clean.substr(clean.find('=') + 1)).trimmed().toUInt(&ok, 16);
    return ok ? FromBgr(v) : fallback;
  }
  // The keys are three-letter words matched anywhere in the upper-cased text, and the values use
  // the same low-byte-red packing as FromBgr; order matters because the loop returns at the first
  // match.
  static const std::pair<const char*, uint32_t> kWords[] = {
      {"AQU", 0xFFFF00}, {"BLA", 0x000000}, {"BLU", 0xFF0000}, {"DKG", 0x808080}, {"FUC", 0xFF00FF}, {"GRA", 0x808080},
      {"GRE", 0x008000}, {"LIM", 0x00FF00}, {"LTG", 0xC0C0C0}, {"MAR", 0x000080}, {"NAV", 0x800000}, {"OLI", 0x008080},
      {"PUR", 0x800080}, {"RED", 0x0000FF}, {"SIL", 0xC0C0C0}, {"TEA", 0x808000}, {"WHI", 0xFFFFFF}, {"YEL", 0x00FFFF}};
  for (const auto& [word, bgr] : kWords)
    if (up.find(word) != std::string::npos) return FromBgr(bgr);
  return fallback;
}

// With fewer than 20 samples, or no zoom range, every sample shows. Otherwise count falls linearly
// from samples at zoom 0 to 20 at zoomMax, and scroll slides that window over the rest. With
// samples = 120, zoom 50 of 100 and scroll 500 of 1000: count = 70, first = 25, last = 95. last is
// first + count, one past an index at zoom 0, which DrawProfile clamps to n - 1.
VisibleRange ProfileRange(int samples, int zoom, int zoomMax, int scroll, int scrollMax) {
  VisibleRange r;
  if (samples < 20 || zoomMax <= 0) {
    r.last = samples;
    return r;
  }
  const int count = static_cast<int>(std::lround(double(zoomMax - zoom) * (samples - 20) / zoomMax + 20));
  r.first = scrollMax > 0 ? static_cast<int>(std::lround(double(samples - count) * scroll / scrollMax)) : 0;
  r.last = r.first + count;
  return r;
}

// This reads the PixelX values written by the last DrawProfile call, so it reflects only the most
// recent drawing; samples outside that range hold -1 and are skipped, and the strict < keeps the
// first sample on a tie.
int FindNearestSample(const maplib::ElevProfile& profile, int x, int width) {
  if (x < 0 || x > width) return -1;
  int best = -1, bestDistance = 0;
  for (size_t i = 0; i < profile.Points.size(); ++i) {
    const int px = profile.Points[i].PixelX;
    if (px < 0) continue;
    const int d = std::abs(px - x);
    if (best < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
  }
  return best;
}

// `a` must be a valid index, because at() throws otherwise. Each entry is a caption with its value
// indented three spaces on the next line, and blank lines separate the profile's figures, the
// sample's figures and the index. The elevation uses ShownElevation with the style's smooth flag,
// so it matches the plotted line.
QString ProfileReadout(const maplib::ElevProfile& p, const ProfileChartStyle& s, int a) {
  QString out;
  const auto add = [&](const std::string& caption, const std::string& value) {
    out += ToQt(caption) + "\n   " + ToQt(value) + "\n";
  };
  const auto e = [&](long double m) { return Units(m, s.elevationUnit, 0); };
  const auto d = [&](long double m) { return Units(m, s.distanceUnit, 3); };
  const long double change = maplib::ElevationChange(p);
  add(change >= 0 ? "Elev Gain" : "Elev Loss", e(change));
  add("Climb ", e(p.Climb));
  add("Drop", e(p.Drop));
  add("Max Elev", e(p.MaxElev));
  add("Min Elev", e(p.MinElev));
  add("Map Dist", d(p.MapDist));
  add("Ground Dist", d(p.GroundDist));
  out += "\n";
  const maplib::ElevPoint& pt = p.Points.at(static_cast<size_t>(a));
  add("Cursor Loc", pt.Label);
  add("Elev", e(maplib::ShownElevation(p, a, s.smooth)));
  out += "Slope\n   " + QString::number(static_cast<double>(maplib::SlopeDegrees(p, a)), 'f', 1) + QChar(0xB0) + "\n";
  add("Map Dist", d(pt.MapDist));
  add("Ground Dist", d(pt.GroundDist));
  out += "\n";
  // The index is zero-based over the count, so the last of 50 samples reads 49/50.
  add("Elev Point", std::to_string(a) + "/" + std::to_string(p.Points.size()));
  return out;
}

QString DrawProfile(QPainter& painter, maplib::ElevProfile& profile, const ProfileChartStyle& style, int last,
                    int first, const QRect& rect, int dpi, std::vector<ChartHotSpot>* hotSpots) {
  // Clearing first means a message-only drawing leaves no hot spots from an earlier drawing.
  if (hotSpots) hotSpots->clear();
  ChartPainter c(painter, rect, dpi, hotSpots);
  const int W = rect.width(), H = rect.height();
  const int n = static_cast<int>(profile.Points.size());
  // Resetting happens before any early return, so after a message every sample reads -1 and
  // FindNearestSample finds nothing.
  for (auto& pt : profile.Points) pt.PixelX = -1;
  // ProfileRange's one-past-the-end last becomes n - 1 here; an empty or inverted range falls back
  // to the whole profile.
  last = std::min(last, n - 1);
  first = std::max(first, 0);
  if (first >= last) first = 0, last = n - 1;
  // The lines are centred on the rectangle as a block. With three lines of height 14 and H = 100,
  // the first is centred on y = 36, then 50 and 64. The joined text becomes DrawProfile's result.
  const auto message = [&](const QStringList& lines) {
    painter.fillRect(rect, Qt::white);
    const int h = c.Metrics(style.gridFont).height();
    int y = H / 2 - h * (static_cast<int>(lines.size()) - 1) / 2;
    for (const QString& line : lines) c.Text(style.gridFont, style.gridColour, W / 2, y, Anchor::Centre, line), y += h;
    return lines.join("\n");
  };
  if (n < 2) return message({"Elevation Profile: Not Enough Points To Plot"});

  // 2. The axes' ranges in the display units.
  const long double eu = geodesy::MetresPerUnit(style.elevationUnit), du = geodesy::MetresPerUnit(style.distanceUnit);
  // The whole axis is worked out in display units, so the extremes and the manual limits, which
  // are kept in metres, are divided by metres per unit.
  const long double minElev = profile.MinElev / eu, maxElev = profile.MaxElev / eu;
  const maplib::ElevationAxis axis =
      maplib::ChartElevationAxis(minElev, maxElev, ElevationRounding(style.elevationUnit), style.autoMax,
                                 style.plotMax / eu, style.autoMin, style.plotMin / eu);
  // The x axis is map distance from the first to the last shown sample, so x0 is not zero when the
  // view is zoomed.
  const long double x0 = profile.Points[static_cast<size_t>(first)].MapDist / du;
  const long double x1 = profile.Points[static_cast<size_t>(last)].MapDist / du;
  // 3. Manual limits that leave every sample out.
  if ((!style.autoMax || !style.autoMin) && (maxElev < axis.bottom || minElev > axis.top)) {
    const auto limit = [&](long double m) {
      return geodesy::DistanceText(geodesy::Distance{m, geodesy::kMeters}, style.elevationUnit);
    };
    return message({"All elevations outside of manual limits! See 'Properties: Axis, Title Options'",
                    ToQt("Manual Limits: [" + limit(style.plotMin) + ", " + limit(style.plotMax) + "]")});
  }

  // 4. The frame: plot rows l..B, the title under the statistics.
  painter.fillRect(rect, Qt::white);
  // g, t and l are the digit heights of the grid, title and label fonts; l also serves as the top
  // margin, so plot rows run from l down to the baseline B.
  const int g = c.Metrics(style.gridFont).boundingRect("999").height();
  const int t = c.Metrics(style.titleFont).boundingRect("888").height();
  const int l = c.Metrics(style.labelFont).boundingRect("888").height();
  // B leaves 1.5 grid heights for the distance labels, then loses another g plus a point for the
  // statistics and t plus a point for a title.
  int B = static_cast<int>(std::lround(H - 1.5 * g));
  if (style.incStats) B -= c.P(1) + g;
  profile.Title = common::Trim(profile.Title);
  if (!profile.Title.empty()) {
    B -= t + c.P(1);
    // The title sits one point above the bottom edge, below the statistics line.
    c.Text(style.titleFont, style.titleColour, W / 2, H - c.P(1), Anchor::BottomCentre, ToQt(profile.Title),
           "Title Font", ChartFont::Title);
  }
  // 5. Scales.
  const QString topText = ToQt(geodesy::FormatGrouped(0, axis.top));
  const QString bottomText = ToQt(geodesy::FormatGrouped(0, axis.bottom));
  const QFontMetrics gm = c.Metrics(style.gridFont);
  // The left margin is sized from the top and bottom value labels only, plus four points.
  const int Lx = std::max(gm.horizontalAdvance(topText), gm.horizontalAdvance(bottomText)) + c.P(3) + c.P(1);
  const int Rx = W - c.P(2);
  // sx is pixels per distance unit; it is zero for an empty span, which the size check below
  // rejects.
  const long double sx = x1 > x0 ? (Rx - Lx) / (x1 - x0) : 0;
  // sy is negative because rows grow downward: axis.bottom maps to B and axis.top to l + 1.
  const long double sy = (l - B + 1) / (axis.top - axis.bottom);
  // 6.
  if (std::fabs(sx) < 5e-5L || std::fabs(sy) < 5e-5L || W < 120 || H < 75)
    return message({"Profile Too Small To Render"});
  // For example, with x0 = 2, sx = 100 and Lx = 40, x = 2.5 maps to column 90.
  const auto col = [&](long double x) { return static_cast<int>(std::lround((x - x0) * sx)) + Lx; };
  const auto row = [&](long double y) { return static_cast<int>(std::lround((y - axis.bottom) * sy)) + B; };
  const QColor gridLine(0xD0, 0xD0, 0xD0);

  // 7. Horizontal grid: the first step of 5, 10, 20, 50, ... more than 1.75 text heights.
  long double s = 5;
  // s runs 5, 10, 20, 50, 100, 200, 500, …, using ×2.5 on every third step, until the pixel gap
  // exceeds 1.75 g, with the count capped at 60. For sy = -0.5 px per unit and g = 12, 50 is
  // chosen, giving 25 px.
  for (int k = 0; std::lround(-sy * s) <= 1.75 * g && k < 60; ++k) s *= (k % 3 == 2) ? 2.5L : 2;
  // The y == bottom test guarantees the bottom label is drawn; the loop stops before axis.top.
  for (long double y = axis.bottom; y == axis.bottom || y < axis.top; y += s) {
    const int r = row(y);
    c.Text(style.gridFont, style.gridColour, Lx - c.P(2), r, Anchor::RightCentre, ToQt(geodesy::FormatGrouped(0, y)),
           "Grid Label Font");
    // Each label is drawn, but its grid line only within rows l - 1 .. B - 1, so it never covers
    // the bottom axis.
    if (r >= l - 1 && r <= B - 1) c.Line(gridLine, 0.5, Lx + 1, r, Rx - 1, r);
  }
  // 8. Statistics.
  if (style.incStats) {
    // Centred; a line wider than the chart starts at its left edge rather than losing both ends.
    const QString stats = StatisticsLine(profile, style);
    // A 800 px line in W = 600 with P(2) = 2 gives x = max(300, 402) = 402.
    const int x = std::max(W / 2, gm.horizontalAdvance(stats) / 2 + c.P(2));
    c.Text(style.gridFont, style.gridColour, x, B + static_cast<int>(std::lround(2.5 * g)), Anchor::BottomCentre, stats,
           "Grid Label Font");
  }
  // 9. Vertical grid.
  const long double span = x1 - x0;
  // For example, a span of 0.05 units gives 3 decimals and a span of 25 gives none.
  const int decimals = span < 0.001L ? 5 : span < 0.01L ? 4 : span < 0.1L ? 3 : span < 1 ? 2 : span < 10 ? 1 : 0;
  const auto distText = [&](long double x) { return ToQt(Units(x * du, style.distanceUnit, decimals)); };
  // ticks is how many labels fit at 1.25 label widths each. With 500 px and w = 40 there are 10
  // ticks, and a span of 7.3 gives NiceStep(0.73) = 1.
  const int w = std::max(gm.horizontalAdvance(distText(x0)), gm.horizontalAdvance(distText(x1)));
  const int ticks = w > 0 ? static_cast<int>((Rx - Lx) / (1.25 * w)) : 0;
  const long double step = ticks > 0 ? NiceStep(span / ticks) : 0;
  if (step > 0) {
    // Ticks start at the multiple of step at or below x0, so they fall on round values. Ticks left
    // of Lx, or within half a label of the right edge, are skipped, and k bounds the loop.
    long double x = std::floor(x0 / step) * step;
    for (int k = 0; x < x1 && k < 10000; ++k, x += step) {
      const int cx = col(x);
      if (cx < Lx || cx > Rx - w / 2) continue;
      c.Line(gridLine, 0.5, cx, B + 1, cx, l);
      c.Text(style.gridFont, style.gridColour, cx, B + g / 2, Anchor::TopCentre, distText(x), "Grid Label Font");
    }
  }
  // 10. Axes.
  c.Line(Qt::black, 1, Lx, l, Lx, B);
  c.Line(Qt::black, 1, Lx, B, Rx, B);
  // 11. Labels, left to right, each where the one before has room.
  int e = Lx - 1;
  const QFontMetrics lm = c.Metrics(style.labelFont);
  for (int i = first; i <= last; ++i) {
    const maplib::ElevPoint& pt = profile.Points[static_cast<size_t>(i)];
    const std::string label = common::Trim(pt.Label);
    const int cx = col(pt.MapDist / du);
    // Unlabelled samples and those outside the columns get neither a leader nor a dot.
    if (label.empty() || cx < Lx || cx > Rx + 1) continue;
    const int r = row(maplib::ShownElevation(profile, i, style.smooth) / eu);
    // Only the text before ';' is shown; anything after it is a colour part for LabelColour.
    const size_t semi = label.find(';');
    const QString text = ToQt(common::Trim(label.substr(0, semi)));
    const QColor colour = semi == std::string::npos
                              ? style.labelColour
                              : LabelColour(common::Trim(label.substr(semi + 1)), style.labelColour);
    // A non-last label goes rightward from a leader that rises from 3·P(3) px above the point to
    // row l, but only if the text fits before Rx. The last sample's label goes leftward at row 1.5
    // l, so it stays inside at the right edge, and it is drawn whatever e is.
    if (i == last || cx >= e) {
      if (i < last && Rx >= lm.horizontalAdvance(text) + cx + l / 2) {
        c.Line(colour, 1, cx, r - 3 * c.P(3), cx, l);
        c.Line(colour, 1, cx, l, cx + l / 2, l - l / 2);
        e = c.Text(style.labelFont, colour, cx + l / 2, l - l / 2, Anchor::LeftCentre, text, "Label Font",
                   ChartFont::Label, true);
      } else if (i == last) {
        const int y = l + static_cast<int>(std::lround(0.5 * l));
        c.Line(colour, 1, cx, r - 3 * c.P(3), cx, l + l);
        c.Line(colour, 1, cx, l + l, cx - l / 2, y);
        c.Text(style.labelFont, colour, cx - l / 2, y, Anchor::RightCentre, text, "Label Font", ChartFont::Label, true);
        e = cx - l / 2;
      }
    }
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    const int radius = c.P(1.5);
    painter.drawEllipse(QPoint(rect.left() + cx, rect.top() + r), radius, radius);
    // The brush is cleared so that the path drawn later is not filled.
    painter.setBrush(Qt::NoBrush);
  }
  // 12. The line.
  QPainterPath path;
  bool started = false;
  for (int i = first; i <= last; ++i) {
    maplib::ElevPoint& pt = profile.Points[static_cast<size_t>(i)];
    const int cx = col(pt.MapDist / du);
    // PixelX is written before the column test, for every sample in first..last; the others keep
    // the -1 set above.
    pt.PixelX = rect.left() + cx;
    // Skipping a sample outside the columns joins its neighbours directly.
    if (cx < Lx || cx > Rx) continue;
    const QPointF at(rect.left() + cx, rect.top() + row(maplib::ShownElevation(profile, i, style.smooth) / eu));
    if (started) {
      path.lineTo(at);
    } else {
      path.moveTo(at);
      started = true;
    }
  }
  painter.setPen(QPen(style.lineColour, c.P(1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  // An empty string tells the caller the chart was drawn.
  return {};
}

}  // namespace viewer
