/*
 * Builds a map's information record from its plan, then paints the matching 8-bit palette picture
 * layer by layer. MakeRecord fits the projected neatline plus a collar into an image and fixes its
 * UTM origin and pixel size; RenderMap reads that record back through Frame to turn positions into
 * pixels. Ground colour (hill shade, wood, lakes) and contours come first, pixel by pixel, from
 * grid coordinates interpolated between sparse nodes and kept in a rolling three-row buffer. Town
 * areas, streams, a lake repaint, roads, symbols and names, contour values, the neatline, UTM
 * ticks, corner values and collar texts are then drawn in that order. Each layer covers the ones
 * before it, the lake repaint reads the unmarked ground left in cv.bg, and each placed name
 * reserves a rectangle in cv.taken that later names must avoid.
 */
#include "tools/mkdemo/render.h"

#include <algorithm>
#include <cmath>

#include "common/daydate.h"
#include "common/text1252.h"
#include "geodesy/datum.h"
#include "geodesy/utm.h"
#include "tools/mkdemo/canvas.h"
#include "tools/mkdemo/font.h"

namespace mkdemo {

using geodesy::MakeLatLon;
using geodesy::MakeUTM;
using maplib::MapInfoRecord;
using maplib::PaletteImage;
using maplib::Rgb;

namespace {

// Projection of one map: NAD27 positions to image pixels. Terrain positions (WGS84) are
// moved to NAD27 with the datum shift taken at the map's centre, which varies by well
// under a metre across a map.
struct Frame {
  // Held by reference, so a Frame must not outlive the record it was built from.
  const MapInfoRecord& rec;
  int zone;
  // Set once by the constructor: FromWgs adds this shift, and RenderMap's node loop subtracts it
  // to get back to WGS84 for the terrain grids.
  double dLat = 0, dLon = 0;  // NAD27 - WGS84 at the centre

