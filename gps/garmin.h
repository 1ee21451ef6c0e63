#pragma once
// Transfers with a Garmin receiver over the link: identification with the capability
// report, waypoints, routes and the track log in both directions where the receiver
// takes them, and the current position. Every operation returns a result code
// (gpserrors.h); 0 is success.
#include <cstdint>
#include <string>
#include <vector>

#include "gps/garmincodecs.h"
#include "gps/garminlink.h"
#include "gps/garminproducts.h"
#include "gps/gpsdriver.h"

namespace gps {

struct GarminProductInfo {
  uint16_t ProductId = 0;
  uint16_t SoftwareVersion = 0;
  std::string Description;
  int TableEntry = -1;  // index into the product table, -1 unknown
};

class GarminProtocol {
 public:
  explicit GarminProtocol(GpsDriver& driver) : driver_(driver) {}

  // Read time-outs in milliseconds: every read, and the one that waits for the
  // capability report.
  int ReadTimeoutMs = 2000;
  int CapabilityTimeoutMs = 750;
  // The symbol sent for waypoints that name none; -1 leaves the receiver's default.
  int32_t DefaultSymbol = -1;

  int32_t SendPacket(uint8_t id, const std::vector<uint8_t>& data);
  int32_t ReadPacket(GarminPacket& packet);
  int32_t ReadAndAck(GarminPacket& packet);
  int32_t SendWithAck(uint8_t id, const std::vector<uint8_t>& data);

  int32_t GetProductData(GarminProductInfo& info);
  int32_t GetWaypoints(std::vector<GarminWaypoint>& out);
  int32_t SendWaypoints(const std::vector<GarminWaypoint>& waypoints);
  int32_t GetRoutes(std::vector<GarminRoute>& out);
  int32_t SendRoute(uint8_t number, const std::string& name, const std::vector<GarminWaypoint>& points);
  int32_t GetTrack(std::vector<GarminTrackPoint>& out);
  int32_t GetPosition(geodesy::LatLon& out);

  const GarminProductTable& Products() const { return products_; }
  const GarminProductInfo& LastProduct() const { return product_; }

 private:
  // One transaction at a time: a second one asked for while one runs gets
  // kTooManyRequests.
  int32_t Finish(int32_t code);
  int32_t Identify();  // product data and its table entry
  void Status(const std::string& text);
  GpsDriver& driver_;
  GarminProductTable products_;
  GarminProductInfo product_;
  bool busy_ = false;
  bool shortTimeoutNext_ = false;
};

}  // namespace gps
