#pragma once
// Opening an annotation's link ("Open ..." in the map's context menu, "&Test Link" in the
// waypoint editor): documents and web addresses with the desktop's handler; a program
// or a script only when the user says so, and then started directly, never through a
// shell.
#include <string>

#include "maplib/userinterface.h"

namespace viewer {

// `link` as the annotation gives it; a relative path is taken against the folder of
// `annotationFile`. False when nothing was opened (missing, refused or failed; the user
// was told).
bool OpenAnnotationLink(maplib::UserInterface& ui, const std::string& link, const std::string& annotationFile);

}  // namespace viewer
