#include "tools/mkdemo/hydrology.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace mkdemo {

const int kD8Row[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kD8Col[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// Priority flood from the grid edge: every cell drains to the neighbour that reached
// it, so pits drain over their lowest spill point. Inside a filled pit the flood takes
// the lowest original ground first, so the drainage follows the old valley floor
// instead of running in straight lines across the flat.
Flow FloodFlow(const Grid& g) {
  const int R = g.rows, C = g.cols;
  const size_t N = static_cast<size_t>(R) * C;
  Flow f;
  f.dir.assign(N, -2);
  f.order.reserve(N);
  struct Item {
    float level, ground;
    int cell;
    bool operator>(const Item& o) const {
      return level != o.level ? level > o.level : ground != o.ground ? ground > o.ground : cell > o.cell;
    }
  };
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> pq;
  f.filled = g.z;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c)
      if (r == 0 || c == 0 || r == R - 1 || c == C - 1) {
        const int i = r * C + c;
        f.dir[i] = -1;
        pq.push({f.filled[i], g.z[i], i});
      }
  while (!pq.empty()) {
    const Item it = pq.top();
    pq.pop();
    f.order.push_back(it.cell);
    const int r = it.cell / C, c = it.cell % C;
    for (int k = 0; k < 8; ++k) {
      const int rr = r + kD8Row[k], cc = c + kD8Col[k];
      if (rr < 0 || cc < 0 || rr >= R || cc >= C) continue;
      const int j = rr * C + cc;
      if (f.dir[j] != -2) continue;
      f.dir[j] = static_cast<int8_t>((k + 4) % 8);  // j drains back to the cell that reached it
      f.filled[j] = std::max(f.filled[j], it.level);
      pq.push({f.filled[j], g.z[j], j});
    }
  }
  return f;
}

std::vector<float> Accumulate(const Grid& g, const Flow& f, double cellKm2) {
  const int C = g.cols;
  std::vector<float> a(f.dir.size(), static_cast<float>(cellKm2));
  for (auto it = f.order.rbegin(); it != f.order.rend(); ++it) {
    const int i = *it, d = f.dir[i];
    if (d < 0) continue;
    a[(i / C + kD8Row[d]) * C + i % C + kD8Col[d]] += a[i];
  }
  return a;
}

Hydrology AnalyseHydrology(Grid& g, const HydrologyOptions& opt, uint64_t seed) {
  const int R = g.rows, C = g.cols;
  const size_t N = static_cast<size_t>(R) * C;
  const double midLat = g.Lat(R / 2.0);
  const double cellKm2 = g.step * g.step * MetresPerDegLat() * MetresPerDegLon(midLat) / 1e6;
  Hydrology h;
  h.lakeId.assign(N, -1);

  // A terminal lake: every cell below the level inside the box.
  if (opt.sinkLevel > -1e8f) {
    Lake lake{opt.sinkLevel, 0, 0, 0, false};
    double sl = 0, so = 0;
    int n = 0;
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c)
        if (g.at(r, c) < opt.sinkLevel && opt.sinkBox.Contains(g.Lat(r), g.Lon(c))) {
          h.lakeId[r * C + c] = 0;
          g.at(r, c) = opt.sinkLevel;
          sl += g.Lat(r), so += g.Lon(c), ++n;
        }
    if (n > 0) {
      lake.lat = sl / n, lake.lon = so / n, lake.areaKm2 = n * cellKm2;
      h.lakes.push_back(lake);
    }
  }

  // Pits left by the relief are not filled: the drainage crosses them along their
  // lowest line to the spill point, which keeps the ground as it is.
  Flow f = FloodFlow(g);
  h.area = Accumulate(g, f, cellKm2);

  // Reservoirs: dam a few mid-sized streams away from the edges and from each other;
  // the water backs up every cell upstream of the dam that lies below the crest.
  std::vector<int> sites;
  for (size_t i = 0; i < N; ++i)
    if (h.area[i] > 8 && h.area[i] < 80 && h.lakeId[i] < 0) sites.push_back(static_cast<int>(i));
  std::sort(sites.begin(), sites.end(), [&](int a, int b) { return Mix(seed ^ a) < Mix(seed ^ b); });
  int made = 0;
  for (int dam : sites) {
    if (made >= opt.reservoirs) break;
    const int dr = dam / C, dc = dam % C;
    if (dr < R / 10 || dc < C / 10 || dr > R * 9 / 10 || dc > C * 9 / 10) continue;
    bool farAway = true;
    for (const Lake& l : h.lakes)
      if (std::hypot((l.lat - g.Lat(dr)) / g.step, (l.lon - g.Lon(dc)) / g.step) < 0.25 * C) farAway = false;
    if (!farAway) continue;
    // Only where the valley is narrow and deep enough to hold a reservoir.
    float rim = g.z[dam];
    const int reach = std::max(2, static_cast<int>(std::lround(350.0 / (g.step * MetresPerDegLat()))));
    if (dam / C < reach || dam % C < reach || dam / C >= R - reach || dam % C >= C - reach) continue;
    for (int dr = -reach; dr <= reach; ++dr)
      for (int dc = -reach; dc <= reach; ++dc) rim = std::max(rim, g.at(dr + dam / C, dc + dam % C));
    if (rim - g.z[dam] < 70) continue;
    const double targetKm2 = 1.0 + 2.0 * ((Mix(seed + dam) >> 20) % 1000) / 1000.0;
    for (float rise : {14.0f, 9.0f, 6.0f}) {
      const float level = g.z[dam] + rise;
      std::vector<int> cells, stack{dam};
      bool tooBig = false;
      // Upstream along the flow graph.
      while (!stack.empty() && !tooBig) {
        const int i = stack.back();
        stack.pop_back();
        const int r = i / C, c = i % C;
        for (int k = 0; k < 8; ++k) {
          const int rr = r + kD8Row[k], cc = c + kD8Col[k];
          if (rr < 1 || cc < 1 || rr >= R - 1 || cc >= C - 1) continue;
          const int j = rr * C + cc;
          if (f.dir[j] != (k + 4) % 8 || g.z[j] >= level || h.lakeId[j] >= 0) continue;
          cells.push_back(j);
          stack.push_back(j);
          if (cells.size() * cellKm2 > targetKm2 * 1.6) tooBig = true;
        }
      }
      if (tooBig) continue;
      if (cells.size() * cellKm2 < 0.25) break;
      Lake lake{level, 0, 0, cells.size() * cellKm2, true};
      const int id = static_cast<int>(h.lakes.size());
      double sl = 0, so = 0;
      for (int i : cells) {
        h.lakeId[i] = id;
        g.z[i] = level;
        sl += g.Lat(i / C), so += g.Lon(i % C);
      }
      // The name goes on the cell nearest the centroid that is water.
      const double cl = sl / cells.size(), co = so / cells.size();
      int best = cells[0];
      double bd = 1e18;
      for (int i : cells) {
        const double d = std::hypot(g.Lat(i / C) - cl, g.Lon(i % C) - co);
        if (d < bd) bd = d, best = i;
      }
      lake.lat = g.Lat(best / C), lake.lon = g.Lon(best % C);
      h.lakes.push_back(lake);
      ++made;
      break;
    }
  }

  // Flow again over the flattened lakes.
  f = FloodFlow(g);
  h.area = Accumulate(g, f, cellKm2);
  h.dir = f.dir;
  // Channels cut into the ground, deeper downstream, so that contours bend upstream
  // where they cross a stream. Depth grows along every flow path, so the channels keep
  // running downhill.
  for (size_t i = 0; i < N; ++i)
    if (h.lakeId[i] < 0 && h.area[i] >= opt.streamMinKm2)
      g.z[i] -= std::min(9.0f, 1.0f + 1.6f * std::log2(h.area[i] / opt.streamMinKm2));

  // Stream lines: from each channel head or junction down to the next junction, a lake
  // or the edge. Upstream cells come first in the reversed flood order, so a junction is
  // reached only after every line that ends in it.
  std::vector<uint8_t> upCount(N, 0);
  for (size_t i = 0; i < N; ++i) {
    const int d = f.dir[i];
    if (d < 0 || h.area[i] < opt.streamMinKm2 || h.lakeId[i] >= 0) continue;
    const size_t j = (i / C + kD8Row[d]) * C + i % C + kD8Col[d];
    if (upCount[j] < 255) ++upCount[j];
  }
  std::vector<char> visited(N, 0);
  auto point = [&](size_t i) { return StreamPoint{g.Lat(i / C), g.Lon(i % C), h.area[i]}; };
  for (auto it = f.order.rbegin(); it != f.order.rend(); ++it) {
    size_t i = *it;
    if (h.area[i] < opt.streamMinKm2 || visited[i] || h.lakeId[i] >= 0 || upCount[i] == 1) continue;
    StreamLine line;
    line.fromHead = upCount[i] == 0;
    line.pts.push_back(point(i));
    visited[i] = 1;
    while (f.dir[i] >= 0) {
      const int d = f.dir[i];
      const size_t j = (i / C + kD8Row[d]) * C + i % C + kD8Col[d];
      line.pts.push_back(point(j));
      if (visited[j] || h.lakeId[j] >= 0 || upCount[j] >= 2) break;
      visited[j] = 1;
      i = j;
    }
    h.streams.push_back(std::move(line));
  }
  return h;
}

