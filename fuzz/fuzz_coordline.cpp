// The GPS tool's coordinate-line reader on arbitrary text: with no last position, with
// the one the line itself left, as a relative line, in every State Plane system and with
// a rotation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geodesy/coordline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  geodesy::UtmCoord last{0, 0, -1, geodesy::kNAD27};
  geodesy::LatLon ll;
  std::string cleaned, relative, comment;
  const long double rotation = static_cast<long double>(size % 360);
  for (geodesy::GeodeticDatum datum : {geodesy::kNAD27, geodesy::kNAD83, geodesy::kWGS84}) {
    geodesy::ParseCoordinateLine(text, ll, cleaned, rotation, last, datum, relative, comment);
    geodesy::ParseCoordinateLine("40.5 -112", ll, cleaned, 0, last, datum, relative, comment);
    geodesy::ParseCoordinateLine("@ " + text, ll, cleaned, rotation, last, datum, relative, comment);
    geodesy::ParseCoordinateLine(text, ll, cleaned, rotation, last, datum, relative, comment);
  }
  long double bearing;
  geodesy::BearingFromText(text, bearing);
  geodesy::PositionInRange(ll);
  geodesy::ExchangeIfOutOfRange(ll);
  return 0;
}
