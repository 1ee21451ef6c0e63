#pragma once
// Position records shared by the three programs. Longitude (X) always comes before
// latitude (Y); degrees east and north positive; 80-bit extended values.
#include <cstdint>

namespace geodesy {

// Datum byte. NAD27 is the map datum; any value outside 0..3 behaves as NAD27 in the
// projection and the datum tables.
enum GeodeticDatum : uint8_t { kNAD27 = 0, kNAD83 = 1, kWGS84 = 2, kWGS72 = 3 };

struct LatLon {
  long double X = 0;  // longitude, degrees east
  long double Y = 0;  // latitude, degrees north
  GeodeticDatum Datum = kNAD27;
};

struct UtmCoord {
  long double Easting = 0;   // metres, false easting included
  long double Northing = 0;  // metres, false northing included
  int32_t Zone = 0;          // 1..60 normally; negative: no position yet
  GeodeticDatum Datum = kNAD27;
};

inline constexpr long double kPi = 3.1415926535897932385L;

inline constexpr long double DegToRad(long double x) { return x * kPi / 180.0L; }
inline constexpr long double RadToDeg(long double x) { return x * 180.0L / kPi; }

inline LatLon MakeLatLon(long double lat, long double lon, GeodeticDatum datum = kNAD27) {
  return LatLon{lon, lat, datum};
}
inline UtmCoord MakeUTM(int32_t zone, long double easting, long double northing, GeodeticDatum datum = kNAD27) {
  return UtmCoord{easting, northing, zone, datum};
}
inline LatLon SwapXY(const LatLon& ll) { return LatLon{ll.Y, ll.X, ll.Datum}; }

}  // namespace geodesy
