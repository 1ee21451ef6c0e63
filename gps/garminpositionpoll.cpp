/*
 * Polls a Garmin receiver's position on a one-shot timer that each run re-arms with the chosen
 * interval, passing results to the LiveTracker and counting failures in a row.
 */
#include "gps/garminpositionpoll.h"

namespace gps {

GarminPositionPoll::Ms GarminPositionPoll::IntervalOf(int listIndex) {
  static constexpr int kSeconds[] = {5, 10, 15, 30, 45, 60};
  // Indexes outside 0..5 fall back to 15 s; index 3 gives 30 000 ms.
  if (listIndex < 0 || listIndex >= 6) return Ms(15000);
  return Ms(kSeconds[listIndex] * 1000);
}

GarminPositionPoll::GarminPositionPoll(LiveTracker& tracker, Hooks hooks, Clock clock)
    : tracker_(tracker), hooks_(std::move(hooks)), clock_(std::move(clock)) {}

void GarminPositionPoll::Start() { timer_.Start(clock_(), kFirstTick); }

void GarminPositionPoll::Tick() {
  if (timer_.Fire(clock_())) RunNow();
}

void GarminPositionPoll::RunNow() {
  timer_.Stop();
  const TrackingSettings& s = tracker_.Settings;
  // A missing CanAsk hook counts as allowed; the receiver is asked only when the position is
  // shown, centred or quick-added.
  if ((!hooks_.CanAsk || hooks_.CanAsk()) && (s.DisplayPosition || s.AutoCenter || QuickAdd)) {
    if (hooks_.Status) hooks_.Status("Getting current GARMIN GPS position");
    if (hooks_.Lock) hooks_.Lock(true);
    geodesy::LatLon wgs84;
    if (hooks_.GetPosition(wgs84) != 0) {
      // The sixth failure in a row asks the user; Retry restarts the count, while Cancel or a
      // missing AskRetry hook turns off display and centring.
      if (++failures_ > kFailuresBeforeAsking) {
        if (hooks_.AskRetry && hooks_.AskRetry(kNotRespondingText)) {
          failures_ = 0;
        } else {
          tracker_.Settings.DisplayPosition = false;
          tracker_.Settings.AutoCenter = false;
          if (hooks_.ShowError) hooks_.ShowError(kTrackingOffText);
        }
      }
    } else {
      failures_ = 0;
      tracker_.TakePolledPosition(wgs84, !QuickAdd);
    }
    if (hooks_.Status) hooks_.Status("");
    if (hooks_.Lock) hooks_.Lock(false);
  }
  timer_.Start(clock_(), IntervalOf(IntervalIndex));
}

}  // namespace gps
