#include "viewer/desktopintegration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "maplib/safewrite.h"

namespace viewer {

namespace fs = std::filesystem;

std::optional<fs::path> UserDataFolder() {
  if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d && fs::path(d).is_absolute()) return fs::path(d);
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share";
  return std::nullopt;
}

namespace {

// Desktop-entry values: the program path is quoted so blanks and specials stay its own.
std::string QuotedExec(const fs::path& program) {
  std::string out = "\"";
  for (char c : program.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool RegisterAnnotationFileType(const fs::path& dataFolder, const fs::path& program, std::string& error) {
  const std::string mime =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      std::string(kHwpMimeType) +
      "\">\n"
      "    <comment>Hypertext WayPoint</comment>\n"
      "    <glob pattern=\"*.hwp\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  const std::string desktop =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Cartavo\n"
      "GenericName=Map Viewer\n"
      "Comment=Scanned topographic maps\n"
      "Exec=" +
      QuotedExec(program) +
      " %f\n"
      "MimeType=" +
      std::string(kHwpMimeType) +
      ";\n"
      "Categories=Graphics;Viewer;Education;Geography;\n"
      "Terminal=false\n";
  std::error_code ec;
  fs::create_directories(dataFolder / "mime" / "packages", ec);
  fs::create_directories(dataFolder / "applications", ec);
  return maplib::WriteFileSafely(dataFolder / "mime" / "packages" / "cartavo-hwp.xml", mime, &error) &&
         maplib::WriteFileSafely(dataFolder / "applications" / "cartavo.desktop", desktop, &error);
}

SingleInstance::SingleInstance() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const fs::path folder = runtime && *runtime ? fs::path(runtime) : fs::temp_directory_path();
  path_ = folder / ("cartavo-viewer-" + std::to_string(getuid()) + ".lock");
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    otherRunning_ = errno == EWOULDBLOCK;
    close(fd);
    return;
  }
  fd_ = fd;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace viewer
