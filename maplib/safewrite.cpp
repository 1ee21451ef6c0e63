#include "maplib/safewrite.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace maplib {
namespace fs = std::filesystem;
namespace {

constexpr int kMaxLinks = 40;              // as the kernel follows
constexpr size_t kBufferSize = 64 * 1024;  // bytes gathered before a write call
constexpr size_t kTemporaryNameMax = 200;  // of NAME in ".NAME.XXXXXX", within NAME_MAX

WriteCall gWrite = ::write;
RenameCall gRename = ::rename;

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

// A regular file that cannot be written: no write bit at all (which stops even root,
// for whom access() would say yes), or not writable for this user.
bool IsReadOnly(const fs::path& file, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0;
}

std::string NotRegularText(const fs::path& file, mode_t mode) {
  if (S_ISDIR(mode)) return file.string() + " is a folder, not a regular file";
  return file.string() + " is not a regular file";
}

// The side name of `file` with extension `extension`: the file's extension replaced
// ("trip.hwp" -> "trip.~", "trip.bak"). A file that itself carries one of the side
// extensions ("trip.~", "trip.bak") gets them appended instead ("trip.~.~",
// "trip.~.bak"): its temporary is never the file itself, so it is not written in place,
// and its backup is never the file itself, so the old file is not removed to make room.
fs::path SideName(const fs::path& file, const SideNames& side, const std::string& extension) {
  const std::string own = file.extension().string();
  fs::path name = file;
  if (own == side.temporary || (!side.backup.empty() && own == side.backup))
    name += extension;
  else
    name.replace_extension(extension);
  return name;
}

fs::path FolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

void SetSafeWriteCallsForTesting(WriteCall write, RenameCall rename) {
  gWrite = write ? write : ::write;
  gRename = rename ? rename : ::rename;
}

bool ResolveWriteTarget(const fs::path& target, fs::path& file, std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  fs::path p = target;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return fail(ErrnoText("cannot reach " + p.string()));
      break;  // a new file (or the one a dangling link names)
    }
    if (S_ISLNK(st.st_mode)) {
      if (hops == kMaxLinks) return fail(target.string() + ": too many levels of symbolic links");
      std::string link(PATH_MAX, '\0');
      const ssize_t n = readlink(p.c_str(), link.data(), link.size());
      if (n < 0) return fail(ErrnoText("cannot read the link " + p.string()));
      link.resize(static_cast<size_t>(n));
      const fs::path next(link);
      p = next.is_absolute() ? next : p.parent_path() / next;
      continue;
    }
    if (!S_ISREG(st.st_mode)) return fail(NotRegularText(p, st.st_mode));
    if (IsReadOnly(p, st)) return fail(p.string() + " is read-only");
    break;
  }
  file = p;
  return true;
}

bool SafeFile::Fail(const std::string& text) {
  if (!failed_) error_ = text;
  failed_ = true;
  return false;
}

bool SafeFile::Open(const fs::path& target, std::string* error, const SideNames* side) {
  Discard();
  failed_ = false;
  kept_ = false;
  error_.clear();
  buffer_.clear();
  written_ = 0;
  file_.clear();
  temporary_.clear();
  backup_.clear();
  auto fail = [&](const std::string& text) {
    Fail(text);
    if (error) *error = error_;
    return false;
  };
  std::string why;
  if (!ResolveWriteTarget(target, file_, &why)) return fail(why);
  struct stat old {};
  hasOld_ = stat(file_.c_str(), &old) == 0;

  named_ = side != nullptr;
  if (side) {
    // The fixed names: a temporary left by an earlier save is replaced (never written
    // through, should it be a link); one that cannot be removed stops the save.
    temporary_ = SideName(file_, *side, side->temporary);
    if (!side->backup.empty()) backup_ = SideName(file_, *side, side->backup);
    unlink(temporary_.c_str());
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return fail(ErrnoText("cannot create " + temporary_.string()));
  } else {
    std::string name = file_.filename().string();
    if (name.size() > kTemporaryNameMax) name.resize(kTemporaryNameMax);
    std::string pattern = (FolderOf(file_) / ("." + name + ".XXXXXX")).string();
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return fail(ErrnoText("cannot create a temporary file in " + FolderOf(file_).string()));
    temporary_ = pattern;
  }
  // The file being replaced keeps its owner (where this user may give it) and its
  // permissions; a new file gets what the umask allows (the temporary was made 0600
  // whatever the umask).
  if (hasOld_) {
    if (fchown(fd_, old.st_uid, old.st_gid) != 0) {
      // Not ours to give away: the new file belongs to this user, as any new file would.
    }
    fchmod(fd_, old.st_mode & 07777);
  } else {
    fchmod(fd_, NewFileMode());
  }
  return true;
}

