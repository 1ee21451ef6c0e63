// Bytes from a Lowrance receiver: the packet reader and every record decoder take each
// packet read, and whole transfers run on the same bytes as the receiver's answer.
// Nothing may crash, and every transfer must end with a result code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/receiverport.h"
#include "gps/gpsdriver.h"
#include "gps/lowrance.h"
#include "gps/lowrancecodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  gps::LowrancePacketReader reader;
  for (char c : bytes) {
    if (!reader.Push(static_cast<uint8_t>(c))) continue;
    reader.Valid();
    const gps::LowrancePacket p = reader.Packet();
    gps::LowranceCapabilityText(gps::DecodeLowranceCapabilities(p.Data));
    gps::DecodeLowranceWaypoint(p.Data);
    gps::LowranceRoute r;
    gps::DecodeLowranceRoute(p.Data, r);
    uint16_t n = 0;
    gps::LowranceWaypoint w;
    gps::DecodeLowranceWaypointWrite(p.Data, n, w);
    gps::DecodeLowranceRouteWrite(p.Data, n, r);
    gps::LowrancePacketDump(reader.Stored());
    reader = gps::LowrancePacketReader{};
  }
  if (size == 0) return 0;
  // The whole input answers the first few requests, as a receiver that always says the
  // same (then falls silent, so that a transfer cannot run through 65535 slots).
  const auto driver = fuzzsupport::ReceiverAnswering(bytes.substr(1), 4);
  gps::LowranceProtocol lowrance(*driver);
  lowrance.TimeoutMs = 1;
  switch (data[0] % 4) {
    case 0: {
      gps::LowranceRoute r;
      lowrance.ReadRoute(0, r);
      break;
    }
    case 1: {
      std::vector<geodesy::LatLon> t;
      lowrance.ReadPlotTrail(0, t);
      break;
    }
    case 2: {
      std::vector<gps::LowranceWaypoint> w(2);
      w[0].Name = "A";
      lowrance.SendWaypoints(w);
      break;
    }
    default: {
      gps::LowranceWaypoint w;
      lowrance.ReadWaypoint(3, w);
    }
  }
  return 0;
}
