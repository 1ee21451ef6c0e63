/*
 * Runs the receiver simulator at CRVGPS_SIM_PATH as a child process for the tests. The constructor
 * spawns it with the brand, then the options and last the link path, and polls until that path is
 * a symbolic link, which is what Ready reports. Stop sends SIGTERM and reaps the child, and the
 * destructor calls it, so the simulator ends with the object.
 */
#include "tests/gps/simprocess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace gpstest {

SimProcess::SimProcess(const std::filesystem::path& link, const std::vector<std::string>& options,
                       const std::string& brand) {
  std::vector<std::string> argv = {CRVGPS_SIM_PATH, brand};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(link.string());
  std::vector<char*> args;
  // posix_spawn takes non-const pointers; these point into argv's strings, which outlive the spawn
  // call.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
    pid_ = -1;
    return;
  }
  // Up to 500 checks 10 ms apart, about five seconds; the error_code overload keeps a missing link
  // from throwing.
  for (int i = 0; i < 500 && !ready_; ++i) {
    std::error_code ec;
    ready_ = std::filesystem::is_symlink(link, ec);
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void SimProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

SimProcess::~SimProcess() { Stop(); }

std::string FixtureGpx() {
  return R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="40.500000" lon="-111.250000"><ele>1500.5</ele><name>ALPHA</name><cmt>FIRST POINT</cmt></wpt>
<wpt lat="38.123456" lon="-109.654321"><name>BRAVO</name><cmt>SOUTH RIM</cmt></wpt>
<rte><name>TRIP</name><rtept lat="40.1" lon="-111.1"><name>R1</name></rtept><rtept lat="40.2" lon="-111.2"><name>R2</name></rtept><rtept lat="40.3" lon="-111.3"><name>R3</name></rtept></rte>
<trk><trkseg><trkpt lat="40.01" lon="-111.01"><ele>1400</ele><time>2020-05-01T12:00:00Z</time></trkpt><trkpt lat="40.02" lon="-111.02"><ele>1410</ele><time>2020-05-01T12:01:00Z</time></trkpt></trkseg>
<trkseg><trkpt lat="40.03" lon="-111.03"><ele>1420</ele><time>2020-05-01T13:00:00Z</time></trkpt></trkseg></trk>
</gpx>
)";
}

}  // namespace gpstest
