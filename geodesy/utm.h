#pragma once
// UTM zones and the transverse Mercator projection.
//
// Method: the Gauss-Krueger transverse Mercator in its classic series form (Redfearn
// 1948, Thomas 1952), as published in J. P. Snyder, "Map Projections - A Working
// Manual", USGS Professional Paper 1395 (1987), pp. 60-64, eqs. 8-9 to 8-25, and in
// DMA TM 8358.2, "The Universal Grids: UTM and UPS" (1989), chapter 2: forward terms to
// the seventh power of the longitude difference, inverse terms likewise from the
// footpoint latitude. The meridian arc and the footpoint latitude are Helmert's series
// in the third flattening n to n^4 (as in Snyder eq. 3-21 and 3-26, rewritten in n).
// Checked against GeographicLib's exact transverse Mercator and PROJ (tests/geodesy).
//
// Departures from the published method, all on purpose:
// - the series run in double, not extended: the same accuracy inside the zones and two
//   to four times faster (bench/utm_bench);
// - the longitude difference is wrapped into (-180, 180], so forced zones across
//   Greenwich and the antimeridian project correctly;
// - points on the equator get the southern false northing, and the inverse reads every
//   northing as a northern one (the stored files' convention);
// - no UPS: the polar regions are projected with the zone formulas.
#include "geodesy/coordinates.h"
#include "geodesy/datum.h"

namespace geodesy {

inline constexpr long double kUtmFalseEasting = 500000.0L;
inline constexpr long double kUtmFalseNorthingSouth = 10000000.0L;
inline constexpr long double kUtmScale = 0.9996L;

// Trunc((lon + 180) / 6) + 1 toward zero: zone edges belong to the zone to their east,
// -180 gives 1 and +180 gives 61 (whose central meridian equals zone 1's).
int32_t ZoneOfLongitude(long double lon);
// Degrees east, in (-180, 180]: zone 1 -177, zone 12 -111, zone 30 -3, zone 31 +3,
// zone 61 -177 (the same as zone 1).
long double CentralMeridian(int32_t zone);

// forcedZone < 0: the zone of the longitude; otherwise that zone, even when the point
// lies outside it. Northings south of the equator (and on it) carry 10 000 000 m.
// The result carries the datum given.
UtmCoord LatLonToUTM(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone,
                     EllipsoidTable table = EllipsoidTable::Viewer);
// Northings are always read as northern-hemisphere values.
LatLon UTMToLatLon(const UtmCoord& utm, GeodeticDatum datum, EllipsoidTable table = EllipsoidTable::Viewer);

// ConvertDatum to `datum`, then LatLonToUTM in it.
UtmCoord LatLonToUTMIn(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone,
                       EllipsoidTable table = EllipsoidTable::Gps);
// UTMToLatLon in the record's own datum, then ConvertDatum to `datum`.
LatLon UTMToLatLonIn(const UtmCoord& utm, GeodeticDatum datum, EllipsoidTable table = EllipsoidTable::Gps);

// Guarded forms: the same conversions; when the arithmetic fails (a value far outside
// the projection's domain) `out` is left as it was and false is returned.
bool TryLatLonToUTM(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone, UtmCoord& out,
                    EllipsoidTable table = EllipsoidTable::Viewer);
bool TryUTMToLatLon(const UtmCoord& utm, GeodeticDatum datum, LatLon& out,
                    EllipsoidTable table = EllipsoidTable::Viewer);

// The series are evaluated in UtmReal (see utm.cpp for the measurement behind the
// choice); both instantiations stay available to the tests and the benchmark.
namespace detail {
template <class Real>
UtmCoord LatLonToUTMT(const LatLon& ll, GeodeticDatum datum, int32_t forcedZone, EllipsoidTable table);
template <class Real>
LatLon UTMToLatLonT(const UtmCoord& utm, GeodeticDatum datum, EllipsoidTable table);
}  // namespace detail

}  // namespace geodesy
