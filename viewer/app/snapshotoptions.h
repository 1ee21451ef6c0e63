#pragma once
// The viewer's options for unattended runs that draw one frame into a picture:
//   --snapshot OUT.png [--mapset CODE] [--at "coordinate text"] [--map NAME]
//   [--zoom PERCENT] [--size WxH] [--annotations FILE]
// or, printing the view at a scale into a PDF file instead of taking its picture:
//   --print-pdf OUT.pdf --scale 1:24000 [--paper Letter|A4] [--landscape] [--grid on|off]
// Everything else on the command line is left for the usual start-up.
#include <optional>
#include <string>
#include <vector>

namespace viewer {

struct SnapshotOptions {
  std::string output;       // empty: an ordinary run
  std::string mapSet;       // a map-set code, handed on as the first parameter
  std::string at;           // a position to centre on
  std::string map;          // a map name to show
  std::optional<int> zoom;  // percent
  int width = 0, height = 0;
  std::string annotations;  // an annotation file to show
  // Printing: the PDF file, ground metres per inch, the paper, the 1 km grid switch.
  std::string printPdf;
  long double printScale = 0;
  std::string paper = "Letter";
  bool landscape = false;
  std::optional<bool> grid;
  bool Unattended() const { return !output.empty() || !printPdf.empty(); }
};

// Takes the snapshot options out of `args`; false with `error` for a malformed one.
bool TakeSnapshotOptions(std::vector<std::string>& args, SnapshotOptions& out, std::string& error);

}  // namespace viewer
