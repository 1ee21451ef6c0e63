#pragma once
// The seamer's command line:
//   mosaika [--ini FILE]                                 the window
//   mosaika [--ini FILE] [--memory-mb N] --run JOB       the job, unattended, no window
//   mosaika [--ini FILE] [--memory-mb N] JOB             the same (the older form); when
//                                                        JOB does not exist, the window
//   mosaika [--ini FILE] --open JOB                      the window with the job loaded
// JOB without a folder is taken from the seamer's folder, without an extension it gets
// ".mkc". The desktop opens job files with --open: opening a file never starts a run.
#include <cstdint>
#include <string>
#include <vector>

#include "maplib/desktopfiles.h"

namespace mosaika {

struct CommandLine {
  std::string iniFile;
  uint64_t memoryLimit = 0;  // bytes; 0: half the machine's memory
  std::string job;           // the job named, as given
  bool run = false;          // --run, or a bare JOB
  bool explicitRun = false;  // --run: a missing job is an error, not a window
  bool open = false;         // --open
  std::string error;         // set when the arguments make no sense
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The job files' type for the desktop: opening one starts the window with it (--open),
// never an unattended run.
maplib::FileTypeEntry JobFileType();

inline constexpr const char* kUsage =
    "usage: mosaika [--ini FILE] [--memory-mb N] [--run JOB.mkc | --open JOB.mkc | JOB]";

}  // namespace mosaika
