#pragma once
// The free-form coordinate parser used by every input box, the annotation reader and
// the searches: degrees, degrees-minutes, degrees-minutes-seconds, UTM, MGRS references
// (geodesy/mgrs.h; read as the centre of the square they name), and positions relative
// to the last one. Text is Windows-1252 bytes.
#include <string>
#include <string_view>

#include "geodesy/coordinates.h"

namespace geodesy {

inline constexpr int32_t kDefaultZone = 12;  // the zone of a UTM text that names none

// The rectangle covering every map of the loaded map table. Longitudes are compared
// normalised to values <= 0 (360 is subtracted from positive ones); bounds are
// inclusive. An empty map table leaves it all zeros.
struct MapExtent {
  long double West = 0, East = 0, South = 0, North = 0;
  static long double NormaliseLongitude(long double lon) { return lon > 0 ? lon - 360 : lon; }
  bool Contains(long double lon, long double lat) const;
  bool Contains(const LatLon& ll) const { return Contains(ll.X, ll.Y); }
};

// What the parser keeps between calls. Each program holds its own (the viewer in its
// session) and passes it.
struct ParserState {
  UtmCoord LastUTM{0, 0, -1, kNAD27};  // the last position parsed or set; zone -1: none
  long double ReferenceRotation = 0;   // degrees; relative input turns by it
  MapExtent Extent;                    // decides which of two numbers is the latitude
};

// The lexical result: geographic X/Y, or (isUTM) easting/northing with a zone.
struct ParsedCoordinate {
  long double X = 0, Y = 0;
  int32_t Zone = kDefaultZone;
  bool isUTM = false;
  bool hasHemisphere = false;
  int hemisphereLetters = 0;  // 0, 1 or 2 (a pair)
};

// sign(d) * (|d| + m/60 + s/3600); -0 counts as positive, so "-0 30 00" reads +0.5.
long double DMSToDegrees(long double d, long double m, long double s);

// The lexical parse alone. `comment` receives everything after the first ";";
// `cleaned` the relative text with its unit suffixes joined (empty otherwise).
bool ParseCoordinateText(std::string_view text, ParsedCoordinate& out, std::string& comment, std::string& cleaned,
                         const ParserState& state);

// The entry path: a NAD27 geographic position, exchanging latitude and longitude (or
// easting and northing) when only the exchanged reading lies on the loaded maps, and
// updating LastUTM. A text shaped like an MGRS reference ("12T VL 12345 67890",
// "12TVL1267") is read as one only when no other reading accepts it: "12S WE 12 34" stays
// 12 S 12 34 W. A position that cannot be on the earth (a latitude beyond 90
// degrees, a longitude beyond 180, a UTM position with no geographic one, a reference to
// no grid square) fails, with the reason in `problem` when given. On failure `ll` is zeroed.
bool ParseCoordinate(std::string_view text, LatLon& ll, std::string& comment, std::string& cleaned, ParserState& state,
                     std::string* problem = nullptr);

// Packed degrees-minutes-seconds with hemisphere letters, as in place-name data:
// "404600N1115700W".
bool ParsePackedDMS(std::string_view text, LatLon& ll);

// The first blank-delimited token after `key` in the upper-cased text; false when the
// key is absent.
bool TokenAfterKey(std::string_view text, std::string_view key, std::string& token);

// The number after `key` (such as "X="), in metres by its unit suffix (FT/FE feet,
// MI miles, YA/YD/YR yards, else metres). A number that does not convert sets 0.
bool ParseKeyedValue(std::string_view text, std::string_view key, long double& value);

}  // namespace geodesy
