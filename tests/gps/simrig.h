#pragma once
// A protocol whose driver's port is wired to a simulated receiver in-process: what the
// host writes goes to the simulator at once and its answer is fed back.
#include <memory>
#include <string>

#include "gps/gpsdriver.h"
#include "gps/sim/receivermemory.h"

namespace gpstest {

template <class Simulator, class Protocol>
struct SimRig {
  Simulator sim;
  gps::MemoryPort* port;
  gps::GpsDriver driver;
  Protocol protocol;
  SimRig() : port(new gps::MemoryPort), driver(std::unique_ptr<gps::SerialPort>(port)), protocol(driver) {
    port->Responder = [this](const std::string& bytes, gps::MemoryPort& p) {
      p.Feed(sim.Receive(bytes));
      if (sim.HungUp()) p.Close();
    };
    std::string error;
    driver.COMOpen(gps::PortSettings{"sim"}, error);
    driver.LoggingEnabled = true;
  }
};

inline gps::GarminWaypoint SimWaypoint(const std::string& ident, double lat, double lon, double alt = 0) {
  gps::GarminWaypoint w;
  w.Ident = ident;
  w.Comment = ident + " NOTE";
  w.Position = geodesy::LatLon{lon, lat, geodesy::kWGS84};
  w.AltitudeMetres = alt;
  return w;
}

}  // namespace gpstest
