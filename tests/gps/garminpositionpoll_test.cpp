// Asking a Garmin receiver for its position at the chosen interval, and what happens when
// it does not answer.
#include <gtest/gtest.h>

#include "gps/garminpositionpoll.h"

namespace {

using gps::GarminPositionPoll;
using Ms = std::chrono::milliseconds;

// `markers` records the order of viewer calls: each PlaceMarker adds its state and each
// RemoveMarker adds 0. `centres` counts CenterMap calls.
class CountingSink : public gps::PositionSink {
 public:
  void PlaceMarker(const geodesy::LatLon&, int state) override { markers.push_back(state); }
  void RemoveMarker() override { markers.push_back(0); }
  void CenterMap(const geodesy::LatLon&) override { ++centres; }
  std::vector<int> markers;
  int centres = 0;
};

class GarminPolling : public testing::Test {
 protected:
  // Members initialise in declaration order, so `tracker` is built after map, sink and now, and
  // `poll` is declared last so that everything its lambdas capture already exists. The request
  // callback logs the time of asking and always writes the same WGS84 position. It returns
  // `answer`, which the tests treat as success when 0 and as a failure when -4100. The dialog
  // callback returns `retry`.
  GarminPolling()
      : tracker(map, sink, [this] { return now; }),
        poll(tracker,
             {[this] { return canAsk; },
              [this](geodesy::LatLon& ll) {
                asked.push_back(now);
                ll = geodesy::MakeLatLon(35.9, -84.2, geodesy::kWGS84);
                return answer;
              },
              [this](const std::string& text) {
                dialogs.push_back(text);
                return retry;
              },
              [this](const std::string& text) { errors.push_back(text); },
              [this](const std::string& text) { statuses.push_back(text); },
              [this](bool locked) { locks.push_back(locked); }},
             [this] { return now; }) {}
  // Runs the timer from now until `until`, a tick every 100 ms.
  void RunFor(Ms span) {
    // For a span of 200000 ms this makes 2000 ticks, the last at end - 100 ms.
    for (const Ms end = now + span; now < end; now += Ms(100)) poll.Tick();
  }
  gps::NmeaSentenceMap map = gps::NmeaSentenceMap::BuiltIn();
  CountingSink sink;
  Ms now{0};
  gps::LiveTracker tracker;
  bool canAsk = true, retry = true;
  int32_t answer = 0;
  std::vector<Ms> asked;
  std::vector<std::string> dialogs, errors, statuses;
  std::vector<bool> locks;
  GarminPositionPoll poll;
};

TEST_F(GarminPolling, AsksFirstAfterOneSecondThenAtTheChosenInterval) {
  // Indexes 0 to 5 select 5, 10, 15, 30, 45 and 60 s. Indexes outside that range, such as -1 or 6,
  // fall back to 15 s.
  const std::pair<int, int> intervals[] = {{0, 5}, {1, 10}, {2, 15}, {3, 30}, {4, 45}, {5, 60}, {-1, 15}, {6, 15}};
  for (const auto& [index, seconds] : intervals)
    EXPECT_EQ(GarminPositionPoll::IntervalOf(index), Ms(seconds * 1000)) << index;
  size_t requests = 0;
  // Start is called a second time without stopping, and the schedule restarts from that moment,
  // with the first request 1000 ms later.
  for (const int index : {5, 4}) {
    asked.clear();
    poll.IntervalIndex = index;
    const Ms start = now;
    poll.Start();
    RunFor(Ms(200000));
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0] - start, Ms(1000));
    EXPECT_EQ(asked[1] - asked[0], GarminPositionPoll::IntervalOf(index));
    EXPECT_EQ(asked[2] - asked[1], GarminPositionPoll::IntervalOf(index));
    requests += asked.size();
  }
  // Each answer reaches the viewer at once, without the gap that sentences keep.
  EXPECT_EQ(sink.markers.size(), requests);
  // Around a request the status text is set and then cleared, and the lock is taken and then
  // released.
  EXPECT_EQ(statuses[0], "Getting current GARMIN GPS position");
  EXPECT_EQ(statuses[1], "");
  EXPECT_EQ(locks[0], true);
  EXPECT_EQ(locks[1], false);
}

TEST_F(GarminPolling, AsksOnlyWhenSomethingWantsThePosition) {
  poll.Start();
  // The timer keeps running while asking is refused, so requests resume as soon as canAsk returns
  // true.
  canAsk = false;  // another brand, a transfer running or the port closed
  RunFor(Ms(20000));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(poll.NextDue()) << "the timer keeps running";
  canAsk = true;
  // With neither DisplayPosition nor AutoCenter set, nothing wants a position. AutoCenter alone is
  // enough to start asking again and to centre the map.
  tracker.Settings.DisplayPosition = false;
  RunFor(Ms(20000));
  EXPECT_TRUE(asked.empty());
  tracker.Settings.AutoCenter = true;
  RunFor(Ms(20000));
  EXPECT_FALSE(asked.empty());
  EXPECT_GT(sink.centres, 0);
  // A quick add asks even with tracking off, and tells the viewer nothing.
  tracker.Settings.AutoCenter = false;
  asked.clear();
  sink.markers.clear();
  sink.centres = 0;
  poll.QuickAdd = true;
  poll.RunNow();
  poll.QuickAdd = false;
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(sink.markers.empty());
  EXPECT_EQ(sink.centres, 0);
  // The quick add still stores the fix in the tracker, and its position text begins with "GARMIN
  // ".
  EXPECT_TRUE(tracker.Fix());
  EXPECT_EQ(tracker.PositionText().rfind("GARMIN ", 0), 0u);
}

TEST_F(GarminPolling, AfterMoreThanFiveFailuresAsksTheUserToRetryOrGoOffLine) {
  answer = -4100;
  poll.IntervalIndex = 0;
  // With answer -4100, each RunNow counts one failure, and five in a row raise no dialog.
  for (int i = 1; i <= 5; ++i) poll.RunNow();
  EXPECT_EQ(poll.Failures(), 5);
  EXPECT_TRUE(dialogs.empty());
  poll.RunNow();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], GarminPositionPoll::kNotRespondingText);
  EXPECT_EQ(poll.Failures(), 0) << "Retry starts the count again";
  EXPECT_TRUE(tracker.Settings.DisplayPosition);
  // Cancel turns tracking off; with nothing wanting the position, nobody asks again.
  retry = false;
  // Six more failures reach the dialog again. Cancelling then raises one error and clears both
  // DisplayPosition and AutoCenter, so Tick stops asking.
  for (int i = 0; i < 6; ++i) poll.RunNow();
  ASSERT_EQ(dialogs.size(), 2u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], GarminPositionPoll::kTrackingOffText);
  EXPECT_FALSE(tracker.Settings.DisplayPosition);
  EXPECT_FALSE(tracker.Settings.AutoCenter);
  asked.clear();
  RunFor(Ms(30000));
  EXPECT_TRUE(asked.empty());
  // One answer resets the count.
  tracker.Settings.DisplayPosition = true;
  answer = 0;
  poll.RunNow();
  EXPECT_EQ(poll.Failures(), 0);
  // The one success places exactly one marker, with state 2.
  EXPECT_TRUE(sink.markers.size() == 1u && sink.markers[0] == 2);
}

}  // namespace
