/*
 * Finds receivers that appear as USB storage and moves coordinate lists to and from their GPX
 * files. MountedVolumeRoots lists the ready volumes. FindReceiverGpxFolders looks in each root for
 * a Garmin folder and then a GPX folder inside it, matching both names in any letter case.
 * ReadReceiverFolder appends every GPX file in such a folder to a list, and WriteReceiverFolder
 * adds a new file there.
 */
#include "gps/usbreceiver.h"

#include <QStorageInfo>
#include <algorithm>

#include "common/text1252.h"
#include "gps/gpxfiles.h"

namespace gps {

namespace {

// The entry of `folder` named `name` in any case of letters.
bool FindEntry(const std::filesystem::path& folder, const std::string& name, std::filesystem::path& found) {
  // An error opening or stepping the directory ends the loop and counts as not found; only
  // directories can match.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (common::EqualsNoCase(it->path().filename().string(), name) && it->is_directory(ec)) {
      found = it->path();
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::filesystem::path> FindReceiverGpxFolders(const std::vector<std::filesystem::path>& roots) {
  std::vector<std::filesystem::path> folders;
  for (const auto& root : roots) {
    std::filesystem::path garmin, gpx;
    // Both levels must exist: a root with a Garmin folder but no GPX folder inside it adds
    // nothing.
    if (FindEntry(root, "Garmin", garmin) && FindEntry(garmin, "GPX", gpx)) folders.push_back(gpx);
  }
  return folders;
}

std::vector<std::filesystem::path> MountedVolumeRoots() {
  std::vector<std::filesystem::path> roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady()) roots.emplace_back(volume.rootPath().toStdString());
  return roots;
}

bool ReadReceiverFolder(const std::filesystem::path& folder, CoordinateList& out, const ListSettings& settings,
                        std::string& error) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (common::EqualsNoCase(it->path().extension().string(), ".gpx") && it->is_regular_file(ec))
      files.push_back(it->path());
  // A listing error fails the call even when some files were already found.
  if (ec) {
    error = "Cannot read '" + folder.string() + "': " + ec.message();
    return false;
  }
  if (files.empty()) {
    error = "No GPX files in '" + folder.string() + "'";
    return false;
  }
  // Sorting by path gives name order, whatever order the directory listed the files in.
  std::sort(files.begin(), files.end());
  for (const auto& file : files)
    if (!ReadGpxToList(file, out, settings, error)) return false;
  return true;
}

std::filesystem::path WriteReceiverFolder(const std::filesystem::path& folder, const CoordinateList& lines,
                                          const std::string& stamp, const ListSettings& settings, std::string& error) {
  std::error_code ec;
  std::filesystem::path file = folder / ("Cartavo_" + stamp + ".gpx");
  // Taken names are skipped by counting from 2: with Cartavo_S.gpx present the new file is
  // Cartavo_S_2.gpx, then _3, and so on. If exists reports an error, the search stops at the
  // current name.
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = folder / ("Cartavo_" + stamp + "_" + std::to_string(n) + ".gpx");
  // An empty path signals failure; WriteListToGpx has already set `error`.
  if (!WriteListToGpx(file, lines, settings, error)) return {};
  return file;
}

}  // namespace gps
