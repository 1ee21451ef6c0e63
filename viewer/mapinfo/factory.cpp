/*
 * Recalibrates a map record. The arithmetic functions change only the record. The command
 * functions apply one of them, then save through the store. MoveLRCorner and ReprojectNAD83ToNAD27
 * also log the new UTM origin through RecordOrigin.
 */
#include "viewer/mapinfo/factory.h"

#include <cstdio>

#include "geodesy/datum.h"
#include "maplib/mapinfotext.h"

namespace viewer {

std::string LoggedFloatText(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12Lf", v);
  return buf;
}

void MoveLRCornerTo(maplib::MapInfoRecord& r, long double x, long double y) {
  // For example, with EUTM 500000, x 4000 and UTMScaleX 2.5, the origin becomes 500000 - 4000 *
  // 2.5 = 490000.
  r.UTMOriginX = r.EUTM - x * r.UTMScaleX;
  r.UTMOriginY = r.SUTM - y * r.UTMScaleY;
}

void ReprojectCornersNAD83ToNAD27(maplib::MapInfoRecord& r, long double x, long double y) {
  const auto nw = geodesy::ConvertDatum(geodesy::MakeLatLon(r.NorthLat, r.WestLon, geodesy::kNAD83), geodesy::kNAD27);
  const auto se = geodesy::ConvertDatum(geodesy::MakeLatLon(r.SouthLat, r.EastLon, geodesy::kNAD83), geodesy::kNAD27);
  r.NorthLat = nw.Y;
  r.WestLon = nw.X;
  r.SouthLat = se.Y;
  r.EastLon = se.X;
  // The extents are recomputed before the origin moves, so MoveLRCornerTo uses the new EUTM and
  // SUTM.
  maplib::RecalcImageExtents(r);
  MoveLRCornerTo(r, x, y);
}

bool MarkReprojectedName(std::string& mapName) {
  const size_t semi = mapName.find(';');
  // A name already marked, or one without ";", stays as it is. "Foo; Bar" becomes "Foo *; Bar".
  if (mapName.find('*') != std::string::npos || semi == std::string::npos) return false;
  mapName.replace(semi, 1, " *;");
  if (mapName.size() > maplib::kMapNameCapacity) mapName.resize(maplib::kMapNameCapacity);
  return true;
}

bool FixUTMMapCorners(MapInfoStore& store, int index, maplib::MapInfoRecord& current) {
  // The neatline is read as already correct; only the derived extents change before the save.
  maplib::RecalcImageExtents(current);
  return SaveRecordToMapSet(store, index, current);
}

namespace {
bool RecordOrigin(MapInfoStore& store, int index, const maplib::MapInfoRecord& r, const std::string& prefix) {
  // Both lines go to the log; the file is rewritten by each, the second time with the
  // same record, so a failure of either shows in the result.
  const bool x = RecordMapChange(store, index, r, prefix + "UTMOriginX: " + LoggedFloatText(r.UTMOriginX));
  const bool y = RecordMapChange(store, index, r, prefix + "UTMOriginY: " + LoggedFloatText(r.UTMOriginY));
  return x && y;
}
}  // namespace

bool MoveLRCorner(MapInfoStore& store, int index, maplib::MapInfoRecord& current, long double x, long double y) {
  MoveLRCornerTo(current, x, y);
  return RecordOrigin(store, index, current, "ALT-F12  ");
}

bool ReprojectNAD83ToNAD27(MapInfoStore& store, int index, maplib::MapInfoRecord& current, long double x,
                           long double y) {
  ReprojectCornersNAD83ToNAD27(current, x, y);
  MarkReprojectedName(current.MapName);
  return RecordOrigin(store, index, current, "F12 REPROJECTED TO NAD83! ");
}

}  // namespace viewer
