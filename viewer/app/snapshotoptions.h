#pragma once
// The viewer's options for unattended runs that draw one frame into a picture:
//   --snapshot OUT.png [--mapset CODE] [--at "coordinate text"] [--map NAME]
//   [--zoom PERCENT] [--size WxH] [--annotations FILE]
// or, printing the view at a scale into a PDF file instead of taking its picture:
//   --print-pdf OUT.pdf --scale 1:24000 [--paper Letter|A4] [--landscape] [--grid on|off]
// or, the same way, the map picture of an export instead of the window:
//   --export OUT.tif|png|bmp|gif|pcx|eps [--world] [--info] [--entire] [--scale PERCENT] [--8bit]
// Everything else on the command line is left for the usual start-up.
#include <optional>
#include <string>
#include <vector>

#include "viewer/export/headlessexport.h"

namespace viewer {

struct SnapshotOptions {
  std::string output;       // empty: an ordinary run
  std::string mapSet;       // a map-set code, handed on as the first parameter
  std::string at;           // a position to centre on
  std::string map;          // a map name to show, or the path of a Mosaika map
  std::optional<int> zoom;  // percent
  int width = 0, height = 0;
  std::string annotations;  // an annotation file to show
  // Printing: the PDF file, ground metres per inch, the paper, the 1 km grid switch.
  std::string printPdf;
  long double printScale = 0;
  std::string paper = "Letter";
  bool landscape = false;
  std::optional<bool> grid;
  // --export: the map picture (the viewed part, or --entire), with its world file and
  // information file when asked; --scale resamples, --8bit forces 8 bits per pixel.
  HeadlessExport exportJob;
  bool Unattended() const { return !output.empty() || !printPdf.empty() || !exportJob.output.empty(); }
};

// Takes the snapshot options out of `args`; false with `error` for a malformed one.
bool TakeSnapshotOptions(std::vector<std::string>& args, SnapshotOptions& out, std::string& error);

}  // namespace viewer
