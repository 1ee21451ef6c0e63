#pragma once
// Elevation profiles of annotations: along a route (consecutive annotations joined by
// lines) or along a pencil trace (an annotation's relative path).
#include <string>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "maplib/elevprofile.h"
#include "maplib/tilestore.h"

namespace annotations {

// The text a profile shows for annotation `slot`: empty outside 50..40000, "#n INACTIVE"
// for a free slot, otherwise the name (or the description when the name is empty) with
// its tokens expanded, tabs and double blanks made single blanks, trimmed, without "|".
std::string AnnotationLabel(const AnnotationSet& set, int slot, const AnnotationEnvironment& env);

// What annotation `nearest` offers to profile.
struct ProfileSource {
  enum class Kind { None, Trace, Route };
  Kind kind = Kind::None;
  int first = -1, last = -1;  // a route's first and last slot; a trace's slot in both
  // With Kind::None the status text saying why there is nothing to profile.
  std::string status;
};
ProfileSource FindProfileSource(const AnnotationSet& set, int nearest, const AnnotationEnvironment& env);

// The profile along the annotations first..last: the first sample carries the first
// annotation's label, the last sample of each segment the label of the annotation where
// it ends. Titled `title`.
maplib::ElevProfile BuildRouteProfile(maplib::IDZTileStore& store, const AnnotationSet& set, int first, int last,
                                      const std::string& title, const AnnotationEnvironment& env, bool smooth);

// The profile along a pencil trace from `start` (NAD27): the "east,north" items of
// `trace` are whole-metre steps in the UTM zone of the start; other items (colours, pen
// widths, anything that does not read as two integers) are skipped. Titled "Trace from "
// + label; the first sample carries `label`.
maplib::ElevProfile BuildTraceProfile(maplib::IDZTileStore& store, const geodesy::LatLon& start,
                                      const std::string& trace, const std::string& label, bool smooth);

// The profile of what FindProfileSource found (kind Trace or Route).
maplib::ElevProfile BuildSourceProfile(maplib::IDZTileStore& store, const AnnotationSet& set,
                                       const ProfileSource& source, const AnnotationEnvironment& env, bool smooth);

}  // namespace annotations
