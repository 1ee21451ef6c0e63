// utm: latitude/longitude to UTM.
#include "geodesy/utm.h"
#include "common/numtext.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"datum", "zone"}, {});
  const geodesy::GeodeticDatum datum = tool::DatumOption(args.Value("datum").value_or("NAD27"));
  // zone stays -1 unless --zone gives a value from 1 to 60, and it is passed to the conversion as
  // is.
  int zone = -1;
  if (auto z = args.Value("zone")) {
    if (!common::ParseInt(*z, zone) || zone < 1 || zone > 60) throw tool::UsageError("zone must be 1..60");
  }
  return tool::FilterLines([&](const std::string& line) {
    geodesy::LatLon ll = tool::LatLonOf(line);
    // The position is tagged with the --datum datum, NAD27 unless given, and the same datum is
    // passed to the conversion.
    ll.Datum = datum;
    geodesy::UtmCoord utm;
    if (!geodesy::TryLatLonToUTM(ll, datum, zone, utm, geodesy::EllipsoidTable::Gps))
      throw tool::LineError("position outside the projection");
    // The zone is followed by easting and northing with three decimals, which is millimetres.
    return std::to_string(utm.Zone) + " " + common::FixedText(utm.Easting, 3) + " " +
           common::FixedText(utm.Northing, 3);
  });
}

const tool::Registrar kRegistrar{{"utm", "[--datum NAD27|NAD83|WGS84|WGS72] [--zone N]",
                                  "lat lon (decimal degrees) -> zone easting northing (metres)", Run}};

}  // namespace
