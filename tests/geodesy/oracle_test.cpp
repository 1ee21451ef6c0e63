// The geodesy against independent implementations: GeographicLib's exact transverse
// Mercator, PROJ's utm and molodensky operations (cct), and GeoConvert's MGRS.
#include <gtest/gtest.h>
#include <GeographicLib/TransverseMercatorExact.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "common/numtext.h"
#include "geodesy/coordformat.h"
#include "geodesy/datum.h"
#include "geodesy/mgrs.h"
#include "geodesy/utm.h"
#include "oracle_points.h"
#include "tests/support/process.h"

namespace {

using namespace geodesy;

std::string Num(long double v, int decimals) { return common::FixedText(v, decimals); }

// Each edition pairs a label for messages with the ellipsoid table that every conversion in the
// test is run against.
struct Edition {
  const char* name;
  EllipsoidTable table;
};
const Edition kEditions[] = {{"gps", EllipsoidTable::Gps}, {"viewer", EllipsoidTable::Viewer}};

TEST(Oracle, ForwardUtmWithinAMillimetreOfExactTransverseMercator) {
  auto points = oracle::UsPoints(250);
  for (const auto& p : oracle::WorldPoints()) points.push_back(p);
  for (const auto& ed : kEditions) {
    for (GeodeticDatum datum : {kNAD27, kNAD83, kWGS84, kWGS72}) {
      const Ellipsoid& el = EllipsoidOf(datum, ed.table);
      // GeographicLib takes the flattening, hence 1 / invF. 0.9996 is UTM's central scale factor.
      const GeographicLib::TransverseMercatorExact tm(static_cast<double>(el.a), static_cast<double>(1 / el.invF),
                                                      0.9996);
      double worst = 0;
      for (const auto& p : points) {
        // With -1 as the zone argument, the zone LatLonToUTM returns must equal the zone the point
        // was drawn around.
        const UtmCoord ours = LatLonToUTM(MakeLatLon(p.lat, p.lon), datum, -1, ed.table);
        ASSERT_EQ(ours.Zone, p.zone);
        double x, y;
        tm.Forward(static_cast<double>(CentralMeridian(p.zone)), static_cast<double>(p.lat), static_cast<double>(p.lon),
                   x, y);
        // UTM's false easting, plus the 10 000 000 m false northing for southern points, brings
        // GeographicLib's output to the same origin as ours.
        x += 500000;
        if (p.lat <= 0) y += 10000000;
        const double err = std::hypot(static_cast<double>(ours.Easting) - x, static_cast<double>(ours.Northing) - y);
        worst = std::max(worst, err);
        // The first point more than 1 mm off stops this test, so the worst value is printed only
        // when every point passes.
        ASSERT_LT(err, 1e-3) << ed.name << " datum " << int(datum) << " lat " << static_cast<double>(p.lat) << " lon "
                             << static_cast<double>(p.lon);
      }
      std::printf("forward %s datum %d: %zu points, worst %.3f mm\n", ed.name, int(datum), points.size(), worst * 1000);
    }
  }
}

TEST(Oracle, InverseUtmWithinOneHundredMillionthOfADegree) {
  const auto points = oracle::UsPoints(250);
  for (const auto& ed : kEditions) {
    const Ellipsoid& el = EllipsoidOf(kNAD27, ed.table);
    const GeographicLib::TransverseMercatorExact tm(static_cast<double>(el.a), static_cast<double>(1 / el.invF),
                                                    0.9996);
    double worst = 0;
    for (const auto& p : points) {
      double x, y;
      tm.Forward(static_cast<double>(CentralMeridian(p.zone)), static_cast<double>(p.lat), static_cast<double>(p.lon),
                 x, y);
      // UsPoints all lie north of 17 degrees, so only the false easting is added back before
      // inverting. Any error then comes from UTMToLatLon alone.
      const LatLon ll = UTMToLatLon(MakeUTM(p.zone, x + 500000, y), kNAD27, ed.table);
      const double err =
          std::max(std::fabs(static_cast<double>(ll.Y - p.lat)), std::fabs(static_cast<double>(ll.X - p.lon)));
      worst = std::max(worst, err);
      // 1e-8 degree is on the order of a millimetre on the ground.
      ASSERT_LT(err, 1e-8) << ed.name << " lat " << static_cast<double>(p.lat) << " lon " << static_cast<double>(p.lon);
    }
    std::printf("inverse %s: %zu points, worst %.2e degree\n", ed.name, points.size(), worst);
  }
}

TEST(Oracle, ForwardUtmAgreesWithProj) {
  if (!testsupport::HaveProgram("cct")) GTEST_SKIP() << "cct (proj-bin) is not installed";
  auto points = oracle::UsPoints(100);
  for (const auto& p : oracle::WorldPoints()) points.push_back(p);
  // Points are grouped by zone because each cct run takes a single +zone.
  std::map<int, std::vector<oracle::Point>> byZone;
  for (const auto& p : points) byZone[p.zone].push_back(p);
  double worst = 0;
  for (const auto& [zone, pts] : byZone) {
    std::string input;
    // Each line gives longitude, latitude and two zero columns, in that order.
    for (const auto& p : pts) input += Num(p.lon, 12) + " " + Num(p.lat, 12) + " 0 0\n";
    const auto r = testsupport::RunProgram(
        {"cct", "-d", "6", "+proj=utm", "+zone=" + std::to_string(zone), "+a=6378206.4", "+rf=294.9786982"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = testsupport::NumberRows(r.out);
    // cct must return exactly one row per input line, so row i matches point i.
    ASSERT_EQ(rows.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      if (pts[i].lat < 0) continue;  // PROJ's utm is the northern zone here
      const UtmCoord ours = LatLonToUTM(MakeLatLon(pts[i].lat, pts[i].lon), kNAD27, -1, EllipsoidTable::Gps);
      const double err =
          std::hypot(static_cast<double>(ours.Easting) - rows[i][0], static_cast<double>(ours.Northing) - rows[i][1]);
      worst = std::max(worst, err);
      ASSERT_LT(err, 1e-3) << "zone " << zone << " lat " << static_cast<double>(pts[i].lat);
    }
  }
  std::printf("forward vs PROJ utm: %zu points, worst %.3f mm\n", points.size(), worst * 1000);
}

TEST(Oracle, MolodenskyAgreesWithProjStandardMolodensky) {
  if (!testsupport::HaveProgram("cct")) GTEST_SKIP() << "cct (proj-bin) is not installed";
  struct Step {
    const char* name;
    GeodeticDatum from;
    Nad27Region region;
    GeodeticDatum to;
  } steps[] = {
      {"NAD27 CONUS -> WGS84", kNAD27, Nad27Region::CONUS, kWGS84},
      {"NAD27 Alaska -> WGS84", kNAD27, Nad27Region::Alaska, kWGS84},
      {"NAD27 Canada -> WGS84", kNAD27, Nad27Region::Canada, kWGS84},
      {"NAD83 -> WGS84", kNAD83, Nad27Region::CONUS, kWGS84},
      {"WGS72 -> WGS84", kWGS72, Nad27Region::CONUS, kWGS84},
      {"WGS84 -> NAD27 CONUS", kWGS84, Nad27Region::CONUS, kNAD27},
      {"WGS84 -> NAD27 Alaska", kWGS84, Nad27Region::Alaska, kNAD27},
      {"WGS84 -> WGS72", kWGS84, Nad27Region::CONUS, kWGS72},
  };
  auto points = oracle::UsPoints(60);
  for (const auto& p : oracle::WorldPoints()) points.push_back(p);
  for (const auto& s : steps) {
    const ShiftRow& from = ShiftRowOf(s.from, s.region);
    // Each shift row gives an ellipsoid (a, invF) and a shift (dX, dY, dZ). The molodensky
    // operation below takes the source ellipsoid plus the target-minus-source difference of every
    // parameter.
    const ShiftRow& to = ShiftRowOf(s.to, s.region);
    std::string input;
    for (const auto& p : points) input += Num(p.lon, 12) + " " + Num(p.lat, 12) + " 0 0\n";
    // -d 12 asks for 12 decimals, well below the 1e-8 degree tolerance.
    const auto r = testsupport::RunProgram(
        {"cct", "-d", "12", "+proj=molodensky", "+a=" + Num(from.a, 4), "+rf=" + Num(from.invF, 9),
         "+da=" + Num(to.a - from.a, 4), "+df=" + Num(1 / to.invF - 1 / from.invF, 18),
         "+dx=" + Num(to.dX - from.dX, 1), "+dy=" + Num(to.dY - from.dY, 1), "+dz=" + Num(to.dZ - from.dZ, 1)},
        input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = testsupport::NumberRows(r.out);
    ASSERT_EQ(rows.size(), points.size());
    double worst = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      LatLon in = MakeLatLon(points[i].lat, points[i].lon, s.from);
      // Steps from WGS84 go through WGS84toDatum. Every other step in the table has WGS84 as its
      // target and uses DatumToWGS84.
      const LatLon out = s.from == kWGS84 ? WGS84toDatum(in, s.to, s.region) : DatumToWGS84(in, s.region);
      const double err = std::max(std::fabs(static_cast<double>(out.X) - rows[i][0]),
                                  std::fabs(static_cast<double>(out.Y) - rows[i][1]));
      worst = std::max(worst, err);
      ASSERT_LT(err, 1e-8) << s.name << " at " << static_cast<double>(points[i].lat) << " "
                           << static_cast<double>(points[i].lon);
    }
    std::printf("molodensky %s: %zu points, worst %.2e degree\n", s.name, points.size(), worst);
  }
}

TEST(Oracle, MgrsAgreesWithGeoConvertAfterTheClarkeRowShift) {
  if (!testsupport::HaveProgram("GeoConvert")) GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
  const auto points = oracle::UsPoints(100);
  static constexpr std::string_view kRows = "ABCDEFGHJKLMNPQRSTUV";
  for (int precision = 0; precision <= 3; ++precision) {
    std::string input;
    std::vector<UtmCoord> utms;
    std::vector<LatLon> lls;
    for (const auto& p : points) {
      const LatLon ll = MakeLatLon(p.lat, p.lon);
      UtmCoord utm;
      ASSERT_TRUE(TryLatLonToUTM(ll, kNAD27, -1, utm));
      // Keep clear of the truncation boundaries, where a 1 mm nudge decides the digit.
      utm.Easting = std::floor(utm.Easting) + 0.5L;
      utm.Northing = std::floor(utm.Northing) + 0.5L;
      utms.push_back(utm);
      lls.push_back(ll);
      // Each input line is the zone with n, then easting and northing.
      input += std::to_string(utm.Zone) + "n " + Num(utm.Easting, 1) + " " + Num(utm.Northing, 1) + "\n";
    }
    // precision − 3 runs from −3 to 0, as our precisions 0 to 3 run from 2 to 5 digits per
    // coordinate.
    const auto r = testsupport::RunProgram({"GeoConvert", "-m", "-p", std::to_string(precision - 3)}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = testsupport::Lines(r.out);
    ASSERT_EQ(lines.size(), utms.size());
    int compared = 0;
    for (size_t i = 0; i < utms.size(); ++i) {
      std::string ours = MGRSText(lls[i], utms[i], precision);
      std::string packed;
      for (char c : ours)
        if (c != ' ') packed += c;
      std::string theirs = lines[i];
      if (theirs[0] == '0') theirs.erase(0, 1);                   // GeoConvert writes zones with two digits
      // Position of the column letter in the packed text. For zone 12, sq is 3, so theirs[4] is
      // the row letter.
      const size_t sq = std::to_string(utms[i].Zone).size() + 1;  // zone digits + band letter
      // Clarke lettering: row letters ten places on from the WGS 84 ones.
      const size_t row = kRows.find(theirs[sq + 1]);
      ASSERT_NE(row, std::string_view::npos) << theirs;
      // On the 20-letter row alphabet, their A at index 0 becomes L at index 10.
      theirs[sq + 1] = kRows[(row + 10) % 20];
      // The band letter comes from each side's own latitude; skip points near band edges.
      const double lat = static_cast<double>(lls[i].Y);
      // Within 0.01 degree of a multiple of 8 degrees, the band letter at sq − 1 is removed from
      // both texts before they are compared.
      if (std::fabs(lat / 8 - std::round(lat / 8)) * 8 < 0.01) {
        packed.erase(sq - 1, 1);
        theirs.erase(sq - 1, 1);
      }
      ASSERT_EQ(packed, theirs) << ours;
      ++compared;
    }
    std::printf("mgrs precision %d: %d references equal\n", precision, compared);
  }
}

// GeoConvert reads a reference as the centre of its square, as ReadMGRS does; it
// takes the WGS 84 lettering, so the row letter is shifted back by ten.
TEST(Oracle, MgrsReadsAsGeoConvertReadsIt) {
  if (!testsupport::HaveProgram("GeoConvert")) GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
  auto points = oracle::UsPoints(60);
  for (const auto& p : oracle::WorldPoints()) points.push_back(p);
  static constexpr std::string_view kRows = "ABCDEFGHJKLMNPQRSTUV";
  for (int precision = -1; precision <= 3; ++precision) {
    std::string input;
    std::vector<std::string> ours;
    for (const auto& p : points) {
      const double lat = static_cast<double>(p.lat);
      // The band letter is chosen from each side's own latitude: keep clear of band edges.
      if (std::fabs(lat / 8 - std::round(lat / 8)) * 8 < 0.01 || lat > 84 || lat < -80) continue;
      const LatLon ll = MakeLatLon(p.lat, p.lon);
      UtmCoord utm;
      ASSERT_TRUE(TryLatLonToUTM(ll, kNAD27, -1, utm));
      std::string ref = MGRSText(ll, utm, std::max(precision, 0));
      // For 10 km, keep the first digit of each 1 km pair: "12T VL 12 34" becomes "12T VL 1" plus
      // "3".
      if (precision < 0) ref = ref.substr(0, ref.size() - 4) + ref.substr(ref.size() - 2, 1);  // 10 km: one digit
      std::string packed;
      for (char c : ref)
        if (c != ' ') packed += c;
      ours.push_back(packed);
      const size_t row = std::to_string(utm.Zone).size() + 2;
      // Adding 10 modulo 20 undoes itself, so the one step shifts either way. `ours` was stored
      // before this change and keeps our lettering.
      packed[row] = kRows[(kRows.find(packed[row]) + 10) % 20];
      input += packed + "\n";
    }
    const auto r = testsupport::RunProgram({"GeoConvert", "-u", "-p", "1"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = testsupport::Lines(r.out);
    ASSERT_EQ(lines.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      SCOPED_TRACE(ours[i] + " / GeoConvert " + lines[i]);
      int zone = 0;
      char hemisphere = 0;
      double e = 0, n = 0;
      // GeoConvert writes the zone and hemisphere letter, then easting and northing. All four
      // fields must scan.
      ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d%c %lf %lf", &zone, &hemisphere, &e, &n), 4);
      UtmCoord utm;
      LatLon ll;
      std::string problem;
      ASSERT_EQ(ReadMGRS(ours[i], utm, ll, problem), MGRSReading::Read) << problem;
      EXPECT_EQ(utm.Zone, zone);
      // Within 1 mm: both sides must report the same centre of the square.
      EXPECT_NEAR(static_cast<double>(utm.Easting), e, 1e-3);
      EXPECT_NEAR(static_cast<double>(utm.Northing), n, 1e-3);
    }
    std::printf("mgrs reading precision %d: %zu references at GeoConvert's centre\n", precision, ours.size());
  }
}

}  // namespace
