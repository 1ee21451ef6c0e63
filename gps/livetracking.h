#pragma once
// Following the receiver's position while the GPS tool runs: NMEA sentences matched
// against the sentence map, the receiver's datum, the two status lamps and their timers,
// and the hand-off of the position to the viewer (its marker and centring). Headless:
// the time comes from a clock the caller gives, the timers run when Tick is called, and
// the window only shows the lamps and texts kept here.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "geodesy/coordinates.h"
#include "geodesy/datum.h"
#include "gps/nmeasentencemap.h"

namespace gps {

// Where the position goes: the viewer's GPS marker and map centre.
class PositionSink {
 public:
  virtual ~PositionSink() = default;
  // State 1: no fix; 2: fix.
  virtual void PlaceMarker(const geodesy::LatLon& position, int state) = 0;
  virtual void RemoveMarker() = 0;
  virtual void CenterMap(const geodesy::LatLon& position) = 0;
};

// The datum the receiver is set to, by list index.
enum class ReceiverDatum : int { Nad27Conus = 0, Nad27Alaska = 1, Nad27Canada = 2, Nad83 = 3, Wgs84 = 4, Wgs72 = 5 };
// The receiver's own datum sentence ($PGRMM) names it: "NAD27 CONUS", "NAD27 ALASKA",
// "NAD27 CANADA", "NAD83", "WGS 84", "WGS 72" (any case); nothing for other names.
std::optional<ReceiverDatum> ReceiverDatumFromName(const std::string& name);
// A position received in `datum`, in NAD27 with the parameter set `conversion`.
geodesy::LatLon ReceivedToNad27(long double lat, long double lon, ReceiverDatum datum, geodesy::Nad27Region conversion);

struct TrackingSettings {
  bool RequireChecksum = false;
  bool AutoCenter = false;
  bool DisplayPosition = true;
  ReceiverDatum Datum = ReceiverDatum::Wgs84;
  geodesy::Nad27Region Conversion = geodesy::Nad27Region::CONUS;
};

enum class Lamp { Red, Yellow, Green };

// A timer that fires once when its time has come, unless started again or stopped.
class OneShotTimer {
 public:
  using Ms = std::chrono::milliseconds;
  void Start(Ms now, Ms interval) { due_ = now + interval; }
  void Stop() { due_.reset(); }
  bool Running() const { return due_.has_value(); }
  std::optional<Ms> Due() const { return due_; }
  // True once when `now` has reached the due time; the timer is stopped then.
  bool Fire(Ms now);

 private:
  std::optional<Ms> due_;
};

class LiveTracker {
 public:
  using Ms = std::chrono::milliseconds;
  using Clock = std::function<Ms()>;  // a steady clock

  static constexpr Ms kSentenceLampTime{5000};     // the "From GPS" lamp after the last sentence
  static constexpr Ms kPositionGreenTime{10000};   // the "Position" lamp green, then yellow
  static constexpr Ms kPositionYellowTime{15000};  // then red, and the fix is dropped
  static constexpr Ms kViewerUpdateGap{15000};     // the least time between two NMEA marker moves
  static constexpr size_t kMaxFields = 25;

  LiveTracker(const NmeaSentenceMap& map, PositionSink& sink, Clock clock);

  TrackingSettings Settings;

  // One complete sentence from the receiver.
  void Match(const std::string& sentence);
  // A position a position service reports as it goes (WGS 84), taken like a sentence's:
  // the viewer hears of it at most once in kViewerUpdateGap.
  void TakeStreamedPosition(const geodesy::LatLon& wgs84, bool fix);
  // A position the receiver gave when asked (WGS 84): stored with a fix, passed on to
  // the viewer at once. `placeAndCenter` false while only a fresh position is wanted.
  void TakePolledPosition(const geodesy::LatLon& wgs84, bool placeAndCenter);
  // Runs the timers whose time has come.
  void Tick();
  // When the next timer is due (to sleep until then); nothing when none runs.
  std::optional<Ms> NextDue() const;
  // Centres the map now and counts it as an update.
  void CenterNow();

  // What the window shows.
  Lamp SentenceLamp() const { return sentenceLamp_; }
  Lamp PositionLamp() const { return positionLamp_; }
  const std::string& SentenceText() const { return sentenceText_; }
  const std::string& PreambleText() const { return preambleText_; }
  const std::string& PositionText() const { return positionText_; }
  const std::string& StatusText() const { return statusText_; }
  // The current position (NAD27) and whether the receiver has a fix.
  const geodesy::LatLon& Position() const { return position_; }
  bool Fix() const { return fix_; }
  bool HasPosition() const { return hasPosition_; }
  // Called after each sentence that changed the position texts.
  std::function<void()> Changed;

 private:
  void CenterMap();
  void LightPosition(Ms now);
  void TakeStreamed(const geodesy::LatLon& nad27, bool fix, Ms now);

  const NmeaSentenceMap& map_;
  PositionSink& sink_;
  Clock clock_;
  Lamp sentenceLamp_ = Lamp::Red, positionLamp_ = Lamp::Red;
  OneShotTimer sentenceTimer_, positionTimer_;
  std::string sentenceText_, preambleText_, positionText_, statusText_;
  geodesy::LatLon position_;
  bool fix_ = false, hasPosition_ = false;
  std::optional<Ms> lastUpdate_;
};

// The position text: latitude and longitude with 7 decimals.
std::string PositionPairText(const geodesy::LatLon& ll);

}  // namespace gps
