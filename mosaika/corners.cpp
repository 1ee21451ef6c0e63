/*
 * Works out the job's rectangle in UTM metres and edits it. ComputeUTMCorners finds the maps under
 * both corners and projects both corners into one base map's zone. The other functions build on
 * that result, either to report (warning, pixel size, memory estimate) or to rewrite the job's
 * latitude/longitude corners after moving them in UTM. Edits keep each side at least kMinimumSide
 * and pass through NAD27 projections in a zone picked per call.
 */
#include "mosaika/corners.h"

#include <cmath>

#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/maptable.h"

namespace mosaika {

using geodesy::LatLon;
using geodesy::UtmCoord;

namespace {

UtmCoord Project(const LatLon& ll, int zone) { return geodesy::LatLonToUTM(ll, geodesy::kNAD27, zone); }

LatLon Unproject(const UtmCoord& u) { return geodesy::UTMToLatLon(u, geodesy::kNAD27); }

std::string Grouped(long double v) { return geodesy::FormatGrouped(0, 0, 0, v); }

// The present side lengths of the job's rectangle; a side below 1000 m (or none, when
// no corner lies on a map) counts as 1000 m.
void PresentSides(maplib::MapTable& table, const MosaikaJob& job, long double& width, long double& height) {
  const CornerGeometry g = ComputeUTMCorners(table, job);
  width = g.baseMap >= 0 ? g.WidthMetres() : 0;
  height = g.baseMap >= 0 ? g.HeightMetres() : 0;
  // The negated test also replaces a NaN side with the minimum.
  if (!(width >= kMinimumSide)) width = kMinimumSide;
  if (!(height >= kMinimumSide)) height = kMinimumSide;
}

LatLon CentreOf(maplib::MapTable& table, const MosaikaJob& job) {
  return Unproject(CentreUTM(ComputeUTMCorners(table, job)));
}

}  // namespace

CornerGeometry ComputeUTMCorners(maplib::MapTable& table, const MosaikaJob& job) {
  CornerGeometry g;
  const int type = SourceMapType(job.sourceScale);
  const int zone = geodesy::ZoneOfLongitude((job.northWest.X + job.southEast.X) / 2);
  g.northWestMap = table.FindMapAt(job.northWest, type, kCornerTolerance);
  g.southEastMap = table.FindMapAt(job.southEast, type, kCornerTolerance);
  const auto inZone = [&](int map) { return map >= 0 && table[map].UTMZone == zone; };
  // The zone of the corners' mean longitude picks the base: the north-west map if it is in that
  // zone, else the south-east map if it is, else the north-west map anyway.
  g.baseMap = inZone(g.northWestMap) ? g.northWestMap : inZone(g.southEastMap) ? g.southEastMap : g.northWestMap;
  // With no base, both UTM corners keep their defaults; PresentSides and OutputInfoText check
  // baseMap before using them.
  if (g.baseMap < 0) return g;
  const int baseZone = table[g.baseMap].UTMZone;
  // Both corners are projected into the base zone, so width and height are measured on one grid
  // even across a zone boundary.
  g.northWest = Project(job.northWest, baseZone);
  g.southEast = Project(job.southEast, baseZone);
  return g;
}

std::string CornerWarning(const CornerGeometry& g, const std::string& scaleText) {
  // The north-west corner is reported first; the result is empty when both corners lie on a map.
  const char* corner = g.northWestMap < 0   ? "for North West Corner. Check"
                       : g.southEastMap < 0 ? "for South East Corner. Check"
                                            : nullptr;
  if (!corner) return "";
  return "No " + scaleText + " map exists" + "\r\n" + corner + "\r\n" + "\"Source Map Scale\" on the \"Settings\" tab!";
}

UtmCoord CentreUTM(const CornerGeometry& g) {
  UtmCoord c = g.northWest;
  c.Easting = (g.northWest.Easting + g.southEast.Easting) / 2;
  c.Northing = (g.northWest.Northing + g.southEast.Northing) / 2;
  return c;
}

bool MoveCentre(maplib::MapTable& table, const LatLon& centre, MosaikaJob& job) {
  const int map = table.FindMapAt(centre, SourceMapType(job.sourceScale), kCornerTolerance);
  if (map < 0) return false;
  long double w, h;
  PresentSides(table, job, w, h);
  const UtmCoord c = Project(centre, table[map].UTMZone);
  UtmCoord nw = c, se = c;
  // Keeps the present size, centred on the point in the zone of the map found there. With 6000 by
  // 4000 m, north-west sits 3000 m west and 2000 m north of the centre.
  nw.Easting -= w / 2, nw.Northing += h / 2;
  se.Easting += w / 2, se.Northing -= h / 2;
  job.northWest = Unproject(nw);
  job.southEast = Unproject(se);
  return true;
}

namespace {

// Moves one side of the rectangle: `alongEasting` picks width or height.
void SetSide(maplib::MapTable& table, long double metres, bool alongEasting, MosaikaJob& job) {
  if (!(metres >= kMinimumSide)) metres = kMinimumSide;
  const auto coord = [&](UtmCoord& u) -> long double& { return alongEasting ? u.Easting : u.Northing; };
  // Eastings grow to the east, northings to the north: the north-west corner holds the
  // smaller easting and the larger northing.
  const long double nwSign = alongEasting ? -1 : 1;
  // The fixed corner stays and the opposite one moves, both projected in the fixed corner's zone;
  // otherwise both move symmetrically about the centre. For example, width 5000 with south-east
  // fixed gives nwSign -1, so north-west easting = south-east easting - 5000.
  switch (job.fixedPoint) {
    case kFixSouthEast: {
      const int zone = geodesy::ZoneOfLongitude(job.southEast.X);
      UtmCoord se = Project(job.southEast, zone);
      UtmCoord nw = Project(job.northWest, zone);
      coord(nw) = coord(se) + nwSign * metres;
      job.northWest = Unproject(nw);
      break;
    }
    case kFixNorthWest: {
      const int zone = geodesy::ZoneOfLongitude(job.northWest.X);
      UtmCoord nw = Project(job.northWest, zone);
      UtmCoord se = Project(job.southEast, zone);
      coord(se) = coord(nw) - nwSign * metres;
      job.southEast = Unproject(se);
      break;
    }
    default: {
      const LatLon centreLL = CentreOf(table, job);
      const int zone = geodesy::ZoneOfLongitude(centreLL.X);
      UtmCoord c = Project(centreLL, zone);
      UtmCoord nw = Project(job.northWest, zone), se = Project(job.southEast, zone);
      coord(nw) = coord(c) + nwSign * metres / 2;
      coord(se) = coord(c) - nwSign * metres / 2;
      job.northWest = Unproject(nw);
      job.southEast = Unproject(se);
      break;
    }
  }
}

}  // namespace

void SetWidth(maplib::MapTable& table, long double metres, MosaikaJob& job) { SetSide(table, metres, true, job); }
void SetHeight(maplib::MapTable& table, long double metres, MosaikaJob& job) { SetSide(table, metres, false, job); }

Collars CollarsForPixelSize(long double scaleX) {
  const long double s = std::fabs(scaleX);
  // Pixel sizes above 3.5 and up to 5 metres, of either sign, get the smaller collar set; any
  // other size, zero included, gets the larger one.
  if (s > 3.5L && s <= 5) return Collars{80, 125, 110, 110, 20, 12, 10};
  return Collars{80, 164, 176, 176, 32, 20, 16};
}

PixelSize MapAreaPixels(const CornerGeometry& g, long double scaleX, long double scaleY) {
  PixelSize p;
  if (scaleX == 0 || scaleY == 0) return p;
  // Height is negated, so a negative y scale gives a positive pixel count. For example, 10000 m at
  // 2.5 m per pixel gives 4000 pixels.
  p.width = std::llround(g.WidthMetres() / scaleX);
  p.height = std::llround(-g.HeightMetres() / scaleY);
  return p;
}

std::string OutputInfoText(const maplib::MapTable& table, const CornerGeometry& g, const MosaikaJob& job,
                           const Collars& c) {
  const std::string failed = "Unable to calculate image information...";
  if (g.baseMap < 0 || g.baseMap >= static_cast<int>(table.Count())) return failed;
  const maplib::MapInfoRecord& base = table[g.baseMap];
  PixelSize p = MapAreaPixels(g, base.UTMScaleX, base.UTMScaleY);
  if (p.width <= 0 && p.height <= 0 && base.UTMScaleX == 0) return failed;
  // With recollar, the collars are added to both dimensions. The memory estimate is one byte per
  // pixel, so 4000 by 5000 pixels gives 20,000,000 bytes.
  if (job.recollar) p.width += c.left + c.right, p.height += c.top + c.bottom;
  return "Mosaika output to " + job.OutputPath().string() + "\r\n\r\n" + "Map size " + Grouped(p.width) +
         " pixels wide by " + Grouped(p.height) + " pixels high." + "\r\n" + "Built from " +
         SourceScaleText(job.sourceScale) + " scale source maps." + "\r\n" + "\r\n" + "This image will take about " +
         Grouped(static_cast<long double>(p.width) * p.height) +
         " bytes of system memory (RAM and virtual space) to build.";
}

}  // namespace mosaika
