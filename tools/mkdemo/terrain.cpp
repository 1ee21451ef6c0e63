#include "tools/mkdemo/terrain.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/mkdemo/hydrology.h"
#include "tools/mkdemo/npz.h"

namespace mkdemo {

double MetresPerDegLat() { return 110946.0; }
double MetresPerDegLon(double lat) { return 111320.0 * std::cos(lat * M_PI / 180.0); }

void Grid::Resize(const GeoBox& box, double stepDeg) {
  step = stepDeg;
  south = std::floor(box.south / step) * step + step / 2;
  west = std::floor(box.west / step) * step + step / 2;
  rows = static_cast<int>(std::ceil((box.north - south) / step)) + 1;
  cols = static_cast<int>(std::ceil((box.east - west) / step)) + 1;
  z.assign(static_cast<size_t>(rows) * cols, 0.0f);
}

float Grid::SampleRC(double r, double c) const {
  r = std::clamp(r, 0.0, rows - 1.000001);
  c = std::clamp(c, 0.0, cols - 1.000001);
  const int r0 = static_cast<int>(r), c0 = static_cast<int>(c);
  const double fr = r - r0, fc = c - c0;
  const float* p = &z[static_cast<size_t>(r0) * cols + c0];
  const double top = p[0] + (p[1] - p[0]) * fc;
  const double bot = p[cols] + (p[cols + 1] - p[cols]) * fc;
  return static_cast<float>(top + (bot - top) * fr);
}

RealDem LoadJacksboroSample(const std::string& npzPath) {
  RealDem dem;
  std::map<std::string, NpyArray> a;
  if (!ReadNpz(npzPath, a, dem.error)) return dem;
  for (const char* k : {"elevation", "xmin", "xmax", "ymin", "ymax", "dx", "dy"})
    if (!a.count(k)) {
      dem.error = std::string("sample without ") + k;
      return dem;
    }
  const NpyArray& e = a["elevation"];
  if (e.descr != "<i2" || e.shape.size() != 2) {
    dem.error = "unexpected elevation array";
    return dem;
  }
  const int rows = static_cast<int>(e.shape[0]), cols = static_cast<int>(e.shape[1]);
  // The sample's "ymin" is its north edge: row 0 is the northernmost row (east
  // Tennessee's valley towns such as Jellico only come out low in this orientation).
  // The extents are cell edges: rows * dy == ymin - ymax.
  const double xmin = a["xmin"].F64(0), ymin = a["ymin"].F64(0), dy = a["dy"].F64(0);
  Grid& g = dem.grid;
  g.step = dy;
  g.rows = rows;
  g.cols = cols;
  g.south = ymin - (rows - 0.5) * dy;
  g.west = xmin + dy / 2;
  g.z.resize(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g.at(rows - 1 - r, c) = e.I16(static_cast<size_t>(r) * cols + c);
  dem.loaded = true;
  return dem;
}

// ---- noise ----------------------------------------------------------------------

namespace {
double Quintic(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double Smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
}  // namespace

double Noise::Lattice(int64_t ix, int64_t iy, int salt) const {
  const uint64_t h =
      Mix(seed_ ^ Mix(static_cast<uint64_t>(ix) * 0x632BE59BD9B4E019ull ^
                      Mix(static_cast<uint64_t>(iy) + static_cast<uint64_t>(salt) * 0x85EBCA77C2B2AE63ull)));
  return (h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double Noise::Value(double x, double y, int salt) const {
  const double fx = std::floor(x), fy = std::floor(y);
  const int64_t ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
  const double tx = Quintic(x - fx), ty = Quintic(y - fy);
  const double a = Lattice(ix, iy, salt), b = Lattice(ix + 1, iy, salt);
  const double c = Lattice(ix, iy + 1, salt), d = Lattice(ix + 1, iy + 1, salt);
  return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

double Noise::Fbm(double x, double y, int octaves, int salt) const {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Value(x, y, salt + o * 7919);
    norm += amp;
    amp *= 0.5;
    // Rotate each octave a little so that the lattice does not show.
    const double nx = 1.6 * x + 1.2 * y, ny = -1.2 * x + 1.6 * y;
    x = nx + 17.3;
    y = ny - 5.1;
  }
  return sum / norm;
}

double Noise::Ridged(double x, double y, int octaves, int salt) const {
  double sum = 0, amp = 1, norm = 0, weight = 1;
  for (int o = 0; o < octaves; ++o) {
    double v = 1.0 - std::fabs(Value(x, y, salt + o * 104729));
    v *= v * weight;
    weight = std::clamp(v * 1.5, 0.0, 1.0);
    sum += amp * v;
    norm += amp;
    amp *= 0.5;
    const double nx = 1.7 * x + 1.1 * y, ny = -1.1 * x + 1.7 * y;
    x = nx + 3.7;
    y = ny + 11.9;
  }
  return sum / norm;
}

// ---- relief -----------------------------------------------------------------------

namespace {

// East Tennessee: ridge-and-valley folds striking north-east, dissected plateau
// between them. x, y in kilometres.
double Appalachian(const Noise& n, double x, double y) {
  const double a = 40.0 * M_PI / 180.0;  // strike, from east towards north
  const double u = x * std::cos(a) + y * std::sin(a), v = -x * std::sin(a) + y * std::cos(a);
  const double warp = 2.5 * n.Fbm(x / 30.0, y / 30.0, 3, 11);
  const double ridges = n.Ridged(u / 40.0, (v + warp) / 7.0, 4, 21);
  const double plateau = n.Fbm(x / 18.0, y / 18.0, 5, 31);
  const double dissect = n.Ridged(x / 3.0, y / 3.0, 3, 41);
  return 430 + 150 * plateau + 420 * ridges * ridges + 70 * dissect - 35;
}

// The Wasatch front at Salt Lake City: a lake-bed valley floor at about 1,290 m, the
// Wasatch Range rising steeply east of about 111 deg 48' W, the Oquirrh Mountains to the
// south-west and the Great Salt Lake's shallows to the north-west.
double Wasatch(const Noise& n, double lat, double lon, double x, double y) {
  const double floor = 1288 + 60 * Smoothstep(40.75, 40.3, lat) + 25 * n.Fbm(x / 12, y / 12, 3, 51);
  // North of the city the range reaches west as far as the Capitol hill (the Salt Lake
  // salient); south of it the front runs along the east bench.
  const double front = -111.83 - 0.05 * Smoothstep(40.74, 40.80, lat) + 0.035 * n.Fbm(y / 22, 0.3, 3, 61);
  const double east = Smoothstep(0.0, 0.08, lon - front);
  const double range = (1250 + 650 * n.Fbm(x / 14, y / 14, 5, 71)) * std::pow(east, 0.6);
  // Crests and canyons: a warped network of sharp ridges, canyons draining mostly west.
  const double wx = 4.0 * n.Fbm(x / 20, y / 20, 3, 83), wy = 4.0 * n.Fbm(x / 20 + 7.7, y / 20, 3, 87);
  const double crests = n.Ridged((x + wx) / 7, (y + wy) / 7, 4, 85);
  const double canyon = n.Ridged((x + wx) / 14, (y + wy) / 6, 3, 81);
  const double cut = 380 * canyon * canyon * east;
  const double range2 = range * (0.55 + 0.6 * crests);
  const double oqX = (lon + 112.16) / 0.09, oqY = (lat - 40.55) / 0.22;
  const double oquirrh = (1100 + 400 * n.Fbm(x / 6, y / 6, 4, 91)) * std::exp(-(oqX * oqX + oqY * oqY * oqY * oqY));
  const double lakeBed = -30 * Smoothstep(40.72, 40.85, lat) * Smoothstep(-111.98, -112.12, lon);
  const double rough = 40 * n.Ridged(x / 2.5, y / 2.5, 3, 101) * (0.2 + east);
  return floor + std::max(0.0, range2 - cut) + oquirrh + lakeBed + rough;
}

}  // namespace

namespace {

// Noise relief has closed basins everywhere, which real land does not: rivers have cut
// through. On a coarser lattice, fill the basins, route the flow and cut valleys whose
// depth grows with the drainage area (blurred to valley width); repeat once so that the
// new valleys drain too. `hardness` (0..1 per cell) says how far the cutting goes.
void CarveValleys(Grid& g, const std::vector<float>& hardness, int stride, double depthScale) {
  Grid c;
  c.step = g.step * stride;
  c.south = g.south, c.west = g.west;
  c.rows = (g.rows + stride - 1) / stride, c.cols = (g.cols + stride - 1) / stride;
  c.z.assign(static_cast<size_t>(c.rows) * c.cols, 0);
  for (int r = 0; r < c.rows; ++r)
    for (int k = 0; k < c.cols; ++k)
      c.at(r, k) = g.at(std::min(r * stride, g.rows - 1), std::min(k * stride, g.cols - 1));
  const double cellKm2 = c.step * c.step * MetresPerDegLat() * MetresPerDegLon(c.Lat(c.rows / 2.0)) / 1e6;
  std::vector<float> cut(c.z.size(), 0), filled;
  for (int pass = 0; pass < 2; ++pass) {
    const Flow f = FloodFlow(c);
    const std::vector<float> area = Accumulate(c, f, cellKm2);
    for (size_t i = 0; i < c.z.size(); ++i) {
      const double d = area[i] > 0.6 ? std::min(170.0, 24.0 * std::log2(area[i] / 0.6)) : 0.0;
      cut[i] = static_cast<float>(d * depthScale);
    }
    // Valley sides: blur the cut.
    for (int b = 0; b < 2; ++b) {
      std::vector<float> t(cut.size());
      for (int r = 0; r < c.rows; ++r)
        for (int k = 0; k < c.cols; ++k) {
          float m = 0;
          int n = 0;
          for (int dr = -1; dr <= 1; ++dr)
            for (int dk = -1; dk <= 1; ++dk) {
              const int rr = r + dr, kk = k + dk;
              if (rr < 0 || kk < 0 || rr >= c.rows || kk >= c.cols) continue;
              m = std::max(m, cut[static_cast<size_t>(rr) * c.cols + kk] * (dr || dk ? 0.8f : 1.0f));
              ++n;
            }
          t[static_cast<size_t>(r) * c.cols + k] = 0.5f * cut[static_cast<size_t>(r) * c.cols + k] + 0.5f * m;
        }
      cut.swap(t);
    }
    for (size_t i = 0; i < c.z.size(); ++i) c.z[i] = f.filled[i] - cut[i] * (pass == 0 ? 0.5f : 0.0f);
    if (pass == 1) filled = f.filled;
  }
  // The final cut, on the fine lattice.
  for (int r = 0; r < g.rows; ++r)
    for (int k = 0; k < g.cols; ++k) {
      const size_t i = static_cast<size_t>(r) * g.cols + k;
      const double cr = static_cast<double>(r) / stride, ck = static_cast<double>(k) / stride;
      const int r0 = std::min(static_cast<int>(cr), c.rows - 2), k0 = std::min(static_cast<int>(ck), c.cols - 2);
      const double fr = cr - r0, fk = ck - k0;
      auto lerp = [&](const std::vector<float>& a) {
        auto at = [&](int rr, int kk) { return a[static_cast<size_t>(rr) * c.cols + kk]; };
        return (at(r0, k0) * (1 - fk) + at(r0, k0 + 1) * fk) * (1 - fr) +
               (at(r0 + 1, k0) * (1 - fk) + at(r0 + 1, k0 + 1) * fk) * fr;
      };
      // Basins are filled first (they become valley floors), then cut.
      const double floor = lerp(filled);
      const float h = hardness[i];
      g.z[i] = static_cast<float>(std::max<double>(g.z[i], h * floor + (1 - h) * g.z[i]) - lerp(cut) * h);
    }
}

}  // namespace

Grid MakeBaseTerrain(Relief relief, const GeoBox& box, double step, uint64_t seed, const RealDem* real) {
  Grid g;
  g.Resize(box, step);
  const Noise noise(seed);
  const double midLat = (box.south + box.north) / 2;
  const double kx = MetresPerDegLon(midLat) / 1000, ky = MetresPerDegLat() / 1000;
  std::vector<float> hardness(g.z.size(), 1.0f);
  for (int r = 0; r < g.rows; ++r) {
    const double lat = g.Lat(r);
    for (int c = 0; c < g.cols; ++c) {
      const double lon = g.Lon(c);
      const double x = lon * kx, y = lat * ky;
      const double z = relief == Relief::Appalachian ? Appalachian(noise, x, y) : Wasatch(noise, lat, lon, x, y);
      g.at(r, c) = static_cast<float>(z);
      // The Salt Lake valley floor is an old lake bed: barely cut.
      if (relief == Relief::Wasatch)
        hardness[static_cast<size_t>(r) * g.cols + c] = static_cast<float>(std::clamp((z - 1380) / 500, 0.04, 1.0));
    }
  }
  // The real sample where it reaches, blended over a margin inside its edge; the
  // cutting then leaves the real ground alone and drains the seam.
  const Grid* rg = real && real->loaded ? &real->grid : nullptr;
  const double margin = 45;
  if (rg)
    for (int r = 0; r < g.rows; ++r)
      for (int c = 0; c < g.cols; ++c) {
        const double rr = rg->Row(g.Lat(r)), rc = rg->Col(g.Lon(c));
        const double inside = std::min({rr, rc, rg->rows - 1 - rr, rg->cols - 1 - rc});
        if (inside <= 0) continue;
        const double w = Smoothstep(0, margin, inside);
        g.at(r, c) = static_cast<float>(w * rg->SampleRC(rr, rc) + (1 - w) * g.at(r, c));
        hardness[static_cast<size_t>(r) * g.cols + c] *= static_cast<float>(1 - w * w * w);
      }
  const int stride = std::max(1, static_cast<int>(std::lround(12.0 / 3600 / step)));
  CarveValleys(g, hardness, stride, relief == Relief::Appalachian ? 1.0 : 1.4);
  return g;
}

Grid MakeFineTerrain(const Grid& base, const GeoBox& box, double step, uint64_t seed) {
  Grid g;
  g.Resize(box, step);
  const Noise noise(seed ^ 0x5EED5EEDull);
  const double midLat = (box.south + box.north) / 2;
  const double kx = MetresPerDegLon(midLat), ky = MetresPerDegLat();
  auto cr = [](double p0, double p1, double p2, double p3, double t) {  // Catmull-Rom
    return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
  };
  for (int r = 0; r < g.rows; ++r) {
    const double lat = g.Lat(r);
    const double br = std::clamp(base.Row(lat), 1.0, base.rows - 2.000001);
    const int r1 = static_cast<int>(br);
    const double tr = br - r1;
    for (int c = 0; c < g.cols; ++c) {
      const double lon = g.Lon(c);
      const double bc = std::clamp(base.Col(lon), 1.0, base.cols - 2.000001);
      const int c1 = static_cast<int>(bc);
      const double tc = bc - c1;
      double rowsV[4];
      for (int i = 0; i < 4; ++i) {
        const int rr = std::clamp(r1 - 1 + i, 0, base.rows - 1);
        rowsV[i] = cr(base.at(rr, std::max(c1 - 1, 0)), base.at(rr, c1), base.at(rr, c1 + 1),
                      base.at(rr, std::min(c1 + 2, base.cols - 1)), tc);
      }
      const double z = cr(rowsV[0], rowsV[1], rowsV[2], rowsV[3], tr);
      const double x = lon * kx / 250.0, y = lat * ky / 250.0;  // roughness of a few hundred metres
      g.at(r, c) = static_cast<float>(z + 3.0 * noise.Fbm(x, y, 2, 131));
    }
  }
  return g;
}

}  // namespace mkdemo
