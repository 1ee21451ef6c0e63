#pragma once
// The demo's annotation files: a short walk over the summits and towns of one
// quadrangle as the user's annotation file, and the quadrangle's towns as its automatic
// annotation file.
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/mapinfo.h"
#include "maplib/maprestore.h"
#include "tools/mkdemo/world.h"

namespace mkdemo {

// The user's file (USER/Cartavo.hwp) is written only when it is not there, so that a
// user's own waypoints are never replaced; the automatic file (AutoHWP/<Filename>.hwp)
// is the maker's and is rewritten. False with `error` when a file cannot be written.
bool WriteDemoAnnotations(const std::filesystem::path& userFile, const std::filesystem::path& autoDir,
                          const maplib::MapInfoRecord& quad, const std::vector<Place>& places, std::string& error);

// Where the viewer first opens: the quadrangle at the zoom that shows the whole walk in
// a view of `viewWidth` x `viewHeight` pixels while the map still fills it, centred on
// the walk.
maplib::MapSetRestore FirstView(const maplib::MapInfoRecord& quad, const std::vector<Place>& places, int viewWidth,
                                int viewHeight);

}  // namespace mkdemo
