#pragma once
// A Garmin receiver in software: a product ID, waypoints, routes and a track log in
// memory, speaking the link protocol on a byte stream. Bytes in, bytes out: the
// crvgps-sim program puts it on a pseudo-terminal, tests put it behind a MemoryPort.
// Fault switches make it misbehave from a given packet on.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gps/garmincodecs.h"
#include "gps/garminlink.h"
#include "gps/sim/receivermemory.h"

namespace gps::sim {

struct SimulatedProduct {
  uint16_t ProductId = 404;
  uint16_t Version = 310;
  std::string Description = "Cartavo simulated receiver";
  bool SendsReport = true;  // the capability report; receivers in the built-in table send none
  int WaypointType = 108;
  int RouteHeaderType = 202;
  bool RouteLinks = true;
  int TrackType = 301;
};

// The product a --product ID gives: an ID of the built-in table (with `version`) takes
// that entry's types and sends no report; any other ID reports the default types.
SimulatedProduct ProductFor(uint16_t productId, uint16_t version);

class GarminSimulator : public SimulatedReceiver {
 public:
  explicit GarminSimulator(SimulatedProduct product = {});

  geodesy::LatLon Position{-111.5, 40.25, geodesy::kWGS84};

  // How long to wait for the host's acknowledgement before sending again.
  std::chrono::milliseconds AckWait{1000};
  int MaxResends = 3;

  // Takes bytes from the host; returns what the receiver sends back.
  std::string Receive(const std::string& bytes, Clock::time_point now = Clock::now()) override;
  // Resends an unacknowledged packet when its time has come.
  std::string Tick(Clock::time_point now = Clock::now()) override;
  // Packets received from the host (checksum right), for tests.
  std::vector<GarminPacket> Received;

 private:
  void HandlePacket(const GarminPacket& p, std::string& out);
  void Queue(uint8_t id, const std::vector<uint8_t>& data);
  std::string SendHead(Clock::time_point now);
  std::string Frame(uint8_t id, const std::vector<uint8_t>& data);
  void StartDownload(uint16_t command);

  SimulatedProduct product_;
  std::deque<GarminPacket> outgoing_;
  bool awaitingAck_ = false;
  int resends_ = 0;
  Clock::time_point sentAt_{};
  // Incoming framing: between a DLE and its DLE ETX, with stuffing undone.
  std::vector<uint8_t> frame_;
  bool inFrame_ = false, dlePending_ = false;
  // Upload in progress.
  uint16_t uploadKind_ = 0;
};

}  // namespace gps::sim
