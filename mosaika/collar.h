#pragma once
// The collar of a Mosaika map, drawn as on a printed sheet's margin: the neatline frame,
// the map name and title, the explanatory text, the latitude/longitude and UTM grids with
// their labels, the corner coordinates, a scale bar and the logo. Drawn straight into the
// palette indexes of the output band (no smoothing, so every pixel keeps a palette
// colour): black lines and text (entry 0) on white (entry 1), the latitude/longitude
// grid in the palette's blue (entry 2).
#include <filesystem>
#include <string>

#include "mosaika/corners.h"
#include "mosaika/mosaicimage.h"

namespace mosaika {

struct CollarRequest {
  std::string mapName;  // the output's file name without extension
  std::string title;
  bool utmGrid = true, latLonGrid = false, scale = true;
  std::string collarText;  // lines separated by "|"
  int sourceMapType = 1;
  Collars collars;
  std::filesystem::path logoFile;  // an 8- or 24-bit bitmap; missing: no logo
};

// The collar text of a run.
std::string CollarText(int zone, const std::string& usedMaps);

// Cuts a text into lines of at most `width` characters, breaking after ";", "," or a
// blank; a word longer than the line is cut where it reaches the width.
std::vector<std::string> BreakCollarLine(const std::string& text, size_t width = 80);

// Draws into the rows of `band` that it holds (call it for every band). Returns the
// logo's error text, empty when the logo was placed or not asked for.
std::string AnnotateMap(MosaicImage& band, const CollarRequest& request);

}  // namespace mosaika
