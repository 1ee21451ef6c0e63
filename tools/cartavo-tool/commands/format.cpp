// format: a position in one of the display styles.
#include "common/numtext.h"
#include "geodesy/coordformat.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"style"}, {"plain"});
  int style = -1;
  // A missing value, text that does not parse, or a number outside 0 up to kCoordinateFormatCount
  // - 1 all give the same usage error.
  if (!args.Value("style") || !common::ParseInt(*args.Value("style"), style) || style < 0 ||
      style >= geodesy::kCoordinateFormatCount)
    throw tool::UsageError("--style must be 0..7");
  // Output is pretty unless --plain is given.
  const bool pretty = !args.Flag("plain");
  return tool::FilterLines([&](const std::string& line) {
    const std::string text = geodesy::FormatCoordinate(style, tool::LatLonOf(line), pretty);
    // An empty result from FormatCoordinate is treated as a position the chosen style cannot show.
    if (text.empty()) throw tool::LineError("position outside the projection");
    return text;
  });
}

const tool::Registrar kRegistrar{
    {"format", "--style N [--plain]",
     "lat lon -> display text; N: 0 D M S, 1 D M.m, 2 D.d, 3 UTM, 4..7 MGRS 1km/100m/10m/1m", Run}};

}  // namespace
