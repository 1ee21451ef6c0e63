#pragma once
// Terrain for the demo map sets: regular latitude/longitude grids of elevations (WGS84,
// metres, samples at cell centres, row 0 south), made from the real elevation sample
// where it reaches and from seeded synthetic relief elsewhere.
#include <cstdint>
#include <string>
#include <vector>

namespace mkdemo {

// The maker's one hash (SplitMix64 finaliser): every seeded choice goes through it, so
// the same seed gives the same map sets.
inline uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

struct GeoBox {
  double south = 0, north = 0, west = 0, east = 0;  // degrees, east positive
  bool Contains(double lat, double lon) const { return lat >= south && lat <= north && lon >= west && lon <= east; }
};

struct Grid {
  double south = 0, west = 0;  // centre of sample (0, 0)
  double step = 0;             // degrees between samples, both axes
  int rows = 0, cols = 0;
  std::vector<float> z;

  void Resize(const GeoBox& box, double stepDeg);  // samples covering `box`
  float& at(int r, int c) { return z[static_cast<size_t>(r) * cols + c]; }
  float at(int r, int c) const { return z[static_cast<size_t>(r) * cols + c]; }
  double Row(double lat) const { return (lat - south) / step; }
  double Col(double lon) const { return (lon - west) / step; }
  double Lat(double row) const { return south + row * step; }
  double Lon(double col) const { return west + col * step; }
  // Bilinear between the four samples around the position; clamped at the edges.
  float Sample(double lat, double lon) const { return SampleRC(Row(lat), Col(lon)); }
  float SampleRC(double r, double c) const;
};

// The real sample: the 3" grid of the Jacksboro fault, east Tennessee.
struct RealDem {
  Grid grid;
  bool loaded = false;
  std::string error;
};
RealDem LoadJacksboroSample(const std::string& npzPath);

enum class Relief { Appalachian, Wasatch };

// Deterministic value noise: fractal sums of smoothed lattice noise, and a ridged form.
class Noise {
 public:
  explicit Noise(uint64_t seed) : seed_(seed) {}
  double Value(double x, double y, int salt) const;                // -1..1
  double Fbm(double x, double y, int octaves, int salt) const;     // about -1..1
  double Ridged(double x, double y, int octaves, int salt) const;  // 0..1, sharp crests
 private:
  double Lattice(int64_t ix, int64_t iy, int salt) const;
  uint64_t seed_;
};

// The base relief over `box` at `step` degrees. With a real sample, it is blended in
// where it reaches (a smooth margin hides the seam).
Grid MakeBaseTerrain(Relief relief, const GeoBox& box, double step, uint64_t seed, const RealDem* real);

// A finer grid over `box` (the elevation tiles' 1" lattice): bicubic from the base
// relief plus a little seeded roughness.
Grid MakeFineTerrain(const Grid& base, const GeoBox& box, double step, uint64_t seed);

// Metres per degree of latitude and of longitude at a latitude (spherical is enough
// for shading and slopes).
double MetresPerDegLat();
double MetresPerDegLon(double lat);

}  // namespace mkdemo
