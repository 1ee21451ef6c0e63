#pragma once
// A receiver for the fuzz targets of the receiver protocols: a driver on an in-memory
// port that answers each of the first `answers` things sent with the same bytes, then
// stays silent (so that no transfer can run on without end).
#include <memory>
#include <string>
#include <utility>

#include "gps/gpsdriver.h"
#include "gps/serialport.h"

namespace fuzzsupport {

inline std::unique_ptr<gps::GpsDriver> ReceiverAnswering(std::string answer, int answers = 1) {
  auto port = std::make_unique<gps::MemoryPort>();
  port->Responder = [answer = std::move(answer), left = answers](const std::string&, gps::MemoryPort& p) mutable {
    if (left > 0) {
      --left;
      p.Feed(answer);
    }
  };
  auto driver = std::make_unique<gps::GpsDriver>(std::move(port));
  std::string error;
  driver->COMOpen(gps::PortSettings{"fuzz"}, error);
  driver->LoggingEnabled = true;
  return driver;
}

}  // namespace fuzzsupport
