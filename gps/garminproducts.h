#pragma once
// Garmin receivers by product ID and software version, with the protocols each speaks.
// Entry 0 is filled from the receiver's own capability report; the others are built in
// for receivers that send none.
#include <cstdint>
#include <string>
#include <vector>

namespace gps {

// Waypoint data type by index.
inline constexpr int kWaypointTypeNumbers[15] = {100, 101, 102, 103, 104, 105, 106, 107,
                                                 108, 109, 150, 151, 152, 154, 155};

struct GarminProduct {
  uint16_t ProductId = 0;  // only the low byte is compared
  std::string Model;
  uint16_t MinVersion = 0, MaxVersion = 65535;  // inclusive
  uint8_t LinkProtocol = 0;                     // 0 L001, 1 L002
  uint8_t CommandProtocol = 0;                  // 0 A010, 1 A011
  uint8_t WaypointType = 0;                     // index into kWaypointTypeNumbers
  uint8_t RouteHeaderType = 0;                  // 0 D200, 1 D201, 2 D202
  uint8_t RouteLinks = 0;                       // 1: D210 route links are sent
  uint8_t TrackType = 0;                        // 0 D300, 1 D301
};

class GarminProductTable {
 public:
  GarminProductTable();  // the built-in table, entry 0 blank
  const std::vector<GarminProduct>& Entries() const { return entries_; }
  // Index of the first entry for the product and version; -1 when none.
  int Find(uint16_t productId, uint16_t version) const;
  // Fills entry 0 from a capability report (3-byte entries: tag, 16-bit number) and
  // returns the report text.
  std::string Register(uint16_t productId, const std::string& description, const std::vector<uint8_t>& report);

 private:
  std::vector<GarminProduct> entries_;
};

}  // namespace gps
