// The running-program tags and the viewer's heartbeat on a clock the test sets: who reads
// as running, the come-to-front request, and which program is started.
#include "ipc/programtag.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/binary.h"
#include "ipc/viewerbeacon.h"

namespace {

constexpr double kSecond = ipc::kOneSecond;

struct TestClock {
  double now = 46000.5;
  ipc::Clock Get() {
    return [this] { return now; };
  }
};

std::filesystem::path Program(const std::string& what) { return "/opt/cartavo/test" + std::to_string(getpid()) + what; }

TEST(ProgramTag, NameIsTheUpperCasedProgramFile) {
  EXPECT_EQ(ipc::TagBlockName("/usr/lib/cartavo/crvgps"), "CRV_SM_TAG_CRVGPS");
  EXPECT_EQ(ipc::TagBlockName("C:/CRV/Mosaika.exe"), "CRV_SM_TAG_MOSAIKA.EXE");
}

TEST(ProgramTag, RunningMeansAHeartbeatWithinOneSecond) {
  TestClock clock;
  const auto program = Program("viewer");
  ipc::RunningProgramTag own(clock.Get()), other(clock.Get());
  EXPECT_FALSE(other.IsProgramRunning(program));  // no tag at all
  EXPECT_FALSE(own.Poll());                       // nothing registered yet
  own.Register(program);
  ipc::SharedBlock raw(ipc::TagBlockName(program), ipc::kTagSize, ipc::SharedBlock::Open::ExistingOnly);
  EXPECT_EQ(common::ReadShortString(raw.Data(), 200), program.string());
  EXPECT_EQ(common::ReadF64LE(raw.Data() + 204), clock.now);
  struct Case {
    double age;
    bool running;
  } cases[] = {{0, true},
               {0.9 * kSecond, true},
               {-0.9 * kSecond, true},
               {1.1 * kSecond, false},
               {-1.1 * kSecond, false},
               {3600 * kSecond, false}};
  const double beat = clock.now;
  for (const Case& c : cases) {
    clock.now = beat + c.age;
    EXPECT_EQ(other.IsProgramRunning(program), c.running) << c.age / kSecond;
  }
  // A crashed program's tag goes stale and is taken over by the next start.
  ipc::RunningProgramTag next(clock.Get());
  next.Register(program);
  EXPECT_TRUE(other.IsProgramRunning(program));
  // Closing zeroes the time stamp: not running at once.
  next.Close();
  EXPECT_EQ(common::ReadF64LE(raw.Data() + 204), 0.0);
  EXPECT_FALSE(other.IsProgramRunning(program));
  EXPECT_FALSE(next.Poll());
  ipc::SharedBlock::Remove(ipc::TagBlockName(program));
}

TEST(ProgramTag, AFrontRequestIsSeenOnceByTheNextHeartbeat) {
  TestClock clock;
  const auto program = Program("front");
  ipc::RunningProgramTag own(clock.Get()), other(clock.Get());
  own.Register(program);
  bool cameForward = false;
  ipc::FocusRequestHandler focus(own, [&] { cameForward = true; });
  EXPECT_FALSE(focus.Tick());
  other.RequestFront(program);
  clock.now += 10 * kSecond;  // a busy program still gets the request when it beats again
  EXPECT_TRUE(focus.Tick());
  EXPECT_TRUE(cameForward);
  EXPECT_FALSE(own.Poll());
  EXPECT_TRUE(other.IsProgramRunning(program));  // the heartbeat wrote the new time
  other.RequestFront(Program("absent"));         // no tag: nothing made, nothing thrown
  EXPECT_FALSE(other.IsProgramRunning(Program("absent")));
  ipc::SharedBlock::Remove(ipc::TagBlockName(program));
}

TEST(ProgramTag, RunOrActivateStartsOnlyTheProgramItWasGiven) {
  TestClock clock;
  const auto program = Program("gps");
  std::vector<std::filesystem::path> started;
  const ipc::ProgramStarter start = [&](const std::filesystem::path& p) {
    started.push_back(p);
    return true;
  };
  ipc::RunningProgramTag viewer(clock.Get());
  EXPECT_FALSE(viewer.RunOrActivate(program, start));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], program);
  // Someone wrote another path into the tag: it is never started.
  ipc::RunningProgramTag gps(clock.Get());
  gps.Register(program);
  ipc::SharedBlock raw(ipc::TagBlockName(program), ipc::kTagSize);
  common::WriteShortString(raw.Data(), 200, "/tmp/evil");
  EXPECT_TRUE(viewer.RunOrActivate(program, start));  // running: brought forward instead
  EXPECT_EQ(started.size(), 1u);
  EXPECT_TRUE(gps.Poll());
  clock.now += 5 * kSecond;  // stale
  EXPECT_FALSE(viewer.RunOrActivate(program, start));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], program);
  ipc::SharedBlock::Remove(ipc::TagBlockName(program));
}

TEST(ProgramTag, LongPathsAreCutTo200Characters) {
  TestClock clock;
  const std::filesystem::path program = "/" + std::string(300, 'd') + "/test" + std::to_string(getpid()) + "long";
  ipc::RunningProgramTag tag(clock.Get());
  tag.Register(program);
  ipc::SharedBlock raw(ipc::TagBlockName(program), ipc::kTagSize);
  EXPECT_EQ(raw.Data()[0], 200);
  EXPECT_EQ(common::ReadShortString(raw.Data(), 200), program.string().substr(0, 200));
  ipc::SharedBlock::Remove(ipc::TagBlockName(program));
}

TEST(ViewerBeacon, AliveForFifteenSecondsAfterTheLastBeat) {
  const std::string session = "beacon" + std::to_string(getpid());
  setenv("CARTAVO_SESSION", session.c_str(), 1);
  TestClock clock;
  {
    ipc::ViewerBeacon gps(clock.Get());
    EXPECT_FALSE(gps.IsViewerAlive());  // made by the GPS tool: zero time stamp
    ipc::ViewerBeacon viewer(clock.Get());
    EXPECT_FALSE(viewer.Beat());
    const double beat = clock.now;
    struct Case {
      double age;
      bool alive;
    } cases[] = {{0, true}, {14.9 * kSecond, true}, {15.1 * kSecond, false}, {-100 * kSecond, true}};
    for (const Case& c : cases) {
      clock.now = beat + c.age;
      EXPECT_EQ(gps.IsViewerAlive(), c.alive) << c.age / kSecond;
    }
    gps.RequestFront();
    EXPECT_TRUE(viewer.Beat());
    EXPECT_FALSE(viewer.Beat());
  }
  ipc::SharedBlock::Remove(ipc::kViewerBeaconName);
  unsetenv("CARTAVO_SESSION");
}

}  // namespace
