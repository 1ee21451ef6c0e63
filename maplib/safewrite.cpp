#include "maplib/safewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace maplib {
namespace {
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// The mode a new file gets: 0666 less the process's umask, as open() would give it, so a
// user who keeps files private (umask 077) gets private files. The umask is read from
// /proc, which leaves it untouched for other threads; only without /proc is it set and
// put back.
mode_t NewFileMode() {
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(0666 & ~mask);
  }
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// Writes all of `bytes`, syncs and closes `fd` (closed in every case).
bool WriteAllAndSync(int fd, std::string_view bytes, const std::string& name, std::string& err) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = ErrnoText("write to " + name + " failed");
      close(fd);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    err = ErrnoText("flushing " + name + " failed");
    close(fd);
    return false;
  }
  if (close(fd) != 0) {
    err = ErrnoText("closing " + name + " failed");
    return false;
  }
  return true;
}
}  // namespace

bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
  std::string err;
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) return fail(target.string() + " is a folder");

  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return fail(ErrnoText("cannot create a temporary file in " + folder.string()));

  // Keep the permissions of the file being replaced; a new file gets what the umask
  // allows (mkstemp makes 0600 whatever the umask).
  struct stat st {};
  if (stat(target.c_str(), &st) == 0)
    fchmod(fd, st.st_mode & 07777);
  else
    fchmod(fd, NewFileMode());

  if (!WriteAllAndSync(fd, bytes, tmpl, err)) {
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

bool WriteSyncedFile(const std::filesystem::path& file, std::string_view bytes,
                     const std::filesystem::path& permissionsOf, std::string* error) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = ErrnoText("cannot create " + file.string());
    return false;
  }
  struct stat st {};
  if (!permissionsOf.empty() && stat(permissionsOf.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  std::string err;
  if (!WriteAllAndSync(fd, bytes, file.string(), err)) {
    if (error) *error = err;
    return false;
  }
  return true;
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace maplib
