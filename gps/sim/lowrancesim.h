#pragma once
// A Lowrance receiver in software: numbered waypoint slots, routes as lists of slots and
// plot trails, answering each request packet with one reply packet. The memory's
// waypoints fill the first slots, the points of its routes the next ones; each track of
// its track log is a plot trail. Uploads are written back into the memory.
#include <map>
#include <string>

#include "gps/lowrancecodecs.h"
#include "gps/sim/receivermemory.h"

namespace gps::sim {

class LowranceSimulator : public SimulatedReceiver {
 public:
  LowranceCapabilities Capabilities{6, 1, 1, 160, 240, 100, 20, 20, 50, 4, 20, 0, 7200};

  std::string Receive(const std::string& bytes, Clock::time_point now = Clock::now()) override;
  std::string Tick(Clock::time_point) override { return {}; }
  // The slots as the receiver holds them (filled from the memory at the first request).
  const std::vector<LowranceWaypoint>& Slots();
  // Requests received from the host (checksums right), for tests.
  std::vector<LowrancePacket> Received;

 private:
  void Load();
  void Store();
  std::string Reply(const LowrancePacket& request);
  std::string Frame(uint16_t command, const std::vector<uint8_t>& data) const;

  bool loaded_ = false;
  std::vector<LowranceWaypoint> slots_;
  std::map<uint16_t, LowranceRoute> routes_;
  std::vector<std::vector<geodesy::LatLon>> trails_;
  // The deltas of a trail go out in order after its origin was asked for.
  size_t trailCursor_ = 0;
  LowrancePacketReader reader_;
};

}  // namespace gps::sim
