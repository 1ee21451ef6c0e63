#pragma once
// Ellipsoids, the datum shift table and the three-parameter Molodensky transformation.
//
// Method: the standard Molodensky formulas for latitude and longitude at ellipsoidal
// height 0, from DMA TR 8350.2, "Department of Defense World Geodetic System 1984: Its
// Definition and Relationships with Local Geodetic Systems" (2nd ed. 1991, 3rd ed.
// 1997), section 7 and appendix B. The shift table holds the origin offsets of
// appendix B with the sign towards the WGS 84 centre: NAD27 mean for CONUS (-8, 160,
// 176), Alaska (-5, 135, 172) and Canada (-10, 158, 187); NAD83 and WGS 84 zero.
// Ellipsoids: Clarke 1866 (a 6378206.4, 1/f 294.9786982), GRS 80, WGS 84, WGS 72.
// Checked against PROJ's "molodensky" operation (tests/geodesy).
//
// Departures, kept because stored positions depend on them:
// - WGS 72 is a 5 m shift in Z alone (the report gives 4.5 m with a small rotation and
//   scale change);
// - the viewer's edition of the ellipsoid table (see EllipsoidTable) has Clarke 1866
//   at 1/f 294.978698 and WGS 84 with the GRS 80 flattening.
#include <stdexcept>
#include <string>
#include <string_view>

#include "geodesy/coordinates.h"

namespace geodesy {

struct Ellipsoid {
  long double a;     // semi-major axis, metres
  long double invF;  // inverse flattening
};

// Two editions of the ellipsoid table are in use. The GPS tool projects in every datum
// with the current one; the viewer and the seamer carry an older edition in which
// Clarke 1866 has 1/f = 294.978698 and WGS 84 takes the GRS 80 flattening. They only
// ever project NAD27, so the edition shows in the last digits of their NAD27 results.
enum class EllipsoidTable { Viewer, Gps };

const Ellipsoid& EllipsoidOf(GeodeticDatum datum, EllipsoidTable table);

// Which NAD27 row of the shift table a NAD27 record uses (the GPS tool's setting).
enum class Nad27Region : uint8_t { CONUS = 0, Alaska = 1, Canada = 2 };

struct ShiftRow {
  long double a, invF;     // the row's ellipsoid
  long double dX, dY, dZ;  // metres, towards WGS 84 centre
};

const ShiftRow& ShiftRowOf(GeodeticDatum datum, Nad27Region region);

// One Molodensky step between two rows, ellipsoidal height 0. Returns false (and leaves
// `out` untouched) when the arithmetic fails.
bool MolodenskyShift(const LatLon& in, const ShiftRow& from, const ShiftRow& to, LatLon& out);

// The datum operations. A failure inside the Molodensky step gives the input
// coordinates unchanged, marked WGS84.
LatLon DatumToWGS84(const LatLon& ll, Nad27Region region = Nad27Region::CONUS);
// Throws std::logic_error("WGS84toDatum: Input datum not WGS84") for a record that is
// not marked WGS84.
LatLon WGS84toDatum(const LatLon& ll, GeodeticDatum target, Nad27Region region = Nad27Region::CONUS);
LatLon ConvertDatum(const LatLon& ll, GeodeticDatum target, Nad27Region region = Nad27Region::CONUS);

// The viewer's pair of conversions. To WGS 84 marks the result 1 (its projection
// treats 1 and 2 alike) and returns any record already marked other than 0 unchanged;
// `alaska` picks the Alaska NAD27 row. Back to NAD27 always uses the CONUS row, marks
// the result 0 and returns a record already marked 0 unchanged.
LatLon ViewerToWGS84(const LatLon& ll, bool alaska = false);
LatLon ViewerToNAD27(const LatLon& ll);

// " NAD83", " WGS84", " WGS72"; NAD27 and anything else: empty.
std::string DatumSuffix(GeodeticDatum datum);
// Case-sensitive substring tests for "NAD27", "NAD83", "WGS84", "WGS72" in that order;
// the first hit wins. No hit returns false and leaves `datum` unchanged.
bool DatumFromText(std::string_view text, GeodeticDatum& datum);

}  // namespace geodesy
