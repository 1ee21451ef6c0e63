#include "maplib/safewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace maplib {
namespace {
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes,
                     std::string* error) {
  std::string err;
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec))
    return fail(target.string() + " is a folder");

  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return fail(ErrnoText("cannot create a temporary file in " + folder.string()));

  // Keep the permissions of the file being replaced (mkstemp makes 0600).
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  else fchmod(fd, 0644);

  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = ErrnoText("write to " + tmpl + " failed");
      close(fd);
      unlink(tmpl.c_str());
      return fail(err);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    err = ErrnoText("flushing " + tmpl + " failed");
    close(fd);
    unlink(tmpl.c_str());
    return fail(err);
  }
  if (close(fd) != 0) {
    err = ErrnoText("closing " + tmpl + " failed");
    unlink(tmpl.c_str());
    return fail(err);
  }
  if (rename(tmpl.c_str(), target.c_str()) != 0) {
    err = ErrnoText("replacing " + target.string() + " failed");
    unlink(tmpl.c_str());
    return fail(err);
  }
  return true;
}

}  // namespace maplib
