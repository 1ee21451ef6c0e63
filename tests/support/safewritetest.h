#pragma once
// What the tests of the safe writers share (header only: the programs that include it
// link the map library): a disk that runs full, and the kinds of things a target can be.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "maplib/safewrite.h"

namespace testsupport {

// A write call with room for `gRoom` more bytes, then "No space left on device": the
// disk running full part-way through a file.
inline size_t gRoom = 0;
inline ssize_t WriteWithinRoom(int fd, const void* data, size_t size) {
  if (gRoom == 0) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t n = ::write(fd, data, std::min(size, gRoom));
  if (n > 0) gRoom -= static_cast<size_t>(n);
  return n;
}

// While it lives, every safe write has room for `room` bytes more.
struct FullDisk {
  explicit FullDisk(size_t room) {
    gRoom = room;
    maplib::SetSafeWriteCallsForTesting(WriteWithinRoom, nullptr);
  }
  ~FullDisk() { maplib::SetSafeWriteCallsForTesting(nullptr, nullptr); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
};

// What a path is, without following a link: "none", "link", "file", "folder", "fifo",
// "device", "socket".
inline std::string KindOf(const std::filesystem::path& p) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISREG(st.st_mode)) return "file";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "device";
  if (S_ISSOCK(st.st_mode)) return "socket";
  return "other";
}

// A character device like /dev/null at `p`; false where this user may not make one.
inline bool MakeNullDevice(const std::filesystem::path& p) {
  return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace testsupport
