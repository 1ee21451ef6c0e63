#pragma once
// The binary mode of Brunton receivers: packets of a start byte 0x81, an identifier, a
// data count of at most 24, a header checksum (identifier XOR count), the data and a data
// checksum (XOR of the data); and the records they carry: waypoints, their calibration
// groups (time and altitude), track points and route groups. Positions are WGS84 in
// whole degrees and thousandths of a minute, with the signs in a flags byte.
#include <cstdint>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"

namespace gps {

inline constexpr uint8_t kNppStart = 0x81;
inline constexpr size_t kNppLongestData = 24;
inline constexpr size_t kNppBuffer = kNppLongestData + 5;

enum BruntonPid : uint8_t {
  kNppCommand = 43,  // to the receiver: a command; from it: the end of a transfer
  kNppRequestRecord = 60,
  kNppWaypointRecord = 61,  // a record: answer to 60 and 62, and each waypoint of a download
  kNppWriteRecord = 62,
  kNppCalibration = 91,
  kNppWriteCalibration = 92,
  kNppCount = 93,
  kNppTrackPoint = 94,
};

enum BruntonCommandCode : uint8_t {
  kNppSendWaypoints = 34,
  kNppSendTrack = 43,
  kNppLeave = 44,
};
// The byte at data offset 1 of a packet 43 that ends a transfer.
inline constexpr uint8_t kNppEndMark = 126;

struct BruntonPacket {
  uint8_t Pid = 0;
  std::vector<uint8_t> Data;
};

// N + 5 bytes; data beyond 24 bytes is cut off.
std::string FrameBruntonPacket(uint8_t pid, const std::vector<uint8_t>& data);
// The command packet 43 with its code.
BruntonPacket BruntonCommand(uint8_t code);
bool IsBruntonEnd(const BruntonPacket& p);

// Reads one packet byte by byte: bytes before 0x81 are tossed; beyond 29 bytes a byte is
// counted but not kept; complete at 5 bytes and at least N + 5.
class BruntonPacketReader {
 public:
  // Returns true once the packet is complete. `tossed` tells a byte thrown away before
  // the start, `dropped` one beyond the buffer.
  bool Push(uint8_t byte, bool* tossed = nullptr, bool* dropped = nullptr);
  bool Started() const { return received_ > 0; }
  bool Complete() const { return received_ >= 5 && received_ >= DataCount() + 5; }
  size_t DataCount() const { return received_ > 2 ? buffer_[2] : 0; }
  size_t Received() const { return received_; }
  // Both checksums right (only for counts up to 24).
  bool Valid() const;
  BruntonPacket Packet() const;
  std::vector<uint8_t> Stored() const { return {buffer_, buffer_ + std::min(received_, kNppBuffer)}; }

 private:
  uint8_t buffer_[kNppBuffer] = {};
  size_t received_ = 0;
};

// The log's picture of a packet.
std::string BruntonPacketDump(const std::vector<uint8_t>& packet);

// A coordinate in 3 bytes: whole degrees (at most 180), then thousandths of a minute
// (at most 59999) of the absolute value.
void PutBruntonCoordinate(std::vector<uint8_t>& d, long double value);
long double BruntonCoordinate(const uint8_t* p);
// Waypoint flags: 0x80, + 0x20 for a latitude above 0, + 0x40 for a longitude above 0.
uint8_t BruntonFlags(const geodesy::LatLon& wgs84);
// Half metres in 16 bits, clamped to 0..65535 (0 to 32767.5 metres).
uint16_t BruntonAltitude(double metres);

// The receiver's clock counts seconds from 1992-01-01 00:00.
inline constexpr int64_t kBruntonEpochOffset = 694224000;  // that moment in seconds since 1970

struct BruntonWaypoint {
  int32_t Number = -1;  // -1: no receiver number yet
  std::string Name;     // at most 8 characters
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};
  uint8_t Flags = 0;
  int64_t Time = 0;  // seconds since 1970 by the receiver's clock
  double AltitudeMetres = 0;
};

struct BruntonTrackPoint {
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};
  uint8_t Flags = 0;
  int64_t Time = 0;
  double GpsAltitudeMetres = 0, BarometricAltitudeMetres = 0;
  bool NewSegment = false, TwoD = false, EventMark = false, Fix = false;
};

// A waypoint record (61): number, position, flags, name in 9 bytes. False when short.
bool DecodeBruntonWaypoint(const std::vector<uint8_t>& data, BruntonWaypoint& out);
// The write (62): number, position, flags from the position, name in 8 bytes.
std::vector<uint8_t> EncodeBruntonWaypointWrite(const BruntonWaypoint& wgs84);
// The answer of a receiver (61) to a write or a request; for the simulator.
std::vector<uint8_t> EncodeBruntonWaypointRecord(const BruntonWaypoint& w);
// A calibration group (91): time and altitude of the waypoint just sent. False when short.
bool DecodeBruntonCalibration(const std::vector<uint8_t>& data, uint16_t& number, int64_t& time, double& metres);
std::vector<uint8_t> EncodeBruntonCalibration(uint16_t number, int64_t time, double metres, uint8_t mark);
bool DecodeBruntonTrackPoint(const std::vector<uint8_t>& data, BruntonTrackPoint& out);
std::vector<uint8_t> EncodeBruntonTrackPoint(const BruntonTrackPoint& p);
uint16_t RecordNumberOf(const std::vector<uint8_t>& data);

// Route r (1..10) lives in 14 records: groups 1..4 at 10027 + 4r + g, 5..14 at
// 11051 + 10r + g. Group 1 is the header with the point count, the others hold eight
// waypoint numbers each (minus 28; 0 for none).
uint16_t BruntonRouteRecord(int route, int group);
std::vector<uint8_t> EncodeBruntonRouteHeader(uint16_t record, size_t points);
std::vector<uint8_t> EncodeBruntonRouteGroup(uint16_t record, const std::vector<uint16_t>& values);

}  // namespace gps