  Frame(const MapInfoRecord& r, int z) : rec(r), zone(z) {
    const double lat = static_cast<double>(r.NorthLat + r.SouthLat) / 2,
                 lon = static_cast<double>(r.WestLon + r.EastLon) / 2;
    // The WGS84 centre is converted once and the same difference is used everywhere on the map, so
    // a point costs no datum conversion of its own.
    const geodesy::LatLon nad = geodesy::ViewerToNAD27(MakeLatLon(lat, lon, geodesy::kWGS84));
    dLat = static_cast<double>(nad.Y) - lat;
    dLon = static_cast<double>(nad.X) - lon;
  }
  // Projects to UTM in the map's zone, subtracts the image origin and divides by the signed pixel
  // size. UTMScaleY is negative, so y grows southward: with s = 2.4384, a point 243.84 m south of
  // the origin's northing lands at y = 100.
  std::pair<double, double> FromNad(double lat, double lon) const {
    const geodesy::UtmCoord u = geodesy::LatLonToUTM(MakeLatLon(lat, lon), geodesy::kNAD27, zone);
    return {static_cast<double>((u.Easting - rec.UTMOriginX) / rec.UTMScaleX),
            static_cast<double>((u.Northing - rec.UTMOriginY) / rec.UTMScaleY)};
  }
  std::pair<double, double> FromWgs(double lat, double lon) const { return FromNad(lat + dLat, lon + dLon); }
  // Inclusive comparison in NAD27 degrees against the record's neatline, so pixels exactly on the
  // edge count as inside.
  bool InsideNeat(double latNad, double lonNad) const {
    return latNad >= rec.SouthLat && latNad <= rec.NorthLat && lonNad >= rec.WestLon && lonNad <= rec.EastLon;
  }
};

// Corner-cutting smoothing, which turns the 8-direction flow paths into stream courses.
std::vector<std::pair<double, double>> Chaikin(std::vector<std::pair<double, double>> p, int passes) {
  // Each pass keeps both end points and replaces every segment by its 1/4 and 3/4 points, so n
  // points become 2n; three passes take 3 points to 24. Paths of two points or fewer come back
  // unchanged.
  for (int k = 0; k < passes && p.size() > 2; ++k) {
    std::vector<std::pair<double, double>> q;
    q.push_back(p.front());
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      q.push_back({0.75 * p[i].first + 0.25 * p[i + 1].first, 0.75 * p[i].second + 0.25 * p[i + 1].second});
      q.push_back({0.25 * p[i].first + 0.75 * p[i + 1].first, 0.25 * p[i].second + 0.75 * p[i + 1].second});
    }
    q.push_back(p.back());
    p = std::move(q);
  }
  return p;
}

// Pads to two digits for the minutes and seconds, so 5 gives "05".
std::string Two(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// 36°37'30" (degree sign in Windows-1252).
std::string DmsLabel(double deg) {
  // Rounds to whole seconds before splitting, so 59.6" carries into the next minute. For 36.625
  // this gives 131850 s, that is 36, 37 and 30. The sign is dropped: only the magnitude is
  // printed.
  const long long t = std::llround(std::fabs(deg) * 3600);
  return std::to_string(t / 3600) + "\xB0" + Two(static_cast<int>(t / 60 % 60)) + "'" + Two(static_cast<int>(t % 60)) +
         "\"";
}

// Best place for one contour value in one label cell. The score of 1e18 marks a cell with no
// candidate, and RenderMap skips such cells by testing for more than 1e17.
struct LabelCandidate {
  int x = 0, y = 0;
  long level = 0;
  double score = 1e18;
};

}  // namespace

// Fills the record from the plan alone: the neatline, its NAD27 UTM corners, the image origin and
// size, and the Clarke 1866 constants.
MapInfoRecord MakeRecord(const MapPlan& mp) {
  MapInfoRecord r;
  r.Ack = "Map by USGS";
  r.MapSetCodeField = mp.setCode;
  r.DiskNumbers = mp.disks;
  r.Filename = mp.filename;
  r.MapName = mp.name;
  // For example "TN 1:24000 K36084E1".
  r.Keywords = mp.setCode + " 1:" + std::to_string(mp.scaleDenominator) + " " + mp.filename;
  r.GenDate = mp.genDate;
  r.NorthLat = mp.neat.north, r.SouthLat = mp.neat.south, r.WestLon = mp.neat.west, r.EastLon = mp.neat.east;
  auto utm = [&](double lat, double lon) {
    return geodesy::LatLonToUTM(MakeLatLon(lat, lon), geodesy::kNAD27, mp.zone);
  };
  const geodesy::UtmCoord nw = utm(mp.neat.north, mp.neat.west), se = utm(mp.neat.south, mp.neat.east);
  r.WUTM = nw.Easting, r.NUTM = nw.Northing, r.EUTM = se.Easting, r.SUTM = se.Northing;
  // In UTM the neatline is not a rectangle, because parallels curve and meridians converge. The
  // extent is therefore taken from 49 samples along each of the four edges, not from the corners
  // alone.
  long double minE = 1e12L, maxE = -1e12L, minN = 1e12L, maxN = -1e12L;
  const int n = 48;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double lat = mp.neat.south + t * (mp.neat.north - mp.neat.south),
                 lon = mp.neat.west + t * (mp.neat.east - mp.neat.west);
    for (const geodesy::UtmCoord& u :
         {utm(lat, mp.neat.west), utm(lat, mp.neat.east), utm(mp.neat.south, lon), utm(mp.neat.north, lon)}) {
      minE = std::min(minE, u.Easting), maxE = std::max(maxE, u.Easting);
      minN = std::min(minN, u.Northing), maxN = std::max(maxN, u.Northing);
    }
  }
  const long double s = mp.metresPerPixel;
  r.UTMScaleX = s;
  r.UTMScaleY = -s;
  // The origin is the image's north-west corner: the least easting and the greatest northing,
  // pushed out by the collar.
  r.UTMOriginX = minE - mp.collarPx * s;
  r.UTMOriginY = maxN + mp.collarPx * s;
  // An extent of 11,000 m at 2.4384 m per pixel gives ceil(4511.2) = 4512, plus 320 collar pixels.
  // Height adds three collars, one at the top and two at the bottom.
  r.Width = static_cast<int32_t>(std::ceil((maxE - minE) / s)) + 2 * mp.collarPx;
  r.Height = static_cast<int32_t>(std::ceil((maxN - minN) / s)) + 3 * mp.collarPx;
  r.UTMZone = mp.zone;
  r.UTMScale = geodesy::kUtmScale;
  r.LonAtUTMOrigin = geodesy::CentralMeridian(mp.zone);
  r.LatAtUTMOrigin = 0;
  r.FalseEasting = geodesy::kUtmFalseEasting;
  r.FalseNorthing = 0;
  r.EllipsoidName = "Clarke 1866";
  const geodesy::Ellipsoid& e = geodesy::EllipsoidOf(geodesy::kNAD27, geodesy::EllipsoidTable::Viewer);
  r.SemiMajorAxis = e.a;
  r.DenFlatRatio = e.invF;
  return r;
}

