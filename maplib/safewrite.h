#pragma once
// Writes that never leave a damaged file behind: the configuration, map-set files, place
// names, compressed maps and containers, cached map images, logs, annotation files,
// desktop entries. Every writer of a user-visible file goes through SafeFile (or
// WriteFileSafely, its whole-buffer form):
//  - a symbolic link is followed (a chain, relative links against the link's folder) and
//    the file it points to is written; the link stays a link, and a dangling link gets
//    the file it names;
//  - a target that is no regular file (folder, device, FIFO, socket) or is read-only is
//    refused with the reason, naming the file, before anything is written;
//  - the bytes go to a temporary beside the file, are synced and renamed over it in one
//    step, so a full disk, a failure or a kill at any moment leaves the old file whole;
//  - a replaced file keeps its permissions (and owner, where allowed); a new file gets
//    0666 less the umask, as open() would give it.
// A killed writer can leave its temporary (".NAME.XXXXXX") behind; the next write makes
// its own and does not go looking for other processes' leftovers.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace maplib {

// Where a write to `target` lands: the end of its chain of symbolic links (at most 40)
// or `target` itself. False, with `error` naming the file, when that exists and is no
// regular file or is read-only (no write bit at all, or not writable for this user), or
// the chain is too long or cannot be read.
bool ResolveWriteTarget(const std::filesystem::path& target, std::filesystem::path& file, std::string* error);

// The names the annotation files keep beside the file, which their users know: the new
// text is written as "NAME.~" and the old file stays as "NAME.bak".
struct SideNames {
  std::string temporary;  // extension of the temporary, ".~"
  std::string backup;     // extension of the backup, ".bak"; empty for none
};

// A file written in pieces and put in place whole:
//   SafeFile f;
//   if (f.Open(target, &error)) { f.Write(...); ...; f.Commit(&error); }
// Without Commit (or after a failure) the temporary is removed and the target is as it
// was.
class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile() { Discard(); }
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Resolves `target` and creates the temporary: a unique hidden ".NAME.XXXXXX" beside
  // the file, or with `side` the fixed names of SideNames.
  bool Open(const std::filesystem::path& target, std::string* error, const SideNames* side = nullptr);
  // Appends; false once anything failed (the first failure is kept).
  bool Write(const void* data, size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Rewrites bytes already written, such as a header whose sizes are known at the end.
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  uint64_t Size() const { return written_ + buffer_.size(); }
  // Syncs the temporary and renames it over the file (with side names, the old file is
  // first given its backup name). On failure `error` says why (the first failure of any
  // earlier call too), the target is as it was and the temporary is gone, except a
  // named temporary whose final rename failed: that keeps the new text for the user.
  bool Commit(std::string* error);
  // Gives up: the temporary is removed, the target untouched.
  void Discard();

  bool IsOpen() const { return fd_ >= 0; }
  // After a failed Commit: the named temporary holds the new bytes (the rename failed).
  bool KeptTemporary() const { return kept_; }
  const std::string& Error() const { return error_; }
  const std::filesystem::path& File() const { return file_; }            // the file replaced
  const std::filesystem::path& Temporary() const { return temporary_; }  // where the bytes go

 private:
  bool Flush();
  bool WriteRaw(const void* data, size_t size);
  bool Fail(const std::string& text);

  int fd_ = -1;
  bool failed_ = false;
  bool hasOld_ = false;  // the file exists and is being replaced
  bool named_ = false;   // the temporary has a fixed side name
  bool kept_ = false;
  std::filesystem::path file_, temporary_, backup_;
  std::string error_;
  std::string buffer_;
  uint64_t written_ = 0;  // bytes in the file, not counting the buffer
};

// Writes `bytes` to `target` whole, by way of SafeFile. On failure the target is as it
// was, no temporary file is left and `error` says why.
bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes, std::string* error);

// Copies `source` over `target` by way of SafeFile (cache copies of files found
// elsewhere). The copy gets the permissions of the file it replaces, or the umask's.
bool CopyFileSafely(const std::filesystem::path& source, const std::filesystem::path& target, std::string* error);

// Makes a rename in `folder` durable; failures are ignored (the rename itself stands).
void SyncFolder(const std::filesystem::path& folder);

// For tests: the write and rename calls of every safe write, so that a test can make
// the disk run full or the final rename fail. Null puts back the system's.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);
using RenameCall = int (*)(const char* from, const char* to);
void SetSafeWriteCallsForTesting(WriteCall write, RenameCall rename);

}  // namespace maplib
