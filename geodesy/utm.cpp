/*
 * Converts between geographic positions and UTM eastings and northings with the classic series.
 * MakeConstants builds the per-ellipsoid constants once, into a static table indexed by ellipsoid
 * table and datum, and both directions read them through ConstantsFor. The public entry points run
 * the series in UtmReal. The In forms add a datum conversion before or after, and the Try forms
 * check finiteness on input and output and write out only on success.
 */
#include "geodesy/utm.h"

#include <cmath>

#include "common/numtext.h"

namespace geodesy {
namespace {

// The type the series run in. Against the exact transverse Mercator both stay within
// 0.04 mm inside the zones; double runs two to four times faster, because extended
// trigonometry is microcoded on x87 (bench/utm_bench prints both).
using UtmReal = double;

// a and e2 describe the ellipsoid, ep2 is the second eccentricity squared, and k0a and k0R are the
// axis and the rectifying radius already multiplied by the UTM scale.
template <class Real>
struct UtmConstants {
  Real a, e2, ep2, k0a, k0R;
  Real C2, C4, C6;      // forward meridian arc
  Real V0, V2, V4, V6;  // inverse footpoint latitude
};

// Everything is computed in long double and cast to Real once when stored, so the double
// instantiation rounds only the finished constants.
template <class Real>
UtmConstants<Real> MakeConstants(const Ellipsoid& el) {
  const long double f = 1.0L / el.invF;
  const long double e2 = 2 * f - f * f;
  const long double b = el.a * (1 - f);
  // n is the third flattening (a - b) / (a + b), the variable of every series below.
  const long double n = (el.a - b) / (el.a + b);
  const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  // R is the rectifying radius, the meridian arc per radian of rectifying latitude.
  const long double R = el.a * (1 - n) * (1 - n2) * (1 + 9.0L / 4 * n2 + 225.0L / 64 * n4);
  const long double c1 = 1.5L * n - 27.0L / 32 * n3;
  const long double c2 = 21.0L / 16 * n2 - 55.0L / 32 * n4;
  const long double c3 = 151.0L / 96 * n3;
  const long double c4 = 1097.0L / 512 * n4;
  UtmConstants<Real> k;
  k.a = static_cast<Real>(el.a);
  k.e2 = static_cast<Real>(e2);
  k.ep2 = static_cast<Real>(e2 / (1 - e2));
  k.k0a = static_cast<Real>(kUtmScale * el.a);
  k.k0R = static_cast<Real>(kUtmScale * R);
  k.C2 = static_cast<Real>(-1.5L * n + 9.0L / 16 * n3);
  k.C4 = static_cast<Real>(15.0L / 16 * n2 - 15.0L / 32 * n4);
  k.C6 = static_cast<Real>(-35.0L / 48 * n3);
  // The V terms rewrite the footpoint sum c1 sin2w + c2 sin4w + c3 sin6w + c4 sin8w as sin w cos w
  // times a cubic in cos^2 w. The inverse then needs one sine and one cosine, for example with a
  // constant term 2c1 - 4c2 + 6c3 - 8c4 = V0.
  k.V0 = static_cast<Real>(2 * (c1 - 2 * c2 + 3 * c3 - 4 * c4));
  k.V2 = static_cast<Real>(8 * (c2 - 4 * c3 + 10 * c4));
  k.V4 = static_cast<Real>(32 * (c3 - 6 * c4));
  k.V6 = static_cast<Real>(128 * c4);
  return k;
}

// Function-local static: the eight sets are built on the first call for each Real and kept. Row 0
// is the Viewer table and row 1 the Gps one, with columns NAD27, NAD83, WGS84, WGS72.
template <class Real>
const UtmConstants<Real>& ConstantsFor(GeodeticDatum datum, EllipsoidTable table) {
  static const UtmConstants<Real> kTable[2][4] = {{MakeConstants<Real>(EllipsoidOf(kNAD27, EllipsoidTable::Viewer)),
                                                   MakeConstants<Real>(EllipsoidOf(kNAD83, EllipsoidTable::Viewer)),
                                                   MakeConstants<Real>(EllipsoidOf(kWGS84, EllipsoidTable::Viewer)),
                                                   MakeConstants<Real>(EllipsoidOf(kWGS72, EllipsoidTable::Viewer))},
                                                  {MakeConstants<Real>(EllipsoidOf(kNAD27, EllipsoidTable::Gps)),
                                                   MakeConstants<Real>(EllipsoidOf(kNAD83, EllipsoidTable::Gps)),
                                                   MakeConstants<Real>(EllipsoidOf(kWGS84, EllipsoidTable::Gps)),
                                                   MakeConstants<Real>(EllipsoidOf(kWGS72, EllipsoidTable::Gps))}};
  // A datum value above kWGS72 reads the NAD27 column.
  const int d = datum <= kWGS72 ? datum : kNAD27;
  return kTable[table == EllipsoidTable::Gps ? 1 : 0][d];
}

}  // namespace

int32_t ZoneOfLongitude(long double lon) {
  // Truncation toward zero, saturated to long long: -180 gives 0 and +180 gives 60, so adding 1
  // makes zones 1 and 61.
  const long long z = common::TruncSaturated((lon + 180.0L) / 6.0L);
  // The clamps keep z + 1 from overflowing int32.
  if (z >= INT32_MAX) return INT32_MAX;
  if (z < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(z + 1);
}

long double CentralMeridian(int32_t zone) {
  // 6*zone - 183, brought into (-180, 180]: zone 31 is +3, zone 61 is zone 1's -177.
  long double cm = 6.0L * zone - 183;
  // fmod keeps the sign of 6*zone - 183, so the two-sided adjustment below handles zones of either
  // sign.
  cm = std::fmod(cm, 360.0L);
  if (cm > 180)
    cm -= 360;
  else if (cm <= -180)
    cm += 360;
  return cm;
}

namespace detail {

// Forward direction: the scaled meridian arc S comes from one sine and cosine of phi. Series in L
// = dl·cos(phi) then add to the northing and subtract from the false easting.
template <class Real>
UtmCoord LatLonToUTMT(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone, EllipsoidTable table) {
  constexpr Real kDeg = static_cast<Real>(kPi / 180.0L);
  const UtmConstants<Real>& k = ConstantsFor<Real>(datum, table);
  UtmCoord out;
  out.Zone = forcedZone < 0 ? ZoneOfLongitude(ll.X) : forcedZone;
  out.Datum = datum;

  // Longitude difference from the central meridian, west positive, wrapped into
  // (-180, 180] so that east longitudes (zone 31 and up) project like any other.
  long double dl = -(ll.X - CentralMeridian(out.Zone));
  dl = std::fmod(dl, 360.0L);
  if (dl > 180)
    dl -= 360;
  else if (dl <= -180)
    dl += 360;

  const Real fn = ll.Y > 0 ? 0 : static_cast<Real>(kUtmFalseNorthingSouth);
  const Real phi = static_cast<Real>(ll.Y) * kDeg;
  const Real s = std::sin(phi), c = std::cos(phi);
  // sin 2φ, sin 4φ, sin 6φ from one sine and cosine.
  const Real s2 = 2 * s * c, c2 = 1 - 2 * s * s;
  const Real s4 = 2 * s2 * c2, c4 = 2 * c2 * c2 - 1;
  const Real s6 = s4 * c2 + c4 * s2;
  // S = k0 R (phi + C2 sin2phi + C4 sin4phi + C6 sin6phi).
  const Real S = k.k0R * (phi + k.C2 * s2 + k.C4 * s4 + k.C6 * s6);

  const Real t = s / c, T = t * t, eta = k.ep2 * c * c;
  // dl is west-positive, so a point 1 degree east of the central meridian has dl = -1 and L < 0.
  // The easting subtracts RN·L and so ends above 500000.
  const Real L = static_cast<Real>(dl) * kDeg * c, L2 = L * L;
  // RN is the prime-vertical radius already multiplied by k0.
  const Real RN = k.k0a / std::sqrt(1 - k.e2 * s * s);
  const Real A4 = (5 - T + eta * (9 + 4 * eta)) / 12;
  const Real A6 = (61 + T * (T - 58) + eta * (270 - 330 * T)) / 360;
  const Real A3 = (1 - T + eta) / 6;
  const Real A5 = (5 + T * (T - 18) + eta * (14 - 58 * T)) / 120;
  const Real A7 = (61 - 479 * T + 179 * T * T - T * T * T) / 5040;
  out.Northing = S + (RN * t / 2) * L2 * (1 + L2 * (A4 + A6 * L2)) + fn;
  out.Easting = static_cast<Real>(kUtmFalseEasting) - RN * L * (1 + L2 * (A3 + L2 * (A5 + A7 * L2)));
  return out;
}

// Inverse direction: the footpoint latitude comes from omega = northing / (k0 R), then series in Q
// = (easting - 500000) / (k0 N). The southern false northing is never removed.
template <class Real>
LatLon UTMToLatLonT(const UtmCoord& utm, GeodeticDatum datum, EllipsoidTable table) {
  constexpr Real kDeg = static_cast<Real>(kPi / 180.0L);
  const UtmConstants<Real>& k = ConstantsFor<Real>(datum, table);
  const long double z = utm.Zone;
  // lam0w is the central meridian in degrees west: zone 12 gives 183 - 72 = 111, that is -111
  // east. From zone 30 on it is 360 more, so zone 31 gives 357 and the wrap below brings it to +3.
  const long double lam0w = utm.Zone < 30 ? 183 - 6 * z : 543 - 6 * z;  // degrees west

  const Real omega = static_cast<Real>(utm.Northing) / k.k0R;
  const Real so = std::sin(omega), co = std::cos(omega), co2 = co * co;
  // The footpoint: omega plus sin·cos times the V cubic in cos^2.
  const Real phif = omega + so * co * (k.V0 + co2 * (k.V2 + co2 * (k.V4 + co2 * k.V6)));

  const Real s = std::sin(phif), c = std::cos(phif);
  const Real t = s / c, T = t * t, eta = k.ep2 * c * c;
  const Real RN = k.k0a / std::sqrt(1 - k.e2 * s * s);
  // Q is the easting offset over the scaled prime-vertical radius at the footpoint.
  const Real Q = (static_cast<Real>(utm.Easting) - static_cast<Real>(kUtmFalseEasting)) / RN;
  const Real Q2 = Q * Q;
  const Real B2 = -t * (1 + eta) / 2;
  const Real B4 = -(5 + 3 * T + eta * (1 - 9 * T) - 4 * eta * eta) / 12;
  const Real B6 = (61 + 45 * T * (2 + T) + eta * (46 - 252 * T - 60 * T * T)) / 360;
  const Real B3 = -(1 + 2 * T + eta) / 6;
  const Real B5 = (5 + T * (28 + 24 * T) + eta * (6 + 8 * T)) / 120;
  const Real B7 = -(61 + 662 * T + 1320 * T * T + 720 * T * T * T) / 5040;
  const Real phi = phif + B2 * Q2 * (1 + Q2 * (B4 + B6 * Q2));
  const Real Lq = Q * (1 + Q2 * (B3 + Q2 * (B5 + B7 * Q2)));

  LatLon out;
  out.Datum = datum;
  out.Y = phi / kDeg;
  // The longitude offset is kept in extended so that the zone's central meridian adds
  // no rounding of its own.
  long double x = -(lam0w - static_cast<long double>(Lq / c) / static_cast<long double>(kDeg));
  // Only values below -180 are wrapped: zone 30 on its meridian gives -363 + 360 = -3.
  if (x < -180) x += 360;
  out.X = x;
  return out;
}

// Explicit instantiations let the detail templates declared in the header link for both double and
// long double.
template UtmCoord LatLonToUTMT<double>(const LatLon&, GeodeticDatum, int32_t, EllipsoidTable);
template UtmCoord LatLonToUTMT<long double>(const LatLon&, GeodeticDatum, int32_t, EllipsoidTable);
template LatLon UTMToLatLonT<double>(const UtmCoord&, GeodeticDatum, EllipsoidTable);
template LatLon UTMToLatLonT<long double>(const UtmCoord&, GeodeticDatum, EllipsoidTable);

}  // namespace detail

UtmCoord LatLonToUTM(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone, EllipsoidTable table) {
  return detail::LatLonToUTMT<UtmReal>(ll, datum, forcedZone, table);
}

LatLon UTMToLatLon(const UtmCoord& utm, GeodeticDatum datum, EllipsoidTable table) {
  return detail::UTMToLatLonT<UtmReal>(utm, datum, table);
}

UtmCoord LatLonToUTMIn(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone, EllipsoidTable table) {
  return LatLonToUTM(ConvertDatum(ll, datum), datum, forcedZone, table);
}

LatLon UTMToLatLonIn(const UtmCoord& utm, GeodeticDatum datum, EllipsoidTable table) {
  return ConvertDatum(UTMToLatLon(utm, utm.Datum, table), datum);
}

bool TryLatLonToUTM(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone, UtmCoord& out, EllipsoidTable table) {
  // NaN or infinite input is refused before any arithmetic; out is assigned only once both results
  // are finite.
  if (!std::isfinite(ll.X) || !std::isfinite(ll.Y)) return false;
  UtmCoord r = LatLonToUTM(ll, datum, forcedZone, table);
  if (!std::isfinite(r.Easting) || !std::isfinite(r.Northing)) return false;
  out = r;
  return true;
}

bool TryUTMToLatLon(const UtmCoord& utm, GeodeticDatum datum, LatLon& out, EllipsoidTable table) {
  if (!std::isfinite(utm.Easting) || !std::isfinite(utm.Northing)) return false;
  LatLon r = UTMToLatLon(utm, datum, table);
  if (!std::isfinite(r.X) || !std::isfinite(r.Y)) return false;
  out = r;
  return true;
}

}  // namespace geodesy
