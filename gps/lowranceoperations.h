#pragma once
// The operations for a Lowrance or Eagle receiver: the coordinate list to and from
// waypoint slots, routes of slots and plot trails.
#include "gps/lowrance.h"
#include "gps/operations.h"

namespace gps {

class LowranceOperations : public BrandOperations {
 public:
  explicit LowranceOperations(OperationContext& context) : context_(context), lowrance_(context.Driver) {}
  LowranceProtocol& Protocol() { return lowrance_; }

  int32_t TestLink(std::string& text) override;
  int32_t GetWaypoints(CoordinateList& out) override;
  int32_t SendWaypoints(const CoordinateList& lines) override;
  // An empty list sends an empty route.
  int32_t SendRoute(int number, const std::string& name, const CoordinateList& lines) override;
  int32_t GetRoute(int number, CoordinateList& out) override;
  // `number` counts the plot trails from 1.
  int32_t GetTrack(int number, CoordinateList& out) override;
  int32_t EraseAllWaypoints() override;

 private:
  std::vector<LowranceWaypoint> Records(const CoordinateList& lines);
  OperationContext& context_;
  LowranceProtocol lowrance_;
};

}  // namespace gps