void RefineStreams(Hydrology& h, const Grid& fine) {
  // Flow paths step between cell centres in eight directions; a course zigzags around
  // its true direction. More points, then a running mean over a few cells, give the
  // smooth course; the ends stay put so that junctions still meet.
  const int half = 4;
  for (StreamLine& line : h.streams) {
    if (line.pts.size() < 3) continue;
    const StreamPoint first = line.pts.front();
    if (!(first.lat > fine.Lat(0) && first.lat < fine.Lat(fine.rows - 1) && first.lon > fine.Lon(0) &&
          first.lon < fine.Lon(fine.cols - 1)))
      continue;
    std::vector<StreamPoint> dense;
    for (size_t i = 0; i + 1 < line.pts.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        StreamPoint q = line.pts[i];
        q.lat += (line.pts[i + 1].lat - q.lat) * k / 3.0;
        q.lon += (line.pts[i + 1].lon - q.lon) * k / 3.0;
        dense.push_back(q);
      }
    dense.push_back(line.pts.back());
    std::vector<StreamPoint> out = dense;
    const int n = static_cast<int>(dense.size());
    for (int i = 1; i + 1 < n; ++i) {
      const int h2 = std::min({half, i, n - 1 - i});
      double la = 0, lo = 0;
      for (int k = -h2; k <= h2; ++k) la += dense[i + k].lat, lo += dense[i + k].lon;
      out[i].lat = la / (2 * h2 + 1);
      out[i].lon = lo / (2 * h2 + 1);
    }
    line.pts = std::move(out);
  }
}

