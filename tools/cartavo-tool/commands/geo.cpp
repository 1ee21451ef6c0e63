// geo: UTM to latitude/longitude.
#include "common/numtext.h"
#include "geodesy/utm.h"
#include "toolkit.h"

namespace {

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"datum"}, {});
  const geodesy::GeodeticDatum datum = tool::DatumOption(args.Value("datum").value_or("NAD27"));
  return tool::FilterLines([&](const std::string& line) {
    const auto v = tool::NumbersOf(line, 3);
    // The zone must be a whole number from 1 to 60; 12.5 fails because static_cast<int>(12.5) is
    // 12, which is not equal to 12.5.
    if (v[0] != static_cast<int>(v[0]) || v[0] < 1 || v[0] > 60) throw tool::LineError("zone must be 1..60");
    // The three numbers are zone, easting and northing, in that order, built in the chosen datum.
    const geodesy::UtmCoord utm = geodesy::MakeUTM(static_cast<int>(v[0]), v[1], v[2], datum);
    geodesy::LatLon ll;
    // The conversion uses the Gps ellipsoid table; a failure rejects only this line.
    if (!geodesy::TryUTMToLatLon(utm, datum, ll, geodesy::EllipsoidTable::Gps))
      throw tool::LineError("position outside the projection");
    return tool::LatLonText(ll);
  });
}

const tool::Registrar kRegistrar{
    {"geo", "[--datum NAD27|NAD83|WGS84|WGS72]", "zone easting northing -> lat lon (northings read as northern)", Run}};

}  // namespace