// Paints the picture for a record made by MakeRecord from the same plan. Its size, origin and
// pixel size all come from rec.
PaletteImage RenderMap(const MapPlan& mp, const MapInfoRecord& rec, const World& w) {
  PaletteImage img;
  img.width = rec.Width;
  img.height = rec.Height;
  img.palette = MakePalette();
  // Every pixel starts as collar. Only pixels inside the neatline get ground colours below.
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, kCollar);
  Canvas cv(img);
  const int W = img.width, H = img.height;
  const Frame fr(rec, mp.zone);
  const double s = mp.metresPerPixel;
  // Elevation comes from the fine grid when the plan asks for it and the fine grid has data. Wood
  // and lake lookups always use base-grid coordinates, because lakeId is indexed with bg.cols.
  const Grid& zg = mp.useFine && !w.fine.z.empty() ? w.fine : w.base;
  const Grid& bg = w.base;

  // Nodes every G pixels carry the NAD27 position and the grid coordinates; pixels
  // interpolate between them (the projection is smooth at this spacing).
  const int G = 16;
  // The two extra nodes ensure that node i + 1 exists for every pixel: x = W - 1 gives i <= W /
  // 16, and i + 1 <= NX - 1. Rows work the same way, since computeRow clamps y to the image.
  const int NX = W / G + 2, NY = H / G + 2;
  struct Node {
    double lat, lon, zr, zc, br, bc, shade;
  };
  // The contour interval in metres, the grids' unit: 20 feet becomes 6.096 m.
  const double ci = mp.contourInterval * (mp.contourFeet ? 0.3048 : 1.0);
  // Relief is steepened on coarse pixels: 2.4384 m per pixel clamps to 1, and 10 m per pixel gives
  // 2.5.
  const double exaggeration = std::clamp(s / 4.0, 1.0, 3.0);
  // Hill shading, light from the north-west 45 degrees up, from the slope over one grid
  // cell at each node: smooth across the grid's cells.
  const double lx = -0.5, ly = 0.5, lz = std::sqrt(0.5);
  // Central differences over two grid cells give the east and north slopes. The unit surface
  // normal is dotted with the unit light vector, then divided by lz so that flat ground scores
  // exactly 1 and slopes facing the north-west score above 1.
  auto shadeAt = [&](double zr, double zc, double lat) {
    const double dx = 2 * zg.step * MetresPerDegLon(lat), dy = 2 * zg.step * MetresPerDegLat();
    const double east = (zg.SampleRC(zr, zc + 1) - zg.SampleRC(zr, zc - 1)) / dx * exaggeration;
    const double north = (zg.SampleRC(zr + 1, zc) - zg.SampleRC(zr - 1, zc)) / dy * exaggeration;
    return (-east * lx - north * ly + lz) / std::sqrt(east * east + north * north + 1) / lz;
  };
  std::vector<Node> nodes(static_cast<size_t>(NX) * NY);
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) {
      // Pixel (x, y) covers [x, x + 1) from the image's north-west corner; its centre is
      // what is drawn.
      const long double e = rec.UTMOriginX + (static_cast<long double>(i) * G + 0.5L) * rec.UTMScaleX;
      const long double n = rec.UTMOriginY + (static_cast<long double>(j) * G + 0.5L) * rec.UTMScaleY;
      const geodesy::LatLon ll = geodesy::UTMToLatLon(MakeUTM(mp.zone, e, n), geodesy::kNAD27);
      const double lat = static_cast<double>(ll.Y), lon = static_cast<double>(ll.X);
      // The terrain grids are in WGS84, so the datum shift is taken back off before the grid row
      // and column are looked up.
      const double wl = lat - fr.dLat, wo = lon - fr.dLon;
      const double zr = zg.Row(wl), zc = zg.Col(wo);
      nodes[static_cast<size_t>(j) * NX + i] = {lat, lon, zr, zc, bg.Row(wl), bg.Col(wo), shadeAt(zr, zc, wl)};
    }

  struct RowData {
    std::vector<float> z, wood, shade;
    std::vector<uint8_t> inside;
    std::vector<int> lake;
  };
  // Fills one image row. Nodes are interpolated first vertically to the row, then horizontally to
  // each pixel. Rows -1 and H are clamped to the edge rows, so the first and last rows have
  // neighbours above and below.
  auto computeRow = [&](int y, RowData& rd) {
    rd.z.resize(W), rd.wood.resize(W), rd.shade.resize(W), rd.inside.resize(W), rd.lake.resize(W);
    const int yc = std::clamp(y, 0, H - 1);
    const int j = yc / G;
    const double t = static_cast<double>(yc - j * G) / G;
    std::vector<Node> row(NX);
    for (int i = 0; i < NX; ++i) {
      const Node& a = nodes[static_cast<size_t>(j) * NX + i];
      const Node& b = nodes[static_cast<size_t>(j + 1) * NX + i];
      row[i] = {a.lat + (b.lat - a.lat) * t,      a.lon + (b.lon - a.lon) * t, a.zr + (b.zr - a.zr) * t,
                a.zc + (b.zc - a.zc) * t,         a.br + (b.br - a.br) * t,    a.bc + (b.bc - a.bc) * t,
                a.shade + (b.shade - a.shade) * t};
    }
    for (int x = 0; x < W; ++x) {
      const int i = x / G;
      const double u = static_cast<double>(x - i * G) / G;
      const Node& a = row[i];
      const Node& b = row[i + 1];
      const double lat = a.lat + (b.lat - a.lat) * u, lon = a.lon + (b.lon - a.lon) * u;
      rd.inside[x] = fr.InsideNeat(lat, lon);
      // Only the grid coordinates are interpolated between nodes; elevation is then sampled from
      // the grid itself, so detail finer than 16 pixels survives.
      const float z = zg.SampleRC(a.zr + (b.zr - a.zr) * u, a.zc + (b.zc - a.zc) * u);
      rd.z[x] = z;
      const double br = a.br + (b.br - a.br) * u, bc = a.bc + (b.bc - a.bc) * u;
      rd.wood[x] = w.wood.SampleRC(br, bc);
      rd.shade[x] = static_cast<float>(a.shade + (b.shade - a.shade) * u);
      // Lake: where the lake cells around the position weigh at least half (the shore
      // then runs smoothly between the cells instead of in steps along them).
      rd.lake[x] = -1;
      // Bilinear weights of the four base cells around the position. With fr = 0.3, fc = 0.2 and
      // only the top-left cell a lake, wet = 0.7 × 0.8 = 0.56, so the pixel is lake. The id kept
      // is that of the last lake cell seen.
      const int r0 = std::clamp(static_cast<int>(br), 0, bg.rows - 2),
                c0 = std::clamp(static_cast<int>(bc), 0, bg.cols - 2);
      // From this line to the end of the loop body, fr names this fraction and hides the Frame;
      // the InsideNeat call above still uses the Frame.
      const double fr = std::clamp(br - r0, 0.0, 1.0), fc = std::clamp(bc - c0, 0.0, 1.0);
      double wet = 0;
      int id = -1;
      for (int k = 0; k < 4; ++k) {
        const int cellId = w.hydro.lakeId[static_cast<size_t>(r0 + k / 2) * bg.cols + c0 + k % 2];
        if (cellId < 0) continue;
        id = cellId;
        wet += (k / 2 ? fr : 1 - fr) * (k % 2 ? fc : 1 - fc);
      }
      if (wet >= 0.5) rd.lake[x] = id;
    }
  };

  // With textScale 3 this gives labelScale 2 and 440-pixel label cells, each holding at most one
  // contour value.
  const int labelScale = std::max(1, mp.textScale - 1);
  const int cell = std::max(200, 220 * labelScale);
  const int cellsX = W / cell + 1, cellsY = H / cell + 1;
  std::vector<LabelCandidate> cand(static_cast<size_t>(cellsX) * cellsY);

  // Rolling buffer: row y is at index (y + 1) % 3, with its upper and lower neighbours on either
  // side. Each loop step computes only the next row, overwriting the row two steps back.
  RowData rows[3];
  computeRow(-1, rows[0]);
  computeRow(0, rows[1]);
  for (int y = 0; y < H; ++y) {
    computeRow(y + 1, rows[(y + 2) % 3]);
    const RowData& up = rows[y % 3];
    const RowData& cur = rows[(y + 1) % 3];
    const RowData& down = rows[(y + 2) % 3];
    uint8_t* out = &img.pixels[static_cast<size_t>(y) * W];
    uint8_t* ground = &cv.bg[static_cast<size_t>(y) * W];
    for (int x = 0; x < W; ++x) {
      // Outside the neatline both the picture and cv.bg keep the collar colour.
      if (!cur.inside[x]) {
        out[x] = ground[x] = kCollar;
        continue;
      }
      // A lake pixel with a non-lake neighbour in any of the four directions is drawn in water
      // colour as the shore outline. Beyond the left and right image edges counts as lake; at the
      // top and bottom the clamped rows compare the row with itself.
      if (cur.lake[x] >= 0) {
        const bool shore =
            (x > 0 && cur.lake[x - 1] < 0) || (x + 1 < W && cur.lake[x + 1] < 0) || up.lake[x] < 0 || down.lake[x] < 0;
        ground[x] = kLake;
        out[x] = shore ? kWater : kLake;
        continue;
      }
      const double gx = (cur.z[std::min(x + 1, W - 1)] - cur.z[std::max(x - 1, 0)]) / 2;
      const double gy = (down.z[x] - up.z[x]) / 2;
      // Shade 0.42 maps to level 0, and each further 0.105 adds one level. Flat ground (1.0) gives
      // 5, clamped to kShades - 1.
      const int level = std::clamp(static_cast<int>((cur.shade[x] - 0.42) / 0.105), 0, kShades - 1);
      // cv.bg keeps this ground colour without contour lines, for the lake repaint and later
      // passes.
      ground[x] = static_cast<uint8_t>((cur.wood[x] > 0.5f ? kWood : kClear) + level);
      out[x] = ground[x];
      const double grad = std::hypot(gx, gy);
      if (grad < 1e-6) continue;
      // Fractional contour level; its distance to the nearest whole level, times ci over the slope
      // in metres per pixel, estimates the pixels to the line. With ci = 6.096 and z = 100, lv =
      // 16.40; a slope of 2 m per pixel gives 1.22 px, so no line is drawn.
      const double lv = cur.z[x] / ci;
      const double nearest = std::round(lv);
      const double dist = std::fabs(lv - nearest) * ci / grad;  // pixels to the contour
      // Every fifth level is an index contour and is drawn wider: 1.15 px half-width against 0.6.
      const bool index = static_cast<long>(nearest) % 5 == 0;
      if (dist < (index ? 1.15 : 0.6)) out[x] = index ? kIndex : kContour;
      // ci / grad is the pixel spacing between contours, so values are offered only where lines
      // are at least 9 × labelScale apart. In each cell the candidate nearest the cell centre
      // wins.
      if (index && dist < 0.5 && ci / grad > 9.0 * labelScale) {
        const int cx = x / cell, cy = y / cell;
        const double score = std::hypot(x - (cx + 0.5) * cell, y - (cy + 0.5) * cell);
        LabelCandidate& c = cand[static_cast<size_t>(cy) * cellsX + cx];
        if (score < c.score) c = {x, y, static_cast<long>(nearest), score};
      }
    }
  }

  // Places on this map (by their NAD27 position).
  std::vector<const Place*> shown;
  // Places are filtered by rank and by their NAD27 position inside the neatline.
  for (const Place& p : w.places)
    if (p.rank <= mp.maxRank && fr.InsideNeat(p.latNad, p.lonNad)) shown.push_back(&p);

  // Built-up areas under everything else.
  for (const Place* p : shown)
    if (p->kind == PlaceKind::Town) {
      const auto [x, y] = fr.FromNad(p->latNad, p->lonNad);
      // Radius of 420 m on the ground, but never under 4 pixels.
      cv.Disc(x, y, std::max(420.0 / s, 4.0), kTown, true);
    }

  // Streams, finer ones on the larger scales; width grows with the drainage area.
  const GeoBox near{static_cast<double>(rec.SouthLat) - 0.05, static_cast<double>(rec.NorthLat) + 0.05,
                    static_cast<double>(rec.WestLon) - 0.05, static_cast<double>(rec.EastLon) + 0.05};
  // Upstream points below streamMinKm2 of drainage are skipped. A line needs two points left and
  // at least one point within 0.05° of the neatline box to be drawn.
  for (const StreamLine& line : w.hydro.streams) {
    size_t first = 0;
    while (first < line.pts.size() && line.pts[first].areaKm2 < mp.streamMinKm2) ++first;
    if (line.pts.size() - first < 2) continue;
    bool any = false;
    for (size_t i = first; i < line.pts.size() && !any; ++i) any = near.Contains(line.pts[i].lat, line.pts[i].lon);
    if (!any) continue;
    std::vector<std::pair<double, double>> px;
    for (size_t i = first; i < line.pts.size(); ++i) px.push_back(fr.FromWgs(line.pts[i].lat, line.pts[i].lon));
    const float a = line.pts.back().areaKm2;
    // Width grows with the log of the final area over the threshold: ten times the threshold gives
    // 1.3 + 0.9 × log10(11) ≈ 2.24 px. It is capped at 5 and scaled up on large text scales.
    const double width =
        std::min(1.3 + 0.9 * std::log10(1 + a / mp.streamMinKm2), 5.0) * std::max(1.0, mp.textScale / 3.0);
    auto smooth = Chaikin(px, 3);
    for (size_t i = 1; i < smooth.size(); ++i)
      cv.Segment(smooth[i - 1].first, smooth[i - 1].second, smooth[i].first, smooth[i].second, width, kWater);
  }
  // Lakes stay on top of the streams that run into them.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (cv.bg[cv.Idx(x, y)] == kLake && img.pixels[cv.Idx(x, y)] == kWater) {
        // Streams have painted water over lakes. Pixels whose four neighbours are all lake ground
        // go back to lake colour, while shore pixels keep water, so the outline stays.
        bool shore = false;
        for (int k = 0; k < 4 && !shore; ++k) {
          const int xx = x + (k == 0) - (k == 1), yy = y + (k == 2) - (k == 3);
          shore = xx < 0 || yy < 0 || xx >= W || yy >= H || cv.bg[cv.Idx(xx, yy)] != kLake;
        }
        if (!shore) img.pixels[cv.Idx(x, y)] = kLake;
      }

  // Roads: red with dark edges for the main ones, double lines for the others.
  const double roadScale = std::max(1.0, mp.textScale / 3.0);
  // Two passes over all roads: dark casings first, fills second, so a fill crosses other roads'
  // casings cleanly. Main roads get 6 against 3.6, a 1.2-px edge on each side; others get 5
  // against 2.6.
  for (int pass = 0; pass < 2; ++pass)
    for (const Road& road : w.roads) {
      bool any = false;
      for (const auto& [la, lo] : road.pts) any = any || near.Contains(la, lo);
      if (!any) continue;
      std::vector<std::pair<double, double>> px;
      for (const auto& [la, lo] : road.pts) px.push_back(fr.FromWgs(la, lo));
      px = Chaikin(px, 3);
      if (pass == 0)
        cv.Polyline(px, (road.major ? 6.0 : 5.0) * roadScale, kInk);
      else
        cv.Polyline(px, (road.major ? 3.6 : 2.6) * roadScale, road.major ? kRoad : kRoadWhite);
    }

  // Symbols and names.
  const int ts = mp.textScale;
  // Tries four placements at distance gap: right, left, above, below. The first whose padded
  // rectangle has all four corners inside the map and overlaps nothing in cv.taken is reserved and
  // drawn. If none fits, nothing is drawn and false is returned. A second line is drawn one scale
  // smaller, centred beneath the first.
  auto tryLabel = [&](double x, double y, const std::string& text, int scale, uint8_t colour, double gap,
                      const std::string& second = std::string()) {
    const int tw = std::max(TextWidth(text, scale), TextWidth(second, std::max(1, scale - 1)));
    const int th = TextHeight(scale) + (second.empty() ? 0 : TextHeight(std::max(1, scale - 1)) + scale * 2);
    const int g = static_cast<int>(gap);
    const int xs[] = {static_cast<int>(x) + g, static_cast<int>(x) - g - tw, static_cast<int>(x) - tw / 2,
                      static_cast<int>(x) - tw / 2};
    const int ys[] = {static_cast<int>(y) - th / 2, static_cast<int>(y) - th / 2, static_cast<int>(y) - g - th,
                      static_cast<int>(y) + g};
    for (int k = 0; k < 4; ++k) {
      const Rect r{xs[k] - scale, ys[k] - scale, xs[k] + tw + scale, ys[k] + th + scale};
      if (!cv.InMap(r.x0, r.y0) || !cv.InMap(r.x1, r.y1) || !cv.InMap(r.x0, r.y1) || !cv.InMap(r.x1, r.y0)) continue;
      bool clash = false;
      for (const Rect& o : cv.taken) clash = clash || r.Overlaps(o);
      if (clash) continue;
      cv.taken.push_back(r);
      cv.Text(xs[k], ys[k], text, scale, colour, true);
      if (!second.empty())
        cv.Text(xs[k] + (tw - TextWidth(second, std::max(1, scale - 1))) / 2, ys[k] + TextHeight(scale) + 2 * scale,
                second, std::max(1, scale - 1), colour, true);
      return true;
    }
    return false;
  };
  auto unitsText = [&](float metres) { return std::to_string(std::lround(mp.contourFeet ? metres / 0.3048 : metres)); };
  // Kinds are placed in this order, so towns claim label space before lakes, summits and the rest.
  // Within a kind, places keep their order in w.places.
  const int order[] = {static_cast<int>(PlaceKind::Town),   static_cast<int>(PlaceKind::Lake),
                       static_cast<int>(PlaceKind::Summit), static_cast<int>(PlaceKind::Stream),
                       static_cast<int>(PlaceKind::Gap),    static_cast<int>(PlaceKind::Spring)};
  for (int kind : order)
    for (const Place* p : shown) {
      if (static_cast<int>(p->kind) != kind) continue;
      const auto [x, y] = fr.FromNad(p->latNad, p->lonNad);
      const double m = ts * 1.5;
      switch (p->kind) {
        case PlaceKind::Town:
          for (int dy = -static_cast<int>(m); dy <= m; ++dy)
            for (int dx = -static_cast<int>(m); dx <= m; ++dx)
              cv.Put(static_cast<int>(x) + dx, static_cast<int>(y) + dy, kInk, false);
          // The town square is reserved, so no later label covers it.
          cv.taken.push_back({static_cast<int>(x - m), static_cast<int>(y - m), static_cast<int>(x + m + 1),
                              static_cast<int>(y + m + 1)});
          tryLabel(x, y, common::UpperAscii(p->name), ts + 1, kInk, m + 2 * ts);
          break;
        case PlaceKind::Summit:
          cv.Segment(x - m, y - m, x + m, y + m, std::max(1.0, ts / 2.0), kInk);
          cv.Segment(x - m, y + m, x + m, y - m, std::max(1.0, ts / 2.0), kInk);
          tryLabel(x, y, p->name, ts, kInk, m + ts, unitsText(p->elevationM));
          break;
        case PlaceKind::Spring:
          // A circle of radius m drawn as 24 chords.
          for (int a = 0; a < 24; ++a)
            cv.Segment(x + m * std::cos(a * M_PI / 12), y + m * std::sin(a * M_PI / 12),
                       x + m * std::cos((a + 1) * M_PI / 12), y + m * std::sin((a + 1) * M_PI / 12),
                       std::max(1.0, ts / 2.5), kWater);
          tryLabel(x, y, p->name, std::max(1, ts - 1), kWater, m + ts);
          break;
        case PlaceKind::Lake:
        case PlaceKind::Stream: {
          // Lake and stream names go at their own label position, in WGS84, not at the place's
          // point.
          const auto [lxp, lyp] = fr.FromWgs(p->labelLat, p->labelLon);
          tryLabel(lxp, lyp, p->name, ts, kWater, ts * 2);
          break;
        }
        // With a gap of 0, the right-hand placement starts the name at the point itself.
        case PlaceKind::Gap: tryLabel(x, y, p->name, std::max(1, ts - 1), kInk, 0); break;
      }
    }
  // Elevations on the index contours where there is room.
  for (const LabelCandidate& c : cand) {
    if (c.score > 1e17) continue;
    // The level times the interval in the plan's own units, so the value is in feet when
    // contourFeet is set.
    const std::string t = std::to_string(std::lround(c.level * mp.contourInterval));
    // The negative gap cancels the half-width shift, so every placement starts the number at the
    // candidate's x. The first try centres it vertically on the line.
    tryLabel(c.x + TextWidth(t, labelScale) / 2.0, c.y, t, labelScale, kBrownText, -TextWidth(t, labelScale) / 2.0);
  }

  // Neatline: the projected parallels and meridians, then the corner ticks and values.
  const int seg = 64;
  // Each side is projected as 65 points, because parallels are curves in UTM.
  auto edge = [&](double lat0, double lon0, double lat1, double lon1) {
    std::vector<std::pair<double, double>> px;
    for (int i = 0; i <= seg; ++i) {
      const double t = static_cast<double>(i) / seg;
      px.push_back(fr.FromNad(lat0 + t * (lat1 - lat0), lon0 + t * (lon1 - lon0)));
    }
    cv.Polyline(px, std::max(2.0, ts * 0.9), kInk, true);
  };
  const GeoBox& nb = mp.neat;
  edge(nb.north, nb.west, nb.north, nb.east);
  edge(nb.south, nb.west, nb.south, nb.east);
  edge(nb.south, nb.west, nb.north, nb.west);
  edge(nb.south, nb.east, nb.north, nb.east);
  // UTM ticks every 1000 m (every 5000 m on the small scales) outside the neatline,
  // labelled with the kilometre value, as the hiker's grid reference.
  {
    // 1000 m up to 1:70000, and 10000 m beyond that.
    const double stepM = mp.scaleDenominator <= 70000 ? 1000 : 10000;
    auto utmOf = [&](double lat, double lon) {
      return geodesy::LatLonToUTM(MakeLatLon(lat, lon), geodesy::kNAD27, mp.zone);
    };
    // Sixty halvings of [a, b] find where the easting or northing along an edge equals the target.
    // `rising` picks the direction of the test, so edges whose value falls work as well.
    auto solve = [&](bool alongLat, double fixed, double a, double b, double target) {
      // Bisection along an edge for the easting (parallels) or northing (meridians).
      auto value = [&](double t) {
        const auto u = alongLat ? utmOf(fixed, t) : utmOf(t, fixed);
        return static_cast<double>(alongLat ? u.Easting : u.Northing);
      };
      double lo = a, hi = b;
      const bool rising = value(b) > value(a);
      for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        if ((value(mid) < target) == rising)
          lo = mid;
        else
          hi = mid;
      }
      return (lo + hi) / 2;
    };
    const double tickLen = 5.0 * ts;
    for (int edgeNo = 0; edgeNo < 4; ++edgeNo) {
      const bool alongLat = edgeNo < 2;  // north and south edges carry eastings
      const double fixed = edgeNo == 0 ? nb.north : edgeNo == 1 ? nb.south : edgeNo == 2 ? nb.west : nb.east;
      const double a = alongLat ? nb.west : nb.south, b = alongLat ? nb.east : nb.north;
      const auto ua = alongLat ? utmOf(fixed, a) : utmOf(a, fixed), ub = alongLat ? utmOf(fixed, b) : utmOf(b, fixed);
      const double va = static_cast<double>(alongLat ? ua.Easting : ua.Northing),
                   vb = static_cast<double>(alongLat ? ub.Easting : ub.Northing);
      // Ticks go at each multiple of stepM strictly inside the edge's range: from 712345 to 723456
      // m this gives 713000 through 723000.
      for (double v = std::ceil(std::min(va, vb) / stepM) * stepM; v < std::max(va, vb); v += stepM) {
        const double t = solve(alongLat, fixed, a, b, v);
        const auto [x, y] = alongLat ? fr.FromNad(fixed, t) : fr.FromNad(t, fixed);
        const double dx = edgeNo == 2 ? -1 : edgeNo == 3 ? 1 : 0, dy = edgeNo == 0 ? -1 : edgeNo == 1 ? 1 : 0;
        cv.Segment(x, y, x + dx * tickLen, y + dy * tickLen, std::max(1.0, ts / 2.0), kInk, true);
        // Kilometres modulo 1000: a northing of 4,067,000 m is labelled 67.
        const std::string label = std::to_string(static_cast<long>(std::lround(v / 1000)) % 1000);
        const int lw = TextWidth(label, std::max(1, ts - 1)), lh = TextHeight(std::max(1, ts - 1));
        // The label sits beyond the end of the tick, aligned to extend outward: left of west
        // ticks, right of east ticks, and centred above or below the others.
        const int lx = static_cast<int>(x + dx * (tickLen + 2 * ts)) - (dx < 0 ? lw : dx > 0 ? 0 : lw / 2);
        const int ly = static_cast<int>(y + dy * (tickLen + 2 * ts)) - (dy < 0 ? lh : dy > 0 ? 0 : lh / 2);
        // Keep clear of the corner values.
        if (std::min(std::fabs(t - a), std::fabs(t - b)) < 0.06 * std::fabs(b - a)) continue;
        cv.Text(lx, ly, label, std::max(1, ts - 1), kInk, false);
      }
    }
  }
  const int cs = ts;  // collar text scale
  const int gap = 4 * cs;
  struct Corner {
    double lat, lon;
    bool north, west;
  };
  for (const Corner& c : {Corner{nb.north, nb.west, true, true}, Corner{nb.north, nb.east, true, false},
                          Corner{nb.south, nb.west, false, true}, Corner{nb.south, nb.east, false, false}}) {
    // The latitude goes beside the corner on its outer side; the longitude goes centred 3 × gap
    // above a north corner or below a south one.
    const auto [x, y] = fr.FromNad(c.lat, c.lon);
    const std::string lat = DmsLabel(c.lat), lon = DmsLabel(c.lon);
    const int ly = static_cast<int>(y) - TextHeight(cs) / 2;
    cv.Text(c.west ? static_cast<int>(x) - gap - TextWidth(lat, cs) : static_cast<int>(x) + gap, ly, lat, cs, kInk,
            false);
    const int lx = static_cast<int>(x) - TextWidth(lon, cs) / 2;
    cv.Text(lx, c.north ? static_cast<int>(y) - 3 * gap - TextHeight(cs) : static_cast<int>(y) + 3 * gap, lon, cs, kInk,
            false);
  }

  // Collar texts.
  const int margin = mp.collarPx / 4;
  cv.Text(margin, margin, mp.stateLine, cs + 1, kInk, false);
  cv.Text(margin, margin + TextHeight(cs + 1) + 3 * cs, mp.series, cs, kInk, false);
  cv.Text(W - margin - TextWidth(mp.title, cs * 2), margin, mp.title, cs * 2, kInk, false);
  // About two collar depths above the image bottom, which is where MakeRecord's bottom collar
  // begins, plus a small offset.
  const int bottom = H - 2 * mp.collarPx + 10 * cs;
  const std::string scaleText = "SCALE 1:" + std::to_string(mp.scaleDenominator);
  cv.Text(W / 2 - TextWidth(scaleText, cs + 1) / 2, bottom, scaleText, cs + 1, kInk, false);
  // Scale bar in kilometres: five alternating segments of a round length.
  const double barM = mp.scaleDenominator <= 25000    ? 1000
                      : mp.scaleDenominator <= 70000  ? 2000
                      : mp.scaleDenominator <= 150000 ? 5000
                                                      : 10000;
  // At 2.4384 m per pixel, a 1000 m segment is about 410 px, so the bar spans about 2050 px
  // centred on the image.
  const double barPx = barM / s;
  const int by = bottom + TextHeight(cs + 1) + 6 * cs;
  // Even segments are solid ink; odd ones are only outlined, top and bottom. Each segment's left
  // end gets its kilometre value.
  for (int k = 0; k < 5; ++k) {
    const double x0 = W / 2.0 - 2.5 * barPx + k * barPx;
    for (int yy = by; yy < by + 3 * cs; ++yy)
      for (int xx = static_cast<int>(x0); xx < static_cast<int>(x0 + barPx); ++xx)
        cv.Put(xx, yy, (k % 2 == 0 || yy == by || yy == by + 3 * cs - 1) ? kInk : kCollar, true);
    // For 2000 m segments this gives 0, 2, 4, 6 and 8, followed by "10 KILOMETERS".
    const std::string t = std::to_string(static_cast<int>(k * barM / 1000));
    cv.Text(static_cast<int>(x0) - TextWidth(t, cs) / 2, by + 4 * cs, t, cs, kInk, false);
  }
  cv.Text(static_cast<int>(W / 2.0 + 2.5 * barPx) + 2 * cs, by + 4 * cs,
          std::to_string(static_cast<int>(5 * barM / 1000)) + " KILOMETERS", cs, kInk, false);
  const std::string ciText = "CONTOUR INTERVAL " + std::to_string(static_cast<int>(mp.contourInterval)) +
                             (mp.contourFeet ? " FEET" : " METERS");
  const int ly2 = by + 4 * cs + TextHeight(cs) + 6 * cs;
  cv.Text(W / 2 - TextWidth(ciText, cs) / 2, ly2, ciText, cs, kInk, false);
  const std::string datum = "NORTH AMERICAN DATUM OF 1927  -  UTM GRID ZONE " + std::to_string(mp.zone);
  cv.Text(W / 2 - TextWidth(datum, cs) / 2, ly2 + TextHeight(cs) + 3 * cs, datum, cs, kInk, false);
  int year, month, day;
  // genDate is turned into a civil date; only the year is printed on the file line.
  common::CivilOfDayNumber(static_cast<int64_t>(mp.genDate), year, month, day);
  const std::string nameLine = common::UpperAscii(mp.name) + ", " + mp.setCode;
  const std::string fileLine = mp.filename + "  " + std::to_string(year);
  cv.Text(W - margin - TextWidth(nameLine, cs + 1), bottom, nameLine, cs + 1, kInk, false);
  cv.Text(W - margin - TextWidth(fileLine, cs), bottom + TextHeight(cs + 1) + 3 * cs, fileLine, cs, kInk, false);
  cv.Text(margin, bottom, "CARTAVO DEMONSTRATION MAP", cs, kInk, false);
  cv.Text(margin, bottom + TextHeight(cs) + 3 * cs, "RELIEF FROM ELEVATION DATA", cs, kInk, false);
  return img;
}

}  // namespace mkdemo
