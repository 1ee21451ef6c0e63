/*
 * Converts State Plane eastings and northings back to latitude and longitude. SPCToLatLon picks
 * the zone by row, or by its abbreviation when the row is outside the table. It brings both
 * coordinates to metres through ToMetres, and SpcInverse then removes the false origin and
 * dispatches on the zone's projection to one of four inverse routines. Each routine rebuilds a
 * Spheroid from the zone constants on every call. Results must be finite with a latitude within
 * ±pi/2, and the longitude is folded into [-180, 180]. Zone lookups by row, text or code all work
 * with 1-based rows of the two static tables.
 */
#include "geodesy/stateplane.h"

#include <cmath>
#include <iterator>

#include "common/text1252.h"

namespace geodesy {
namespace {

#include "geodesy/stateplanezones.inc"

// The included tables must hold exactly the counts the header publishes, or the build stops.
static_assert(std::size(kSpc27Zones) == kSpc27ZoneCount);
static_assert(std::size(kSpc83Zones) == kSpc83ZoneCount);

// The semi-major axis (already multiplied by ellipsoidScale), the squared eccentricity and the
// eccentricity.
struct Spheroid {
  long double a, e2, e;
};

// Derives f from the inverse flattening and e^2 = 2f - f^2. ellipsoidScale enlarges only the axis
// and leaves the shape unchanged; its default of 1 keeps the plain ellipsoid.
Spheroid SpheroidOf(const SpcConstants& c) {
  const long double f = 1 / c.invF;
  const long double e2 = 2 * f - f * f;
  return {c.a * c.ellipsoidScale, e2, std::sqrt(e2)};
}

// Snyder 3-21: the meridian arc from the equator to `phi`.
long double MeridianArc(const Spheroid& s, long double phi) {
  const long double e2 = s.e2, e4 = e2 * e2, e6 = e4 * e2;
  return s.a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));
}

// Snyder 3-24 to 3-26: the latitude whose meridian arc is `m`.
long double Footpoint(const Spheroid& s, long double m) {
  const long double e2 = s.e2, e4 = e2 * e2, e6 = e4 * e2;
  // mu is the rectifying latitude: the arc divided by the axis times the arc series' leading
  // coefficient, the same factor MeridianArc applies to phi.
  const long double mu = m / (s.a * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
  const long double r = std::sqrt(1 - e2);
  // e1 = (1 - sqrt(1-e^2)) / (1 + sqrt(1-e^2)) is the small parameter of the footpoint series.
  const long double e1 = (1 - r) / (1 + r);
  const long double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
  return mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu) + (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu) +
         (151 * e1_3 / 96) * std::sin(6 * mu) + (1097 * e1_4 / 512) * std::sin(8 * mu);
}

