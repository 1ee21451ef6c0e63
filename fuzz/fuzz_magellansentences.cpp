// Bytes from a Magellan receiver: every sentence the reader finds goes through the
// sentence decoders, and whole transfers run on the same bytes as the receiver's answer.
// Nothing may crash, and every transfer must end with a result code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/receiverport.h"
#include "gps/gpsdriver.h"
#include "gps/magellan.h"
#include "gps/magellancodecs.h"
#include "gps/nmea.h"
#include "gps/sentencereader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    auto port = std::make_unique<gps::MemoryPort>();
    gps::GpsDriver driver(std::move(port));
    driver.InputQueue().assign(bytes.begin(), bytes.end());
    while (!driver.InputQueue().empty()) {
      const gps::SentenceRead r = gps::ReadQueuedSentence(driver, 0);
      const gps::NmeaFields f = gps::SplitNmeaSentence(r.Sentence, 40);
      const std::vector<std::string> v(f.Fields.begin(), f.Fields.begin() + static_cast<long>(f.Count));
      gps::DecodeMagellanWaypoint(v);
      gps::DecodeStandardWaypoint(v);
      gps::DecodeMagellanTrackPoint(v, 1, 0);
      gps::MagellanRoutePointNames(v);
      gps::MagellanWaypoint w;
      w.Name = r.Sentence;
      w.Comment = r.Sentence;
      w.Position = gps::DecodeMagellanWaypoint(v).Position;
      gps::EncodeMagellanWaypoint(w, size > 0 ? data[0] : -1);
    }
  }
  if (size == 0) return 0;
  const auto driver = fuzzsupport::ReceiverAnswering(bytes.substr(1));
  gps::MagellanProtocol magellan(*driver);
  magellan.TimeoutMs = 1;
  switch (data[0] % 4) {
    case 0: {
      std::vector<gps::MagellanWaypoint> w;
      magellan.GetWaypoints(w);
      break;
    }
    case 1: {
      gps::MagellanRoute r;
      magellan.GetRoute(1, r);
      break;
    }
    case 2: {
      std::vector<gps::MagellanTrackPoint> t;
      magellan.GetTrack(t);
      break;
    }
    default: {
      gps::MagellanProductInfo info;
      magellan.GetProductData(info);
    }
  }
  return 0;
}
