#pragma once
// The receiver simulator as a separate program on a pseudo-terminal, for the tests
// that run whole programs against it.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gpstest {

class SimProcess {
 public:
  // Starts crvgps-sim for `brand` with `options` and a link named `link`; waits until
  // the link is there.
  SimProcess(const std::filesystem::path& link, const std::vector<std::string>& options,
             const std::string& brand = "garmin");
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  bool Ready() const { return ready_; }
  // Ends the simulator (it saves its memory when told to) and waits for it.
  void Stop();

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// A small GPX file with two waypoints, one route of three points and a track of two
// segments.
std::string FixtureGpx();

}  // namespace gpstest
