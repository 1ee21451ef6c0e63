#pragma once
// Garmin serial framing: DLE, packet ID, size, data, checksum, DLE ETX, with every 0x10
// among size, data and checksum sent twice. The reader takes bytes one at a time, so
// that it can sit on the driver's input queue, in the simulator and in a fuzz target.
#include <cstdint>
#include <string>
#include <vector>

namespace gps {

inline constexpr uint8_t kDLE = 0x10, kETX = 0x03;

// Packet IDs.
enum GarminPid : uint8_t {
  kPidAck = 6,
  kPidCommand = 10,
  kPidTransferComplete = 12,
  kPidPositionData = 17,
  kPidNak = 21,
  kPidRecords = 27,
  kPidRouteHeader = 29,
  kPidRouteWaypoint = 30,
  kPidTrackPoint = 34,
  kPidWaypoint = 35,
  kPidRouteLink = 98,
  kPidTrackHeader = 99,
  kPidProtocolArray = 253,
  kPidProductRequest = 254,
  kPidProductData = 255,
};

// Command numbers (16-bit data of a command packet).
enum GarminCommand : uint16_t {
  kCmdTransferPosition = 2,
  kCmdTransferRoutes = 4,
  kCmdTransferTrack = 6,
  kCmdTransferWaypoints = 7,
};

struct GarminPacket {
  uint8_t Id = 0;
  std::vector<uint8_t> Data;
};

// The checksum: two's complement of the 8-bit sum of ID, size and data.
uint8_t GarminChecksum(uint8_t id, const std::vector<uint8_t>& data);
// The packet as sent on the wire, stuffed. Data beyond 255 bytes is cut off.
std::string FrameGarminPacket(uint8_t id, const std::vector<uint8_t>& data);
// A packet carrying one 16-bit value (commands, ACKs, records, transfer complete).
GarminPacket WordPacket(uint8_t id, uint16_t value);

// Reads one packet: a DLE first; a DLE among size, data and checksum that does not
// follow a dropped one is dropped; complete at 6 stored bytes and at least size + 6.
class GarminPacketReader {
 public:
  // Takes one byte; true once the packet is complete (further bytes are refused).
  bool Push(uint8_t byte);
  bool Complete() const { return stored_.size() >= 6 && stored_.size() >= Size() + 6u; }
  // Complete, checksum right, not a NAK, framed by DLE ... DLE ETX.
  bool Valid() const;
  uint8_t Id() const { return stored_.size() > 1 ? stored_[1] : 0; }
  size_t Size() const { return stored_.size() > 2 ? stored_[2] : 0; }
  GarminPacket Packet() const;
  const std::vector<uint8_t>& Stored() const { return stored_; }
  int StrippedDles() const { return stripped_; }
  void Reset();

 private:
  std::vector<uint8_t> stored_;
  bool droppedLast_ = false;
  int stripped_ = 0;
};

// The log's picture of a packet: header, data in lines of 16 bytes in hex and as
// characters, then checksum and trailer.
std::string GarminPacketDump(const std::vector<uint8_t>& unstuffed);
// The unstuffed bytes of a packet (as GarminPacketDump takes them).
std::vector<uint8_t> UnstuffedPacket(uint8_t id, const std::vector<uint8_t>& data);

}  // namespace gps
