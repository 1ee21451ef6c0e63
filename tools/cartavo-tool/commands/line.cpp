// line: the GPS tool's coordinate lines (waypoint and annotation files) to
// latitude/longitude (NAD27), followed by a tab and the line's comment when it has one.
#include "common/numtext.h"
#include "geodesy/coordline.h"
#include "geodesy/datum.h"
#include "toolkit.h"

namespace {

using namespace geodesy;

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"datum", "rotation"}, {});
  const GeodeticDatum datum = tool::DatumOption(args.Value("datum").value_or("NAD27"));
  long double rotation = 0;
  if (auto r = args.Value("rotation")) {
    if (!common::ParseFloat(*r, rotation)) throw tool::UsageError("rotation must be a number of degrees");
  }
  // Relative lines ("@ N45E 100 FT") continue from the position of the line before.
  UtmCoord last{0, 0, -1, kNAD27};
  return tool::FilterLines([&](const std::string& line) {
    LatLon ll;
    std::string cleaned, relative, comment;
    if (!ParseCoordinateLine(line, ll, cleaned, rotation, last, datum, relative, comment))
      throw tool::LineError(!cleaned.empty() && cleaned[0] == '@' && last.Zone < 0
                                ? "relative position before any position"
                                : "not a coordinate");
    const std::string text = tool::LatLonText(ConvertDatum(ll, kNAD27));
    return comment.empty() ? text : text + "\t" + comment;
  });
}

const tool::Registrar kRegistrar{
    {"line", "[--datum NAD27|NAD83|WGS84|WGS72] [--rotation DEGREES]",
     "GPS-tool coordinate lines (D M S, UTM with Z12, State Plane with ALE, @ relative) -> lat lon", Run}};

}  // namespace
