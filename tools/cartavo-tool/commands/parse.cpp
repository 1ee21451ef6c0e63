// parse: any coordinate text the viewer accepts, to latitude/longitude (NAD27).
#include "geodesy/coordparse.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {}, {});
  geodesy::ParserState parser;
  // Relative input ("@ X=100 Y=50") continues from the position of the line before.
  return tool::FilterLines([&](const std::string& line) {
    geodesy::LatLon ll;
    std::string comment, cleaned, problem;
    if (!geodesy::ParseCoordinate(line, ll, comment, cleaned, parser, &problem)) {
      const bool relative =
          line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == '@';
      throw tool::LineError(relative && parser.LastUTM.Zone < 0 ? "relative position before any position"
                            : !problem.empty()                  ? problem
                                                                : "not a coordinate");
    }
    return tool::LatLonText(ll);
  });
}

const tool::Registrar kRegistrar{
    {"parse", "", "coordinate text (D M S, D M.m, D.d, UTM, MGRS, @ relative) -> lat lon", Run}};

}  // namespace
