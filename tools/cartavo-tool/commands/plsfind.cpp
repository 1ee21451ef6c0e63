// pls-find: a Public Land Survey section to the position shown for it.
#include "geodesy/landsurvey.h"
#include "maplib/landsurveyfile.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"plx"}, {});
  maplib::LandSurvey pls;
  tool::OpenLandSurvey(args, pls);
  return tool::FilterLines([&](const std::string& line) {
    std::string error;
    const auto request = geodesy::ParsePlsSection(line, error);
    if (!request) throw tool::LineError(error);
    const auto position = pls.SectionPosition(request->id, request->section);
    if (!position) {
      // "Sec  1 T 1S R 1W PM Salt Lake" without the section.
      const std::string township = geodesy::PlsSectionText(request->id, request->section).substr(7);
      throw tool::LineError("no township " + township + " in the data file");
    }
    return tool::LatLonText(*position);
  });
}

const tool::Registrar kRegistrar{
    {"pls-find", "--plx FILE",
     "section (T1S R1W S12 SLM: township T<n>[H]N|S, range R<n>[H]E|W, section S<n>, meridian PM<code> or "
     "its initials and M) -> lat lon of the section's centre (its first known corner from the centre out)",
     Run}};

}  // namespace
