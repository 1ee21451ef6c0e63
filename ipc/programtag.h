#pragma once
// The running-program tags: each program keeps a small block named after its own program
// file, beats a time stamp into it twice a second and watches it for a request to come
// to the front. Through it a second copy of a program finds the first, and the viewer
// starts the GPS tool and the seamer or brings them forward.
//
// Tag of 216 bytes, named "CRV_SM_TAG_" + the program file's name in upper case
// ("CRV_SM_TAG_CRVGPS" for crvgps):
//   0  short string, capacity 200: the program's full path (written, never started)
//   204 double: time stamp of the last heartbeat (timestamp.h); 0 once the program closed
//   212 byte: 1 = another program asks this one to come to the front
//   213 3 bytes reserved
// A program reads as running while its time stamp is less than a second from now, so a
// program that crashed reads as not running a second later and its tag is taken over.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ipc/sharedblock.h"
#include "ipc/timestamp.h"

namespace ipc {

inline constexpr size_t kTagSize = 216, kTagPathOffset = 0, kTagPathCapacity = 200, kTagStampOffset = 204,
                        kTagFrontOffset = 212;

// "CRV_SM_TAG_" + the upper-cased file name of `program` (no folder).
std::string TagBlockName(const std::filesystem::path& program);

// Starts a program with no arguments in its own folder; false when it could not start.
using ProgramStarter = std::function<bool(const std::filesystem::path& program)>;

class RunningProgramTag {
 public:
  explicit RunningProgramTag(Clock clock = LocalTimeStamp) : clock_(std::move(clock)) {}
  ~RunningProgramTag();

  // Makes or opens the own tag: the path, the time stamp, no front request. Throws
  // SharedBlockError. The tag is kept until Close or the end of this object.
  void Register(const std::filesystem::path& ownProgram);
  // The heartbeat: writes the time stamp; true (and the request cleared) when another
  // program asked this one to come to the front. False without a tag.
  bool Poll();
  // Zero time stamp (reads as not running at once), then the tag let go.
  void Close();

  // Whether the program's tag has a time stamp within one second of now.
  bool IsProgramRunning(const std::filesystem::path& program) const;
  // Asks a running program to come to the front; nothing when it has no tag.
  void RequestFront(const std::filesystem::path& program) const;
  // A running program is asked to come to the front (true); otherwise `start` starts
  // `program` (false). Only `program` is ever started, never the path a tag holds.
  bool RunOrActivate(const std::filesystem::path& program, const ProgramStarter& start) const;

 private:
  bool Alive(const uint8_t* tag) const;
  Clock clock_;
  std::unique_ptr<SharedBlock> own_;
};

// The come-to-front side of a program that shows a focus window (the GPS tool, the
// seamer): each tick beats the tag and, when asked, brings the program forward.
class FocusRequestHandler {
 public:
  FocusRequestHandler(RunningProgramTag& tag, std::function<void()> comeToFront)
      : tag_(tag), comeToFront_(std::move(comeToFront)) {}
  // True when the program was brought to the front.
  bool Tick();

 private:
  RunningProgramTag& tag_;
  std::function<void()> comeToFront_;
};

}  // namespace ipc
