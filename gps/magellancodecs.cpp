/*
 * Converts between Magellan sentence fields and the record structs, in both directions. Decoders
 * read fields by index through Field, which yields an empty string past the end, and any number
 * that does not parse becomes 0; a short or garbled sentence thus decodes to zeros and blanks
 * instead of failing. Encoders build bodies without "$" and checksum for MagellanProtocol to
 * frame.
 */
#include "gps/magellancodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/numtext.h"
#include "common/text1252.h"
#include "gps/garmincodecs.h"
#include "gps/nmea.h"

namespace gps {

namespace {

// The static empty string outlives every call, so the reference returned for a missing field stays
// valid.
const std::string& Field(const std::vector<std::string>& fields, size_t i) {
  static const std::string kEmpty;
  return i < fields.size() ? fields[i] : kEmpty;
}

double Number(const std::string& text) {
  long double v = 0;
  // Text that fails to parse, or parses to infinity or NaN, gives 0.
  return common::ParseFloat(common::Trim(text), v) && std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

double AltitudeMetres(const std::string& value, const std::string& unit) {
  const double v = Number(value);
  // A unit starting with "F" or "f" converts feet: "100","F" gives 30.48 m; any other unit is
  // taken as metres.
  return !unit.empty() && (unit[0] == 'F' || unit[0] == 'f') ? v * kMetresPerFoot : v;
}

// Degrees and thousandths of a minute, rounded; 60.000 minutes become the next degree.
void DegreesMinutes(long double value, long long& degrees, long long& thousandths) {
  // The sign is dropped, since the hemisphere letter carries it; magnitudes are capped at 360 and
  // non-finite values become 0. Example: 12.99999 gives 59999.4, rounded to 59999; 12.999999
  // rounds to 60000 and becomes 13 degrees and 0.
  const long double a = std::isfinite(value) ? std::min(std::fabs(value), 360.0L) : 0.0L;
  degrees = static_cast<long long>(std::floor(a));
  thousandths = std::llround((a - static_cast<long double>(degrees)) * 60000.0L);
  if (thousandths >= 60000) {
    ++degrees;
    thousandths -= 60000;
  }
}

}  // namespace

long double MagellanDegrees(const std::string& text, const std::string& hemisphere) {
  const std::optional<long double> v = NmeaDegrees(common::Trim(text));
  if (!v || !std::isfinite(*v)) return 0;
  const char h = hemisphere.empty() ? ' ' : hemisphere[0];
  // Only the hemisphere's first character counts.
  return h == '-' || h == 'S' || h == 'W' || h == 's' || h == 'w' ? -*v : *v;
}

std::string MagellanPositionText(const geodesy::LatLon& wgs84) {
  long long latDeg, latMin, lonDeg, lonMin;
  DegreesMinutes(wgs84.Y, latDeg, latMin);
  DegreesMinutes(wgs84.X, lonDeg, lonMin);
  char buf[256];
  // Whole minutes are thousandths / 1000 and the decimals thousandths % 1000. Example: Y 45.5, X
  // −122.25 gives "4530.000,N,12215.000,W".
  std::snprintf(buf, sizeof buf, "%02lld%02lld.%03lld,%c,%02lld%02lld.%03lld,%c", latDeg, latMin / 1000, latMin % 1000,
                wgs84.Y < 0 ? 'S' : 'N', lonDeg, lonMin / 1000, lonMin % 1000, wgs84.X < 0 ? 'W' : 'E');
  return buf;
}

std::string MagellanName(const std::string& text) {
  // An empty or wholly stripped name becomes six blanks.
  std::string name = CleanIdent(text).substr(0, 6);
  name.resize(6, ' ');
  return name;
}

std::string MagellanComment(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes 128 and above are kept; only control characters, DEL and the four separators are
    // dropped.
    if (b < 32 || b == 127 || c == ',' || c == '*' || c == '$' || c == '!') continue;
    out += c;
  }
  return out;
}

// Out-of-range symbols clamp: −1 gives "a" and 30 gives "z".
char MagellanIconLetter(int32_t symbol) {
  if (symbol < 0) symbol = 0;
  if (symbol > 25) symbol = 25;
  return static_cast<char>('a' + symbol);
}

int32_t MagellanSymbol(const std::string& icon) {
  if (icon.empty()) return -1;
  const char c = icon[0];
  int32_t s = -1;
  if (c >= 'a' && c <= 'z') s = c - 'a';
  if (c >= 'A' && c <= 'Z') s = c - 'A';
  // "a" (symbol 0) reads back as −1, so the first icon is treated as the default; "c" gives 2.
  return s == 0 ? -1 : s;
}

MagellanWaypoint DecodeMagellanWaypoint(const std::vector<std::string>& f) {
  MagellanWaypoint w;
  // Fields 1–2 are the latitude and 3–4 the longitude, as MagellanPositionText writes them; 5–6
  // are altitude and unit, 7 the name, 8 the comment and 9 the icon.
  w.Position = geodesy::LatLon{MagellanDegrees(Field(f, 3), Field(f, 4)), MagellanDegrees(Field(f, 1), Field(f, 2)),
                               geodesy::kWGS84};
  w.Name = Field(f, 7);
  w.Comment = Field(f, 8);
  w.AltitudeMetres = AltitudeMetres(Field(f, 5), Field(f, 6));
  w.Time = 0;
  w.Symbol = MagellanSymbol(Field(f, 9));
  return w;
}

MagellanWaypoint DecodeStandardWaypoint(const std::vector<std::string>& f) {
  MagellanWaypoint w;
  w.Position = geodesy::LatLon{MagellanDegrees(Field(f, 3), Field(f, 4)), MagellanDegrees(Field(f, 1), Field(f, 2)),
                               geodesy::kWGS84};
  // A $GPWPL carries one text, which serves whole as the comment and cut to 6 characters as the
  // name.
  w.Name = Field(f, 5).substr(0, 6);
  w.Comment = Field(f, 5);
  w.AltitudeMetres = 0;
  w.Symbol = 0;
  w.Time = 0;
  return w;
}

MagellanTrackPoint DecodeMagellanTrackPoint(const std::vector<std::string>& f, size_t count, int64_t midnight) {
  MagellanTrackPoint t;
  t.Name = "TK" + std::to_string(count);
  if (count == 1) t.Description = Field(f, 9) + " " + Field(f, 7);
  t.Position = geodesy::LatLon{MagellanDegrees(Field(f, 3), Field(f, 4)), MagellanDegrees(Field(f, 1), Field(f, 2)),
                               geodesy::kWGS84};
  t.AltitudeMetres = AltitudeMetres(Field(f, 5), Field(f, 6));
  t.Time = midnight;
  const std::string& hms = Field(f, 7);
  // Example: "143005" adds 14·3600 + 30·60 + 5 = 52205 s to `midnight`; a shorter or unreadable
  // field leaves the time at midnight.
  if (hms.size() >= 6) {
    int h = 0, m = 0, s = 0;
    if (common::ParseInt(hms.substr(0, 2), h) && common::ParseInt(hms.substr(2, 2), m) &&
        common::ParseInt(hms.substr(4, 2), s) && h >= 0 && m >= 0 && s >= 0)
      t.Time = midnight + h * 3600 + m * 60 + s;
  }
  return t;
}

std::string EncodeMagellanWaypoint(const MagellanWaypoint& w, int32_t defaultSymbol) {
  // The waypoint's own symbol comes first, then the default, then 0; a missing or non-finite
  // altitude is sent as 0, rounded to whole metres.
  int32_t symbol = w.Symbol < 0 ? defaultSymbol : w.Symbol;
  if (symbol < 0) symbol = 0;
  const double alt = w.AltitudeMetres && std::isfinite(*w.AltitudeMetres) ? *w.AltitudeMetres : 0.0;
  return "PMGNWPL," + MagellanPositionText(w.Position) + "," + std::to_string(std::llround(alt)) + ",M," +
         MagellanName(w.Name) + "," + MagellanComment(w.Comment) + "," + MagellanIconLetter(symbol) + ",";
}

std::vector<std::string> EncodeMagellanRoute(int routeNumber, const std::vector<MagellanWaypoint>& points) {
  std::vector<std::string> bodies;
  // Two names to a message, rounded up. Example: 3 points for route 7 give "PMGNRTE,2,1,c,7,A,B,"
  // and "PMGNRTE,2,2,c,7,C,"; no points give no messages.
  const size_t count = (points.size() + 1) / 2;
  for (size_t k = 0; k < count; ++k) {
    std::string body =
        "PMGNRTE," + std::to_string(count) + "," + std::to_string(k + 1) + ",c," + std::to_string(routeNumber) + ",";
    for (size_t i = 2 * k; i < std::min(points.size(), 2 * k + 2); ++i)
      body += common::Trim(MagellanName(points[i].Name)) + ",";
    bodies.push_back(body);
  }
  return bodies;
}

std::vector<std::string> MagellanRoutePointNames(const std::vector<std::string>& f) {
  std::vector<std::string> names;
  for (size_t i = 5; i < f.size(); ++i) {
    const std::string& s = f[i];
    // A real name that is a single lower-case letter is dropped too.
    if (s.empty() || (s.size() == 1 && s[0] >= 'a' && s[0] <= 'z')) continue;
    names.push_back(s);
  }
  return names;
}

}  // namespace gps
