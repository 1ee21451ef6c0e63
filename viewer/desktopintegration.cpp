/*
 * Registers the .hwp annotation file type by filling one FileTypeEntry and handing it to
 * maplib::RegisterFileType. SingleInstance keeps one viewer per user by holding a non-blocking
 * exclusive flock on a per-user lock file.
 */
#include "viewer/desktopintegration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "maplib/desktopfiles.h"

namespace viewer {

namespace fs = std::filesystem;

bool RegisterAnnotationFileType(const fs::path& dataFolder, const fs::path& program, std::string& error) {
  maplib::FileTypeEntry e;
  e.mimeType = kHwpMimeType;
  e.typeComment = "Hypertext WayPoint";
  e.glob = "*.hwp";
  e.packageName = "cartavo-hwp";
  e.desktopName = "cartavo";
  e.name = "Cartavo";
  e.genericName = "Map Viewer";
  e.comment = "Scanned topographic maps";
  e.categories = "Graphics;Viewer;Education;Geography;";
  e.execArguments = "%f";
  return maplib::RegisterFileType(dataFolder, e, program, error);
}

SingleInstance::SingleInstance() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const fs::path folder = runtime && *runtime ? fs::path(runtime) : fs::temp_directory_path();
  path_ = folder / ("cartavo-viewer-" + std::to_string(getuid()) + ".lock");
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // If the file cannot be opened, for example because the folder is unwritable or the path is a
  // symlink, otherRunning_ stays false and start-up goes on.
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK, meaning another process holds the lock, counts as a running copy. Any
    // other flock error is ignored.
    otherRunning_ = errno == EWOULDBLOCK;
    close(fd);
    return;
  }
  // The descriptor stays open so the lock is held until the destructor closes it or the process
  // exits.
  fd_ = fd;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace viewer
