// crvgps following a receiver on a pseudo-terminal and showing its position in a
// viewer running offscreen: the sentences made by gpsbabel from a track with known
// points, the marker and the map centre read back from the block the two share.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/binary.h"
#include "common/numtext.h"
#include "geodesy/datum.h"
#include "ipc/apiblock.h"
#include "ipc/ipcblock.h"
#include "ipc/programtag.h"
#include "ipc/sharedblock.h"
#include "ipc/viewerbeacon.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace lay = ipc::ipclayout;

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program running beside the test, its standard output into a file.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::filesystem::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Stop(); }
  bool Running() const { return pid_ > 0; }

  // Asks the program to end and waits; its exit status, or -1.
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// A pseudo-terminal: the test writes what a receiver sends on its side, crvgps opens
// the other.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    device_ = ptsname(master_);
    // Held open in raw mode, so that nothing is echoed or held back before crvgps opens it.
    slave_ = open(device_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }
  ~Terminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  const std::string& Device() const { return device_; }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

 private:
  int master_ = -1, slave_ = -1;
  std::string device_;
};

struct SentencePoint {
  std::string sentences;  // as a receiver sends them, each with CR LF
  geodesy::LatLon wgs84;  // as the GGA sentence gives it
};

// The point's sentences as gpsbabel writes them, one line each.
std::vector<SentencePoint> GroupByPoint(const std::string& nmea) {
  std::vector<SentencePoint> points;
  for (const std::string& line : testsupport::Lines(nmea)) {
    if (line.rfind("$GPRMC", 0) == 0) points.emplace_back();
    if (points.empty()) continue;
    points.back().sentences += line + "\r\n";
    if (line.rfind("$GPGGA", 0) == 0) {
      // $GPGGA,time,ddmm.mmm,N,dddmm.mmm,W,...
      std::vector<std::string> f;
      size_t start = 0;
      for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        f.push_back(line.substr(start, comma - start));
      const long double lat = std::stold(f[2].substr(0, 2)) + std::stold(f[2].substr(2)) / 60;
      const long double lon = std::stold(f[4].substr(0, 3)) + std::stold(f[4].substr(3)) / 60;
      points.back().wgs84 = geodesy::MakeLatLon(f[3] == "S" ? -lat : lat, f[5] == "W" ? -lon : lon, geodesy::kWGS84);
    }
  }
  return points;
}

