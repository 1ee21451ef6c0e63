// Bytes from a receiver's NMEA stream and a sentence map from a user's file: the first
// line of the input is a map entry, the rest goes down the serial link's receive path
// into the sentence matcher. The coordinate reader, the checksum check and the note's
// date word take the same bytes. Nothing may crash.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gps/gpsdriver.h"
#include "gps/livetracking.h"
#include "gps/nmea.h"
#include "gps/nmeasentencemap.h"
#include "gps/notewords.h"

namespace {

class NullSink : public gps::PositionSink {
 public:
  void PlaceMarker(const geodesy::LatLon&, int) override {}
  void RemoveMarker() override {}
  void CenterMap(const geodesy::LatLon&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = bytes.find('\n');
  gps::NmeaSentenceMap map = gps::NmeaSentenceMap::BuiltIn();
  map.Add(bytes.substr(0, lineEnd), true);
  map.SetChecked(map.Entries().size() - 1, true);
  const std::string stream = lineEnd == std::string::npos ? bytes : bytes.substr(lineEnd + 1);

  NullSink sink;
  std::chrono::milliseconds now{0};
  gps::LiveTracker tracker(map, sink, [&] { return now += std::chrono::milliseconds(7000); });
  tracker.Settings.AutoCenter = true;
  tracker.Settings.RequireChecksum = size % 2 == 1;
  auto port = std::make_unique<gps::MemoryPort>();
  gps::MemoryPort* p = port.get();
  gps::GpsDriver driver(std::move(port));
  std::string error;
  driver.COMOpen(gps::PortSettings{"fuzz", 4800, 8, 0}, error);
  driver.NmeaMatcher = [&](const std::string& sentence) { tracker.Match(sentence); };
  p->Feed(stream);
  driver.Poll(0);
  tracker.Match(stream);
  tracker.Tick();

  gps::CheckNmeaSentence(stream);
  gps::NmeaDegrees(stream);
  gps::SplitNmeaSentence(stream, 25);
  gps::ReadDateWord(stream);
  return 0;
}