bool SafeFile::WriteRaw(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = gWrite(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;  // no progress: the device took nothing
      return Fail(ErrnoText("writing " + file_.string() + " failed"));
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SafeFile::Flush() {
  if (buffer_.empty()) return !failed_;
  const bool ok = WriteRaw(buffer_.data(), buffer_.size());
  written_ += buffer_.size();
  buffer_.clear();
  return ok;
}

bool SafeFile::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return Fail(error_.empty() ? "no file open" : error_);
  if (buffer_.size() + size > kBufferSize && !Flush()) return false;
  if (size >= kBufferSize) {
    if (!WriteRaw(data, size)) return false;
    written_ += size;
    return true;
  }
  buffer_.append(static_cast<const char*>(data), size);
  return true;
}

bool SafeFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (fd_ < 0 || failed_) return Fail(error_.empty() ? "no file open" : error_);
  if (!Flush()) return false;
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
    return Fail(ErrnoText("seeking in " + temporary_.string() + " failed"));
  const bool ok = WriteRaw(data, size);
  if (offset + size > written_) written_ = offset + size;
  if (lseek(fd_, 0, SEEK_END) < 0) return Fail(ErrnoText("seeking in " + temporary_.string() + " failed"));
  return ok;
}

void SafeFile::Discard() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
    unlink(temporary_.c_str());
  }
}

bool SafeFile::Commit(std::string* error) {
  auto fail = [&](const std::string& text) {
    Fail(text);
    if (error) *error = error_;
    Discard();
    return false;
  };
  if (fd_ < 0) return fail(error_.empty() ? "no file open" : error_);
  if (failed_ || !Flush()) return fail(error_);
  if (fsync(fd_) != 0) return fail(ErrnoText("writing " + file_.string() + " failed"));
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    unlink(temporary_.c_str());
    return fail(ErrnoText("writing " + file_.string() + " failed"));
  }
  if (!backup_.empty() && hasOld_) {
    // The old file becomes the backup by a second name, so it stays where it is until
    // the rename below puts the new one in its place in one step. The backup is a
    // convenience: where it cannot be made the save goes on.
    unlink(backup_.c_str());
    if (link(file_.c_str(), backup_.c_str()) != 0) {
      std::error_code ec;
      fs::copy_file(file_, backup_, fs::copy_options::overwrite_existing, ec);
    }
  }
  if (gRename(temporary_.c_str(), file_.c_str()) != 0) {
    Fail(ErrnoText("replacing " + file_.string() + " failed"));
    if (error) *error = error_;
    if (named_)
      kept_ = true;  // a named temporary keeps the new text for the user
    else
      unlink(temporary_.c_str());
    return false;
  }
  SyncFolder(FolderOf(file_));
  return true;
}

bool WriteFileSafely(const fs::path& target, std::string_view bytes, std::string* error) {
  SafeFile file;
  if (!file.Open(target, error)) return false;
  file.Write(bytes);
  return file.Commit(error);  // which reports a failed write too
}

bool CopyFileSafely(const fs::path& source, const fs::path& target, std::string* error) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (error) *error = ErrnoText("cannot open " + source.string());
    return false;
  }
  SafeFile out;
  bool ok = out.Open(target, error);
  std::string readError;
  char chunk[kBufferSize];
  while (ok) {
    const ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = ErrnoText("cannot read " + source.string());
    if (n <= 0) break;
    ok = out.Write(chunk, static_cast<size_t>(n));
  }
  close(in);
  if (!readError.empty()) {
    if (error) *error = readError;
    return false;  // the temporary goes with `out`
  }
  // A failed write is reported by Commit, which then leaves the target as it was.
  return out.IsOpen() && out.Commit(error);
}

void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace maplib
