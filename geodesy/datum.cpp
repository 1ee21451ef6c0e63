/*
 * Looks up ellipsoids and per-datum shift rows, and converts latitude/longitude records between
 * datums with one three-parameter Molodensky step at zero height. ConvertDatum always goes through
 * WGS 84: one shift from the source row to the WGS 84 row, then one from WGS 84 to the target row.
 * Each shift subtracts the two rows' origin offsets and ellipsoid parameters. NAD27, and any datum
 * value not named in a switch, falls to the NAD27 entries, where the Nad27Region picks the row.
 * The viewer pair skips the WGS 84 check and region setting and marks results with the datum
 * values the viewer uses.
 */
#include "geodesy/datum.h"

#include <cmath>

namespace geodesy {
namespace {

// Two Clarke 1866 entries that differ only in the last digits of 1/f; EllipsoidOf chooses between
// them by table edition.
constexpr Ellipsoid kClarke1866{6378206.4L, 294.9786982L};
constexpr Ellipsoid kClarke1866Old{6378206.4L, 294.978698L};
constexpr Ellipsoid kGrs80{6378137.0L, 298.257222101L};
constexpr Ellipsoid kWgs84{6378137.0L, 298.257223563L};
constexpr Ellipsoid kWgs72{6378135.0L, 298.26L};

// Each shift row carries its own ellipsoid, so MolodenskyShift never calls EllipsoidOf. All three
// NAD27 rows use the current Clarke 1866 flattening whatever table edition is in force.
constexpr ShiftRow kNad27Conus{6378206.4L, 294.9786982L, 8, -160, -176};
constexpr ShiftRow kNad27Alaska{6378206.4L, 294.9786982L, 5, -135, -172};
constexpr ShiftRow kNad27Canada{6378206.4L, 294.9786982L, 10, -158, -187};
constexpr ShiftRow kNad83Row{6378137.0L, 298.257222101L, 0, 0, 0};
constexpr ShiftRow kWgs84Row{6378137.0L, 298.257223563L, 0, 0, 0};
constexpr ShiftRow kWgs72Row{6378135.0L, 298.26L, 0, 0, -5};

}  // namespace

const Ellipsoid& EllipsoidOf(GeodeticDatum datum, EllipsoidTable table) {
  switch (datum) {
    case kNAD83: return kGrs80;
    // WGS 84 takes the GRS 80 ellipsoid under the viewer table and its own under the GPS table.
    case kWGS84: return table == EllipsoidTable::Gps ? kWgs84 : kGrs80;
    case kWGS72: return kWgs72;
    // NAD27 and any datum value not listed above end up here.
    default: return table == EllipsoidTable::Gps ? kClarke1866 : kClarke1866Old;
  }
}

const ShiftRow& ShiftRowOf(GeodeticDatum datum, Nad27Region region) {
  switch (datum) {
    case kNAD83: return kNad83Row;
    case kWGS84: return kWgs84Row;
    case kWGS72: return kWgs72Row;
    default:
      switch (region) {
        case Nad27Region::Alaska: return kNad27Alaska;
        case Nad27Region::Canada: return kNad27Canada;
        // Any region other than Alaska or Canada, including values outside the enum, uses the
        // CONUS row.
        default: return kNad27Conus;
      }
  }
}

bool MolodenskyShift(const LatLon& in, const ShiftRow& from, const ShiftRow& to, LatLon& out) {
  // Subtracting the rows lets one formula serve both directions. NAD27 CONUS to WGS 84 gives (0-8,
  // 0+160, 0+176) = (-8, 160, 176) metres.
  const long double dX = to.dX - from.dX, dY = to.dY - from.dY, dZ = to.dZ - from.dZ;
  // Ellipsoid terms come from the source row. For Clarke 1866, f = 1/294.9786982 ≈ 0.0033901, so
  // e2 = 2f - f² ≈ 0.0067687.
  const long double a = from.a, f = 1.0L / from.invF, e2 = 2 * f - f * f;
  const long double da = to.a - from.a, df = 1.0L / to.invF - f;
  const long double phi = DegToRad(in.Y), lam = DegToRad(in.X);
  const long double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lam), cl = std::cos(lam);
  const long double w = 1 - e2 * sp * sp;
  // rn is the prime-vertical radius and rm the meridian radius of curvature at the input latitude
  // on the source ellipsoid.
  const long double rn = a / std::sqrt(w);
  const long double rm = a * (1 - e2) / (w * std::sqrt(w));
  // Latitude change in radians; the height terms drop out because height is taken as zero.
  const long double dphi = (-dX * sp * cl - dY * sp * sl + dZ * cp + da * rn * e2 * sp * cp / a +
                            df * (rm / (1 - f) + rn * (1 - f)) * sp * cp) /
                           rm;
  // Divides by cos(phi), so at a pole the longitude becomes infinite or NaN and the finite test
  // below refuses it.
  const long double dlam = (-dX * sl + dY * cl) / (rn * cp);
  const long double y = in.Y + RadToDeg(dphi), x = in.X + RadToDeg(dlam);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out.X = x;
  out.Y = y;
  return true;
}

