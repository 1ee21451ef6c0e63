#pragma once
// The Lowrance serial interface: packets of an 8-byte header (preamble 0x8155, command,
// data count, a reserved byte, a header checksum) and a data block with its own checksum;
// the records they carry (capabilities, waypoints by slot, routes as lists of waypoint
// slots, plot trails as a start and deltas); positions in Mercator units of WGS84.
#include <cstdint>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"

namespace gps {

inline constexpr uint16_t kLsiPreamble = 0x8155;
// The largest packet a reply may be: the data checksum sits at 8 + count.
inline constexpr size_t kLsiLongestPacket = 519;

enum LowranceCommand : uint16_t {
  kLsiReadWaypoint = 0x0303,
  kLsiWriteWaypoint = 0x0304,
  kLsiReadRoute = 0x0305,
  kLsiWriteRoute = 0x0306,
  kLsiCapabilities = 0x030E,
  kLsiPlotTrailOrigin = 0x0312,
  kLsiPlotTrailDeltas = 0x0313,
};

// Reply data lengths the host expects.
inline constexpr size_t kLsiCapabilitiesLength = 26, kLsiWaypointLength = 30, kLsiRouteLength = 17,
                        kLsiTrailOriginLength = 12;

struct LowrancePacket {
  uint16_t Command = 0;
  std::vector<uint8_t> Data;
};

// The packet on the wire: 8 bytes without data, count + 9 with.
std::string FrameLowrancePacket(uint16_t command, const std::vector<uint8_t>& data);

// Reads one packet byte by byte: the preamble's two bytes first (a wrong byte starts the
// match again), then the header, then count + 1 bytes when the count is not 0.
class LowrancePacketReader {
 public:
  // True once the packet is complete or has grown past the longest packet.
  bool Push(uint8_t byte);
  bool Complete() const;
  bool Overflow() const { return stored_.size() > kLsiLongestPacket; }
  // Both checksums right.
  bool Valid() const;
  size_t DataCount() const { return stored_.size() >= 6 ? stored_[4] | (stored_[5] << 8) : 0; }
  LowrancePacket Packet() const;
  const std::vector<uint8_t>& Stored() const { return stored_; }

 private:
  std::vector<uint8_t> stored_;
};

// The log's picture of a packet (header fields, data in lines of 16, data checksum).
std::string LowrancePacketDump(const std::vector<uint8_t>& packet);

// Degrees of WGS84 to the receiver's Mercator units and back.
int32_t LatitudeToMercator(long double latitude);
int32_t LongitudeToMercator(long double longitude);
long double MercatorToLatitude(int32_t y);
long double MercatorToLongitude(int32_t x);

// The receiver's clock counts seconds from 1992-01-01 00:00.
inline constexpr int64_t kLowranceEpochOffset = 694224000;  // that moment in seconds since 1970

struct LowranceCapabilities {
  uint16_t Product = 0, ProtocolVersion = 0, ScreenType = 0, ScreenWidth = 0, ScreenHeight = 0, Waypoints = 0,
           Icons = 0, RouteSets = 0, WaypointsPerRoute = 0;
  uint8_t PlotTrails = 0, IconSymbols = 0, ScreenRotation = 0;
  uint32_t RunTimeSeconds = 0;
};
LowranceCapabilities DecodeLowranceCapabilities(const std::vector<uint8_t>& data);
std::vector<uint8_t> EncodeLowranceCapabilities(const LowranceCapabilities& caps);
// The model name by product number.
std::string LowranceModelName(uint16_t product);
// The capability text of a link test.
std::string LowranceCapabilityText(const LowranceCapabilities& caps);

struct LowranceWaypoint {
  geodesy::LatLon Position{0, 0, geodesy::kWGS84};
  std::string Name;  // at most 12 characters reach the receiver
  int32_t Icon = 0;
  int64_t Time = 0;        // seconds since 1970 by the receiver's clock
  bool InUse = false;      // as read
  uint16_t Slot = 0xFFFF;  // the receiver's waypoint number; 0xFFFF not yet assigned
};

// A waypoint reply (30 bytes): in-use flag, icon, position, the name in 13 bytes
// before the time field, the time.
LowranceWaypoint DecodeLowranceWaypoint(const std::vector<uint8_t>& data);
std::vector<uint8_t> EncodeLowranceWaypointReply(uint16_t slot, const LowranceWaypoint& w);
// The data of a waypoint write; the in-use byte is 1 when a name is given.
std::vector<uint8_t> EncodeLowranceWaypointWrite(uint16_t slot, const LowranceWaypoint& w);
// The waypoint of a write's data (for the simulator); false when it is too short.
bool DecodeLowranceWaypointWrite(const std::vector<uint8_t>& data, uint16_t& slot, LowranceWaypoint& w);

struct LowranceRoute {
  std::string Name;
  std::vector<uint16_t> Waypoints;  // the receiver's waypoint numbers, all 16 bits of them
};
// A route reply: the count at 3, the name from 4 (13 bytes), the numbers from 17.
// kTooLittleData when the numbers the count announces are not all there.
int32_t DecodeLowranceRoute(const std::vector<uint8_t>& data, LowranceRoute& out);
std::vector<uint8_t> EncodeLowranceRouteReply(uint16_t number, const LowranceRoute& r);
// A route write: number, count byte, name in 13 bytes, the numbers. At most 255 points.
std::vector<uint8_t> EncodeLowranceRouteWrite(uint16_t number, const LowranceRoute& r);
bool DecodeLowranceRouteWrite(const std::vector<uint8_t>& data, uint16_t& number, LowranceRoute& out);

}  // namespace gps
