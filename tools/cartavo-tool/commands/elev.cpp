// elev: ground elevation in metres from the .idz elevation tiles, one "lat lon" per line.
#include "common/numtext.h"
#include "maplib/elevation.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"base", "cache", "search", "datum"}, {"smooth"});
  // Positional arguments are refused.
  if (!args.Positional().empty()) throw tool::UsageError("positions are read from standard input");
  const maplib::IDZSearchPlaces places = tool::ElevationPlaces(args);
  const geodesy::GeodeticDatum datum = tool::DatumOption(args.Value("datum").value_or("NAD27"));
  const bool smooth = args.Flag("smooth");
  // A single tile store serves every line, and its search places are set before the first lookup.
  maplib::IDZTileStore store;
  store.SetPlaces(places);
  return tool::FilterLines([&](const std::string& line) {
    geodesy::LatLon ll = tool::LatLonOf(line);
    // Positions are taken as NAD27 unless --datum says otherwise.
    ll.Datum = datum;
    const maplib::ElevationResult r = maplib::ElevationAt(store, ll, smooth);
    // A point with no elevation fails only its own line; otherwise the value is printed with two
    // decimals, so 1234.5 becomes "1234.50".
    if (!r.found) throw tool::LineError("no elevation at this point");
    return common::FixedText(r.elevation.Value, 2);
  });
}

const tool::Registrar kRegistrar{
    {"elev", "--base DIR [--cache DIR] [--search DIR;DIR] [--smooth] [--datum NAD27|NAD83|WGS84|WGS72]",
     "lat lon (decimal degrees, NAD27 unless --datum) -> ground elevation in metres from .idz tiles", Run}};

}  // namespace
