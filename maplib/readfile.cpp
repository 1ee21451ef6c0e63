/*
 * Opens files for reading, refuses anything but a regular file, and then either reads the content
 * at once (ReadRegularFile) or keeps the descriptor open for reads at any offset (RegularFile).
 * Both go through OpenRegular, which sets the status, the problem text and the size taken from
 * fstat, and that size then bounds every read. A Descriptor closes the descriptor on each early
 * return. Interrupted reads are retried.
 */
#include "maplib/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace maplib {
namespace {

// The text completes "<path> ..." in a Reason line, such as "is a FIFO, not a regular file".
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISCHR(mode)) return "is a character device";
  if (S_ISBLK(mode)) return "is a block device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is of an unknown kind";
}

// Closes the descriptor when it goes out of scope; setting fd to -1 gives up ownership.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Opens `path` for reading and checks that it is a regular file; on failure sets
// `status` and `problem` and returns -1. `size` gets the file's size.
int OpenRegular(const std::filesystem::path& path, FileReadStatus& status, std::string& problem, uint64_t& size) {
  auto fail = [&](FileReadStatus s, std::string p) {
    status = s;
    problem = std::move(p);
    return -1;
  };
  if (path.empty()) return fail(FileReadStatus::Missing, "does not exist (no file name)");
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. It has no
  // effect on a regular file's reads.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    // ENOTDIR means a part of the path is not a folder, which is reported as missing, like ENOENT.
    if (e == ENOENT || e == ENOTDIR) return fail(FileReadStatus::Missing, "does not exist");
    return fail(FileReadStatus::ReadFailed, std::string("cannot be opened: ") + std::strerror(e));
  }
  Descriptor file{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0)
    return fail(FileReadStatus::ReadFailed, std::string("cannot be examined: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    return fail(FileReadStatus::NotRegular, std::string(KindOf(st.st_mode)) + ", not a regular file");
  size = static_cast<uint64_t>(st.st_size);
  status = FileReadStatus::Ok;
  // Hands the descriptor to the caller; without this, the destructor would close it on return.
  file.fd = -1;
  return fd;
}

}  // namespace

FileBytes ReadRegularFile(const std::filesystem::path& path, uint64_t limit, OverLimit overLimit) {
  FileBytes r;
  r.path = path.string();
  auto fail = [&](FileReadStatus status, std::string problem) {
    r.status = status;
    r.problem = std::move(problem);
    r.bytes.clear();
    return r;
  };
  const Descriptor file{OpenRegular(path, r.status, r.problem, r.fileSize)};
  // Keeps the status and text that OpenRegular set, and clears the bytes.
  if (file.fd < 0) return fail(r.status, r.problem);
  uint64_t wanted = r.fileSize;
  // Example: a 5000-byte file with limit 4096 and ReadFirstPart reads 4096 bytes, while fileSize
  // stays 5000.
  if (wanted > limit) {
    if (overLimit == OverLimit::Refuse)
      return fail(FileReadStatus::TooLarge, "holds " + std::to_string(r.fileSize) + " bytes, more than the " +
                                                std::to_string(limit) + " read from such a file");
    wanted = limit;
  }
  if (wanted > r.bytes.max_size()) return fail(FileReadStatus::TooLarge, "is too large to be read");
  r.bytes.resize(static_cast<size_t>(wanted));
  size_t done = 0;
  while (done < r.bytes.size()) {
    const ssize_t n = read(file.fd, r.bytes.data() + done, r.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(FileReadStatus::ReadFailed, std::string("cannot be read: ") + std::strerror(errno));
    // End of file before `wanted` bytes means the file shrank after fstat.
    if (n == 0)
      return fail(FileReadStatus::ReadFailed, "ended after " + std::to_string(done) + " of its " +
                                                  std::to_string(wanted) + " bytes (changed while read)");
    done += static_cast<size_t>(n);
  }
  r.status = FileReadStatus::Ok;
  return r;
}

RegularFile::~RegularFile() { Close(); }

bool RegularFile::Open(const std::filesystem::path& path) {
  // Closing first keeps a reopen from leaking the earlier descriptor.
  Close();
  path_ = path.string();
  fd_ = OpenRegular(path, status_, problem_, size_);
  return fd_ >= 0;
}

void RegularFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = 0;
}

bool RegularFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  // Checking offset against size_ first keeps size_ - offset from wrapping. Example: size_ 100,
  // offset 90 and size 20 fail because 20 > 10.
  if (fd_ < 0 || offset > size_ || size > size_ - offset) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd_, static_cast<char*>(data) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 here is an early end of file, so the read fails rather than looping forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace maplib
