#pragma once
// Reading a file that came from outside the program. Only regular files are read: a
// FIFO, a device such as /dev/zero, a folder or a socket (also behind a symbolic link)
// is refused at once, without waiting for a writer and without reading endlessly. The
// file is read up to the size the file system gives for it, never beyond, so its
// content can be trusted to be no larger than that.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace maplib {

enum class FileReadStatus {
  Ok,
  Missing,     // no such file (or a folder on its way is missing)
  NotRegular,  // a FIFO, a device, a folder or a socket
  TooLarge,    // larger than the caller takes (only with OverLimit::Refuse)
  ReadFailed,  // no permission, an input/output error, or it shrank while read
};

// What to do with a file larger than the caller's limit.
enum class OverLimit {
  Refuse,         // read nothing, status TooLarge
  ReadFirstPart,  // read the first `limit` bytes, status Ok
};

inline constexpr uint64_t kNoSizeLimit = std::numeric_limits<uint64_t>::max();

struct FileBytes {
  FileReadStatus status = FileReadStatus::ReadFailed;
  std::string bytes;      // the content (its first part when cut at the limit)
  uint64_t fileSize = 0;  // the whole file's size as the file system gives it
  std::string problem;    // when not Ok: what is wrong, without the file's name
                          // ("is a FIFO, not a regular file")
  std::string path;       // the file as asked for

  bool ok() const { return status == FileReadStatus::Ok; }
  // The file's name and the problem: "/data/UT.MI is a FIFO, not a regular file".
  std::string Reason() const { return path + " " + problem; }
};

// Opens without blocking (a FIFO with no writer returns at once), follows symbolic
// links, refuses anything that is not a regular file, then reads at most
// min(size, limit) bytes. Throws nothing but std::bad_alloc.
FileBytes ReadRegularFile(const std::filesystem::path& path, uint64_t limit = kNoSizeLimit,
                          OverLimit overLimit = OverLimit::Refuse);

// A regular file kept open and read in pieces at any offset (a data file read record by
// record), opened with the same checks as ReadRegularFile. Its size is the one the file
// system gave when it was opened; reads beyond it fail.
class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // False, with Status() and Problem() saying why, unless `path` is a regular file that
  // can be opened.
  bool Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const { return size_; }
  FileReadStatus Status() const { return status_; }
  const std::string& Problem() const { return problem_; }
  // The file's name and the problem, as FileBytes::Reason.
  std::string Reason() const { return path_ + " " + problem_; }
  // Exactly `size` bytes at `offset`; false when they lie beyond the size or the read
  // fails.
  bool ReadAt(uint64_t offset, void* data, size_t size) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  FileReadStatus status_ = FileReadStatus::ReadFailed;
  std::string problem_, path_;
};

}  // namespace maplib
