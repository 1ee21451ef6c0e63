/*
 * Writes positions as display text. Degree values are rounded in their smallest shown unit, then
 * split into whole degrees and the rest, then given a minus sign or a hemisphere letter. The
 * DisplaySettings passed in choose the letters, which side they go on, and whether latitude or
 * longitude comes first. FormatCoordinate sends formats 0..2 down the latitude-longitude path and
 * 3..7 through a NAD27 UTM projection to UTM or MGRS text.
 */
#include "geodesy/coordformat.h"

#include <cmath>

#include "common/numtext.h"
#include "geodesy/mgrs.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"

namespace geodesy {
namespace {

// |x| rounded to units of 1/`perDegree` degree, split into whole degrees and the rest.
// Saturates for absurd values instead of overflowing.
void SplitRounded(long double x, long double perDegree, long long& whole, long long& rest, long long unitsPerDegree) {
  // Rounding comes before the split so that carries reach the degrees: 40.7666666 in DMS is
  // 146759999.98 thousandths of a second, which rounds to 146760000 and splits into 40, 46 and
  // 0.000.
  long double units = std::nearbyint(std::fabs(x) * perDegree);
  // NaN, infinities and anything above 9e18 units clamp to 9e18, which still fits a long long, so
  // the cast and the split never overflow.
  if (!std::isfinite(units) || units > 9.0e18L) units = 9.0e18L;
  const long long u = static_cast<long long>(units);
  whole = u / unitsPerDegree;
  rest = u % unitsPerDegree;
}

std::string Sign(long double x, long long whole, long long rest) {
  // The sign is taken from x only when something nonzero is shown: -0.5 keeps its minus with whole
  // degrees 0, while -0.0000001 in DMS rounds to all zeros and shows unsigned.
  return (x < 0 && (whole != 0 || rest != 0)) ? "-" : "";
}

}  // namespace

std::string CoorFormatName(int format) {
  static const char* const kNames[kCoordinateFormatCount] = {"D M S",    "D M.m",     "D.d",      "UTM",
                                                             "MGRS 1km", "MGRS 100m", "MGRS 10m", "MGRS 1m"};
  return format >= 0 && format < kCoordinateFormatCount ? kNames[format] : "???";
}

std::string DecDegText(bool pretty, long double x) {
  if (pretty) return FormatGrouped(10, 7, 2, x) + kDegreeSign;
  return common::FixedText(x, 6);
}

std::string DMSText(bool pretty, long double x) {
  long long d, rest;
  SplitRounded(x, 3600.0L * 1000, d, rest, 3600LL * 1000);  // thousandths of a second
  // rest counts thousandths of a second, 60000 to a minute: 2795500 gives 46 minutes and 35.500
  // seconds.
  const long long m = rest / 60000;
  const long double s = static_cast<long double>(rest % 60000) / 1000;
  const std::string sign = Sign(x, d, rest);
  const std::string secs = common::FixedText(s, 3);
  if (pretty) return sign + std::to_string(d) + kDegreeSign + " " + std::to_string(m) + "' " + secs + "\"";
  return sign + std::to_string(d) + " " + std::to_string(m) + " " + secs;
}

std::string DMmText(bool pretty, long double x) {
  long long d, rest;
  // The units are 1/100000 of a minute: -111.5 gives 111 degrees and 3000000 units, written plain
  // as "-111 30.00000".
  SplitRounded(x, 60.0L * 100000, d, rest, 60LL * 100000);  // 1/100 000 of a minute
  const long double m = static_cast<long double>(rest) / 100000;
  const std::string sign = Sign(x, d, rest);
  if (pretty) return sign + std::to_string(d) + kDegreeSign + " " + FormatGrouped(3, 5, 3, m) + "'";
  return sign + std::to_string(d) + " " + common::FixedText(m, 5);
}

std::string DegMinText(long double x) {
  long long d, m;
  // Whole minutes only: 40.9999 rounds to 2460 minutes and shows as 41 degrees 0'.
  SplitRounded(x, 60.0L, d, m, 60);
  return Sign(x, d, m) + std::to_string(d) + kDegreeSign + " " + std::to_string(m) + "'";
}

std::string LatLetter(long double y) { return y >= 0 ? "N" : "S"; }
std::string LonLetter(long double x) { return x >= 0 ? "E" : "W"; }

namespace {

std::string SingleValue(int format, bool pretty, long double v) {
  switch (format) {
    case kFormatDMS: return DMSText(pretty, v);
    case kFormatDMm: return DMmText(pretty, v);
    default: return DecDegText(pretty, v);
  }
}

std::string Half(int format, bool pretty, long double v, const std::string& letter, const DisplaySettings& s) {
  if (!s.HemisphereLetters) return SingleValue(format, pretty, v);
  // With letters the magnitude is written and the letter comes from the signed value, so -111.5 in
  // D M.m plain text gives "W 111 30.00000" under the default settings.
  const std::string value = SingleValue(format, pretty, std::fabs(v));
  return s.LetterAfterNumber ? value + " " + letter : letter + " " + value;
}

}  // namespace

std::string LatText(int format, bool pretty, long double y, const DisplaySettings& s) {
  return Half(format, pretty, y, LatLetter(y), s);
}

std::string LonText(int format, bool pretty, long double x, const DisplaySettings& s) {
  return Half(format, pretty, x, LonLetter(x), s);
}

std::string PairText(int format, const LatLon& ll, bool pretty, const DisplaySettings& s) {
  const std::string lat = LatText(format, pretty, ll.Y, s), lon = LonText(format, pretty, ll.X, s);
  const std::string sep = pretty ? ", " : " ";
  return s.LatFirst ? lat + sep + lon : lon + sep + lat;
}

std::string FormatUTM(const UtmCoord& utm, bool pretty, const DisplaySettings& s) {
  auto half = [&](long double v, const char* pos, const char* neg) {
    // With letters the magnitude is shown and the letter gives the side; without them a negative
    // value keeps its sign and gets no letter.
    const long double shown = s.HemisphereLetters ? std::fabs(v) : v;
    std::string t = (pretty ? FormatGrouped(10, 2, 2, shown) : common::FixedText(shown, 2)) + "M ";
    if (s.HemisphereLetters) t += v >= 0 ? pos : neg;
    return t;
  };
  const std::string sep = pretty ? ", " : " ";
  // Plain text for zone 12 at 450000, 4400000 is "450000.00M E 4400000.00M N Z 12"; pretty text
  // puts ", " between the halves and a comma before Z.
  return half(utm.Easting, "E", "W") + sep + half(utm.Northing, "N", "S") + (pretty ? "," : "") + " Z " +
         std::to_string(utm.Zone);
}

std::string FormatCoordinate(int format, const LatLon& ll, bool pretty, const DisplaySettings& s) {
  if (format >= kFormatDMS && format <= kFormatDd) return PairText(format, ll, pretty, s);
  // Values outside 0..7 give empty text.
  if (format < kFormatUTM || format > kFormatMGRS1m) return "";
  UtmCoord utm;
  if (!TryLatLonToUTM(ll, kNAD27, -1, utm)) return "";
  if (format == kFormatUTM) return FormatUTM(utm, pretty, s);
  // Formats 4..7 become 0..3 for MGRSText's precision argument.
  return MGRSText(ll, utm, format - kFormatMGRS1km);
}

}  // namespace geodesy
