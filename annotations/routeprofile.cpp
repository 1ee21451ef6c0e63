/*
 * Builds an elevation profile from the waypoint nearest the mouse. FindProfileSource decides
 * whether that waypoint carries its own path (a trace) or belongs to a chain of joined waypoints
 * (a route), and finds the chain's ends. BuildSourceProfile hands the result to the route or trace
 * builder. Both sample the ground one segment at a time through maplib::SampleSegment into a
 * single ElevProfile and label points with AnnotationLabel text. Every position is given datum
 * NAD27 before sampling.
 */
#include "annotations/routeprofile.h"

#include <algorithm>

#include "annotations/annokeywords.h"
#include "annotations/tokens.h"
#include "common/text1252.h"
#include "geodesy/utm.h"

namespace annotations {
namespace {

bool InUse(const AnnotationSet& set, int slot) {
  return slot >= 0 && slot < static_cast<int>(set.Annotations.size()) &&
         set.Annotations[static_cast<size_t>(slot)].InUse;
}

int LineModeOf(const AnnotationSet& set, int slot) {
  return set.Annotations[static_cast<size_t>(slot)].Style.Line.LineMode;
}

// Line modes 1 through 3 count as part of a route.
bool Joined(int mode) { return mode >= 1 && mode <= 3; }

geodesy::LatLon MapPosition(const AnnotationSet& set, int slot) {
  geodesy::LatLon ll = set.Annotations[static_cast<size_t>(slot)].Position;
  // The datum field is overwritten, not converted.
  ll.Datum = geodesy::kNAD27;
  return ll;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes past the inserted text, so a replacement that contains `from` cannot repeat
  // forever.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string AnnotationLabel(const AnnotationSet& set, int slot, const AnnotationEnvironment& env) {
  // Reserved slots and out-of-range slots give an empty label.
  if (slot < kFirstGeneralSlot || slot > kLastSlot) return {};
  if (!InUse(set, slot)) return "#" + std::to_string(slot) + " INACTIVE";
  const Annotation& a = set.Annotations[static_cast<size_t>(slot)];
  std::string text = common::Trim(a.Name);
  // A blank name falls back to the description.
  if (text.empty()) text = a.Desc;
  text = ExpandTokens(text, a, env);
  std::replace(text.begin(), text.end(), '\t', ' ');
  ReplaceAll(text, "  ", " ");
  text = common::Trim(text);
  // "|" would split the label into lines, so it is removed.
  std::erase(text, '|');
  return text;
}

ProfileSource FindProfileSource(const AnnotationSet& set, int nearest, const AnnotationEnvironment& env) {
  ProfileSource s;
  if (nearest < 0 || !InUse(set, nearest)) {
    s.status = "No nearest waypoint to profile from!";
    return s;
  }
  const Annotation& a = set.Annotations[static_cast<size_t>(nearest)];
  // A waypoint with a non-blank path is profiled on its own, so first and last are the same slot.
  if (!common::Trim(a.Style.Path).empty()) {
    s.kind = ProfileSource::Kind::Trace;
    s.first = s.last = nearest;
    return s;
  }
  if (!Joined(a.Style.Line.LineMode)) {
    s.status = "Annotation " + AnnotationLabel(set, nearest, env) + " is not part of a Route or Pencil Trace.";
    return s;
  }
  int n = nearest, i = nearest;
  // Walks back until a LineStart, an unused or unjoined predecessor, or the first general slot;
  // then walks forward over LineOn successors only.
  while (n > kFirstGeneralSlot && LineModeOf(set, n) != kLineStart && InUse(set, n - 1) &&
         Joined(LineModeOf(set, n - 1)))
    --n;
  while (i < kLastSlot && InUse(set, i + 1) && LineModeOf(set, i + 1) == kLineOn) ++i;
  // A chain of one waypoint has no segment to sample.
  if (n == i) {
    s.status = "Annotation " + AnnotationLabel(set, n, env) + " has no LineOn connections.";
    return s;
  }
  s.kind = ProfileSource::Kind::Route;
  s.first = n;
  s.last = i;
  return s;
}

maplib::ElevProfile BuildRouteProfile(maplib::IDZTileStore& store, const AnnotationSet& set, int first, int last,
                                      const std::string& title, const AnnotationEnvironment& env, bool smooth) {
  maplib::ElevProfile profile;
  profile.Title = title;
  geodesy::LatLon previous = MapPosition(set, first);
  for (int k = first + 1; k <= last; ++k) {
    const geodesy::LatLon current = MapPosition(set, k);
    maplib::SampleSegment(store, previous, current, profile, smooth);
    // Each waypoint's label goes on the last point sampled so far, normally its own position.
    if (!profile.Points.empty()) profile.Points.back().Label = AnnotationLabel(set, k, env);
    previous = current;
  }
  if (!profile.Points.empty()) {
    profile.Points.front().Label = AnnotationLabel(set, first, env);
    // Only an unlabelled last point takes the last waypoint's label.
    if (profile.Points.back().Label.empty()) profile.Points.back().Label = AnnotationLabel(set, last, env);
  }
  return profile;
}

maplib::ElevProfile BuildTraceProfile(maplib::IDZTileStore& store, const geodesy::LatLon& start,
                                      const std::string& trace, const std::string& label, bool smooth) {
  maplib::ElevProfile profile;
  profile.Title = "Trace from " + label;
  geodesy::LatLon previous = start;
  geodesy::UtmCoord u;
  // Trace steps are metres in the UTM zone of the start's longitude; if the start cannot be
  // converted, the profile carries only its title.
  if (!geodesy::TryLatLonToUTM(start, geodesy::kNAD27, geodesy::ZoneOfLongitude(start.X), u)) return profile;
  bool labelled = false;
  size_t pos = 0;
  while (pos <= trace.size()) {
    const size_t semi = std::min(trace.find(';', pos), trace.size());
    const std::string item = common::Trim(std::string_view(trace).substr(pos, semi - pos));
    pos = semi + 1;
    const size_t comma = item.find(',');
    // Colour and width items have no comma and are skipped, like items that do not parse.
    if (comma == std::string::npos) continue;
    int32_t dE = 0, dN = 0;
    if (!ParsePlainInteger(item.substr(0, comma), dE) || !ParsePlainInteger(item.substr(comma + 1), dN)) continue;
    u.Easting += dE;
    u.Northing += dN;
    geodesy::LatLon current;
    // A step that does not convert is skipped, but its offset stays in u and shifts every later
    // point.
    if (!geodesy::TryUTMToLatLon(u, geodesy::kNAD27, current)) continue;
    current.Datum = geodesy::kNAD27;
    maplib::SampleSegment(store, previous, current, profile, smooth);
    // The trace label goes on the first point once sampling has produced one.
    if (!labelled && !profile.Points.empty()) {
      profile.Points.front().Label = label;
      labelled = true;
    }
    previous = current;
  }
  return profile;
}

maplib::ElevProfile BuildSourceProfile(maplib::IDZTileStore& store, const AnnotationSet& set,
                                       const ProfileSource& source, const AnnotationEnvironment& env, bool smooth) {
  if (source.kind == ProfileSource::Kind::Trace) {
    const Annotation& a = set.Annotations[static_cast<size_t>(source.first)];
    return BuildTraceProfile(store, MapPosition(set, source.first), a.Style.Path,
                             AnnotationLabel(set, source.first, env), smooth);
  }
  // Any source that is neither a trace nor a route gives an empty profile.
  if (source.kind != ProfileSource::Kind::Route) return {};
  const std::string from = AnnotationLabel(set, source.first, env), to = AnnotationLabel(set, source.last, env);
  // The title stays empty when either end's label is empty.
  const std::string title = from.empty() || to.empty() ? std::string() : from + " to " + to;
  return BuildRouteProfile(store, set, source.first, source.last, title, env, smooth);
}

}  // namespace annotations
