/*
 * Formats the GPS tool's coordinates as decimal degrees or degrees with decimal minutes and places
 * hemisphere letters as the settings ask. GpsPairText joins latitude and longitude and ends with
 * the datum suffix. Both halves share one helper, which passes magnitudes when letters are shown
 * and signed values otherwise.
 */
#include "geodesy/gpscoordtext.h"

#include <cmath>

#include "common/numtext.h"
#include "geodesy/coordparse.h"
#include "geodesy/datum.h"
#include "geodesy/numberformat.h"

namespace geodesy {

std::string GpsDecDegText(bool pretty, long double x) {
  if (pretty) return FormatGrouped(0, 6, 0, x) + kDegreeSign;
  return common::FixedText(x, 6);
}

std::string GpsDMmText(bool pretty, long double x) {
  // Example: 45.999999999 × 6 000 000 = 275 999 999.994, which rounds to 276 000 000. The value
  // becomes 46 exactly and shows as 46 degrees 0 minutes instead of 60 minutes.
  const long double rounded = std::nearbyint(x * 6000000.0L) / 6000000.0L;
  // After the rounding the viewer's split (which rounds to the same unit) is exact.
  return DMmText(pretty, rounded);
}

namespace {
std::string GpsHalf(GpsCoordinateFormat f, bool pretty, long double v, const std::string& letter,
                    const DisplaySettings& s) {
  auto single = [&](long double x) {
    return f == GpsCoordinateFormat::DegreesMinutes ? GpsDMmText(pretty, x) : GpsDecDegText(pretty, x);
  };
  if (!s.HemisphereLetters) return single(v);
  return s.LetterAfterNumber ? single(std::fabs(v)) + " " + letter : letter + " " + single(std::fabs(v));
}
}  // namespace

std::string GpsLatText(GpsCoordinateFormat f, bool pretty, long double y, const DisplaySettings& s) {
  return GpsHalf(f, pretty, y, LatLetter(y), s);
}

std::string GpsLonText(GpsCoordinateFormat f, bool pretty, long double x, const DisplaySettings& s) {
  return GpsHalf(f, pretty, x, LonLetter(x), s);
}

std::string GpsPairText(GpsCoordinateFormat f, const LatLon& ll, bool pretty, const DisplaySettings& s) {
  const std::string lat = GpsLatText(f, pretty, ll.Y, s), lon = GpsLonText(f, pretty, ll.X, s);
  const std::string sep = pretty ? ", " : " ";
  // DatumSuffix brings its own leading blank, and NAD27 adds nothing.
  return (s.LatFirst ? lat + sep + lon : lon + sep + lat) + DatumSuffix(ll.Datum);
}

bool GpsKeyedNumber(std::string_view text, std::string_view key, long double& value) {
  std::string token;
  return TokenAfterKey(text, key, token) && common::ParseFloat(token, value);
}

}  // namespace geodesy
