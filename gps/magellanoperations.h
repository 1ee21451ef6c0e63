#pragma once
// The operations for a Magellan receiver: the coordinate list to and from the Magellan
// protocol's records.
#include "gps/magellan.h"
#include "gps/operations.h"

namespace gps {

class MagellanOperations : public BrandOperations {
 public:
  explicit MagellanOperations(OperationContext& context) : context_(context), magellan_(context.Driver) {}
  MagellanProtocol& Protocol() { return magellan_; }

  int32_t TestLink(std::string& text) override;
  int32_t GetWaypoints(CoordinateList& out) override;
  int32_t SendWaypoints(const CoordinateList& lines) override;
  int32_t SendRoute(int number, const std::string& name, const CoordinateList& lines) override;
  int32_t GetRoute(int number, CoordinateList& out) override;
  int32_t GetTrack(int number, CoordinateList& out) override;

 private:
  std::vector<MagellanWaypoint> Records(const CoordinateList& lines);
  OperationContext& context_;
  MagellanProtocol magellan_;
};

}  // namespace gps
