// spc: State Plane easting and northing to latitude/longitude, on the system's datum
// (NAD27 for 1927, NAD83 for 1983).
#include "common/numtext.h"
#include "geodesy/stateplane.h"
#include "toolkit.h"

namespace {

using namespace geodesy;

// The system, zone and unit are settled once from the options. After that, each input line "x y"
// is converted as a position in that zone.
int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"system", "zone", "unit"}, {});
  const std::string systemText = args.Value("system").value_or("");
  if (systemText != "27" && systemText != "83") throw tool::UsageError("--system must be 27 or 83");
  // --system has no default, because an empty value fails the check above.
  const uint8_t system = systemText == "27" ? kSpcs27 : kSpcs83;
  const auto zoneText = args.Value("zone");
  if (!zoneText) throw tool::UsageError("--zone is required");
  int code = 0;
  // A numeric --zone is looked up as a zone code in the chosen system, and any other text as a
  // zone abbreviation using the 1927 or 1983 parser. Both paths give a row index, and a row below
  // 1 means not found.
  const int row = common::ParseInt(*zoneText, code) ? SpcZoneFromCode(system, code)
                  : system == kSpcs27               ? SPC27ZoneFromText(*zoneText)
                                                    : SPC83ZoneFromText(*zoneText);
  if (row < 1) throw tool::UsageError("no zone " + *zoneText + " in the " + systemText + " system");
  // The default unit is survey feet for 1927 and the zone row's own unit for 1983. --unit
  // overrides both, matched by prefix.
  DistanceUnit unit = system == kSpcs27 ? kSurveyFeet : SPC83ZoneUnit(row);
  if (auto u = args.Value("unit")) {
    if (!UnitFromPrefix(*u, unit)) throw tool::UsageError("unknown unit " + *u);
  }
  return tool::FilterLines([&](const std::string& line) {
    // Exactly two numbers are read, easting then northing, both in the chosen unit.
    const auto xy = tool::NumbersOf(line, 2);
    SpcCoord spc;
    spc.Easting = MakeDistance(unit, xy[0]);
    spc.Northing = MakeDistance(unit, xy[1]);
    spc.System = system;
    spc.ZoneIndex = row;
    LatLon ll;
    // Any result other than Converted fails only this line; the following lines are still read.
    if (SPCToLatLon(spc, ll) != SpcResult::Converted) throw tool::LineError("no position in this zone");
    return tool::LatLonText(ll);
  });
}

const tool::Registrar kRegistrar{
    {"spc", "--system 27|83 --zone ABBREV|CODE [--unit FT|SFT|METERS|...]",
     "State Plane x y (1927: survey feet; 1983: the zone's feet) -> lat lon (NAD27 / NAD83)", Run}};

}  // namespace
