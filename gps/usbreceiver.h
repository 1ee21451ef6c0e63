#pragma once
// Receivers that show up as USB storage keep their waypoints, routes and tracks as GPX
// files in a folder "Garmin/GPX" of the volume. Such a receiver is read like a file (every
// GPX file there) and written like one (a new file there).
#include <filesystem>
#include <string>
#include <vector>

#include "gps/coordinatelist.h"

namespace gps {

// The receiver folders under `roots` ("Garmin/GPX" in any case of letters).
std::vector<std::filesystem::path> FindReceiverGpxFolders(const std::vector<std::filesystem::path>& roots);
// The mounted volumes that are ready.
std::vector<std::filesystem::path> MountedVolumeRoots();

// Every ".gpx" file of the folder, in name order, appended to `out`. False with the
// reason when a file cannot be read or there is none.
bool ReadReceiverFolder(const std::filesystem::path& folder, CoordinateList& out, const ListSettings& settings,
                        std::string& error);
// The lines as a new file of the folder, named after `stamp` (e.g. "20241231_235959"):
// "Cartavo_<stamp>.gpx"; files already there are never replaced. The file written, or
// an empty path with the reason.
std::filesystem::path WriteReceiverFolder(const std::filesystem::path& folder, const CoordinateList& lines,
                                          const std::string& stamp, const ListSettings& settings, std::string& error);

}  // namespace gps
