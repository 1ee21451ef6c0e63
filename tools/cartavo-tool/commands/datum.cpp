// datum: Molodensky datum shift between two datums.
#include "geodesy/datum.h"
#include "common/text1252.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"from", "to", "region"}, {});
  // Both datums are required, while the region falls back to CONUS.
  if (!args.Value("from") || !args.Value("to")) throw tool::UsageError("--from and --to are required");
  const geodesy::GeodeticDatum from = tool::DatumOption(*args.Value("from"));
  const geodesy::GeodeticDatum to = tool::DatumOption(*args.Value("to"));
  geodesy::Nad27Region region = geodesy::Nad27Region::CONUS;
  // The region is matched after UpperAscii, so "alaska" and "Alaska" both choose Alaska; any name
  // other than the three is a usage error.
  const std::string r = common::UpperAscii(args.Value("region").value_or("CONUS"));
  if (r == "ALASKA")
    region = geodesy::Nad27Region::Alaska;
  else if (r == "CANADA")
    region = geodesy::Nad27Region::Canada;
  else if (r != "CONUS")
    throw tool::UsageError("region must be CONUS, Alaska or Canada");
  return tool::FilterLines([&](const std::string& line) {
    geodesy::LatLon ll = tool::LatLonOf(line);
    // The parsed position is tagged with the source datum before ConvertDatum, which then shifts
    // it from that datum to the target under the chosen region.
    ll.Datum = from;
    return tool::LatLonText(geodesy::ConvertDatum(ll, to, region));
  });
}

const tool::Registrar kRegistrar{{"datum", "--from DATUM --to DATUM [--region CONUS|Alaska|Canada]",
                                  "lat lon in one datum -> lat lon in another (Molodensky)", Run}};

}  // namespace