void CutChannels(const Hydrology& h, Grid& fine, float streamMinKm2) {
  std::vector<float> cut(fine.z.size(), 0.0f);
  const double radius = 1.6;  // cells either side of the line
  for (const StreamLine& line : h.streams)
    for (size_t i = 1; i < line.pts.size(); ++i) {
      const StreamPoint& a = line.pts[i - 1];
      const StreamPoint& b = line.pts[i];
      if (a.areaKm2 < streamMinKm2) continue;
      const double depth = std::min(6.0, 1.0 + 1.2 * std::log2(b.areaKm2 / streamMinKm2));
      const double r0 = fine.Row(a.lat), c0 = fine.Col(a.lon), r1 = fine.Row(b.lat), c1 = fine.Col(b.lon);
      const int rmin = static_cast<int>(std::floor(std::min(r0, r1) - radius)),
                rmax = static_cast<int>(std::ceil(std::max(r0, r1) + radius));
      const int cmin = static_cast<int>(std::floor(std::min(c0, c1) - radius)),
                cmax = static_cast<int>(std::ceil(std::max(c0, c1) + radius));
      if (rmax < 0 || cmax < 0 || rmin >= fine.rows || cmin >= fine.cols) continue;
      const double dr = r1 - r0, dc = c1 - c0, len2 = dr * dr + dc * dc;
      for (int r = std::max(rmin, 0); r <= std::min(rmax, fine.rows - 1); ++r)
        for (int k = std::max(cmin, 0); k <= std::min(cmax, fine.cols - 1); ++k) {
          const double t = len2 > 0 ? std::clamp(((r - r0) * dr + (k - c0) * dc) / len2, 0.0, 1.0) : 0.0;
          const double d = std::hypot(r - r0 - t * dr, k - c0 - t * dc);
          if (d >= radius) continue;
          const double f = 1 - d / radius;
          float& v = cut[static_cast<size_t>(r) * fine.cols + k];
          v = std::max(v, static_cast<float>(depth * f * f));
        }
    }
  for (size_t i = 0; i < cut.size(); ++i) fine.z[i] -= cut[i];
}

void ApplyLakes(const Grid& base, const Hydrology& h, Grid& fine) {
  for (int r = 0; r < fine.rows; ++r) {
    const double br = base.Row(fine.Lat(r));
    for (int c = 0; c < fine.cols; ++c) {
      const double bc = base.Col(fine.Lon(c));
      const int r0 = std::clamp(static_cast<int>(std::floor(br)), 0, base.rows - 2);
      const int c0 = std::clamp(static_cast<int>(std::floor(bc)), 0, base.cols - 2);
      float level = -1e9f;
      bool all = true;
      for (int k = 0; k < 4; ++k) {
        const int id = h.lakeId[(r0 + k / 2) * base.cols + c0 + k % 2];
        if (id >= 0)
          level = std::max(level, h.lakes[id].level);
        else
          all = false;
      }
      if (level < -1e8f) continue;
      float& z = fine.at(r, c);
      if (all)
        z = level;
      else if (z <= level) {
        // A shore cell: water where the base surface is at the level, land above it.
        const float bz = base.SampleRC(br, bc);
        z = bz <= level + 0.01f ? level : level + 0.3f;
      }
    }
  }
}

int LakeAt(const Grid& base, const Hydrology& h, double lat, double lon, float z) {
  const double br = base.Row(lat), bc = base.Col(lon);
  const int r0 = std::clamp(static_cast<int>(std::floor(br)), 0, base.rows - 2);
  const int c0 = std::clamp(static_cast<int>(std::floor(bc)), 0, base.cols - 2);
  for (int k = 0; k < 4; ++k) {
    const int id = h.lakeId[(r0 + k / 2) * base.cols + c0 + k % 2];
    if (id >= 0 && z <= h.lakes[id].level + 0.01f) return id;
  }
  return -1;
}

}  // namespace mkdemo
