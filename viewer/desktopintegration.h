#pragma once
// The viewer's place in the desktop, in the user's own data folder only: the annotation
// file type (".hwp", "Hypertext WayPoint") and the program entry that opens it, and the
// rule that one copy of the viewer runs at a time.
#include <filesystem>
#include <optional>
#include <string>

#include "maplib/desktopfiles.h"

namespace viewer {

inline constexpr const char* kHwpMimeType = "application/x-cartavo-hwp";

using maplib::UserDataFolder;

// Writes mime/packages/cartavo-hwp.xml and applications/cartavo.desktop (Exec = the
// program, given the annotation file as its argument) under `dataFolder`, each through
// a temporary file and a rename. False with `error` set when that fails.
bool RegisterAnnotationFileType(const std::filesystem::path& dataFolder, const std::filesystem::path& program,
                                std::string& error);

// Holds an exclusive lock for the life of the program; a second copy of the viewer
// cannot take it. The lock lives in $XDG_RUNTIME_DIR (else the temporary folder), one
// per user, and goes with the process however it ends.
class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  // True when another copy holds the lock. A lock that cannot be made at all (no
  // writable folder) does not stop the viewer.
  bool OtherCopyRunning() const { return otherRunning_; }
  const std::filesystem::path& LockPath() const { return path_; }

 private:
  int fd_ = -1;
  bool otherRunning_ = false;
  std::filesystem::path path_;
};

}  // namespace viewer
