// Bytes from a Garmin receiver, as anything on the serial line may send them: the packet
// reader, every data-type decoder and the capability report take each packet read, and
// whole transfers run on the same bytes as the receiver's answer. Nothing may crash, and
// every transfer must end with a result code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/receiverport.h"
#include "gps/garmin.h"
#include "gps/garmincodecs.h"
#include "gps/garminlink.h"
#include "gps/garminproducts.h"
#include "gps/gpsdriver.h"

namespace {

void DecodeEverything(const gps::GarminPacket& p) {
  gps::GarminWaypoint w;
  for (int type : gps::kWaypointTypeNumbers) gps::DecodeWaypoint(type, p.Data, w);
  gps::GarminRoute r;
  for (int type : {200, 201, 202}) gps::DecodeRouteHeader(type, p.Data, r);
  gps::GarminTrackPoint t;
  gps::DecodeTrackPoint(300, p.Data, t);
  gps::DecodeTrackPoint(301, p.Data, t);
  std::string name;
  gps::DecodeTrackHeader(p.Data, name);
  geodesy::LatLon ll;
  gps::DecodePosition(p.Data, ll);
  gps::GarminProductTable table;
  table.Register(1, "x", p.Data);
  gps::GarminPacketDump(gps::UnstuffedPacket(p.Id, p.Data));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  gps::GarminPacketReader reader;
  for (char c : bytes) {
    if (reader.Push(static_cast<uint8_t>(c))) {
      reader.Valid();
      DecodeEverything(reader.Packet());
      reader.Reset();
    }
  }
  if (size == 0) return 0;
  // The whole input is the receiver's answer to the first packet sent.
  const auto driver = fuzzsupport::ReceiverAnswering(bytes.substr(1));
  gps::GarminProtocol garmin(*driver);
  garmin.ReadTimeoutMs = 1;
  garmin.CapabilityTimeoutMs = 1;
  switch (data[0] % 4) {
    case 0: {
      std::vector<gps::GarminWaypoint> w;
      garmin.GetWaypoints(w);
      break;
    }
    case 1: {
      std::vector<gps::GarminRoute> r;
      garmin.GetRoutes(r);
      break;
    }
    case 2: {
      std::vector<gps::GarminTrackPoint> t;
      garmin.GetTrack(t);
      break;
    }
    default: {
      geodesy::LatLon ll;
      garmin.GetPosition(ll);
    }
  }
  return 0;
}
