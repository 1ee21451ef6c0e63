#pragma once
// What every simulated receiver holds and does: waypoints, routes and one track log in
// memory (kept in the Garmin records, which carry every field the brands know), and a
// byte stream in and out. The crvgps-sim program drives any of them on a
// pseudo-terminal; tests put them behind a MemoryPort.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gps/garmincodecs.h"

namespace gps::sim {

// Misbehaviour from a given message on: line noise, answers that never come, refusals,
// total silence, a dropped line.
enum class Fault { None, Noise, Drop, Nak, Silence, Hangup };

struct ReceiverMemory {
  std::vector<GarminWaypoint> Waypoints;
  std::vector<GarminRoute> Routes;
  std::vector<GarminTrackPoint> Track;  // a new track starts at each point marked so
};

class SimulatedReceiver : public ReceiverMemory {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~SimulatedReceiver() = default;
  // Takes bytes from the host; returns what the receiver sends back.
  virtual std::string Receive(const std::string& bytes, Clock::time_point now = Clock::now()) = 0;
  // What the receiver sends of its own accord when its time has come (resends).
  virtual std::string Tick(Clock::time_point now = Clock::now()) = 0;
  // True once the hang-up fault has struck: the line is to be dropped.
  bool HungUp() const { return hungUp_; }

  // The fault, starting after `FaultAfter` messages received from the host.
  Fault FaultKind = Fault::None;
  int FaultAfter = 0;
  // Told when an upload from the host is complete.
  std::function<void()> UploadComplete;

 protected:
  bool FaultActive() const { return FaultKind != Fault::None && messagesIn_ > FaultAfter; }
  int messagesIn_ = 0;
  bool hungUp_ = false;
};

}  // namespace gps::sim
