#pragma once
// Streams and lakes that follow the terrain: D8 flow directions from a priority flood
// (which carries the water across pits over their lowest spill point), contributing
// areas, stream lines traced down the flow paths, channels cut into the ground, a
// terminal lake where one is asked for and a few reservoirs dammed in deep valleys.
#include <cstdint>
#include <vector>

#include "tools/mkdemo/terrain.h"

namespace mkdemo {

struct StreamPoint {
  double lat = 0, lon = 0;
  float areaKm2 = 0;  // contributing area at this point
};
// From a channel head or a junction down to the next junction, lake or outlet.
struct StreamLine {
  std::vector<StreamPoint> pts;
  bool fromHead = false;  // starts where a channel begins (a spring's place)
};

struct Lake {
  float level = 0;          // metres; the grid is flat at this level inside the lake
  double lat = 0, lon = 0;  // a point inside, for the name
  double areaKm2 = 0;
  bool reservoir = false;
};

struct Hydrology {
  std::vector<int8_t> dir;  // per base cell: D8 neighbour 0..7 it drains to, -1 off the grid
  std::vector<float> area;  // contributing area, km^2
  std::vector<int> lakeId;  // -1 or index into lakes
  std::vector<Lake> lakes;
  std::vector<StreamLine> streams;
};

struct HydrologyOptions {
  float streamMinKm2 = 0.4f;  // smallest channel traced
  int reservoirs = 3;
  float sinkLevel = -1e9f;  // cells below this level in `sinkBox` form a terminal lake
  GeoBox sinkBox{};
};

// Makes the lakes (the grid is flattened inside them), then the flow and the streams.
Hydrology AnalyseHydrology(Grid& base, const HydrologyOptions& opt, uint64_t seed);

// Moves the stream lines onto the valley floors of a finer grid where it reaches: more
// points, each on the lowest ground close by.
void RefineStreams(Hydrology& h, const Grid& fine);

// Cuts the stream channels into a finer grid along the stream lines as drawn, so that
// the contours of the large-scale maps bend exactly where a stream crosses them.
void CutChannels(const Hydrology& h, Grid& fine, float streamMinKm2);

// Carries the lakes onto another grid (the 1" one): cells whose base neighbourhood is
// lake take the lake level; shore cells are kept above it.
void ApplyLakes(const Grid& base, const Hydrology& h, Grid& fine);

// The lake a position lies in when its bilinear elevation is at the lake's level, else -1.
int LakeAt(const Grid& base, const Hydrology& h, double lat, double lon, float z);

extern const int kD8Row[8], kD8Col[8];

// The drainage of a grid: each cell's D8 neighbour downstream (-1 at the edge), the
// cells in flood order (downstream first) and the surface with its pits filled.
struct Flow {
  std::vector<int8_t> dir;
  std::vector<int> order;
  std::vector<float> filled;
};
Flow FloodFlow(const Grid& g);
// Contributing area of every cell, in units of `cellArea`.
std::vector<float> Accumulate(const Grid& g, const Flow& f, double cellArea);

}  // namespace mkdemo
