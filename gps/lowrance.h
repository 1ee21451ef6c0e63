#pragma once
// Transfers with a Lowrance or Eagle receiver: request and reply packets, each request
// tried twice; waypoints read and written one slot at a time, routes as lists of waypoint
// slots, plot trails as a start point and deltas. Every operation returns a result code
// (gpserrors.h); 0 is success.
#include <cstdint>
#include <string>
#include <vector>

#include "gps/gpsdriver.h"
#include "gps/lowrancecodecs.h"

namespace gps {

class LowranceProtocol {
 public:
  explicit LowranceProtocol(GpsDriver& driver) : driver_(driver) {}

  int TimeoutMs = 2000;
  int Tries = 2;

  // Sends the request and waits for a reply with at least `expected` data bytes.
  int32_t Transaction(uint16_t command, const std::vector<uint8_t>& data, size_t expected, LowrancePacket& reply);

  int32_t GetCapabilities(LowranceCapabilities& out);
  int32_t ReadWaypoint(uint16_t number, LowranceWaypoint& out);
  int32_t WriteWaypoint(uint16_t number, const LowranceWaypoint& w);
  // `number` counts from 0 on the receiver.
  int32_t ReadRoute(uint16_t number, LowranceRoute& out);
  int32_t WriteRoute(uint16_t number, const LowranceRoute& route);
  int32_t ReadPlotTrail(uint8_t number, std::vector<geodesy::LatLon>& out);
  int32_t EraseAllWaypoints();
  // Writes each record to the slot of the receiver's waypoint of the same name, or to a
  // free slot; fills in the records' slots. Positions in any datum; sent as WGS84.
  int32_t SendWaypoints(std::vector<LowranceWaypoint>& records);
  // `number` counts from 1; an empty name becomes "RTE" + number.
  int32_t SendRoute(int number, const std::string& name, std::vector<LowranceWaypoint>& records);

 private:
  void Status(const std::string& text);
  void Headline(const std::string& text);
  GpsDriver& driver_;
  bool busy_ = false;
};

}  // namespace gps
