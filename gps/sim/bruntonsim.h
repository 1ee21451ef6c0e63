#pragma once
// A Brunton receiver in software. In sentence mode it answers the identification request
// and the switch to the binary mode; in the binary mode it downloads its waypoints (each
// followed by its calibration group) and its track, answers record requests, takes
// record and calibration writes, and goes back to sentence mode when told. While in the
// binary mode it sends a status packet now and then, as the real units do.
#include <map>
#include <string>

#include "gps/bruntoncodecs.h"
#include "gps/sim/receivermemory.h"

namespace gps::sim {

class BruntonSimulator : public SimulatedReceiver {
 public:
  std::string ProductId = "MNS";
  std::string Description = "Cartavo simulated receiver";
  std::string Version = "1.10";
  std::chrono::milliseconds StatusEvery{400};

  std::string Receive(const std::string& bytes, Clock::time_point now = Clock::now()) override;
  std::string Tick(Clock::time_point now = Clock::now()) override;
  bool BinaryMode() const { return binary_; }
  // The receiver's waypoints by number (filled from the memory at the first request).
  const std::map<uint16_t, BruntonWaypoint>& Records();
  // The track as the receiver holds it, flags and all (tests mark points without a fix).
  std::vector<BruntonTrackPoint>& TrackRecords();
  // Packets received from the host (checksums right), for tests.
  std::vector<BruntonPacket> Received;

 private:
  void Load();
  void Store();
  void HandleSentence(const std::string& sentence, std::string& out);
  void HandlePacket(const BruntonPacket& p, std::string& out);
  std::string Frame(uint8_t pid, const std::vector<uint8_t>& data) const;
  std::string Sentence(const std::string& body) const;
  std::vector<uint8_t> GroupRecord(uint16_t number) const;

  bool loaded_ = false, binary_ = false;
  std::map<uint16_t, BruntonWaypoint> waypoints_;
  std::map<uint16_t, std::vector<uint8_t>> groups_;  // route groups, raw
  std::vector<BruntonTrackPoint> track_;
  std::string line_;
  BruntonPacketReader reader_;
  Clock::time_point lastStatus_{};
};

}  // namespace gps::sim
