/*
 * Builds a made-up map set in memory and the pieces a seaming test needs around it. MakeSet lays
 * out a grid of map plans, turns each into a table record, and paints every pixel with the colour
 * of the ground cell under it. It goes from pixel to UTM to NAD27 latitude and longitude, so a
 * map's zone never changes its colours. Images are pushed in the same order as records, so
 * images[i] belongs to table[i]; MemoryLoader relies on this. JobOver frames a job over the union
 * of all the neatlines.
 */
#include "tests/mosaika/synthetic.h"

#include <cmath>

#include "geodesy/utm.h"
#include "tools/mkdemo/render.h"

namespace mosaikatest {

const std::vector<maplib::Rgb>& SyntheticPalette() {
  static const std::vector<maplib::Rgb> p = {{250, 250, 250}, {10, 10, 10},  {200, 40, 40},
                                             {40, 160, 60},   {50, 60, 200}, {230, 200, 40}};
  return p;
}

// The result is always 0 to 5: C++ % keeps the sign of a negative cell index, so the extra +6 and
// second %6 fold it back, e.g. i = -1, j = 0 gives -7 % 6 = -1, then 5. A step of one cell east
// changes the sum by 7 (1 mod 6) and one cell north by 3, so neighbouring cells never share a
// colour.
int CellColour(double lon, double lat) {
  const long long i = static_cast<long long>(std::floor(lon / kCell)),
                  j = static_cast<long long>(std::floor(lat / kCell));
  return static_cast<int>(((i * 7 + j * 3) % 6 + 6) % 6);
}

bool NearCellEdge(double lon, double lat, double margin) {
  const auto near = [margin](double v) {
    // f is the position inside its cell, from 0 up to 1. f * kCell is the distance in degrees to
    // the cell's lower edge and (1 - f) * kCell the distance to its upper edge; e.g. v = 0.0041
    // gives f of about 0.025, which is 0.0001 degrees from the edge.
    const double f = v / kCell - std::floor(v / kCell);
    return f * kCell < margin || (1 - f) * kCell < margin;
  };
  return near(lon) || near(lat);
}

SyntheticSet MakeSet(int columns, int rows, double south, double west, double width, double height, double metres) {
  SyntheticSet set;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      mkdemo::MapPlan plan;
      plan.filename = "K" + std::to_string(r) + std::to_string(c) + "SYN";
      plan.name = "SYNTH " + std::to_string(r) + "-" + std::to_string(c);
      plan.setCode = "SY";
      // Row r ends exactly where row r + 1 begins, and the same holds for columns, so the maps
      // tile the block with no gap and no overlap.
      plan.neat = {south + r * height, south + (r + 1) * height, west + c * width, west + (c + 1) * width};
      plan.zone = geodesy::ZoneOfLongitude(west + (c + 0.5) * width);
      plan.metresPerPixel = metres;
      plan.collarPx = 4;
      maplib::MapInfoRecord rec = mkdemo::MakeRecord(plan);
      rec.MapSetCodeField = "SY";
      maplib::PaletteImage img;
      img.width = rec.Width, img.height = rec.Height;
      img.palette = SyntheticPalette();
      // Widening to size_t before multiplying keeps the pixel count from overflowing int.
      img.pixels.resize(static_cast<size_t>(img.width) * img.height);
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
          long double e, n;
          maplib::PixelToUTM(rec, x, y, e, n);
          // The pixel is read in the record's own zone and datum, so it yields the true ground
          // position whichever side of the zone boundary the map lies on.
          const geodesy::LatLon ll = geodesy::UTMToLatLon({e, n, rec.UTMZone, geodesy::kNAD27}, geodesy::kNAD27);
          img.at(x, y) = static_cast<uint8_t>(CellColour(static_cast<double>(ll.X), static_cast<double>(ll.Y)));
        }
      set.table.Add(rec);
      set.images.push_back(std::move(img));
    }
  // This runs once, after every record is added, so the extent covers the whole set.
  set.table.RecomputeExtent();
  return set;
}

bool MemoryLoader::Load(int index, std::filesystem::path& file, maplib::PaletteImage& image, std::string& error) {
  // The count comes before the checks, so refused and out-of-range requests are counted too.
  ++loads[index];
  if (index == failAt || index < 0 || static_cast<size_t>(index) >= set_.images.size()) {
    error = "no such map";
    return false;
  }
  // The path is only a name for the result; nothing is read from disk.
  file = "memory/" + set_.table[index].Filename + ".bmp";
  image = set_.images[index];
  return true;
}

mosaika::MosaikaJob JobOver(const SyntheticSet& set, const std::filesystem::path& output, double inset) {
  mosaika::MosaikaJob job = mosaika::DefaultJob(output.parent_path());
  // The extremes start inverted, so the first record sets all four of them.
  long double north = -90, south = 90, west = 180, east = -180;
  for (const auto& r : set.table.Records()) {
    north = std::max(north, r.NorthLat), south = std::min(south, r.SouthLat);
    west = std::min(west, r.WestLon), east = std::max(east, r.EastLon);
  }
  job.northWest = {west + inset, north - inset, geodesy::kNAD27};
  job.southEast = {east - inset, south + inset, geodesy::kNAD27};
  job.toViewer = output.extension() == ".CV3";
  (job.toViewer ? job.mapFile : job.exportFile) = output;
  job.recollar = false;
  job.fastSeek = false;
  return job;
}

}  // namespace mosaikatest