// Waits until `done` or `limit` has passed.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class LiveTrackingProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = new testsupport::TempDir;
    std::filesystem::create_directories(demo_->path() / "runtime");
    std::filesystem::permissions(demo_->path() / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(demo_->path() / "data");
    setenv("XDG_RUNTIME_DIR", (demo_->path() / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (demo_->path() / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Shared blocks of our own: no other viewer of this user is touched.
    setenv("CARTAVO_SESSION", ("live-tracking-test-" + std::to_string(getpid())).c_str(), 1);
    const auto r = testsupport::RunProgram({CARTAVO_MKDEMO_PATH, demo_->path().string(), "--small"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  void TearDown() override {
    for (const char* block : {ipc::kIpcBlockName, ipc::kApiBlockName, ipc::kViewerBeaconName})
      ipc::SharedBlock::Remove(block);
    ipc::SharedBlock::Remove(ipc::TagBlockName(CARTAVO_VIEWER_PATH));
  }
  // A viewer on the demo, up once it names its map in the shared block.
  void StartViewer() {
    viewer_ = std::make_unique<Child>(
        std::vector<std::string>{CARTAVO_VIEWER_PATH, "--ini", (demo_->path() / "Cartavo.ini").string(), "TN"},
        dir_.path() / "viewer.out");
    ASSERT_TRUE(viewer_->Running());
    ASSERT_TRUE(WaitFor(
        [&] {
          try {
            memory_ = std::make_unique<ipc::SharedBlock>(ipc::kIpcBlockName, lay::kSize,
                                                         ipc::SharedBlock::Open::ExistingOnly);
          } catch (const ipc::SharedBlockError&) {
            return false;
          }
          return !ipc::IpcBlock(memory_->Data()).MapName().empty();
        },
        60s))
        << "the viewer did not come up";
  }
  // The sentences gpsbabel makes of a track of three points on the demo's maps.
  std::vector<SentencePoint> TrackSentences() {
    std::ofstream(dir_.path() / "t.gpx") << R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1"><trk><name>T</name><trkseg>
<trkpt lat="36.5660000" lon="-84.1960000"><ele>400</ele><time>2024-05-01T10:00:00Z</time><fix>3d</fix><sat>8</sat></trkpt>
<trkpt lat="36.5712345" lon="-84.2012345"><ele>410</ele><time>2024-05-01T10:00:05Z</time><fix>3d</fix><sat>8</sat></trkpt>
<trkpt lat="36.6001234" lon="-84.2500000"><ele>420</ele><time>2024-05-01T10:00:20Z</time><fix>3d</fix><sat>8</sat></trkpt>
</trkseg></trk></gpx>
)";
    const auto made = testsupport::RunProgram({"gpsbabel", "-i", "gpx", "-f", (dir_.path() / "t.gpx").string(), "-o",
                                               "nmea", "-F", (dir_.path() / "t.nmea").string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return GroupByPoint(Slurp(dir_.path() / "t.nmea"));
  }
  static testsupport::TempDir* demo_;
  testsupport::TempDir dir_;
  std::unique_ptr<Child> viewer_;
  std::unique_ptr<ipc::SharedBlock> memory_;
};
testsupport::TempDir* LiveTrackingProgram::demo_ = nullptr;

geodesy::LatLon MarkerIn(const uint8_t* block) {
  return geodesy::MakeLatLon(common::ReadExtended(block + lay::kMarkerLatitude),
                             common::ReadExtended(block + lay::kMarkerLongitude));
}

// The viewer has taken a marker with a fix at `where`.
bool MarkerTakenAt(const uint8_t* block, const geodesy::LatLon& where, double tolerance) {
  const geodesy::LatLon m = MarkerIn(block);
  return block[lay::kMarkerFlag] == 0 && common::ReadI32LE(block + lay::kMarkerState) == 2 &&
         std::fabs(static_cast<double>(m.Y - where.Y)) < tolerance &&
         std::fabs(static_cast<double>(m.X - where.X)) < tolerance;
}

void ExpectAt(const geodesy::LatLon& got, const geodesy::LatLon& want, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(got.Y), static_cast<double>(want.Y), 1e-9) << what;
  EXPECT_NEAR(static_cast<double>(got.X), static_cast<double>(want.X), 1e-9) << what;
}

TEST_F(LiveTrackingProgram, TheViewerShowsTheReceiversPositionsInNad27AtMostEvery15Seconds) {
  if (!testsupport::HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  const std::vector<SentencePoint> points = TrackSentences();
  ASSERT_EQ(points.size(), 3u);
  // The sentences keep the points to a thousandth of a minute.
  EXPECT_NEAR(static_cast<double>(points[2].wgs84.Y), 36.6001234, 1e-5);
  EXPECT_NEAR(static_cast<double>(points[2].wgs84.X), -84.25, 1e-5);

  StartViewer();
  const uint8_t* block = memory_->Data();

  Terminal receiver;
  ASSERT_FALSE(receiver.Device().empty());
  Child crvgps({CRVGPS_PATH, "--port", receiver.Device(), "--brand", "nmea", "--baud", "4800", "--track-live",
                "--center", "--seconds", "120"},
               dir_.path() / "crvgps.out");
  ASSERT_TRUE(crvgps.Running());
  std::vector<geodesy::LatLon> nad27;
  for (const SentencePoint& p : points) nad27.push_back(geodesy::ConvertDatum(p.wgs84, geodesy::kNAD27));

  // The first position: until crvgps has the port open, the receiver keeps sending it.
  const auto markerAt = [&](const geodesy::LatLon& where) { return MarkerTakenAt(block, where, 1e-9); };
  ASSERT_TRUE(WaitFor(
      [&] {
        receiver.Send(points[0].sentences);
        return markerAt(nad27[0]);
      },
      30s))
      << "no marker; crvgps said: " << Slurp(dir_.path() / "crvgps.out");
  const auto firstSeen = std::chrono::steady_clock::now();
  ExpectAt(MarkerIn(block), nad27[0], "first point");
  // NAD27 is not the receiver's WGS 84 here: the shift is some 8 metres east-west.
  EXPECT_GT(std::fabs(static_cast<double>(nad27[0].X - points[0].wgs84.X)), 5e-5);
  // Centred there: the viewer has taken the request.
  ASSERT_TRUE(WaitFor([&] { return block[lay::kCenterLatLonFlag] == 0; }, 10s));
  const geodesy::LatLon centre = ipc::ReadLatLonRecord(block + lay::kCenterLatLon);
  ExpectAt(centre, nad27[0], "centre");

  // The second point, 5 seconds later by the track: crvgps has it, the marker stays.
  receiver.Send(points[1].sentences);
  const std::string secondLine = common::FixedText(nad27[1].Y, 7) + ", " + common::FixedText(nad27[1].X, 7);
  ASSERT_TRUE(WaitFor([&] { return Slurp(dir_.path() / "crvgps.out").find(secondLine) != std::string::npos; }, 10s))
      << Slurp(dir_.path() / "crvgps.out");
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(markerAt(nad27[0]));

  // The third, once 15 seconds have passed since the first: the marker moves there.
  std::this_thread::sleep_until(firstSeen + 15500ms);
  ASSERT_TRUE(WaitFor(
      [&] {
        receiver.Send(points[2].sentences);
        return markerAt(nad27[2]);
      },
      10s))
      << Slurp(dir_.path() / "crvgps.out");
  ExpectAt(MarkerIn(block), nad27[2], "third point");
  EXPECT_EQ(crvgps.Stop(), 0);
  const std::string said = Slurp(dir_.path() / "crvgps.out");
  EXPECT_NE(said.find(common::FixedText(nad27[0].Y, 7) + ", " + common::FixedText(nad27[0].X, 7) + "  GPS Fix"),
            std::string::npos)
      << said;
}

// gpsd reading the same receiver: crvgps takes its reports instead of the sentences.
TEST_F(LiveTrackingProgram, GpsdAsTheSourcePassesTheReceiversPositionOnInNad27) {
  if (!testsupport::HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  const std::string gpsdPath = std::filesystem::exists("/usr/sbin/gpsd") ? "/usr/sbin/gpsd" : "";
  if (gpsdPath.empty()) GTEST_SKIP() << "gpsd is not installed";
  const std::vector<SentencePoint> points = TrackSentences();
  ASSERT_EQ(points.size(), 3u);
  StartViewer();
  const uint8_t* block = memory_->Data();
  Terminal receiver;
  ASSERT_FALSE(receiver.Device().empty());
  // A free port of our own for gpsd.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string port = std::to_string(ntohs(addr.sin_port));
  close(probe);
  // In the foreground, reading the device before any client asks, serving our port.
  Child gpsd({gpsdPath, "-N", "-n", "-b", "-S", port, "-F", (dir_.path() / "gpsd.sock").string(), receiver.Device()},
             dir_.path() / "gpsd.out");
  ASSERT_TRUE(gpsd.Running());
  ASSERT_TRUE(WaitFor(
      [&] {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        const bool listening = connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(probe);
        return listening;
      },
      20s))
      << "gpsd does not listen: " << Slurp(dir_.path() / "gpsd.out");
  auto crvgps = std::make_unique<Child>(
      std::vector<std::string>{CRVGPS_PATH, "--port", "gpsd:127.0.0.1:" + port, "--track-live", "--seconds", "60"},
      dir_.path() / "crvgps.out");
  const geodesy::LatLon want = geodesy::ConvertDatum(points[0].wgs84, geodesy::kNAD27);
  // gpsd locks onto the line's sentences after a few of them.
  ASSERT_TRUE(WaitFor(
      [&] {
        receiver.Send(points[0].sentences);
        return MarkerTakenAt(block, want, 1e-8);
      },
      30s))
      << "crvgps said: " << Slurp(dir_.path() / "crvgps.out");
  EXPECT_EQ(crvgps->Stop(), 0);
  EXPECT_NE(Slurp(dir_.path() / "crvgps.out").find("  GPS Fix"), std::string::npos);
}

// The tool's window started as a user starts it: one copy at a time, and brought forward
// through its tag as the viewer's Tools menu does.
TEST(GpsToolProgram, RunsOnceAndComesForwardWhenAsked) {
  testsupport::TempDir dir;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("CARTAVO_SESSION", ("gps-tool-test-" + std::to_string(getpid())).c_str(), 1);
  ipc::RunningProgramTag tags;
  ASSERT_FALSE(tags.IsProgramRunning(CRVGPS_PATH));
  {
    Child tool({CRVGPS_PATH}, dir.path() / "tool.out");
    ASSERT_TRUE(tool.Running());
    ASSERT_TRUE(WaitFor([&] { return tags.IsProgramRunning(CRVGPS_PATH); }, 20s));
    const auto second = testsupport::RunProgram({CRVGPS_PATH});
    EXPECT_EQ(second.exitCode, 101);
    EXPECT_NE(second.err.find("another copy of the GPS tool is already running"), std::string::npos) << second.err;
    ipc::SharedBlock tag(ipc::TagBlockName(CRVGPS_PATH), ipc::kTagSize, ipc::SharedBlock::Open::ExistingOnly);
    tags.RequestFront(CRVGPS_PATH);
    EXPECT_EQ(tag.Data()[ipc::kTagFrontOffset], 1);
    // Taken by the window's update timer, which shows the focus window and goes on.
    EXPECT_TRUE(WaitFor([&] { return tag.Data()[ipc::kTagFrontOffset] == 0; }, 10s));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(tags.IsProgramRunning(CRVGPS_PATH)) << "still beating after coming forward";
  }
  for (const char* block : {ipc::kIpcBlockName, ipc::kViewerBeaconName}) ipc::SharedBlock::Remove(block);
  ipc::SharedBlock::Remove(ipc::TagBlockName(CRVGPS_PATH));
  unsetenv("CARTAVO_SESSION");
}

}  // namespace
