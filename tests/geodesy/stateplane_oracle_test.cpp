// State plane zones against PROJ: every zone of both systems through PROJ's library (the
// engine of cs2cs, with the EPSG definitions of the zones), and one zone of each kind
// through the cs2cs program itself. Points are projected forward by PROJ in the zone's
// own datum and unit and must come back from our inverse within a millimetre (metre
// zones) or 0.005 ft (feet zones).
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "geodesy/stateplane.h"
#include "tests/support/process.h"

namespace {

using namespace geodesy;

struct Geo {
  long double lat, lon;
};

// A centre inside the zone and four points around it.
std::vector<Geo> PointsOf(const SpcZone& z) {
  long double lat = z.c.lat0;
  if (z.projection == SpcProjection::TransverseMercator) lat = z.c.lat0 + 1.5L;
  if (z.projection == SpcProjection::Lambert) lat = (z.c.lat1 + z.c.lat2) / 2;
  const long double lon = z.c.lon0;
  return {{lat, lon},
          {lat + 0.4L, lon + 0.7L},
          {lat + 0.4L, lon - 0.7L},
          {lat - 0.4L, lon + 0.7L},
          {lat - 0.4L, lon - 0.7L}};
}

// Metres on the ground between two positions (small differences).
double GroundError(const Geo& want, const LatLon& got) {
  const double m = 111320.0;
  const double dy = static_cast<double>(got.Y - want.lat) * m;
  const double dx = static_cast<double>(got.X - want.lon) * m * std::cos(static_cast<double>(want.lat) * M_PI / 180);
  return std::hypot(dx, dy);
}

double Tolerance(const SpcZone& z) { return z.epsgUnit == kMeters ? 0.001 : 0.005 * 1200.0 / 3937.0; }

// Our inverse of PROJ's easting and northing; the ground error in metres.
double Check(const SpcZone& z, int row, uint8_t system, const Geo& p, double x, double y) {
  SpcCoord spc;
  spc.Easting = MakeDistance(z.epsgUnit, x);
  spc.Northing = MakeDistance(z.epsgUnit, y);
  spc.System = system;
  spc.ZoneIndex = row;
  LatLon ll;
  EXPECT_EQ(SPCToLatLon(spc, ll), SpcResult::Converted) << z.abbrev;
  EXPECT_EQ(ll.Datum, system == kSpcs27 ? kNAD27 : kNAD83);
  const double err = GroundError(p, ll);
  EXPECT_LT(err, Tolerance(z)) << z.abbrev << " (EPSG:" << z.epsg << ") at " << static_cast<double>(p.lat) << " "
                               << static_cast<double>(p.lon);
  return err;
}

class Proj {
 public:
  Proj() : ctx_(proj_context_create()) {}
  ~Proj() { proj_context_destroy(ctx_); }
  // Forward from the zone's geographic system; false when PROJ does not know the zone.
  bool Forward(int epsg, const std::vector<Geo>& points, std::vector<PJ_COORD>& out) {
    PJ* crs = proj_create(ctx_, ("EPSG:" + std::to_string(epsg)).c_str());
    if (!crs) return false;
    PJ* geog = proj_crs_get_geodetic_crs(ctx_, crs);
    PJ* op = proj_create_crs_to_crs_from_pj(ctx_, geog, crs, nullptr, nullptr);
    PJ* norm = op ? proj_normalize_for_visualization(ctx_, op) : nullptr;
    out.clear();
    for (const Geo& p : points)
      if (norm)
        out.push_back(
            proj_trans(norm, PJ_FWD, proj_coord(static_cast<double>(p.lon), static_cast<double>(p.lat), 0, 0)));
    proj_destroy(norm);
    proj_destroy(op);
    proj_destroy(geog);
    proj_destroy(crs);
    return out.size() == points.size();
  }

 private:
  PJ_CONTEXT* ctx_;
};

void CheckSystem(uint8_t system, int count, const SpcZone* (*zoneAt)(int)) {
  Proj proj;
  double worst = 0;
  int zones = 0;
  for (int row = 1; row <= count; ++row) {
    const SpcZone& z = *zoneAt(row);
    if (z.projection == SpcProjection::None) continue;
    const auto points = PointsOf(z);
    std::vector<PJ_COORD> xy;
    ASSERT_TRUE(proj.Forward(z.epsg, points, xy)) << z.abbrev << " EPSG:" << z.epsg;
    for (size_t i = 0; i < points.size(); ++i)
      worst = std::max(worst, Check(z, row, system, points[i], xy[i].xy.x, xy[i].xy.y));
    ++zones;
  }
  std::printf("SPCS%s: %d zones, worst %.4f mm\n", system == kSpcs27 ? "27" : "83", zones, worst * 1000);
}

TEST(StatePlaneOracle, Every1927ZoneAgreesWithProj) { CheckSystem(kSpcs27, kSpc27ZoneCount, Spc27Zone); }

TEST(StatePlaneOracle, Every1983ZoneAgreesWithProj) { CheckSystem(kSpcs83, kSpc83ZoneCount, Spc83Zone); }

// One zone of each projection and definition kind through the program itself.
TEST(StatePlaneOracle, ZonesOfEachKindAgreeWithCs2cs) {
  if (!testsupport::HaveProgram("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
  struct Case {
    uint8_t system;
    const char* abbrev;
  } cases[] = {
      {kSpcs27, "ALE"},  // transverse Mercator
      {kSpcs27, "AK1"},  // oblique Mercator
      {kSpcs27, "MIN"},  // Lambert on the enlarged ellipsoid
      {kSpcs27, "AS"},   // Lambert with one parallel, southern
      {kSpcs27, "GU"},   // Guam, in metres
      {kSpcs83, "AK1"}, {kSpcs83, "CA3"}, {kSpcs83, "GU"},
  };
  double worst = 0;
  for (const auto& c : cases) {
    const int row = c.system == kSpcs27 ? SPC27ZoneFromText(c.abbrev) : SPC83ZoneFromText(c.abbrev);
    const SpcZone& z = *(c.system == kSpcs27 ? Spc27Zone(row) : Spc83Zone(row));
    const auto points = PointsOf(z);
    std::string input;
    for (const Geo& p : points) input += common::FixedText(p.lon, 12) + " " + common::FixedText(p.lat, 12) + "\n";
    const auto r = testsupport::RunProgram({"cs2cs", "-I", "-f", "%.6f", "EPSG:" + std::to_string(z.epsg)}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = testsupport::NumberRows(r.out);
    ASSERT_EQ(rows.size(), points.size()) << r.out;
    for (size_t i = 0; i < points.size(); ++i)
      worst = std::max(worst, Check(z, row, c.system, points[i], rows[i][0], rows[i][1]));
  }
  std::printf("cs2cs: worst %.4f mm\n", worst * 1000);
}

}  // namespace
