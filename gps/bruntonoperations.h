#pragma once
// The operations for a Brunton receiver: the coordinate list to and from its waypoint
// records, routes and track.
#include "gps/brunton.h"
#include "gps/operations.h"

namespace gps {

class BruntonOperations : public BrandOperations {
 public:
  explicit BruntonOperations(OperationContext& context) : context_(context), brunton_(context.Driver) {
    brunton_.AbortSource = &context.AbortRequested;
  }
  BruntonProtocol& Protocol() { return brunton_; }

  int32_t TestLink(std::string& text) override;
  int32_t GetWaypoints(CoordinateList& out) override;
  int32_t SendWaypoints(const CoordinateList& lines) override;
  int32_t SendRoute(int number, const std::string& name, const CoordinateList& lines) override;
  int32_t GetRoute(int number, CoordinateList& out) override;
  // Points without a fix and points at 0,0 are dropped, and said so at the end.
  int32_t GetTrack(int number, CoordinateList& out) override;
  int32_t EraseAllWaypoints() override;

 private:
  std::vector<BruntonWaypoint> Records(const CoordinateList& lines);
  OperationContext& context_;
  BruntonProtocol brunton_;
};

}  // namespace gps
