#pragma once
// An export asked for on the command line (`cartavo --export ...`); the rest comes from
// the stored settings and the window as it is.
#include <optional>
#include <string>

namespace viewer {

struct HeadlessExport {
  std::string output;
  bool worldFile = false, infoFile = false, entire = false, force8Bit = false;
  std::optional<double> scale;  // percent: resampled
};

}  // namespace viewer
