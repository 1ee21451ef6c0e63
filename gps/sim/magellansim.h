#pragma once
// A Magellan receiver in software: sentences in and out, acknowledged with $PMGNCSM
// while the handshake is on and streamed without waiting while it is off. Waypoints
// ($PMGNWPL), routes ($PMGNRTE, two points to a message) and the track ($PMGNTRK) in
// both directions where the receiver takes them.
#include <deque>
#include <string>

#include "gps/sim/receivermemory.h"

namespace gps::sim {

class MagellanSimulator : public SimulatedReceiver {
 public:
  std::string ProductId = "33";
  std::string Version = "3.40";
  std::string Description = "Cartavo simulated receiver";

  // How long to wait for the host's acknowledgement before sending again.
  std::chrono::milliseconds AckWait{1000};
  int MaxResends = 3;

  std::string Receive(const std::string& bytes, Clock::time_point now = Clock::now()) override;
  std::string Tick(Clock::time_point now = Clock::now()) override;
  bool Handshake() const { return handshake_; }
  // Sentences received from the host (checksum right), for tests.
  std::vector<std::string> Received;

 private:
  void Handle(const std::string& sentence, std::string& out);
  std::string Emit(const std::string& body) const;
  std::string SendHead(Clock::time_point now);
  void ListWaypoints();
  void ListRoutes();
  void ListTrack();
  void StoreWaypoint(const std::vector<std::string>& fields);
  void StoreRouteMessage(const std::vector<std::string>& fields);

  bool handshake_ = false;
  std::deque<std::string> outgoing_;  // sentence bodies
  bool awaitingAck_ = false;
  int resends_ = 0;
  Clock::time_point sentAt_{};
  std::string line_;
  bool uploaded_ = false;
  std::vector<std::string> routeNames_;  // of the route being uploaded
};

}  // namespace gps::sim
