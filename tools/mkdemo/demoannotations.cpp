/*
 * Builds the demo's annotation files and its opening view for one quadrangle from a list of named
 * places. Summits strictly inside the quadrangle's bounds are cut down to the six highest and then
 * ordered from west to east. This walk's middle is where FirstView centres the view and where
 * WriteDemoAnnotations sets the annotation anchor. The user file, holding the summit waypoints and
 * the walk line, is written only when it does not exist yet, while the town file is rewritten on
 * every call. Positions become pixels by way of NAD27 UTM in the quadrangle's zone.
 */
#include "tools/mkdemo/demoannotations.h"

#include <algorithm>
#include <cmath>

#include "annotations/annotationwriter.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/safewrite.h"

namespace mkdemo {

namespace fs = std::filesystem;

namespace {

std::string Position(double lat, double lon) { return annotations::PositionText(geodesy::MakeLatLon(lat, lon)); }

bool Inside(const maplib::MapInfoRecord& q, const Place& p) {
  // The comparisons are strict, so a place lying exactly on an edge of the quadrangle is left out.
  return p.latNad > q.SouthLat && p.latNad < q.NorthLat && p.lonNad > q.WestLon && p.lonNad < q.EastLon;
}

// The highest summits of the quadrangle (at most six), walked from west to east.
std::vector<const Place*> WalkSummits(const maplib::MapInfoRecord& quad, const std::vector<Place>& places) {
  std::vector<const Place*> summits;
  for (const Place& p : places)
    if (Inside(quad, p) && p.kind == PlaceKind::Summit) summits.push_back(&p);
  std::sort(summits.begin(), summits.end(),
            [](const Place* a, const Place* b) { return a->elevationM > b->elevationM; });
  if (summits.size() > 6) summits.resize(6);
  // The kept summits are sorted again by longitude, so the walk runs from west to east.
  std::sort(summits.begin(), summits.end(), [](const Place* a, const Place* b) { return a->lonNad < b->lonNad; });
  return summits;
}

// The middle of the walk (the quadrangle's middle without summits).
geodesy::LatLon WalkCentre(const maplib::MapInfoRecord& quad, const std::vector<const Place*>& summits) {
  if (summits.empty())
    return geodesy::MakeLatLon((quad.NorthLat + quad.SouthLat) / 2, (quad.WestLon + quad.EastLon) / 2);
  // The extremes start beyond any valid coordinate, so the first summit sets all four. The centre
  // is the middle of the bounding box, not the mean of the summits.
  double s = 90, n = -90, w = 180, e = -180;
  for (const Place* p : summits) {
    s = std::min(s, p->latNad), n = std::max(n, p->latNad);
    w = std::min(w, p->lonNad), e = std::max(e, p->lonNad);
  }
  return geodesy::MakeLatLon((s + n) / 2, (w + e) / 2);
}

maplib::ImagePoint PixelOf(const maplib::MapInfoRecord& quad, double lat, double lon) {
  const geodesy::UtmCoord u = geodesy::LatLonToUTM(geodesy::MakeLatLon(lat, lon), geodesy::kNAD27, quad.UTMZone);
  return maplib::UTMToPixel(quad, u.Easting, u.Northing);
}

}  // namespace

maplib::MapSetRestore FirstView(const maplib::MapInfoRecord& quad, const std::vector<Place>& places, int viewWidth,
                                int viewHeight) {
  const auto summits = WalkSummits(quad, places);
  const geodesy::LatLon centre = WalkCentre(quad, summits);
  maplib::MapSetRestore r;
  r.MapName = quad.MapName;
  const maplib::ImagePoint c = PixelOf(quad, static_cast<double>(centre.Y), static_cast<double>(centre.X));
  r.CenterX = static_cast<int>(c.x);
  r.CenterY = static_cast<int>(c.y);
  // The walk with a margin for its labels, but never so small that grey shows beside the map.
  long long left = c.x, right = c.x, top = c.y, bottom = c.y;
  for (const Place* p : summits) {
    const maplib::ImagePoint q = PixelOf(quad, p->latNad, p->lonNad);
    left = std::min(left, q.x), right = std::max(right, q.x), top = std::min(top, q.y), bottom = std::max(bottom, q.y);
  }
  // This zoom fits the walk plus 300 px across and 200 px down for labels. For a 1000x700 view and
  // a 700x500 box: min(1000/1000, 700/700) = 1.0.
  const double walk = std::min(viewWidth / (right - left + 300.0), viewHeight / (bottom - top + 200.0));
  // This is the zoom at which the map just covers the view; the max with 1 guards against dividing
  // by zero. Taking the larger of the two zooms means the view never zooms out past this point.
  const double fill = std::max(static_cast<double>(viewWidth) / std::max(quad.Width, 1),
                               static_cast<double>(viewHeight) / std::max(quad.Height, 1));
  // The factor is turned into a percentage clamped to 5..400, so 0.8 becomes 80.
  r.Zoom = std::clamp(static_cast<int>(std::max(walk, fill) * 100), 5, 400);
  return r;
}

bool WriteDemoAnnotations(const fs::path& userFile, const fs::path& autoDir, const maplib::MapInfoRecord& quad,
                          const std::vector<Place>& places, std::string& error) {
  const std::vector<const Place*> summits = WalkSummits(quad, places);
  std::vector<const Place*> towns;
  for (const Place& p : places)
    if (Inside(quad, p) && p.kind == PlaceKind::Town) towns.push_back(&p);

  // The annotation files use CRLF line ends.
  const std::string crlf = "\r\n";
  std::error_code ec;
  // An existing user file is never overwritten, and a failed existence check counts as absent.
  if (!fs::exists(userFile, ec)) {
    std::string t;
    t += "; Cartavo demo annotations: a walk over the summits of " + quad.MapName + "." + crlf;
    t += "; Each waypoint line is \"position; name; description; note\"; the metatags in angle" + crlf;
    t += "; brackets set the style of the waypoints that follow." + crlf + crlf;
    t += "<T \"Cartavo Demo\">" + crlf;
    const geodesy::LatLon centre = WalkCentre(quad, summits);
    t += "<A \"" + Position(static_cast<double>(centre.Y), static_cast<double>(centre.X)) + "\">" + crlf;
    t += crlf + "; The summits: a triangle and a bold label." + crlf;
    t += "<+> <Font \"Arial\" 10 Navy Bold> <Pos NE 4> <Symbol Triangle L=300 Feet Maroon _Yellow>" + crlf;
    for (const Place* p : summits)
      t += Position(p->latNad, p->lonNad) + "; " + p->name + "; " +
           geodesy::FormatGrouped(0, std::lround(p->elevationM / 0.3048)) + " ft" + crlf;
    t += "<->" + crlf;
    t += crlf + "; The walk: a dashed red line from summit to summit." + crlf;
    t += "<Font 9 Red Italic> <Symbol Circle L=80 Feet Red _White> <Line ON Dash 3 Red>" + crlf;
    for (size_t i = 0; i < summits.size(); ++i)
      t += Position(summits[i]->latNad, summits[i]->lonNad) + "; Leg " + std::to_string(i + 1) + ";" + crlf;
    t += "<Line OFF> <Symbol None>" + crlf;
    if (!maplib::WriteFileSafely(userFile, t, &error)) return false;
  }

  std::string a;
  a += "; Towns of " + quad.MapName + ", shown whenever this map is on screen." + crlf;
  a += "<Font 9 Black> <Pos S 2> <Symbol Square L=150 Feet Black _Aqua>" + crlf;
  for (const Place* p : towns) a += Position(p->latNad, p->lonNad) + "; " + p->name + crlf;
  // The town file is named after the map's file with ".hwp" and is replaced on every call, even
  // when there are no towns.
  return maplib::WriteFileSafely(autoDir / (quad.Filename + ".hwp"), a, &error);
}

}  // namespace mkdemo
