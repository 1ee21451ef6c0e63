#pragma once
// gpsd as a live position source: its JSON reports on a TCP connection (port 2947 by
// default). gpsd reads the receiver, whatever it speaks, and reports positions in WGS 84.
#include <functional>
#include <optional>
#include <string>

#include "geodesy/coordinates.h"

namespace gps {

struct GpsdReport {
  geodesy::LatLon Wgs84;
  bool Fix = false;  // a 2D or 3D fix
};

// One line from gpsd: a TPV report that holds a position; nothing for any other line.
std::optional<GpsdReport> ReadGpsdReport(const std::string& line);

// "gpsd", "gpsd:HOST" or "gpsd:HOST:PORT" (localhost and 2947 when left out); false for
// anything else.
bool ReadGpsdAddress(const std::string& text, std::string& host, std::string& port);

class GpsdClient {
 public:
  GpsdClient() = default;
  ~GpsdClient();
  GpsdClient(const GpsdClient&) = delete;
  GpsdClient& operator=(const GpsdClient&) = delete;

  // Connects and asks for the reports; false with the reason.
  bool Connect(const std::string& host, const std::string& port, std::string& error);
  // Waits up to `waitMs` for what gpsd sends and hands each position to `report`. False
  // once gpsd has closed the connection.
  bool Poll(int waitMs, const std::function<void(const GpsdReport&)>& report);

 private:
  int fd_ = -1;
  std::string pending_;
};

}  // namespace gps
