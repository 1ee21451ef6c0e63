#pragma once
// The operations for a Garmin receiver: the coordinate list to and from the Garmin
// protocol's records.
#include "gps/garmin.h"
#include "gps/operations.h"

namespace gps {

// A list waypoint as a Garmin record, and back.
GarminWaypoint GarminWaypointOf(const ListWaypoint& w);
WaypointRecord RecordOf(const GarminWaypoint& w);

class GarminOperations : public BrandOperations {
 public:
  explicit GarminOperations(OperationContext& context) : context_(context), garmin_(context.Driver) {}
  GarminProtocol& Protocol() { return garmin_; }

  int32_t TestLink(std::string& text) override;
  int32_t GetWaypoints(CoordinateList& out) override;
  int32_t SendWaypoints(const CoordinateList& lines) override;
  int32_t SendRoute(int number, const std::string& name, const CoordinateList& lines) override;
  // Asks whether to take the last route when the receiver holds fewer than `number`.
  int32_t GetRoute(int number, CoordinateList& out) override;
  // The whole track log; a new segment starts where the receiver started a new track.
  int32_t GetTrack(int number, CoordinateList& out) override;

 private:
  std::vector<GarminWaypoint> Records(const CoordinateList& lines);
  OperationContext& context_;
  GarminProtocol garmin_;
};

}  // namespace gps
