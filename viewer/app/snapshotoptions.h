#pragma once
// The viewer's options for unattended runs that draw one frame into a picture:
//   --snapshot OUT.png [--mapset CODE] [--at "coordinate text"] [--map NAME]
//   [--zoom PERCENT] [--size WxH] [--annotations FILE]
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
};

// Takes the snapshot options out of `args`; false with `error` for a malformed one.
bool TakeSnapshotOptions(std::vector<std::string>& args, SnapshotOptions& out, std::string& error);

}  // namespace viewer
