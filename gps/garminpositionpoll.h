#pragma once
// Asking a Garmin receiver for its position at the chosen interval while the tool runs,
// for the viewer's marker and centre. Headless: the caller says when the time has come
// (Tick with a clock), asks the receiver and shows the dialog through the hooks.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "gps/livetracking.h"

namespace gps {

class GarminPositionPoll {
 public:
  using Ms = std::chrono::milliseconds;
  using Clock = std::function<Ms()>;

  static constexpr Ms kFirstTick{1000};
  // After this many failures in a row the user is asked whether to go on.
  static constexpr int kFailuresBeforeAsking = 5;
  static constexpr const char* kNotRespondingText =
      "The GARMIN GPS is not repsonding to requests for the GPS current position!\r\n\r\nIs the cable connected? Is "
      "the "
      "correct COM port, Baud rate (9600), Parity (NONE), and Data bits (8) selected on the GPS Setup tab? \r\n\r\nIs "
      "the GPS hardware INTERFACE selection set to GARMN/GARMN? Is the GPS turned on?\r\n\r\nPress Retry to continue "
      "trying to contact the GPS.\r\nPress Cancel to turn off tracking on the NMEA Setup tab and work off-line.";
  static constexpr const char* kTrackingOffText =
      "Real time position tracking and map centering have been disabled.\r\n\r\nYou can enable tracking again by "
      "checking:\r\n     Display current GPS position in Cartavo   or\r\n     Automatically center map over GPS "
      "position\r\non the NMEA Setup tab.";

  struct Hooks {
    // Garmin is the brand, no transfer holds the window, and the port is open.
    std::function<bool()> CanAsk;
    // Asks the receiver; a result code of the link (0: the position, in WGS 84).
    std::function<int32_t(geodesy::LatLon& wgs84)> GetPosition;
    // The error dialog with Retry and Cancel: true for Retry.
    std::function<bool(const std::string& text)> AskRetry;
    std::function<void(const std::string& text)> ShowError;
    std::function<void(const std::string& text)> Status;
    // Locks the window's controls during the request (true), unlocks them (false).
    std::function<void(bool locked)> Lock;
  };

  // The "Position Update Interval" list: 5, 10, 15, 30, 45 seconds and 1 minute;
  // 15 seconds when nothing is chosen.
  static Ms IntervalOf(int listIndex);

  GarminPositionPoll(LiveTracker& tracker, Hooks hooks, Clock clock);

  int IntervalIndex = 2;
  // Starts the timer: the first request 1 second from now.
  void Start();
  // Runs the request when its time has come.
  void Tick();
  // Runs it now (a changed interval, a quick add) and starts the timer again.
  void RunNow();
  // While set, a request only refreshes the position; the viewer hears nothing of it.
  bool QuickAdd = false;

  int Failures() const { return failures_; }
  std::optional<Ms> NextDue() const { return timer_.Due(); }

 private:
  LiveTracker& tracker_;
  Hooks hooks_;
  Clock clock_;
  OneShotTimer timer_;
  int failures_ = 0;
};

}  // namespace gps
