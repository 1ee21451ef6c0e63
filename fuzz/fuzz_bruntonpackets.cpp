// Bytes from a Brunton receiver: the packet reader and every record decoder take each
// packet read, and whole transfers (mode switches included) run on the same bytes as the
// receiver's answer. Nothing may crash, and every transfer must end with a result code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/receiverport.h"
#include "gps/brunton.h"
#include "gps/bruntoncodecs.h"
#include "gps/gpsdriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  gps::BruntonPacketReader reader;
  for (char c : bytes) {
    if (!reader.Push(static_cast<uint8_t>(c))) continue;
    reader.Valid();
    const gps::BruntonPacket p = reader.Packet();
    gps::BruntonWaypoint w;
    gps::DecodeBruntonWaypoint(p.Data, w);
    uint16_t n = 0;
    int64_t t = 0;
    double m = 0;
    gps::DecodeBruntonCalibration(p.Data, n, t, m);
    gps::BruntonTrackPoint tp;
    gps::DecodeBruntonTrackPoint(p.Data, tp);
    gps::BruntonPacketDump(reader.Stored());
    reader = gps::BruntonPacketReader{};
  }
  if (size == 0) return 0;
  // The input answers the first sentence or packet sent.
  const auto driver = fuzzsupport::ReceiverAnswering(bytes.substr(1));
  gps::BruntonProtocol brunton(*driver);
  brunton.TimeoutMs = 1;
  brunton.LeaveTimeoutMs = 1;
  brunton.SettlePollMs = 0;
  switch (data[0] % 4) {
    case 0: {
      std::vector<gps::BruntonWaypoint> w;
      brunton.GetWaypoints(w);
      break;
    }
    case 1: {
      std::vector<gps::BruntonWaypoint> r;
      brunton.GetRoute(1, r);
      break;
    }
    case 2: {
      std::vector<gps::BruntonTrackPoint> t;
      brunton.GetTrack(t);
      break;
    }
    default: {
      std::string text;
      brunton.Identify(text);
    }
  }
  return 0;
}
