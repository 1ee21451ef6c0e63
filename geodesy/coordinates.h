#pragma once
// Position records shared by the three programs. Longitude (X) always comes before
// latitude (Y); degrees east and north positive; 80-bit extended values.
#include <cstdint>

namespace geodesy {

// Datum byte. NAD27 is the map datum; any value outside 0..3 behaves as NAD27 in the
// projection and the datum tables.
enum tDatum : uint8_t { dNAD27 = 0, dNAD83 = 1, dWGS84 = 2, dWGS72 = 3 };

struct tLLCoor {
  long double X = 0;  // longitude, degrees east
  long double Y = 0;  // latitude, degrees north
  tDatum Datum = dNAD27;
};

struct tUTMCoor {
  long double Easting = 0;   // metres, false easting included
  long double Northing = 0;  // metres, false northing included
  int32_t Zone = 0;          // 1..60 normally; negative: no position yet
  tDatum Datum = dNAD27;
};

inline constexpr long double kPi = 3.1415926535897932385L;

inline constexpr long double DegToRad(long double x) { return x * kPi / 180.0L; }
inline constexpr long double RadToDeg(long double x) { return x * 180.0L / kPi; }

inline tLLCoor MakeLatLon(long double lat, long double lon, tDatum datum = dNAD27) {
  return tLLCoor{lon, lat, datum};
}
inline tUTMCoor MakeUTM(int32_t zone, long double easting, long double northing,
                        tDatum datum = dNAD27) {
  return tUTMCoor{easting, northing, zone, datum};
}
inline tLLCoor SwapXY(const tLLCoor& ll) { return tLLCoor{ll.Y, ll.X, ll.Datum}; }

}  // namespace geodesy
