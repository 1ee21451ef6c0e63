// pls: latitude/longitude to the seven Public Land Survey descriptions.
#include "maplib/landsurveyfile.h"
#include "toolkit.h"

namespace {

// The survey file is opened and checked once, before any input is read. Each line is then looked
// up with longitude (X) first and latitude (Y) second.
int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"plx"}, {});
  maplib::LandSurvey pls;
  tool::OpenLandSurvey(args, pls);
  return tool::FilterLines([&](const std::string& line) {
    const geodesy::LatLon ll = tool::LatLonOf(line);
    const geodesy::PlsTexts texts = pls.Lookup(ll.X, ll.Y);
    // An empty first description is taken to mean that no township holds the position, so the line
    // fails instead of printing empty fields.
    if (texts[0].empty()) throw tool::LineError("no township holds the position");
    std::string out;
    // The first text is known to be non-empty here, so tabs go only between descriptions and never
    // before the first one.
    for (const std::string& t : texts) out += (out.empty() ? "" : "\t") + t;
    return out;
  });
}

const tool::Registrar kRegistrar{
    {"pls", "--plx FILE",
     "lat lon (NAD27 degrees) -> the seven land descriptions (quarter-quarter, best corner, NW, NE, SE, SW "
     "corner offsets, compact code), tab-separated",
     Run}};

}  // namespace