LatLon DatumToWGS84(const LatLon& ll, Nad27Region region) {
  if (ll.Datum == kWGS84) return ll;
  LatLon out = ll;
  // The result flag is ignored: on failure `out` is still the copy of `ll`, so only its datum mark
  // changes.
  MolodenskyShift(ll, ShiftRowOf(ll.Datum, region), kWgs84Row, out);
  out.Datum = kWGS84;
  return out;
}

LatLon WGS84toDatum(const LatLon& ll, GeodeticDatum target, Nad27Region region) {
  if (ll.Datum != kWGS84) throw std::logic_error("WGS84toDatum: Input datum not WGS84");
  if (target == kWGS84) return ll;
  LatLon out = ll;
  // On failure the WGS 84 input comes back unchanged and still marked WGS84.
  if (!MolodenskyShift(ll, kWgs84Row, ShiftRowOf(target, region), out)) return ll;
  out.Datum = target;
  return out;
}

LatLon ConvertDatum(const LatLon& ll, GeodeticDatum target, Nad27Region region) {
  // Equal datums return at once, so a NAD27 record is never moved between NAD27 regions here.
  if (ll.Datum == target) return ll;
  return WGS84toDatum(DatumToWGS84(ll, region), target, region);
}

LatLon ViewerToWGS84(const LatLon& ll, bool alaska) {
  // Only records marked NAD27 are shifted. The result is marked NAD83 although the shift goes to
  // the WGS 84 row.
  if (ll.Datum != kNAD27) return ll;
  LatLon out = ll;
  MolodenskyShift(ll, alaska ? kNad27Alaska : kNad27Conus, kWgs84Row, out);
  out.Datum = kNAD83;
  return out;
}

LatLon ViewerToNAD27(const LatLon& ll) {
  if (ll.Datum == kNAD27) return ll;
  LatLon out = ll;
  // Always the CONUS row, whatever region the record came from.
  MolodenskyShift(ll, kWgs84Row, kNad27Conus, out);
  out.Datum = kNAD27;
  return out;
}

std::string DatumSuffix(GeodeticDatum datum) {
  switch (datum) {
    case kNAD83: return " NAD83";
    case kWGS84: return " WGS84";
    case kWGS72: return " WGS72";
    default: return "";
  }
}

bool DatumFromText(std::string_view text, GeodeticDatum& datum) {
  // Each index is cast to the datum, so this array must follow the enum's value order. NAD27 is
  // tested first, so text naming two datums yields the earlier one in this list.
  static constexpr std::string_view kNames[] = {"NAD27", "NAD83", "WGS84", "WGS72"};
  for (int i = 0; i < 4; ++i)
    if (text.find(kNames[i]) != std::string_view::npos) {
      datum = static_cast<GeodeticDatum>(i);
      return true;
    }
  return false;
}

}  // namespace geodesy