// x and y are already offsets from the false origin. The footpoint latitude is the one whose arc
// equals the arc to lat0 plus y/k0. Series in d = x / (N k0) then take latitude down from it and
// add longitude to lon0.
void TransverseMercator(const SpcConstants& c, long double x, long double y, long double& phi, long double& lam) {
  const Spheroid s = SpheroidOf(c);
  // ep2 is the second eccentricity squared, e^2 / (1 - e^2).
  const long double ep2 = s.e2 / (1 - s.e2);
  const long double phi1 = Footpoint(s, MeridianArc(s, DegToRad(c.lat0)) + y / c.k0);
  const long double sin1 = std::sin(phi1), cos1 = std::cos(phi1), tan1 = std::tan(phi1);
  const long double c1 = ep2 * cos1 * cos1, t1 = tan1 * tan1;
  const long double w = 1 - s.e2 * sin1 * sin1;
  // n1 is the prime-vertical radius a/sqrt(w) and r1 the meridian radius a(1-e^2)/w^1.5, both at
  // the footpoint latitude.
  const long double n1 = s.a / std::sqrt(w);
  const long double r1 = s.a * (1 - s.e2) / (w * std::sqrt(w));
  const long double d = x / (n1 * c.k0), d2 = d * d;
  phi = phi1 -
        (n1 * tan1 / r1) * (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d2 * d2 / 24 +
                            (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d2 * d2 * d2 / 720);
  lam = DegToRad(c.lon0) + (d - (1 + 2 * t1 + c1) * d2 * d / 6 +
                            (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d2 * d2 * d / 120) /
                               cos1;
}

// Snyder 15-9 and 7-9: the isometric terms of the conformal conic.
long double ConicM(const Spheroid& s, long double phi) {
  const long double sn = std::sin(phi);
  return std::cos(phi) / std::sqrt(1 - s.e2 * sn * sn);
}
long double ConicT(const Spheroid& s, long double phi) {
  const long double es = s.e * std::sin(phi);
  return std::tan(kPi / 4 - phi / 2) / std::pow((1 - es) / (1 + es), s.e / 2);
}

// Snyder 7-9 solved for the latitude by iteration.
long double LatitudeOfT(const Spheroid& s, long double t) {
  // Starts from the spherical value (e = 0) and repeats the fixed-point step exactly 15 times,
  // with no convergence test.
  long double phi = kPi / 2 - 2 * std::atan(t);
  for (int i = 0; i < 15; ++i) {
    const long double es = s.e * std::sin(phi);
    phi = kPi / 2 - 2 * std::atan(t * std::pow((1 - es) / (1 + es), s.e / 2));
  }
  return phi;
}

// The cone constant n, the scale term f and rho0 (the radius to the origin latitude lat0) are
// recomputed on every call. The shifted coordinates are then turned into rho and theta and
// inverted.
void Lambert(const SpcConstants& c, long double x, long double y, long double& phi, long double& lam) {
  const Spheroid s = SpheroidOf(c);
  const long double p1 = DegToRad(c.lat1), p2 = DegToRad(c.lat2);
  const long double m1 = ConicM(s, p1), t1 = ConicT(s, p1);
  // Equal standard parallels describe a one-parallel cone whose constant is sin of that parallel.
  // The log-ratio form would divide zero by zero there.
  const long double n = c.lat1 == c.lat2
                            ? std::sin(p1)
                            : (std::log(m1) - std::log(ConicM(s, p2))) / (std::log(t1) - std::log(ConicT(s, p2)));
  const long double f = m1 / (n * std::pow(t1, n));
  const long double rho0 = s.a * c.k0 * f * std::pow(ConicT(s, DegToRad(c.lat0)), n);
  // For a cone with n < 0, rho and both atan2 arguments flip sign, so theta is still measured from
  // the central meridian.
  const long double sign = n < 0 ? -1 : 1;
  const long double dy = rho0 - y;
  const long double rho = sign * std::sqrt(x * x + dy * dy);
  const long double theta = std::atan2(sign * x, sign * dy);
  // t is recovered as (rho / (a k0 f))^(1/n), and LatitudeOfT turns it into a latitude.
  phi = LatitudeOfT(s, std::pow(rho / (s.a * c.k0 * f), 1 / n));
  lam = theta / n + DegToRad(c.lon0);
}

// Snyder 3-5: the geodetic latitude of a conformal latitude.
long double FromConformal(const Spheroid& s, long double chi) {
  const long double e2 = s.e2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  return chi + (e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360) * std::sin(2 * chi) +
         (7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520) * std::sin(4 * chi) +
         (7 * e6 / 120 + 81 * e8 / 1120) * std::sin(6 * chi) + (4279 * e8 / 161280) * std::sin(8 * chi);
}

// Builds the Hotine constants b, a, d, f, h, g from the centre latitude. gamma0 is the centre
// line's azimuth at the equator of the aposphere, and lam0 is the longitude of the origin. It then
// rotates the grid back by gridAngle and inverts.
void ObliqueMercator(const SpcConstants& c, long double x, long double y, long double& phi, long double& lam) {
  const Spheroid s = SpheroidOf(c);
  const long double phic = DegToRad(c.lat0), alpha = DegToRad(c.azimuth), gamma = DegToRad(c.gridAngle);
  const long double sinc = std::sin(phic), cosc = std::cos(phic);
  const long double w = 1 - s.e2 * sinc * sinc;
  const long double b = std::sqrt(1 + s.e2 * std::pow(cosc, 4) / (1 - s.e2));
  const long double a = s.a * b * c.k0 * std::sqrt(1 - s.e2) / w;
  const long double t0 = ConicT(s, phic);
  const long double d = b * std::sqrt(1 - s.e2) / (cosc * std::sqrt(w));
  // fmax turns a slightly negative d*d - 1, which rounding can give when d is close to 1, into
  // zero so sqrt returns 0 and not NaN. The root takes the sign of the centre latitude.
  const long double f = d + std::sqrt(std::fmax(d * d - 1, 0)) * (phic < 0 ? -1 : 1);
  const long double h = f * std::pow(t0, b);
  const long double g = (f - 1 / f) / 2;
  const long double gamma0 = std::asin(std::sin(alpha) / d);
  const long double lam0 = DegToRad(c.lon0) - std::asin(g * std::tan(gamma0)) / b;

  // Rotates (x, y) by the grid angle into v, across the centre line, and u, along it.
  const long double v = x * std::cos(gamma) - y * std::sin(gamma);
  const long double u = y * std::cos(gamma) + x * std::sin(gamma);
  const long double q = std::exp(-b * v / a);
  const long double sq = (q - 1 / q) / 2, tq = (q + 1 / q) / 2;
  const long double vv = std::sin(b * u / a);
  const long double uu = (vv * std::cos(gamma0) + sq * std::sin(gamma0)) / tq;
  const long double t = std::pow(h / std::sqrt((1 + uu) / (1 - uu)), 1 / b);
  // pi/2 - 2 atan(t) is the conformal latitude, which FromConformal turns into the geodetic one.
  phi = FromConformal(s, kPi / 2 - 2 * std::atan(t));
  lam = lam0 - std::atan2(sq * std::cos(gamma0) - vv * std::sin(gamma0), std::cos(b * u / a)) / b;
}

// Fixed-point iteration, six passes from lat0. Each pass corrects the arc by x^2 tan(phi) sqrt(1 -
// e^2 sin^2 phi) / (2a) with the latest phi and turns it back into a latitude by Footpoint. The
// longitude is then x over the parallel's radius a cos(phi) / sqrt(1 - e^2 sin^2 phi).
void Guam(const SpcConstants& c, long double x, long double y, long double& phi, long double& lam) {
  const Spheroid s = SpheroidOf(c);
  const long double m0 = MeridianArc(s, DegToRad(c.lat0));
  phi = DegToRad(c.lat0);
  for (int i = 0; i < 6; ++i) {
    const long double sn = std::sin(phi);
    phi = Footpoint(s, m0 + y - x * x * std::tan(phi) * std::sqrt(1 - s.e2 * sn * sn) / (2 * s.a));
  }
  const long double sn = std::sin(phi);
  lam = DegToRad(c.lon0) + x * std::sqrt(1 - s.e2 * sn * sn) / (s.a * std::cos(phi));
}

// Linear scan giving a 1-based row; empty text returns -1 before any comparison, and the first
// matching abbreviation wins.
int FindZone(const SpcZone* zones, int count, std::string_view text) {
  if (text.empty()) return -1;
  for (int i = 0; i < count; ++i)
    if (text == zones[i].abbrev) return i + 1;
  return -1;
}

// The zone's coordinates in metres: 1927 values pass through survey feet first.
bool ToMetres(const Distance& d, bool surveyFeet, long double& metres) {
  // A DistanceError from ConvertDistance and a non-finite result both give false. For 1927 the
  // value goes to survey feet and is multiplied by metres per survey foot.
  try {
    metres = surveyFeet ? ConvertDistance(d, kSurveyFeet).Value * MetresPerUnit(kSurveyFeet)
                        : ConvertDistance(d, kMeters).Value;
  } catch (const DistanceError&) {
    return false;
  }
  return std::isfinite(metres);
}

}  // namespace

// Row 0, negative rows and rows past the count give nullptr.
const SpcZone* Spc27Zone(int row) { return row >= 1 && row <= kSpc27ZoneCount ? &kSpc27Zones[row - 1] : nullptr; }
const SpcZone* Spc83Zone(int row) { return row >= 1 && row <= kSpc83ZoneCount ? &kSpc83Zones[row - 1] : nullptr; }

bool SpcInverse(const SpcZone& zone, long double easting, long double northing, long double& lat, long double& lon) {
  // Shifts to the false origin first, since every projection routine works on these offsets.
  const long double x = easting - zone.c.falseEasting, y = northing - zone.c.falseNorthing;
  long double phi = 0, lam = 0;
  switch (zone.projection) {
    case SpcProjection::TransverseMercator: TransverseMercator(zone.c, x, y, phi, lam); break;
    case SpcProjection::Lambert: Lambert(zone.c, x, y, phi, lam); break;
    case SpcProjection::ObliqueMercator: ObliqueMercator(zone.c, x, y, phi, lam); break;
    case SpcProjection::Guam: Guam(zone.c, x, y, phi, lam); break;
    // A zone without a projection fails at once; every other case writes phi and lam.
    case SpcProjection::None: return false;
  }
  // On rejection lat and lon are left as they were.
  if (!std::isfinite(phi) || !std::isfinite(lam) || std::fabs(phi) > kPi / 2) return false;
  lat = RadToDeg(phi);
  // remainder folds into [-180, 180]: 190 becomes 190 - 360 = -170.
  lon = std::remainder(RadToDeg(lam), 360.0L);
  return true;
}

// The index is tried first; ZoneName is tried only when ZoneIndex is outside the system's table.
// The name then follows the system's own text rule: exact for 1927, trimmed and upper-cased for
// 1983.
SpcResult SPCToLatLon(const SpcCoord& spc, LatLon& out) {
  const bool is27 = spc.System == kSpcs27;
  if (!is27 && spc.System != kSpcs83) return SpcResult::BadSystem;
  const GeodeticDatum datum = is27 ? kNAD27 : kNAD83;
  const SpcZone* zone = is27 ? Spc27Zone(spc.ZoneIndex) : Spc83Zone(spc.ZoneIndex);
  if (!zone) zone = is27 ? Spc27Zone(SPC27ZoneFromText(spc.ZoneName)) : Spc83Zone(SPC83ZoneFromText(spc.ZoneName));
  if (!zone) {
    // Only the zone-not-found path writes out; the later failures leave it untouched.
    out = LatLon{0, 0, datum};
    return is27 ? SpcResult::Zone27NotFound : SpcResult::Zone83NotFound;
  }
  const SpcResult failed = is27 ? SpcResult::Failed27 : SpcResult::Failed83;
  long double e, n, lat, lon;
  // 1927 passes surveyFeet = true, so its values go through survey feet, while 1983 values go
  // straight to metres.
  if (!ToMetres(spc.Easting, is27, e) || !ToMetres(spc.Northing, is27, n)) return failed;
  if (!SpcInverse(*zone, e, n, lat, lon)) return failed;
  // LatLon takes the longitude (X) first, then the latitude.
  out = LatLon{lon, lat, datum};
  return SpcResult::Converted;
}

int SPC27ZoneFromText(std::string_view text) { return FindZone(kSpc27Zones, kSpc27ZoneCount, text); }

int SPC83ZoneFromText(std::string_view text) {
  return FindZone(kSpc83Zones, kSpc83ZoneCount, common::UpperAscii(common::TrimView(text)));
}

int SpcZoneFromCode(uint8_t system, int32_t code) {
  const bool is27 = system == kSpcs27;
  // A code of zero or less, or an unknown system, gives -1 without a scan.
  if (code <= 0 || (!is27 && system != kSpcs83)) return -1;
  const int count = is27 ? kSpc27ZoneCount : kSpc83ZoneCount;
  for (int row = 1; row <= count; ++row)
    if ((is27 ? Spc27Zone(row) : Spc83Zone(row))->code == code) return row;
  return -1;
}

std::string SPC27ZoneAbbrev(int row) {
  const SpcZone* z = Spc27Zone(row);
  return z ? z->abbrev : "";
}

std::string SPC83ZoneAbbrev(int row) {
  const SpcZone* z = Spc83Zone(row);
  return z ? z->abbrev : "";
}

DistanceUnit SPC83ZoneUnit(int row) {
  const SpcZone* z = Spc83Zone(row);
  return z ? z->unit : kFeet;
}

}  // namespace geodesy
