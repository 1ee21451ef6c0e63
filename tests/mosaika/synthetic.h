#pragma once
// A small made-up map set for the seaming tests: a block of maps on the UTM zone 16/17
// boundary (84 W), each a palette image whose colour at every pixel is a function of
// the ground position alone (cells of 0.004 degrees), so that any output pixel can be
// checked against the ground under it, in either zone.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "maplib/bmp8.h"
#include "maplib/maptable.h"
#include "mosaika/seamingrun.h"

namespace mosaikatest {

inline constexpr double kCell = 0.004;  // degrees

struct SyntheticSet {
  maplib::MapTable table;
  std::vector<maplib::PaletteImage> images;  // by table index
};

// `columns` x `rows` maps of `width` x `height` degrees from (south, west), pixels of
// `metres`. Each map lies in the zone of its own centre.
SyntheticSet MakeSet(int columns, int rows, double south, double west, double width, double height, double metres);

// The colour index a map shows at a ground position.
int CellColour(double lon, double lat);
const std::vector<maplib::Rgb>& SyntheticPalette();
// Whether the position lies within `margin` degrees of a cell edge.
bool NearCellEdge(double lon, double lat, double margin);

// Loads the maps from memory; counts the loads.
class MemoryLoader : public mosaika::SourceLoader {
 public:
  explicit MemoryLoader(const SyntheticSet& set) : set_(set) {}
  bool Load(int index, std::filesystem::path& file, maplib::PaletteImage& image, std::string& error) override;
  std::map<int, int> loads;
  int failAt = -1;  // this index cannot be loaded

 private:
  const SyntheticSet& set_;
};

// A job over the set, its corners `inset` degrees inside the outer neatline (enough for
// the meridians' slant in UTM, so that maps cover the whole rectangle).
mosaika::MosaikaJob JobOver(const SyntheticSet& set, const std::filesystem::path& output, double inset = 0.003);

}  // namespace mosaikatest
