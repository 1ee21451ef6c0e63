#include "tools/mkdemo/demoannotations.h"

#include <algorithm>
#include <cmath>

#include "annotations/annotationwriter.h"
#include "geodesy/numberformat.h"
#include "maplib/safewrite.h"

namespace mkdemo {

namespace fs = std::filesystem;

namespace {

std::string Position(double lat, double lon) { return annotations::PositionText(geodesy::MakeLatLon(lat, lon)); }

bool Inside(const maplib::MapInfoRecord& q, const Place& p) {
  return p.latNad > q.SouthLat && p.latNad < q.NorthLat && p.lonNad > q.WestLon && p.lonNad < q.EastLon;
}

}  // namespace

bool WriteDemoAnnotations(const fs::path& userFile, const fs::path& autoDir, const maplib::MapInfoRecord& quad,
                          const std::vector<Place>& places, std::string& error) {
  std::vector<const Place*> summits, towns;
  for (const Place& p : places) {
    if (!Inside(quad, p)) continue;
    if (p.kind == PlaceKind::Summit) summits.push_back(&p);
    if (p.kind == PlaceKind::Town) towns.push_back(&p);
  }
  // The highest summits, walked from west to east.
  std::sort(summits.begin(), summits.end(),
            [](const Place* a, const Place* b) { return a->elevationM > b->elevationM; });
  if (summits.size() > 6) summits.resize(6);
  std::sort(summits.begin(), summits.end(), [](const Place* a, const Place* b) { return a->lonNad < b->lonNad; });

  const std::string crlf = "\r\n";
  std::error_code ec;
  if (!fs::exists(userFile, ec)) {
    std::string t;
    t += "; Cartavo demo annotations: a walk over the summits of " + quad.MapName + "." + crlf;
    t += "; Each waypoint line is \"position; name; description; note\"; the metatags in angle" + crlf;
    t += "; brackets set the style of the waypoints that follow." + crlf + crlf;
    t += "<T \"Cartavo Demo\">" + crlf;
    t += "<A \"" + Position((quad.NorthLat + quad.SouthLat) / 2, (quad.WestLon + quad.EastLon) / 2) + "\">" + crlf;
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
  return maplib::WriteFileSafely(autoDir / (quad.Filename + ".hwp"), a, &error);
}

}  // namespace mkdemo
